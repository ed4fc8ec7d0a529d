// Scheduled orders between the local `order_events` table (own integer ids,
// the server's id in `remote_id`) and `public.order_events`. The customer is
// the contact's own id on both sides; the links to the order an order was
// postponed from cross as local ids here and server ids there, a linked
// order not yet on the server being sent first (a chain of links ends where
// it comes back on itself). The pull keeps a local change not yet pushed
// when it is as new or newer; the push sends deletions, and a new order gets
// its server id reserved and stored before the insert, so a lost
// acknowledgement re-sends the same row. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <QSet>

#include <pqxx/connection>

namespace orvo {

class PostgresOrderEventSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresOrderEventSyncService(AppDatabase& db);

    // Sends one local order event on a connection of its own; leaves `is_pushed` alone.
    // False when the row is missing or already being sent further up a chain.
    bool pushSingleOrderEvent(qint64 localId);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // Stores one pulled row (select-list order); false when a newer local change was kept.
    // Stores one pulled order; the reason it cannot yet (its customer is not here), or none.
    std::optional<QString> _applyRemoteOrderEvent(const pqxx::row& row);
    // Sends one row; none when nothing needed sending.
    std::optional<qint64> _pushOrderEventToRemote(pqxx::connection& remote, const SyncRow& order);
    [[nodiscard]] QVariant remoteLink(const QVariant& localLink);
    [[nodiscard]] QVariant localLink(const QVariant& remoteLink) const;

    // Orders being sent: a link back to one of them is sent without waiting.
    QSet<qint64> inFlight_;
};

}  // namespace orvo
