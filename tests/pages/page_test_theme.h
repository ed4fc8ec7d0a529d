// Applies a theme to the whole test application as the root view does, so
// page grabs look like the program.
#pragma once

#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/material_icons.h"

#include <QApplication>

namespace orvo::test {

inline void applyTheme(const ThemeData& theme = AppTheme::oceanBlueTheme())
{
    AppFonts::ensureInter();
    MaterialIcons::ensureLoaded();
    AppTheme::setCurrent(theme);
    QApplication::setFont(AppFonts::uiFont());
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(ThemeStyleSheet::build(theme));
}

}  // namespace orvo::test
