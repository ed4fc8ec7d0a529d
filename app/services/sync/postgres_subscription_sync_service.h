// Subscriptions between the local file and the account's database. Remote
// rows are keyed by the server's integer id (kept locally as `remote_id`);
// customers, products and recurring prices carry the same UUID on both sides.
// The pull follows the server's change marks, fetches a missing customer or
// product first and keeps a newer unpushed local edit; the push sends only
// rows changed here, their customer first, a missing product through one
// product sync a run, a student through the student hook, and reserves the
// server id before sending, so a lost acknowledgement writes no second row. Blocking, on the sync worker; one per run.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <QSet>

#include <pqxx/connection>
#include <pqxx/row>

#include <functional>
#include <memory>

namespace orvo {

class CatalogueSyncServices;

class PostgresSubscriptionSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresSubscriptionSyncService(AppDatabase& db);
    ~PostgresSubscriptionSyncService() override;

    // A remote id of a customer, product or recurring price: the text of a UUID
    // names the local row with that `id`, an integer the one with that `remote_id`.
    [[nodiscard]] std::optional<QString> _resolveLocalId(const char* table, const QVariant& remote);

    // Fetches the one server row and stores it as a pull does (newer unpushed edit kept). Nothing
    // stored when the server lacks it or its customer or product cannot be had; throws when a
    // statement fails.
    void syncSingleSubscriptionByRemoteId(qint64 remoteId);
    // Sends the local subscription `localId` (its customer and product first); callers
    // re-read `remote_id` to learn whether it arrived. Throws what the server refused.
    void pushSingleSubscription(qint64 localId);

    // Sends a student the server lacks (by local id); unset, such a subscription goes up without it.
    void setStudentPush(std::function<void(qint64 localId)> push) { studentPush_ = std::move(push); }
    // Fetches a student a pulled row names (by server id; true when the server has it); unset,
    // such a row is stored without it.
    void setStudentFetch(std::function<bool(qint64 remoteId)> fetch) { studentFetch_ = std::move(fetch); }

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // Stores one pulled row; false when it must come again (customer or product missing, or a
    // student the server has that could not be stored here).
    bool applyPulled(const pqxx::row& row, const char* skipped);
    // True when the row went up.
    bool pushRow(pqxx::connection& remote, const SyncRow& row);
    [[nodiscard]] bool ensureRemote(pqxx::connection& remote, const char* table, const QString& id);
    [[nodiscard]] CatalogueSyncServices& catalogue();
    // The student's server id, the student sent first once a run; none: the row goes without it.
    [[nodiscard]] QVariant remoteStudent(const QVariant& subscription, const QVariant& student);

    std::unique_ptr<CatalogueSyncServices> catalogue_;
    std::function<void(qint64)> studentPush_;
    std::function<bool(qint64)> studentFetch_;
    QSet<QString> pushedThisRun_;
    QSet<QString> fetchedThisRun_;
};

}  // namespace orvo
