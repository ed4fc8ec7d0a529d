// Style-sheet pieces the chat's panels share. UI thread.
#pragma once

#include <QString>

class QColor;
class QWidget;

namespace orvo {

// A plain panel with a rounded background of one colour, drawn by a style
// sheet that names the panel alone (its children keep their own look).
[[nodiscard]] QWidget* roundedPanel(const QString& name, const QColor& background, int radius, QWidget* parent);
// `color` see-through as a style sheet writes it: "rgba(r, g, b, alpha)", alpha 0 to 255.
[[nodiscard]] QString cssTint(const QColor& color, int alpha);

}  // namespace orvo
