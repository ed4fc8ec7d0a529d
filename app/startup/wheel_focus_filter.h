// Program-wide rule for value fields under the mouse wheel: a combo box or
// spin box (dates and times included) or slider turns with the wheel only while it has
// the keyboard focus and the wheel was turned over it; otherwise the wheel
// scrolls what holds it, so passing over a form never changes a value (also
// not the focused field a scroll brings under the pointer: the wheel goes on
// scrolling until it rests). Installed once on the application at start.
// UI thread.
#pragma once

#include <QObject>
#include <QPointer>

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
    // A wheel event within this long of one that went elsewhere continues that scroll.
    static constexpr unsigned long kGestureMs = 400;
    [[nodiscard]] bool continuesScrollElsewhere(const QObject* field, unsigned long at) const;

    QPointer<QObject> lastOver_;
    unsigned long lastAt_ = 0;
    bool seen_ = false;
};

}  // namespace orvo
