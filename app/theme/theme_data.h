// One complete visual theme: colour scheme, text styles, component styles and
// the application palette. Built by AppTheme, turned into a QPalette and the
// application style sheet by ThemeStyleSheet. Plain value type.
#pragma once

#include "app/theme/app_colors.h"

#include <QColor>
#include <QPalette>

namespace orvo {

// The choice is stored by name, not by number, so the order here can change without harming saved
// preferences. A new option needs its case in AppTheme::forOption() and both name functions.
enum class AppThemeOption { light, lightOceanBlue, dark };
enum class Brightness { light, dark };

// The size is in pixels, as the style sheet writes it. Themes fill this by position, as in {20,
// 700, headline}, so the member order matters.
struct TextStyleData {
    int size = 14;
    int weight = 400;  // 400 regular, 500 medium, 600 semibold, 700 bold
    QColor color;
};

struct ColorSchemeData {
    Brightness brightness = Brightness::light;
    QColor primary, onPrimary, secondary, onSecondary, tertiary, error, onError;
    QColor surface, onSurface, background, onBackground;
    // Unset in these schemes: the outline falls back to on-background and the
    // highest surface container to the surface.
    [[nodiscard]] QColor outline() const { return onBackground; }
    [[nodiscard]] QColor surfaceContainerHighest() const { return surface; }
};

// The style sheet has a hand-written table naming each of these for labels' textStyle property; a
// style added here needs a row there to take effect.
struct TextThemeData {
    TextStyleData displayLarge, displayMedium, displaySmall;
    TextStyleData headlineLarge, headlineMedium, headlineSmall;
    TextStyleData titleLarge, titleMedium, titleSmall;
    TextStyleData bodyLarge, bodyMedium, bodySmall;
    TextStyleData labelLarge, labelMedium, labelSmall;
};

// Themes assign many of these by braces in declaration order, so a new member belongs at the end
// of its struct, with a default; put between two colours, it would shift the values after it.
struct ComponentStyles {
    struct {
        QColor background, foreground;
        int elevation = 0, iconSize = 24, titleSize = 20, titleWeight = 600;
    } appBar;
    struct {
        QColor color, shadow;
        int elevation = 2, margin = 8, radius = 16;
    } card;
    struct {
        QColor fill, border, focusedBorder, errorBorder, disabledBorder, label, hint, errorText;
        // A focused field's border grows from 1 to 2 px and the sheet takes 1 px off the padding,
        // so the text does not move: 1 + 16 and 2 + 15 both give 17.
        int radius = 12, padding = 16, labelSize = 14, hintSize = 14, errorSize = 12;
    } input;
    struct {
        QColor background, foreground, shadow;
        int elevation = 2, paddingH = 24, paddingV = 16, radius = 12, textSize = 14, textWeight = 600;
    } raisedButton;
    struct {
        QColor foreground;
        int paddingH = 16, paddingV = 12, radius = 8, textSize = 14, textWeight = 600;
    } textButton;
    struct {
        QColor foreground, side;
        int paddingH = 24, paddingV = 16, radius = 12, textSize = 14, textWeight = 600;
    } outlinedButton;
    struct {
        QColor foreground, highlight;
        int padding = 8;
    } iconButton;
    struct {
        QColor background, shadow, titleColor, contentColor;
        int elevation = 8, radius = 16, titleSize = 20, contentSize = 14;
    } dialog;
    struct {
        QColor background;
        int elevation = 8, topRadius = 20;
    } bottomSheet;
    struct {
        QColor background, text;
        int textSize = 14, radius = 8;
    } snackBar;
    struct {
        QColor color;
        int space = 1, thickness = 1;
    } divider;
    struct {
        QColor background, disabled, selected, secondSelected, deleteIcon, label, secondLabel;
        Brightness brightness = Brightness::light;
        int labelSize = 13, paddingH = 12, paddingV = 8, radius = 8;
    } chip;
    struct {
        // The style sheet draws no separate thumb: the thumb colours become the indicator's border
        // and the track colours its fill.
        QColor thumbSelected, thumbUnselected, trackSelected, trackUnselected;
    } switchStyle;
    struct {
        QColor fillSelected, fillUnselected, check;
        int radius = 4;
    } checkBox;
    struct {
        QColor fillSelected, fillUnselected;
    } radio;
    struct {
        QColor color, track;
    } progress;
    struct {
        // `heading` also colours the alternate rows of tables, trees and lists.
        QColor heading, rows, headingText, dataText;
        int horizontalMargin = 16, columnSpacing = 24, dividerThickness = 1;
    } dataTable;
    struct {
        QColor selected, unselected;
        int labelSize = 14;
    } tabBar;
    struct {
        QColor background, text;
        int radius = 8, textSize = 12, paddingH = 12, paddingV = 8;
    } tooltip;
};

// A default-constructed theme names ocean blue as its option but its scheme, page and card colours
// are still invalid; AppTheme's builders fill them.
struct ThemeData {
    AppThemeOption option = AppThemeOption::lightOceanBlue;
    ColorSchemeData scheme;
    QColor pageBackground;
    QColor cardColor;
    TextThemeData text;
    ComponentStyles components;
    AppColors colors;

    // Follows the scheme's brightness, not `option`, and picks the dark or light arrow and tick
    // images in the style sheet.
    [[nodiscard]] bool isDark() const { return scheme.brightness == Brightness::dark; }
    [[nodiscard]] QPalette palette() const;
};

}  // namespace orvo
