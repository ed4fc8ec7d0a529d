// The documents of this file a push held back (table "sync_holds"): the sync
// writes a hold with its reason when it leaves a document unsent for a limit
// shared with other devices' documents, and lifts it once the document went
// up; the document's page shows it. Works on the connection it is given, on
// that connection's thread.
#pragma once

#include "base/sqlite/connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

class SyncHoldQueries {
public:
    explicit SyncHoldQueries(sql::Connection& c) : c_(c) {}

    void hold(const QString& table, const QString& rowId, const QString& reason, qint64 at);
    void release(const QString& table, const QString& rowId);
    // The ids of the held rows of `table`.
    [[nodiscard]] QStringList rows(const QString& table) const;
    // Why the row is held, or none.
    [[nodiscard]] std::optional<QString> reason(const QString& table, const QString& rowId) const;
    // Marks the held document `rowId` of "invoices" as a sales order that lost
    // the quotation of server id `quotation` to another device's order.
    void markLostClaim(const QString& rowId, qint64 quotation);
    // The quotation's server id when the document lost it so; none otherwise.
    [[nodiscard]] std::optional<qint64> lostClaim(const QString& rowId) const;
    // Whether the held document `rowId` of "invoices" is a subscription's
    // renewal (held because its period was renewed on another device first).
    [[nodiscard]] bool heldRenewal(const QString& rowId) const;

private:
    sql::Connection& c_;
};

}  // namespace orvo
