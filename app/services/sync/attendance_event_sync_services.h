// The event attendance page's tables through the one engine: events
// (`attendance_events`), their subjects (`attendance_subjects`: a pupil, a
// class, a contact group, a subscription or a contact), the links between
// the two (`event_subject_links`) and the records taken
// (`attendance_records`), all keyed on the server by integer ids
// (integer_server_ids maps them). Each is a declared table: guarded push,
// per-field merge with conflict records, the unsent fields kept over a pull.
// Their hooks, beyond the engine: calendar days (an event's days, a link's
// starting day, a record's day) travel as dates and are the local midnight
// here; a link is one row by its event and subject, a record one row by its
// event, subject and day, on every device (one made offline for a pair or day
// the server has live takes that row); a subject's pupils are pulled first, a
// contact named by an older account's number is found by it, and a server
// row without a type or flags reads as the page's defaults.
// Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <functional>
#include <memory>

namespace orvo {

class CatalogueSyncServices;
class StudentGroupSyncService;
class StudentSyncService;

class AttendanceEventSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit AttendanceEventSyncService(AppDatabase& db);

    // Tests: called once a push batch of events is on the server, before it is marked here.
    static void setAfterRemoteWriteForTesting(std::function<void()> hook);

protected:
    void checkpoint(Checkpoint point, int count, pqxx::connection& remote) override;
};

class AttendanceSubjectSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit AttendanceSubjectSyncService(AppDatabase& db);
    ~AttendanceSubjectSyncService() override;

    // A subject made on another device names its pupil or class: they come first.
    void pull() override;

private:
    [[nodiscard]] BaseSyncService* serviceFor(const QString& entityKey);

    std::unique_ptr<StudentSyncService> students_;
    std::unique_ptr<StudentGroupSyncService> classes_;
    std::unique_ptr<CatalogueSyncServices> catalogue_;
};

// Links and records name an event and a subject, sent first when not on the
// server: the services of those two, made at first use.
class AttendanceParents {
public:
    [[nodiscard]] BaseSyncService* serviceFor(AppDatabase& db, const QString& entityKey);

private:
    std::unique_ptr<AttendanceEventSyncService> events_;
    std::unique_ptr<AttendanceSubjectSyncService> subjects_;
};

class EventSubjectLinkSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit EventSubjectLinkSyncService(AppDatabase& db);
    ~EventSubjectLinkSyncService() override;

private:
    AttendanceParents parents_;
};

class AttendanceRecordSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit AttendanceRecordSyncService(AppDatabase& db);
    ~AttendanceRecordSyncService() override;

private:
    AttendanceParents parents_;
};

// One run of the four, each pulled then pushed, the referenced ones first.
void syncAttendanceEvents(AppDatabase& db);

}  // namespace orvo
