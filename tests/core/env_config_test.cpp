/*
 * Checks how settings are found, parsed and kept out of the log. Small files are written to
 * temporary folders; settingsFolder() picks the folder, loadFromDataDir() picks the file in it,
 * and the host name that comes back tells which file was read. Parsing is tested on plain text
 * through fromText(). The last test changes the process-wide current configuration and logger, so
 * it puts both back when it is done.
 */
#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "tests/support/temp_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvo::EnvConfig;

namespace {

// A failed ASSERT leaves only this helper, not the calling test, though the test is still marked
// as failed.
void write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(EnvConfig, ReleaseFileWinsAndEmptyCountsAsMissing)
{
    struct Case {
        const char* name;
        QByteArray release;  // null: no file
        QByteArray dotEnv;
        QString expectedHost;  // empty: nothing loaded
    };
    // In the third row the release file exists but holds only a blank line and a comment. With no
    // setting in it, it counts as missing and .env is read.
    const Case cases[] = {
        {"only .env", {}, "DB_HOST=local\n", "local"},
        {"release wins", "DB_HOST=release\n", "DB_HOST=local\n", "release"},
        {"empty release falls back", "\n# nothing\n", "DB_HOST=local\n", "local"},
        {"neither", {}, {}, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // isNull, not isEmpty: a null array means that no file is made, which is a different case
        // from a file without content.
        if (!c.release.isNull()) write(dir.filePath(".env.release"), c.release);
        if (!c.dotEnv.isNull()) write(dir.filePath(".env"), c.dotEnv);
        const auto config = EnvConfig::loadFromDataDir(dir.path());
        if (c.expectedHost.isEmpty()) {
            EXPECT_FALSE(config) << c.name;
        } else {
            ASSERT_TRUE(config) << c.name;
            EXPECT_EQ(config->value("DB_HOST"), c.expectedHost) << c.name;
        }
    }
}

TEST(EnvConfig, AnInstalledProgramReadsItsSettingsFromTheFolderItsPackageNames)
{
    struct Case {
        const char* name;
        QByteArray marker;  // null: no settings-folder file
        bool expectElsewhere;
    };
    // The temporary folder's path is known only at run time, so @FOLDER@ stands for it in the
    // table. The line end after it must not become part of the path.
    const Case cases[] = {
        {"a build reads data/", {}, false},
        {"the package's folder", "@FOLDER@\n", true},
        {"a relative folder is not followed", "etc/orvo\n", false},
        {"an empty marker", "\n", false},
    };
    for (const Case& c : cases) {
        QTemporaryDir data, settings;
        // The two hosts differ, so the value loaded below shows which folder was really used.
        write(data.filePath(".env"), "DB_HOST=beside\n");
        write(settings.filePath(".env.release"), "DB_HOST=installed\n");
        if (!c.marker.isNull())
            write(data.filePath("settings-folder"), QByteArray(c.marker).replace("@FOLDER@", settings.path().toUtf8()));
        const QString folder = EnvConfig::settingsFolder(data.path());
        // A missing, relative or empty marker leads back to the data folder itself.
        EXPECT_EQ(folder, c.expectElsewhere ? settings.path() : data.path()) << c.name;
        const auto config = EnvConfig::loadFromDataDir(folder);
        ASSERT_TRUE(config) << c.name;
        EXPECT_EQ(config->value("DB_HOST"), c.expectElsewhere ? "installed" : "beside") << c.name;
    }
}

TEST(EnvConfig, ParsesLinesAndIgnoresTheProcessEnvironment)
{
    // Same key as in the text below but another value: the result must be 5432, not 9999.
    orvo::test::ScopedEnv env("DB_PORT", "9999");
    // The password shows that a line is split at its first "=" and that quotes protect "=" and "#"
    // while being dropped themselves. The next line has an "export" prefix and spaces around key
    // and value, which are removed.
    const EnvConfig config = EnvConfig::fromText(
        "# comment\nDB_PORT=5432\nDB_PASSWORD=\"p=w#1\"\n export DB_NAME = main \nbroken line\n=nokey\n");
    EXPECT_EQ(config.value("DB_PORT"), "5432");
    EXPECT_EQ(config.value("DB_PASSWORD"), "p=w#1");
    EXPECT_EQ(config.value("DB_NAME"), "main");
    EXPECT_FALSE(config.contains("broken line"));
    // A key that is absent gives the caller's default.
    EXPECT_EQ(config.value("SUPABASE_URL", "none"), "none");
}

TEST(EnvConfig, SecretKeys)
{
    for (const char* key : {"DB_PASSWORD", "POSTGRES_PASSWORD", "SUPABASE_ANON_KEY", "SUPABASE_SERVICE_ROLE_KEY"})
        EXPECT_TRUE(EnvConfig::isSecretKey(key)) << key;
    for (const char* key : {"DB_HOST", "DB_USERNAME", "SUPABASE_URL", "AUTH_EMAIL_DOMAIN", "DB_SSLROOTCERT"})
        EXPECT_FALSE(EnvConfig::isSecretKey(key)) << key;
}

TEST(EnvConfig, TheCurrentFilesSecretsNeverReachALogLine)
{
    orvo::AppLogger::resetForTesting();
    EnvConfig::setCurrent(EnvConfig::fromText(QStringLiteral(
        "DB_HOST=db.example\nDB_USERNAME=orvo_login\nDB_PASSWORD=Db-Pa55\nSUPABASE_ANON_KEY=anon.key.1\n"
        "SUPABASE_SERVICE_ROLE_KEY=role.key.2\n")));
    // The test registers no masked values itself, so setCurrent must have passed them to the
    // logger. Host and login name are not secret and stay readable.
    EXPECT_EQ(orvo::AppLogger::masked(QStringLiteral("db.example orvo_login Db-Pa55 anon.key.1 role.key.2")),
              QStringLiteral("db.example orvo_login **** **** ****"));
    // The next file's secrets replace the last one's.
    EnvConfig::setCurrent(EnvConfig::fromText(QStringLiteral("DB_PASSWORD=Other-Pa55\n")));
    EXPECT_EQ(orvo::AppLogger::masked(QStringLiteral("Db-Pa55 Other-Pa55")), QStringLiteral("Db-Pa55 ****"));
    // An empty configuration replaces the test's secrets before the logger is reset, so later
    // tests start without them.
    EnvConfig::setCurrent(EnvConfig());
    orvo::AppLogger::resetForTesting();
}

}  // namespace
