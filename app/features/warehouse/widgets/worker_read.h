// A read of the local file on a worker: the worker opens its own connection
// to the file, runs the read, closes it and hands the finished future back on
// the owner's thread (where a failed read rethrows). UI thread to start.
#pragma once

#include "app/data/app_database.h"
#include "base/workers/worker_pool.h"

#include <QFutureWatcher>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace orvo {

template <typename Work, typename Done>
void readOnWorker(QObject* owner, const QString& path, Work work, Done done)
{
    using Result = std::invoke_result_t<Work, AppDatabase&>;
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->future());
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [path, work = std::move(work)] {
        const auto db = AppDatabase::open(path);
        auto result = work(*db);
        db->connection().close();
        return result;
    }));
}

}  // namespace orvo
