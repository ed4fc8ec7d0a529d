// Fixtures for the remote PostgreSQL tests: a fresh main database with its
// `users` table per test, the environment settings pointing at it, account
// databases with unique names (all dropped afterwards), and a capture of the
// application log.
#pragma once

#include "app/core/env_config.h"
#include "tests/support/log_capture.h"
#include "tests/support/pg_env.h"
#include "tests/support/temp_env.h"

#include <QStringList>
#include <QTemporaryDir>

#include <pqxx/connection>
#include <pqxx/result>
#include <pqxx/transaction>

#include <memory>
#include <optional>

namespace orvo::test {

class RemoteTestEnv {
public:
    RemoteTestEnv();  // fails the test (gtest ASSERT) when there is no cluster
    ~RemoteTestEnv();
    RemoteTestEnv(const RemoteTestEnv&) = delete;
    RemoteTestEnv& operator=(const RemoteTestEnv&) = delete;

    [[nodiscard]] bool ready() const { return server_.has_value(); }
    [[nodiscard]] const PgTestServer& server() const { return *server_; }
    [[nodiscard]] const QString& mainDatabase() const { return mainDb_; }

    // The settings a deployment would write, for this cluster and main database.
    [[nodiscard]] QString envText() const;
    // Makes EnvConfig::current() the settings of envText() plus `extraLines`.
    void useSettings(const QString& extraLines = {}) const;

    // A unique database name, dropped at the end of the test.
    [[nodiscard]] QString newDatabaseName(const QString& stem = QStringLiteral("acct"));
    // A unique database already at the current schema, exactly as a
    // superuser's first sign-in to a new account leaves it (a copy of a
    // template the real migrator made), dropped at the end of the test. For
    // tests whose subject is not the making of the account database: a
    // sign-in to it finds it made and up to date. ORVO_TEST_SCHEMA_TEMPLATE=0
    // in the environment leaves it to the first sign-in to make instead.
    [[nodiscard]] QString newCurrentDatabase(const QString& stem = QStringLiteral("acct"));
    // Drops `name` at the end of the test too.
    void registerDatabase(const QString& name) { databases_ << name; }
    // Creates an empty database of that name.
    void createEmptyDatabase(const QString& name) const;
    void dropDatabase(const QString& name) const;
    [[nodiscard]] bool databaseExists(const QString& name) const;

    // A superuser connection over verified TLS.
    [[nodiscard]] std::unique_ptr<pqxx::connection> connect(const QString& database) const;
    [[nodiscard]] std::unique_ptr<pqxx::connection> connectMain() const { return connect(mainDb_); }

    // A `users` row; returns nothing.
    void addUser(const QString& storedName, const QString& passwordHash, const QString& dbName) const;
    [[nodiscard]] QString storedHash(const QString& storedName) const;

    // A login role, dropped at the end of the test.
    [[nodiscard]] QString newRole(const QString& password);

    struct Role {
        QString name;
        QString password;
    };
    // What an administrator provisions: an installation's login role, which
    // may only call the main database's sign-in functions, and an account
    // database owned by its own role (listed in `account_roles`).
    [[nodiscard]] Role newLoginRole();
    [[nodiscard]] Role provisionAccount(const QString& dbName);
    // A business as `orvo-server add-business` leaves it, at the current
    // schema: its database (a copy of the schema template, handed to the
    // business's role as add-business adopts a database made beforehand; or,
    // with ORVO_TEST_SCHEMA_TEMPLATE=0, made empty and brought up by the
    // owner's maintenance), kept from its users, its settings, its owner's
    // schema steps run. Its users' roles are made by
    // orvo_provision_business_users once they are in `users`.
    [[nodiscard]] Role provisionCurrentAccount(const QString& dbName);
    // A business made so (provisionCurrentAccount) with one user of his own
    // role (`storedName` in `users`, with that hash), and the settings of a new
    // installation's login role in use: a sign-in as that user holds his rights
    // and nothing more. Returns the business's database.
    [[nodiscard]] QString newBusinessWithUser(const QString& stem, const QString& storedName, const QString& passwordHash);
    // An administrator's connection to `dbName` acting as `account`, the owner
    // of the business's tables: what a test changes in the schema (an older
    // column, a table of its own) is the owner's, as a schema step's would be.
    [[nodiscard]] std::unique_ptr<pqxx::connection> connectAsOwner(const QString& dbName, const Role& account) const;
    // The administrator's step that keeps the account database itself from
    // its users (deploy/postgres/account_owner.sql); the account's role keeps
    // what is in it.
    void keepDatabaseFromUsers(const QString& dbName, const Role& account) const;
    // The administrator's schema maintenance, acting as the owner of the
    // account's tables (OwnerMaintenance, as orvo-account-schema runs it).
    void maintainAsOwner(const QString& dbName, const Role& account) const;
    // The administrator's session settings as the database's own defaults
    // (deploy/postgres/settings.sql); provisionAccount runs it.
    void applyDatabaseSettings(const QString& dbName) const;
    // An installation's own login role made by the provisioning function
    // (connection limit and time limits included), dropped at the end of the test.
    [[nodiscard]] Role provisionInstallation();
    // envText() with another role than the superuser.
    [[nodiscard]] QString envTextAs(const Role& role) const;

private:
    std::optional<PgTestServer> server_;
    Role makeAccountRole(const QString& dbName, bool databaseExists);

    QString mainDb_;
    QStringList databases_;
    QStringList roles_;
    EnvConfig previousSettings_;
};

// Installs the main database's sign-in functions (deploy/postgres/main_access.sql)
// on a connection to it, as an administrator does.
void installMainAccess(pqxx::transaction_base& tx);

// One SQL value as text ("" for NULL), for short assertions.
[[nodiscard]] QString queryText(pqxx::connection& connection, const std::string& sql);
[[nodiscard]] long long queryNumber(pqxx::connection& connection, const std::string& sql);
void execute(pqxx::connection& connection, const std::string& sql);

}  // namespace orvo::test
