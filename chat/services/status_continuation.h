// Continues a future on a context object's thread, and drops the step when
// the context is gone by then. A watcher rather than a continuation: in this
// Qt a continuation attached while its future finishes on another thread can
// run twice (the second run starts a spent promise and crashes), and the
// contexted QFuture::then asserts on a context destroyed before the future
// finished. A watcher reports the finish once, on its thread, and goes with
// its context.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>

namespace orvo::chat {

template <typename T, typename Fn>
void whenDone(QFuture<T> future, QObject* context, Fn fn)
{
    if (!context) return;
    QPointer<QObject> guard(context);
    auto attach = [guard, future, fn = std::make_shared<Fn>(std::move(fn))]() {
        if (!guard) return;
        auto* watcher = new QFutureWatcher<T>(guard.data());
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, fn] {
            watcher->deleteLater();
            (*fn)(watcher->future());
        });
        watcher->setFuture(future);
    };
    if (QThread::currentThread() == context->thread()) attach();
    else QMetaObject::invokeMethod(context, attach, Qt::QueuedConnection);
}

}  // namespace orvo::chat
