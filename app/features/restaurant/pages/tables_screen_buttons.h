// The tables screen's buttons: the glyphs they draw from the icon font and
// the two ways the screen makes and marks a button. UI thread.
#pragma once

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QAbstractButton>
#include <QString>
#include <QToolButton>

namespace orvo::tables_look {

// Glyphs of the screen's buttons, drawn from the icon font (typed signs
// such as "+", "☰" and "▦" came out as small text in the button's font).
inline constexpr char16_t kAddGlyph = 0xe145;
inline constexpr char16_t kCloseGlyph = 0xe5cd;
inline constexpr char16_t kBackGlyph = 0xe5c4;     // arrow_back
inline constexpr char16_t kBackRtlGlyph = 0xe5c8;  // arrow_forward: back points right on a right-to-left page
inline constexpr char16_t kListGlyph = 0xe896;
inline constexpr char16_t kGridGlyph = 0xe9b0;
inline constexpr char16_t kLayersGlyph = 0xe53b;
inline constexpr char16_t kFullscreenGlyph = 0xe5d0;
inline constexpr char16_t kFullscreenExitGlyph = 0xe5d1;

// Gives `button` a drawn glyph in the text colour, before its words when it has any.
inline void setGlyph(QAbstractButton* button, char16_t glyph, int size)
{
    button->setIcon(MaterialIcons::icon(glyph, AppTheme::current().scheme.onSurface, size));
    button->setIconSize(QSize(size, size));
    if (auto* tool = qobject_cast<QToolButton*>(button))
        tool->setToolButtonStyle(tool->text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

inline QToolButton* toolButton(QWidget* parent, const QString& text, const QString& tip, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    return button;
}

}  // namespace orvo::tables_look
