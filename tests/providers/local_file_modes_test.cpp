// A fresh sign-in with the hosted backend up leaves the program's data folder
// and everything in it (the business file, the chat database with its
// decrypted messages, their -wal and -shm, the logs) to the owner alone.
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/providers/auth_provider.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "chat/database/chat_database.h"
#include "tests/backend/standin_process.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/temp_preferences.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives the nine permission bits: the mask takes the file type away, so a regular file with
// st_mode 0100600 yields 0600. A path that stat cannot read yields 0777, which fails the checks
// below instead of passing unnoticed.
mode_t modeBitsOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0777;
}

TEST(LocalFileModesTest, AFreshSignInKeepsTheDataFolderAndItsFilesToTheOwner)
{
    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;
    orvo::test::RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    orvo::test::StandinProcess server;
    QString error;
    if (!server.start({}, &error)) GTEST_SKIP() << error.toStdString();
    // The address joins the name typed below with AUTH_EMAIL_DOMAIN, and the password is the same
    // as in the business account, so one sign-in reaches both.
    const orvo::test::HttpAnswer created = server.sendJson(
        "POST", QStringLiteral("/auth/v1/admin/users"),
        QJsonDocument(QJsonObject{{QStringLiteral("email"), QStringLiteral("omar@shop.test")},
                                  {QStringLiteral("password"), QStringLiteral("secret8")},
                                  {QStringLiteral("email_confirm"), true}}),
        server.serviceKey());
    ASSERT_EQ(created.status / 100, 2) << created.body.toStdString();
    env.addUser(QStringLiteral("real_omar"), orvo::PasswordHasher::hash(QStringLiteral("secret8")),
                env.newDatabaseName(QStringLiteral("omar")));
    env.useSettings(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=shop.test\n")
                        .arg(server.url(), QString::fromUtf8(server.anonKey())));
    orvo::ConnectivityService::instance().resetForTesting();
    orvo::ConnectivityService::instance().setSecureStore(&store);
    orvo::HostedBackend::instance().reset();

    orvo::AuthProvider auth;
    std::optional<orvo::LoginResult> result;
    QObject context;
    auth.login(QStringLiteral("omar"), QStringLiteral("secret8"), &context,
               [&result](const orvo::LoginResult& r) { result = r; }, {});
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 60000));
    ASSERT_TRUE(result->success);
    std::shared_ptr<orvo::chat::ChatDatabase> chatDb;
    // The chat database becomes part of the user session some time after the login has answered,
    // so it is polled for. There may be no session at first, hence the null check; chatDb then
    // shares ownership of the database while the files are examined.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto session = orvo::UserSession::current();
            chatDb = session ? session->part<orvo::chat::ChatDatabase>() : nullptr;
            return chatDb != nullptr;
        },
        30000))
        << log.text().toStdString();
    // Waiting for the future ensures that the chat file is on disk before the folder is walked.
    chatDb->clearAllData().waitForFinished();  // opens the file
    // A write through the open connection brings the -wal file into being, so its mode can be
    // checked too.
    orvo::AppDatabase::getInstance().connection().execute("CREATE TABLE IF NOT EXISTS file_mode_probe (id INTEGER)");

    const QString folder = QDir(qEnvironmentVariable("LOCALAPPDATA")).filePath(QStringLiteral("Orvo"));
    // Compared exactly, since the owner also needs the execute bit to enter the folder.
    EXPECT_EQ(modeBitsOf(folder), 0700u);
    QStringList seen;
    // Hidden entries are asked for explicitly; the iterator would otherwise pass over them and
    // their modes would go unchecked.
    QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        seen << QFileInfo(path).fileName();
        if (QFileInfo(path).isDir()) {
            // The mask keeps the bits of group and others: 0700 gives 0, while 0750 gives 050 and
            // fails.
            EXPECT_EQ(modeBitsOf(path) & 077, 0u) << path.toStdString();
            continue;
        }
        // Files must match exactly, so 0640 fails for the group's read bit and 0700 for the
        // execute bit.
        EXPECT_EQ(modeBitsOf(path), 0600u) << path.toStdString();
    }
    const QString files = seen.join(QLatin1Char(' '));
    // Without this the walk would pass on an empty folder. Names are matched as parts of the
    // joined list, so ".log" finds a log file whatever the rest of its name is.
    for (const QString& expected : {QStringLiteral("app_omar.db"), QStringLiteral("app_omar.db-wal"),
                                    QStringLiteral("orvo_chat.db"), QStringLiteral(".log")})
        EXPECT_TRUE(files.contains(expected)) << expected.toStdString() << " among " << files.toStdString();

    // The test's share is given up before logout, so it does not keep the chat database alive
    // while the session is taken down.
    chatDb.reset();
    auth.logout();
    // The timer stops before the database closes and the remote service signs out, and the
    // singletons are reset last, so that later tests in the process start without this account.
    orvo::AutoSyncService::instance().stopPeriodicSyncTimer();
    orvo::AppDatabase::closeDatabase();
    orvo::PostgresService::instance().logout();
    orvo::ConnectivityService::instance().resetForTesting();
    orvo::HostedBackend::instance().reset();
}

}  // namespace
