// Program-wide rule for value fields under the mouse wheel: a combo box or
// spin box (dates and times included) or slider turns with the wheel only while it has
// the keyboard focus; otherwise the wheel scrolls what holds it, so passing
// over a form never changes a value. Installed once on the application at
// start. UI thread.
#pragma once

#include <QObject>

class QApplication;

namespace orvo {

class WheelFocusFilter : public QObject {
public:
    // Installs the filter on `app` once; later calls do nothing.
    static void install(QApplication& app);

    [[nodiscard]] static bool takesWheel(const QObject* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace orvo
