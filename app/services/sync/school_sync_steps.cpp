#include "app/services/sync/school_sync_steps.h"

#include "app/services/sync/postgres_attendance_events_sync_service.h"
#include "app/services/sync/postgres_attendance_sync_service.h"
#include "app/services/sync/postgres_student_notes_sync_service.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/run_database_step.h"
#include "app/services/sync/sync_connection.h"
#include "app/core/app_logger.h"
#include "app/services/sync/sync_service_registry.h"

namespace orvo {

namespace {

// The engine's own services skip a run signed out too; the step says so in its words.
bool signedIn(const char* signedOutWarning)
{
    if (SyncConnection::signedInDatabase()) return true;
    AppLogger::w(QString::fromLatin1(signedOutWarning));
    return false;
}

}  // namespace

void addSchoolSyncSteps(SyncServiceRegistry& registry)
{
    registry.add(QStringLiteral("student_groups"),
                 runDatabaseStep(QStringLiteral("Skipping student group sync: no user logged in"),
                                 [](AppDatabase& db, const SyncProgressCallback&) {
                                     if (signedIn("Skipping student group sync: no user logged in"))
                                         StudentGroupSyncService(db).pullThenPush();
                                 }));
    registry.add(QStringLiteral("students"), runDatabaseStep(QStringLiteral("Skipping sync: no user logged in"),
                                                             [](AppDatabase& db, const SyncProgressCallback&) {
                                                                 if (signedIn("Skipping sync: no user logged in"))
                                                                     StudentSyncService(db).pullThenPush();
                                                             }));
    registry.add(QStringLiteral("student_notes"),
                 runDatabaseStep(QStringLiteral("Skipping sync: no user logged in"),
                                 [](AppDatabase& db, const SyncProgressCallback& p) {
                                     PostgresStudentNotesSyncService(db).pullThenPush(p);
                                 }));
    registry.add(QStringLiteral("attendance"),
                 runDatabaseStep(QStringLiteral("Skipping attendance sync: no user logged in"),
                                 [](AppDatabase& db, const SyncProgressCallback& p) {
                                     PostgresAttendanceSyncService(db).pullThenPush(p);
                                 }));
    registry.add(QStringLiteral("attendance_events"),
                 runDatabaseStep(QStringLiteral("Skipping attendance events sync: no user logged in"),
                                 [](AppDatabase& db, const SyncProgressCallback& p) {
                                     PostgresAttendanceEventsSyncService(db).pullThenPush(p);
                                 }));
}

PostgresTaskSyncService::StudentLinks schoolStudentLinks(AppDatabase& db)
{
    AppDatabase* database = &db;
    return {[database](qint64 localId) { StudentSyncService(*database).pushSingleStudent(localId); },
            [database](qint64 remoteId) { return StudentSyncService(*database).syncSingleStudentByRemoteId(remoteId); }};
}

}  // namespace orvo
