/*
 * Checks the rules a calendar chip is drawn by: its colour, font sizes, duration text, the length
 * after a resize, the choice between grip and gestures, and the lines of its title. Most checks
 * pass plain numbers to TaskChipStyle and compare what comes back, and the current time is an
 * argument, so the real clock plays no part. Title checks measure with the font at hand instead of
 * fixed pixel counts. The last test takes the text that titleLines has cut, hands it to
 * drawTitleLines and compares the painted pixels.
 */
#include "app/features/calendar/models/task_chip_style.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace orvo {
namespace {

Task chipTask(const QString& category = {})
{
    Task t;
    t.title = QStringLiteral("Call");
    t.dateTime = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
    t.durationMinutes = 30;
    t.color = 0xFF2196F3;
    if (!category.isEmpty()) t.category = category;
    return t;
}

TEST(TaskChipStyle, ColourByState)
{
    // The task runs from 9:00 to 9:30, so one of these times lies before its start and the other
    // an hour past its end.
    const QDateTime before(QDate(2025, 3, 5), QTime(8, 0));
    const QDateTime after(QDate(2025, 3, 5), QTime(10, 30));
    const QColor ended(0xFF607D8B);
    Task t = chipTask();
    EXPECT_EQ(TaskChipStyle::taskColor(t, before, ended), QColor(0xFF2196F3));
    EXPECT_EQ(TaskChipStyle::taskColor(t, after, ended), ended);
    t.isCompleted = true;
    EXPECT_EQ(TaskChipStyle::taskColor(t, before, ended), QColor(0xFF4CAF50));
    EXPECT_TRUE(TaskChipStyle::titleStruck(t));
    // The task is now completed and cancelled at once, and the cancelled colour wins.
    t.isCancelled = true;
    EXPECT_EQ(TaskChipStyle::taskColor(t, before, ended), QColor(0xFFD32F2F));

    Task o = chipTask(QStringLiteral("order"));
    o.title = QStringLiteral("POS Order - #12");
    o.isCompleted = true;
    // A completed order keeps its title unstruck, unlike the completed task above.
    EXPECT_FALSE(TaskChipStyle::titleStruck(o));
    const auto parts = TaskChipStyle::orderTitleParts(o);
    ASSERT_TRUE(parts);
    // The title is split at its dash and the number comes first: "POS Order - #12" gives "#12" and
    // then "POS Order".
    EXPECT_EQ(parts->first, "#12");
    EXPECT_EQ(parts->second, "POS Order");
    EXPECT_FALSE(TaskChipStyle::orderTitleParts(chipTask()));
}

TEST(TaskChipStyle, SizesAndDurations)
{
    EXPECT_DOUBLE_EQ(TaskChipStyle::fontSize(70, 120), 14 * 0.9);
    EXPECT_DOUBLE_EQ(TaskChipStyle::fontSize(20, 50), 9);
    EXPECT_DOUBLE_EQ(TaskChipStyle::fontSize(120, 250), 18);
    EXPECT_DOUBLE_EQ(TaskChipStyle::compactFontSize(45, 80), 12 * 0.95);
    // The compact size may fall below the 9 that the small chip above gets: 9 * 0.9 is 8.1.
    EXPECT_DOUBLE_EQ(TaskChipStyle::compactFontSize(10, 40), 9 * 0.9);

    for (const auto& [minutes, text] : std::vector<std::pair<int, QString>>{
             {45, "45m"}, {60, "1h"}, {90, "1h 30m"}, {120, "2h"}, {5, "5m"}})
        EXPECT_EQ(TaskChipStyle::formatDuration(minutes), text);

    struct Case {
        int start;
        double travel;
        int minutes;
    };
    // Two units of travel make one minute, and the change is rounded before it is added: 3 gives
    // 1.5, rounded to 2, so 32; -3 gives -2, so 28, where rounding the sum of 28.5 would give 29.
    // Results are held between 5 and 480 minutes, so -100 gives 5 and 5000 gives 480.
    for (const Case& c : {Case{30, 40, 50}, Case{30, -100, 5}, Case{30, 3, 32}, Case{30, -3, 28}, Case{30, 5000, 480},
                          Case{30, 1, 31}, Case{30, 0, 30}})
        EXPECT_EQ(TaskChipStyle::resizedDuration(c.start, c.travel), c.minutes) << c.travel;
}

TEST(TaskChipStyle, GripAndGestureLayouts)
{
    const Task t = chipTask();
    const Task attendance = chipTask(QStringLiteral("attendance"));
    EXPECT_TRUE(TaskChipStyle::showsGripBar(t, false, true, 70));
    // The bar needs a height of 60, or 70 when the first flag is set as further down. A resizable
    // chip below its limit uses gestures instead, as 59 shows.
    EXPECT_TRUE(TaskChipStyle::showsGripBar(t, false, true, 60));
    EXPECT_FALSE(TaskChipStyle::showsGripBar(t, false, true, 59));
    EXPECT_TRUE(TaskChipStyle::usesGestureMode(t, false, true, 59));
    EXPECT_FALSE(TaskChipStyle::showsGripBar(t, true, true, 69));
    EXPECT_TRUE(TaskChipStyle::showsGripBar(t, true, true, 70));
    // Ends past the visible hours: never resizable.
    EXPECT_FALSE(TaskChipStyle::showsGripBar(t, false, false, 200));
    EXPECT_FALSE(TaskChipStyle::usesGestureMode(t, false, false, 40));
    // Attendance items get neither the bar nor the gestures, whatever their height.
    EXPECT_FALSE(TaskChipStyle::showsGripBar(attendance, false, true, 200));
    EXPECT_FALSE(TaskChipStyle::usesGestureMode(attendance, false, true, 40));
}

// A day chip's title: what fits in its lines, the last one cut with an
// ellipsis when more of the title is left; a title that fits is whole.
TEST(TaskChipStyle, TitleLinesEndInAnEllipsisWhenTheTitleGoesOn)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetricsF metrics(font);
    // The width is measured from the first three words plus 2 px of slack, so the line breaks
    // after "about" in whichever font the machine provides.
    const double width = metrics.horizontalAdvance(QStringLiteral("Call supplier about")) + 2;
    struct Case {
        const char* title;
        int maxLines;
        QStringList expected;  // empty: the last line ends in an ellipsis
        int lines;
    };
    const QString ellipsis(QChar(0x2026));
    for (const Case& c : {Case{"Call supplier", 2, {QStringLiteral("Call supplier")}, 1},
                          Case{"Call supplier about the order", 2, {QStringLiteral("Call supplier about"), QStringLiteral("the order")}, 2},
                          Case{"Call supplier about the coffee order for next week", 2, {}, 2},
                          Case{"Call supplier about the coffee order", 1, {}, 1}}) {
        SCOPED_TRACE(c.title);
        // The lines come back as one string joined by line feeds, which is also the form
        // drawTitleLines takes.
        const QStringList lines = TaskChipStyle::titleLines(QString::fromUtf8(c.title), font, width, c.maxLines)
                                      .split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), c.lines);

        if (!c.expected.isEmpty()) EXPECT_EQ(lines, c.expected);
        else EXPECT_TRUE(lines.last().endsWith(ellipsis)) << lines.last().toStdString();
        // The ellipsis counts towards the width, so a cut line must not stick out of the chip
        // either.
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
}

// On an Arabic chip a cut Latin title keeps its ellipsis after its last
// letter, and an Arabic title on an English chip keeps it at its own end:
// painted on a page of the other direction, each line comes out as it does
// on a page of its own direction, only placed at the chip's reading edge.
TEST(TaskChipStyle, ACutTitleKeepsItsEllipsisAtItsOwnEnd)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetricsF metrics(font);
    struct Case {
        const char* title;
        Qt::LayoutDirection page;
    };
    for (const Case& c : {Case{"Call supplier about the coffee order", Qt::RightToLeft},
                          Case{"الاتصال بالمورد بخصوص طلب القهوة للأسبوع القادم", Qt::LeftToRight}}) {
        const QString title = QString::fromUtf8(c.title);
        SCOPED_TRACE(c.title);
        // Half of the title's own width makes sure that a single line has to be cut.
        const double width = metrics.horizontalAdvance(title) / 2;
        const QString line = TaskChipStyle::titleLines(title, font, width, 1);
        ASSERT_TRUE(line.contains(QChar(0x2026))) << line.toStdString();
        const bool right = c.page == Qt::RightToLeft;
        // Paints the line either through drawTitleLines or with a plain drawText at the same edge.
        // AlignAbsolute keeps Qt from swapping left and right on a right-to-left painter, so the
        // two images can differ in the order of the text but not in its side.
        const auto paint = [&](Qt::LayoutDirection direction, bool throughTheChip) {
            QImage image(int(width) + 8, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            p.setLayoutDirection(direction);
            const QRectF box(4, 2, width, 20);
            if (throughTheChip) TaskChipStyle::drawTitleLines(p, box, right, line, 20);
            else p.drawText(box, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::AlignAbsolute, line);
            return image;
        };
        // The reference image is drawn in the title's own direction. The second check below is the
        // counterpart: plain drawing in the page's direction must differ, or the first comparison
        // would pass without proving anything.
        const Qt::LayoutDirection own = title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        EXPECT_TRUE(paint(c.page, true) == paint(own, false)) << "the line took the page's direction";
        EXPECT_FALSE(paint(c.page, false) == paint(own, false)) << "the case shows nothing: the page's direction draws it alike";
    }
}

}  // namespace
}  // namespace orvo
