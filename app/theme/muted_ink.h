// Muted text (captions, a row's label, hints, empty states). Qt 6.4's
// style sheets know no placeholder-text palette role and drop a colour given
// as one, which left these labels in the ordinary text colour; the theme's
// secondary text colour is written out instead, which a theme switch maps to
// the new theme's own (ThemeChange).
#pragma once

#include "app/theme/app_theme.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline QString mutedInk() { return AppTheme::current().colors.textSecondary.name(); }

// `sheet` with every palette(placeholder-text) given as the muted colour.
[[nodiscard]] inline QString mutedSheet(QString sheet)
{
    return sheet.replace(QStringLiteral("palette(placeholder-text)"), mutedInk());
}

}  // namespace orvo
