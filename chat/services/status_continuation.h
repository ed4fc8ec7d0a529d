// Continues a future on a context object's thread, and drops the step when
// the context is gone by then (the contexted QFuture::then of this Qt asserts
// on a context destroyed before the future finished).
#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

namespace orvo::chat {

template <typename T, typename Fn>
void whenDone(QFuture<T> future, QObject* context, Fn fn)
{
    QPointer<QObject> guard(context);
    future.then(QtFuture::Launch::Sync, [guard, fn = std::make_shared<Fn>(std::move(fn))](QFuture<T> done) {
        if (!guard) return;
        QMetaObject::invokeMethod(
            guard.data(), [fn, done]() mutable { (*fn)(done); }, Qt::QueuedConnection);
    });
}

}  // namespace orvo::chat
