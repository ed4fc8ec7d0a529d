// The yardstick of the start-up benchmark: a bare Qt Widgets program that
// shows what a login window must show at least (bench/login_like_window.h).
// It prints "painted" once the line edit has painted (the idle benchmark
// waits for it).
#include "bench/login_like_window.h"

#include <QApplication>

#include <cstdio>

namespace {
class FirstPaintNote : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        // After the paint itself: the filter posts the note to run next.
        QMetaObject::invokeMethod(
            this,
            [] {
                std::printf("painted\n");
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
        return false;
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    orvo::bench::LoginLikeWindow login;
    FirstPaintNote note;
    login.name->installEventFilter(&note);
    login.show();
    return QApplication::exec();
}
