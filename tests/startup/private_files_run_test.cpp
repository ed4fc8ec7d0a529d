// The real program started under the ordinary umask 022 with its user's
// folders of this test's own (home, configuration, cache, data): it restores
// a stored session offline (a sign-in without the server), opens the
// business file and starts its services. Every file and folder it wrote is
// then listed: none is readable by group or others, none holds a message
// text, and the preferences of an older version moved out of "Unknown
// Organization" with nothing lost but the message texts it kept.
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/connectivity/offline_auth.h"
#include "tests/services/remote/unreachable_port.h"
#include "tests/startup/orvo_process.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvo::test {
namespace {

constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Files and folders under `root` that group or others may read, write or
// enter; `holding` gets the files whose bytes contain `text`.
QStringList openToOthers(const QString& root, qsizetype* seen, const QByteArray& text, QStringList* holding)
{
    QStringList open;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink()) continue;
        ++*seen;
        if (info.isFile()) {
            QFile file(info.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)) *holding << info.absoluteFilePath();
        }
        if (info.permissions() & kOthers)
            open << QStringLiteral("%1 %2").arg(QString::number(int(info.permissions()), 16), info.absoluteFilePath());
    }
    return open;
}

// The umask of this test, put back after it; the program inherits it.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

TEST(PrivateFilesRun, EverythingTheProgramWritesIsItsUsersAloneWhateverTheUmask)
{
    const Umask ordinary(022);
    OrvoInstallation installation;
    const QString root = QFileInfo(installation.dataDir()).absolutePath();
    const QString home = QDir(root).filePath(QStringLiteral("home"));
    const QString cache = QDir(root).filePath(QStringLiteral("cache"));
    const QString share = QDir(root).filePath(QStringLiteral("share"));
    for (const QString& folder : {home, cache, share}) ASSERT_TRUE(QDir().mkpath(folder));
    installation.writeDataFile(QStringLiteral(".env"), "DB_HOST=127.0.0.1\nDB_PORT=" +
                                                           QByteArray::number(unreachablePort()) +
                                                           "\nDB_NAME=orvo\nDB_USERNAME=u\nDB_PASSWORD=p\n");

    // What an earlier typed sign-in left, written as an older version did
    // (0644 files in 0755 folders); and that version's default preferences.
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (const auto& [key, value] : {std::pair{"auth.stored_username", QStringLiteral("till")},
                                     {"auth.stored_user_db", QStringLiteral("till_db")},
                                     {"auth.stored_user_id", QStringLiteral("7")},
                                     {"auth.stored_build_mode", QStringLiteral("release")},
                                     {OfflineAuth::kLastLoginAtKey, now},
                                     {OfflineAuth::kValidityHoursKey, QStringLiteral("48")},
                                     {ConnectivityService::kLastSuccessfulConnectionKey, now},
                                     {ConnectivityService::kLastAuthenticatedUserKey, QStringLiteral("till")}})
        installation.storePreference(QString::fromLatin1(key), value);
    const QString oldFolder = QDir(installation.configHome()).filePath(QStringLiteral("Unknown Organization"));
    ASSERT_TRUE(QDir().mkpath(oldFolder));
    {
        QFile old(QDir(oldFolder).filePath(QStringLiteral("orvo.conf")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // That version kept a conversation's notification lines, message texts, in the clear.
        old.write("[General]\nchat_font_scale=1.25\nnotification_messages_c1=demo: the till code is 4711\n");
    }

    QProcessEnvironment environment = installation.environment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), share);
    {
        OrvoRun run(installation, {}, environment);
        ASSERT_TRUE(run.waitForLine(QStringLiteral("Offline session restored successfully"))) << run.output().toStdString();
        ASSERT_TRUE(run.waitForLine(QStringLiteral("AutoSyncService initialized successfully"))) << run.output().toStdString();
        run.kill();
    }

    qsizetype seen = 0;
    QStringList open;
    QStringList holding;
    for (const QString& folder : {installation.localAppData(), installation.configHome(), home, cache, share})
        open << openToOthers(folder, &seen, QByteArrayLiteral("the till code is 4711"), &holding);
    EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
    // No message text in any file (this run opened no chat file, whose texts are sealed).
    EXPECT_TRUE(holding.isEmpty()) << holding.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(seen, 5) << "the program wrote its files elsewhere";
    EXPECT_TRUE(QFileInfo::exists(QDir(installation.localAppData()).filePath(QStringLiteral("Orvo"))));

    // The older preferences, moved whole into the organisation's folder.
    EXPECT_FALSE(QFileInfo::exists(oldFolder));
    const QSettings moved(QDir(installation.configHome()).filePath(QStringLiteral("Orvo/orvo.conf")), QSettings::IniFormat);
    EXPECT_EQ(moved.value(QStringLiteral("chat_font_scale")).toString(), QStringLiteral("1.25"));
}

}  // namespace
}  // namespace orvo::test
