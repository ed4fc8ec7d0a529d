// Statement helpers of the school record syncs (classes, students, notes):
// the pull read under the change-mark cursor, the server id reserved before a
// first insert (so a lost acknowledgement re-sends the same row), the upsert
// by that id, and the guarded local "sent" mark. Stateless; sync worker only.
#pragma once

#include "base/sqlite/connection.h"
#include "app/services/sync/sync_records.h"

#include <QDateTime>
#include <QStringList>

#include <pqxx/connection>
#include <pqxx/result>

#include <functional>
#include <optional>

namespace orvo::school_sync {

using Progress = std::function<void(SyncOperation, int, int, const std::optional<QString>&, const QString&)>;

// Applies pulled rows in short local transactions, each row in a savepoint of
// its own. `apply` returns false for a row that waits for a later run; a
// throwing row is logged with `errorText` and undone alone. True when every
// row was stored (the cursor may then pass them all). `opening` is the
// progress line before the first row.
[[nodiscard]] bool applyInBatches(sql::Connection& local, const pqxx::result& rows,
                                  const std::function<bool(const pqxx::row&)>& apply,
                                  const std::function<QString(const pqxx::row&)>& label, const Progress& onProgress,
                                  const QString& errorText,
                                  const QString& opening = QStringLiteral("Starting pull operation..."));

// Rows of `remoteTable` changed at or after `mark` (all rows without one), in
// change order, and the snapshot xmin the next cursor opens at.
struct PulledRows {
    pqxx::result rows;
    qint64 xmin = 0;
};
[[nodiscard]] PulledRows readChanged(pqxx::connection& remote, const QString& remoteTable, const QString& selectList,
                                     std::optional<qint64> mark);

// The row of `remoteTable` with server id `id`, or none.
[[nodiscard]] std::optional<pqxx::row> readOne(pqxx::connection& remote, const QString& remoteTable,
                                               const QString& selectList, qint64 id);

// A fresh server id from the table's key sequence.
[[nodiscard]] qint64 reserveId(pqxx::connection& remote, const QString& remoteTable);

// Inserts or replaces the row `id` of `remoteTable` with `columns` = `values`
// (in order); `insertOnly` columns keep the server's value on a replace.
void upsert(pqxx::connection& remote, const QString& remoteTable, qint64 id, const QStringList& columns,
            const QVariantList& values, const QStringList& insertOnly = {});

// Marks the local row sent unless it changed while it was on its way.
void markPushed(sql::Connection& local, const char* table, const SyncRow& row);

// The local value as a UTC instant for the server (none stays none).
[[nodiscard]] QVariant utc(const QVariant& local);
// Standard Base64 of stored bytes; none for none or empty.
[[nodiscard]] QVariant base64(const QVariant& bytes);
// Bytes of a pulled Base64 text; none when absent or empty (the local value stays).
[[nodiscard]] std::optional<QByteArray> fromBase64(const QVariant& text);
[[nodiscard]] bool filled(const QVariant& value);
// The local integer at `sql` (one `?` bound to `key`), or none.
[[nodiscard]] std::optional<qint64> localInteger(sql::Connection& local, const char* sql, const sql::SqlValue& key);

}  // namespace orvo::school_sync
