/*
 * Renders the widget through QWidget::grab, so it need not be shown first.
 */
#include "tests/support/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace orvo::test {

void grabToPng(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS");
    if (folder.isEmpty() || !widget) return;
    // save() creates no folders, so this comes first.
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace orvo::test
