// One document whose lines this device and another both changed, met at the
// pull: the document and its lines are one edit, and the later whole edit
// stands on every device. Where the one made here lost, what it added goes
// (its new lines, the stock they moved here, its record of unsent changes)
// before the server's document is stored; either way the lines that lost are
// kept in a conflict record, here at once and on the server after the pull.
// Sync worker only; works on the run's local connection.
#pragma once

#include "app/services/sync/child_tables.h"
#include "app/services/sync/sync_conflict_store.h"

#include <QString>

#include <vector>

#include <pqxx/connection>
#include <pqxx/row>

namespace orvo {

class LinesClash {
public:
    // `lineNames`: the local columns of a pulled line, one after its server id in its row.
    LinesClash(sql::Connection& local, const child_tables::ChildTable& table, QStringList lineNames);

    // The live lines of a local document, as the record shows them ("Box × 3, Tea × 1").
    [[nodiscard]] QString localLines(qint64 documentId) const;
    // The same of the server's lines as pulled.
    [[nodiscard]] QString pulledLines(const std::vector<pqxx::row>& lines) const;

    // The edit here lost to the server's: its new lines and their stock go, and
    // its changes are no longer unsent. What it showed is returned for the record.
    [[nodiscard]] QString dropLostEdit(qint64 documentId);

    // A record of lines that met: kept here and, once the pull is done, on the server.
    void record(qint64 documentId, qint64 serverId, const child_tables::LocalParent& here, const QString& mine,
                const QString& theirs);
    // The records of this pull go to the server in one transaction.
    void sendRecords(pqxx::connection& remote);

private:
    sql::Connection& local_;
    const child_tables::ChildTable& table_;
    QStringList lineNames_;
    std::vector<SyncConflict> unsent_;
};

}  // namespace orvo
