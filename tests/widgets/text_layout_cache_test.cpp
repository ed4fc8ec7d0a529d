// The laid-out texts a delegate draws through the cache: their lines
// (strike-out, underline) belong to their own letters.
#include "app/widgets/text_layout_cache.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvo;

namespace {

struct InkSpan {
    int left = 1 << 20, right = -1;
};

struct DecorationInk {
    InkSpan letters;   // columns holding ink off the line's row
    int lineY = -1, lineFrom = 0, lineTo = -1;  // the longest run of ink on one row
};

bool decorationInked(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 160; }

DecorationInk readDecoration(const QImage& image)
{
    DecorationInk out;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!decorationInked(image, x, y)) continue;
            int end = x;
            while (end + 1 < image.width() && decorationInked(image, end + 1, y)) ++end;
            if (end - x > out.lineTo - out.lineFrom) {
                out.lineY = y;
                out.lineFrom = x;
                out.lineTo = end;
            }
            x = end;
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        if (std::abs(y - out.lineY) <= 1) continue;
        for (int x = 0; x < image.width(); ++x) {
            if (!decorationInked(image, x, y)) continue;
            out.letters.left = std::min(out.letters.left, x);
            out.letters.right = std::max(out.letters.right, x);
        }
    }
    return out;
}

struct DecoratedText {
    const char* name;
    QString text;
    Qt::LayoutDirection direction;
    Qt::Alignment alignment;
    bool underline;
};

}  // namespace

// The line spans the letters' ink (a pixel or two of the letters' side
// bearings aside) wherever the text stands in its box and whichever way it reads.
TEST(TextLayoutCache, ADecorationLineSpansItsOwnLetters)
{
    const QString arabic = QString::fromUtf8("مهمة منجزة بالكامل");
    const DecoratedText cases[] = {
        {"struck, English, leading", QStringLiteral("Uniform and safety shoes"), Qt::LeftToRight, Qt::AlignLeading, false},
        {"struck, English, centred", QStringLiteral("Paperwork"), Qt::LeftToRight, Qt::AlignHCenter, false},
        {"struck, English, trailing", QStringLiteral("Paperwork"), Qt::LeftToRight, Qt::AlignTrailing, false},
        {"struck, Arabic, leading", arabic, Qt::RightToLeft, Qt::AlignLeading, false},
        {"struck, Arabic, trailing", arabic, Qt::RightToLeft, Qt::AlignTrailing, false},
        {"underlined, English", QStringLiteral("Uniform and safety shoes"), Qt::LeftToRight, Qt::AlignLeading, true},
        {"underlined, Arabic", arabic, Qt::RightToLeft, Qt::AlignLeading, true},
    };
    for (const DecoratedText& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(420, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        TextLayoutCache cache;
        {
            QPainter painter(&image);
            painter.setLayoutDirection(c.direction);
            QFont font = QApplication::font();
            font.setPixelSize(18);
            font.setBold(true);
            font.setStrikeOut(!c.underline);
            font.setUnderline(c.underline);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // Laid out once and drawn again lower down, as a list's rows are, in
            // a painter moved to the row as a widget's is.
            const QRect box(40, 0, 340, 40);
            const auto& laid = cache.laidOut(&painter, c.text, box.width());
            painter.translate(7, 3);
            TextLayoutCache::draw(&painter, box.translated(0, 5), laid.text, c.alignment);
            image.fill(Qt::white);
            TextLayoutCache::draw(&painter, box.translated(0, 10), laid.text, c.alignment);
        }
        const DecorationInk lines = readDecoration(image);
        ASSERT_GE(lines.lineY, 0);
        ASSERT_GE(lines.letters.right, lines.letters.left) << "no letters drawn";
        EXPECT_GT(lines.lineTo - lines.lineFrom, (lines.letters.right - lines.letters.left) * 3 / 4)
            << "the line is no longer than a part of the text";
        EXPECT_NEAR(lines.lineFrom, lines.letters.left, 3) << "the line starts away from the letters";
        EXPECT_NEAR(lines.lineTo, lines.letters.right, 3) << "the line ends away from the letters";
    }
}
