// A job of the students page on the thread pool whose answer comes back on
// the UI thread and is dropped with the page: the watcher is the page's
// child, so a page closed meanwhile gets nothing.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrent>

#include <type_traits>
#include <utility>
#include "base/workers/worker_pool.h"

namespace orvo {

template <typename Job, typename Done>
void runStudentsJob(QObject* owner, Job job, Done done)
{
    using Result = std::invoke_result_t<Job>;
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
        // Taken, not copied: a list of thousands of students was copied here
        // and the stored one freed again with the watcher.
        done(watcher->future().takeResult());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), std::move(job)));
}

}  // namespace orvo
