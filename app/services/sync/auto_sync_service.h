// The process-wide sync orchestrator as far as its callers see it: the
// start-up hook, the periodic 60-second timer that runs while a user is signed
// in, and the change triggers with their shared 2-second debounce. Requests are
// recorded in the queue in order; the engine that runs them attaches later.
// UI thread; one instance for the process.
#pragma once

#include "app/core/sync_triggers.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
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

class AutoSyncService : public QObject, public SyncTriggers {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 2000;
    static constexpr int kPeriodicIntervalMs = 60 * 1000;

    [[nodiscard]] static AutoSyncService& instance();

    // Start-up hook: only logs; the periodic timer starts after sign-in.
    void initialize();
    void startPeriodicSyncIfEnabled();
    void stopPeriodicSyncTimer();
    void setPeriodicSyncEnabled(bool enabled);
    void setAutoSyncEnabled(bool enabled);
    // Shutdown: the periodic and the debounce timers stop; the queue stays.
    void stopAllTimers();

    void triggerContactSync() override;
    void triggerProductSync() override;
    void triggerInvoiceSync() override;
    void triggerRecurringPricesSync() override;
    void triggerSettingsSync() override;
    void triggerSchemaFeaturesSync();
    void triggerTaskSync();
    void triggerWarehouseSync() override;
    void triggerTransferOrderSync();
    void triggerExpenseSync();
    void triggerEmployeeSync();
    void triggerStudentSync();
    void triggerStudentGroupSync();
    void triggerStudentNotesSync();
    void triggerAttendanceSync();
    void triggerSupabaseNurserySync();
    // True when a manual request was queued.
    [[nodiscard]] bool triggerManualSync();

    [[nodiscard]] const std::vector<SyncRequest>& queuedRequests() const { return queue_; }
    [[nodiscard]] bool isSyncTypeQueued(const QString& typeName) const;
    [[nodiscard]] bool isAutoSyncQueued() const;
    [[nodiscard]] QVariantMap getStatus() const;
    [[nodiscard]] bool isPeriodicTimerActive() const { return periodicTimer_.isActive(); }
    [[nodiscard]] bool isDebouncePending() const { return debounceTimer_.isActive(); }

    // Whether a business module is on (FeatureManager::isFeatureEnabled once it
    // exists); off for every module until one is set.
    void setFeatureGate(std::function<bool(const QString& featureId)> gate);

    // Tests only: empty queue, timers stopped, both switches on, no gate, and
    // the debounce and periodic intervals given.
    void resetForTesting(int debounceMs = kDebounceMs, int periodicMs = kPeriodicIntervalMs);

private:
    struct Trigger;

    AutoSyncService();

    void arm(const Trigger& trigger);
    void fire(const Trigger& trigger);
    void queueSync(SyncRequest request);
    void onPeriodicTick();
    void startPeriodicSync();
    void stopPeriodicSync();
    [[nodiscard]] bool isTypeQueued(SyncRequestType type) const;
    [[nodiscard]] bool isSyncRunning() const { return false; }

    std::vector<SyncRequest> queue_;
    QTimer debounceTimer_;
    QTimer periodicTimer_;
    QMetaObject::Connection debounceConnection_;
    bool autoSyncEnabled_ = true;
    bool periodicSyncEnabled_ = true;
    std::function<bool(const QString&)> featureGate_;
};

}  // namespace orvo
