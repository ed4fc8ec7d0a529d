// Auth service of the stand-in: sign-in refusals that do not tell users apart,
// refresh-token rotation with reuse detection, logout, expiry of access tokens.
// Runs on a stand-in with short lifetimes (access tokens 5 s, reuse interval 1 s).
#include "tests/backend/standin_process.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace orvo::test {
namespace {

class StandinAuthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new StandinProcess;
        QString error;
        StandinOptions options;
        options.accessTokenSeconds = 5;
        options.refreshReuseSeconds = 1;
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
    }

    static HttpAnswer refresh(const QByteArray& token)
    {
        return server->sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), QString::fromUtf8(token)}}));
    }
    static HttpAnswer signIn(const QString& email, const QString& password)
    {
        return server->sendJson("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                                QJsonDocument(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
    }

    static inline StandinProcess* server = nullptr;
    static inline bool started = false;
    static inline QString startError;
};

TEST_F(StandinAuthTest, WrongPasswordAndUnknownUserGetTheSameRefusal)
{
    const StandinProcess::User user = server->createUser(QStringLiteral("dana"));
    ASSERT_FALSE(user.accessToken.isEmpty());
    const HttpAnswer wrong = signIn(user.email, QStringLiteral("not-the-password"));
    const HttpAnswer unknown = signIn(QStringLiteral("nobody@orvo.test"), QStringLiteral("whatever-1"));
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.status, unknown.status);
    EXPECT_EQ(wrong.body, unknown.body);
    EXPECT_EQ(wrong.json().object().value(QStringLiteral("msg")).toString(), QStringLiteral("Invalid login credentials"));

    // The session carries the hosted service's claims and the user.
    const HttpAnswer ok = signIn(user.email, user.password);
    ASSERT_EQ(ok.status, 200);
    const QJsonObject session = ok.json().object();
    EXPECT_EQ(session.value(QStringLiteral("token_type")).toString(), QStringLiteral("bearer"));
    EXPECT_EQ(session.value(QStringLiteral("expires_in")).toInt(), 5);
    EXPECT_EQ(session[QStringLiteral("user")][QStringLiteral("id")].toString(), user.id);
    const QByteArray payload = session.value(QStringLiteral("access_token")).toString().toUtf8().split('.').value(1);
    const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding)).object();
    EXPECT_EQ(claims.value(QStringLiteral("sub")).toString(), user.id);
    EXPECT_EQ(claims.value(QStringLiteral("role")).toString(), QStringLiteral("authenticated"));
    EXPECT_EQ(claims.value(QStringLiteral("aud")).toString(), QStringLiteral("authenticated"));
    EXPECT_FALSE(claims.value(QStringLiteral("session_id")).toString().isEmpty());
}

// Guessing one account's password: five wrong answers, then a try is refused
// before its password is looked at, the right one too; the waits double, so
// of 300 guesses only a few more are looked at while the test runs (the
// stand-in's own clock; the doubling itself is counted in
// standin_throttle_test.cpp on a clock the test moves). Another account
// signs in as ever.
TEST_F(StandinAuthTest, RepeatedWrongPasswordsAreRefusedBeforeTheyAreChecked)
{
    const StandinProcess::User user = server->createUser(QStringLiteral("gus"));
    const StandinProcess::User other = server->createUser(QStringLiteral("hal"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(signIn(user.email, QStringLiteral("guess-%1").arg(i)).status, 400);
    // A second after the fifth failure at the earliest may the name try again:
    // answered within it, the right password was refused unread. (On a loaded
    // machine the second may have passed before it arrived; it is then read.)
    // Timed from before the fifth is sent: the stand-in's second starts when
    // it counts that failure, before its answer reaches the test.
    QElapsedTimer sinceFifth;
    sinceFifth.start();
    EXPECT_EQ(signIn(user.email, QStringLiteral("guess-4")).status, 400);
    const HttpAnswer right = signIn(user.email, user.password);
    if (sinceFifth.elapsed() < 1000) {
        EXPECT_EQ(right.status, 429);
        EXPECT_EQ(right.json().object().value(QStringLiteral("error_code")).toString(), QStringLiteral("over_request_rate_limit"));
        EXPECT_TRUE(right.json().object().value(QStringLiteral("msg")).toString().startsWith(QStringLiteral("Too many failed sign-in attempts")))
            << right.body.toStdString();
    } else {
        EXPECT_TRUE(right.status == 429 || right.status == 200) << right.status;
    }
    int checked = 0;
    int limited = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 295; ++i) {
        const HttpAnswer answer = signIn(user.email, QStringLiteral("again-%1").arg(i));
        if (answer.status == 400) ++checked;
        else if (answer.status == 429) ++limited;
    }
    // Waits of 1, 2, 4 … seconds: in t seconds at most log2(t + 1) + 1 more looks.
    // A right password read starts the count anew: five free failures more.
    const int bound = 1 + int(std::log2(double(elapsed.elapsed()) / 1000.0 + 2.0)) + 1 + (right.status == 200 ? 5 : 0);
    EXPECT_LE(checked, bound) << elapsed.elapsed() << " ms";
    EXPECT_EQ(checked + limited, 295);
    EXPECT_EQ(signIn(other.email, other.password).status, 200);
}

TEST_F(StandinAuthTest, RefreshRotatesAndReuseAfterTheIntervalRevokesTheSession)
{
    const StandinProcess::User user = server->createUser(QStringLiteral("eli"));
    const HttpAnswer first = refresh(user.refreshToken);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const QByteArray next = first.json().object().value(QStringLiteral("refresh_token")).toString().toUtf8();
    EXPECT_NE(next, user.refreshToken);
    const QByteArray access = first.json().object().value(QStringLiteral("access_token")).toString().toUtf8();
    EXPECT_EQ(server->send("GET", QStringLiteral("/auth/v1/user"), {}, access).status, 200);

    // A retry with the old token inside the interval gets the live one back.
    const HttpAnswer retried = refresh(user.refreshToken);
    if (retried.status == 200) {
        EXPECT_EQ(retried.json().object().value(QStringLiteral("refresh_token")).toString().toUtf8(), next);
    }

    // Once the interval has passed, the reuse revokes the whole family.
    HttpAnswer reuse;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        reuse = refresh(user.refreshToken);
        return reuse.status == 400;
    }, 15000));
    EXPECT_EQ(reuse.json().object().value(QStringLiteral("error_code")).toString(), QStringLiteral("refresh_token_already_used"));
    const HttpAnswer afterRevoke = refresh(next);
    EXPECT_EQ(afterRevoke.status, 400);
    EXPECT_EQ(afterRevoke.json().object().value(QStringLiteral("error_code")).toString(), QStringLiteral("refresh_token_not_found"));
    EXPECT_EQ(refresh("never-issued").status, 400);
}

TEST_F(StandinAuthTest, LogoutEndsTheSessionAndTokensExpire)
{
    const StandinProcess::User user = server->createUser(QStringLiteral("fay"));
    EXPECT_EQ(server->send("GET", QStringLiteral("/auth/v1/user"), {}, user.accessToken).status, 200);
    EXPECT_EQ(server->send("POST", QStringLiteral("/auth/v1/logout"), {}, user.accessToken).status, 204);
    const HttpAnswer gone = server->send("GET", QStringLiteral("/auth/v1/user"), {}, user.accessToken);
    EXPECT_EQ(gone.status, 403);
    EXPECT_EQ(gone.json().object().value(QStringLiteral("error_code")).toString(), QStringLiteral("session_not_found"));
    EXPECT_EQ(refresh(user.refreshToken).status, 400);

    // An expired access token answers 401 on the REST layer.
    const StandinProcess::User other = server->createUser(QStringLiteral("gil"));
    EXPECT_EQ(server->send("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, other.accessToken).status, 200);
    HttpAnswer expired;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        expired = server->send("GET", QStringLiteral("/rest/v1/profiles?select=id"), {}, other.accessToken);
        return expired.status != 200;
    }, 30000));
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.json().object().value(QStringLiteral("code")).toString(), QStringLiteral("PGRST303"));
}

TEST_F(StandinAuthTest, AdminCallsNeedTheServiceKey)
{
    const StandinProcess::User user = server->createUser(QStringLiteral("hal"));
    const QJsonDocument password(QJsonObject{{QStringLiteral("password"), QStringLiteral("changed-pw-1")}});
    const QString path = QStringLiteral("/auth/v1/admin/users/") + user.id;
    EXPECT_EQ(server->sendJson("PUT", path, password, user.accessToken).status, 403);
    EXPECT_EQ(server->sendJson("PUT", path, password, server->anonKey()).status, 403);
    EXPECT_EQ(server->sendJson("PUT", path, password, server->serviceKey()).status, 200);
    EXPECT_EQ(signIn(user.email, user.password).status, 400);
    EXPECT_EQ(signIn(user.email, QStringLiteral("changed-pw-1")).status, 200);
    const HttpAnswer duplicate = server->sendJson(
        "POST", QStringLiteral("/auth/v1/admin/users"),
        QJsonDocument(QJsonObject{{QStringLiteral("email"), user.email}, {QStringLiteral("password"), QStringLiteral("another-1")}}),
        server->serviceKey());
    EXPECT_EQ(duplicate.status, 422);
    EXPECT_EQ(server->sendJson("PUT", QStringLiteral("/auth/v1/admin/users/00000000-0000-4000-8000-000000000000"), password,
                               server->serviceKey()).status, 404);
}

}  // namespace
}  // namespace orvo::test
