#include "app/core/env_config.h"
#include "app/core/preferences.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/session_clock.h"
#include "app/services/remote/connection_limit.h"
#include "app/services/remote/password_hasher.h"
#include "base/workers/worker_pool.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/services/remote/unreachable_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_preferences.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <pqxx/nontransaction>

namespace {

using orvo::ConnectivityService;
using StoredSignIn = orvo::ConnectivityService::StoredSignIn;
using orvo::Preferences;

class ConnectivityServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.resetForTesting();
        service.setSecureStore(&store);
    }
    void TearDown() override
    {
        service.resetForTesting();
        orvo::EnvConfig::setCurrent({});
    }

    bool initializeAndWait()
    {
        bool done = false;
        QObject context;
        service.initialize(&context, [&done] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&done] { return done; }, 20000));
        return service.isPostgresConnected();
    }

    template <class Start>
    std::optional<StoredSignIn> answerOf(Start start)
    {
        std::optional<StoredSignIn> answer;
        QObject context;
        start(&context, [&answer](StoredSignIn value) { answer = value; });
        EXPECT_TRUE(QTest::qWaitFor([&answer] { return answer.has_value(); }, 30000));
        return answer;
    }

    void storeAndSettle(const QString& user, const QString& password)
    {
        service.storeLastAuthentication(user, password);
        settleStore();
    }

    // Waits until the credential store has carried out everything asked of it
    // so far: it answers in the order it is asked, so a read asked now answers
    // after every earlier write or removal has reached the file.
    void settleStore()
    {
        bool answered = false;
        QObject context;
        store.read(QStringLiteral("settle"), &context, [&answered](const orvo::SecretResult&) { answered = true; });
        EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 30000));
    }

    orvo::test::TempPreferences prefs;
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    ConnectivityService& service = ConnectivityService::instance();
};

TEST_F(ConnectivityServiceTest, ProbeTellsAnUnreachableServerFromAMissingUser)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    env.addUser(QStringLiteral("real_amira"), orvo::PasswordHasher::hash(QStringLiteral("secret1")),
                QStringLiteral("real_user_amira_db"));
    EXPECT_EQ(ConnectivityService::lookupUser(QStringLiteral("amira")), ConnectivityService::UserLookup::found);
    EXPECT_EQ(ConnectivityService::lookupUser(QStringLiteral("nobody")), ConnectivityService::UserLookup::notFound);

    QSignalSpy changed(&service, &ConnectivityService::connectedChanged);
    EXPECT_TRUE(initializeAndWait()) << "the server answered: no such user is still reachable";
    service.settleConnectionMarks();
    EXPECT_TRUE(Preferences::getInt(QLatin1String(ConnectivityService::kLastSuccessfulConnectionKey)).has_value());

    env.useSettings(QStringLiteral("DB_PORT=%1\n").arg(orvo::test::unreachablePort()));
    QString error;
    EXPECT_EQ(ConnectivityService::lookupUser(QStringLiteral("amira"), &error),
              ConnectivityService::UserLookup::unreachable);
    EXPECT_FALSE(error.contains(env.server().password)) << "secrets are masked";
    EXPECT_FALSE(initializeAndWait());
    EXPECT_EQ(changed.count(), 2);
}

// Probes overlap (a network change, the retry, a page's own probe): the
// first one asked, answering last, does not undo what a later one found.
TEST_F(ConnectivityServiceTest, AnOlderProbeAnsweringLastChangesNothing)
{
    auto gate = std::make_shared<QSemaphore>(0);
    auto calls = std::make_shared<std::atomic<int>>(0);
    service.setProbe([gate, calls]() -> orvo::ConnectivityService::ProbeResult {
        if (calls->fetch_add(1) == 0) {
            gate->acquire();
            return {false, QStringLiteral("SSL error: certificate verify failed"), true};
        }
        return {true, {}, false};
    });
    bool first = false;
    bool second = false;
    service.initialize(nullptr, [&first] { first = true; });
    ASSERT_TRUE(QTest::qWaitFor([&calls] { return calls->load() == 1; }, 10000));
    service.initialize(nullptr, [&second] { second = true; });
    ASSERT_TRUE(QTest::qWaitFor([&second] { return second; }, 10000));
    EXPECT_TRUE(service.isPostgresConnected());
    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first; }, 10000)) << "the older probe's caller is still answered";
    EXPECT_TRUE(service.isPostgresConnected());
    EXPECT_FALSE(service.isCertificateRefused());
}

// At a start the probe asked before the window was built is still on its
// way when the page shows, the start check runs and the background services
// start: each waits for that answer instead of opening another connection.
TEST_F(ConnectivityServiceTest, AskersAtTheStartWaitForTheProbeOnItsWay)
{
    struct Asker {
        const char* name;
        std::function<void(ConnectivityService&, QObject*, std::function<void()>)> ask;
    };
    const std::vector<Asker> askers{
        {"the start check",
         [](ConnectivityService& s, QObject* c, std::function<void()> done) {
             s.shouldSkipLogin(c, [done](StoredSignIn) { done(); });
         }},
        {"the background services", [](ConnectivityService& s, QObject* c, auto done) { s.initializeAtStart(c, done); }},
        {"the login page shown",
         [](ConnectivityService& s, QObject*, std::function<void()> done) {
             s.probeNow();
             done();
         }},
    };
    for (const Asker& asker : askers) {
        SCOPED_TRACE(asker.name);
        service.resetForTesting();
        service.setSecureStore(&store);
        auto gate = std::make_shared<QSemaphore>(0);
        auto calls = std::make_shared<std::atomic<int>>(0);
        service.setProbe([gate, calls]() -> ConnectivityService::ProbeResult {
            calls->fetch_add(1);
            gate->acquire();
            return {true, {}, false};
        });
        service.probeNow();
        ASSERT_TRUE(QTest::qWaitFor([&calls] { return calls->load() == 1; }, 10000));
        bool answered = false;
        QObject context;
        asker.ask(service, &context, [&answered] { answered = true; });
        gate->release(4);  // a second probe, were one asked, is not held either
        ASSERT_TRUE(QTest::qWaitFor([&answered, this] { return answered && service.hasAnswered(); }, 10000));
        EXPECT_TRUE(service.isPostgresConnected());
        ASSERT_TRUE(orvo::workerPool()->waitForDone(10000));
        EXPECT_EQ(calls->load(), 1) << "one connection for the start";
        // Just answered: showing the page again or the background start asks nothing new.
        bool started = false;
        service.probeNow();
        service.initializeAtStart(&context, [&started] { started = true; });
        ASSERT_TRUE(QTest::qWaitFor([&started] { return started; }, 10000));
        ASSERT_TRUE(orvo::workerPool()->waitForDone(10000));
        EXPECT_EQ(calls->load(), 1) << "an answer a moment old is the server's state now";
    }
}

// The marks are written on a worker: the last one made is the one kept, and
// a reading in this process sees the marks made before it.
TEST_F(ConnectivityServiceTest, MarksOfAnsweringServerReachTheFileInTheirOrder)
{
    qint64 now = 1'700'000'000'000;
    orvo::SessionClock::setForTesting([&now] { return now; });
    for (int mark = 0; mark < 20; ++mark) {
        now += 1000;
        service.reportServerAnswered();
    }
    EXPECT_TRUE(service.hasRecentSuccessfulConnection());
    EXPECT_EQ(Preferences::getInt(QLatin1String(ConnectivityService::kLastSuccessfulConnectionKey)).value_or(0), now);
    orvo::SessionClock::setForTesting({});
}

TEST_F(ConnectivityServiceTest, NoServerConfiguredIsOffline)
{
    EXPECT_FALSE(initializeAndWait());
}

TEST_F(ConnectivityServiceTest, SkipLoginOnlyWhenTheServerAcceptsTheStoredSignIn)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    const QString db = env.newDatabaseName(QStringLiteral("acct"));
    env.addUser(QStringLiteral("real_amira"), orvo::PasswordHasher::hash(QStringLiteral("secret1")), db);
    const auto skip = [this](QObject* c, auto done) { service.shouldSkipLogin(c, done); };

    EXPECT_EQ(answerOf(skip), StoredSignIn::unconfirmed) << "nothing stored, server up: the login page decides";
    EXPECT_TRUE(service.isPostgresConnected());

    storeAndSettle(QStringLiteral("amira"), QStringLiteral("secret1"));
    EXPECT_FALSE(Preferences::open()->allKeys().join(' ').contains(QStringLiteral("password")))
        << "the password never goes to the preference store";
    EXPECT_EQ(store.contents().value(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey)),
              QStringLiteral("secret1"));
    Preferences::setString(QStringLiteral("auth.stored_build_mode"), QStringLiteral("release"));
    EXPECT_EQ(answerOf(skip), StoredSignIn::accepted);
    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_username")), QStringLiteral("amira"));
    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_user_db")), db);
    EXPECT_EQ(Preferences::getString(QStringLiteral("auth.stored_build_mode")), QStringLiteral("release"));

    // The server is up and refuses: a password changed elsewhere, a user removed.
    storeAndSettle(QStringLiteral("amira"), QStringLiteral("wrong-password"));
    EXPECT_EQ(answerOf(skip), StoredSignIn::rejected);
    storeAndSettle(QStringLiteral("omar"), QStringLiteral("secret1"));
    EXPECT_EQ(answerOf(skip), StoredSignIn::rejected);
    EXPECT_TRUE(service.isPostgresConnected());

    // Server down but a recent connection: still no skip, so the offline window decides.
    storeAndSettle(QStringLiteral("amira"), QStringLiteral("secret1"));
    env.useSettings(QStringLiteral("DB_PORT=%1\n").arg(orvo::test::unreachablePort()));
    EXPECT_TRUE(service.hasRecentSuccessfulConnection());
    EXPECT_EQ(answerOf(skip), StoredSignIn::unverified);
    EXPECT_FALSE(service.isPostgresConnected()) << "the stored-credential check found the server gone";
}

TEST_F(ConnectivityServiceTest, WithoutACredentialStoreNothingSecretIsStored)
{
    store.setAvailable(false);
    orvo::test::LogCapture log;
    storeAndSettle(QStringLiteral("amira"), QStringLiteral("secret1"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&log] { return log.text().contains(QStringLiteral("No credential store answers")); }, 30000));
    EXPECT_TRUE(store.contents().isEmpty());
    EXPECT_FALSE(log.text().contains(QStringLiteral("secret1")));
    QFile ini(prefs.fileName());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("secret1"));
}

// An unlock prompt dismissed at the start leaves the keyring refusing: the
// sign-in's save allows the prompt once more, and when the save still fails
// the user is told why the password was not kept; the name still is, and a
// store that answers tells nothing.
TEST_F(ConnectivityServiceTest, ASignInsSaveAsksTheKeyringAgainAndTellsWhenItWasNotSaved)
{
    QSignalSpy notSaved(&service, &ConnectivityService::credentialsNotSaved);
    store.setFailure(QStringLiteral("The keyring is locked"));
    storeAndSettle(QStringLiteral("amira"), QStringLiteral("secret1"));
    EXPECT_EQ(store.promptsAllowed(), 1) << "the save may ask for the unlock again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return notSaved.count() > 0; }, 30000));
    EXPECT_EQ(notSaved.count(), 1);
    const QString why = notSaved.at(0).at(0).toString();
    EXPECT_TRUE(why.contains(QStringLiteral("The keyring is locked"))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("secret1")));
    EXPECT_EQ(Preferences::getString(QLatin1String(ConnectivityService::kLastAuthenticatedUserKey)),
              QStringLiteral("amira"));
    EXPECT_TRUE(store.contents().isEmpty());

    store.setFailure({});
    storeAndSettle(QStringLiteral("amira"), QStringLiteral("secret1"));
    EXPECT_EQ(store.contents().value(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey)),
              QStringLiteral("secret1"));
    EXPECT_EQ(notSaved.count(), 1) << "a save that worked tells nothing";
}

TEST_F(ConnectivityServiceTest, ClearingTheSignInLeavesNothingToValidate)
{
    service.setProbe([] { return ConnectivityService::ProbeResult{true, {}}; });
    ASSERT_TRUE(initializeAndWait());
    storeAndSettle(QStringLiteral("amira"), QStringLiteral("secret1"));
    service.clearLastAuthentication();
    settleStore();
    EXPECT_TRUE(store.contents().isEmpty());
    EXPECT_FALSE(Preferences::getString(QLatin1String(ConnectivityService::kLastAuthenticatedUserKey)).has_value());
    orvo::test::LogCapture log;
    EXPECT_EQ(answerOf([this](QObject* c, auto done) { service.validateStoredCredentials(c, done); }), StoredSignIn::unconfirmed)
        << "the server answers: an unconfirmable sign-in is not left to the offline window";
    EXPECT_TRUE(log.text().contains(QStringLiteral("No stored credentials found")));
}

TEST_F(ConnectivityServiceTest, AnswerIsDroppedWhenItsContextIsGone)
{
    // The probe is held on its worker until the caller is gone.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    service.setProbe([released] {
        released.wait();
        return ConnectivityService::ProbeResult{false, QStringLiteral("down")};
    });
    bool called = false;
    auto context = std::make_unique<QObject>();
    service.shouldSkipLogin(context.get(), [&called](StoredSignIn) { called = true; });
    context.reset();
    release.set_value();
    // Once the held probe is done its answer is queued on this thread, so the
    // answer to a later request comes after it.
    ASSERT_TRUE(orvo::workerPool()->waitForDone(30000));
    EXPECT_EQ(answerOf([this](QObject* c, auto done) { service.shouldSkipLogin(c, done); }), StoredSignIn::unverified);
    EXPECT_FALSE(called);
}

// The probe answers once connected; the login role's limits, read on its
// connection after the answer, are there for a refusal later, read with the
// session's settings whatever the role's own defaults say.
TEST_F(ConnectivityServiceTest, ProbeKeepsTheLoginRolesLimitsWhateverItsDefaults)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    const auto role = env.provisionInstallation();
    struct Case {
        const char* label;
        const char* roleDefault;  // ALTER ROLE … SET, or empty
        int limit;
    };
    for (const Case& c : {Case{"the role as provisioned", "", 3}, Case{"an empty search path of the role's own", "search_path = ''", 5}}) {
        SCOPED_TRACE(c.label);
        orvo::ConnectionLimit::forgetForTesting();
        {
            auto admin = env.connect(QStringLiteral("postgres"));
            pqxx::nontransaction tx(*admin);
            const std::string name = tx.quote_name(role.name.toStdString());
            tx.exec0("ALTER ROLE " + name + " CONNECTION LIMIT " + std::to_string(c.limit));
            if (*c.roleDefault) tx.exec0("ALTER ROLE " + name + " SET " + c.roleDefault);
        }
        orvo::EnvConfig::setCurrent(orvo::EnvConfig::fromText(env.envTextAs(role)));
        const auto result = ConnectivityService::serverProbe()();
        EXPECT_TRUE(result.reachable) << result.error.toStdString();
        const QString refusal = QStringLiteral("FATAL: too many connections for role \"%1\"").arg(role.name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return orvo::ConnectionLimit::reached(refusal, 99) == c.limit; }, 20000))
            << "told " << orvo::ConnectionLimit::reached(refusal, 99).value_or(-1);
    }
}

// The login page probes the server every 15 s while it stands. The log keeps
// the first answer and each change between online and offline; before, each
// probe wrote its answer and the probed connection's set-up, two lines a time.
TEST_F(ConnectivityServiceTest, RepeatedProbesLogTheFirstAnswerAndEachChangeOnly)
{
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    orvo::test::LogCapture log;
    ASSERT_TRUE(log.isValid());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(initializeAndWait());
    // The probed connection is set up on the pool after the answer.
    EXPECT_TRUE(QTest::qWaitFor([] { return orvo::workerPool()->activeThreadCount() == 0; }, 20000));
    EXPECT_EQ(log.text().count(QStringLiteral("PostgreSQL connection successful")), 1) << log.text().toStdString();
    EXPECT_EQ(log.text().count(QStringLiteral("Created fresh main PostgreSQL connection")), 0);

    service.setProbe([] { return ConnectivityService::ProbeResult{false, QStringLiteral("timeout expired"), false}; });
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(initializeAndWait());
    service.setProbe([] { return ConnectivityService::ProbeResult{true, {}, false}; });
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(initializeAndWait());
    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("PostgreSQL connection failed: timeout expired")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("PostgreSQL connection successful")), 2) << text.toStdString();
}

}  // namespace
