// The chat database joins the business session once the backend sign-in
// succeeds: its file sits in the data folder under the backend user's id, it
// goes when the session ends, and a sign-in that answers after its session
// ended (or failed) leaves the next session without one.
#include "app/core/env_config.h"
#include "app/core/preferences.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/core/user_session.h"
#include "app/services/backend/chat_startup.h"
#include "app/services/backend/chat_store_lock.h"
#include "app/services/backend/hosted_backend.h"
#include "chat/services/chat_session.h"
#include "chat/services/orvo_chat.h"
#include "chat/database/chat_database.h"
#include "tests/backend/standin_process.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/support/temp_env.h"
#include "tests/support/try_wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class HostedBackendChatDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.start({}, &startError)) GTEST_SKIP() << startError.toStdString();
        user = server.createUser(QStringLiteral("clerk"));
        username = user.email.section(QLatin1Char('@'), 0, 0);
        HostedBackend::instance().reset();
        HostedBackend::instance().configure(environment(), store);
    }
    [[nodiscard]] EnvConfig environment() const
    {
        return EnvConfig::fromText(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=%3\n")
                                       .arg(server.url(), QString::fromUtf8(server.anonKey()),
                                            user.email.section(QLatin1Char('@'), 1)));
    }
    void TearDown() override
    {
        UserSession::end();
        HostedBackend::instance().reset();
    }
    // Signs in to the backend and waits for its answer.
    bool signIn(const QString& password)
    {
        std::optional<bool> answer;
        HostedBackend::instance().signInAfterLogin(username, password, [&](bool ok) { answer = ok; });
        return QTest::qWaitFor([&] { return answer.has_value(); }, 30000) && *answer;
    }
    [[nodiscard]] QString expectedFile() const
    {
        return QDir(dataHome.path()).filePath(QStringLiteral("Orvo/%1/orvo_chat.db").arg(user.id));
    }

    bool signInAndStart(const StandinProcess::User& who, const QString& password = {})
    {
        const QString name = who.email.section(QLatin1Char('@'), 0, 0);
        UserSession::begin(name);
        std::optional<bool> answer;
        HostedBackend::instance().signInAfterLogin(name, password.isEmpty() ? who.password : password,
                                                   [&](bool ok) { answer = ok; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 30000) || !*answer) return false;
        ChatStartup::instance().startAfterSignIn();
        return QTest::qWaitFor([&] { return ChatStartup::instance().messagingRegistry().isRunning(); }, 30000);
    }
    // As the logout does it: the business session ends, the chat is disposed,
    // the backend signed out; true once the chat was sealed.
    bool signOut(const StandinProcess::User& who)
    {
        HostedBackend& hosted = HostedBackend::instance();
        std::optional<bool> sealed;
        const auto connection = QObject::connect(&hosted, &HostedBackend::chatSealed, [&](const QString& id, bool ok) {
            if (id == who.id) sealed = ok;
        });
        UserSession::end();
        ChatStartup::instance().disposeOnLogout();
        hosted.signOutOnLogout();
        const bool done = QTest::qWaitFor([&] { return sealed.has_value(); }, 60000);
        QObject::disconnect(connection);
        chat::OrvoChat::resetForTests();
        return done && *sealed;
    }
    // The files under the data and credential folders holding `needle`.
    [[nodiscard]] QStringList filesHolding(const QByteArray& needle) const
    {
        QStringList holding;
        for (const QString& root : {dataHome.path(), storeDir.path()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) holding << file.fileName();
            }
        }
        return holding;
    }
    // A row of the signed-in user's chat file, written and read back.
    bool writeNote()
    {
        auto written = HostedBackend::chatDatabase()->run([](chat::ChatDatabaseBase& base) {
            base.connection().exec("CREATE TABLE note (body TEXT)");
            base.connection().exec("INSERT INTO note VALUES ('" + text.toStdString() + "')");
        });
        return QTest::qWaitFor([&] { return written.isFinished(); }, 30000);
    }
    [[nodiscard]] QByteArray readNote() const
    {
        auto read = HostedBackend::chatDatabase()->run([](chat::ChatDatabaseBase& base) {
            const auto tables = base.connection().queryValue("SELECT count(*) FROM sqlite_master WHERE name = 'note'");
            return tables->integer() == 0 ? QString() : base.connection().queryValue("SELECT body FROM note")->text();
        });
        return QTest::qWaitFor([&] { return read.isFinished(); }, 30000) ? read.result().toUtf8() : QByteArray("(not read)");
    }

    static inline const QByteArray text = "Keep the back door locked tonight";
    QTemporaryDir dataHome;
    ScopedEnv dataFolder{"LOCALAPPDATA", dataHome.path().toUtf8()};
    QTemporaryDir storeDir;
    FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    StandinProcess server;
    QString startError;
    StandinProcess::User user;
    QString username;
};

TEST_F(HostedBackendChatDatabaseTest, OpensInTheSignedInSessionAndClosesWithIt)
{
    UserSession::begin(QStringLiteral("clerk"));
    EXPECT_EQ(HostedBackend::chatDatabase(), nullptr);
    ASSERT_TRUE(signIn(user.password));

    std::weak_ptr<chat::ChatDatabase> weak = HostedBackend::chatDatabase();
    {
        const auto db = weak.lock();
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->filePath(), expectedFile());
        // Nothing is opened until the first statement, and that runs on its own thread.
        EXPECT_FALSE(QFileInfo::exists(expectedFile()));
        auto version = db->run([](chat::ChatDatabaseBase& base) { return base.connection().userVersion(); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return version.isFinished(); }, 30000));
        EXPECT_EQ(version.result(), chat::ChatDatabase::schemaVersion);
        EXPECT_TRUE(QFileInfo::exists(expectedFile()));
    }
    // A second sign-in of the same user keeps the open instance.
    ASSERT_TRUE(signIn(user.password));
    EXPECT_EQ(HostedBackend::chatDatabase(), weak.lock());

    UserSession::end();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(HostedBackend::chatDatabase(), nullptr);
    // Closed cleanly: the write-ahead log was folded back into the file.
    EXPECT_FALSE(QFileInfo::exists(expectedFile() + QStringLiteral("-wal")));
}

TEST_F(HostedBackendChatDatabaseTest, NoSessionGetsTheFileOfASignInItDidNotAskFor)
{
    struct Case {
        const char* name;
        bool rightPassword;
        bool otherSessionMeanwhile;
    };
    const Case cases[] = {
        {"sign-in failed", false, false},
        {"session replaced before the answer", true, true},
    };
    for (const Case& c : cases) {
        UserSession::begin(QStringLiteral("clerk"));
        std::optional<bool> answer;
        HostedBackend::instance().signInAfterLogin(
            username, c.rightPassword ? user.password : QStringLiteral("wrong"), [&](bool ok) { answer = ok; });
        if (c.otherSessionMeanwhile) UserSession::begin(QStringLiteral("cashier"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000)) << c.name;
        EXPECT_EQ(*answer, c.rightPassword) << c.name;
        EXPECT_EQ(HostedBackend::chatDatabase(), nullptr) << c.name;
        UserSession::end();
    }
}

TEST_F(HostedBackendChatDatabaseTest, ARestoredSessionAtProgramStartStartsTheChatUntilLogout)
{
    UserSession::begin(QStringLiteral("clerk"));
    ASSERT_TRUE(signIn(user.password));
    UserSession::end();
    // The next program start: a new backend set-up over the same credential store, no password.
    HostedBackend::instance().reset();
    HostedBackend::instance().configure(environment(), store);
    EnvConfig::setCurrent(environment());
    chat::OrvoChat::resetForTests();
    UserSession::begin(QStringLiteral("clerk"));
    std::optional<bool> answer;
    HostedBackend::instance().resumeAfterRestore([&](bool ok) { answer = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    ASSERT_TRUE(*answer);
    const auto db = HostedBackend::chatDatabase();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->filePath(), expectedFile());

    ChatStartup& startup = ChatStartup::instance();
    ASSERT_FALSE(startup.messagingRegistry().isRunning());
    startup.startAfterSignIn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return startup.messagingRegistry().isRunning(); }, 30000));
    ASSERT_NE(chat::ChatSession::current(), nullptr);
    EXPECT_EQ(chat::ChatSession::current()->userId(), user.id);

    startup.disposeOnLogout();
    EXPECT_FALSE(startup.messagingRegistry().isRunning());
    // The backend is torn down next: the chat lets go of it first.
    const QFuture<void> disposed = startup.lastDispose();
    EXPECT_TRUE(QTest::qWaitFor([&] { return disposed.isFinished(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat::ChatSession::current() == nullptr; }, 30000));
    chat::OrvoChat::resetForTests();
}

// A keyring locked at the chat's start: the start waits with its reason and
// nothing lost, and goes again as soon as the keyring says it was unlocked,
// not at the next timed retry; only the sign-in's start may prompt again.
TEST_F(HostedBackendChatDatabaseTest, AChatWaitingOnALockedKeyringStartsOnceItIsUnlocked)
{
    UserSession::begin(username);
    ASSERT_TRUE(signIn(user.password));
    store.setFailure(QStringLiteral("The keyring is locked"));
    ChatStartup& startup = ChatStartup::instance();
    const int allowedBefore = store.promptsAllowed();
    startup.startAfterSignIn();
    ORVO_TRY_VERIFY(startup.startState() == ChatStartup::StartState::failed);
    EXPECT_TRUE(startup.startError().contains(QLatin1String("The keyring is locked"))) << startup.startError().toStdString();
    EXPECT_EQ(store.promptsAllowed(), allowedBefore + 1);

    store.setFailure({});
    emit store.keyringUnlocked();
    EXPECT_EQ(startup.startState(), ChatStartup::StartState::starting);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(startup.messagingRegistry().isRunning(), 30000);
    EXPECT_EQ(store.promptsAllowed(), allowedBefore + 1) << "a start the unlock made asks no new prompt";

    startup.disposeOnLogout();
    const QFuture<void> disposed = startup.lastDispose();
    EXPECT_TRUE(QTest::qWaitFor([&] { return disposed.isFinished(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat::ChatSession::current() == nullptr; }, 30000));
    chat::OrvoChat::resetForTests();
}

// Two users of one system account: the first one's chat (its file, and her
// keys in the credential store) is sealed when she signs out, the second
// finds nothing of hers in any file nor in the store, and her next sign-in
// finds it whole.
TEST_F(HostedBackendChatDatabaseTest, ASignedOutUsersChatIsSealedFromTheNextUserAndBackAtHerSignIn)
{
    EnvConfig::setCurrent(environment());
    chat::OrvoChat::resetForTests();
    const StandinProcess::User second = server.createUser(QStringLiteral("cashier"));

    const QString privateKeyName = QStringLiteral("private_key_") + user.id;

    ASSERT_TRUE(signInAndStart(user));
    ASSERT_TRUE(writeNote());
    const QString privateKey = store.contents().value(privateKeyName);
    ASSERT_FALSE(privateKey.isEmpty());

    // A screen left holding the chat file's object past the sign-out.
    std::shared_ptr<chat::ChatDatabase> held = HostedBackend::chatDatabase();
    ASSERT_TRUE(signOut(user));
    EXPECT_FALSE(QFileInfo::exists(expectedFile()));
    EXPECT_FALSE(store.contents().contains(privateKeyName));
    // Its late statement fails, and opens no file in her folder again.
    auto late = held->run([](chat::ChatDatabaseBase& base) { return base.connection().userVersion(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return late.isFinished(); }, 30000));
    EXPECT_THROW((void)late.result(), std::runtime_error);
    held.reset();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(expectedFile()).absolutePath()));
    EXPECT_TRUE(filesHolding(text).isEmpty()) << filesHolding(text).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(filesHolding(privateKey.toUtf8()).isEmpty());

    ASSERT_TRUE(signInAndStart(second));
    EXPECT_EQ(chat::ChatSession::current()->userId(), second.id);
    EXPECT_TRUE(filesHolding(text).isEmpty()) << filesHolding(text).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(filesHolding(privateKey.toUtf8()).isEmpty());
    ASSERT_TRUE(signOut(second));

    ASSERT_TRUE(signInAndStart(user));
    EXPECT_EQ(store.contents().value(privateKeyName), privateKey);
    EXPECT_EQ(readNote(), text);
    EXPECT_FALSE(store.contents().contains(QStringLiteral("private_key_") + second.id));
    ASSERT_TRUE(signOut(user));
}

// Her own password change re-wraps her seal, so the new password opens her
// chat whole; a password an administrator set while she was signed out does
// not open it: the sealed file is kept aside, and her chat begins again from
// what the server holds, under a seal of the new password.
TEST_F(HostedBackendChatDatabaseTest, HerOwnPasswordChangeKeepsHerSealAndAnAdministratorsResetBeginsANewOne)
{
    EnvConfig::setCurrent(environment());
    struct Case {
        const char* name;
        bool ownChange;
    };
    for (const Case c : {Case{"her own change", true}, Case{"an administrator's reset", false}}) {
        chat::OrvoChat::resetForTests();
        const StandinProcess::User who = server.createUser(QStringLiteral("clerk"));
        const QString newPassword = QStringLiteral("a new password 2027");
        ASSERT_TRUE(signInAndStart(who)) << c.name;
        ASSERT_TRUE(writeNote()) << c.name;
        if (c.ownChange) HostedBackend::instance().chatPasswordChanged(who.password, newPassword);
        ASSERT_TRUE(signOut(who)) << c.name;
        // The account's password on the server, as her change or the administrator sets it.
        const auto answer = server.sendJson("PUT", QStringLiteral("/auth/v1/admin/users/") + who.id,
                                            QJsonDocument(QJsonObject{{QStringLiteral("password"), newPassword}}),
                                            server.serviceKey());
        ASSERT_EQ(answer.status, 200) << c.name;

        ASSERT_TRUE(signInAndStart(who, newPassword)) << c.name;
        EXPECT_EQ(readNote(), c.ownChange ? text : QByteArray()) << c.name;
        const QStringList aside = QDir(QDir(dataHome.path()).filePath(QStringLiteral("Orvo")))
                                      .entryList({who.id + QStringLiteral(".sealed.unopened-*")}, QDir::Files);
        EXPECT_EQ(aside.size(), c.ownChange ? 0 : 1) << c.name;
        ASSERT_TRUE(signOut(who)) << c.name;
        // Either way the password she now has opens what she left.
        ASSERT_TRUE(signInAndStart(who, newPassword)) << c.name;
        EXPECT_EQ(readNote(), c.ownChange ? text : QByteArray()) << c.name;
        ASSERT_TRUE(signOut(who)) << c.name;
    }
}

// The program ended without a sign-out (a power cut): her folder lies open.
// The next user's sign-in seals it, with her keys, before his chat opens;
// her own next start restores her session and finds it sealed, and the login
// stored at her sign-in opens it; without that login the chat is off and says
// why.
TEST_F(HostedBackendChatDatabaseTest, AFolderACrashLeftOpenIsSealedAtTheNextSignInAndARestoreOpensIt)
{
    EnvConfig::setCurrent(environment());
    const StandinProcess::User second = server.createUser(QStringLiteral("cashier"));
    const QString privateKeyName = QStringLiteral("private_key_") + user.id;
    const auto crash = [&] {
        UserSession::end();
        ChatStartup::instance().disposeOnLogout();
        const QFuture<void> disposed = ChatStartup::instance().lastDispose();
        EXPECT_TRUE(QTest::qWaitFor([&] { return disposed.isFinished(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return chat::ChatSession::current() == nullptr; }, 30000));
        chat::OrvoChat::resetForTests();
        // The next program start.
        HostedBackend::instance().reset();
        HostedBackend::instance().configure(environment(), store);
    };
    const auto restore = [&](bool loginStored) {
        if (loginStored) {
            Preferences::setString(QLatin1String(ConnectivityService::kLastAuthenticatedUserKey), username);
            std::optional<bool> written;
            store.write(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey), user.password, nullptr,
                        [&](const SecretResult& r) { written = r.ok(); });
            EXPECT_TRUE(QTest::qWaitFor([&] { return written.has_value(); }, 10000) && *written);
        } else {
            Preferences::remove(QLatin1String(ConnectivityService::kLastAuthenticatedUserKey));
        }
        UserSession::begin(username);
        std::optional<bool> answer;
        HostedBackend::instance().resumeAfterRestore([&](bool ok) { answer = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
        return answer.value_or(false);
    };

    chat::OrvoChat::resetForTests();
    ASSERT_TRUE(signInAndStart(user));
    ASSERT_TRUE(writeNote());
    const QString privateKey = store.contents().value(privateKeyName);
    ASSERT_FALSE(privateKey.isEmpty());
    crash();
    ASSERT_TRUE(QFileInfo::exists(expectedFile()));

    ASSERT_TRUE(signInAndStart(second));
    EXPECT_FALSE(QFileInfo::exists(expectedFile()));
    EXPECT_FALSE(store.contents().contains(privateKeyName));
    EXPECT_TRUE(filesHolding(text).isEmpty()) << filesHolding(text).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(filesHolding(privateKey.toUtf8()).isEmpty());
    ASSERT_TRUE(signOut(second));

    // Her sign-out sealed her chat and the program ended before her sessions
    // were forgotten: the restore finds it sealed, and no login stored to open it.
    HostedBackend::instance().reset();
    HostedBackend::instance().configure(environment(), store);
    ASSERT_TRUE(signInAndStart(user));
    EXPECT_EQ(readNote(), text);
    UserSession::end();
    ChatStartup::instance().disposeOnLogout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat::ChatSession::current() == nullptr; }, 30000));
    std::optional<bool> sealed;
    HostedBackend::instance().chatStore()->expectClose();
    HostedBackend::instance().chatStore()->close(user.id, [&](bool ok, const QString&) { sealed = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return sealed.has_value(); }, 30000) && *sealed);
    chat::OrvoChat::resetForTests();
    HostedBackend::instance().reset();
    HostedBackend::instance().configure(environment(), store);
    EXPECT_FALSE(restore(false));
    EXPECT_EQ(HostedBackend::chatDatabase(), nullptr);
    EXPECT_EQ(ChatStartup::instance().startState(), ChatStartup::StartState::off);
    EXPECT_TRUE(ChatStartup::instance().startError().contains(QLatin1String("sign in again"))) << ChatStartup::instance().startError().toStdString();
    UserSession::end();

    // With the login stored at her sign-in, the restore opens it whole.
    HostedBackend::instance().reset();
    HostedBackend::instance().configure(environment(), store);
    ASSERT_TRUE(restore(true));
    ASSERT_NE(HostedBackend::chatDatabase(), nullptr);
    EXPECT_EQ(readNote(), text);
    EXPECT_EQ(store.contents().value(privateKeyName), privateKey);
    UserSession::end();
}

}  // namespace
}  // namespace orvo::test
