// Tells the rest of the program that a table sync finished or that a sync
// failed, so open screens reload and the user hears of failures. Publishing
// may happen on any thread and returns at once; every event reaches the
// listeners of `completed` later on the UI thread, in publish order (the same
// order as the progress service's reports published before or after it).
// One process-wide instance, owned by itself.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvo {

struct SyncCompletionEvent {
    QString entityType;
    bool success = true;
    std::optional<QString> errorMessage;
    std::optional<int> productsPulled, productsPushed;
    std::optional<int> contactsPulled, contactsPushed;
    std::optional<int> studentsPulled, studentsPushed;
    std::optional<int> subscriptionsPulled, subscriptionsPushed;
    std::optional<int> settingsPulled, settingsPushed;

    [[nodiscard]] QString toString() const;
};

class SyncCompletionService : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static SyncCompletionService& instance();

    void notifySyncCompleted(const SyncCompletionEvent& event);
    void notifySyncFailed(const QString& errorMessage, const QString& entityType);
    // The event of a synced table by its key: "products", "contacts", "students",
    // "subscriptions" and "settings" carry their counts, any other its key.
    void notifyTableSynced(const QString& key);
    void notifyProductsSynced();
    void notifyContactsSynced();
    void notifyStudentsSynced();
    void notifySubscriptionsSynced();
    void notifySettingsSynced();
    void notifyInvoicesSynced();
    void notifyCalendarsSynced();
    void notifyTasksSynced();
    void notifyOrderEventsSynced();
    void notifyWarehousesSynced();
    void notifyTransferOrdersSynced();
    void notifyRecurringPricesSynced();
    void notifyExpensesSynced();
    void notifySchemaFeaturesSynced();

signals:
    void completed(const orvo::SyncCompletionEvent& event);

private:
    SyncCompletionService();
    void notifyPlain(const QString& entityType);
};

}  // namespace orvo

Q_DECLARE_METATYPE(orvo::SyncCompletionEvent)
