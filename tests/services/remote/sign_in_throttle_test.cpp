// Guessing passwords on the server: each attempt is counted before its proof
// is looked at, repeated failures wait twice as long each time and then lock,
// and the administrator reads it all in sign_in_log. The throttle's clock is
// held still and moved by its offset, never waited for.
#include "app/core/env_config.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/remote/remote_test_env.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <pqxx/nontransaction>
#include <pqxx/transaction>

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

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
        installation = std::make_unique<pqxx::connection>(from(kFirstAddress));
    }
    // The installation's role connecting from one of the two loopback addresses.
    [[nodiscard]] std::string from(const char* address) const
    {
        return "host=" + env.server().host.toStdString() + " hostaddr=" + address + " port=" +
               std::to_string(env.server().port) + " dbname=" + env.mainDatabase().toStdString() + " user=" +
               login.name.toStdString() + " password=" + login.password.toStdString() +
               " sslmode=verify-full sslrootcert=" + env.server().rootCert.toStdString();
    }
    // The program signing in from the other address, as a user at another till
    // does; answers its result, or none when it took longer than `deadline`.
    std::optional<orvo::AuthResult> signInElsewhere(const QString& user, const QString& password,
                                                    std::chrono::milliseconds deadline, qint64* tookMs)
    {
        EnvConfig::setCurrent(EnvConfig::fromText(env.envTextAs(login).replace(
            QStringLiteral("DB_HOST=") + env.server().host, QStringLiteral("DB_HOST=") + QLatin1String(kSecondAddress))));
        QElapsedTimer clock;
        clock.start();
        orvo::AuthResult result;
        std::unique_ptr<QThread> till(QThread::create([&result, user, password] {
            result = PostgresService::instance().authenticateUserWithDetails(user, password, {},
                                                                            PostgresService::AccountSetup::credentialsOnly);
        }));
        till->start();
        const bool inTime = till->wait(QDeadlineTimer(deadline));
        *tookMs = clock.elapsed();
        if (!inTime) {
            till->wait();  // the server ends the held transaction at the role's idle limit
            return std::nullopt;
        }
        return result;
    }
    static constexpr const char* kFirstAddress = "127.0.0.1";
    static constexpr const char* kSecondAddress = "::1";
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
    // A refusal repeated within a minute is written once: 995 in the same held minute are one row.
    EXPECT_GE(logged("waiting"), 1);
    EXPECT_LE(logged("waiting"), 1 + 15 + 1);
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

// The first step of a sign-in cannot be turned into a lock: a transaction
// left open after it, holding the counts of several names, does not hold up
// those names' sign-ins from another installation's address.
TEST_F(SignInThrottleTest, ATransactionLeftOpenAfterAFailedSignInDoesNotDelayTheNameElsewhere)
{
    ASSERT_EQ(begin("real_ann").form, "sha256");
    EXPECT_FALSE(signIn("real_ann", QStringLiteral("wrong")));
    pqxx::work held(*installation);
    for (const char* name : {"real_ann", "real_ben"})
        (void)held.exec_params("SELECT * FROM orvo_sign_in_params($1)", std::string(name));

    for (const QString& user : {QStringLiteral("ann"), QStringLiteral("ben")}) {
        SCOPED_TRACE(user.toStdString());
        qint64 took = 0;
        // Held by the lock, it would wait as long as the transaction stays
        // open; a loaded machine of two cores takes a few seconds to sign in.
        const auto result = signInElsewhere(user, user + QStringLiteral("-pw"), std::chrono::seconds(20), &took);
        ASSERT_TRUE(result.has_value()) << "the sign-in was held for more than 20 s";
        EXPECT_TRUE(result->success) << result->error.value_or(QString()).toStdString();
    }
    // The holder's own address is what waits: its counts are held by itself.
    pqxx::connection sameAddress(from(kFirstAddress));
    pqxx::nontransaction again(sameAddress);
    EXPECT_EQ(again.exec("SELECT form FROM orvo_sign_in_params('real_ann')")[0][0].as<std::string>(), "busy");
    held.abort();
}

// Hundreds of wrong passwords for a name from one address (the clock moved
// past every wait until the name itself locked, so each is looked at where
// the rules allow): that address is slowed and locked, the name too for
// failed addresses, and while the name's lock holds, the owner of the right
// password still signs in from another address within 2 s.
TEST_F(SignInThrottleTest, FiveHundredWrongPasswordsFromOneAddressLeaveTheOwnerInFromAnother)
{
    auto main = env.connectMain();
    int lookedAt = 0;
    bool nameLocked = false;
    for (int i = 0; i < 500; ++i) {
        const Begun begun = begin("real_ann");
        if (begun.form == "sha256") {
            ++lookedAt;
            EXPECT_FALSE(signIn("real_ann", QStringLiteral("guess-%1").arg(i)));
            nameLocked = nameLocked || orvo::test::queryNumber(*main, "SELECT count(*) FROM sign_in_failures WHERE "
                                                                     "subject = 'user:real_ann' AND locked_until > "
                                                                     "orvo_sign_in_now()") > 0;
        } else {
            ASSERT_TRUE(begun.form == "waiting" || begun.form == "locked") << begun.form;
            // Once the name itself is locked the clock stands: the rest are refused within its hour.
            if (!nameLocked) advance(begun.seconds);
        }
    }
    EXPECT_GE(lookedAt, 100);
    EXPECT_TRUE(nameLocked) << "enough failures to lock the name itself";
    // The guessing address is held: a few more guesses and it must wait again.
    std::string attacker;
    for (int i = 0; i < 25 && (attacker = begin("real_ann").form) == "sha256"; ++i)
        EXPECT_FALSE(signIn("real_ann", QStringLiteral("more")));
    EXPECT_TRUE(attacker == "waiting" || attacker == "locked") << attacker;

    qint64 took = 0;
    const auto result = signInElsewhere(QStringLiteral("ann"), QStringLiteral("ann-pw"), std::chrono::seconds(2), &took);
    ASSERT_TRUE(result.has_value()) << "the sign-in was held for more than 2 s";
    EXPECT_TRUE(result->success) << result->error.value_or(QString()).toStdString();
    EXPECT_LT(took, 2000);
}

// Name checks are counted per address, apart from sign-ins: an address that
// checks many names is refused for a while; another address and the sign-in
// of a user from the checking address are not slowed by it.
TEST_F(SignInThrottleTest, NameChecksAreCountedPerAddress)
{
    int answered = 0;
    for (int i = 0; i < 150; ++i) {
        try {
            pqxx::nontransaction tx(*installation);
            (void)tx.exec_params("SELECT orvo_user_exists($1)", "real_probe_" + std::to_string(i));
            ++answered;
        } catch (const pqxx::sql_error& error) {
            EXPECT_EQ(error.sqlstate(), "54000") << error.what();
            break;
        }
    }
    EXPECT_EQ(answered, 100);
    pqxx::connection other(from(kSecondAddress));
    pqxx::nontransaction tx(other);
    EXPECT_TRUE(tx.exec("SELECT orvo_user_exists('real_ann')")[0][0].as<bool>());
    EXPECT_EQ(begin("real_ann").form, "sha256");
    EXPECT_TRUE(signIn("real_ann", QStringLiteral("ann-pw")));
    advance(10 * 60);
    pqxx::nontransaction later(*installation);
    EXPECT_FALSE(later.exec("SELECT orvo_user_exists('real_nobody')")[0][0].as<bool>());
}

}  // namespace
