// Figures after Arabic words, as Qt lays the line out: the sign stays at the
// figure's left and the digits keep their order.
#include "app/l10n/bidi_text.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

namespace {

struct Laid {
    QTextLayout layout;
    QTextLine line;
    explicit Laid(const QString& text) : layout(text)
    {
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        layout.endLayout();
    }
    // Where the first character of `part` is drawn (its glyph's left edge).
    qreal x(const QString& text, const QString& part) const
    {
        const QList<QGlyphRun> runs = layout.glyphRuns(int(text.indexOf(part)), 1);
        return runs.isEmpty() ? -1 : runs.first().boundingRect().left();
    }
};

TEST(FigureInLine, AFiguresSignAndDigitsReadAsTypedAfterArabicWords)
{
    struct Case {
        const char* figure;
        const char* left;   // drawn further left than `right`
        const char* right;
    };
    const Case cases[] = {{"-2", "-", "2"}, {"-12.5", "-", "12"}, {"70-123456", "70", "123456"}, {"$4.50", "$", "4"},
                         {"#E372-001", "#", "E372"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        const QString figure = QString::fromUtf8(c.figure);
        const QString line = QStringLiteral("المخزون: ") + orvo::figureInLine(figure, true);
        const Laid laid(line);
        EXPECT_LT(laid.x(line, QString::fromUtf8(c.left)), laid.x(line, QString::fromUtf8(c.right)));
        EXPECT_LT(laid.x(line, QString::fromUtf8(c.left)), laid.x(line, QStringLiteral("المخزون")))
            << "the figure follows the words, at their left";
    }
    EXPECT_EQ(orvo::figureInLine(QStringLiteral("-2"), false), QStringLiteral("-2")) << "English lines are unchanged";
}

// A list in an Arabic line takes the Arabic comma, and a Latin name among
// Arabic ones stays in its place: its letters are drawn together, between
// its neighbours. Figures of either Arabic digit system come back Western.
TEST(ListInLine, ArabicCommaAndEachItemInItsOwnDirection)
{
    const QStringList items{QStringLiteral("إثنين"), QStringLiteral("Yoga Club"), QStringLiteral("خميس")};
    EXPECT_EQ(orvo::listInLine(items, false), QStringLiteral("إثنين, Yoga Club, خميس"));
    const QString line = orvo::listInLine(items, true);
    EXPECT_EQ(line.count(QStringLiteral("، ")), 2);
    EXPECT_FALSE(line.contains(QLatin1Char(',')));
    const Laid laid(line);
    // Right to left: the first item rightmost, the Latin one in the middle, read left to right.
    EXPECT_GT(laid.x(line, QStringLiteral("إثنين")), laid.x(line, QStringLiteral("Yoga")));
    EXPECT_GT(laid.x(line, QStringLiteral("Yoga")), laid.x(line, QStringLiteral("خميس")));
    EXPECT_LT(laid.x(line, QStringLiteral("Yoga")), laid.x(line, QStringLiteral("Club")));
}

TEST(WesternDigits, BothArabicDigitSystemsBecomeWestern)
{
    EXPECT_EQ(orvo::westernDigits(QString::fromUtf8("٢ يناير ٢٠٢٧")), QString::fromUtf8("2 يناير 2027"));
    EXPECT_EQ(orvo::westernDigits(QString::fromUtf8("۰۱۲۳۴۵۶۷۸۹")), QStringLiteral("0123456789"));
    EXPECT_EQ(orvo::westernDigits(QStringLiteral("08:05")), QStringLiteral("08:05"));
}

}  // namespace
