#include "app/widgets/material_icons.h"

#include "app/theme/app_theme.h"

#include <QFile>
#include <QIcon>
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

// The box of `image`'s pixels at least half opaque.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() >= 128) box |= QRect(x, y, 1, 1);
    return box;
}

// An icon in one of the theme's text colours (it follows a theme switch),
// made at 24 px and shown in a smaller or larger button, is the whole glyph
// at the size shown, as the same glyph drawn at that size: not its corner.
TEST(MaterialIconsFontTest, AThemeColouredIconShownAtAnotherSizeIsTheWholeGlyph)
{
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    const QColor ink = orvo::AppTheme::current().scheme.onSurface;
    for (const char16_t glyph : {MaterialIcons::person, MaterialIcons::lock, char16_t(0xe5c4)}) {
        const QIcon icon = MaterialIcons::icon(glyph, ink, 24);
        for (const int shown : {16, 18, 32}) {
            SCOPED_TRACE(testing::Message() << std::hex << int(glyph) << std::dec << " shown at " << shown);
            const QImage got = icon.pixmap(QSize(shown, shown)).toImage();
            const QRect expected = inkBox(MaterialIcons::pixmap(glyph, ink, shown, 1.0).toImage());
            const QRect box = inkBox(got);
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_NEAR(box.left(), expected.left(), 1);
            EXPECT_NEAR(box.top(), expected.top(), 1);
            EXPECT_NEAR(box.right(), expected.right(), 1);
            EXPECT_NEAR(box.bottom(), expected.bottom(), 1);
        }
    }
}

TEST(MaterialIconsFontTest, ACodePointTheFontLacksDrawsNothing)
{
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    const QPixmap drawn = MaterialIcons::pixmap(char16_t(0x0416), Qt::black, 24);
    EXPECT_EQ(inkOf(drawn.toImage(), Qt::black).opaque, 0);
}

}  // namespace
