/*
 * Registers a step for each school table under its run key, and wraps the sending and fetching of
 * one student as two callbacks.
 */
#include "app/services/sync/school_sync_steps.h"

#include "app/services/sync/attendance_event_sync_services.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/run_database_step.h"
#include "app/services/sync/sync_service_registry.h"

namespace orvo {


// Each step builds its service, pulls, pushes and drops it, so nothing is carried from one run to
// the next. Students, notes and attendance pull the tables they refer to themselves, so they do
// not rely on an earlier step having done it.
void addSchoolSyncSteps(SyncServiceRegistry& registry)
{
    registry.add(QStringLiteral("student_groups"),
                 engineTableStep(QStringLiteral("Skipping student group sync: no user logged in"),
                                 [](AppDatabase& db) { StudentGroupSyncService(db).pullThenPush(); }));
    registry.add(QStringLiteral("students"), engineTableStep(QStringLiteral("Skipping sync: no user logged in"),
                                                             [](AppDatabase& db) { StudentSyncService(db).pullThenPush(); }));
    registry.add(QStringLiteral("student_notes"),
                 engineTableStep(QStringLiteral("Skipping sync: no user logged in"),
                                 [](AppDatabase& db) { StudentNotesSyncService(db).pullThenPush(); }));
    registry.add(QStringLiteral("attendance"),
                 engineTableStep(QStringLiteral("Skipping attendance sync: no user logged in"),
                                 [](AppDatabase& db) { AttendanceSyncService(db).pullThenPush(); }));
    // The events go through a free function instead of a service object made here.
    registry.add(QStringLiteral("attendance_events"),
                 engineTableStep(QStringLiteral("Skipping attendance events sync: no user logged in"),
                                 [](AppDatabase& db) { syncAttendanceEvents(db); }));
}

StudentLinks schoolStudentLinks(AppDatabase& db)
{
    // Both callbacks keep this address, so they must not be called once `db` is gone.
    AppDatabase* database = &db;
    return {[database](qint64 localId) { StudentSyncService(*database).pushSingleStudent(localId); },
            [database](qint64 remoteId) { return StudentSyncService(*database).syncSingleStudentByRemoteId(remoteId); }};
}

}  // namespace orvo
