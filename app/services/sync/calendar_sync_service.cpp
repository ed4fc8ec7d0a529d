/*
 * Describes the calendars table to the generic sync engine, which does the pulling, merging and
 * pushing. The description is built once, at construction: column pairs first, then the integer id
 * mapping, then the push statement builder. The two single-row calls use that same engine, one by
 * local id and one by server id, and log a miss as a warning.
 */
#include "app/services/sync/calendar_sync_service.h"

#include "app/core/app_logger.h"
#include "app/data/tables/planning_tables.h"
#include "app/services/sync/integer_server_ids.h"
#include "app/services/sync/sync_refusals.h"

namespace orvo {

namespace {

// Runs before the base class is constructed, so `self` may only be stored here; the push lambda
// calls through it later.
SyncTableConfig calendarConfig(AppDatabase& db, BaseSyncService* self)
{
    SyncTableConfig c;
    c.localTableName = QStringLiteral("calendars");
    c.remoteTable = QStringLiteral("public.calendars");
    c.localTable = &db::CalendarsTable::info();
    // Each pair is the server column, then the local one: the server's `id` lands in `remote_id`.
    c.columns = {{QStringLiteral("id"), QStringLiteral("remote_id")},
                 {QStringLiteral("name"), QStringLiteral("name")},
                 {QStringLiteral("description"), QStringLiteral("description")},
                 {QStringLiteral("color"), QStringLiteral("color")},
                 {QStringLiteral("is_default"), QStringLiteral("is_default")},
                 {QStringLiteral("updated_at"), QStringLiteral("updated_at")},
                 {QStringLiteral("deleted_at"), QStringLiteral("deleted_at")}};
    c.dateColumns = QSet<QString>{QStringLiteral("updated_at"), QStringLiteral("deleted_at")};
    c.onPushRecordError = SyncRefusals::setAsideHook(c.localTableName);
    integer_ids::Keys keys{c.remoteTable, c.localTableName,
                           {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("is_default")}};
    // Only the default calendar is one row by what it is called; two calendars may share a name.
    keys.keyCondition = QStringLiteral("is_default");
    keys.adoptedKeepsLocal = true;
    integer_ids::apply(c, db, std::move(keys));
    c.buildPushSql = integer_ids::holdBackUnsentReferences(
        [self](const SyncRow& row, const SyncRow& fks) { return self->_buildPushSql(row, fks); }, {});
    return c;
}

}  // namespace

CalendarSyncService::CalendarSyncService(AppDatabase& db)
    : BaseSyncService(db, QStringLiteral("calendars"), calendarConfig(db, this))
{
}

void CalendarSyncService::pushSingleCalendar(qint64 localId)
{
    if (!pushSingle(QVariant(localId))) AppLogger::w(QStringLiteral("Calendar %1 did not reach the server").arg(localId));
}

void CalendarSyncService::syncSingleCalendarByRemoteId(qint64 remoteId)
{
    // Only a false result becomes a warning; an exception from `pullOne` passes on to the caller.
    if (!integer_ids::pullOne(*this, db(), remoteId))
        AppLogger::w(QStringLiteral("Calendar with remote_id %1 not found on the server").arg(remoteId));
}

}  // namespace orvo

#include "moc_calendar_sync_service.cpp"
