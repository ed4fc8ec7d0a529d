// The main window's subscription to finished imports: files that added rows
// announce their table on the signed-in user's connection, once each, with
// the log line, and queue the table's sync; empty imports and a closed
// window do nothing.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/table_export/services/import_list_refresh.h"
#include "app/features/table_export/services/import_result.h"
#include "app/pages/pos_home_page.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "tests/support/temp_env.h"
#include "tests/support/program_imports.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Each test starts with a fresh log, an empty sync queue and a database of its own under a
// temporary LOCALAPPDATA, and records which tables the connection announces as changed.
class ImportListRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLogger::resetForTesting();
        AppLogger::initialize();
        AutoSyncService::instance().resetForTesting();
        AppDatabase::reinitializeForUser(QStringLiteral("importrefresh"));
        (void)AppDatabase::getInstance().connection().queryValue("SELECT count(*) FROM products");  // opened, as in use
        // One entry per announcement, its tables joined by commas. A QSet has no fixed order, so
        // an entry with several tables must be split and compared as a set.
        changes_ = AppDatabase::getInstance().connection().subscribe(
            [this](const QSet<QString>& tables) { changed_.append(QStringList(tables.begin(), tables.end()).join(',')); });
    }
    void TearDown() override
    {
        // The subscription is dropped first, while its connection is still open and changed_,
        // which its callback writes to, still exists.
        changes_ = {};
        AutoSyncService::instance().resetForTesting();
        AppDatabase::closeDatabase();
        AppLogger::resetForTesting();
    }
    [[nodiscard]] static QString log()
    {
        QFile file(AppLogger::currentLogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Sends a finished import through the same shared object that the window's subscription is
    // attached to.
    static void announce(const char* table, qint64 imported, qint64 skipped)
    {
        test::programImports().notifyImportCompleted(
            ImportResult{QString::fromLatin1(table), imported, skipped, FileFormat::csv});
    }

    QTemporaryDir dir_;
    // Declared after dir_, whose path it needs, and in place before SetUp opens the database.
    test::ScopedEnv local_{"LOCALAPPDATA", QFile::encodeName(dir_.filePath("local"))};
    // The queued requests' descriptions; nothing runs them here.
    [[nodiscard]] static QStringList queued()
    {
        QStringList all;
        for (const SyncRequest& r : AutoSyncService::instance().queuedRequests()) all << r.description;
        return all;
    }

    sql::ChangeSubscription changes_;
    QStringList changed_;
};

TEST_F(ImportListRefreshTest, TheWindowReloadsImportedTablesWhileItLives)
{
    HomeServices services;
    // Supplies default flags, so the window does not depend on stored settings.
    services.readFlags = [] { return HomeFeatureFlags{}; };
    // As the composition binds it.
    services.watchImports = [](QObject* frame) {
        ImportListRefresh::attach(
            frame, test::programImports(), []() -> AppDatabase& { return AppDatabase::getInstance(); },
            [](const QString& table) { AutoSyncService::instance().triggerSyncAfterImport(table); });
    };
    // Held by a plain pointer because deleting the window midway is part of the test.
    auto* window = new POSHomePage(services);

    announce("products", 5, 2);
    // Nothing was imported here, so this call must leave no announcement, log line or sync
    // request; the counts below include only the other two.
    announce("contacts", 0, 0);
    announce("contacts", 3, 0);
    // The imported products' stock rows are announced with them, once.
    ASSERT_EQ(changed_.size(), 2);
    const QStringList first = changed_.front().split(',');
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()), (QSet<QString>{"products", "warehouse_stock"}));
    EXPECT_EQ(changed_.back(), "contacts");
    const QString lines = log();
    EXPECT_EQ(lines.count("Products refreshed after CSV import: 5 imported, 2 skipped"), 1) << lines.toStdString();
    EXPECT_EQ(lines.count("Contacts refreshed after CSV import: 3 imported, 0 skipped"), 1);
    // Counts the lines for all tables, so a line for the empty contacts import would make it 3.
    EXPECT_EQ(lines.count("refreshed after CSV import"), 2);
    EXPECT_EQ(queued(), (QStringList{"Sync after the import of products", "Sync of the imported stock moves",
                                     "Sync after the import of contacts"}))
        << "the imported rows and their stock moves go up now, not at the next periodic run";

    delete window;
    // With the window gone the same kind of call must change nothing: still 2 announcements and 3
    // queued requests.
    announce("products", 4, 0);
    EXPECT_EQ(changed_.size(), 2);
    EXPECT_EQ(queued().size(), 3);
}

}  // namespace
}  // namespace orvo
