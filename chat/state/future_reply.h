// Hands a future's value (or its failure) to a callback on the thread of a
// context object, through a QFutureWatcher: nothing runs once the context is
// gone. Used instead of contexted continuations, whose bookkeeping in this Qt
// may run a continuation twice when it is attached while the worker finishes.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>

namespace orvo::chat {

template <class T, class Done>
void onFutureReply(QFuture<T> future, QObject* context, Done done)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->future());
    });
    watcher->setFuture(std::move(future));
}

}  // namespace orvo::chat
