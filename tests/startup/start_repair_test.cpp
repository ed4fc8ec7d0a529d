// What the start-up does to the files in the data folder: with nobody signed
// in it creates none and still moves the progress on; a signed-in user's file
// missing a column gets it when the user's session opens it.
#include "app/core/app_logger.h"
#include "app/core/initialization_progress_service.h"
#include "app/data/app_database.h"
#include "app/services/startup/injection_container.h"
#include "app/startup/background_services.h"
#include "base/sqlite/connection.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Both cases work in a fresh temporary folder set as LOCALAPPDATA, with the process-wide
// AppDatabase and AppLogger closed and reset before and after each. One runs BackgroundServices to
// its finished signal, then checks the collected progress messages and the disk. The other drops a
// column from a user's file, opens the file again and asks SQLite for the table's columns.
class StartRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppLogger::resetForTesting();
        AppDatabase::closeDatabase();
    }
    void TearDown() override
    {
        AppDatabase::closeDatabase();
        AppLogger::resetForTesting();
    }

    static bool settingsHasLabelRatio(AppDatabase& db)
    {
        for (const auto& row : db.connection().query("PRAGMA table_info(settings)"))
            if (row.valueAt(1).text() == QLatin1String("label_ratio")) return true;
        return false;
    }

    // Declared before localData, whose initializer reads its path; members go in reverse order, so
    // the folder outlives the variable pointing at it.
    QTemporaryDir dir;
    test::ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};
    test::TempPreferences preferences;
};

TEST_F(StartRepairTest, WithNobodySignedInNoFileIsMadeAndTheProgressMovesOn)
{
    QStringList messages;
    QObject::connect(&InitializationProgressService::instance(), &InitializationProgressService::progress, qApp,
                     [&messages](const InitializationProgress& record) { messages << record.message; });
    auto* services = new BackgroundServices;
    // Attached before start(), so a finish signalled during that call is counted too; wait() alone
    // would only notice a later one.
    QSignalSpy finished(services, &BackgroundServices::finished);
    services->start();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(120000));
    EXPECT_TRUE(messages.contains(QStringLiteral("Database verified")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Supabase initialized")));
    EXPECT_FALSE(QFile::exists(QDir(AppDatabase::folder()).filePath(QStringLiteral("app.db"))));
    EXPECT_FALSE(AppDatabase::hasInstance());
}

TEST_F(StartRepairTest, ASignedInUsersFileMissingAColumnGetsItWhenItOpens)
{
    AppDatabase::reinitializeForUser(QStringLiteral("mona"));
    AppDatabase::getInstance().connection().exec("ALTER TABLE settings DROP COLUMN label_ratio");
    // Without this check the test could pass on a file that never lost the column.
    ASSERT_FALSE(settingsHasLabelRatio(AppDatabase::getInstance()));
    AppDatabase::closeDatabase();

    reinitializeDatabaseForUser(QStringLiteral("mona"));
    EXPECT_TRUE(settingsHasLabelRatio(AppDatabase::getInstance()));
}

}  // namespace
}  // namespace orvo
