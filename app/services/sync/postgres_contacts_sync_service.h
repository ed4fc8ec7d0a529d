// Contacts between the local `contacts` table and `public.contacts`: the
// engine's pull and push with a statement of its own (created_at sent only
// when known, never overwritten), the group reference translated between
// local group ids and the server's (the group pushed first, a missing one
// fetched), and the clash hook that asks the user about a phone number or
// username another contact holds on the server. Only contacts changed here
// are pushed; ids are aligned before each run. Blocking, on the sync worker
// like its base; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"
#include "app/services/sync/sync_conflict_records.h"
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

    [[nodiscard]] std::optional<QList<ChildKeyRef>> uuidSyncChildFkRefs() const override;

    [[nodiscard]] PushStatement buildContactPush(const SyncRow& row, const SyncRow& foreignKeys);
    [[nodiscard]] PushErrorAction _handleContactPushError(pqxx::connection& remote, const SyncRow& row,
                                                          const std::exception& error);

private:
    [[nodiscard]] static SyncTableConfig makeConfig(PostgresContactsSyncService* self);
    [[nodiscard]] std::optional<SyncRow> mapPulledGroup(const SyncRow& row);
    // False when the answer cannot be carried out (the row stays unsent and
    // the clash is asked again).
    // Whether a live pupil names the contact as its parent or its own contact,
    // here or on the server.
    [[nodiscard]] bool hasPupil(pqxx::connection& remote, const QVariant& contactId);
    [[nodiscard]] bool applyResolution(pqxx::connection& remote, const SyncRow& row, const QVariant& remoteId,
                         const ContactConflictResolutionResult& result, const std::optional<QString>& phone,
                         const std::optional<QString>& username);

    SyncClashResolver resolver_;
    GroupLinks groupLinks_;
};

}  // namespace orvo
