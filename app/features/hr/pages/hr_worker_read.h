// Runs a read of the people data on a worker, over a connection of its own to
// the context's file, and hands the answer to the page on the UI thread. The
// page owns the watcher, so an answer that lands after the page is gone is
// dropped; which of several answers still counts is the page's to decide.
#pragma once

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_service_context.h"
#include "base/workers/worker_pool.h"

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <type_traits>

namespace orvo {

// `read(context)` runs on the worker with the context moved onto the worker's
// connection; `land(answer)` runs on `owner`'s thread, with nullopt when the
// file could not be opened or the read threw.
template <class Read, class Land>
void runHrRead(QObject* owner, const HrServiceContext& context, Read read, Land land)
{
    using Answer = std::optional<std::invoke_result_t<Read&, const HrServiceContext&>>;
    auto* watcher = new QFutureWatcher<Answer>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, land = std::move(land)]() mutable {
        watcher->deleteLater();
        land(watcher->future().takeResult());
    });
    // The worker holds copies of what it uses, so the page may go meanwhile.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [context, path = context.databasePath(), read = std::move(read)]() -> Answer {
        try {
            auto db = AppDatabase::open(path);
            Answer answer(read(context.withDatabase(*db)));
            db.reset();  // the connection closes on the thread that used it
            return answer;
        } catch (const std::exception& error) {
            AppLogger::w(QStringLiteral("People data failed to load: ") + HrServiceContext::safeErrorText(error));
            return std::nullopt;
        }
    }));
}

}  // namespace orvo
