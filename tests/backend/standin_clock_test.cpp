// What the stand-in decides by its clock, on a stand-in whose clock the test
// moves instead of waiting: sign-in throttling per client address and the
// expiry of signed storage addresses.
#include "tests/backend/standin_process.h"
#include "tools/backend-standin/sign_in_throttle.h"

#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class StandinClockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        QString error;
        StandinOptions options;
        options.testClock = true;
        started = server->start(options, &error);
        if (!started) startError = error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!started) GTEST_SKIP() << startError.toStdString();
        server->holdClock();
    }
    static HttpAnswer signIn(const QString& email, const QString& password)
    {
        return server->sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
    }
    static QString message(const HttpAnswer& answer) { return answer.json().object().value(QStringLiteral("msg")).toString(); }

    static inline StandinProcess* server = nullptr;
    static inline bool started = false;
    static inline QString startError;
};

// A guesser who tries one password for each of many names is held by his
// address: no single name reaches its own limit, yet after the address's free
// failures every try waits, a right password too, and at the threshold the
// address is locked. Waiting serves the time and a right password clears it.
TEST_F(StandinClockTest, ManyNamesFromOneAddressAreThrottledThenLocked)
{
    const StandinProcess::User user = server->createUser(QStringLiteral("ada"));
    int names = 0;
    const auto guess = [&] { return signIn(QStringLiteral("guess-%1@orvo.test").arg(++names), QStringLiteral("wrong")); };
    for (int i = 0; i < standin::SignInThrottle::kAddressFreeFailures; ++i) ASSERT_EQ(guess().status, 400) << i;

    const HttpAnswer held = signIn(user.email, user.password);
    EXPECT_EQ(held.status, 429) << held.body.toStdString();
    EXPECT_EQ(message(held), QStringLiteral("Too many failed sign-in attempts. Try again in 1 seconds."));
    EXPECT_EQ(guess().status, 429) << "a fresh name from the same address waits as well";

    // The waits double; each one served lets one more guess be looked at, until the lock.
    int looked = standin::SignInThrottle::kAddressFreeFailures;
    while (looked < standin::SignInThrottle::kAddressLockAfter) {
        server->moveClock(standin::SignInThrottle::kMaxWaitSeconds);
        ASSERT_EQ(guess().status, 400) << looked;
        ++looked;
    }
    server->moveClock(standin::SignInThrottle::kMaxWaitSeconds);
    const HttpAnswer locked = signIn(user.email, user.password);
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(message(locked), QStringLiteral("Too many failed sign-in attempts. Signing in is locked for 45 minutes."))
        << locked.body.toStdString();

    server->moveClock(standin::SignInThrottle::kLockSeconds);
    const HttpAnswer after = signIn(user.email, user.password);
    EXPECT_EQ(after.status, 200) << after.body.toStdString();
    for (int i = 0; i < standin::SignInThrottle::kAddressFreeFailures; ++i) EXPECT_EQ(guess().status, 400) << "cleared " << i;
    server->moveClock(standin::SignInThrottle::kLockSeconds);
    EXPECT_EQ(signIn(user.email, user.password).status, 200);
}

// A signed address reads until its time is up, then is refused like any
// forged one; a new one may be asked for.
TEST_F(StandinClockTest, ASignedAddressExpires)
{
    const StandinProcess::User member = server->createUser(QStringLiteral("tess"), QStringLiteral("acme_clock"));
    const QString object = QStringLiteral("task_attachments/acme_clock/9001/plan.txt");
    ASSERT_EQ(server->send("POST", QStringLiteral("/storage/v1/object/") + object, "plan", member.accessToken,
                           {{"Content-Type", "text/plain"}})
                  .status,
              200);
    const auto signedAddress = [&](int seconds) {
        const HttpAnswer answer = server->sendJson("POST", QStringLiteral("/storage/v1/object/sign/") + object,
                                                   QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), seconds}}),
                                                   member.accessToken);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return QStringLiteral("/storage/v1") + answer.json().object().value(QStringLiteral("signedURL")).toString();
    };
    const QString address = signedAddress(60);
    struct Step {
        const char* when;
        qint64 move;  // seconds the clock moves first
        bool reads;
    };
    for (const Step& step : {Step{"at once", 0, true}, Step{"a second before expiry", 59, true},
                             Step{"a second after expiry", 2, false}, Step{"long after", 86400, false}}) {
        SCOPED_TRACE(step.when);
        if (step.move) server->moveClock(step.move);
        const HttpAnswer read = server->send("GET", address);
        if (step.reads) {
            EXPECT_EQ(read.status, 200);
            EXPECT_EQ(read.body, "plan");
        } else {
            EXPECT_EQ(read.status, 400);
            EXPECT_FALSE(read.body.contains("plan")) << read.body.toStdString();
        }
    }
    // The member's token expired with the clock too: he signs in again and asks anew.
    const HttpAnswer again = signIn(member.email, member.password);
    ASSERT_EQ(again.status, 200);
    const QByteArray token = again.json().object().value(QStringLiteral("access_token")).toString().toUtf8();
    const HttpAnswer renewed = server->sendJson("POST", QStringLiteral("/storage/v1/object/sign/") + object,
                                                QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), 60}}), token);
    ASSERT_EQ(renewed.status, 200) << renewed.body.toStdString();
    EXPECT_EQ(server->send("GET", QStringLiteral("/storage/v1") +
                                      renewed.json().object().value(QStringLiteral("signedURL")).toString())
                  .body,
              "plan");
}

// Only a stand-in started for it lets the clock be moved, and only with the service key.
TEST_F(StandinClockTest, OnlyTheServiceKeyMovesTheClock)
{
    const StandinProcess::User user = server->createUser(QStringLiteral("moe"));
    const QJsonDocument shift(QJsonObject{{QStringLiteral("shift"), 7200}});
    EXPECT_EQ(server->sendJson("POST", QStringLiteral("/standin/v1/clock"), shift).status, 403);
    EXPECT_EQ(server->sendJson("POST", QStringLiteral("/standin/v1/clock"), shift, user.accessToken).status, 403);
    EXPECT_EQ(server->send("GET", QStringLiteral("/auth/v1/user"), {}, user.accessToken).status, 200)
        << "the clock did not move";
}

}  // namespace
}  // namespace orvo::test
