#include "app/widgets/synthetic_click.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace orvo {

namespace {

// A pointer's click on a control its widget ignores goes on to the widgets
// around it (the main frame takes the focus on a click nothing took). A
// click made for the keys or the tools is the control's alone: the keys
// stay where they are.
class KeptToTarget : public QObject {
public:
    explicit KeptToTarget(QWidget* target) : target_(target) { QCoreApplication::instance()->installEventFilter(this); }
    ~KeptToTarget() override { QCoreApplication::instance()->removeEventFilter(this); }
    KeptToTarget(const KeptToTarget&) = delete;
    KeptToTarget& operator=(const KeptToTarget&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
        return target_ && watched != target_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isAncestorOf(target_);
    }

private:
    QPointer<QWidget> target_;
};

}  // namespace

void clickAt(QWidget* widget, QPointF point)
{
    const QPointF global = widget->mapToGlobal(point);
    QPointer<QWidget> guarded(widget);
    const KeptToTarget kept(widget);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    if (!guarded) return;
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace orvo
