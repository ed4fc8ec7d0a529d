#include "app/theme/theme_style_sheet.h"

#include "app/theme/readable_tone.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace orvo {

namespace {

QString c(const QColor& color)
{
    return ThemeStyleSheet::color(color);
}

QString font(const TextStyleData& s)
{
    return QStringLiteral("font-size: %1px; font-weight: %2; color: %3;").arg(s.size).arg(s.weight).arg(c(s.color));
}

QString textStyles(const TextThemeData& t)
{
    const std::pair<const char*, const TextStyleData*> styles[] = {
        {"displayLarge", &t.displayLarge},   {"displayMedium", &t.displayMedium}, {"displaySmall", &t.displaySmall},
        {"headlineLarge", &t.headlineLarge}, {"headlineMedium", &t.headlineMedium},
        {"headlineSmall", &t.headlineSmall}, {"titleLarge", &t.titleLarge},       {"titleMedium", &t.titleMedium},
        {"titleSmall", &t.titleSmall},       {"bodyLarge", &t.bodyLarge},         {"bodyMedium", &t.bodyMedium},
        {"bodySmall", &t.bodySmall},         {"labelLarge", &t.labelLarge},       {"labelMedium", &t.labelMedium},
        {"labelSmall", &t.labelSmall},
    };
    QString out;
    for (const auto& [name, style] : styles)
        out += QStringLiteral("QLabel[textStyle=\"%1\"] { %2 }\n").arg(QLatin1String(name), font(*style));
    return out;
}

QString pageAndCards(const ThemeData& t)
{
    const auto& k = t.components;
    return QStringLiteral(
               "QWidget[role=\"page\"] { background-color: %2; color: %1; }\n"
               "QDialog { background-color: %3; border-radius: %4px; }\n"
               "QLabel[role=\"dialogTitle\"] { font-size: %5px; font-weight: 700; color: %6; }\n"
               "QLabel[role=\"dialogContent\"] { font-size: %7px; color: %8; }\n"
               "QFrame[role=\"card\"] { background-color: %9; border-radius: %10px; }\n"
               "QFrame[role=\"bottomSheet\"] { background-color: %11; border-top-left-radius: %12px;"
               " border-top-right-radius: %12px; }\n"
               "QFrame[role=\"divider\"] { background-color: %13; border: none; min-height: %14px; max-height: %14px; }\n")
        .arg(c(t.scheme.onBackground), c(t.pageBackground), c(k.dialog.background))
        .arg(k.dialog.radius)
        .arg(k.dialog.titleSize)
        .arg(c(k.dialog.titleColor))
        .arg(k.dialog.contentSize)
        .arg(c(k.dialog.contentColor), c(k.card.color))
        .arg(k.card.radius)
        .arg(c(k.bottomSheet.background))
        .arg(k.bottomSheet.topRadius)
        .arg(c(k.divider.color))
        .arg(k.divider.thickness);
}

QString appBar(const ThemeData& t)
{
    const auto& a = t.components.appBar;
    return QStringLiteral(
               "QWidget[role=\"appBar\"] { background-color: %1; color: %2; }\n"
               "QWidget[role=\"appBar\"] QLabel { color: %2; font-size: %3px; font-weight: %4; }\n"
               "QWidget[role=\"appBar\"] QToolButton { color: %2; qproperty-iconSize: %5px; }\n")
        .arg(c(a.background), c(a.foreground))
        .arg(a.titleSize)
        .arg(a.titleWeight)
        .arg(a.iconSize);
}

// A focused field's frame: the theme's focused border, shaded until it
// stands out 3:1 from the frame it replaces, the field and the page, so the
// change is seen whatever the theme.
QColor fieldFocusBorder(const ThemeData& t)
{
    const auto& i = t.components.input;
    const QList<QColor> around{i.border, i.fill, t.scheme.background, t.cardColor};
    const auto worst = [&around](const QColor& color) {
        double least = 21;
        for (const QColor& c : around) least = std::min(least, toneContrast(color, c));
        return least;
    };
    const bool light = toneLuminance(t.scheme.background) > 0.4;
    QColor border = i.focusedBorder;
    border.setAlpha(255);
    for (int step = 0; step < 24 && worst(border) < 3.05; ++step)
        border = light ? border.darker(112) : border.lighter(112);
    return border;
}

QString inputs(const ThemeData& t)
{
    const auto& i = t.components.input;
    QColor selection = t.scheme.primary;
    selection.setAlpha(80);
    const QString fields = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, "
                                          "QDateEdit, QTimeEdit, QDateTimeEdit");
    const QString focused = QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, "
                                           "QDoubleSpinBox:focus, QComboBox:focus, QDateEdit:focus");
    // Text fields take their ink from the palette, whose Text is the same
    // colour: given a colour here, Qt paints their placeholder in it at half
    // strength, not in the palette's placeholder (the theme's hint) colour.
    return QStringLiteral(
               "%1 { background-color: %2; border: 1px solid %4; border-radius: %5px; padding: %6px;"
               " font-size: 16px; selection-background-color: %7; }\n"
               "QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit, QTimeEdit, QDateTimeEdit { color: %3; }\n"
               "%8 { border: 2px solid %9; padding: %10px; }\n"
               "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QSpinBox:disabled,"
               " QComboBox:disabled { border-color: %11; color: %12; }\n"
               "QLineEdit[error=\"true\"], QPlainTextEdit[error=\"true\"], QComboBox[error=\"true\"]"
               " { border: 1px solid %13; }\n"
               "QLineEdit[error=\"true\"]:focus { border: 2px solid %13; }\n"
               "QLabel[role=\"inputLabel\"] { font-size: %14px; color: %15; }\n"
               "QLabel[role=\"inputError\"] { font-size: %16px; color: %17; }\n"
               // The open list drops below (or above) the box with every entry that fits,
               // not over the current entry, where the screen's edge hid those before it.
               "QComboBox { combobox-popup: 0; }\n"
               "QComboBox::drop-down { border: none; width: 24px; subcontrol-origin: padding;"
               " subcontrol-position: center right; }\n"
               "QComboBox::down-arrow { image: url(:/theme/arrow_down_%18.png); width: 12px; height: 12px; }\n")
        .arg(fields, c(i.fill), c(t.text.bodyLarge.color), c(i.border))
        .arg(i.radius)
        .arg(i.padding)
        .arg(c(selection), focused, c(fieldFocusBorder(t)))
        .arg(i.padding - 1)
        .arg(c(i.disabledBorder), c(t.colors.textDisabled), c(i.errorBorder))
        .arg(i.labelSize)
        .arg(c(i.label))
        .arg(i.errorSize)
        .arg(c(i.errorText))
        .arg(t.isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
}

QString buttons(const ThemeData& t)
{
    const auto& r = t.components.raisedButton;
    const auto& x = t.components.textButton;
    const auto& o = t.components.outlinedButton;
    const auto& icon = t.components.iconButton;
    // "text-align" makes the sheet lay out an icon and its label as one group:
    // without it the label goes to the base style, which in a right-to-left
    // window leaves the icon in the middle and the label at the far side.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %2; border: none; border-radius: %3px;"
               " padding: %4px %5px; font-size: %6px; font-weight: %7; text-align: center; }\n"
               "QPushButton:disabled { %8 }\n"
               "QPushButton[variant=\"text\"] { background-color: transparent; color: %9;"
               " border-radius: %10px; padding: %11px %12px; }\n"
               // A flat button is a line of text on what holds it, never a filled one.
               "QPushButton:flat { background-color: transparent; color: %9; }\n"
               "QPushButton[variant=\"outlined\"] { background-color: transparent; color: %13;"
               " border: 1px solid %14; }\n"
               "QToolButton { background-color: transparent; color: %15; border: none; border-radius: 4px;"
               " padding: %16px; }\n"
               "QToolButton:hover, QPushButton[variant=\"text\"]:hover, QPushButton[variant=\"outlined\"]:hover"
               " { background-color: %17; }\n"
               // The date picker's month and year stand on its highlight-coloured bar.
               "QCalendarWidget QWidget#qt_calendar_navigationbar QToolButton { color: %18; }\n")
        .arg(c(r.background), c(r.foreground))
        .arg(r.radius)
        .arg(r.paddingV)
        .arg(r.paddingH)
        .arg(r.textSize)
        .arg(r.textWeight)
        .arg(ThemeStyleSheet::disabledButton(t), c(x.foreground))
        .arg(x.radius)
        .arg(x.paddingV)
        .arg(x.paddingH)
        .arg(c(o.foreground), c(o.side), c(icon.foreground))
        .arg(icon.padding)
        .arg(c(icon.highlight), c(t.scheme.onPrimary));
}

QString choices(const ThemeData& t)
{
    const auto& k = t.components;
    // The tick in the on-primary colour (white on the light themes' fill, black on the dark's).
    const QString tick = QStringLiteral(":/theme/tick_%1.png").arg(t.isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
    return QStringLiteral(
               "QCheckBox::indicator { width: 18px; height: 18px; border: 2px solid %1; border-radius: %2px;"
               " background-color: %3; }\n"
               "QCheckBox::indicator:checked { background-color: %4; border-color: %4;%20 }\n"
               "QCheckBox[variant=\"switch\"]::indicator { width: 36px; height: 18px; border-radius: 9px;"
               " border: 2px solid %5; background-color: %6; }\n"
               "QCheckBox[variant=\"switch\"]::indicator:checked { border-color: %7; background-color: %8; image: none; }\n"
               "QRadioButton::indicator { width: 16px; height: 16px; border-radius: 10px; border: 2px solid %9; }\n"
               "QRadioButton::indicator:checked { border: 2px solid %10; background-color: %10; }\n"
               "QWidget[role=\"chip\"] { background-color: %11; color: %12; border-radius: %13px;"
               " padding: %14px %15px; font-size: %16px; }\n"
               "QWidget[role=\"chip\"][selected=\"true\"] { background-color: %17; color: %18; }\n"
               "QWidget[role=\"chip\"]:disabled { background-color: %19; }\n")
        .arg(c(t.colors.iconMuted))
        .arg(k.checkBox.radius)
        .arg(c(k.checkBox.fillUnselected), c(k.checkBox.fillSelected), c(k.switchStyle.thumbUnselected),
             c(k.switchStyle.trackUnselected), c(k.switchStyle.thumbSelected), c(k.switchStyle.trackSelected),
             c(k.radio.fillUnselected))
        .arg(c(k.radio.fillSelected), c(k.chip.background), c(k.chip.label))
        .arg(k.chip.radius)
        .arg(k.chip.paddingV)
        .arg(k.chip.paddingH)
        .arg(k.chip.labelSize)
        .arg(c(k.chip.selected), c(k.chip.secondLabel), c(k.chip.disabled))
        .arg(QStringLiteral(" image: url(%1);").arg(tick));
}

QString dataAndTabs(const ThemeData& t)
{
    const auto& k = t.components;
    return QStringLiteral(
               "QProgressBar { background-color: %1; border: none; border-radius: 4px; text-align: center; }\n"
               "QProgressBar::chunk { background-color: %2; border-radius: 4px; }\n"
               "QTableView, QTreeView, QListView { background-color: %3; alternate-background-color: %4;"
               " gridline-color: %5; color: %6; border: none; }\n"
               "QHeaderView::section { background-color: %4; color: %7; font-size: 14px; font-weight: 600;"
               " border: none; border-bottom: %8px solid %5; padding: 8px %9px; }\n"
               "QTabBar::tab { color: %10; font-size: %11px; font-weight: 400; padding: 10px 16px;"
               " background: transparent; border: none; border-bottom: 2px solid transparent; }\n"
               "QTabBar::tab:selected { color: %12; font-weight: 600; border-bottom: 2px solid %12; }\n"
               "QToolTip { background-color: %13; color: %14; border: none; border-radius: %15px;"
               " padding: %16px %17px; font-size: %18px; }\n")
        .arg(c(k.progress.track), c(k.progress.color), c(k.dataTable.rows), c(k.dataTable.heading),
             c(t.colors.divider), c(k.dataTable.dataText), c(k.dataTable.headingText))
        .arg(k.dataTable.dividerThickness)
        .arg(k.dataTable.horizontalMargin)
        .arg(c(k.tabBar.unselected))
        .arg(k.tabBar.labelSize)
        .arg(c(k.tabBar.selected), c(k.tooltip.background), c(k.tooltip.text))
        .arg(k.tooltip.radius)
        .arg(k.tooltip.paddingV)
        .arg(k.tooltip.paddingH)
        .arg(k.tooltip.textSize);
}

// A spin box (times and dates too) whose frame the sheet styles draws its
// step buttons only as the sheet says: each gets its room inside the frame
// and its arrow, so neither is cut.
QString stepButtons(const ThemeData& t)
{
    const QString tone = t.isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    return QStringLiteral(
               "QAbstractSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 22px;"
               " border: none; background: transparent; }\n"
               "QAbstractSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right;"
               " width: 22px; border: none; background: transparent; }\n"
               "QAbstractSpinBox::up-arrow { image: url(:/theme/arrow_up_%1.png); width: 12px; height: 12px; }\n"
               "QAbstractSpinBox::down-arrow { image: url(:/theme/arrow_down_%1.png); width: 12px; height: 12px; }\n")
        .arg(tone);
}

// A tab bar too wide for its room scrolls: under the sheet's tool-button
// rule its two buttons drew no arrow, on no ground, over the cut tab.
QString tabScrollArrows(const ThemeData& t)
{
    const QString tone = t.isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    return QStringLiteral(
               "QTabBar QToolButton { background-color: palette(window); border: none; border-radius: 0; padding: 0; }\n"
               "QTabBar QToolButton::left-arrow { image: url(:/theme/arrow_left_%1.png); width: 12px; height: 12px; }\n"
               "QTabBar QToolButton::right-arrow { image: url(:/theme/arrow_right_%1.png); width: 12px; height: 12px; }\n")
        .arg(tone);
}

// The ring the keyboard focus draws around a control (FocusRing): the
// theme's focus colour, a pixel outside the control's edge. FocusRing gives
// the shown ring its own shade where this one would not stand out.
QString focusRing(const ThemeData& t)
{
    return QStringLiteral("QFrame#focusRing { background: transparent; border: 2px solid %1; border-radius: 6px; }\n")
        .arg(c(t.scheme.primary));
}

QString menusAndScrollBars(const ThemeData& t)
{
    return QStringLiteral(
               "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px; }\n"
               "QMenu::item { padding: 8px 16px; border-radius: 4px; }\n"
               "QMenu::item:selected { background-color: %4; }\n"
               // An open list stands on its own panel, as a menu does: the
               // list views' borderless rule left its entries floating over
               // a sheet of the same ground. Its current entry is tinted as a
               // menu's is: the palette's highlight was a reversed bar (light
               // on the dark theme's list).
               "QComboBox QAbstractItemView { background-color: %1; color: %2; border: 1px solid %3;"
               " selection-background-color: %4; selection-color: %2; }\n"
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }\n"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }\n"
               "QScrollBar::handle { background: %5; border-radius: 5px; min-height: 24px; min-width: 24px; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
        .arg(c(t.cardColor), c(t.scheme.onSurface == t.scheme.primary ? t.scheme.onBackground : t.scheme.onSurface),
             c(t.colors.border), c(t.colors.surfaceVariant), c(t.colors.iconMuted));
}

}  // namespace

QString ThemeStyleSheet::color(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString ThemeStyleSheet::disabledButton(const ThemeData& theme)
{
    QColor background = theme.components.raisedButton.background;
    background.setAlpha(31);
    return QStringLiteral("background-color: %1; color: %2;").arg(color(background), color(theme.colors.textDisabled));
}

QString ThemeStyleSheet::build(const ThemeData& theme)
{
    return pageAndCards(theme) + textStyles(theme.text) + appBar(theme) + inputs(theme) + buttons(theme) +
           choices(theme) + dataAndTabs(theme) + menusAndScrollBars(theme) + stepButtons(theme) + tabScrollArrows(theme) +
           focusRing(theme);
}

}  // namespace orvo
