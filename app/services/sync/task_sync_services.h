// Tasks (`tasks`) and their contact links (`task_contacts`) through the one
// engine, both keyed on the server by integer ids (integer_server_ids maps
// them): guarded push, per-field merge with conflict records, the unsent
// fields kept over a pull. A task's calendar and assigned pupil are pulled
// and sent first; one whose calendar or pupil cannot reach the server waits
// unsent. What a task needs beyond that, as its hook: the original,
// postponed-from and series-parent tasks are ids kept as decimal text (local
// ids here, server ids there, no reference the file or the server checks),
// so they travel as the referenced task's server id, which every new task
// holds before any push; a pulled task naming one not here yet is stored
// without it and noted, and the note is settled once the pull has stored the
// rest (tasks naming each other arrive in the same run). A series key that
// names no task (a creation's microsecond stamp) travels as it is. A link is one row
// by its task and contact on every device (the server's pair is unique); it
// waits for its task and its contact. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/base_sync_service.h"

#include <memory>

namespace orvo {

class CalendarSyncService;
class CatalogueSyncServices;
class StudentSyncService;

class TaskSyncService : public BaseSyncService {
    Q_OBJECT
public:
    // Where a pulled task's references to other tasks wait to be settled (sync_parked_rows).
    static constexpr const char* kWaitingReferences = "task_references";

    explicit TaskSyncService(AppDatabase& db);
    ~TaskSyncService() override;

    // Calendars and pupils first, then the tasks, then the references between tasks.
    void pull() override;

private:
    [[nodiscard]] BaseSyncService* serviceFor(const QString& entityKey);
    // Noted references whose tasks are here now take their local ids.
    void settleWaitingReferences();

    std::unique_ptr<CalendarSyncService> calendars_;
    std::unique_ptr<StudentSyncService> students_;
};

class TaskContactSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit TaskContactSyncService(AppDatabase& db);
    ~TaskContactSyncService() override;

private:
    [[nodiscard]] BaseSyncService* serviceFor(const QString& entityKey);

    std::unique_ptr<TaskSyncService> tasks_;
    std::unique_ptr<CatalogueSyncServices> catalogue_;
};

}  // namespace orvo
