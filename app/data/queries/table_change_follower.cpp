/*
 * Turns commit notices into gathered reloads of a view. A notice touching a followed table starts
 * a timer, and its timeout either reloads or, while the view is hidden, marks it stale for the
 * next show event.
 */
#include "app/data/queries/table_change_follower.h"

#include "base/sqlite/connection.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace orvo {

namespace {

class Follower : public QObject {
public:
    Follower(QObject* view, std::function<void()> reload) : QObject(view), reload_(std::move(reload))
    {
        gather_.setSingleShot(true);
        gather_.setInterval(TableChangeFollower::kGatherMs);
        QObject::connect(&gather_, &QTimer::timeout, this, [this] { readIfShown(); });
        view->installEventFilter(this);
    }

    // Starting a running timer restarts it: changes at 0, 100 and 200 ms give one reload at 350
    // ms.
    void changed() { gather_.start(); }
    void keep(sql::ChangeSubscription subscription) { subscription_ = std::move(subscription); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent()) return false;
        if (event->type() == QEvent::Hide) shown_ = false;
        if (event->type() == QEvent::Show) {
            shown_ = true;
            // The mark is cleared before the reload runs, so a show event raised during it does
            // not read again.
            if (std::exchange(stale_, false)) reload_();
        }
        return false;
    }

private:
    void readIfShown()
    {
        if (!shown_) {
            stale_ = true;
            return;
        }
        reload_();
    }

    std::function<void()> reload_;
    QTimer gather_;
    bool stale_ = false;
    // Told by the view's show and hide events; a view not yet shown reads anyway.
    bool shown_ = true;
    // Declared last, so it is destroyed first, before the timer and the reload function.
    sql::ChangeSubscription subscription_;
};

}  // namespace

void TableChangeFollower::follow(sql::Connection& connection, QObject* view, QSet<QString> tables,
                                 std::function<void()> reload)
{
    auto* follower = new Follower(view, std::move(reload));
    // The view owns the follower and deletes it; the guard then turns null and a later notice does
    // nothing.
    QPointer<Follower> guard(follower);
    follower->keep(connection.subscribe([guard, tables = std::move(tables)](const QSet<QString>& touched) {
        if (guard && touched.intersects(tables)) guard->changed();
    }));
}

}  // namespace orvo
