// A private cluster as the business's primary, its main database with one
// user whose account database the first sign-in makes at the current schema,
// and the deployment's settings pointed at any list of hosts. For the tests
// of a primary, its streaming replica, a failover and a restore.
#pragma once

#include "app/core/env_config.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/sync_connection.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/support/private_cluster.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <pqxx/nontransaction>

namespace orvo::test {

class FailoverFixture : public ::testing::Test {
protected:
    static inline const QString kUser = QStringLiteral("failover");
    static inline const QString kPassword = QStringLiteral("pw-failover");
    static inline const QString kAccount = QStringLiteral("failover_db");

    void SetUp() override
    {
        ASSERT_TRUE(primary_.started());
        previous_ = EnvConfig::current();
        // Each test's cluster is new: what the last one's tables had is not here.
        SyncConnection::resetChangeMarkCacheForTesting();
        pqxx::connection admin(primary_.connectionString(QStringLiteral("postgres")));
        pqxx::nontransaction(admin).exec0("CREATE DATABASE orvo_main");
        pqxx::connection main(primary_.connectionString(QStringLiteral("orvo_main")));
        pqxx::nontransaction tx(main);
        tx.exec0("CREATE TABLE users (id SERIAL PRIMARY KEY, username TEXT NOT NULL UNIQUE, db_name TEXT, "
                 "password_hash TEXT, created_at TIMESTAMPTZ NOT NULL DEFAULT now())");
        tx.exec_params0("INSERT INTO users (username, password_hash, db_name) VALUES ($1, $2, $3)",
                        ("real_" + kUser).toStdString(), PasswordHasher::sha256Hex(kPassword).toStdString(),
                        kAccount.toStdString());
        installMainAccess(tx);
    }

    void TearDown() override
    {
        PostgresService::instance().logout();
        EnvConfig::setCurrent(previous_);
    }

    // The deployment's file with these hosts and ports.
    void useHosts(const QString& hosts, const QString& ports) const
    {
        EnvConfig::setCurrent(EnvConfig::fromText(
            QStringLiteral("DB_HOST=%1\nDB_PORT=%2\nDB_NAME=orvo_main\nDB_USERNAME=%3\nDB_PASSWORD=%4\n"
                           "DB_SSLROOTCERT=%5\n")
                .arg(hosts, ports, primary_.value(QStringLiteral("ORVO_TEST_PG_USER")),
                     primary_.value(QStringLiteral("ORVO_TEST_PG_PASSWORD")),
                     primary_.value(QStringLiteral("ORVO_TEST_PG_SSLROOTCERT")))));
    }

    [[nodiscard]] QString primaryPort() const { return primary_.value(QStringLiteral("ORVO_TEST_PG_PORT")); }

    // The administrator's connection to `database` on the server at `port`.
    [[nodiscard]] std::unique_ptr<pqxx::connection> admin(const QString& port, const QString& database = kAccount) const
    {
        return std::make_unique<pqxx::connection>(
            QStringLiteral("host=localhost port=%1 user=%2 password=%3 dbname=%4 sslmode=require")
                .arg(port, primary_.value(QStringLiteral("ORVO_TEST_PG_USER")),
                     primary_.value(QStringLiteral("ORVO_TEST_PG_PASSWORD")), database)
                .toStdString());
    }

    [[nodiscard]] long long expensesOnPrimary(const QString& id) const
    {
        return pqxx::nontransaction(*admin(primaryPort()))
            .exec_params1("SELECT count(*) FROM public.expenses WHERE id = $1", id.toStdString())[0]
            .as<long long>();
    }

    [[nodiscard]] static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    PrivateCluster primary_;
    EnvConfig previous_;
    QTemporaryDir files_;
};

}  // namespace orvo::test
