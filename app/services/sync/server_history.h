// Which history of the business's server this file's pull cursors and push
// marks were taken on. A promoted replica or a restored backup is the same
// server name with another past: rows this device holds as sent may be gone,
// its integer server ids may be handed out again, and its cursors (server
// transaction ids) may lie past the new server's counter. The history is the
// cluster's system identifier and timeline, the database's own object ids
// (a dump restored makes them anew) and an epoch row the server keeps
// (public.sync_history, app/services/remote/sql/31_server_history.sql),
// which a device renews when it finds data lost
// under an unchanged identity, so every other device re-checks too. Checked
// at a run's first connection, on the run's worker thread; stateless.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <pqxx/connection>

namespace orvo {

class AppDatabase;

class ServerHistory {
public:
    // The `sync_states` row that records the history of the file's cursors and marks.
    static inline const QString kEntity = QStringLiteral("server_history");
    // Rows held as sent are asked for in batches of this many ids.
    static constexpr int kBatchSize = 1000;
    // How far every id sequence jumps on a new history: more ids than a lost
    // stretch of history (a replica's lag, the days since a backup) hands out.
    static constexpr qint64 kIdGap = 1000000;

    // What a change of history made this device do.
    struct Reconciled {
        QString why;             // in the log's words
        long long sales = 0;     // documents the server no longer had, sent again
        long long others = 0;    // other rows the server no longer had, sent again
        long long sequences = 0; // server id sequences moved past the ids held here
        QStringList tables;      // where rows were sent again
    };

    // The server's history ("<system id>/<timeline>/<database oid>/<history
    // table oid>/<epoch>", public.orvo_history()); where the account's schema
    // lacks it, made when this session may (its owner), else nullopt.
    [[nodiscard]] static std::optional<QString> read(pqxx::connection& remote);
    // The server's transaction counter (the next id it hands out).
    [[nodiscard]] static qint64 counter(pqxx::connection& remote);

    // Compares the server with what the file recorded. On a change: moves the
    // server's id sequences past every id held here and by kIdGap (once per
    // history, whichever device comes first), marks unsent every row
    // held as sent that the server lacks (by id, in batches), forgets the
    // cursors and push marks of the old history (the next pull starts over),
    // and records the new one. A file without a record takes the server's,
    // unless its cursors lie past the server's counter. Nothing when unchanged.
    static std::optional<Reconciled> check(AppDatabase& db, pqxx::connection& remote);

    // What the log says of it.
    [[nodiscard]] static QString noticeText(const Reconciled& reconciled);
    // What the user is told, once: kept in the file by check() until taken.
    struct Notice {
        long long sales = 0;   // sent again
        long long others = 0;  // other rows sent again
        bool operator==(const Notice&) const = default;
    };
    [[nodiscard]] static std::optional<Notice> takeNotice(AppDatabase& db);
};

}  // namespace orvo
