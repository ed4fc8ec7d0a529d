// The sync orchestrator: the run a committed write asks for (debounced), the
// engine's follow-ups with their shared 2-second debounce, the periodic
// 60-second request while a user is signed in, the manual request, the sync
// after an import, and the priority queue whose processor hands one request at
// a time to the executor (the sync worker), retrying a failed one at low
// priority, three attempts in all. Lives on the UI thread; writes and
// follow-ups may be reported from any thread and hop to it.
//
// What is one per process stays here: the executor (one worker thread) and
// the composition's bindings (module gate, switch refresher, clash dialogs).
// The queue, its timers and the sync settings page's two switches are the
// signed-in user's: a `SyncSchedule` part of their session, made at first
// use within it and destroyed at its end, so no request, timer or pending
// write of one user runs for the next. While nobody is signed in a schedule
// of no one's holds them; a session's beginning drops it.
#pragma once

#include "app/core/sync_triggers.h"
#include "app/services/sync/sync_clock.h"
#include "app/services/sync/sync_step.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvo {


enum class SyncRequestType {
    productChange, contactChange, invoiceChange, studentChange, studentGroupChange, studentNoteChange,
    attendanceChange, subscriptionChange, expenseChange, employeeChange, recurringPricesChange, calendarChange,
    taskChange, orderEventChange, settingsChange, schemaFeaturesChange, warehouseChange, transferOrderChange,
    supabaseNurserySync, manual, periodic
};
enum class SyncPriority { high, normal, low };

[[nodiscard]] QString syncRequestTypeName(SyncRequestType type);
[[nodiscard]] QString syncPriorityName(SyncPriority priority);

struct SyncRequest {
    SyncRequestType type;
    SyncPriority priority;
    QString description;
    std::optional<int> retryCount;

    // "_SyncRequest(_SyncRequestType.productChange, _SyncPriority.high, "...", retry: null)"
    [[nodiscard]] QString toString() const;
};

// Runs requests off the UI thread, one at a time.
class SyncRequestExecutor {
public:
    enum class Outcome { succeeded, failed, ended };
    virtual ~SyncRequestExecutor() = default;
    // Starts the request; `done` runs later on the UI thread with the outcome
    // and, for a failure, the error's text.
    virtual void execute(const SyncRequest& request, std::function<void(Outcome, const QString&)> done) = 0;
    // Quitting: the running step finishes its current batch, nothing more runs. Blocks until then.
    virtual void stop() = 0;
    // The running request ends before its next step or batch (the current
    // transaction finishes), answered as ended; later requests still run. Returns at once.
    virtual void cancelCurrent() = 0;
};

// The clash questions of the main window, on the UI thread: `open` shows one
// without waiting and calls `done` with the user's choice, or none to decide
// later. `hasWindow` false: no window to show it over.
struct SyncClashDialogs {
    using Done = std::function<void(std::optional<QVariantMap> choice)>;
    std::function<bool()> hasWindow;
    std::function<void(const QString& kind, const QVariantMap& info, Done done)> open;
};

class SyncOrder;
class SyncServiceRegistry;

// One session's queue of sync requests and its timers (debounce, periodic,
// write), kept as a part of the session. UI thread; only AutoSyncService
// reads and changes it.
class SyncSchedule : public QObject {
    Q_OBJECT
public:
    explicit SyncSchedule(SyncClock& clock);
    ~SyncSchedule() override;

    std::vector<SyncRequest> queue;
    std::unique_ptr<SyncTimer> debounceTimer;
    std::unique_ptr<SyncTimer> periodicTimer;
    std::unique_ptr<SyncTimer> writeTimer;
    // The longest a burst of writes waits: started by its first write, not restarted by the next.
    std::unique_ptr<SyncTimer> writeDeadline;
    // The look at the server's change mark every few seconds, and what it saw.
    std::unique_ptr<SyncTimer> changeTimer;
    std::optional<qint64> serverMark;
    bool lookingAtServer = false;  // a look is out
    bool writeWaiting = false;  // a write asked for a run while one went on
    bool processing = false;
    bool inFlight = false;  // a request is with the executor
    // The sync settings page's two switches, as this user set them in this session.
    bool autoSyncEnabled = true;
    bool periodicSyncEnabled = true;
    QMetaObject::Connection waitConnection;
};

class AutoSyncService;

// The table sync services this build has, under their keys, with `order`;
// the school's publication asks `scheduler` for its follow-ups.
[[nodiscard]] std::unique_ptr<SyncServiceRegistry> makeSyncServiceRegistry(const SyncOrder& order,
                                                                           AutoSyncService& scheduler);
// The executor of the program: the sync worker over the registry of the table
// sync services this build has, running their tables in `order`, for `scheduler`.
[[nodiscard]] std::shared_ptr<SyncRequestExecutor> makeSyncExecutor(const SyncOrder& order, AutoSyncService& scheduler);

class AutoSyncService : public QObject, public SyncTriggers {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 2000;
    static constexpr int kPeriodicIntervalMs = 60 * 1000;

    [[nodiscard]] static AutoSyncService& instance();

    static constexpr int kMaxAttempts = 3;

    // Start-up hook: logs and makes the sync worker ready (no run starts);
    // the periodic timer starts after sign-in.
    void initialize();
    void startPeriodicSyncIfEnabled();
    // A sign-in (typed or restored): the periodic timer starts and, when the
    // server just answered, the first full sync is queued at once, so a new
    // device (or a file left behind) fills now rather than a period later.
    void startAfterSignIn(bool serverAnswered);
    void stopPeriodicSyncTimer();
    void setPeriodicSyncEnabled(bool enabled);
    void setAutoSyncEnabled(bool enabled);
    // The connection to the server came back: while signed in with periodic
    // sync on, the full sync runs now instead of at the next tick.
    void connectivityChanged(bool connected);
    // Shutdown: the periodic and the debounce timers stop, a running request
    // ends after its current batch; the queue stays.
    void stopAllTimers();

    // The one way a write asks (SyncTriggers, bound at start-up): a commit of
    // the signed-in file touching a synced table of a module that is on asks
    // for a run (requestSyncOfWrite). Any thread; the tables a sync run's
    // relay announces ask for nothing.
    void writeCommitted(const QString& file, const QSet<QString>& tables) override;
    // The engine's own follow-up of one kind, never a write's: a clash the
    // user answered, a published school row still without its server id, the
    // school's publication after its tables. Its chain runs after the shared
    // debounce, unless its module is off. Any thread.
    void requestFollowUp(SyncRequestType type);
    // True when a manual request was queued.
    [[nodiscard]] bool triggerManualSync();
    // An import of `table` ended with rows written: its sync is queued now
    // (products and contacts their chains, any other table the full sync).
    void triggerSyncAfterImport(const QString& table);
    // A committed local write touched a synced table (the data layer's
    // announcement of it): the full sync runs within seconds, debounced, so a
    // sale goes up now rather than at the next periodic run. Writes that keep
    // coming closer than the debounce still run once the first of them has
    // waited kWriteLongestWaitMs. One asked while a run goes on runs after it,
    // since that run may have sent the table already.
    static constexpr int kWriteDebounceMs = 1500;
    static constexpr int kWriteLongestWaitMs = 5000;
    void requestSyncOfWrite();
    [[nodiscard]] bool isWriteSyncPending() const;
    // Another device's write reaches this one within seconds, not at the
    // periodic minute: while the periodic timer runs, every kChangeCheckMs a
    // look at the server's change mark (a figure that moves with every write
    // of the business; one short query, no session state, so a pooler in
    // transaction mode carries it) queues a pull when the mark moved. A run
    // of this device's own that pushed rows moves it too, and one more pull
    // follows: it pushes nothing, so the mark rests (taking the marks a run
    // left as its own would miss another device's write made meanwhile).
    // A look that could not reach the server answers none.
    static constexpr int kChangeCheckMs = 3000;
    using ChangeMarkAnswer = std::function<void(std::optional<qint64> mark)>;
    // Asks for the mark off the UI thread; `answer` runs on the UI thread.
    using ChangeCheck = std::function<void(ChangeMarkAnswer answer)>;
    void setChangeCheck(ChangeCheck check);
    [[nodiscard]] bool isChangeCheckActive() const;

    // Sign-out: the waiting requests are dropped and the running one ends
    // before its next batch; `queueIdle` follows once nothing runs.
    void cancelAll();

    [[nodiscard]] const std::vector<SyncRequest>& queuedRequests() const;
    [[nodiscard]] bool isSyncTypeQueued(const QString& typeName) const;
    [[nodiscard]] bool isAutoSyncQueued() const;
    [[nodiscard]] QVariantMap getStatus() const;
    [[nodiscard]] bool isPeriodicTimerActive() const;
    [[nodiscard]] bool isDebouncePending() const;
    [[nodiscard]] bool isProcessingQueue() const;

    // Who runs the requests; until one is attached requests only wait in the queue.
    void setExecutor(std::shared_ptr<SyncRequestExecutor> executor);
    // How initialize() makes the executor, handed this service: the
    // composition hands it the program's order of synced tables. Empty:
    // initialize makes none.
    using ExecutorMaker = std::function<std::shared_ptr<SyncRequestExecutor>(AutoSyncService&)>;
    void setExecutorMaker(ExecutorMaker maker);
    // The clash resolvers, called from the sync worker, which they never
    // hold: a clash answered already is answered (once); any other sets its
    // row aside for the run and has the dialog shown on the UI thread. A
    // choice made there brings a sync of its table, which applies it.
    void setClashDialogs(SyncClashDialogs dialogs);
    [[nodiscard]] SyncClashResolver contactClashResolver();
    [[nodiscard]] SyncClashResolver productClashResolver();

    // Whether a business module is on (FeatureManager::isFeatureEnabled once it
    // exists); off for every module until one is set.
    void setFeatureGate(std::function<bool(const QString& featureId)> gate);
    [[nodiscard]] bool isFeatureEnabled(const QString& featureId) const;
    // What re-reads the module switches after a switch pull (FeatureManager::refreshAllFeatureStates).
    void setFeatureRefresher(std::function<void()> refresh) { featureRefresher_ = std::move(refresh); }
    void refreshFeatures() const;

    // Tests only: empty queue, timers stopped, both switches on, no gate, no
    // executor, and the debounce and periodic intervals given on `clock`
    // (the system clock when null).
    void resetForTesting(int debounceMs = kDebounceMs, int periodicMs = kPeriodicIntervalMs,
                         SyncClock* clock = nullptr);

signals:
    // The queue ran dry: no request runs or waits.
    void queueIdle();

private:
    struct Trigger;
    using Schedule = std::shared_ptr<SyncSchedule>;

    AutoSyncService();

    // The signed-in session's schedule (made now at its first use), else no one's.
    [[nodiscard]] Schedule schedule() const;
    [[nodiscard]] Schedule makeSchedule() const;
    void arm(const Trigger& trigger);
    void fire(const Trigger& trigger);
    [[nodiscard]] bool asksForSync(const QSet<QString>& tables) const;
    [[nodiscard]] static std::optional<Trigger> followUp(SyncRequestType type);
    void queueSync(SyncSchedule& schedule, SyncRequest request);
    void processQueue(SyncSchedule& schedule);
    void runNext(SyncSchedule& schedule);
    void dispatch(SyncSchedule& schedule, const SyncRequest& request);
    void finished(SyncSchedule& schedule, const SyncRequest& request, SyncRequestExecutor::Outcome outcome,
                  const QString& error);
    [[nodiscard]] static std::size_t highestPriorityIndex(const SyncSchedule& schedule);
    void onPeriodicTick();
    void lookAtServer();
    void startChangeCheck(SyncSchedule& schedule);
    void fireWriteSync();
    void queueWriteSync(SyncSchedule& schedule);
    void queuePeriodic(SyncSchedule& schedule);
    void startPeriodicSync(SyncSchedule& schedule);
    void stopPeriodicSync(SyncSchedule& schedule);
    [[nodiscard]] static bool isTypeQueued(const SyncSchedule& schedule, SyncRequestType type);
    [[nodiscard]] bool isSyncRunning() const;
    [[nodiscard]] SyncClashResolver clashResolver(const QString& kind, const QString& noContextWarning);
    void showClash(const QString& key, const QString& kind, const QVariantMap& info, const QString& noContextWarning);

    SyncClock* clock_;
    Schedule noOnes_;  // while nobody is signed in
    int debounceMs_ = kDebounceMs;
    int periodicMs_ = kPeriodicIntervalMs;
    int epoch_ = 0;
    std::function<bool(const QString&)> featureGate_;
    std::function<void()> featureRefresher_;
    std::shared_ptr<SyncRequestExecutor> executor_;
    ExecutorMaker executorMaker_;
    ChangeCheck changeCheck_;
    SyncClashDialogs dialogs_;
};

}  // namespace orvo
