// Student notes between the local `student_notes` table (own ids, the
// server's in `remote_id`) and `public.student_notes`, attachments as the
// three stored texts. They use the engine's tenant connection like every
// other table. A pulled note replaces the local one only when its change
// (the later of its update and deletion) is after the local note's; a note
// whose student is not here has the student fetched first, else it waits for
// a later run with the change-mark cursor before it. A sent note has its
// student sent first. A first insert reserves the server id and stores it
// here before the insert, so a lost acknowledgement re-sends the same row.
// Blocking, on the sync worker.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/connection>

namespace orvo {

class PostgresStudentNotesSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    static constexpr int kPushLimit = 1000;

    explicit PostgresStudentNotesSyncService(AppDatabase& db);
    ~PostgresStudentNotesSyncService() override;

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // False when the note waits for a later run (its student is not here).
    bool _applyRemoteNote(const pqxx::row& row);
    // False when the note stays unsent (its student could not be sent).
    bool _pushNoteToRemote(pqxx::connection& remote, const SyncRow& note);
};

}  // namespace orvo
