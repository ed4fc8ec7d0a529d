// The tables screen's muted words (the legend, hints, empty dashes): the
// theme's secondary text colour, deepened where it would not read on the
// page, and taken again when the theme changes while the screen is open.
// UI thread.
#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/theme_change.h"

#include <QLabel>
#include <QString>

namespace orvo::tables_look {

// `sheet`: the label's other style rules (size, slant).
inline void setMuted(QLabel* label, const QString& sheet = {})
{
    ThemeChange::follow(label, [label, sheet] {
        const ThemeData& theme = AppTheme::current();
        const QColor ink = readableTone(theme.colors.textSecondary, theme.pageBackground);
        label->setStyleSheet(QStringLiteral("color: %1; %2").arg(ink.name(), sheet));
    });
}

}  // namespace orvo::tables_look
