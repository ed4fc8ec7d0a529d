// Contact groups between the local `groups` table (own integer ids, the
// server's id kept in `remote_id`) and `public.groups` (unique by name). The
// pull reads the server's change marks and keeps a local edit not yet pushed
// when it is as new or newer; the push writes a known group by its server
// id (a rename stays one group) and a new one by name, in chunks of five.
// The coach crosses as the contact's id, which is the server's own key: a
// coach not on the server is pushed first, one missing here is fetched.
// Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <QSet>

#include <pqxx/connection>

namespace orvo {

class BaseSyncService;

class PostgresGroupSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    static constexpr int kPushChunk = 5;

    PostgresGroupSyncService(AppDatabase& db, BaseSyncService* contactsSyncService);

    // Sends one local group (true when the server has it now). Without
    // `pushCoach` a coach not on the server yet is not pushed from here: the
    // group goes without it and stays unsent, so the next push sends it whole.
    bool pushSingleGroup(qint64 localId, bool pushCoach = true);
    // Stores one remote group by its server id (true when it is here now).
    bool pullSingleGroup(qint64 remoteId);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    struct Sent {
        std::optional<qint64> remoteId;
        bool complete = false;  // false: sent without its coach
    };
    // Stores one pulled row (select-list order); false when a newer local edit was kept.
    bool applyRemoteGroup(const pqxx::row& row);
    [[nodiscard]] std::optional<QString> localCoach(const QVariant& remoteCoach);
    [[nodiscard]] std::optional<QString> remoteCoach(pqxx::connection& remote, const QString& groupName,
                                                     const QVariant& localCoach);
    Sent sendGroup(pqxx::connection& remote, const SyncRow& group);
    void markSent(const SyncRow& group, const Sent& sent);

    BaseSyncService* contacts_;
    // Groups being sent (a coach's own group reference leads back here).
    QSet<qint64> inFlight_;
    bool pushCoach_ = true;
    QSet<qint64> fetching_;  // remote ids of groups being fetched
};

}  // namespace orvo
