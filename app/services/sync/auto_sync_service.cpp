#include "app/services/sync/auto_sync_service.h"

#include "app/core/app_logger.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_clash_desk.h"
#include "app/services/sync/sync_clock.h"
#include "app/services/sync/sync_conflict_records.h"
#include "app/services/sync/sync_progress_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace orvo {

// One change trigger: its request and the words of its log lines.
struct AutoSyncService::Trigger {
    SyncRequestType type;
    const char* description;
    const char* changeNoun;  // "Invoice" in "Invoice change detected ..."
    const char* skipNoun;    // "invoice" in "... skipping invoice sync trigger"
    const char* featureId = nullptr;
    const char* featureWord = nullptr;
};

namespace {

using Type = SyncRequestType;

QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

}  // namespace

QString syncRequestTypeName(SyncRequestType type)
{
    static const char* const names[] = {
        "productChange",   "contactChange",       "invoiceChange",    "studentChange",       "studentGroupChange",
        "studentNoteChange", "attendanceChange",  "subscriptionChange", "expenseChange",     "employeeChange",
        "recurringPricesChange", "calendarChange", "taskChange",      "orderEventChange",    "settingsChange",
        "schemaFeaturesChange", "warehouseChange", "transferOrderChange", "supabaseNurserySync", "manual",
        "periodic"};
    return text(names[static_cast<int>(type)]);
}

QString syncPriorityName(SyncPriority priority)
{
    switch (priority) {
    case SyncPriority::high: return QStringLiteral("high");
    case SyncPriority::normal: return QStringLiteral("normal");
    case SyncPriority::low: return QStringLiteral("low");
    }
    return QStringLiteral("normal");
}

QString SyncRequest::toString() const
{
    return QStringLiteral("_SyncRequest(_SyncRequestType.%1, _SyncPriority.%2, \"%3\", retry: %4)")
        .arg(syncRequestTypeName(type), syncPriorityName(priority), description,
             retryCount ? QString::number(*retryCount) : QStringLiteral("null"));
}

AutoSyncService& AutoSyncService::instance()
{
    static AutoSyncService service;
    return service;
}

AutoSyncService::AutoSyncService()
{
    if (QCoreApplication::instance()) moveToThread(QCoreApplication::instance()->thread());
    useClock(SyncClock::system());
}

void AutoSyncService::useClock(SyncClock& clock)
{
    if (debounceTimer_) debounceTimer_->stop();
    if (periodicTimer_) periodicTimer_->stop();
    if (writeTimer_) writeTimer_->stop();
    debounceTimer_ = clock.makeTimer();
    periodicTimer_ = clock.makeTimer();
    writeTimer_ = clock.makeTimer();
}

void AutoSyncService::initialize()
{
    AppLogger::i(QStringLiteral("Initializing AutoSyncService..."));
    // The queue belongs to the UI thread; the worker is made there.
    QMetaObject::invokeMethod(
        this, [this] {
            if (executor_) return;
            if (!executorMaker_) {
                AppLogger::e(QStringLiteral("No sync executor bound: the composition was not built"));
                return;
            }
            setExecutor(executorMaker_());
            connect(&ConnectivityService::instance(), &ConnectivityService::connectedChanged, this,
                    [this](bool connected) { connectivityChanged(connected); });
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    AppLogger::i(QStringLiteral("AutoSyncService initialized successfully (periodic sync will start after authentication)"));
}

bool AutoSyncService::isPeriodicTimerActive() const
{
    return periodicTimer_->isActive();
}

bool AutoSyncService::isDebouncePending() const
{
    return debounceTimer_->isActive();
}

bool AutoSyncService::isSyncRunning() const
{
    return SyncProgressService::instance().isSyncRunning();
}

void AutoSyncService::startPeriodicSyncIfEnabled()
{
    if (!periodicSyncEnabled_) return;
    startPeriodicSync();
    AppLogger::i(QStringLiteral("Periodic sync started after authentication"));
}

void AutoSyncService::startAfterSignIn(bool serverAnswered)
{
    if (!periodicSyncEnabled_) return;
    startPeriodicSyncIfEnabled();
    if (!serverAnswered) return;  // the connection coming back queues it then
    if (isTypeQueued(Type::periodic)) return;
    queueSync({Type::periodic, SyncPriority::high, QStringLiteral("Sync after sign-in"), std::nullopt});
}

void AutoSyncService::stopPeriodicSyncTimer()
{
    stopPeriodicSync();
    AppLogger::i(QStringLiteral("Periodic sync timer stopped (user logged out)"));
}

void AutoSyncService::setPeriodicSyncEnabled(bool enabled)
{
    periodicSyncEnabled_ = enabled;
    if (enabled)
        startPeriodicSync();
    else
        stopPeriodicSync();
    AppLogger::i(QStringLiteral("Periodic sync ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

void AutoSyncService::setAutoSyncEnabled(bool enabled)
{
    autoSyncEnabled_ = enabled;
    AppLogger::i(QStringLiteral("Auto-sync ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

void AutoSyncService::stopAllTimers()
{
    periodicTimer_->stop();
    debounceTimer_->stop();
    writeTimer_->stop();
    if (executor_) executor_->stop();
}

void AutoSyncService::startPeriodicSync()
{
    stopPeriodicSync();
    AppLogger::i(QStringLiteral("Starting periodic sync timer (1 minutes interval)"));
    periodicTimer_->start(periodicMs_, true, [this] { onPeriodicTick(); });
}

void AutoSyncService::stopPeriodicSync()
{
    periodicTimer_->stop();
    AppLogger::i(QStringLiteral("Periodic sync timer stopped"));
}

void AutoSyncService::onPeriodicTick()
{
    if (!periodicSyncEnabled_) return;
    AppLogger::i(QStringLiteral("Periodic sync timer triggered"));
    queuePeriodic();
}

void AutoSyncService::connectivityChanged(bool connected)
{
    // The periodic timer runs exactly while someone is signed in with periodic sync on.
    // A write made offline goes now, whatever the periodic switch.
    if (connected && writeWaiting_ && !processing_ && autoSyncEnabled_) {
        queueWriteSync();
        return;
    }
    if (!connected || !periodicSyncEnabled_ || !periodicTimer_->isActive()) return;
    AppLogger::i(QStringLiteral("Connection restored - syncing now"));
    queuePeriodic();
}

void AutoSyncService::queuePeriodic()
{
    if (isSyncRunning()) {
        AppLogger::d(QStringLiteral("Periodic sync skipped: sync already running"));
        return;
    }
    if (isTypeQueued(Type::periodic)) {
        AppLogger::d(QStringLiteral("Periodic sync skipped: already queued"));
        return;
    }
    queueSync({Type::periodic, SyncPriority::normal, QStringLiteral("Periodic sync (1 min)"), std::nullopt});
}

void AutoSyncService::requestSyncOfWrite()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { requestSyncOfWrite(); }, Qt::QueuedConnection);
        return;
    }
    if (!autoSyncEnabled_) return;
    writeTimer_->start(kWriteDebounceMs, false, [this] { fireWriteSync(); });
}

bool AutoSyncService::isWriteSyncPending() const
{
    return writeTimer_->isActive() || writeWaiting_;
}

void AutoSyncService::fireWriteSync()
{
    if (!autoSyncEnabled_ || isTypeQueued(Type::periodic)) return;  // a full sync that has not started yet takes it
    const ConnectivityService& connectivity = ConnectivityService::instance();
    if (connectivity.hasAnswered() && !connectivity.isPostgresConnected()) {
        // Offline: the server's return runs the sync (connectivityChanged), not a run bound to fail now.
        AppLogger::d(QStringLiteral("Local change auto-sync waits: offline, sent when the server is back"));
        writeWaiting_ = true;
        return;
    }
    if (processing_) {
        writeWaiting_ = true;
        return;
    }
    queueWriteSync();  // behind a full sync started elsewhere, the queue waits for its end
}

void AutoSyncService::queueWriteSync()
{
    writeWaiting_ = false;
    AppLogger::i(QStringLiteral("Local change detected, syncing now"));
    queueSync({Type::periodic, SyncPriority::high, QStringLiteral("Local change auto-sync"), std::nullopt});
}

void AutoSyncService::arm(const Trigger& trigger)
{
    // Sync writes on workers trigger too; the queue and its timers belong to the UI thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, trigger] { arm(trigger); }, Qt::QueuedConnection);
        return;
    }
    if (!autoSyncEnabled_) {
        AppLogger::d(QStringLiteral("Auto-sync disabled, skipping %1 sync trigger").arg(text(trigger.skipNoun)));
        return;
    }
    if (trigger.featureId && !(featureGate_ && featureGate_(text(trigger.featureId)))) {
        AppLogger::d(QStringLiteral("%1 feature not enabled, skipping %2 sync trigger")
                         .arg(text(trigger.featureWord), text(trigger.skipNoun)));
        return;
    }
    // One debounce for every kind: a newer trigger replaces a pending one.
    debounceTimer_->start(debounceMs_, false, [this, trigger] { fire(trigger); });
}

void AutoSyncService::fire(const Trigger& trigger)
{
    const bool nursery = trigger.type == Type::supabaseNurserySync;
    AppLogger::i(nursery ? QStringLiteral("Nursery data change detected, triggering Supabase sync after debounce delay")
                         : QStringLiteral("%1 change detected, triggering auto-sync after debounce delay")
                               .arg(text(trigger.changeNoun)));
    const QString skipped = nursery ? QStringLiteral("Supabase nursery sync skipped: ")
                                    : QStringLiteral("%1 change auto-sync skipped: ").arg(text(trigger.changeNoun));
    if (isSyncRunning()) {
        AppLogger::d(skipped + QStringLiteral("sync already running"));
        return;
    }
    if (isTypeQueued(trigger.type)) {
        AppLogger::d(skipped + QStringLiteral("already queued"));
        return;
    }
    queueSync({trigger.type, SyncPriority::high, text(trigger.description), std::nullopt});
}

void AutoSyncService::queueSync(SyncRequest request)
{
    AppLogger::i(QStringLiteral("Queueing sync request: %1 (Priority: _SyncPriority.%2)")
                     .arg(request.description, syncPriorityName(request.priority)));
    queue_.push_back(std::move(request));
    if (!processing_) processQueue();
}

void AutoSyncService::setExecutor(std::shared_ptr<SyncRequestExecutor> executor)
{
    executor_ = std::move(executor);
    if (executor_ && !processing_) processQueue();
}

void AutoSyncService::setExecutorMaker(std::function<std::shared_ptr<SyncRequestExecutor>()> maker)
{
    executorMaker_ = std::move(maker);
}

void AutoSyncService::processQueue()
{
    if (processing_ || queue_.empty() || !executor_) return;
    processing_ = true;
    AppLogger::i(QStringLiteral("Starting to process sync queue (%1 requests)").arg(queue_.size()));
    runNext();
}

std::size_t AutoSyncService::highestPriorityIndex() const
{
    const auto first = [this](const std::function<bool(const SyncRequest&)>& match) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < queue_.size(); ++i)
            if (match(queue_[i])) return i;
        return std::nullopt;
    };
    if (auto i = first([](const SyncRequest& r) { return r.type == Type::manual; })) return *i;
    if (auto i = first([](const SyncRequest& r) { return r.priority == SyncPriority::high; })) return *i;
    if (auto i = first([](const SyncRequest& r) { return r.priority == SyncPriority::normal; })) return *i;
    return 0;
}

void AutoSyncService::runNext()
{
    if (queue_.empty() && writeWaiting_ && executor_ && autoSyncEnabled_) {
        queueWriteSync();  // processing_ is still set: this run takes it
        if (queue_.empty()) return;
    }
    if (queue_.empty() || !executor_) {
        processing_ = false;
        AppLogger::i(QStringLiteral("Finished processing sync queue"));
        emit queueIdle();
        return;
    }
    const std::size_t index = highestPriorityIndex();
    const SyncRequest request = queue_[index];
    queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
    AppLogger::i(QStringLiteral("Processing sync request: ") + request.description);
    if (!isSyncRunning()) {
        dispatch(request);
        return;
    }
    // A full sync started elsewhere: this request waits for its end.
    AppLogger::i(QStringLiteral("Sync already running, waiting for completion..."));
    QObject::disconnect(waitConnection_);
    waitConnection_ = connect(&SyncProgressService::instance(), &SyncProgressService::syncingChanged, this,
                              [this, request](bool running) {
                                  if (running || isSyncRunning()) return;
                                  QObject::disconnect(waitConnection_);
                                  dispatch(request);
                              });
}

void AutoSyncService::dispatch(const SyncRequest& request)
{
    const std::shared_ptr<SyncRequestExecutor> executor = executor_;
    QPointer<AutoSyncService> self(this);
    const int epoch = epoch_;
    inFlight_ = true;
    executor->execute(request, [self, request, epoch](SyncRequestExecutor::Outcome outcome, const QString& error) {
        // An answer of an executor that was replaced since is not this queue's.
        if (self && self->epoch_ == epoch) self->finished(request, outcome, error);
    });
}

void AutoSyncService::finished(const SyncRequest& request, SyncRequestExecutor::Outcome outcome, const QString& error)
{
    using Outcome = SyncRequestExecutor::Outcome;
    inFlight_ = false;
    if (outcome == Outcome::failed) {
        AppLogger::e(QStringLiteral("Error processing sync request: %1: %2").arg(request.description, error));
        if (request.type != Type::manual) {
            const int count = request.retryCount.value_or(0) + 1;
            if (count < kMaxAttempts) {
                queue_.push_back({request.type, SyncPriority::low, request.description + QStringLiteral(" (retry)"),
                                  count});
                AppLogger::i(QStringLiteral("Re-queued failed request for retry (attempt %1)").arg(count));
            } else {
                AppLogger::w(QStringLiteral("Max retry attempts reached for: ") + request.description);
            }
        }
    } else if (outcome == Outcome::ended) {
        AppLogger::i(QStringLiteral("Sync request ended before its chain finished: ") + request.description);
    }
    runNext();
}

bool AutoSyncService::triggerManualSync()
{
    if (processing_ || isSyncRunning()) {
        AppLogger::w(QStringLiteral("Manual sync rejected: sync already in progress"));
        return false;
    }
    if (isTypeQueued(Type::manual)) {
        AppLogger::w(QStringLiteral("Manual sync rejected: manual sync already queued"));
        return false;
    }
    AppLogger::i(QStringLiteral("Manual sync triggered from UI"));
    queueSync({Type::manual, SyncPriority::high, QStringLiteral("Manual sync"), std::nullopt});
    return true;
}

void AutoSyncService::triggerSyncAfterImport(const QString& table)
{
    if (!autoSyncEnabled_) {
        AppLogger::d(QStringLiteral("Auto-sync disabled, skipping the sync after the import of ") + table);
        return;
    }
    const bool products = table == QLatin1String("products");
    const bool contacts = table == QLatin1String("contacts");
    const Type type = products ? Type::productChange : contacts ? Type::contactChange : Type::periodic;
    AppLogger::i(QStringLiteral("Import of %1 finished - syncing now").arg(table));
    if (!isTypeQueued(type))
        queueSync({type, SyncPriority::high, QStringLiteral("Sync after the import of ") + table, std::nullopt});
    // Imported stock waits as moves under adjustment documents, which go up with the invoices.
    if (products && !isTypeQueued(Type::invoiceChange))
        queueSync({Type::invoiceChange, SyncPriority::high, QStringLiteral("Sync of the imported stock moves"),
                   std::nullopt});
}

void AutoSyncService::cancelAll()
{
    debounceTimer_->stop();
    writeTimer_->stop();
    writeWaiting_ = false;
    if (!queue_.empty()) AppLogger::i(QStringLiteral("Dropping %1 waiting sync requests").arg(queue_.size()));
    queue_.clear();
    QObject::disconnect(waitConnection_);
    if (inFlight_ && executor_) {
        AppLogger::i(QStringLiteral("Cancelling the running sync request"));
        executor_->cancelCurrent();
    } else if (processing_) {
        processing_ = false;
        emit queueIdle();
    }
}

void AutoSyncService::triggerContactSync()
{
    arm({Type::contactChange, "Contact change auto-sync", "Contact", "contact"});
}
void AutoSyncService::triggerProductSync()
{
    arm({Type::productChange, "Product change auto-sync", "Product", "product"});
}
void AutoSyncService::triggerInvoiceSync()
{
    arm({Type::invoiceChange, "Invoice change auto-sync", "Invoice", "invoice"});
}
void AutoSyncService::triggerRecurringPricesSync()
{
    arm({Type::recurringPricesChange, "Recurring prices change auto-sync", "Recurring prices", "recurring prices"});
}
void AutoSyncService::triggerSettingsSync()
{
    arm({Type::settingsChange, "Settings change auto-sync", "Settings", "settings"});
}
void AutoSyncService::triggerSchemaFeaturesSync()
{
    arm({Type::schemaFeaturesChange, "Schema features change auto-sync", "Schema features", "schema features"});
}
void AutoSyncService::triggerTaskSync()
{
    arm({Type::taskChange, "Task change auto-sync", "Task", "task"});
}
void AutoSyncService::triggerWarehouseSync()
{
    arm({Type::warehouseChange, "Warehouse change auto-sync", "Warehouse", "warehouse", "warehouse", "Warehouse"});
}
void AutoSyncService::triggerTransferOrderSync()
{
    arm({Type::transferOrderChange, "Transfer order change auto-sync", "Transfer order", "transfer order",
         "warehouse", "Warehouse"});
}
void AutoSyncService::triggerExpenseSync()
{
    arm({Type::expenseChange, "Expense change auto-sync", "Expense", "expense", "expenses", "Expenses"});
}
void AutoSyncService::triggerEmployeeSync()
{
    arm({Type::employeeChange, "Employee change auto-sync", "Employee", "employee", "hr", "HR"});
}
void AutoSyncService::triggerStudentSync()
{
    arm({Type::studentChange, "Student change auto-sync", "Student", "student", "nursery", "Nursery"});
}
void AutoSyncService::triggerStudentGroupSync()
{
    arm({Type::studentGroupChange, "Student group change auto-sync", "Student group", "student group", "nursery",
         "Nursery"});
}
void AutoSyncService::triggerStudentNotesSync()
{
    arm({Type::studentNoteChange, "Student note change auto-sync", "Student note", "student notes", "nursery",
         "Nursery"});
}
void AutoSyncService::triggerAttendanceSync()
{
    arm({Type::attendanceChange, "Attendance change auto-sync", "Attendance", "attendance", "nursery", "Nursery"});
}
void AutoSyncService::triggerSupabaseNurserySync()
{
    arm({Type::supabaseNurserySync, "Supabase nursery calendar sync", "", "Supabase nursery"});
}

bool AutoSyncService::isTypeQueued(SyncRequestType type) const
{
    for (const SyncRequest& request : queue_)
        if (request.type == type) return true;
    return false;
}

bool AutoSyncService::isSyncTypeQueued(const QString& typeName) const
{
    for (const SyncRequest& request : queue_)
        if (syncRequestTypeName(request.type) == typeName) return true;
    return false;
}

bool AutoSyncService::isAutoSyncQueued() const
{
    for (const SyncRequest& request : queue_) {
        switch (request.type) {
        case Type::productChange:
        case Type::contactChange:
        case Type::studentChange:
        case Type::settingsChange:
        case Type::warehouseChange:
        case Type::transferOrderChange:
        case Type::periodic: return true;
        default: break;
        }
    }
    return false;
}

QVariantMap AutoSyncService::getStatus() const
{
    return {
        {QStringLiteral("autoSyncEnabled"), autoSyncEnabled_},
        {QStringLiteral("periodicSyncEnabled"), periodicSyncEnabled_},
        {QStringLiteral("periodicSyncInterval"), kPeriodicIntervalMs / 60000},
        {QStringLiteral("queueLength"), static_cast<int>(queue_.size())},
        {QStringLiteral("isProcessingQueue"), processing_},
        {QStringLiteral("isSyncRunning"), isSyncRunning()},
        {QStringLiteral("hasProductChangeSync"), isSyncTypeQueued(QStringLiteral("productChange"))},
        {QStringLiteral("hasContactChangeSync"), isSyncTypeQueued(QStringLiteral("contactChange"))},
        {QStringLiteral("hasStudentChangeSync"), isSyncTypeQueued(QStringLiteral("studentChange"))},
        {QStringLiteral("hasSettingsChangeSync"), isSyncTypeQueued(QStringLiteral("settingsChange"))},
        {QStringLiteral("hasPeriodicSync"), isSyncTypeQueued(QStringLiteral("periodic"))},
        {QStringLiteral("hasManualSync"), isSyncTypeQueued(QStringLiteral("manual"))},
        {QStringLiteral("isAutoSyncQueued"), isAutoSyncQueued()},
    };
}

void AutoSyncService::setFeatureGate(std::function<bool(const QString&)> gate)
{
    featureGate_ = std::move(gate);
}

bool AutoSyncService::isFeatureEnabled(const QString& featureId) const
{
    return featureGate_ && featureGate_(featureId);
}

void AutoSyncService::refreshFeatures() const
{
    if (featureRefresher_) featureRefresher_();
}

void AutoSyncService::setClashDialogs(SyncClashDialogs dialogs)
{
    dialogs_ = std::move(dialogs);
}

SyncClashResolver AutoSyncService::contactClashResolver()
{
    return clashResolver(QStringLiteral("contact"), QStringLiteral("Cannot show contact conflict dialog: no context available"));
}

SyncClashResolver AutoSyncService::productClashResolver()
{
    return clashResolver(QStringLiteral("product"), QStringLiteral("Cannot show conflict dialog: no context available"));
}

SyncClashResolver AutoSyncService::clashResolver(const QString& kind, const QString& noContextWarning)
{
    QPointer<AutoSyncService> self(this);
    return [self, kind, noContextWarning](const QVariantMap& info) -> std::optional<QVariantMap> {
        SyncClashDesk::Asked asked = SyncClashDesk::instance().ask(kind, info);
        if (asked.showQuestion) {
            // The singleton outlives every run; the question waits on the UI thread, the worker goes on.
            QMetaObject::invokeMethod(
                &AutoSyncService::instance(),
                [self, key = asked.key, kind, info, noContextWarning] {
                    if (self) self->showClash(key, kind, info, noContextWarning);
                },
                Qt::QueuedConnection);
        }
        return asked.choice;
    };
}

void AutoSyncService::showClash(const QString& key, const QString& kind, const QVariantMap& info,
                                const QString& noContextWarning)
{
    if (!dialogs_.open || !dialogs_.hasWindow || !dialogs_.hasWindow()) {
        AppLogger::w(noContextWarning);
        SyncClashDesk::instance().choose(key, std::nullopt);  // asked again by a later run
        return;
    }
    QPointer<AutoSyncService> self(this);
    dialogs_.open(kind, info, [self, key, kind](std::optional<QVariantMap> choice) {
        const bool chosen = choice.has_value();
        SyncClashDesk::instance().choose(key, std::move(choice));
        if (!self || !chosen) return;
        if (kind == QLatin1String(kContactClashKind)) self->triggerContactSync();
        else self->triggerProductSync();
    });
}

void AutoSyncService::resetForTesting(int debounceMs, int periodicMs, SyncClock* clock)
{
    if (executor_) executor_->stop();
    executor_.reset();
    ++epoch_;
    periodicTimer_->stop();
    debounceTimer_->stop();
    writeTimer_->stop();
    writeWaiting_ = false;
    useClock(clock ? *clock : SyncClock::system());
    debounceMs_ = debounceMs;
    periodicMs_ = periodicMs;
    QObject::disconnect(waitConnection_);
    queue_.clear();
    processing_ = false;
    inFlight_ = false;
    autoSyncEnabled_ = true;
    periodicSyncEnabled_ = true;
    featureGate_ = nullptr;
    featureRefresher_ = nullptr;
    dialogs_ = {};
    SyncClashDesk::instance().clear();
}

}  // namespace orvo

#include "moc_auto_sync_service.cpp"
