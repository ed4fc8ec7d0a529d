// The school records' table syncs through the one engine: classes
// (`student_groups`), students and their daily attendance
// (`student_attendance`) and notes, all keyed on the server by integer ids
// (integer_server_ids maps them). Each is a declared table: guarded push,
// per-field merge with conflict records, the unsent fields kept over a pull.
// What a student needs beyond that, as its hooks: its contacts and class are
// pulled first (a student made on another device names them), a photo text
// the server sends empty leaves the photo here, and a row the server holds
// without dates never replaces the one here; a class deleted on one device
// while another moved a student into it comes back. An attendance record is one row
// by its student and day on every device (a record made offline for a day
// the server has live takes that row); its day travels as a calendar date.
// Blocking, on the sync worker.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <functional>
#include <memory>

namespace orvo {

class CatalogueSyncServices;

class StudentGroupSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit StudentGroupSyncService(AppDatabase& db);
};

class StudentSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit StudentSyncService(AppDatabase& db);
    ~StudentSyncService() override;

    void pull() override;
    // Sends the local student `localId` with its class and contacts; "Student
    // not found: <id>" and nothing else when there is none. Callers re-read
    // `remote_id` to learn whether it arrived.
    void pushSingleStudent(qint64 localId);
    // Fetches and stores the server's student `remoteId`; false when the server
    // lacks it. Throws when the server has it but it cannot be stored here yet.
    bool syncSingleStudentByRemoteId(qint64 remoteId);

    // Tests: called once a push batch is on the server, before it is marked here.
    static void setAfterRemoteWriteForTesting(std::function<void()> hook);

protected:
    void checkpoint(Checkpoint point, int count, pqxx::connection& remote) override;

private:
    [[nodiscard]] BaseSyncService* serviceFor(const QString& entityKey);
    // Undeletes each sent class that still holds a live student; how many.
    int reviveClassesWithStudents();

    std::unique_ptr<CatalogueSyncServices> catalogue_;
    std::unique_ptr<StudentGroupSyncService> groups_;
};

// A pupil's dated notes with their attachments (three stored texts).
class StudentNotesSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit StudentNotesSyncService(AppDatabase& db);
    ~StudentNotesSyncService() override;

    // A note made on another device names its pupil: the pupils come first.
    void pull() override;

private:
    [[nodiscard]] StudentSyncService& students();

    std::unique_ptr<StudentSyncService> students_;
};

class AttendanceSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit AttendanceSyncService(AppDatabase& db);
    ~AttendanceSyncService() override;

    // A record made on another device names its pupil: the pupils come first.
    void pull() override;

    // "2025-03-05": the calendar day of a stored local date-time (years below 1000 keep four digits).
    [[nodiscard]] static QVariant dayText(const QVariant& local);
    // A server day ("2025-03-05", or a date-time) as the local midnight of that day.
    [[nodiscard]] static std::optional<QDateTime> dayFromRemote(const QVariant& remote);

private:
    [[nodiscard]] StudentSyncService& students();

    std::unique_ptr<StudentSyncService> students_;
};

}  // namespace orvo
