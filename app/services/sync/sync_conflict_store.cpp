/*
 * Writes, reads and marks the rows of the sync_conflicts table. The reading methods that return
 * records share select, which runs one fixed column list with the ending each of them gives and
 * builds the records. Times are stored as milliseconds since 1970 in UTC and converted by toMs and
 * fromMs. Nothing is cached, so each call sees what the table holds at that moment.
 */
#include "app/services/sync/sync_conflict_store.h"

#include <QUuid>

namespace orvo {

namespace {

// Anything but an integer, NULL included, gives an invalid QDateTime, the mark of an unknown time.
QDateTime fromMs(const sql::SqlValue& value)
{
    if (value.type() != sql::SqlValue::Type::integer) return {};
    return QDateTime::fromMSecsSinceEpoch(value.integer(), Qt::UTC);
}

// An unknown time is bound as an empty value, not as a number, so that it does not come back as a
// real date.
sql::SqlValue toMs(const QDateTime& value)
{
    if (!value.isValid()) return {};
    return sql::SqlValue(value.toMSecsSinceEpoch());
}

// A NULL or a value of another type reads as an empty text.
QString textOf(const sql::SqlValue& value)
{
    return value.type() == sql::SqlValue::Type::text ? value.text() : QString();
}

}  // namespace

void SyncConflictStore::record(const SyncConflict& conflict)
{
    // A record without an id gets a new one at each call, so recording it twice stores two rows.
    // Only a caller that sets the id gets the protection of ON CONFLICT, under which a repeat
    // changes nothing and a row already marked seen stays seen.
    const QString id = conflict.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : conflict.id;
    // The lists sort by this time, so it is filled with the present when the caller gives none.
    const QDateTime recorded = conflict.recordedAt.isValid() ? conflict.recordedAt : QDateTime::currentDateTimeUtc();
    c_.execute("INSERT INTO sync_conflicts (id, table_name, row_id, column_name, kept_value, lost_value, kept_device, "
               "lost_device, kept_at, lost_at, recorded_at, seen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
               "ON CONFLICT (id) DO NOTHING",
               {id, conflict.table, conflict.rowId, conflict.column, conflict.keptValue, conflict.lostValue,
                conflict.keptDevice, conflict.lostDevice, toMs(conflict.keptAt), toMs(conflict.lostAt),
                sql::SqlValue(recorded.toMSecsSinceEpoch()), conflict.seen});
}

// The text in `where` becomes part of the SQL, with any ORDER BY and LIMIT, so it must be fixed
// text as in the callers below; values go through `args`, one for each question mark in order.
std::vector<SyncConflict> SyncConflictStore::select(const std::string& where, const sql::Args& args) const
{
    std::vector<SyncConflict> out;
    for (const auto& r : c_.query("SELECT id, table_name, row_id, column_name, kept_value, lost_value, kept_device, "
                                  "lost_device, kept_at, lost_at, recorded_at, seen FROM sync_conflicts " +
                                      where,
                                  args)) {
        SyncConflict c;
        c.id = textOf(r.value(QStringLiteral("id")));
        c.table = textOf(r.value(QStringLiteral("table_name")));
        c.rowId = textOf(r.value(QStringLiteral("row_id")));
        c.column = textOf(r.value(QStringLiteral("column_name")));
        c.keptValue = textOf(r.value(QStringLiteral("kept_value")));
        c.lostValue = textOf(r.value(QStringLiteral("lost_value")));
        c.keptDevice = textOf(r.value(QStringLiteral("kept_device")));
        c.lostDevice = textOf(r.value(QStringLiteral("lost_device")));
        c.keptAt = fromMs(r.value(QStringLiteral("kept_at")));
        c.lostAt = fromMs(r.value(QStringLiteral("lost_at")));
        c.recordedAt = fromMs(r.value(QStringLiteral("recorded_at")));
        const sql::SqlValue seen = r.value(QStringLiteral("seen"));
        c.seen = seen.type() == sql::SqlValue::Type::integer && seen.integer() != 0;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<SyncConflict> SyncConflictStore::forRow(const QString& table, const QString& rowId) const
{
    // The id breaks ties, so records of the same millisecond keep one order from call to call.
    return select("WHERE table_name = ? AND row_id = ? ORDER BY recorded_at DESC, id", {table, rowId});
}

std::vector<SyncConflict> SyncConflictStore::unseenForRow(const QString& table, const QString& rowId) const
{
    return select("WHERE table_name = ? AND row_id = ? AND seen = 0 ORDER BY recorded_at DESC, id", {table, rowId});
}

std::vector<SyncConflict> SyncConflictStore::all(int limit) const
{
    // In SQLite a limit of 0 gives no rows and a negative one lifts the limit.
    return select("ORDER BY recorded_at DESC, id LIMIT ?", {sql::SqlValue(qint64(limit))});
}

int SyncConflictStore::unseenCount() const
{
    // Counted by the database over the whole table, so the number can exceed what all() returns
    // under its limit.
    const auto value = c_.queryValue("SELECT count(*) FROM sync_conflicts WHERE seen = 0");
    return value && value->type() == sql::SqlValue::Type::integer ? int(value->integer()) : 0;
}

void SyncConflictStore::markSeen(const QString& id)
{
    // An unknown id matches no row and changes nothing.
    c_.execute("UPDATE sync_conflicts SET seen = 1 WHERE id = ?", {id});
}

void SyncConflictStore::markRowSeen(const QString& table, const QString& rowId)
{
    // Covers every field of the row at once. The table is part of the match because an id is only
    // looked up within its table.
    c_.execute("UPDATE sync_conflicts SET seen = 1 WHERE table_name = ? AND row_id = ?", {table, rowId});
}

}  // namespace orvo
