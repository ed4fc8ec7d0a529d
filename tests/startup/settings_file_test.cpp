// The deployment's settings file as the start reads it: one that is there but
// cannot be read is remembered with its path and the system's reason.
#include "app/core/env_config.h"
#include "app/startup/app_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SettingsFile, OneThatCannotBeReadIsNamedWithTheReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString release = QDir(folder.path()).filePath(QStringLiteral(".env.release"));
    // A folder in the file's place: unreadable as a file whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(release));
    QFile fallback(QDir(folder.path()).filePath(QStringLiteral(".env")));
    ASSERT_TRUE(fallback.open(QIODevice::WriteOnly));
    fallback.write("DB_HOST=localhost\n");
    fallback.close();
    orvo::AppMain::loadEnvironment(folder.path());
    const orvo::EnvConfig::Unreadable unreadable = orvo::EnvConfig::unreadable();
    EXPECT_EQ(unreadable.path, release);
    EXPECT_FALSE(unreadable.reason.isEmpty());
    orvo::EnvConfig::setUnreadable({});
}
