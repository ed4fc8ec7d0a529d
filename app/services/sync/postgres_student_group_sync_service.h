// Classes between the local `student_groups` table (own ids, the server's in
// `remote_id`) and `public.student_groups`. The pull reads by the change-mark
// cursor, which stays put while a row fails; a local change not yet sent is
// kept when it is as new as the server's row or newer, and a server row
// without dates never replaces a local one. A class sent for the first time
// adopts the server row of the same name, or a reserved server id, stored
// here before the insert. Images travel as Base64. Blocking, on the sync
// worker; the student sync makes short-lived ones for single classes.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/connection>

namespace orvo {

class PostgresStudentGroupSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresStudentGroupSyncService(AppDatabase& db);
    ~PostgresStudentGroupSyncService() override;

    // Fetches and stores the server's class `remoteId` (a warning when the server lacks it).
    void syncSingleGroupByRemoteId(qint64 remoteId);
    // Sends the local class `localId`; afterwards its `remote_id` tells whether it arrived.
    void pushSingleGroup(qint64 localId);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // False when the row could not be stored (it waits for a later run).
    bool _applyRemoteGroup(const pqxx::row& row);
    void _pushGroupToRemote(pqxx::connection& remote, const SyncRow& group);
};

}  // namespace orvo
