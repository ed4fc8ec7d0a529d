/*
 * Turns the end of a table's sync, or a failed run, into an event for listeners in the
 * application. All the notify methods build an event and pass through notifySyncCompleted, which
 * logs it and posts the signal to the thread this object lives in. The sync worker can therefore
 * publish without running any listener's code itself.
 */
#include "app/services/sync/sync_completion_service.h"

#include "app/core/app_logger.h"

#include <QCoreApplication>
#include <QThread>

namespace orvo {

namespace {

// Tells an unset count, shown as "null", from a count of zero.
QString count(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

QString SyncCompletionEvent::toString() const
{
    // The first arg call fills places 1 to 9 and the second the remaining 10 to 12, so the values
    // must stay in the order of the text.
    return QStringLiteral("SyncCompletionEvent(%1, success: %2, products pulled: %3, pushed: %4, contacts pulled: %5, "
                          "pushed: %6, students pulled: %7, pushed: %8, subscriptions pulled: %9, pushed: %10, "
                          "settings pulled: %11, pushed: %12)")
        .arg(entityType, success ? QStringLiteral("true") : QStringLiteral("false"), count(productsPulled),
             count(productsPushed), count(contactsPulled), count(contactsPushed), count(studentsPulled),
             count(studentsPushed), count(subscriptionsPulled))
        .arg(count(subscriptionsPushed), count(settingsPulled), count(settingsPushed));
}

SyncCompletionService& SyncCompletionService::instance()
{
    // Created on first use and not deleted, so it is still there for code that publishes while the
    // process shuts down.
    static SyncCompletionService* service = new SyncCompletionService();
    return *service;
}

SyncCompletionService::SyncCompletionService()
{
    // The event type is registered so that Qt can also carry it through queued signal connections
    // between threads.
    qRegisterMetaType<SyncCompletionEvent>();
    // The first caller may be the sync worker; the move makes posted events arrive on the
    // application's thread all the same. Without an application object the service stays on the
    // thread that created it.
    if (QCoreApplication::instance()) moveToThread(QCoreApplication::instance()->thread());
}

void SyncCompletionService::notifySyncCompleted(const SyncCompletionEvent& event)
{
    AppLogger::i(QStringLiteral("Broadcasting sync completion: %1, success: %2")
                     .arg(event.entityType, event.success ? QStringLiteral("true") : QStringLiteral("false")));
    // Always posted: listeners run after the publisher returned, in publish order.
    QMetaObject::invokeMethod(this, [this, event] { emit completed(event); }, Qt::QueuedConnection);
}

// The error text travels in the event, and entityType is whatever the caller passes: the chain
// runner gives the request type's name, not a table key.
void SyncCompletionService::notifySyncFailed(const QString& errorMessage, const QString& entityType)
{
    SyncCompletionEvent event;
    event.entityType = entityType;
    event.success = false;
    event.errorMessage = errorMessage;
    notifySyncCompleted(event);
}

void SyncCompletionService::notifyPlain(const QString& entityType)
{
    SyncCompletionEvent event;
    event.entityType = entityType;
    notifySyncCompleted(event);
}

// Five keys have events with their own pair of counts; any other key becomes the entity type as it
// stands, so "tasks" gives a plain "tasks" event.
void SyncCompletionService::notifyTableSynced(const QString& key)
{
    if (key == QLatin1String("products")) notifyProductsSynced();
    else if (key == QLatin1String("contacts")) notifyContactsSynced();
    else if (key == QLatin1String("students")) notifyStudentsSynced();
    else if (key == QLatin1String("subscriptions")) notifySubscriptionsSynced();
    else if (key == QLatin1String("settings")) notifySettingsSynced();
    else notifyPlain(key);
}

void SyncCompletionService::notifyProductsSynced()
{
    SyncCompletionEvent event{QStringLiteral("products")};
    // The zeros only mark this pair as set: no row counts are passed in, so listeners cannot read
    // from them how much was synced.
    event.productsPulled = event.productsPushed = 0;
    notifySyncCompleted(event);
}

void SyncCompletionService::notifyContactsSynced()
{
    SyncCompletionEvent event{QStringLiteral("contacts")};
    event.contactsPulled = event.contactsPushed = 0;
    notifySyncCompleted(event);
}

void SyncCompletionService::notifyStudentsSynced()
{
    SyncCompletionEvent event{QStringLiteral("students")};
    event.studentsPulled = event.studentsPushed = 0;
    notifySyncCompleted(event);
}

void SyncCompletionService::notifySubscriptionsSynced()
{
    SyncCompletionEvent event{QStringLiteral("subscriptions")};
    event.subscriptionsPulled = event.subscriptionsPushed = 0;
    notifySyncCompleted(event);
}

void SyncCompletionService::notifySettingsSynced()
{
    SyncCompletionEvent event{QStringLiteral("settings")};
    event.settingsPulled = event.settingsPushed = 0;
    notifySyncCompleted(event);
}

// These carry no counts, just the name that listeners match on, so changing a text here means
// changing it in the listeners too.
void SyncCompletionService::notifyInvoicesSynced() { notifyPlain(QStringLiteral("invoices")); }
void SyncCompletionService::notifyCalendarsSynced() { notifyPlain(QStringLiteral("calendars")); }
void SyncCompletionService::notifyTasksSynced() { notifyPlain(QStringLiteral("tasks")); }
void SyncCompletionService::notifyOrderEventsSynced() { notifyPlain(QStringLiteral("order_events")); }
void SyncCompletionService::notifyWarehousesSynced() { notifyPlain(QStringLiteral("warehouses")); }
void SyncCompletionService::notifyTransferOrdersSynced() { notifyPlain(QStringLiteral("transfer_orders")); }
void SyncCompletionService::notifyRecurringPricesSynced() { notifyPlain(QStringLiteral("recurring_prices")); }
void SyncCompletionService::notifyExpensesSynced() { notifyPlain(QStringLiteral("expenses")); }
void SyncCompletionService::notifySchemaFeaturesSynced() { notifyPlain(QStringLiteral("schemaFeatures")); }

}  // namespace orvo

#include "moc_sync_completion_service.cpp"
