// The rules one field of a row is merged by, shared by the engine's merge and
// the hand-written pushes: values compared as amounts, edit times on the
// server's clock, the server's record of a field's last edit, and a conflict
// record kept on the server for every device of the account.
#pragma once

#include "app/services/sync/sync_conflict_store.h"

#include "base/sqlite/sql_value.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <pqxx/connection>
#include <pqxx/transaction_base>

#include <functional>
#include <optional>

namespace orvo::sync_merge {

// One stored value against another, numbers by value (1 and 1.0 are one amount),
// JSON lists and objects by content (blanks and key order aside).
[[nodiscard]] bool same(const sql::SqlValue& a, const sql::SqlValue& b);
// A value as a conflict record shows it.
[[nodiscard]] QString shown(const sql::SqlValue& v);
// The server's clock now, as this device reads it (ms).
[[nodiscard]] qint64 serverNowMs();
// A local change stamp (device clock) on the server's clock, never after its now (ms).
[[nodiscard]] qint64 onServerMs(qint64 localStamp);
[[nodiscard]] QDateTime fromMs(std::optional<qint64> ms);

// What the server knows of the last edit of one field (its row's sync_edits).
struct FieldEdit {
    std::optional<qint64> at;
    QString by;
    QString name;
};
[[nodiscard]] FieldEdit editOf(const QJsonObject& edits, const QString& remoteColumn);
[[nodiscard]] QJsonObject editBy(qint64 at, const QString& deviceId, const QString& deviceName);

// Once a process per account database: the conflict records no two values
// made (FalseConflicts) that earlier releases left there are deleted.
void clearFalseRecordsOnce(pqxx::connection& remote);
void forgetClearedRecordsForTesting();

// Gives `conflict` an id (unless it has one), stores it in public.sync_conflicts inside `tx` and logs it.
void recordOnServer(pqxx::transaction_base& tx, SyncConflict& conflict);

// The records other devices left on the server for local `table` since the
// newest one here, stored here under the local row id `localRowId` maps the
// server's to (none: the same; a row it cannot map is not held here).
void fetchRecords(pqxx::connection& remote, sql::Connection& here, const QString& table,
                  const std::function<std::optional<QString>(const QString& serverId)>& localRowId);

}  // namespace orvo::sync_merge
