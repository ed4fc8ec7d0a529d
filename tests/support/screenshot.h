// Grabs a widget to <ORVO_SCREENSHOTS>/<name>.png when that variable names a
// folder, so a person can look at what a page shows. Does nothing otherwise.
#pragma once

#include <QString>

class QWidget;

namespace orvo::test {
void grabToPng(QWidget* widget, const QString& name);
}
