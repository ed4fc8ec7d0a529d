// Where a theme reaches the widgets: the application's font, palette and
// style sheet are set from it here, the one path every screen gets a theme
// from at start and on a switch while the program runs. UI thread only.
#pragma once

#include "app/theme/theme_data.h"

namespace orvo {

class ThemeChange {
public:
    // Makes `theme` the current one and applies it to the application.
    static void apply(const ThemeData& theme);
};

}  // namespace orvo
