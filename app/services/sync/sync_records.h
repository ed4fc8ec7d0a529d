// The records a declared sync service hands its base class: which remote and
// local table it moves, which columns, and the hooks that change the generic
// behaviour. Built once by a service's constructor and never changed after.
// Hooks run on the sync worker's thread, inside the run that calls them.
#pragma once

#include "base/sqlite/sql_value.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>

#include <pqxx/connection>
#include <pqxx/transaction_base>

namespace orvo {

namespace sql {
struct TableInfo;
}

// One row as the engine passes it around: local column name -> value. Values
// are QDateTime (UTC), qint64, bool, double, QByteArray or QString; an
// invalid QVariant is NULL.
using SyncRow = QVariantMap;

struct SyncColumn {
    QString remote;
    QString local;
};

enum class PushErrorAction { skip, retry, fail };
enum class SyncOperation { push, pull };

// "PushErrorAction.skip", "SyncOperation.pull".
[[nodiscard]] QString toString(PushErrorAction action);
[[nodiscard]] QString toString(SyncOperation operation);

// What a push statement builder returns: `sql` "" sends nothing; no `pushId`
// leaves the row unmarked.
struct PushStatement {
    QString sql;
    QVariantList params;
    std::optional<QVariant> pushId;
    // `params` hold one value per configured column, in their order (the
    // generic statement and its variations): the engine may send the row its
    // own guarded way instead of `sql`.
    bool generic = false;
    // Remote columns an update of an existing row leaves as the server has them.
    QStringList keepOnUpdate;
    // Local columns sent empty because their value cannot go yet (a reference
    // not on the server): the row goes unmarked and they stay to be sent.
    QStringList heldBack;
};

struct ForeignKeyRef {
    QString entityName;
    std::optional<QString> fkEntityKey;
    QString fkTableName;
    std::function<QVariant(const SyncRow& referenced)> getId;
    std::function<bool(const QVariant& id)> pushEntity;
    std::function<std::optional<SyncRow>(const QVariant& id)> tableQuery;
    // A referenced row not on the server yet: the row goes without the
    // reference (never its local id), unmarked, the reference held back to be
    // sent by a later push.
    bool heldBackUntilSent = false;
};

// Columns named once each, local names travelling under their own name
// unless given as "remote=local".
[[nodiscard]] inline QList<SyncColumn> syncColumns(std::initializer_list<const char*> names)
{
    QList<SyncColumn> out;
    for (const char* name : names) {
        const QString text = QString::fromLatin1(name);
        const int at = text.indexOf(QLatin1Char('='));
        out << (at < 0 ? SyncColumn{text, text} : SyncColumn{text.left(at), text.mid(at + 1)});
    }
    return out;
}

// A reference to the rows of `entity` by the local column `key`.
[[nodiscard]] inline ForeignKeyRef foreignKeyRef(const char* entity, const char* key)
{
    ForeignKeyRef ref;
    ref.entityName = QString::fromLatin1(entity);
    ref.fkEntityKey = QString::fromLatin1(key);
    return ref;
}

// A local child column that holds a parent's `id`.
struct ChildKeyRef {
    QString column;
    QString table;
};

// Child columns named "table.column" each.
[[nodiscard]] inline QList<ChildKeyRef> childKeys(std::initializer_list<const char*> names)
{
    QList<ChildKeyRef> out;
    for (const char* name : names) {
        const QString text = QString::fromLatin1(name);
        const int dot = text.indexOf(QLatin1Char('.'));
        out << ChildKeyRef{text.mid(dot + 1), text.left(dot)};
    }
    return out;
}

// A remote row with a former integer key.
struct UuidSyncPair {
    QString cloudUuid;
    qint64 oldIdInt = 0;
};

// A value the server keeps unique across rows (a barcode, a phone number).
// When the server refuses a row's push for one, the engine finds the other
// server row holding it, asks the run's clash resolver the table's question
// and applies the answer's revisions; the row stays unsent and goes with them
// the next run. Columns are named alike on both sides.
using ClashResolver = std::function<std::optional<QVariantMap>(const QVariantMap& question)>;

struct UniqueClashRule {
    // The answer's text at `answerKey` written into `column` of the local row,
    // or of the other (server) row, when the answer's resolution is one of
    // `resolutions`. A blank text revises nothing, except under a resolution of
    // `blankClears`: that one says the value changed, so a blank was emptied.
    struct Revision {
        QString answerKey;
        bool onServer = false;
        QString column;
        QStringList resolutions;
        QStringList blankClears;
    };
    using Question = std::function<std::optional<QVariantMap>(const SyncRow& row, const QString& column,
                                                              const SyncRow& other)>;
    using KeepBoth = std::function<PushErrorAction(pqxx::connection& remote, const SyncRow& row,
                                                   const QString& column, const SyncRow& other)>;

    // Looked up on the server's other rows in this order: the first holding the row's value clashed.
    QStringList columns;
    // The other row's columns the question reads (its id first).
    QStringList shown;
    // What the resolver is asked; none when there is nothing to ask about (the row gone here).
    Question question;
    QList<Revision> revisions;
    // The answer "keepBoth", after its revisions: what the table does for it.
    KeepBoth keepBoth;
};

struct SyncTableConfig {
    using PushSqlBuilder = std::function<PushStatement(const SyncRow& row, const SyncRow& foreignKeys)>;
    using AfterPush = std::function<void(const QVariant& pushId)>;
    using PushErrorHook = std::function<std::optional<PushErrorAction>(
        pqxx::connection& remote, const SyncRow& row, const std::exception& error, const QString& stackTrace)>;
    using RowMapper = std::function<std::optional<SyncRow>(const SyncRow& row)>;

    QString remoteTable;
    const sql::TableInfo* localTable = nullptr;
    QString localTableName;
    QList<SyncColumn> columns;
    PushSqlBuilder buildPushSql;
    AfterPush afterPush;
    // Ordered by column name, so every run resolves references in one order.
    std::map<QString, ForeignKeyRef> foreignKeys;
    std::optional<QSet<QString>> dateColumns;
    std::optional<QSet<QString>> base64Columns;
    PushErrorHook onPushRecordError;
    RowMapper mapRemoteRow;
    std::optional<QStringList> uuidMatchColumns;
    std::optional<QStringList> localConflictColumns;
    std::optional<QVariantMap> pushDefaults;
    // Local columns that never travel but that `mapRemoteRow` sets on a
    // pulled row: stored with it.
    std::optional<QStringList> pulledLocalColumns;
    // Local flag columns reset to 0 when a row is marked pushed.
    std::optional<QStringList> clearedAfterPush;
    // A push sends only rows changed here (is_pushed = 0), never a pulled copy
    // changed since the last push: sent back, it would undo a later change
    // made on the server (a clash repair among them).
    bool pushesUnsentOnly = false;
    // pullThenPush aligns local ids with the server's UUIDs first (best effort).
    bool alignsIdsFirst = false;
    // Run before a push reads its rows (`only`: the one row pushSingle sends):
    // a table keyed on the server by its own integer ids gives each new row
    // its server id here, once, before it goes.
    std::function<void(const std::optional<QVariant>& only)> beforePush;
    // The local row id of a server row id, where the two differ (a table keyed
    // by integer server ids); none for a row not here. Unset: the same id.
    std::function<std::optional<QString>(const QString& serverId)> localRowId;
    // Indexes a pull into an empty table keeps while it fills the table (its
    // hooks look rows up by them); the other plain ones are built at the end.
    std::optional<QSet<QString>> keptWhilePulling;
    // A server row's values in the form the local row keeps them (a calendar
    // day as its local midnight), for the merge's comparison of the two.
    std::function<SyncRow(SyncRow)> serverValuesAsLocal;
    std::optional<UniqueClashRule> uniqueClash;
    // Columns sent only when known (else the server's default fills them on
    // an insert: a creation stamp); a row without the value goes by a
    // statement of its own, whose update leaves them as the server has them.
    QStringList insertOnlyColumns;
    // Local columns of other tables holding this table's ids: they follow a
    // row whose id the alignment changes.
    QList<ChildKeyRef> childKeys;
    // Text columns whose blank value goes as none (a unique barcode left empty).
    QStringList blankAsNone;
    // Local columns that hold one value between them (a note's attachment
    // names, contents and types, paired by position): a change of one is a
    // change of all, and where the two sides meet one side's values go whole.
    QList<QStringList> mergedTogether;
    // Remote column -> local flag: an update leaves the column as the server
    // has it unless the row's flag is set (stock, unless counted here).
    std::map<QString, QString> keptOnUpdateUnless;
    // A row whose deletion lost to a later edit comes back whole: what its
    // deletion took with it (rows deleted in the same stroke, by its stamp)
    // comes back too. On the server, inside the merge's transaction, before
    // the row itself is brought back: `deletedAt` the stamp of a deletion made
    // here (server form), none for one the server holds (the row's own
    // deleted_at); here, for a deletion made here, `deletedAt` its local stamp.
    std::function<void(pqxx::transaction_base& tx, const std::string& serverId,
                       const std::optional<std::string>& deletedAt)>
        revivedOnServer;
    std::function<void(const QString& localId, const sql::SqlValue& deletedAt)> revivedHere;
};

}  // namespace orvo
