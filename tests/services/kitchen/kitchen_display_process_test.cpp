#include "app/data/app_database.h"
#include "tests/startup/orvo_process.h"
#include "tests/support/temp_env.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;

const QString kReady = QStringLiteral("Kitchen display database initialized successfully");

QStringList kitchenArguments(const QString& user)
{
    return {QStringLiteral("0"), QStringLiteral("kitchen_display"), user};
}

// Writes `count` rows into the user's file from this process, as the main
// process does while a kitchen display runs beside it.
void writeRows(orvo::AppDatabase& db, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        db.connection().execute("INSERT OR REPLACE INTO sync_states (entity, last_pulled_at) VALUES (?, ?)",
                                {prefix + QString::number(i), QStringLiteral("2024-01-01T00:00:00Z")});
    }
}

TEST(KitchenDisplayProcess, WritesTheSameUserFileAsTheMainProcess)
{
    OrvoInstallation installation;
    orvo::test::ScopedEnv localAppData("LOCALAPPDATA", installation.localAppData().toUtf8());
    const QString path = orvo::AppDatabase::pathFor(QStringLiteral("amira"));

    // Two kitchen displays start on the file this process has just created, while
    // it writes to it. (Created first: a display that waited out a creation on a
    // loaded machine would give up after 5 seconds; the creation race itself is
    // the database process tests' part.)
    auto main = orvo::AppDatabase::open(path);
    ASSERT_NO_THROW(main->connection().open());
    OrvoRun first(installation, kitchenArguments(QStringLiteral("amira")));
    OrvoRun second(installation, kitchenArguments(QStringLiteral("amira")));
    ASSERT_NO_THROW(writeRows(*main, QStringLiteral("main-"), 200));
    ASSERT_TRUE(first.waitForLine(kReady)) << first.output().toStdString();
    ASSERT_TRUE(second.waitForLine(kReady)) << second.output().toStdString();
    EXPECT_TRUE(first.output().contains(QStringLiteral("Kitchen display process starting with username=amira")));
    EXPECT_FALSE(first.output().contains(QStringLiteral("Failed to initialize database")));
    ASSERT_NO_THROW(writeRows(*main, QStringLiteral("after-"), 200));

    EXPECT_EQ(main->connection().userVersion(), orvo::AppDatabase::schemaVersion);
    EXPECT_EQ(main->connection().queryValue("PRAGMA integrity_check")->text(), QStringLiteral("ok"));
    EXPECT_EQ(main->connection().queryValue("SELECT count(*) FROM sync_states")->integer(), 400);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({QStringLiteral("app*.db")}),
              QStringList{QStringLiteral("app_amira.db")}) << "one user file, shared";
}

TEST(KitchenDisplayProcess, AUserNameThatIsNoFileNameOpensNothing)
{
    OrvoInstallation installation;
    OrvoRun kitchen(installation, kitchenArguments(QStringLiteral("../../escape")));
    ASSERT_TRUE(kitchen.waitForLine(QStringLiteral("Failed to initialize database for kitchen display")))
        << kitchen.output().toStdString();
    EXPECT_TRUE(kitchen.waitForLine(QStringLiteral("Kitchen display window shown")));
    EXPECT_TRUE(QDir(installation.localAppData()).entryList({QStringLiteral("*.db")}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(installation.localAppData()).filePath(QStringLiteral("../escape.db"))));
}

}  // namespace
