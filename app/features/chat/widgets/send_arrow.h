// The chat's send arrow: the icon font's send glyph pointing the reading way
// (to the right on a left-to-right page, to the left on a right-to-left one),
// the one rule every send button of the chat follows.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QAbstractButton;
class QLabel;
class QWidget;

namespace orvo::send_arrow {

// The arrow for `widget`'s direction, at its pixel ratio.
[[nodiscard]] QPixmap pixmap(const QWidget* widget, const QColor& color, int size);
[[nodiscard]] QIcon icon(const QWidget* widget, const QColor& color, int size);

// Sets the arrow on the button or label now and again whenever its direction
// changes (a language switch while the screen is open) or a theme is applied
// (a colour of the theme's takes the new theme's).
void attach(QAbstractButton* button, const QColor& color, int size);
void attach(QLabel* label, const QColor& color, int size);

}  // namespace orvo::send_arrow
