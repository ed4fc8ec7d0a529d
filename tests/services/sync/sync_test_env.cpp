#include "tests/services/sync/sync_test_env.h"

#include "base/sqlite/connection.h"
#include "app/data/tables/planning_tables.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/core/env_config.h"

#include <gtest/gtest.h>
#include <pqxx/transaction>

#include <exception>
#include <thread>

// libpqxx 6.4 drops the PGresult of a statement whose connection broke, which
// these tests do on purpose. Built in, because the suppression file does not
// reach tests run by ctest: orvo_test hands its ENVIRONMENT entries over as
// separate properties, so only the first variable is set.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpqxx-6.4.so\n";
}

namespace orvo::test {

SyncTableConfig expensesConfig()
{
    SyncTableConfig c;
    c.remoteTable = QStringLiteral("public.expenses");
    c.localTable = &db::ExpensesTable::info();
    c.localTableName = QStringLiteral("expenses");
    const char* same[] = {"id", "title", "description", "amount", "category", "color", "notes", "updated_at",
                          "deleted_at"};
    for (const char* name : same) c.columns << SyncColumn{QString::fromLatin1(name), QString::fromLatin1(name)};
    c.columns.insert(5, SyncColumn{QStringLiteral("date_time"), QStringLiteral("expense_date_time")});
    return c;
}

void Device::run(const std::function<void(AppDatabase&)>& work) const
{
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            auto db = AppDatabase::open(path_);
            work(*db);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

void Device::sync() const
{
    run([](AppDatabase& db) { BaseSyncService(db, QStringLiteral("expenses"), expensesConfig()).pullThenPush(); });
}

void Device::putExpense(const QString& id, const QString& title, qint64 updatedAt) const
{
    run([&](AppDatabase& db) {
        db.connection().execute(
            "INSERT INTO expenses (id, title, description, amount, category, expense_date_time, color, updated_at, "
            "is_pushed) VALUES (?, ?, 'd', 12.5, 'rent', 1700000000, 7, ?, 0) ON CONFLICT (id) DO UPDATE SET "
            "title = excluded.title, updated_at = excluded.updated_at, is_pushed = 0",
            {id, title, sql::SqlValue(updatedAt)});
    });
}

QString Device::title(const QString& id) const
{
    QString out;
    run([&](AppDatabase& db) {
        const auto v = db.connection().queryValue("SELECT title FROM expenses WHERE id = ?", {id});
        if (v && !v->isNull()) out = v->text();
    });
    return out;
}

long long Device::count(const QString& where) const
{
    long long n = 0;
    run([&](AppDatabase& db) {
        n = db.connection().queryValue("SELECT count(*) FROM expenses WHERE " + where.toStdString())->integer();
    });
    return n;
}

SyncAccount::SyncAccount() : env_(std::make_unique<RemoteTestEnv>())
{
    if (!env_->ready()) return;
    const QString password = QString::fromLatin1(kPassword);
    database_ = env_->newDatabaseName(QStringLiteral("sync"));
    owner_ = env_->provisionCurrentAccount(database_);
    env_->addUser(QStringLiteral("real_syncer"), PasswordHasher::sha256Hex(password), database_);
    {
        auto main = env_->connectMain();
        pqxx::work tx(*main);
        tx.exec_params("SELECT orvo_provision_business_users($1)", database_.toStdString());
        tx.commit();
    }
    installation_ = env_->provisionInstallation();
    EnvConfig::setCurrent(EnvConfig::fromText(envText()));
    const AuthResult result = PostgresService::instance().authenticateUserWithDetails(QString::fromLatin1(kUser), password);
    EXPECT_TRUE(result.success) << result.error.value_or(QString()).toStdString();
}

SyncAccount::~SyncAccount()
{
    PostgresService::instance().logout();
}

void SyncAccount::schemaExec(const std::string& sql) const
{
    auto c = connectAsOwner();
    execute(*c, sql);
}

Device SyncAccount::newDevice()
{
    return Device(files_.filePath(QStringLiteral("device_%1.db").arg(++devices_)));
}

void SyncAccount::reset()
{
    auto c = connect();
    execute(*c, "TRUNCATE public.expenses");
}

}  // namespace orvo::test
