/*
 * Keeps the signed-in user's waiting sync requests and hands them one at a time to an executor
 * that runs them off this thread. Sign-in, the periodic timer, a returning connection and answered
 * clashes lead to a request in the current schedule's queue; queueSync then starts processQueue,
 * unless a run is already going on. From there runNext picks a request, dispatch passes it on, and
 * the executor's answer comes back through finished, which calls runNext again until the queue is
 * dry. The schedule's `processing` flag spans that whole loop, while `inFlight` covers just the
 * time a request is with the executor.
 */
#include "app/services/sync/auto_sync_service.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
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

// The enum value is used directly as an index, so the table must list the names in the enum's
// order, one for each value. A type added to the enum alone would shift the names or read past the
// end. The strings also serve as lookup keys: isSyncTypeQueued compares against them and getStatus
// passes them in.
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
    // Reached only by a value outside the enum; the switch names each priority without a default.
    return QStringLiteral("normal");
}

QString SyncRequest::toString() const
{
    // The retry part reads "null" until a request has failed once; after that it shows the number
    // of failed attempts so far.
    return QStringLiteral("_SyncRequest(_SyncRequestType.%1, _SyncPriority.%2, \"%3\", retry: %4)")
        .arg(syncRequestTypeName(type), syncPriorityName(priority), description,
             retryCount ? QString::number(*retryCount) : QStringLiteral("null"));
}

AutoSyncService& AutoSyncService::instance()
{
    static AutoSyncService service;
    return service;
}

SyncSchedule::SyncSchedule(SyncClock& clock)
    : debounceTimer(clock.makeTimer()), periodicTimer(clock.makeTimer()), writeTimer(clock.makeTimer()),
      writeDeadline(clock.makeTimer()), changeTimer(clock.makeTimer())
{
}

SyncSchedule::~SyncSchedule()
{
    // The connection's context is this object, but QObject's destructor would cut it only after
    // the queue and the timers are gone, so it is cut here while they still exist.
    QObject::disconnect(waitConnection);
    debounceTimer->stop();
    periodicTimer->stop();
    writeTimer->stop();
    writeDeadline->stop();
    changeTimer->stop();
}

AutoSyncService::AutoSyncService() : clock_(&SyncClock::system())
{
    // The first call of instance() may come from any thread. Calls queued to this object run on
    // the thread it belongs to, so it is moved to the application's thread.
    if (QCoreApplication::instance()) moveToThread(QCoreApplication::instance()->thread());
    noOnes_ = makeSchedule();
    // What was asked while nobody was signed in is no one's: the new user's session starts empty.
    UserSession::addBeginListener([this] { noOnes_ = makeSchedule(); });
}

AutoSyncService::Schedule AutoSyncService::makeSchedule() const
{
    return std::make_shared<SyncSchedule>(*clock_);
}

// Looks up the schedule anew at each call, so the result can change between two calls when a
// session begins or ends. Callers that use it for several steps hold the shared pointer, which
// keeps that one schedule alive and all their changes on it.
AutoSyncService::Schedule AutoSyncService::schedule() const
{
    const std::shared_ptr<UserSession> session = UserSession::current();
    if (!session) return noOnes_;
    if (Schedule own = session->part<SyncSchedule>()) return own;
    Schedule own = makeSchedule();
    session->setPart(own);
    return own;
}

// The reference stays valid only as long as the session, or noOnes_, holds the schedule: it must
// not be kept across a sign-in, a sign-out or a change of the queue.
const std::vector<SyncRequest>& AutoSyncService::queuedRequests() const
{
    return schedule()->queue;  // kept by the session, or by noOnes_
}

bool AutoSyncService::isProcessingQueue() const
{
    return schedule()->processing;
}

// Called on the service's own thread, the executor is made before this returns; from another
// thread the work is only queued and happens later.
void AutoSyncService::initialize()
{
    AppLogger::i(QStringLiteral("Initializing AutoSyncService..."));
    // The queue belongs to the UI thread; the worker is made there.
    QMetaObject::invokeMethod(
        this, [this] {
            // With an executor attached a repeated call does nothing, which also keeps the
            // connectivity signal from being connected twice.
            if (executor_) return;
            if (!executorMaker_) {
                AppLogger::e(QStringLiteral("No sync executor bound: the composition was not built"));
                return;
            }
            // setExecutor also starts whatever was queued before an executor existed.
            setExecutor(executorMaker_(*this));
            connect(&ConnectivityService::instance(), &ConnectivityService::connectedChanged, this,
                    [this](bool connected) { connectivityChanged(connected); });
        },
        QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::QueuedConnection);
    AppLogger::i(QStringLiteral("AutoSyncService initialized successfully (periodic sync will start after authentication)"));
}

bool AutoSyncService::isPeriodicTimerActive() const
{
    return schedule()->periodicTimer->isActive();
}

bool AutoSyncService::isDebouncePending() const
{
    return schedule()->debounceTimer->isActive();
}

bool AutoSyncService::isSyncRunning() const
{
    return SyncProgressService::instance().isSyncRunning();
}

void AutoSyncService::startPeriodicSyncIfEnabled()
{
    if (!schedule()->periodicSyncEnabled) return;
    startPeriodicSync(*schedule());
    AppLogger::i(QStringLiteral("Periodic sync started after authentication"));
}

// With periodic sync switched off neither the timer nor the first sync starts. When the server did
// not answer, the timer still has to run, because connectivityChanged queues its full sync only
// while that timer is active.
void AutoSyncService::startAfterSignIn(bool serverAnswered)
{
    if (!schedule()->periodicSyncEnabled) return;
    startPeriodicSyncIfEnabled();
    if (!serverAnswered) return;  // the connection coming back queues it then
    const Schedule own = schedule();
    // The request has high priority, so it goes before waiting normal and low ones; one periodic
    // request already waiting is enough and is left at its own priority.
    if (isTypeQueued(*own, Type::periodic)) return;
    queueSync(*own, {Type::periodic, SyncPriority::high, QStringLiteral("Sync after sign-in"), std::nullopt});
}

// Only the timers stop: the user's periodic switch keeps its value and requests already queued
// stay until cancelAll drops them.
void AutoSyncService::stopPeriodicSyncTimer()
{
    stopPeriodicSync(*schedule());
    AppLogger::i(QStringLiteral("Periodic sync timer stopped (user logged out)"));
}

void AutoSyncService::setPeriodicSyncEnabled(bool enabled)
{
    const Schedule own = schedule();
    own->periodicSyncEnabled = enabled;
    if (enabled)
        startPeriodicSync(*own);
    else
        stopPeriodicSync(*own);
    AppLogger::i(QStringLiteral("Periodic sync ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

// Switching it off drops nothing. A write already marked as waiting keeps its mark, and runNext
// and connectivityChanged pass it over until the switch is on again.
void AutoSyncService::setAutoSyncEnabled(bool enabled)
{
    schedule()->autoSyncEnabled = enabled;
    AppLogger::i(QStringLiteral("Auto-sync ") + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

void AutoSyncService::stopAllTimers()
{
    const Schedule own = schedule();
    own->periodicTimer->stop();
    own->changeTimer->stop();
    own->debounceTimer->stop();
    own->writeTimer->stop();
    own->writeDeadline->stop();
    if (executor_) executor_->stop();
}

void AutoSyncService::startPeriodicSync(SyncSchedule& schedule)
{
    // Stopping first makes a second start a restart: the interval counts from now.
    stopPeriodicSync(schedule);
    AppLogger::i(QStringLiteral("Starting periodic sync timer (1 minutes interval)"));
    // The timer is the schedule's: it goes with its session.
    schedule.periodicTimer->start(periodicMs_, true, [this] { onPeriodicTick(); });
    startChangeCheck(schedule);
}

// Both timers stop together, since the look at the server's mark is meant to run only alongside
// the periodic one.
void AutoSyncService::stopPeriodicSync(SyncSchedule& schedule)
{
    schedule.periodicTimer->stop();
    schedule.changeTimer->stop();
    AppLogger::i(QStringLiteral("Periodic sync timer stopped"));
}

void AutoSyncService::onPeriodicTick()
{
    if (!schedule()->periodicSyncEnabled) return;
    AppLogger::i(QStringLiteral("Periodic sync timer triggered"));
    queuePeriodic(*schedule());
}

void AutoSyncService::connectivityChanged(bool connected)
{
    // The periodic timer runs exactly while someone is signed in with periodic sync on.
    // A write made offline goes now, whatever the periodic switch.
    const Schedule own = schedule();
    // While the queue is being processed the waiting write is left alone, because runNext takes it
    // up once the queue is empty. When it is queued here, no periodic request is added on top.
    if (connected && own->writeWaiting && !own->processing && own->autoSyncEnabled) {
        queueWriteSync(*own);
        return;
    }
    // An active timer stands for a signed-in user with periodic sync on, so a connection that
    // returns at the sign-in screen queues nothing.
    if (!connected || !own->periodicSyncEnabled || !own->periodicTimer->isActive()) return;
    AppLogger::i(QStringLiteral("Connection restored - syncing now"));
    queuePeriodic(*own);
}

// A tick that meets a running sync or a waiting periodic request is dropped, not postponed; the
// next tick asks again. This keeps periodic requests from piling up when one sync takes longer
// than the interval.
void AutoSyncService::queuePeriodic(SyncSchedule& schedule)
{
    if (isSyncRunning()) {
        AppLogger::d(QStringLiteral("Periodic sync skipped: sync already running"));
        return;
    }
    if (isTypeQueued(schedule, Type::periodic)) {
        AppLogger::d(QStringLiteral("Periodic sync skipped: already queued"));
        return;
    }
    queueSync(schedule, {Type::periodic, SyncPriority::normal, QStringLiteral("Periodic sync (1 min)"), std::nullopt});
}

void AutoSyncService::queueSync(SyncSchedule& schedule, SyncRequest request)
{
    AppLogger::i(QStringLiteral("Queueing sync request: %1 (Priority: _SyncPriority.%2)")
                     .arg(request.description, syncPriorityName(request.priority)));
    schedule.queue.push_back(std::move(request));
    // During processing the request is only appended: the running loop finds it when the current
    // request is finished. Starting a second loop here would hand two requests to the executor at
    // once.
    if (!schedule.processing) processQueue(schedule);
}

// Requests queued while there was no executor start now. A null pointer detaches the executor, and
// requests then wait in the queue.
void AutoSyncService::setExecutor(std::shared_ptr<SyncRequestExecutor> executor)
{
    executor_ = std::move(executor);
    const Schedule own = schedule();
    if (executor_ && !own->processing) processQueue(*own);
}

void AutoSyncService::setExecutorMaker(ExecutorMaker maker)
{
    executorMaker_ = std::move(maker);
}

// The one place that sets `processing`. It is cleared by runNext when nothing is left to run, or
// by cancelAll when no answer is to be expected.
void AutoSyncService::processQueue(SyncSchedule& schedule)
{
    if (schedule.processing || schedule.queue.empty() || !executor_) return;
    schedule.processing = true;
    AppLogger::i(QStringLiteral("Starting to process sync queue (%1 requests)").arg(schedule.queue.size()));
    runNext(schedule);
}

// Manual requests win whatever their priority, then high, then normal; within a rank the oldest
// goes first. With a queue of periodic/normal, product/low, contact/high the result is 2; a manual
// request appended to it would give 3. The final 0 means that only low ones are left, so the queue
// must not be empty.
std::size_t AutoSyncService::highestPriorityIndex(const SyncSchedule& schedule)
{
    const std::vector<SyncRequest>& queue = schedule.queue;
    const auto first = [&queue](const std::function<bool(const SyncRequest&)>& match) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < queue.size(); ++i)
            if (match(queue[i])) return i;
        return std::nullopt;
    };
    if (auto i = first([](const SyncRequest& r) { return r.type == Type::manual; })) return *i;
    if (auto i = first([](const SyncRequest& r) { return r.priority == SyncPriority::high; })) return *i;
    if (auto i = first([](const SyncRequest& r) { return r.priority == SyncPriority::normal; })) return *i;
    return 0;
}

void AutoSyncService::runNext(SyncSchedule& schedule)
{
    std::vector<SyncRequest>& queue = schedule.queue;
    // A write that came during a run is queued only once all other requests are done, so one
    // further run covers it.
    if (queue.empty() && schedule.writeWaiting && executor_ && schedule.autoSyncEnabled) {
        queueWriteSync(schedule);  // processing is still set: this run takes it
        if (queue.empty()) return;
    }
    if (queue.empty() || !executor_) {
        schedule.processing = false;
        AppLogger::i(QStringLiteral("Finished processing sync queue"));
        emit queueIdle();
        return;
    }
    const std::size_t index = highestPriorityIndex(schedule);
    // A copy, because the erase below shifts the elements and the request is still needed after
    // it, possibly much later when it has to wait.
    const SyncRequest request = queue[index];
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(index));
    AppLogger::i(QStringLiteral("Processing sync request: ") + request.description);
    if (!isSyncRunning()) {
        dispatch(schedule, request);
        return;
    }
    // A full sync started elsewhere: this request waits for its end (while its session lasts).
    AppLogger::i(QStringLiteral("Sync already running, waiting for completion..."));
    // A schedule waits for one request at a time; an earlier connection left in place would
    // dispatch its own request as well. During this wait `processing` is set and `inFlight` is
    // not, which is how cancelAll recognises it.
    QObject::disconnect(schedule.waitConnection);
    SyncSchedule* waiting = &schedule;
    schedule.waitConnection = connect(&SyncProgressService::instance(), &SyncProgressService::syncingChanged, waiting,
                                      [this, waiting, request](bool running) {
                                          // Both the signal's value and the current state must say
                                          // idle, since another sync may have started in the
                                          // meantime.
                                          if (running || isSyncRunning()) return;
                                          // The wait is for one end only: if it stayed connected,
                                          // the end of each later sync would dispatch this request
                                          // again.
                                          QObject::disconnect(waiting->waitConnection);
                                          dispatch(*waiting, request);
                                      });
}

void AutoSyncService::dispatch(SyncSchedule& schedule, const SyncRequest& request)
{
    // The local pointer keeps the executor alive through the call even if executor_ is replaced
    // meanwhile.
    const std::shared_ptr<SyncRequestExecutor> executor = executor_;
    QPointer<AutoSyncService> self(this);
    QPointer<SyncSchedule> asking(&schedule);
    // resetForTesting raises epoch_, so an answer to a request sent before it carries the old
    // number and is ignored.
    const int epoch = epoch_;
    schedule.inFlight = true;
    executor->execute(request, [self, asking, request, epoch](SyncRequestExecutor::Outcome outcome,
                                                              const QString& error) {
        // An answer of an executor that was replaced since is not this queue's,
        // nor one of a session that has ended.
        if (self && asking && self->epoch_ == epoch) self->finished(*asking, request, outcome, error);
    });
}

// A failed request goes back into the queue with its count raised: the first failure gives 1 and
// the second 2, both below kMaxAttempts (3), while the third gives 3 and the request is given up.
// Manual requests are not repeated; the user can ask again. An ended request is not repeated
// either.
void AutoSyncService::finished(SyncSchedule& schedule, const SyncRequest& request,
                               SyncRequestExecutor::Outcome outcome, const QString& error)
{
    using Outcome = SyncRequestExecutor::Outcome;
    schedule.inFlight = false;
    if (outcome == Outcome::failed) {
        AppLogger::e(QStringLiteral("Error processing sync request: %1: %2").arg(request.description, error));
        if (request.type != Type::manual) {
            const int count = request.retryCount.value_or(0) + 1;
            if (count < kMaxAttempts) {
                // Low priority lets the other waiting requests go first. There is no pause before
                // the retry: with nothing else waiting, the runNext below starts it at once.
                schedule.queue.push_back({request.type, SyncPriority::low,
                                          request.description + QStringLiteral(" (retry)"), count});
                AppLogger::i(QStringLiteral("Re-queued failed request for retry (attempt %1)").arg(count));
            } else {
                AppLogger::w(QStringLiteral("Max retry attempts reached for: ") + request.description);
            }
        }
    } else if (outcome == Outcome::ended) {
        AppLogger::i(QStringLiteral("Sync request ended before its chain finished: ") + request.description);
    }
    // `processing` is still set here, so the loop goes on without passing through processQueue.
    runNext(schedule);
}

// The periodic and change timers are not touched; stopPeriodicSyncTimer does that. If nothing was
// being processed, queueIdle is not emitted.
void AutoSyncService::cancelAll()
{
    const Schedule own = schedule();
    own->debounceTimer->stop();
    own->writeTimer->stop();
    own->writeDeadline->stop();
    // Left set, this would make runNext queue a new write sync as soon as the cancelled request
    // had answered.
    own->writeWaiting = false;
    if (!own->queue.empty()) AppLogger::i(QStringLiteral("Dropping %1 waiting sync requests").arg(own->queue.size()));
    own->queue.clear();
    QObject::disconnect(own->waitConnection);
    // The executor still answers the cancelled request. finished then calls runNext, which finds
    // the queue empty, clears `processing` and emits queueIdle, so neither is done here.
    if (own->inFlight && executor_) {
        AppLogger::i(QStringLiteral("Cancelling the running sync request"));
        executor_->cancelCurrent();
    } else if (own->processing) {
        // The request was still waiting for a sync started elsewhere, and the disconnect above
        // means it will never be dispatched. No answer will come to end the loop, so it is ended
        // here.
        own->processing = false;
        emit queueIdle();
    }
}

// Looks at waiting requests only: runNext removes a request before running it, so the one in
// progress does not count.
bool AutoSyncService::isTypeQueued(const SyncSchedule& schedule, SyncRequestType type)
{
    for (const SyncRequest& request : schedule.queue)
        if (request.type == type) return true;
    return false;
}

// A name that belongs to no type gives false, the same as a type that is not waiting.
bool AutoSyncService::isSyncTypeQueued(const QString& typeName) const
{
    for (const SyncRequest& request : schedule()->queue)
        if (syncRequestTypeName(request.type) == typeName) return true;
    return false;
}

// Only the types listed count; a waiting manual, invoice or expense request, for example, leaves
// the answer false.
bool AutoSyncService::isAutoSyncQueued() const
{
    for (const SyncRequest& request : schedule()->queue) {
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
    const Schedule own = schedule();
    // The interval is given in minutes from the constant, 60000 / 60000 = 1, and does not follow
    // periodicMs_. The "has" entries cover waiting requests, not the one being run.
    return {
        {QStringLiteral("autoSyncEnabled"), own->autoSyncEnabled},
        {QStringLiteral("periodicSyncEnabled"), own->periodicSyncEnabled},
        {QStringLiteral("periodicSyncInterval"), kPeriodicIntervalMs / 60000},
        {QStringLiteral("queueLength"), static_cast<int>(own->queue.size())},
        {QStringLiteral("isProcessingQueue"), own->processing},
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
    // Calling an empty std::function throws, so the gate is tested first; without one each module
    // counts as off.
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

// The returned function runs on the sync worker and may outlive this service, hence the QPointer,
// which is tested again when the queued call arrives. It returns the desk's answer at once, and an
// empty one means that no choice has been made yet.
SyncClashResolver AutoSyncService::clashResolver(const QString& kind, const QString& noContextWarning)
{
    QPointer<AutoSyncService> self(this);
    return [self, kind, noContextWarning](const QVariantMap& info) -> std::optional<QVariantMap> {
        SyncClashDesk::Asked asked = SyncClashDesk::instance().ask(kind, info);
        if (asked.showQuestion && self) {
            // The question waits on the UI thread, the worker goes on.
            QMetaObject::invokeMethod(
                self.data(),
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
    // The two functions are tested before hasWindow is called, as SyncClashDialogs may be left
    // unset.
    if (!dialogs_.open || !dialogs_.hasWindow || !dialogs_.hasWindow()) {
        AppLogger::w(noContextWarning);
        SyncClashDesk::instance().choose(key, std::nullopt);  // asked again by a later run
        return;
    }
    QPointer<AutoSyncService> self(this);
    const std::shared_ptr<UserSession> session = UserSession::current();
    // Held weakly, so that a dialog left open does not keep an ended session, and its schedule and
    // timers, alive.
    const std::weak_ptr<UserSession> askedIn = session;
    dialogs_.open(kind, info, [self, key, kind, askedIn, had = session != nullptr](std::optional<QVariantMap> choice) {
        // Answered after its user signed out: their choice is not the next user's.
        const std::shared_ptr<UserSession> now = UserSession::current();
        // The answer counts only in the situation it was asked in: the same session still current,
        // or still nobody signed in. Asked in one session and answered in the next, the pointers
        // differ and the choice is dropped.
        if (had ? (!now || now != askedIn.lock()) : now != nullptr) return;
        // Read before the choice is moved away, since its content is not to be relied on
        // afterwards.
        const bool chosen = choice.has_value();
        SyncClashDesk::instance().choose(key, std::move(choice));
        // Deciding later leaves nothing to apply, so no sync is asked for.
        if (!self || !chosen) return;
        // Any kind other than contact is followed up as a product change; a third kind of clash
        // would need its own case here.
        self->requestFollowUp(kind == QLatin1String(kContactClashKind) ? Type::contactChange : Type::productChange);
    });
}

void AutoSyncService::resetForTesting(int debounceMs, int periodicMs, SyncClock* clock)
{
    if (executor_) executor_->stop();
    executor_.reset();
    // Raised after the old executor has stopped, so that answers of its still on their way are
    // discarded by dispatch's check.
    ++epoch_;
    // The clock has to be set before makeSchedule runs, because a schedule takes its timers from
    // it when it is made.
    clock_ = clock ? clock : &SyncClock::system();
    debounceMs_ = debounceMs;
    periodicMs_ = periodicMs;
    // Fresh schedules on the clock: no one's, and the session's made at its next use.
    noOnes_ = makeSchedule();
    // Removing the part makes schedule() build a new one on the new clock; the session itself goes
    // on. The executor maker is kept, so initialize can make an executor again.
    if (const std::shared_ptr<UserSession> session = UserSession::current()) session->removePart<SyncSchedule>();
    featureGate_ = nullptr;
    featureRefresher_ = nullptr;
    changeCheck_ = nullptr;
    dialogs_ = {};
    SyncClashDesk::instance().clear();
}

}  // namespace orvo

#include "moc_auto_sync_service.cpp"
