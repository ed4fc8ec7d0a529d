// Guessing passwords on the server: each attempt is counted before its proof
// is looked at, repeated failures wait twice as long each time and then lock,
// and the administrator reads it all in sign_in_log. The throttle's clock is
// held still and moved by its offset, never waited for.
#include "app/core/env_config.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/remote/remote_test_env.h"

#include <gtest/gtest.h>
#include <pqxx/nontransaction>

namespace {

using orvo::EnvConfig;
using orvo::PasswordHasher;
using orvo::PostgresService;
using orvo::test::RemoteTestEnv;

class SignInThrottleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        PostgresService::instance().logout();
        db = env.newDatabaseName(QStringLiteral("thr"));
        (void)env.provisionAccount(db);
        env.addUser(QStringLiteral("real_ann"), PasswordHasher::sha256Hex(QStringLiteral("ann-pw")), db);
        env.addUser(QStringLiteral("real_ben"), PasswordHasher::sha256Hex(QStringLiteral("ben-pw")), db);
        login = env.provisionInstallation();
        // The throttle's clock held still: only advance() moves it.
        auto main = env.connectMain();
        orvo::test::execute(*main, "UPDATE sign_in_clock SET held_at = now()");
        installation = std::make_unique<pqxx::connection>(
            "host=" + env.server().host.toStdString() + " port=" + std::to_string(env.server().port) + " dbname=" +
            env.mainDatabase().toStdString() + " user=" + login.name.toStdString() + " password=" +
            login.password.toStdString() + " sslmode=verify-full sslrootcert=" + env.server().rootCert.toStdString());
    }
    void TearDown() override { PostgresService::instance().logout(); }

    struct Begun {
        std::string form;  // sha256, waiting, locked; empty: no such user
        int seconds = 0;
    };
    // One attempt begun and committed, as the program does it.
    Begun begin(const std::string& name)
    {
        pqxx::nontransaction tx(*installation);
        const auto rows = tx.exec_params("SELECT form, iterations FROM orvo_sign_in_params($1)", name);
        if (rows.empty()) return {};
        return {rows[0][0].c_str(), rows[0][1].as<int>()};
    }
    bool signIn(const std::string& name, const QString& password)
    {
        pqxx::nontransaction tx(*installation);
        return !tx.exec_params("SELECT * FROM orvo_sign_in($1, $2)", name,
                               PasswordHasher::sha256Hex(password).toStdString())
                    .empty();
    }
    void advance(int seconds)
    {
        auto main = env.connectMain();
        orvo::test::execute(*main, "UPDATE sign_in_clock SET shift = shift + make_interval(secs => " +
                                       std::to_string(seconds) + ")");
    }
    long long logged(const char* outcome)
    {
        auto main = env.connectMain();
        return orvo::test::queryNumber(*main, std::string("SELECT count(*) FROM sign_in_log WHERE outcome = '") + outcome + "'");
    }

    RemoteTestEnv env;
    QString db;
    RemoteTestEnv::Role login;
    std::unique_ptr<pqxx::connection> installation;
};

TEST_F(SignInThrottleTest, AThousandGuessesCheckFiveProofsThenWaitDoubleAndLock)
{
    int checked = 0;
    int refused = 0;
    for (int i = 0; i < 1000; ++i) {
        const Begun begun = begin("real_ann");
        if (begun.form == "sha256") {
            ++checked;
            EXPECT_FALSE(signIn("real_ann", QStringLiteral("guess-%1").arg(i)));
        } else {
            ++refused;
            EXPECT_EQ(begun.form, "waiting");
        }
    }
    EXPECT_EQ(checked, 5);
    EXPECT_EQ(refused, 995);
    // The right password waits as well, and a proof without a begun attempt is not looked at.
    EXPECT_EQ(begin("real_ann").form, "waiting");
    EXPECT_FALSE(signIn("real_ann", QStringLiteral("ann-pw")));

    // Each further failure doubles the wait, up to the lock at twenty.
    std::vector<int> waits;
    for (;;) {
        const Begun begun = begin("real_ann");
        ASSERT_NE(begun.form, "sha256") << "a failure must make the next attempt wait";
        if (begun.form == "locked") {
            EXPECT_GT(begun.seconds, 3000);
            break;
        }
        waits.push_back(begun.seconds);
        advance(begun.seconds);
        ASSERT_EQ(begin("real_ann").form, "sha256");
        EXPECT_FALSE(signIn("real_ann", QStringLiteral("wrong")));
        ASSERT_LT(waits.size(), 30u);
    }
    EXPECT_EQ(waits, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 900, 900, 900, 900, 900}));
    advance(15 * 60);
    EXPECT_EQ(begin("real_ann").form, "locked");
    // Another name from the same address is not held by Ann's lock.
    EXPECT_EQ(begin("real_ben").form, "sha256");
    EXPECT_TRUE(signIn("real_ben", QStringLiteral("ben-pw")));

    advance(3600);
    ASSERT_EQ(begin("real_ann").form, "sha256");
    EXPECT_TRUE(signIn("real_ann", QStringLiteral("ann-pw")));
    // A success clears the count: the next failure is free again.
    ASSERT_EQ(begin("real_ann").form, "sha256");
    EXPECT_FALSE(signIn("real_ann", QStringLiteral("wrong")));
    EXPECT_EQ(begin("real_ann").form, "sha256");

    EXPECT_EQ(logged("failed"), 5 + 15 + 1);
    EXPECT_GE(logged("waiting"), 995 + 1 + 15);
    EXPECT_EQ(logged("locked"), 2);
    EXPECT_EQ(logged("signed_in"), 2);
    EXPECT_GE(logged("no_attempt"), 1);
}

// Rolling the attempt back, or proving in the attempt's own transaction, does not win a free guess.
TEST_F(SignInThrottleTest, AnAttemptCountsOnlyOnceCommittedAndARollbackKeepsTheCount)
{
    {
        pqxx::work tx(*installation);
        EXPECT_EQ(tx.exec("SELECT form FROM orvo_sign_in_params('real_ann')")[0][0].as<std::string>(), "sha256");
        EXPECT_TRUE(tx.exec_params("SELECT * FROM orvo_sign_in('real_ann', $1)",
                                   PasswordHasher::sha256Hex(QStringLiteral("ann-pw")).toStdString())
                        .empty());
        tx.commit();
    }
    for (int i = 0; i < 10; ++i) {
        if (begin("real_ann").form != "sha256") break;
        pqxx::work tx(*installation);
        (void)tx.exec_params("SELECT * FROM orvo_sign_in('real_ann', $1)", PasswordHasher::sha256Hex(QStringLiteral("x")).toStdString());
        tx.abort();
    }
    EXPECT_EQ(begin("real_ann").form, "waiting");
}

// Many names guessed from one address: the address waits too, for every name.
TEST_F(SignInThrottleTest, OneAddressTryingManyNamesWaits)
{
    int allowed = 0;
    for (int i = 0; i < 80; ++i) {
        const Begun begun = begin("real_nobody_" + std::to_string(i));
        if (begun.form == "waiting") break;
        EXPECT_TRUE(begun.form.empty());
        ++allowed;
    }
    EXPECT_EQ(allowed, 50);
    EXPECT_EQ(begin("real_ben").form, "waiting");
}

// What the user reads: the program says how long to wait, then signs in once it passed.
TEST_F(SignInThrottleTest, TheProgramSaysHowLongToWait)
{
    EnvConfig::setCurrent(EnvConfig::fromText(env.envTextAs(login)));
    PostgresService& accounts = PostgresService::instance();
    for (int i = 0; i < 5; ++i) {
        const auto wrong = accounts.authenticateUserWithDetails(QStringLiteral("ann"), QStringLiteral("nope"), {},
                                                                PostgresService::AccountSetup::credentialsOnly);
        EXPECT_EQ(wrong.error.value_or(QString()), QStringLiteral("Password incorrect"));
    }
    const auto waiting = accounts.authenticateUserWithDetails(QStringLiteral("ann"), QStringLiteral("ann-pw"), {},
                                                              PostgresService::AccountSetup::credentialsOnly);
    EXPECT_FALSE(waiting.success);
    EXPECT_EQ(waiting.error.value_or(QString()), QStringLiteral("Too many failed sign-in attempts. Try again in 1 seconds."));
    advance(1);
    const auto signedIn = accounts.authenticateUserWithDetails(QStringLiteral("ann"), QStringLiteral("ann-pw"), {},
                                                               PostgresService::AccountSetup::credentialsOnly);
    EXPECT_TRUE(signedIn.success) << signedIn.error.value_or(QString()).toStdString();
    // The sign-in also moved the stored hash to the slow form, through an attempt of its own.
    EXPECT_TRUE(env.storedHash(QStringLiteral("real_ann")).startsWith(QStringLiteral("pbkdf2_sha256$")));
}

}  // namespace
