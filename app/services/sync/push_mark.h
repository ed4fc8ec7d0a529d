// The mark a push leaves on a local row it sent: is_pushed set only while
// every column still holds what was read and sent, in one statement, so an
// edit made meanwhile (even within the same second) keeps the row unsent and
// goes out with the next run. Shared by the hand-written syncs; stateless,
// safe from any thread that owns its connection.
#pragma once

#include "app/services/sync/sync_records.h"
#include "base/sqlite/connection.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace orvo::push_mark {

// Marks `sent` (a row of `table` as read and sent) with `sets` ("is_pushed =
// 1" unless told; its `?` take `setArgs`). The server id a push keeps on the
// row meanwhile is no edit and not compared, nor are the columns in `ignored`.
// True when marked; when refused, the unsent row's stamp is moved to now, so
// the server's copy of this push never counts as newer than the edit.
bool markIfUnchanged(sql::Connection& connection, const QString& table, const SyncRow& sent,
                     const QString& sets = QStringLiteral("is_pushed = 1"), const sql::Args& setArgs = {},
                     const QStringList& ignored = {});
bool markIfUnchanged(sql::Connection& connection, const QString& table, const sql::ResultRow& sent);

// Keeps a parent row (a document whose line was edited during its push) unsent
// and restamps it like a refused mark: the pull decides a document whole by
// its own stamp, so the server's copy of this push must not count as newer.
void keepUnsent(sql::Connection& connection, const QString& table, const QVariant& id);

// Runs the test hook below for a mark written elsewhere (the declared tables' own statement).
void beforeMark(sql::Connection& connection, const QString& table, const QVariant& id);

// Called on the marking thread right before a mark is written: tests edit the
// row there to land an edit between a push's read and its mark.
using BeforeMark = std::function<void(sql::Connection&, const QString& table, const QVariant& id)>;
void setBeforeMarkForTesting(BeforeMark hook);

}  // namespace orvo::push_mark
