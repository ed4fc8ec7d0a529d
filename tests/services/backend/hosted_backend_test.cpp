// The hosted-backend step after a business sign-in and at logout: skipped
// when the deployment names no backend, failed (and only logged) without a
// sign-in domain or with the backend down, and with the backend up a session
// whose tokens sit in the credential store until logout.
#include "app/core/env_config.h"
#include "app/services/backend/hosted_backend.h"
#include "tests/backend/standin_process.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/support/temp_env.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// What one run of the step left behind, filled both by signInStep and by the restart helper in the
// second test. signedIn is true only when an answer came within the wait and reported a sign-in,
// so a timeout reads as not signed in. log is whatever went to stdout during the run, and answer
// stays default-built after a timeout or a restart.
struct StepOutcome {
    bool signedIn = false;
    QString log;
    HostedBackend::SignInAnswer answer;
};

// Resets and configures the process-wide instance, starts the sign-in and turns its callback into
// a return value by running the event loop until it fires. Stdout is captured only after the
// configuring, so lines logged by reset or configure are not in the outcome.
StepOutcome signInStep(const QString& envText, FileSecureStore& store, const QString& username, const QString& password)
{
    HostedBackend& backend = HostedBackend::instance();
    backend.reset();
    backend.configure(EnvConfig::fromText(envText), store);
    ::testing::internal::CaptureStdout();
    // Empty means no answer yet, which a plain signedIn flag could not tell from an answer that
    // says no.
    std::optional<HostedBackend::SignInAnswer> answer;
    backend.signInAnswering(username, password, [&](const HostedBackend::SignInAnswer& a) { answer = a; });
    const bool answered = QTest::qWaitFor([&] { return answer.has_value(); }, 30000);
    // The && keeps the empty optional from being read after a timeout. GetCapturedStdout also ends
    // the capture, which has to happen before the next CaptureStdout because GoogleTest allows one
    // stdout capture at a time.
    StepOutcome outcome{answered && answer->signedIn, QString::fromStdString(::testing::internal::GetCapturedStdout()),
                        answer.value_or(HostedBackend::SignInAnswer{})};
    return outcome;
}

TEST(HostedBackendTest, TheStepAfterSignInIsSkippedOrFailsWithoutStoppingAnything)
{
    // The backend keeps its logs and refresh lock in the data folder: a temporary one here.
    QTemporaryDir dataHome;
    const ScopedEnv dataFolder("LOCALAPPDATA", dataHome.path().toUtf8());
    // Listening without a port number lets the system pick a free one. The number is read before
    // close(), as a closed server reports port 0, and afterwards nothing listens behind the
    // address.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    struct Case {
        const char* name;
        QString env;
        // Looked for as a part of the captured log, so other lines may stand around it.
        QString logged;
        bool skipped;  // not tried: the answer says why; else it carries the transport error
    };
    // The first three cases each lack one setting: the address, the public key, the sign-in
    // domain. They expect a skip even where the address leads to a closed port, so no transport
    // error may show up. Only the last case has all three settings and gets as far as a connection
    // attempt.
    const QList<Case> cases = {
        {"no backend named", QStringLiteral("DB_HOST=localhost\n"), QStringLiteral("Supabase auth skipped"), true},
        {"no public key", QStringLiteral("SUPABASE_URL=%1\nAUTH_EMAIL_DOMAIN=orvo.test\n").arg(down),
         QStringLiteral("Supabase auth skipped"), true},
        {"no sign-in domain", QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=k\n").arg(down),
         QStringLiteral("AUTH_EMAIL_DOMAIN is not configured"), true},
        {"backend down", QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=k\nAUTH_EMAIL_DOMAIN=orvo.test\n").arg(down),
         QStringLiteral("Supabase auth failed"), false},
    };
    for (const Case& c : cases) {
        // A new folder and store for each case, so the emptiness check below speaks of this case
        // alone.
        QTemporaryDir dir;
        FileSecureStore store(dir.filePath(QStringLiteral("secrets.json")));
        const StepOutcome outcome = signInStep(c.env, store, QStringLiteral("ana"), QStringLiteral("pw"));
        EXPECT_FALSE(outcome.signedIn) << c.name;
        // A reason for skipping and an error exclude each other: a skipped case has the first and
        // not the second, the case with the backend down the reverse.
        EXPECT_EQ(!outcome.answer.skipped.isEmpty(), c.skipped) << c.name;
        EXPECT_EQ(outcome.answer.error.has_value(), !c.skipped) << c.name;
        if (outcome.answer.error) EXPECT_TRUE(outcome.answer.error->isTransport()) << c.name;
        EXPECT_TRUE(outcome.log.contains(c.logged)) << c.name << ": " << outcome.log.toStdString();
        EXPECT_FALSE(outcome.log.contains(QStringLiteral("pw\n"))) << c.name;
        EXPECT_TRUE(store.contents().isEmpty()) << c.name;
    }
    // The instance outlives the test, so it is not left configured for whichever test runs next.
    HostedBackend::instance().reset();
}

// The steps build on each other over one store: a refused password, the right one, a restart, the
// logout and a second restart. The order matters, since each restart answers from what the step
// before it left in the store.
TEST(HostedBackendTest, WithTheBackendUpTheSessionLivesInTheCredentialStoreUntilLogout)
{
    QTemporaryDir dataHome;
    const ScopedEnv dataFolder("LOCALAPPDATA", dataHome.path().toUtf8());
    StandinProcess server;
    QString error;
    if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
    const StandinProcess::User user = server.createUser(QStringLiteral("clerk"));
    const QString username = user.email.section(QLatin1Char('@'), 0, 0);
    const QString env = QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=%3\n")
                            .arg(server.url(), QString::fromUtf8(server.anonKey()), user.email.section(QLatin1Char('@'), 1));
    QTemporaryDir dir;
    FileSecureStore store(dir.filePath(QStringLiteral("secrets.json")));

    const StepOutcome wrong = signInStep(env, store, username, QStringLiteral("not-the-password"));
    EXPECT_FALSE(wrong.signedIn);
    EXPECT_TRUE(wrong.log.contains(QStringLiteral("Supabase auth failed"))) << wrong.log.toStdString();
    // A refusal, not a silence: the chat's sign-in words its message by it.
    ASSERT_TRUE(wrong.answer.error);
    // These come from the backend's own reply, whereas the backend-down case above has a transport
    // error.
    EXPECT_EQ(wrong.answer.error->status, 400);
    EXPECT_EQ(wrong.answer.error->code, QStringLiteral("invalid_credentials"));

    const StepOutcome outcome = signInStep(env, store, username, user.password);
    // Stops here on failure, because the lines below read the session's token and the saved entry.
    ASSERT_TRUE(outcome.signedIn) << outcome.log.toStdString();
    EXPECT_TRUE(outcome.log.contains(QStringLiteral("Supabase auth successful: ") + user.id)) << outcome.log.toStdString();
    // The entry is one text in which the access token is only a part, hence contains rather than
    // equality.
    const QString saved = store.contents().value(QString::fromLatin1(backend::BackendSession::kStoreKey));
    EXPECT_TRUE(saved.contains(QString::fromUtf8(HostedBackend::instance().session()->accessToken())));
    EXPECT_FALSE(outcome.log.contains(QString::fromUtf8(HostedBackend::instance().session()->accessToken())));

    // The next program start takes the saved session up without a password.
    const auto resumed = [&] {
        // The reset comes before the configuring as in signInStep; env and store are those of the
        // sign-in, and no password is passed.
        HostedBackend& backend = HostedBackend::instance();
        backend.reset();
        backend.configure(EnvConfig::fromText(env), store);
        ::testing::internal::CaptureStdout();
        std::optional<bool> answer;
        backend.resumeAfterRestore([&](bool signedIn) { answer = signedIn; });
        const bool answered = QTest::qWaitFor([&] { return answer.has_value(); }, 30000);
        // Only three members are given a value or left out here: the sign-in answer keeps its
        // default, since this callback brings a bool alone.
        return StepOutcome{answered && *answer, QString::fromStdString(::testing::internal::GetCapturedStdout())};
    };
    const StepOutcome restarted = resumed();
    ASSERT_TRUE(restarted.signedIn) << restarted.log.toStdString();
    EXPECT_TRUE(restarted.log.contains(QStringLiteral("Supabase session restored: ") + user.id)) << restarted.log.toStdString();
    EXPECT_EQ(HostedBackend::instance().session()->userId(), user.id);

    ::testing::internal::CaptureStdout();
    bool out = false;
    // The callback carries no result, so the flag only says that the logout has finished; the log,
    // the session and the store are checked after it.
    HostedBackend::instance().signOutOnLogout([&] { out = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return out; }));
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(log.contains(QStringLiteral("Supabase session cleared on logout"))) << log.toStdString();
    EXPECT_FALSE(HostedBackend::instance().session()->isSignedIn());
    EXPECT_TRUE(store.contents().isEmpty());
    // Signed out: nothing to take up at the next start.
    const StepOutcome afterLogout = resumed();
    EXPECT_FALSE(afterLogout.signedIn);
    EXPECT_TRUE(afterLogout.log.contains(QStringLiteral("Supabase session not restored"))) << afterLogout.log.toStdString();
    HostedBackend::instance().reset();
}

}  // namespace
}  // namespace orvo::test
