// Tasks between the local `tasks` table (own integer ids, the server's id in
// `remote_id`) and `public.tasks`. Five references cross: the calendar and
// the assigned student (local ids here, server ids there) and the original,
// postponed-from and series-parent tasks (ids as decimal text). A reference
// missing on the other side is sent or fetched first; a chain of references
// is followed at most kMaxReferenceDepth deep and ends where it comes back
// on itself. The pull keeps a local change not yet pushed when it is as new
// or newer (a deletion counts as one); the push sends deletions, never
// inserts a task deleted before it left, and reserves a new task's server id
// before its insert, so a lost acknowledgement re-sends the same row.
// Students are reached through StudentLinks (none set: only students
// already linked here cross). The task's contact links run inside the task
// run: their pull after the task pull, their push after the task push; a
// link is matched by its server id or by its task and contact, so links the
// server already has are adopted, and a soft-deleted link carries its
// deletion to the server. Blocking, on the sync worker.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <QSet>

#include <pqxx/connection>

namespace orvo {

class PostgresTaskSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    static constexpr int kMaxReferenceDepth = 16;
    static constexpr int kPullBatchRows = 200;
    static constexpr int kPullBatchMs = 8;

    struct StudentLinks {
        std::function<void(qint64 localId)> pushSingle;
        std::function<bool(qint64 remoteId)> fetchSingle;  // true when the server has it
    };

    explicit PostgresTaskSyncService(AppDatabase& db, StudentLinks students = {});
    ~PostgresTaskSyncService() override;

    // Sends one local task on a connection of its own; leaves `is_pushed` alone.
    void pushSingleTask(qint64 localId);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    bool _applyRemoteTask(const pqxx::row& row);
    void _pullTaskContacts(const ProgressCallback& onProgress);
    // Stores one pulled link; the reason it cannot yet (its task or contact is not here), or none.
    std::optional<QString> _applyRemoteTaskContact(const pqxx::row& row);
    void _pushTaskContacts(const ProgressCallback& onProgress);
    void _pushTaskContactToRemote(pqxx::connection& remote, const SyncRow& link);
    void _fetchMissingTaskFromRemote(qint64 remoteId);
    void _pushTaskToRemote(pqxx::connection& remote, const SyncRow& task);
    [[nodiscard]] QVariant localTaskRef(const QVariant& remoteRef);
    [[nodiscard]] QVariant remoteTaskRef(const QVariant& localRef);
    // A reference whose fetch failed sets `failure`: the task is parked, not stored without it.
    [[nodiscard]] QVariant localCalendar(const QVariant& remoteId, QString& failure);
    [[nodiscard]] QVariant remoteCalendar(const QVariant& localId);
    [[nodiscard]] QVariant localStudent(const QVariant& remoteId, QString& failure);
    [[nodiscard]] QVariant remoteStudent(const QVariant& localId);

    StudentLinks students_;
    std::unique_ptr<WatermarkStore> linkMarks_;  // "task_contacts"
    QSet<qint64> fetching_;  // remote ids being fetched
    QSet<qint64> sending_;   // local ids being sent
    std::shared_ptr<pqxx::connection> pullRemote_;  // the pull's connection while it runs
};

}  // namespace orvo
