// The auto-sync service's triggers: a write of this device, each kind of
// change (debounced into one request, gated by its feature), a manual sync
// and the sync after an import.
#include "app/services/sync/auto_sync_service.h"

#include "app/core/app_logger.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/sync_clock.h"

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

}  // namespace orvo
