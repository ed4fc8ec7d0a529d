// What one full sync writes to the log: a run where nothing moved is a line
// or two, not one per table; a refused row still names itself and its cause.
#include "app/services/sync/core_synced_tables.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/quiet_sync_environment.h"
#include "tests/services/sync/stock_test_support.h"
#include "tests/support/log_capture.h"

#include <QRegularExpression>

namespace orvo::test {
namespace {

// Every module on, so the run goes over every table there is.
class AllModulesOn : public QuietSyncEnvironment {
public:
    bool isFeatureEnabled(const QString&) override { return true; }
};

class FullSyncLogTest : public StockAccountSuite {
protected:
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
    }
    void TearDown() override { account_->remoteExec("ALTER TABLE public.contacts DROP CONSTRAINT IF EXISTS refuse_for_test"); }

    static void fullSync(const Device& d)
    {
        // Every table but the switches', whose step waits on the UI thread
        // that Device::run holds.
        std::vector<SyncedTable> tables = coreSyncedTables();
        std::erase_if(tables, [](const SyncedTable& t) { return t.key == QLatin1String("schema_features"); });
        SyncServiceRegistry registry(SyncOrder::of(tables));
        addTableSyncSteps(registry);
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            AllModulesOn environment;
            SyncChainRunner(registry, environment)
                .executeSync({SyncRequestType::manual, SyncPriority::high, QStringLiteral("Manual sync"), std::nullopt});
        });
    }
    static QStringList linesSince(const LogCapture& log, qsizetype from)
    {
        return log.text().mid(from).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(FullSyncLogTest, AnIdleRunOverEveryTableWritesItsStartEndAndSummary)
{
    const Device d = account_->newDevice();
    fullSync(d);  // the first fill and its schema work are not the idle run

    LogCapture log;
    ASSERT_TRUE(log.isValid());
    const qsizetype before = log.text().size();
    fullSync(d);
    // Less the lists told to read their table again (one per announcing table, run or idle).
    QStringList lines = linesSince(log, before);
    lines.removeIf([](const QString& l) { return l.contains(QStringLiteral("] Broadcasting sync completion: ")); });
    // The run's start, its steps' end, and the request with how long it took and what came of it.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.front().contains(QStringLiteral("] Starting sync with progress tracking..."))) << lines.front().toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("] Full sync steps finished"))) << lines.at(1).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\] Sync .* \\(Manual sync, \\d+ ms\\)$")).match(lines.back()).hasMatch())
        << lines.back().toStdString();
}

TEST_F(FullSyncLogTest, ARefusedPushLogsTheRowAndItsCause)
{
    const Device d = account_->newDevice();
    fullSync(d);
    account_->remoteExec("ALTER TABLE public.contacts ADD CONSTRAINT refuse_for_test CHECK (name <> 'Refused')");
    const QString refused = newUuid();
    d.run([&](AppDatabase& db) {
        db.connection().execute("INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Refused', ?, 0)",
                                {refused, sql::SqlValue(nowSecs())});
    });

    LogCapture log;
    ASSERT_TRUE(log.isValid());
    const qsizetype before = log.text().size();
    fullSync(d);
    const QString written = log.text().mid(before);
    EXPECT_TRUE(written.contains(QStringLiteral("[WARN]"))) << written.toStdString();
    EXPECT_TRUE(written.contains(refused)) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("refuse_for_test"))) << "the cause: " << written.toStdString();
    EXPECT_LE(written.count(QLatin1Char('\n')), 13) << written.toStdString();
}

}  // namespace
}  // namespace orvo::test
