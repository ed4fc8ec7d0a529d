// The auto-sync service's triggers: a write of this device, the engine's
// follow-ups of one kind (debounced into one request, gated by its feature),
// a manual sync and the sync after an import.
#include "app/services/sync/auto_sync_service.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_backlog.h"
#include "app/services/sync/sync_clock.h"
#include "app/services/sync/table_change_relay.h"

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

// Whether `tables` holds one the sync sends up, whatever the switches.
bool touchesSyncedTable(const QSet<QString>& tables)
{
    for (const SyncBacklog::SyncedTable& synced : SyncBacklog::syncedTables())
        if (tables.contains(QLatin1String(synced.table))) return true;
    return false;
}

// `ask` on `context`'s thread, unless the session current now (a run's, a
// worker's) has ended by then: what it asked for is not the next user's.
void askInThisSession(QObject* context, std::function<void()> ask)
{
    const std::shared_ptr<UserSession> session = UserSession::current();
    QMetaObject::invokeMethod(
        context,
        [ask = std::move(ask), askedIn = std::weak_ptr<UserSession>(session), had = session != nullptr] {
            const std::shared_ptr<UserSession> now = UserSession::current();
            if (had ? (!now || now != askedIn.lock()) : now != nullptr) {
                AppLogger::d(QStringLiteral("A sync asked for in a session that has ended is dropped"));
                return;
            }
            ask();
        },
        Qt::QueuedConnection);
}

}  // namespace

void AutoSyncService::writeCommitted(const QString& file, const QSet<QString>& tables)
{
    if (!touchesSyncedTable(tables)) return;  // most commits of a worker end here, on its own thread
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, file, tables] { writeCommitted(file, tables); }, Qt::QueuedConnection);
        return;
    }
    // Rows a run pulled, carried over to the views: the server's, not a write here.
    if (TableChangeRelay::isAnnouncing()) return;
    // Another user's file (signed out since), another device's file in the same process.
    if (!AppDatabase::hasInstance() || AppDatabase::getInstance().connection().path() != file) return;
    if (!asksForSync(tables)) {
        AppLogger::d(QStringLiteral("A write of a module that is off asks for no sync"));
        return;
    }
    requestSyncOfWrite();
}

// A write of a module switched off asks for nothing, as its run would send none of it.
bool AutoSyncService::asksForSync(const QSet<QString>& tables) const
{
    for (const QString& table : SyncBacklog::tablesFor([this](const QString& f) { return isFeatureEnabled(f); }))
        if (tables.contains(table)) return true;
    return false;
}

void AutoSyncService::requestSyncOfWrite()
{
    if (QThread::currentThread() != thread()) {
        askInThisSession(this, [this] { requestSyncOfWrite(); });
        return;
    }
    const Schedule own = schedule();
    if (!own->autoSyncEnabled) return;
    own->writeTimer->start(kWriteDebounceMs, false, [this] { fireWriteSync(); });
    // The first write of a burst sets how long the burst may wait in all.
    if (!own->writeDeadline->isActive()) own->writeDeadline->start(kWriteLongestWaitMs, false, [this] { fireWriteSync(); });
}

bool AutoSyncService::isWriteSyncPending() const
{
    const Schedule own = schedule();
    return own->writeTimer->isActive() || own->writeWaiting;
}

void AutoSyncService::fireWriteSync()
{
    const Schedule own = schedule();
    // Whichever of the two came first answers for the burst.
    own->writeTimer->stop();
    own->writeDeadline->stop();
    if (!own->autoSyncEnabled || isTypeQueued(*own, Type::periodic)) return;  // a full sync that has not started yet takes it
    const ConnectivityService& connectivity = ConnectivityService::instance();
    if (connectivity.hasAnswered() && !connectivity.isPostgresConnected()) {
        // Offline: the server's return runs the sync (connectivityChanged), not a run bound to fail now.
        AppLogger::d(QStringLiteral("Local change auto-sync waits: offline, sent when the server is back"));
        own->writeWaiting = true;
        return;
    }
    if (own->processing) {
        own->writeWaiting = true;
        return;
    }
    queueWriteSync(*own);  // behind a full sync started elsewhere, the queue waits for its end
}

void AutoSyncService::queueWriteSync(SyncSchedule& schedule)
{
    schedule.writeWaiting = false;
    AppLogger::i(QStringLiteral("Local change detected, syncing now"));
    queueSync(schedule, {Type::periodic, SyncPriority::high, QStringLiteral("Local change auto-sync"), std::nullopt});
}

void AutoSyncService::arm(const Trigger& trigger)
{
    // Sync writes on workers trigger too; the queue and its timers belong to the UI thread.
    if (QThread::currentThread() != thread()) {
        askInThisSession(this, [this, trigger] { arm(trigger); });
        return;
    }
    if (!schedule()->autoSyncEnabled) {
        AppLogger::d(QStringLiteral("Auto-sync disabled, skipping %1 sync trigger").arg(text(trigger.skipNoun)));
        return;
    }
    if (trigger.featureId && !(featureGate_ && featureGate_(text(trigger.featureId)))) {
        AppLogger::d(QStringLiteral("%1 feature not enabled, skipping %2 sync trigger")
                         .arg(text(trigger.featureWord), text(trigger.skipNoun)));
        return;
    }
    // One debounce for every kind: a newer trigger replaces a pending one.
    schedule()->debounceTimer->start(debounceMs_, false, [this, trigger] { fire(trigger); });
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
    const Schedule own = schedule();
    if (isTypeQueued(*own, trigger.type)) {
        AppLogger::d(skipped + QStringLiteral("already queued"));
        return;
    }
    queueSync(*own, {trigger.type, SyncPriority::high, text(trigger.description), std::nullopt});
}

bool AutoSyncService::triggerManualSync()
{
    const Schedule own = schedule();
    if (own->processing || isSyncRunning()) {
        AppLogger::w(QStringLiteral("Manual sync rejected: sync already in progress"));
        return false;
    }
    if (isTypeQueued(*own, Type::manual)) {
        AppLogger::w(QStringLiteral("Manual sync rejected: manual sync already queued"));
        return false;
    }
    AppLogger::i(QStringLiteral("Manual sync triggered from UI"));
    queueSync(*own, {Type::manual, SyncPriority::high, QStringLiteral("Manual sync"), std::nullopt});
    return true;
}

void AutoSyncService::triggerSyncAfterImport(const QString& table)
{
    if (!schedule()->autoSyncEnabled) {
        AppLogger::d(QStringLiteral("Auto-sync disabled, skipping the sync after the import of ") + table);
        return;
    }
    const bool products = table == QLatin1String("products");
    const bool contacts = table == QLatin1String("contacts");
    const Type type = products ? Type::productChange : contacts ? Type::contactChange : Type::periodic;
    AppLogger::i(QStringLiteral("Import of %1 finished - syncing now").arg(table));
    const Schedule own = schedule();
    if (!isTypeQueued(*own, type))
        queueSync(*own, {type, SyncPriority::high, QStringLiteral("Sync after the import of ") + table, std::nullopt});
    // Imported stock waits as moves under adjustment documents, which go up with the invoices.
    if (products && !isTypeQueued(*own, Type::invoiceChange))
        queueSync(*own, {Type::invoiceChange, SyncPriority::high, QStringLiteral("Sync of the imported stock moves"),
                   std::nullopt});
}

void AutoSyncService::requestFollowUp(SyncRequestType type)
{
    if (const auto trigger = followUp(type)) {
        arm(*trigger);
        return;
    }
    AppLogger::w(QStringLiteral("No follow-up sync of the kind ") + syncRequestTypeName(type));
}

std::optional<AutoSyncService::Trigger> AutoSyncService::followUp(SyncRequestType type)
{
    static const Trigger kinds[] = {
        {Type::contactChange, "Contact change auto-sync", "Contact", "contact"},
        {Type::productChange, "Product change auto-sync", "Product", "product"},
        {Type::invoiceChange, "Invoice change auto-sync", "Invoice", "invoice"},
        {Type::recurringPricesChange, "Recurring prices change auto-sync", "Recurring prices", "recurring prices"},
        {Type::settingsChange, "Settings change auto-sync", "Settings", "settings"},
        {Type::schemaFeaturesChange, "Schema features change auto-sync", "Schema features", "schema features"},
        {Type::taskChange, "Task change auto-sync", "Task", "task"},
        {Type::warehouseChange, "Warehouse change auto-sync", "Warehouse", "warehouse", "warehouse", "Warehouse"},
        {Type::transferOrderChange, "Transfer order change auto-sync", "Transfer order", "transfer order",
         "warehouse", "Warehouse"},
        {Type::expenseChange, "Expense change auto-sync", "Expense", "expense", "expenses", "Expenses"},
        {Type::employeeChange, "Employee change auto-sync", "Employee", "employee", "hr", "HR"},
        {Type::studentChange, "Student change auto-sync", "Student", "student", "nursery", "Nursery"},
        {Type::studentGroupChange, "Student group change auto-sync", "Student group", "student group", "nursery",
         "Nursery"},
        {Type::studentNoteChange, "Student note change auto-sync", "Student note", "student notes", "nursery",
         "Nursery"},
        {Type::attendanceChange, "Attendance change auto-sync", "Attendance", "attendance", "nursery", "Nursery"},
        {Type::supabaseNurserySync, "Supabase nursery calendar sync", "", "Supabase nursery"},
    };
    for (const Trigger& kind : kinds)
        if (kind.type == type) return kind;
    return std::nullopt;
}

}  // namespace orvo
