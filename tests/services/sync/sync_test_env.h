// Fixtures of the sync engine tests: one account database on the test
// cluster, at the current schema and signed in to (shared by a suite), local business files as
// devices of that account, each run on a worker thread with its own
// database object, and the expenses table as a declared service.
#pragma once

#include "app/data/app_database.h"
#include "app/services/sync/base_sync_service.h"
#include "tests/services/remote/remote_test_env.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace orvo::test {

// Rows a pull of a full table has stored once its first `pages` pages are in.
[[nodiscard]] constexpr long long rowsAfterPages(int pages)
{
    return pages <= 0 ? 0 : BaseSyncService::kPullFirstPageSize + (pages - 1LL) * BaseSyncService::kPullPageSize;
}

// Pages of a pull of `rows` rows.
[[nodiscard]] constexpr long long pagesOf(long long rows)
{
    const long long first = BaseSyncService::kPullFirstPageSize, page = BaseSyncService::kPullPageSize;
    return rows <= first ? 1 : 1 + (rows - first + page - 1) / page;
}

// The expenses service: remote "date_time" is local "expense_date_time".
[[nodiscard]] SyncTableConfig expensesConfig();

// A device: its own business file; `run` executes on a fresh worker thread
// with a database object of that thread and rethrows what it threw.
class Device {
public:
    explicit Device(const QString& path) : path_(path) {}
    void run(const std::function<void(AppDatabase&)>& work) const;
    // Pull then push of the expenses service on a worker.
    void sync() const;
    // Inserts or replaces a local expense (unpushed) stamped `updatedAt` (Unix seconds).
    void putExpense(const QString& id, const QString& title, qint64 updatedAt) const;
    [[nodiscard]] QString title(const QString& id) const;
    [[nodiscard]] long long count(const QString& where = QStringLiteral("1 = 1")) const;
    [[nodiscard]] const QString& path() const { return path_; }

private:
    QString path_;
};

class SyncAccount {
public:
    // The sign-in of the account (for a child process that signs in again).
    static constexpr const char* kUser = "syncer";
    static constexpr const char* kPassword = "sync-secret-1";
    // Signs in, through an installation's own login role, as a user of a
    // business the administrator's way made (RemoteTestEnv::provisionCurrentAccount):
    // the runs hold the user's rights and no more.
    SyncAccount();
    ~SyncAccount();
    [[nodiscard]] RemoteTestEnv& env() { return *env_; }
    // The installation's settings the account signs in with (for a child process).
    [[nodiscard]] QString envText() const { return env_->envTextAs(installation_); }
    // An administrator's connection to the account database, to look at or put rows.
    [[nodiscard]] std::unique_ptr<pqxx::connection> connect() const { return env_->connect(database_); }
    // The same acting as the owner of the business's tables, for a change of schema.
    [[nodiscard]] std::unique_ptr<pqxx::connection> connectAsOwner() const
    {
        return env_->connectAsOwner(database_, owner_);
    }
    // Runs `sql` acting as that owner: a test's change of the server's schema.
    void schemaExec(const std::string& sql) const;
    // The administrator's schema step (orvo-server upgrade) on the account.
    void upgrade() const { env_->maintainAsOwner(database_, owner_); }
    [[nodiscard]] Device newDevice();
    // Empties the remote expenses between tests.
    void reset();

private:
    std::unique_ptr<RemoteTestEnv> env_;
    QString database_;
    RemoteTestEnv::Role owner_;
    RemoteTestEnv::Role installation_;
    QTemporaryDir files_;
    int devices_ = 0;
};

}  // namespace orvo::test
