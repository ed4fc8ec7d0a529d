// Contact groups (`groups`, own integer ids, the server's in `remote_id`)
// through the one engine: guarded push, per-field merge with conflict
// records, the unsent fields kept over a pull. A group is one row by its name
// on every device (the server's names are unique), so a rename stays one
// group. Its hook, the coach: it crosses as the contact's own id (the
// server's key too); a coach not on the server is sent first, unless the
// group is sent for that very contact (a coach in their own group), when the
// group goes without its coach and sends it with its next push; a coach a
// pulled group names that is not here is fetched and kept either way.
// Blocking, on the sync worker.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <QSet>

namespace orvo {

class GroupSyncService : public BaseSyncService {
    Q_OBJECT
public:
    // `contacts` sends and fetches coaches (none: coaches are neither sent nor fetched from here).
    GroupSyncService(AppDatabase& db, BaseSyncService* contacts);

    // Sends one local group (true when the server has it now); without
    // `pushCoach` a coach not on the server yet waits for the group's next push.
    bool pushSingleGroup(qint64 localId, bool pushCoach = true);
    // Stores the server's group `remoteId` (true when it is here now).
    bool pullSingleGroup(qint64 remoteId);

private:
    friend struct GroupCoach;
    BaseSyncService* contacts_;
    bool pushCoach_ = true;
    QSet<qint64> fetching_;        // server ids of groups being fetched
    QSet<QString> fetchingCoach_;  // coaches being fetched
};

}  // namespace orvo
