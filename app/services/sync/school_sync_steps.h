// The school record syncs registered under their run keys ("student_groups",
// "students", "student_notes", "attendance", "attendance_events"), and the
// student links the subscription sync uses to send or fetch one student.
#pragma once

#include <QtGlobal>

#include <functional>

namespace orvo {

class AppDatabase;
class SyncServiceRegistry;

void addSchoolSyncSteps(SyncServiceRegistry& registry);

struct StudentLinks {
    std::function<void(qint64 localId)> pushSingle;
    std::function<bool(qint64 remoteId)> fetchSingle;  // true when the server has it
};

// Each call makes a short-lived student sync over `db` (the run's database object).
[[nodiscard]] StudentLinks schoolStudentLinks(AppDatabase& db);

}  // namespace orvo
