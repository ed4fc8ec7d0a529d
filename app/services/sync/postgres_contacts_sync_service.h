// Contacts between the local `contacts` table and `public.contacts`: the
// engine's pull and push (created_at sent only when known), the group
// reference translated between local group ids and the server's (the group
// pushed first, a missing one fetched), and the engine's clash rule for a
// phone number or username another contact holds on the server, with its
// Keep Both. Only contacts changed here are pushed; ids are aligned before
// each run. Blocking, on the sync worker like its base; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_step.h"

namespace orvo {

class PostgresContactsSyncService : public BaseSyncService {
    Q_OBJECT
public:
    // What the group sync offers the contacts: push a local group (true when
    // it reached the server), fetch a remote group by its server id.
    struct GroupLinks {
        std::function<bool(qint64 localGroupId)> pushGroup;
        std::function<bool(qint64 remoteGroupId)> fetchGroup;
    };

    PostgresContactsSyncService(AppDatabase& db, ServiceResolver getSyncServiceForEntity,
                                SyncClashResolver contactConflictResolver);

    void setGroupLinks(GroupLinks links) { groupLinks_ = std::move(links); }

    [[nodiscard]] PushStatement buildContactPush(const SyncRow& row, const SyncRow& foreignKeys);
    [[nodiscard]] PushErrorAction _handleContactPushError(pqxx::connection& remote, const SyncRow& row,
                                                          const std::exception& error);

private:
    [[nodiscard]] static SyncTableConfig makeConfig(PostgresContactsSyncService* self);
    [[nodiscard]] static UniqueClashRule clashRule(PostgresContactsSyncService* self);
    [[nodiscard]] std::optional<SyncRow> mapPulledGroup(const SyncRow& row);
    // Whether a live pupil names the contact as its parent or its own contact,
    // here or on the server.
    [[nodiscard]] bool hasPupil(pqxx::connection& remote, const QVariant& contactId);
    // Keep Both: the clashing values leave one of the two contacts (skip when neither may give them up).
    [[nodiscard]] PushErrorAction keepBoth(pqxx::connection& remote, const SyncRow& row, const QVariant& remoteId);

    GroupLinks groupLinks_;
};

}  // namespace orvo
