// The export and import dialogs' text tones, deepened (or lightened in the
// dark theme) until they read on the dialog's own background. Header only;
// UI thread.
#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QColor>
#include <QString>

namespace orvo {

// A dialog is painted in the theme's dialog colour, not the palette's window.
[[nodiscard]] inline QString readableOnDialog(const QColor& tone)
{
    return readableTone(tone, AppTheme::current().components.dialog.background).name();
}

// The grey of notes and subtitles.
[[nodiscard]] inline QString mutedTextColor()
{
    return readableOnDialog(QColor(0x6B, 0x72, 0x80));
}

}  // namespace orvo
