// Students between the local `students` table (own ids, the server's in
// `remote_id`, its decimal text in `student_id`) and `public.students`.
// Photos travel as Base64, the class through the classes' `remote_id`, the
// two contacts by the id both sides share. A pulled student whose contact is
// only on the server has the contact fetched first; one that still lacks it
// waits for a later run, and the change-mark cursor stays before it. A sent
// student has its class and contacts sent first; one whose class or contact
// cannot reach the server stays unsent. A local change not yet sent is kept
// when it is as new as the server's row or newer; a server row without dates
// never replaces a local one. A first insert reserves the server id and
// stores it here before the insert, so a lost acknowledgement re-sends the
// same row. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/connection>

namespace orvo {

class CatalogueSyncServices;

class PostgresStudentSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresStudentSyncService(AppDatabase& db);
    ~PostgresStudentSyncService() override;

    // Sends the local student `localId` with its class and contacts; "Student
    // not found: <id>" and nothing else when there is none. Callers re-read
    // `remote_id` to learn whether it arrived. Throws what the server refused.
    void pushSingleStudent(qint64 localId);
    // Fetches and stores the server's student `remoteId` (a warning when the server lacks it);
    // true when the server has it, stored here or not storable yet.
    bool syncSingleStudentByRemoteId(qint64 remoteId);

    // Tests: called after a student's remote write, before its local mark.
    static void setAfterRemoteWriteForTesting(std::function<void(qint64 localId)> hook);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // False when the row waits for a later run (a contact that is not here).
    bool _applyRemoteStudent(const pqxx::row& row);
    // False when the student stays unsent (its class or a contact could not be sent).
    bool _pushStudentToRemote(pqxx::connection& remote, const SyncRow& student);
    [[nodiscard]] QVariant localGroup(const QVariant& remoteGroupId);
    // None when the student must wait; an empty value for no contact.
    [[nodiscard]] std::optional<QVariant> localContact(const QVariant& remoteValue);
    [[nodiscard]] std::optional<QVariant> remoteGroup(const QVariant& localGroupId, const QString& name);
    [[nodiscard]] std::optional<QVariant> remoteContact(pqxx::connection& remote, const QVariant& localContactId);
    CatalogueSyncServices& catalogue();

    std::unique_ptr<CatalogueSyncServices> catalogue_;
    // Why the last student left unsent waits, for the progress line.
    QString waitReason_;
};

}  // namespace orvo
