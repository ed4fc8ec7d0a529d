// Newest-wins on one clock, with the device clock minutes off the server's:
// a local edit made after this device's own push survives the echo of that
// push, and a newer edit from another device wins over an older local one,
// for a declared table (expenses) and a hand-written one (tasks).
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/catalogue_test_support.h"

namespace orvo::test {
namespace {

struct SkewTable {
    const char* name;
    bool declared;  // expenses through the engine, else tasks through their step
};

struct SkewCase {
    SkewTable table;
    qint64 skewSeconds;  // device clock minus server clock
};

void PrintTo(const SkewCase& c, std::ostream* out)
{
    *out << c.table.name << (c.skewSeconds < 0 ? "_behind" : "_ahead");
}

class ClockSkewSyncTest : public ::testing::TestWithParam<SkewCase> {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        auto c = account_->connect();
        execute(*c, "TRUNCATE public.expenses, public.tasks, public.task_contacts CASCADE");
    }
    void TearDown() override { sync_values::setDeviceClockForTesting({}); }

    // Everything the device does from here on reads its own, skewed clock.
    static void skewDevice(qint64 seconds)
    {
        sync_values::setDeviceClockForTesting([seconds] { return QDateTime::currentMSecsSinceEpoch() + seconds * 1000; });
    }
    static qint64 deviceSecs() { return sync_values::deviceNowMs() / 1000; }

    void put(const Device& d, const QString& title, qint64 stamp) const
    {
        if (GetParam().table.declared) {
            d.putExpense(id_, title, stamp);
            return;
        }
        localExec(d, "INSERT INTO tasks (title, description, task_date_time, color, updated_at, is_pushed) "
                     "SELECT 'x', 'd', 1700000000, 1, 0, 1 WHERE NOT EXISTS (SELECT 1 FROM tasks)");
        localExec(d, "UPDATE tasks SET title = ?, updated_at = ?, is_pushed = 0", {title, sql::SqlValue(stamp)});
    }
    void sync(const Device& d) const
    {
        if (GetParam().table.declared) {
            d.sync();
            return;
        }
        SyncServiceRegistry registry;
        addTableSyncSteps(registry);
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            registry.service(QStringLiteral("tasks"))->pullThenPush({}, {});
        });
    }
    [[nodiscard]] std::string localTitle(const Device& d) const
    {
        if (GetParam().table.declared) return d.title(id_).toStdString();
        return localText(d, "SELECT title FROM tasks").toStdString();
    }
    [[nodiscard]] std::string remoteTitle() const
    {
        auto c = account_->connect();
        return queryText(*c, GetParam().table.declared ? "SELECT title FROM public.expenses" : "SELECT title FROM public.tasks")
            .toStdString();
    }

    QString id_ = newUuid();
    static CatalogueAccount* account_;
};

CatalogueAccount* ClockSkewSyncTest::account_ = nullptr;

TEST_P(ClockSkewSyncTest, ALocalEditMadeAfterItsOwnPushSurvivesTheEcho)
{
    const Device a = account_->newDevice();
    skewDevice(GetParam().skewSeconds);
    put(a, QStringLiteral("first"), deviceSecs());
    sync(a);
    ASSERT_EQ(remoteTitle(), "first");
    // The next run reads the server's copy of the first push back before it pushes this edit.
    put(a, QStringLiteral("second"), deviceSecs());
    sync(a);
    EXPECT_EQ(localTitle(a), "second");
    EXPECT_EQ(remoteTitle(), "second");
}

TEST_P(ClockSkewSyncTest, ANewerRemoteEditWinsOverAnOlderLocalOne)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    put(a, QStringLiteral("first"), deviceSecs());
    sync(a);
    sync(b);
    ASSERT_EQ(localTitle(b), "first");
    // Edited here a minute ago by this device's clock, not yet sent...
    skewDevice(GetParam().skewSeconds);
    put(a, QStringLiteral("older here"), deviceSecs() - 60);
    sync_values::setDeviceClockForTesting({});
    // ...while the other device, on the server's time, edits now.
    put(b, QStringLiteral("newer there"), deviceSecs());
    sync(b);
    skewDevice(GetParam().skewSeconds);
    sync(a);
    EXPECT_EQ(localTitle(a), "newer there");
    EXPECT_EQ(remoteTitle(), "newer there");
}

INSTANTIATE_TEST_SUITE_P(
    FiveMinutesOff, ClockSkewSyncTest,
    ::testing::Values(SkewCase{{"expenses", true}, -300}, SkewCase{{"expenses", true}, 300},
                      SkewCase{{"tasks", false}, -300}, SkewCase{{"tasks", false}, 300}),
    [](const ::testing::TestParamInfo<SkewCase>& info) {
        return std::string(info.param.table.name) + (info.param.skewSeconds < 0 ? "_behind" : "_ahead");
    });

}  // namespace
}  // namespace orvo::test
