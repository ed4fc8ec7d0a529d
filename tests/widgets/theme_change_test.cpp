// A theme applied while widgets are built reaches them: what a widget took
// from the theme's roles (its own style sheet, a label's or a fill's colour
// through TextLook, a look it restyles itself) takes the same roles of the
// new theme, and colours that are no role stay as written.
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"
#include "app/widgets/theme_change.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>

#include <gtest/gtest.h>

namespace orvo {
namespace {

class ThemeChangeTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeChange::apply(AppTheme::oceanBlueTheme()); }
    void TearDown() override
    {
        ThemeChange::apply(AppTheme::oceanBlueTheme());
        qApp->setStyleSheet(QString());
    }
};

TEST_F(ThemeChangeTest, AWidgetsOwnSheetTakesTheSameRolesOfTheNewTheme)
{
    const ThemeData ocean = AppTheme::oceanBlueTheme(), dark = AppTheme::darkTheme(), light = AppTheme::lightTheme();
    const auto hexOf = [](QColor c, double alpha = 1) {
        c.setAlphaF(float(alpha));
        return alpha < 1 ? c.name(QColor::HexArgb) : c.name();
    };
    const QString oceanBlue = hexOf(ocean.scheme.primary);
    const struct {
        QString sheet;
        const ThemeData& to;
        QString expected;
    } cases[] = {
        // Ocean blue's primary is also its page text: as a text colour it is the text.
        {QStringLiteral("QLabel{color:%1;}").arg(oceanBlue), dark, QStringLiteral("QLabel{color:#ffffff;}")},
        // As a fill it is the primary; white text on it is the on-primary colour.
        {QStringLiteral("QPushButton{background:%1;color:#ffffff}").arg(oceanBlue), dark,
         QStringLiteral("QPushButton{background:#bdbdbd;color:#000000}")},
        // A white card and its border, with a selector and a state.
        {QStringLiteral("QFrame#card{background:#ffffff;border:1px solid #b0bec5}QFrame#card:hover{background:#eceff1}"), dark,
         QStringLiteral("QFrame#card{background:#2d2d2d;border:1px solid #4d4d4d}QFrame#card:hover{background:#1e1e1e}")},
        // A tint keeps its alpha.
        {QStringLiteral("background:%1").arg(hexOf(ocean.scheme.primary, 0.1)), light,
         QStringLiteral("background:%1").arg(hexOf(light.scheme.primary, 0.1))},
        // White text on a colour of its own (a status badge) stays white.
        {QStringLiteral("QLabel{background:#4caf50;color:#ffffff}"), dark, QStringLiteral("QLabel{background:#4caf50;color:#ffffff}")},
        // No role of the theme: as written.
        {QStringLiteral("color:#123456;background:#abcdef"), dark, QStringLiteral("color:#123456;background:#abcdef")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextLook::followThemeInSheet(c.sheet, ocean, c.to).toStdString(), c.expected.toStdString())
            << c.sheet.toStdString();
}

TEST_F(ThemeChangeTest, BuiltWidgetsFollowWhenAThemeIsApplied)
{
    const ThemeData& ocean = AppTheme::current();
    QWidget page;
    page.setStyleSheet(QStringLiteral("QWidget#panel{background:%1}").arg(ocean.cardColor.name()));
    page.setObjectName(QStringLiteral("panel"));
    auto* title = new QLabel(QStringLiteral("Inventory"), &page);
    TextLook::apply(title, 14, QFont::DemiBold, ocean.scheme.onSurface);
    auto* fixed = new QLabel(QStringLiteral("Fixed"), &page);
    TextLook::apply(fixed, 14, QFont::Normal, QColor(0x12, 0x34, 0x56));
    auto* line = new QWidget(&page);
    TextLook::fill(line, ocean.colors.divider);
    int restyled = 0;
    QColor seen;
    ThemeChange::follow(&page, [&] {
        ++restyled;
        seen = AppTheme::current().scheme.primary;
    });
    EXPECT_EQ(restyled, 1);

    const ThemeData dark = AppTheme::darkTheme();
    ThemeChange::apply(dark);
    EXPECT_EQ(restyled, 2);
    EXPECT_EQ(seen, dark.scheme.primary);
    EXPECT_EQ(page.styleSheet().toStdString(), QStringLiteral("QWidget#panel{background:%1}").arg(dark.cardColor.name()).toStdString());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), dark.scheme.onSurface);
    EXPECT_EQ(fixed->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(line->palette().color(QPalette::Window), dark.colors.divider);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.pageBackground);
}

// An icon drawn in a theme's text colour is drawn in that role's colour of
// the theme current when it paints (a built button's icon follows a
// switch); one in a colour of its own keeps it; disabled, it is dimmed.
TEST_F(ThemeChangeTest, AnIconInAThemeColourFollowsTheThemeAndOthersKeepTheirs)
{
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    const QColor fixed(0x12, 0x34, 0x56);
    const QIcon themed = MaterialIcons::icon(MaterialIcons::close, AppTheme::current().colors.textSecondary, 24);
    const QIcon own = MaterialIcons::icon(MaterialIcons::close, fixed, 24);
    EXPECT_FALSE(themed.isNull());
    // The strongest colour of the glyph: the pixel drawn wholly.
    const auto ink = [](const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
        const QImage image = icon.pixmap(QSize(24, 24), 1.0, mode).toImage();
        QColor best;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) best = image.pixelColor(x, y);
        return best;
    };
    EXPECT_EQ(ink(themed), AppTheme::current().colors.textSecondary);
    ThemeChange::apply(AppTheme::darkTheme());
    EXPECT_EQ(ink(themed), AppTheme::darkTheme().colors.textSecondary);
    EXPECT_EQ(ink(own), fixed);
    EXPECT_NE(ink(themed, QIcon::Disabled), AppTheme::darkTheme().colors.textSecondary);
}

}  // namespace
}  // namespace orvo
