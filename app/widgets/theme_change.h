// Where a theme reaches the widgets: the application's font, palette and
// style sheet are set from it here, and then every built widget is told
// (ThemeChange::eventType()), so each page, dialog, header and painted list
// takes the new colours at once, without being built again. The one path
// every screen gets a theme from, at start and on a switch while the program
// runs. UI thread only.
#pragma once

#include "app/theme/theme_data.h"

#include <QEvent>

#include <functional>

class QWidget;

namespace orvo {

class ThemeChange {
public:
    // The event every widget gets once a theme is applied.
    [[nodiscard]] static QEvent::Type eventType();

    // Makes `theme` the current one, applies it to the application, lets
    // every label and plain fill that took a theme colour through TextLook
    // take the same role's colour of `theme`, tells every widget and has
    // each repainted.
    static void apply(const ThemeData& theme);

    // Runs `restyle` now and again after each theme applied, while `widget`
    // lives: for looks a widget sets itself from the theme (its own style
    // sheet, icons drawn in a theme colour).
    static void follow(QWidget* widget, std::function<void()> restyle);
    // The same, without the first run: for a widget whose build already
    // took the current theme.
    static void whenApplied(QWidget* widget, std::function<void()> restyle);
};

}  // namespace orvo
