// Daily student attendance between the local `student_attendance` table
// (own ids, the server's in `remote_id`) and `public.student_attendance`.
// The day travels as a calendar date ("2025-03-05" from the local day, read
// back as that day's local midnight); check-in, check-out and deletion
// times travel as UTC instants. A pulled record whose student is not here
// has the student fetched first, else it waits for a later run with the
// change-mark cursor before it; a local change not yet sent is kept when it
// is as new as the server's row or newer. A sent record has its student sent
// first and takes over the server's live record of the same student and day
// instead of making a second; a first insert reserves the server id and
// stores it here before the insert, so a lost acknowledgement re-sends the
// same row. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/connection>

namespace orvo {

class PostgresAttendanceSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresAttendanceSyncService(AppDatabase& db);
    ~PostgresAttendanceSyncService() override;

    // "2025-03-05": the calendar day of a stored local date-time (years below 1000 keep four digits).
    [[nodiscard]] static QVariant dayText(const QVariant& local);
    // A server day ("2025-03-05", or a date-time) as the local midnight of that day.
    [[nodiscard]] static std::optional<QDateTime> dayFromRemote(const QVariant& remote);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // False when the record waits for a later run (its student is not here).
    bool _upsertLocalAttendance(const pqxx::row& row);
    // False when the record stays unsent (its student could not be sent).
    bool _pushAttendanceRecord(pqxx::connection& remote, const SyncRow& record);
};

}  // namespace orvo
