// Turns a ThemeData into the one application style sheet. Widgets opt into a
// component style with dynamic properties: "textStyle" on labels (the text
// theme's style names), "role" (card, appBar, chip, divider, bottomSheet,
// dialogTitle, dialogContent) and "variant" on buttons (text, outlined) and
// check boxes (switch). Stateless.
#pragma once

#include "app/theme/theme_data.h"

#include <QString>

namespace orvo {

class ThemeStyleSheet {
public:
    [[nodiscard]] static QString build(const ThemeData& theme);
    // "rgba(r, g, b, a)" with a 0..255, as the style-sheet parser reads it.
    [[nodiscard]] static QString color(const QColor& color);
    // The declarations of a disabled push button ("background-color: ...; color: ...;"),
    // for widgets whose own style sheet colours their buttons.
    [[nodiscard]] static QString disabledButton(const ThemeData& theme);
};

}  // namespace orvo
