/*
 * Creates a plain QProgressBar, owned by its parent, and styles it through a style sheet.
 */
#include "app/features/nursery/widgets/meter_bar.h"

#include <QColor>
#include <QProgressBar>

namespace orvo {

QProgressBar* meterBar(QWidget* parent, const char* objectName, int height, int maximum, int value,
                       const QColor& track, const QColor& fill, int radius)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(objectName));
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    // The range goes first: QProgressBar ignores a value outside its current range, so 150 of 200
    // would be lost against the default maximum of 100.
    bar->setRange(0, maximum);
    bar->setValue(value);
    const QString round = radius > 0 ? QStringLiteral(" border-radius: %1px;").arg(radius) : QString();
    bar->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none;%3 } QProgressBar::chunk { background: %2;%3 }")
            .arg(track.name(), fill.name(), round));
    return bar;
}

}  // namespace orvo
