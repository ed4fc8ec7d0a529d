#include "app/theme/app_colors.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "tests/support/icon_label_span.h"
#include "tests/support/readability.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using orvo::AppColors;
using orvo::AppFonts;
using orvo::AppTheme;
using orvo::ThemeData;

QColor argb(quint32 v)
{
    return QColor::fromRgba(v);
}

TEST(AppColors, ThreePalettesWithFiftySevenDistinctFields)
{
    const auto& names = AppColors::fieldNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), AppColors::kFieldCount);
    // The badge colours are the same in every theme; the rest tell the themes apart.
    const AppColors light = AppColors::light(), ocean = AppColors::oceanBlue(), dark = AppColors::dark();
    EXPECT_EQ(light.badgeBlueBackground, dark.badgeBlueBackground);
    EXPECT_EQ(light.success, argb(0xFF4CAF50));
    EXPECT_EQ(ocean.info, argb(0xFF0277BD));
    EXPECT_EQ(dark.errorBackground, argb(0xFF4A1F1F));
    EXPECT_EQ(ocean.shadow.alpha(), 0x0D);
}

TEST(AppColors, LerpInterpolatesEveryChannel)
{
    const AppColors light = AppColors::light(), dark = AppColors::dark();
    EXPECT_EQ(light.lerp(nullptr, 0.5), light);
    EXPECT_EQ(light.lerp(&dark, 0), light);
    EXPECT_EQ(light.lerp(&dark, 1), dark);
    const AppColors half = light.lerp(&dark, 0.5);
    // surfaceVariant 0xFFFAFAFA -> 0xFF1E1E1E
    EXPECT_EQ(half.surfaceVariant, QColor(0x8C, 0x8C, 0x8C, 0xFF));
    // shadow 0x0D000000 -> 0x1AFFFFFF: alpha moves too
    EXPECT_EQ(half.shadow.alpha(), 0x14);
    // Beyond the ends the channels stay within range.
    const AppColors beyond = light.lerp(&dark, 3);
    EXPECT_EQ(beyond.surfaceVariant, QColor(0, 0, 0, 0xFF));
}

TEST(AppTheme, SchemesOfTheThreeThemes)
{
    struct Case {
        ThemeData theme;
        quint32 primary, onSurface, page, card;
        bool dark;
    };
    const Case cases[] = {
        {AppTheme::lightTheme(), 0xFF000000, 0xFF000000, 0xFFF5F5F5, 0xFFFFFFFF, false},
        {AppTheme::oceanBlueTheme(), 0xFF026BAA, 0xFF026BAA, 0xFFF5F7F9, 0xFFFFFFFF, false},
        {AppTheme::darkTheme(), 0xFFBDBDBD, 0xFFFFFFFF, 0xFF121212, 0xFF2D2D2D, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.theme.scheme.primary, argb(c.primary));
        EXPECT_EQ(c.theme.scheme.onSurface, argb(c.onSurface));
        EXPECT_EQ(c.theme.isDark(), c.dark);
        const QPalette palette = c.theme.palette();
        EXPECT_EQ(palette.color(QPalette::Window), argb(c.page));
        EXPECT_EQ(palette.color(QPalette::Button), argb(c.card));
        EXPECT_EQ(palette.color(QPalette::Highlight), argb(c.primary));
    }
    // Every text style reads on its theme's surfaces, the styles a theme does
    // not set itself included (a dark title on the dark dialog did not).
    for (const orvo::ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        const orvo::TextThemeData& t = theme.text;
        const std::pair<const char*, const orvo::TextStyleData*> styles[] = {
            {"displayLarge", &t.displayLarge}, {"headlineLarge", &t.headlineLarge}, {"titleLarge", &t.titleLarge},
            {"titleSmall", &t.titleSmall},     {"bodySmall", &t.bodySmall},         {"labelLarge", &t.labelLarge},
            {"labelMedium", &t.labelMedium},   {"labelSmall", &t.labelSmall},
        };
        for (const auto& [name, style] : styles) {
            for (const QColor& behind : {theme.scheme.surface, theme.cardColor, theme.pageBackground}) {
                EXPECT_GE(orvo::test::contrastRatio(style->color.rgba(), behind.rgba()), 4.5)
                    << name << " on " << behind.name().toStdString() << (theme.isDark() ? " (dark)" : "");
            }
        }
    }
    EXPECT_EQ(AppTheme::darkTheme().text.bodyLarge.color, argb(0xFFB0B0B0)) << "what a theme sets stays";
    EXPECT_EQ(AppTheme::oceanBlueTheme().text.bodyLarge.color, AppTheme::oceanSecondaryColor);
}

TEST(AppTheme, OptionNamesAreExact)
{
    for (auto option : {orvo::AppThemeOption::light, orvo::AppThemeOption::lightOceanBlue, orvo::AppThemeOption::dark})
        EXPECT_EQ(orvo::appThemeOptionFromName(orvo::appThemeOptionName(option)), option);
    EXPECT_FALSE(orvo::appThemeOptionFromName(QStringLiteral("LIGHT")).has_value());
    EXPECT_FALSE(orvo::appThemeOptionFromName(QString()).has_value());
}

// Qt reports a style sheet it cannot parse with a warning and ignores it.
QStringList parseWarnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg) parseWarnings << message;
}

TEST(ThemeStyleSheet, EveryThemeSheetParses)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    for (QWidget* w : std::initializer_list<QWidget*>{new QLineEdit, new QPushButton(QStringLiteral("Go")),
                                                      new QCheckBox, new QComboBox, new QProgressBar, new QTabBar,
                                                      new QTableWidget(2, 2), new QLabel(QStringLiteral("x")),
                                                      new QFrame})
        layout->addWidget(w);
    for (const orvo::ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        const QString sheet = orvo::ThemeStyleSheet::build(theme);
        EXPECT_FALSE(sheet.contains(QLatin1Char('%'))) << "an unfilled placeholder";
        parseWarnings.clear();
        const auto previous = qInstallMessageHandler(collect);
        page.setStyleSheet(sheet);
        page.ensurePolished();
        for (QWidget* child : page.findChildren<QWidget*>()) child->ensurePolished();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(parseWarnings.isEmpty()) << parseWarnings.join(QLatin1Char('\n')).toStdString();
    }
}

// A checked box shows its tick: the theme's on-primary ink on the filled
// square, in the light and the dark theme (a sheet that fills the indicator
// draws no tick of its own).
TEST(ThemeStyleSheet, ACheckedBoxShowsItsTick)
{
    for (const ThemeData& theme : {AppTheme::oceanBlueTheme(), AppTheme::lightTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        const QColor ink = theme.scheme.onPrimary;
        const QColor fill = theme.components.checkBox.fillSelected;
        ASSERT_GT(std::abs(qGray(ink.rgb()) - qGray(fill.rgb())), 60) << "the tick is told from its ground";
        const auto inkIn = [&](bool checked) {
            QCheckBox box;
            box.setStyleSheet(orvo::ThemeStyleSheet::build(theme));
            box.setChecked(checked);
            box.resize(box.sizeHint());
            const QImage image = box.grab().toImage();
            QStyleOptionButton option;
            option.initFrom(&box);
            const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
            int tick = 0, ground = 0;
            for (int y = indicator.top() + 3; y <= indicator.bottom() - 3; ++y) {
                for (int x = indicator.left() + 3; x <= indicator.right() - 3; ++x) {
                    const QRgb p = image.pixel(x, y);
                    tick += std::abs(qGray(p) - qGray(ink.rgb())) < 40 ? 1 : 0;
                    ground += std::abs(qGray(p) - qGray(fill.rgb())) < 20 ? 1 : 0;
                }
            }
            return std::make_pair(tick, ground);
        };
        const auto [tick, ground] = inkIn(true);
        EXPECT_GE(tick, 8) << "no tick on the checked box";
        EXPECT_GT(ground, tick) << "the square is filled around the tick";
    }
}

// A drop-down field shows its arrow at its end in every theme, on the reading
// side's end in Arabic (a sheet that styles the drop-down draws none of its own).
TEST(ThemeStyleSheet, DropDownsShowTheirArrowAtTheirEnd)
{
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::darkTheme()}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QComboBox box;
            box.setLayoutDirection(direction);
            box.setStyleSheet(orvo::ThemeStyleSheet::build(theme));
            box.resize(240, 44);
            const QImage image = box.grab().toImage();
            const QColor fill = theme.components.input.fill;
            const auto inked = [&](int from, int to) {
                int n = 0;
                for (int y = 8; y < image.height() - 8; ++y)
                    for (int x = from; x < to; ++x)
                        n += std::abs(qGray(image.pixel(x, y)) - qGray(fill.rgb())) > 40 ? 1 : 0;
                return n;
            };
            const int end = direction == Qt::LeftToRight ? inked(image.width() - 28, image.width() - 4) : inked(4, 28);
            const int start = direction == Qt::LeftToRight ? inked(4, 28) : inked(image.width() - 28, image.width() - 4);
            EXPECT_GT(end, 10) << theme.isDark() << direction;
            EXPECT_EQ(start, 0) << theme.isDark() << direction;
        }
    }
}

// A field's placeholder is painted in the theme's hint colour under the
// program's sheet. A sheet that gives fields a text colour makes Qt paint the
// placeholder in that colour at half strength instead, fainter than the hint
// (about 2.3:1 on the light themes' white fields).
TEST(ThemeStyleSheet, PlaceholdersTakeTheThemesHintColour)
{
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : theme.scheme.primary.name().toStdString());
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(orvo::ThemeStyleSheet::build(theme));
        const QColor hint = theme.components.input.hint;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* line = new QLineEdit(&window);
        line->setPlaceholderText(QStringLiteral("Username"));
        auto* note = new QPlainTextEdit(&window);
        note->setPlaceholderText(QStringLiteral("Note"));
        column->addWidget(line);
        column->addWidget(note);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        note->setFocus();  // the line's own rim stays thin
        for (QWidget* field : std::initializer_list<QWidget*>{line, note})
            EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), hint) << field->metaObject()->className();
        // The placeholder's strongest ink, read on the field as painted.
        const QImage image = line->grab().toImage();
        const QRgb fill = theme.components.input.fill.rgb();
        double strongest = 1.0;
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            for (int x = image.width() / 8; x < image.width() / 3; ++x)
                strongest = std::max(strongest, orvo::test::contrastRatio(image.pixel(x, y), fill));
        EXPECT_GE(strongest, orvo::test::contrastRatio(hint.rgb(), fill) * 0.9) << "the placeholder is fainter than the hint";
    }
    QApplication::setPalette(palette);
    qApp->setStyleSheet(sheet);
}

// Under the program's sheet an open list shows every entry it has room for,
// whichever entry is current and wherever the box stands: the list over the
// current entry hid the ones before it at the screen's edge.
TEST(ThemeStyleSheet, AnOpenListShowsEveryEntryThatFits)
{
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(orvo::ThemeStyleSheet::build(AppTheme::oceanBlueTheme()));
    const struct {
        int entries;
        int current;
        bool nearTop;
    } cases[] = {{2, 1, true}, {2, 0, false}, {5, 4, true}, {5, 2, false}, {14, 13, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " current " + std::to_string(c.current) +
                     (c.nearTop ? " near the top" : " lower"));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        if (!c.nearTop) column->addSpacing(200);
        auto* box = new QComboBox(&window);
        for (int i = 0; i < c.entries; ++i) box->addItem(QStringLiteral("Warehouse %1").arg(i + 1));
        box->setCurrentIndex(c.current);
        column->addWidget(box);
        column->addStretch(1);
        window.resize(360, 420);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->view()->window()->isVisible(); }, 10000));
        EXPECT_EQ(orvo::test::shownPopupRows(box), std::min(c.entries, box->maxVisibleItems()));
        EXPECT_TRUE(orvo::test::popupHidingEntries(box).isEmpty()) << orvo::test::popupHidingEntries(box).toStdString();
        box->hidePopup();
    }
    qApp->setStyleSheet(sheet);
}

// An open list stands on a panel of its own: a ground and a border that
// set it apart from a sheet or dialog of the same colour behind it (the
// list views' borderless rule left its entries floating over the fields).
TEST(ThemeStyleSheet, AnOpenListHasItsPanel)
{
    const QString sheet = qApp->styleSheet();
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        qApp->setStyleSheet(orvo::ThemeStyleSheet::build(theme));
        QWidget window;
        auto* box = new QComboBox(&window);
        box->addItems({QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months"), QStringLiteral("Years")});
        box->setCurrentIndex(2);
        window.resize(300, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QWidget* popup = box->view()->window();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 10000));
        const QImage picture = popup->grab().toImage();
        const QColor ground = picture.pixelColor(picture.width() / 2, picture.height() - 4);
        const QColor edge = picture.pixelColor(picture.width() / 2, picture.height() - 1);
        EXPECT_EQ(ground.alpha(), 255);
        EXPECT_EQ(ground, theme.cardColor) << "the list's ground";
        EXPECT_GT(std::abs(qGray(edge.rgb()) - qGray(ground.rgb())), 12) << "no border around the open list";
        box->hidePopup();
    }
    qApp->setStyleSheet(sheet);
}

// A full-width filled button with an icon shows the icon and its label side
// by side in the middle, the icon first in the reading direction, as the
// program draws it (the window's direction is the application's). In Arabic
// the icon stood in the middle and the label at the far left.
TEST(ThemeStyleSheet, AnIconButtonsIconAndLabelStandTogetherInBothDirections)
{
    const QString sheet = qApp->styleSheet();
    const Qt::LayoutDirection appDirection = QGuiApplication::layoutDirection();
    const QColor iconColour(255, 0, 255);
    QPixmap glyph(18, 18);
    glyph.fill(iconColour);
    const struct {
        Qt::LayoutDirection direction;
        const char* label;
        const char* ownSheet;  // a page's filled button restates its fill and padding
    } cases[] = {
        {Qt::LeftToRight, "Change Password", ""},
        {Qt::RightToLeft, "تغيير كلمة المرور", ""},
        {Qt::LeftToRight, "Upload Logo", "QPushButton{background:%1;color:%2;font-weight:600;padding:10px;"
                                         "border-radius:8px;border:none}"},
        {Qt::RightToLeft, "رفع الشعار", "QPushButton{background:%1;color:%2;font-weight:600;padding:10px;"
                                        "border-radius:8px;border:none}"},
    };
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::darkTheme()}) {
        qApp->setStyleSheet(orvo::ThemeStyleSheet::build(theme));
        const QColor fill = theme.components.raisedButton.background;
        const QColor ink = theme.components.raisedButton.foreground;
        for (const auto& c : cases) {
            const bool rtl = c.direction == Qt::RightToLeft;
            SCOPED_TRACE(std::string(theme.isDark() ? "dark " : "light ") + c.label + (*c.ownSheet ? " own sheet" : ""));
            QGuiApplication::setLayoutDirection(c.direction);
            QPushButton button(QIcon(glyph), QString::fromUtf8(c.label));
            button.setLayoutDirection(c.direction);
            if (*c.ownSheet) button.setStyleSheet(QString::fromLatin1(c.ownSheet).arg(fill.name(), ink.name()));
            button.resize(420, 44);
            const QImage image = button.grab().toImage();
            const auto [iconLeft, iconRight, textLeft, textRight] = orvo::test::findIconAndLabel(image, iconColour, ink, fill);
            ASSERT_GE(iconRight, 0) << "no icon drawn";
            ASSERT_GE(textRight, 0) << "no label drawn";
            // Side by side, a few pixels apart, the icon before the label.
            const int gap = rtl ? iconLeft - textRight : textLeft - iconRight;
            EXPECT_GT(gap, 0) << "icon " << iconLeft << ".." << iconRight << " label " << textLeft << ".." << textRight;
            EXPECT_LE(gap, 10) << "icon " << iconLeft << ".." << iconRight << " label " << textLeft << ".." << textRight;
            // The pair stands in the middle of the button.
            const int groupLeft = std::min(iconLeft, textLeft), groupRight = std::max(iconRight, textRight);
            EXPECT_LE(std::abs(groupLeft - (image.width() - 1 - groupRight)), 8)
                << "group " << groupLeft << ".." << groupRight << " of " << image.width();
        }
    }
    QGuiApplication::setLayoutDirection(appDirection);
    qApp->setStyleSheet(sheet);
}

// A tab bar too wide for its room (a details page at 1024x600) scrolls: its
// two buttons show their arrows on the page's ground, not on the cut tab.
TEST(ThemeStyleSheet, AScrollingTabBarShowsItsArrows)
{
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::darkTheme()}) {
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(orvo::ThemeStyleSheet::build(theme));
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(std::string(theme.isDark() ? "dark " : "light ") + (direction == Qt::RightToLeft ? "rtl" : "ltr"));
            QTabWidget tabs;
            tabs.setLayoutDirection(direction);
            tabs.setUsesScrollButtons(true);
            for (const char* name : {"Overview", "Attendance", "Leave", "Payroll", "Documents", "Performance", "Training"})
                tabs.addTab(new QWidget, QString::fromLatin1(name));
            tabs.resize(320, 200);
            tabs.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
            QList<QToolButton*> arrows;
            for (QToolButton* b : tabs.tabBar()->findChildren<QToolButton*>())
                if (b->isVisible()) arrows << b;
            ASSERT_EQ(arrows.size(), 2) << "the bar does not fit, yet shows no scroll buttons";
            const QImage picture = tabs.tabBar()->grab().toImage();
            for (QToolButton* b : arrows) {
                const QRect r = b->geometry();
                // The button's own ground (its hover shade under the pointer).
                const QColor ground = picture.pixelColor(r.topLeft() + QPoint(1, 1));
                EXPECT_EQ(ground.alpha(), 255);
                int inked = 0;
                int offGround = 0;
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QColor at = picture.pixelColor(x, y);
                        const int contrast = std::abs(qGray(at.rgb()) - qGray(ground.rgb()));
                        inked += contrast > 60 ? 1 : 0;
                        offGround += at.alpha() < 255 || (contrast > 0 && contrast <= 60) ? 1 : 0;
                    }
                }
                EXPECT_GT(inked, 6) << "a scroll button shows no arrow";
                // The arrow's own edge aside, the button is its plain ground: no tab text shows through.
                EXPECT_LT(offGround, r.width() * r.height() / 4) << "the cut tab shows through a scroll button";
            }
        }
    }
    QApplication::setPalette(palette);
    qApp->setStyleSheet(sheet);
}

// A size derived from the font's own: the application's font is pixel-sized,
// where pointSizeF() reads -1 (a title made "2 points larger" came out at 1 pt).
TEST(AppFonts, ScaledAndGrownKeepTheFontsUnit)
{
    QFont pixels = AppFonts::uiFont(14);
    QFont points(QStringLiteral("Inter"));
    points.setPointSizeF(10.5);
    EXPECT_EQ(AppFonts::scaled(pixels, 1.5).pixelSize(), 21);
    EXPECT_EQ(AppFonts::scaled(pixels, 0.01).pixelSize(), 1);
    EXPECT_EQ(AppFonts::grown(pixels, 3).pixelSize(), 18);
    EXPECT_DOUBLE_EQ(AppFonts::scaled(points, 2).pointSizeF(), 21.0);
    EXPECT_DOUBLE_EQ(AppFonts::grown(points, 2).pointSizeF(), 12.5);
    EXPECT_EQ(AppFonts::grown(points, 2).pixelSize(), -1);
}

}  // namespace
