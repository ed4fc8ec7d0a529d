// A plain panel with a rounded background of one colour, drawn by a style
// sheet that names the panel alone (its children keep their own look). UI thread.
#pragma once

#include <QString>

class QColor;
class QWidget;

namespace orvo {

[[nodiscard]] QWidget* roundedPanel(const QString& name, const QColor& background, int radius, QWidget* parent);

}  // namespace orvo
