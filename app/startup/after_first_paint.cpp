#include "app/startup/after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orvo {

namespace {

// Watches every paint of the process until one lands in its window, then
// queues the work once (the frame is flushed before the next turn) and goes.
class FirstPaintWatcher final : public QObject {
public:
    FirstPaintWatcher(QWidget* window, std::function<void()> work, int fallbackMs)
        : QObject(QCoreApplication::instance()), window_(window), work_(std::move(work))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(fallbackMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (!window_ || static_cast<QWidget*>(watched)->window() == window_)) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fire()
    {
        if (!work_) return;
        QCoreApplication::instance()->removeEventFilter(this);
        const std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }

    QPointer<QWidget> window_;
    std::function<void()> work_;
};

}  // namespace

void runAfterFirstPaint(QWidget* window, std::function<void()> work, int fallbackMs)
{
    new FirstPaintWatcher(window, std::move(work), fallbackMs);
}

}  // namespace orvo
