// What this device changed in a synchronised table since the server version
// it last saw, field by field. A trigger on the table (put there by the
// engine before it syncs the table, so it lives in the file and every writer
// of the file is seen: pages, services, imports, the kitchen display) records
// each changed field of an unsent row in "sync_changes" with the value it had
// before its first change, when it changed, and what the edit was based on:
// the server's change mark of this device's last push of the row
// ("sync_row_marks") and the table's pull cursor then. Writes of the sync
// itself set is_pushed = 1 and are not recorded. Works on the connection it
// is given, on that connection's thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

struct FieldChange {
    sql::SqlValue base;     // the value before the first unsent change
    qint64 changedAt = 0;   // the row's updated_at then (device clock; seconds or ms)
};

// The unsent changes of one row.
struct PendingRow {
    QHash<QString, FieldChange> fields;
    std::optional<qint64> baseMark;  // the server mark of this device's last push of the row
    std::optional<qint64> baseXmin;  // every server mark below this had been pulled
    [[nodiscard]] bool empty() const { return fields.isEmpty(); }
};

class ChangeTracking {
public:
    // `table` as the engine names it (a reserved name comes quoted: "\"groups\"").
    ChangeTracking(sql::Connection& connection, const QString& table) : c_(connection), table_(plainName(table)) {}

    // Puts the trigger on the table for `columns` (the synchronised ones;
    // bookkeeping columns are left out), replacing one made for other columns.
    void ensure(const QString& entity, const QStringList& columns);

    // Every row of the table with unsent field changes, keyed by row id text.
    [[nodiscard]] QHash<QString, PendingRow> pending() const;
    [[nodiscard]] PendingRow pendingFor(const QString& rowId) const;
    // The server mark of each row this device last pushed or pulled, by row id.
    [[nodiscard]] QHash<QString, qint64> marks() const;
    // The same for the rows of `rowIds` only (a row without a mark is left out).
    [[nodiscard]] QHash<QString, qint64> marksOf(const QStringList& rowIds) const;
    // How many rows of the table have a mark.
    [[nodiscard]] qint64 markCount() const;

    // The row went up as read: its changes are on the server, at `mark`.
    void sent(const QString& rowId, std::optional<qint64> mark);
    // The row went up but changed here since it was read: the fields still
    // unsent are now based on what was sent (`sentValues`, local form) at `mark`.
    void rebased(const QString& rowId, const QHash<QString, sql::SqlValue>& sentValues, std::optional<qint64> mark);
    // The row went up without these fields (left empty there until they can
    // go): each stays an unsent change of this device, based on the empty
    // value the server now holds, so the next push sends it instead of
    // taking the server's empty field for another device's edit.
    void heldBack(const QString& rowId, const QStringList& columns, qint64 changedAt);
    // Forgets the unsent change of one field (the server's value was taken).
    void dropField(const QString& rowId, const QString& column);
    void noteMark(const QString& rowId, qint64 mark);
    // The same for many rows in one statement.
    void noteMarks(const std::vector<std::pair<QString, qint64>>& marks);

    [[nodiscard]] static QStringList trackedColumns(const QStringList& columns);
    // A table's name without the quotes a reserved word is written with.
    [[nodiscard]] static QString plainName(const QString& table);

private:
    sql::Connection& c_;
    QString table_;
};

}  // namespace orvo
