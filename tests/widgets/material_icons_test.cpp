#include "app/widgets/material_icons.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using orvo::MaterialIcons;

const char* const kIconFontPath = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Pixels of `image` at least half opaque, and how many of them have `color`'s hue.
struct InkCount {
    int opaque = 0;
    int ofColor = 0;
};

InkCount inkOf(const QImage& image, const QColor& color)
{
    InkCount count;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128) continue;
            ++count.opaque;
            if (qAbs(pixel.red() - color.red()) < 16 && qAbs(pixel.green() - color.green()) < 16 &&
                qAbs(pixel.blue() - color.blue()) < 16)
                ++count.ofColor;
        }
    }
    return count;
}

TEST(MaterialIconsFontTest, TheFontFileIsMappedAndNotReadWhole)
{
    ASSERT_TRUE(QFile::exists(QLatin1String(kIconFontPath)));
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains(kIconFontPath)) << "the icon font is read into memory instead of mapped";
}

TEST(MaterialIconsFontTest, GlyphsDrawInTheirColourAndSizeFromTheMappedFont)
{
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    struct Case {
        char16_t codePoint;
        QColor color;
        int size;
        qreal ratio;
    };
    const Case cases[] = {
        {MaterialIcons::person, QColor(0x12, 0x34, 0xAB), 24, 1.0},
        {MaterialIcons::lock, QColor(0xD3, 0x2F, 0x2F), 18, 1.0},
        {MaterialIcons::visibilityOff, QColor(0x00, 0x80, 0x40), 20, 2.0},
        {MaterialIcons::wifiOff, QColor(0x20, 0x20, 0x20), 64, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.codePoint) << std::dec << " at " << c.size << "x" << c.ratio);
        const QPixmap drawn = MaterialIcons::pixmap(c.codePoint, c.color, c.size, c.ratio);
        EXPECT_EQ(drawn.size(), QSize(c.size, c.size) * c.ratio);
        const InkCount ink = inkOf(drawn.toImage(), c.color);
        // An icon covers a good part of its square, all of it in the colour asked for.
        EXPECT_GT(ink.opaque, c.size * c.size * c.ratio * c.ratio / 10);
        EXPECT_EQ(ink.ofColor, ink.opaque);
    }
}

TEST(MaterialIconsFontTest, ACodePointTheFontLacksDrawsNothing)
{
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    const QPixmap drawn = MaterialIcons::pixmap(char16_t(0x0416), Qt::black, 24);
    EXPECT_EQ(inkOf(drawn.toImage(), Qt::black).opaque, 0);
}

}  // namespace
