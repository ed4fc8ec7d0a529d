// Tables whose rows belong to a row of another (a document's lines): they
// travel with their parent, in the parent's remote transaction and in the
// parent's pull page. Parent and children are keyed on the server by its
// integer ids (kept here as `remote_id`), reserved for a whole batch in one
// round trip and stored before anything is sent, so a lost acknowledgement
// writes the same rows again. Children are written by id: a child unchanged
// here is not written over the server's, a child gone on one side goes on the
// other, and a child that changed on the server stamps its parent's edit
// record, so every device pulls the parent (the pull follows the parents'
// change marks). Sync worker only; the connections given are the run's.
#pragma once

#include "app/services/sync/sync_records.h"
#include "app/services/sync/sync_sql.h"
#include "base/sqlite/sql_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pqxx/connection>
#include <pqxx/transaction_base>

namespace orvo {

namespace sql {
class Connection;
}

namespace child_tables {

struct ChildTable {
    QString localTable;         // "invoice_lines"
    QString remoteTable;        // "public.invoice_lines"
    QString parentColumn;       // "invoice_id": a local id here, the parent's server id there
    QString localParentTable;   // "invoices"
    QString remoteParentTable;  // "public.invoices"
    // The entry of the parent's `sync_edits` a change of its children stamps.
    QString editKey = QStringLiteral("_children");
};

// A parent about to go up: its server id (null while it has none) and its children as read here.
struct Family {
    qint64 localId = 0;
    QVariant* serverId = nullptr;
    std::vector<SyncRow>* children = nullptr;
};

// Server ids for every parent and child of `families` that has none, taken in
// one round trip and stored here in one local transaction before they go.
void reserveIds(pqxx::connection& remote, sql::Connection& local, const ChildTable& table, std::vector<Family>& families);

// The remote columns of a child after its id and parent, and their values of one child.
struct ChildColumns {
    QStringList names;
    std::function<void(const SyncRow& child, sync_sql::RemoteParams& params)> values;
};

// The record of a parent's children changed here, as the parent's edit record
// keeps it: when (the latest change of the parent and its unsent children,
// server clock), by which device, and in which server transaction (`xid`,
// filled in by the server).
[[nodiscard]] std::string childrenEdit(const SyncRow& parent, const std::vector<SyncRow>& children,
                                       const QString& deviceId, const QString& deviceName);

// The children of parent `serverId` in its transaction `tx`: the ones changed
// here (`is_pushed` 0) over the server's, the others only where the server
// lacks them, the server's children not among them deleted, and the parent's
// edit record stamped with `edit` (childrenEdit) where a child changed.
// Answers the parent's change mark after the push's writes in `tx` (0: unknown).
[[nodiscard]] qint64 sendChildren(pqxx::transaction_base& tx, const ChildTable& table, const QVariant& serverId,
                                  const std::vector<SyncRow>& children, const ChildColumns& columns, const std::string& edit);

// The local statements a pull stores children with, made once for its columns.
struct PullStatements {
    QStringList names;  // the local columns, in the order of a child's values
    std::string update, insert;
};
[[nodiscard]] PullStatements pullStatements(const ChildTable& table, QStringList names);

// One pulled child: its server id, its values (as PullStatements::names), and
// whether it holds a value of this device not sent yet (it and its parent stay unsent).
struct PulledChild {
    qint64 serverId = 0;
    sql::Args values;
    bool keepsUnsent = false;
};

// Stores the pulled children of local parent `parentId` by their server ids:
// local ids and what only this file holds of them kept, children the server
// no longer has removed. `fresh`: the parent is new here (no children yet).
void storeChildren(sql::Connection& local, const ChildTable& table, const PullStatements& statements, qint64 parentId,
                   bool fresh, std::vector<PulledChild> children);

// The local row of a pulled parent and what of it stays here: the fields
// this device changed and has not sent, for the push that follows to weigh
// (none while one of its children is unsent: the parent is then weighed whole,
// its unsent children's stamps counting as its own, against the latest edit
// the server's row records: when its device made it, not when it went up).
struct LocalParent {
    std::optional<qint64> id;  // none: new here
    QSet<QString> keepLocal;
    bool keepWhole = false;    // an unsent local edit newer than the server's row, or made over it: left as it is
    bool replaced = false;     // an unsent local edit older than the server's: the server's stands
    // Weighed whole: the children on the server were changed by another
    // device since this one last had them (this edit was not based on them).
    bool childrenChangedThere = false;
    qint64 editedMs = 0;       // the local edit, server clock (weighed whole only)
    qint64 theirsMs = 0;       // the other devices' latest edit, server clock (0: unknown)
    QString theirsName;        // the device that made it, as its record names it
};
// `serverEdits`: the row's edit record (`sync_edits` as text; empty: none, its
// updated_at counts). Edits this device made itself are not weighed: its unsent
// edit was made over them. `serverMark`: the pulled row's change mark; where it
// is the one this device last stored the row from (storedFrom), the unsent
// edit was made over the version the server still has: no conflict, it stands
// whatever the stamps say (they are whole seconds here).
[[nodiscard]] LocalParent localParent(sql::Connection& local, const ChildTable& table, qint64 serverId,
                                      const std::optional<QDateTime>& serverUpdated, const QByteArray& serverEdits = {},
                                      std::optional<qint64> serverMark = std::nullopt);

// Local parent `id` now holds the server's version of change mark `mark`
// (stored from a pull, its unsent fields aside): what its next edit is made over.
void storedFrom(sql::Connection& local, const ChildTable& table, qint64 id, qint64 mark);

// The push of local parent `id` found the server's row at change mark
// `before` (none: the server lacked it) and left it at `after`. Where
// `before` is the mark this device last stored or pushed the row at, the
// server's row is what this device sent, made over what it had: `after` is
// noted (storedFrom), so an edit made here before the next pull stores it
// stands over it. Otherwise another device wrote in between and the next
// pull weighs the edit as before. Answers whether the mark was noted.
[[nodiscard]] bool pushedOver(sql::Connection& local, const ChildTable& table, qint64 id, std::optional<qint64> before,
                              qint64 after);

// The server's values over local parent `id` (`names` and `values` alike), but
// for the fields kept here and those in `leave`; marked sent unless a field was kept.
void updateParent(sql::Connection& local, const ChildTable& table, qint64 id, const QStringList& names,
                  const sql::Args& values, const QSet<QString>& keepLocal, const QSet<QString>& leave = {});

// Once a parent and its children went up: each marked sent where unchanged
// since read (push_mark); the parent only when all its children were, else
// kept unsent. The local ids of the children left unsent; the parent's mark in `parentMarked`.
[[nodiscard]] QSet<QString> markSent(sql::Connection& local, const ChildTable& table, const SyncRow& parent,
                                     const std::vector<SyncRow>& children, bool* parentMarked);

}  // namespace child_tables
}  // namespace orvo
