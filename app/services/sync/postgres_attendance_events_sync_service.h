// Attendance events between the local `attendance_events` table (own ids,
// the server's in `remote_id`) and `public.attendance_events`. Calendar days
// (`event_date`, recurrence start and end) travel as "2025-03-05" from the
// local day and are read back as that day's local midnight; times and
// deletions travel as UTC instants. Newer wins: a local change not yet sent
// is kept when it is as new as the server's or newer. A first insert reserves
// the server id and stores it here before the insert, so a lost
// acknowledgement re-sends the same row. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/connection>

#include <functional>

namespace orvo {

class PostgresAttendanceEventsSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresAttendanceEventsSyncService(AppDatabase& db);
    ~PostgresAttendanceEventsSyncService() override;

    // Called after each event's server write, before its local mark (tests lose the acknowledgement here).
    static void setAfterRemoteWriteForTesting(std::function<void(qint64 localId)> hook);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    void _upsertLocalEvent(const pqxx::row& row);
    void _pushEvent(pqxx::connection& remote, const SyncRow& event);
};

}  // namespace orvo
