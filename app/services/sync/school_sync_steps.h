// The school record syncs registered under their run keys ("student_groups",
// "students", "student_notes", "attendance", "attendance_events"), and the student links the task and
// subscription syncs use to send or fetch one student.
#pragma once

#include "app/services/sync/postgres_task_sync_service.h"

#include <functional>

namespace orvo {

class AppDatabase;
class SyncServiceRegistry;

void addSchoolSyncSteps(SyncServiceRegistry& registry);

// Each call makes a short-lived student sync over `db` (the run's database object).
[[nodiscard]] PostgresTaskSyncService::StudentLinks schoolStudentLinks(AppDatabase& db);

}  // namespace orvo
