/*
 * Runs a full sync on the calling thread, step after step, and publishes its state to listeners on
 * the service's own thread. startSync claims the running flag, checks the app version, passes the
 * steps to runSteps and leaves through finishRun, which lowers the flag and arranges for the last
 * report to go. publishResult is called separately, with the result of a run. The last report,
 * rows and result are kept under mutex_, while the running flag and the run counter are atomics.
 * Signals are emitted from queued calls, so those posted by one thread arrive in the order it
 * posted them.
 */
#include "app/services/sync/sync_progress_service.h"

#include "app/core/app_logger.h"
#include "app/core/version_mismatch_exception.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_run.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvo {

namespace {

QString ptext(const char* text)
{
    return QString::fromUtf8(text);
}

// "Products: " -> "products"; a table without a label by its key.
QString stepName(const FullSyncStep& step)
{
    // A label that is not empty must end in a two-character separator such as ": ", because
    // chopped(2) cuts without looking.
    QString name = step.table.label.isEmpty() ? step.table.key : step.table.label.chopped(2).toLower();
    if (!step.after.isEmpty()) name += QStringLiteral(" (after ") + step.after + QLatin1Char(')');
    return name;
}

QString stepLabel(const FullSyncStep& step)
{
    // An empty result matters to runSteps: such a step gets no progress callback. With both parts,
    // "Products: " after "sales" becomes "Products (after sales): ".
    if (step.table.label.isEmpty() || step.after.isEmpty()) return step.table.label;
    return step.table.label.chopped(2) + QStringLiteral(" (after ") + step.after + QStringLiteral("): ");
}

QString errorText(const std::exception& error)
{
    if (const auto* mismatch = dynamic_cast<const VersionMismatchException*>(&error)) return mismatch->toString();
    return QString::fromUtf8(error.what());
}

}  // namespace

QString SyncProgress::toString() const
{
    // The last three texts go in through one arg call, so a "%5" inside `current` is not taken for
    // a placeholder.
    return QStringLiteral("SyncProgress(operation: %1, processed: %2/%3, current: %4, message: %5, complete: %6)")
        .arg(orvo::toString(operation))
        .arg(processed)
        .arg(total)
        .arg(current.value_or(QStringLiteral("null")), message,
             complete ? QStringLiteral("true") : QStringLiteral("false"));
}

SyncProgressService& SyncProgressService::instance()
{
    // Built by the first caller and never deleted, so queued calls and timers that hold `this` do
    // not outlive it.
    static SyncProgressService* service = new SyncProgressService();
    return *service;
}

SyncProgressService::SyncProgressService()
{
    qRegisterMetaType<SyncProgress>();
    qRegisterMetaType<TableRows>();
    qRegisterMetaType<SyncRunResult>();
    // The first caller may be a worker thread. The move makes queued calls and timers run on the
    // application's thread; with no application object yet, the service stays on the thread that
    // built it.
    if (QCoreApplication::instance()) moveToThread(QCoreApplication::instance()->thread());
}

std::optional<SyncProgress> SyncProgressService::lastProgress() const
{
    QMutexLocker lock(&mutex_);
    return last_;
}

quint64 SyncProgressService::setLast(const std::optional<SyncProgress>& progress)
{
    QMutexLocker lock(&mutex_);
    last_ = progress;
    // Counted under the same lock as the write, so the number belongs to exactly this report.
    // Clearing the report counts as well.
    return ++lastSerial_;
}

void SyncProgressService::updateProgress(const SyncProgress& progress)
{
    // Stored at once but signalled later: a listener may find lastProgress() already newer than
    // the report it was handed.
    setLast(progress);
    QMetaObject::invokeMethod(this, [this, progress] { emit progressChanged(progress); }, Qt::QueuedConnection);
}

std::optional<SyncProgressService::TableRows> SyncProgressService::lastTableRows() const
{
    QMutexLocker lock(&mutex_);
    return lastRows_;
}

void SyncProgressService::updateTableRows(const TableRows& rows)
{
    {
        QMutexLocker lock(&mutex_);
        lastRows_ = rows;
    }
    QMetaObject::invokeMethod(this, [this, rows] { emit tableRowsChanged(rows); }, Qt::QueuedConnection);
}

void SyncProgressService::publishRunning(bool running)
{
    QMetaObject::invokeMethod(this, [this, running] { emit syncingChanged(running); }, Qt::QueuedConnection);
}

void SyncProgressService::resetSyncStatus()
{
    // exchange returns the old value, so the warning and the signal come only when the flag was
    // really up.
    if (running_.exchange(false)) {
        AppLogger::w(ptext("Resetting sync status from true to false"));
        publishRunning(false);
    }
    setLast(std::nullopt);
}

SyncProgressCallback SyncProgressService::callbackFor(const QString& label)
{
    return [this, label](SyncOperation operation, int processed, int total, const std::optional<QString>& current,
                         const QString& message) {
        updateProgress({operation, processed, total, current, label + message, false});
    };
}

void SyncProgressService::startSync(const std::vector<FullSyncStep>& steps, SyncRunEnvironment& environment)
{
    bool expected = false;
    // Test and claim are one atomic step, so of two threads calling together only one goes on.
    if (!running_.compare_exchange_strong(expected, true)) {
        AppLogger::w(ptext("Sync already in progress, skipping..."));
        return;
    }
    AppLogger::d(ptext("Starting sync operation..."));
    ++generation_;
    publishRunning(true);
    AppLogger::d(ptext("Sync started - isSyncing set to true"));
    try {
        try {
            environment.checkAppVersion();
            AppLogger::d(ptext("Version check passed, proceeding with sync"));
        } catch (const VersionMismatchException& mismatch) {
            AppLogger::e(ptext("Version mismatch detected during sync: ") + mismatch.message());
            running_ = false;
            publishRunning(false);
            throw;
        } catch (const SyncRunEnded&) {
            // Passed on before the general handler below, which would log the end of the run as a
            // failed check and go on to the steps.
            throw;
        } catch (const std::exception& error) {
            AppLogger::w(ptext("Version sync check failed but continuing: ") + errorText(error));
        }
        // A step that throws skips the announcements below, so tables are announced only once the
        // whole list has been gone through.
        const QStringList ran = runSteps(steps, environment);
        AppLogger::i(ptext("Full sync steps finished"));
        // Each table's lists read again; whether every row went up is the run's result.
        for (const QString& key : ran) SyncCompletionService::instance().notifyTableSynced(key);
    } catch (const SyncRunEnded& ended) {
        AppLogger::i(ptext("Sync stopped: ") + QString::fromUtf8(ended.what()));
        finishRun();
        throw;
    } catch (const std::exception& error) {
        // A failure because the account signed out meanwhile (its connection
        // closed under the step) ends the run; it is no failure to show.
        try {
            environment.checkStillCurrent();
        } catch (const SyncRunEnded& ended) {
            AppLogger::i(ptext("Sync stopped: ") + QString::fromUtf8(ended.what()));
            finishRun();
            throw;
        }
        AppLogger::e(ptext("Sync failed"), error);
        // Marked complete although 0 of 1 is processed: the flag, not the count, tells listeners
        // that the reports have ended.
        updateProgress({SyncOperation::push, 0, 1, std::nullopt, ptext("Sync failed: ") + errorText(error), true});
        SyncCompletionService::instance().notifySyncFailed(errorText(error), ptext("manual"));
        finishRun();
        throw;
    }
    finishRun();
}

QStringList SyncProgressService::runSteps(const std::vector<FullSyncStep>& steps, SyncRunEnvironment& environment)
{
    // The run's start and its steps' end stay at info: a run that hangs shows
    // as a start with no end, and the start-up journeys wait on them.
    AppLogger::i(ptext("Starting sync with progress tracking..."));
    // Each table's rows as they come, for the progress bar of a device filling up.
    SyncRun* run = SyncRun::current();
    // Its destructor takes the row callback off the run on return and on a throw alike, before
    // startSync reaches finishRun. Left in place, a later row report would fill lastRows_ again
    // after finishRun had emptied it.
    const struct RowsListener {
        SyncRun* run;
        ~RowsListener()
        {
            if (run) run->setRowProgress({});
        }
    } listener{run};
    // Without a current run on this thread the steps still go, just without row reports.
    if (run)
        run->setRowProgress([this](const QString& table, long long done, long long total) {
            updateTableRows({table, done, total});
        });
    QStringList ran;
    for (const FullSyncStep& step : steps) {
        const QString name = stepName(step);
        if (!step.service) {
            AppLogger::w(ptext("Full sync: no service for step ") + name);
            continue;
        }
        environment.checkStillCurrent();
        if (!step.table.feature.isEmpty() && !environment.isFeatureEnabled(step.table.feature)) {
            AppLogger::d(ptext("Skipping ") + name + ptext(" sync - ") + step.table.feature + ptext(" feature not enabled"));
            continue;
        }
        AppLogger::d(ptext("Starting ") + name + ptext(" sync..."));
        const QString label = stepLabel(step);
        const SyncProgressCallback callback = label.isEmpty() ? SyncProgressCallback() : callbackFor(label);
        step.service->pullThenPush(callback, step.table.asksClashes ? environment.productClashResolver() : SyncClashResolver());
        SyncRun::endStep();
        AppLogger::d(name.left(1).toUpper() + name.mid(1) + ptext(" sync completed"));
        // A table may come twice, in its own turn and again after another one; it is listed once,
        // at its first place.
        if (step.table.announces && !ran.contains(step.table.key)) ran << step.table.key;
    }
    return ran;
}

void SyncProgressService::publishResult(const SyncRunResult& result, const QString& heading)
{
    const QString line = result.summary();
    {
        QMutexLocker lock(&mutex_);
        // Stored before runFinished is posted, so a listener that asks lastResult() finds this
        // result or a newer one.
        lastResult_ = result;
    }
    // The run's one line at info: what is left unsent or held, and why. It
    // starts with the summary, as readers of the log look for it; the run's
    // request and time follow.
    const QString logged = heading.isEmpty() ? line : line + QStringLiteral(" (") + heading + QLatin1Char(')');
    if (result.completed())
        AppLogger::i(logged);
    else
        AppLogger::w(logged);
    const SyncProgress closing{SyncOperation::push, 1, 1, std::nullopt, line, true};
    // Uses setLast directly because the serial is needed for the clearing. If this report is
    // number 41 and another makes it 42, the timer finds a different number and leaves the newer
    // report alone.
    const quint64 serial = setLast(closing);
    QMetaObject::invokeMethod(this, [this, closing] { emit progressChanged(closing); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [this, result] { emit runFinished(result); }, Qt::QueuedConnection);
    // The run's closing report is its last: once the delay has passed, a
    // panel opened for the next run starts empty rather than at "done".
    clearLastLater(serial);
}

void SyncProgressService::clearLastLater(quint64 serial)
{
    const int delay = clearDelayMs_;
    // Queued behind the signals just posted, so the delay counts from their delivery and not from
    // the end of the run.
    QMetaObject::invokeMethod(
        this,
        [this, serial, delay] {
            QTimer::singleShot(delay, this, [this, serial] {
                QMutexLocker lock(&mutex_);
                if (running_.load() || lastSerial_ != serial) return;  // a newer report stays
                // Reset directly, since setLast would lock mutex_ a second time and QMutex is not
                // recursive by default.
                last_.reset();
            });
        },
        Qt::QueuedConnection);
}

std::optional<SyncRunResult> SyncProgressService::lastResult() const
{
    QMutexLocker lock(&mutex_);
    return lastResult_;
}

std::vector<SyncRefusal> SyncProgressService::lastRefusals() const
{
    QMutexLocker lock(&mutex_);
    // The list is empty both before the first result and after a run without refusals;
    // lastResult() tells the two apart.
    return lastResult_ ? lastResult_->refusals : std::vector<SyncRefusal>{};
}

void SyncProgressService::finishRun()
{
    {
        QMutexLocker lock(&mutex_);
        lastRows_.reset();
    }
    running_ = false;
    publishRunning(false);
    AppLogger::d(ptext("Sync completed - isSyncing set to false"));
    // The number catches what the flag alone would miss: a run that began and ended within the
    // delay. If this run is 5 and a short one made it 6, the flag is down again but the timer
    // still leaves the progress alone.
    const int generation = generation_.load();
    const int delay = clearDelayMs_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, delay] {
            QTimer::singleShot(delay, this, [this, generation] {
                // A run started since keeps its progress.
                if (running_.load() || generation_.load() != generation) return;
                setLast(std::nullopt);
                AppLogger::d(ptext("Cleared last progress after sync completion"));
            });
        },
        Qt::QueuedConnection);
}

}  // namespace orvo

#include "moc_sync_progress_service.cpp"
