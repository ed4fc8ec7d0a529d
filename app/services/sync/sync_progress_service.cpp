#include "app/services/sync/sync_progress_service.h"

#include "app/core/app_logger.h"
#include "app/core/version_mismatch_exception.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_refusals.h"

#include <QCoreApplication>
#include <QTimer>

namespace orvo {

namespace {

QString ptext(const char* text)
{
    return QString::fromUtf8(text);
}

// One row of the full run: optional rows name their switch and skip line.
struct FullStep {
    SyncStep* FullSyncServices::*service;
    const char* label;  // nullptr: no progress callback
    const char* before;
    const char* after;
    const char* feature = nullptr;
    const char* skipLine = nullptr;
    bool productResolver = false;
};

const FullStep kSteps[] = {
    {&FullSyncServices::schemaFeatures, "Schema Features: ", "Starting schema features sync...",
     "Schema features sync completed"},
    {&FullSyncServices::contacts, nullptr, "Starting contacts sync...", "Contacts sync completed"},
    {&FullSyncServices::groups, "Groups: ", "Starting groups sync...", "Groups sync completed"},
    {&FullSyncServices::students, "Students: ", "Starting students sync (nursery feature enabled)...",
     "Students sync completed", "nursery", "Skipping students sync - nursery feature not enabled"},
    {&FullSyncServices::studentNotes, "Student Notes: ", "Starting student notes sync (nursery feature enabled)...",
     "Student notes sync completed", "nursery", "Skipping student notes sync - nursery feature not enabled"},
    {&FullSyncServices::studentGroups, "Student Groups: ",
     "Starting student groups sync (nursery feature enabled)...", "Student groups sync completed", "nursery",
     "Skipping student groups sync - nursery feature not enabled"},
    {&FullSyncServices::attendance, "Attendance: ", "Starting attendance sync (nursery feature enabled)...",
     "Attendance sync completed", "nursery", "Skipping attendance sync - nursery feature not enabled"},
    {&FullSyncServices::attendanceEvents, "Attendance Events: ",
     "Starting attendance events sync (nursery feature enabled)...", "Attendance events sync completed", "nursery",
     "Skipping attendance events sync - nursery feature not enabled"},
    {&FullSyncServices::subscriptions, "Subscriptions: ", "Starting subscriptions sync (recurring feature enabled)...",
     "Subscriptions sync completed", "recurring_subscriptions",
     "Skipping subscriptions sync - recurring feature not enabled"},
    {&FullSyncServices::expenses, "Expenses: ", "Starting expenses sync (expenses feature enabled)...",
     "Expenses sync completed", "expenses", "Skipping expenses sync - expenses feature not enabled"},
    {&FullSyncServices::products, "Products: ", "Starting products sync...", "Products sync completed", nullptr,
     nullptr, true},
    {&FullSyncServices::productPackages, "Product Packages: ", "Starting product packages sync...",
     "Product packages sync completed"},
    {&FullSyncServices::warehouses, "Warehouses: ", "Starting warehouse sync...", "Warehouse sync completed"},
    {&FullSyncServices::invoices, "Invoices: ", "Starting invoices sync...", "Invoices sync completed"},
    {&FullSyncServices::deliveryOrders, "Delivery Orders: ",
     "Starting delivery orders sync (e-commerce feature enabled)...", "Delivery orders sync completed", "ecommerce",
     "Skipping delivery orders sync - e-commerce feature not enabled"},
    {&FullSyncServices::products, "Products (after invoices): ",
     "Re-syncing products to pull updated stock quantities after invoice sync...",
     "Products re-synced successfully after invoice sync", nullptr, nullptr, true},
    {&FullSyncServices::calendars, "Calendars: ", "Starting calendars sync...", "Calendars sync completed"},
    {&FullSyncServices::tasks, "Tasks: ", "Starting tasks sync...", "Tasks sync completed"},
    {&FullSyncServices::orderEvents, "Order Events: ", "Starting order events sync...", "Order events sync completed"},
    {&FullSyncServices::supabaseNursery, "Supabase Nursery: ",
     "Starting Supabase nursery sync (nursery feature enabled)...", "Supabase nursery sync completed", "nursery",
     "Skipping Supabase nursery sync - nursery feature not enabled"},
    {&FullSyncServices::transferOrders, "Transfer Orders: ",
     "Starting transfer order sync (warehouse feature enabled)...", "Transfer order sync completed", "warehouse",
     "Skipping transfer order sync - warehouse feature not enabled"},
    {&FullSyncServices::settings, "Settings: ", nullptr, nullptr},
};

QString errorText(const std::exception& error)
{
    if (const auto* mismatch = dynamic_cast<const VersionMismatchException*>(&error)) return mismatch->toString();
    return QString::fromUtf8(error.what());
}

}  // namespace

QString SyncProgress::toString() const
{
    return QStringLiteral("SyncProgress(operation: %1, processed: %2/%3, current: %4, message: %5, complete: %6)")
        .arg(orvo::toString(operation))
        .arg(processed)
        .arg(total)
        .arg(current.value_or(QStringLiteral("null")), message,
             complete ? QStringLiteral("true") : QStringLiteral("false"));
}

SyncProgressService& SyncProgressService::instance()
{
    static SyncProgressService* service = new SyncProgressService();
    return *service;
}

SyncProgressService::SyncProgressService()
{
    qRegisterMetaType<SyncProgress>();
    qRegisterMetaType<TableRows>();
    qRegisterMetaType<SyncRunResult>();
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
    return ++lastSerial_;
}

void SyncProgressService::updateProgress(const SyncProgress& progress)
{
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

void SyncProgressService::startSync(const FullSyncServices& handed, SyncRunEnvironment& environment)
{
    FullSyncServices services = handed;
    bool expected = false;
    if (!running_.compare_exchange_strong(expected, true)) {
        AppLogger::w(ptext("Sync already in progress, skipping..."));
        return;
    }
    AppLogger::i(ptext("Starting sync operation..."));
    ++generation_;
    publishRunning(true);
    AppLogger::i(ptext("Sync started - isSyncing set to true"));
    try {
        try {
            environment.checkAppVersion();
            AppLogger::i(ptext("Version check passed, proceeding with sync"));
        } catch (const VersionMismatchException& mismatch) {
            AppLogger::e(ptext("Version mismatch detected during sync: ") + mismatch.message());
            running_ = false;
            publishRunning(false);
            throw;
        } catch (const SyncRunEnded&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::w(ptext("Version sync check failed but continuing: ") + errorText(error));
        }
        runSteps(services, environment);
        AppLogger::i(ptext("Full sync steps finished"));
        auto& done = SyncCompletionService::instance();
        // Each table's lists read again; whether every row went up is the run's result.
        done.notifyProductsSynced();
        done.notifyContactsSynced();
        done.notifyInvoicesSynced();
        if (services.students) done.notifyStudentsSynced();
        done.notifySettingsSynced();
        done.notifyCalendarsSynced();
        done.notifyTasksSynced();
        done.notifyOrderEventsSynced();
        if (environment.isFeatureEnabled(ptext("warehouse"))) done.notifyWarehousesSynced();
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
        updateProgress({SyncOperation::push, 0, 1, std::nullopt, ptext("Sync failed: ") + errorText(error), true});
        SyncCompletionService::instance().notifySyncFailed(errorText(error), ptext("manual"));
        finishRun();
        throw;
    }
    finishRun();
}

void SyncProgressService::runSteps(FullSyncServices& services, SyncRunEnvironment& environment)
{
    AppLogger::i(ptext("Starting sync with progress tracking..."));
    // Each table's rows as they come, for the progress bar of a device filling up.
    SyncRun* run = SyncRun::current();
    const struct RowsListener {
        SyncRun* run;
        ~RowsListener()
        {
            if (run) run->setRowProgress({});
        }
    } listener{run};
    if (run)
        run->setRowProgress([this](const QString& table, long long done, long long total) {
            updateTableRows({table, done, total});
        });
    AppLogger::i(ptext("Sync order: Schema Features first (to ensure all users see same features), then Contacts, "
                   "Students, Products, Invoices, Products (re-sync for updated stock), Settings"));
    bool chosen = false;
    for (const FullStep& step : kSteps) {
        // The modules are chosen once the schema-features step is behind (run or not given).
        if (!chosen && step.service != &FullSyncServices::schemaFeatures) {
            chosen = true;
            if (services.chooseModules) services.chooseModules(services);
        }
        SyncStep* service = services.*(step.service);
        if (!service) {
            if (!step.feature) AppLogger::w(ptext("Full sync: no service for step ") + ptext(step.before ? step.before : "settings"));
            continue;
        }
        environment.checkStillCurrent();
        if (step.feature && !environment.isFeatureEnabled(ptext(step.feature))) {
            AppLogger::i(ptext(step.skipLine));
            continue;
        }
        if (step.before) AppLogger::i(ptext(step.before));
        const SyncProgressCallback callback = step.label ? callbackFor(ptext(step.label)) : SyncProgressCallback();
        service->pullThenPush(callback, step.productResolver ? environment.productClashResolver() : SyncClashResolver());
        if (step.after) AppLogger::i(ptext(step.after));
    }
}

void SyncProgressService::publishResult(const SyncRunResult& result)
{
    const QString line = result.summary();
    {
        QMutexLocker lock(&mutex_);
        lastResult_ = result;
    }
    if (result.completed())
        AppLogger::i(line);
    else
        AppLogger::w(line);
    const SyncProgress closing{SyncOperation::push, 1, 1, std::nullopt, line, true};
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
    QMetaObject::invokeMethod(
        this,
        [this, serial, delay] {
            QTimer::singleShot(delay, this, [this, serial] {
                QMutexLocker lock(&mutex_);
                if (running_.load() || lastSerial_ != serial) return;  // a newer report stays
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
    AppLogger::i(ptext("Sync completed - isSyncing set to false"));
    const int generation = generation_.load();
    const int delay = clearDelayMs_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, delay] {
            QTimer::singleShot(delay, this, [this, generation] {
                // A run started since keeps its progress.
                if (running_.load() || generation_.load() != generation) return;
                setLast(std::nullopt);
                AppLogger::i(ptext("Cleared last progress after sync completion"));
            });
        },
        Qt::QueuedConnection);
}

}  // namespace orvo

#include "moc_sync_progress_service.cpp"
