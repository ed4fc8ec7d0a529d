// Attendance between the local tables `attendance_events`,
// `attendance_subjects`, `event_subject_links` and `attendance_records` (own
// ids, the server's in `remote_id`) and their `public.` namesakes. References between them and to
// students, contact groups, classes and subscriptions hold local ids here and
// server ids there, translated through the referenced table's `remote_id`; a
// referenced row missing on one side is sent or fetched alone, once a run.
// A row whose reference cannot be had waits: a pulled one keeps the table's
// change-mark cursor before it, a sent one stays unsent. Calendar days
// (`event_date`, recurrence start and end, `starting_date`) travel as
// "2025-03-05" from the local day and are read back as that day's local
// midnight; times and deletions travel as UTC instants. Newer wins: a local
// change not yet sent is kept when it is as new as the server's or newer. A
// first insert reserves the server id and stores it here before the insert,
// so a lost acknowledgement re-sends the same row; a new link of a pair the
// server already links (live) takes that row over. Blocking, on the sync
// worker; one per run.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"
#include "base/sqlite/sql_value.h"

#include <QHash>
#include <QSet>

#include <pqxx/connection>

#include <functional>
#include <memory>

namespace orvo {

class StudentSyncService;

class PostgresAttendanceEventsSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresAttendanceEventsSyncService(AppDatabase& db);
    ~PostgresAttendanceEventsSyncService() override;

    // Called after each event's server write, before its local mark (tests lose the acknowledgement here).
    static void setAfterRemoteWriteForTesting(std::function<void(qint64 localId)> hook);

    // A referenced local table: where its server id lives and how one row is sent or fetched alone.
    enum class Ref { student, group, studentGroup, subscription, event, subject };
    // One of the three tables.
    struct Table {
        const char* local;     // "attendance_subjects"
        QString remote;        // "public.attendance_subjects"
        QString select;        // the pull's columns, the server id first
        QString noun;          // "attendance subject"
    };

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    using RowPush = std::function<bool(pqxx::connection&, const SyncRow&)>;
    using RowApply = std::function<bool(pqxx::connection&, const pqxx::row&)>;
    // Sends the table's unsent rows one by one; a failing row is logged and stays unsent.
    void pushTable(const Table& table, const RowPush& push, const std::function<QString(const SyncRow&)>& label,
                   const ProgressCallback& onProgress);
    // Applies the server's rows past the table's cursor; the cursor moves only when every row was stored.
    void pullTable(const Table& table, const std::function<void(const pqxx::result&)>& prepare, const RowApply& apply,
                   const std::function<QString(const pqxx::row&)>& label, const ProgressCallback& onProgress);

    void _pullAttendanceEvents(const ProgressCallback& onProgress);
    void _pullAttendanceSubjects(const ProgressCallback& onProgress);
    void _pullEventSubjectLinks(const ProgressCallback& onProgress);
    void _pushEventSubjectLinks(const ProgressCallback& onProgress);
    void _pushAttendanceSubjects(const ProgressCallback& onProgress);
    void _pushAttendanceEvents(const ProgressCallback& onProgress);
    void _pullAttendanceRecords(const ProgressCallback& onProgress);
    void _pushAttendanceRecords(const ProgressCallback& onProgress);

    void _applyRemoteEvent(const pqxx::row& row);
    // False when the row waits for a reference that is not here yet.
    bool _applyRemoteSubject(pqxx::connection& remote, const pqxx::row& row);
    bool _applyRemoteLink(const pqxx::row& row);
    void _pushEventToRemote(pqxx::connection& remote, const SyncRow& event);
    // False when the row stays unsent (a reference could not reach the server).
    bool _pushSubjectToRemote(pqxx::connection& remote, const SyncRow& subject);
    bool _pushLinkToRemote(pqxx::connection& remote, const SyncRow& link);
    // None when stored; else why the record waits (it is parked).
    [[nodiscard]] std::optional<QString> _applyRemoteRecord(const pqxx::row& row);
    bool _pushRecordToRemote(pqxx::connection& remote, const SyncRow& record);

    // The local id of the server row `remoteId` of `ref` (fetched alone once a run when missing).
    [[nodiscard]] std::optional<qint64> localOf(Ref ref, qint64 remoteId);
    // The server id of the local row `localId` of `ref` (sent alone once a run when missing).
    [[nodiscard]] std::optional<qint64> remoteOf(pqxx::connection& remote, Ref ref, qint64 localId);
    // Fetches every reference of the pulled rows that is not here, each once, before they are applied.
    void fetchMissing(Ref ref, const pqxx::result& rows, int column);
    void loadRemoteIds(Ref ref);
    // The day's local midnight in Unix seconds, as stored.
    [[nodiscard]] sql::SqlValue dayStart(const std::optional<QDate>& day);
    [[nodiscard]] std::optional<QString> localContact(pqxx::connection& remote, const QVariant& value);
    StudentSyncService& students();

    std::unique_ptr<StudentSyncService> students_;
    // Server id -> local id of the referenced tables (by Ref), loaded once a run.
    QHash<int, QHash<qint64, qint64>> localIds_;
    QHash<qint64, qint64> dayStarts_;  // Julian day -> local midnight
    // "<ref>:<id>" of the rows already sent or fetched alone in this run.
    QSet<QString> triedThisRun_;
};

}  // namespace orvo
