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

namespace {

using Type = SyncRequestType;

}  // namespace

QString syncRequestTypeName(SyncRequestType type)
{
    static const char* const names[] = {
        "productChange",   "contactChange",       "invoiceChange",    "studentChange",       "studentGroupChange",
        "studentNoteChange", "attendanceChange",  "subscriptionChange", "expenseChange",     "employeeChange",
        "recurringPricesChange", "calendarChange", "taskChange",      "orderEventChange",    "settingsChange",
        "schemaFeaturesChange", "warehouseChange", "transferOrderChange", "supabaseNurserySync", "manual",
        "periodic"};
    return QString::fromLatin1(names[static_cast<int>(type)]);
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
        self->requestFollowUp(kind == QLatin1String(kContactClashKind) ? Type::contactChange : Type::productChange);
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
