// Two devices of one account editing one product, as two tills would: edits
// of different fields are both kept; of one field the later edit (on the
// server's clock, whatever each device's clock says) is kept and the other
// lands in a conflict record; an edit that reached the server between the
// other device's pull and push survives that push.
#include "app/services/sync/postgres_product_sync_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_values.h"
#include "tests/services/sync/catalogue_test_support.h"

#include <algorithm>
#include <semaphore>
#include <thread>

namespace orvo::test {
namespace {

// Each device runs on its own worker thread and reads its own clock.
thread_local qint64 tlSkewSeconds = 0;

struct Edit {
    const char* column;  // "name" or "price"
    const char* value;
    qint64 secondsAgo;   // on the real clock; the device stamps it on its own
};

struct MergeCase {
    const char* name;
    Edit a, b;
    const char* order;  // who syncs first: "AB" or "BA"; "race": B pushes after A's pull without pulling again
    qint64 skewA, skewB;
    const char* expected;  // name|price on the server and both devices
    const char* conflict;  // "column:kept>lost" on the device that lost, or "" for none
};

void PrintTo(const MergeCase& c, std::ostream* out)
{
    *out << c.name;
}

class TwoDeviceMergeTest : public ::testing::TestWithParam<MergeCase> {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        account_->resetCatalogue();
        auto c = account_->connect();
        // The engine makes the table at its first sync of the account.
        execute(*c, "DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                    "TRUNCATE public.sync_conflicts; END IF; END $$");
        sync_values::setDeviceClockForTesting(
            [] { return QDateTime::currentMSecsSinceEpoch() + tlSkewSeconds * 1000; });
    }
    void TearDown() override { sync_values::setDeviceClockForTesting({}); }

    static void onDevice(const Device& d, qint64 skew, const std::function<void(CatalogueSyncServices&)>& work)
    {
        d.run([&](AppDatabase& db) {
            tlSkewSeconds = skew;
            CatalogueSyncServices services(db, {});
            work(services);
            tlSkewSeconds = 0;
        });
    }
    static void sync(const Device& d, qint64 skew)
    {
        onDevice(d, skew, [](CatalogueSyncServices& s) { s.products().pullThenPush({}, {}); });
    }
    // What a page does: one field, stamped on the device's clock, unsent.
    void edit(const Device& d, qint64 skew, const Edit& e) const
    {
        // One reading of the clock per case: two edits "in the same second" must
        // not straddle a second boundary.
        const qint64 stamp = now_ - e.secondsAgo + skew;
        const QString column = QString::fromLatin1(e.column);
        const sql::SqlValue value =
            column == QLatin1String("price") ? sql::SqlValue(QString::fromLatin1(e.value).toDouble()) : sql::SqlValue(QString::fromLatin1(e.value));
        localExec(d, "UPDATE products SET " + column.toStdString() + " = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {value, sql::SqlValue(stamp), id_});
    }
    QString localState(const Device& d) const
    {
        return localText(d, "SELECT name || '|' || printf('%g', price) FROM products WHERE id = ?", {id_});
    }
    QString conflictsOn(const Device& d) const
    {
        QStringList out;
        d.run([&](AppDatabase& db) {
            for (const SyncConflict& c : SyncConflictStore(db.connection()).forRow(QStringLiteral("products"), id_))
                out << c.column + QLatin1Char(':') + c.keptValue + QLatin1Char('>') + c.lostValue;
        });
        return out.join(QLatin1Char(','));
    }

    const QString id_ = newUuid();
    const qint64 now_ = QDateTime::currentSecsSinceEpoch();
    static CatalogueAccount* account_;
};

CatalogueAccount* TwoDeviceMergeTest::account_ = nullptr;

TEST_P(TwoDeviceMergeTest, KeepsEveryEditAndRecordsTheOneReplaced)
{
    const MergeCase& c = GetParam();
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    // The product as both devices last saw it.
    localExec(a, "INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, is_pushed) "
                 "VALUES (?, 'Tea', 1.5, 1.0, 0, 0, ?, 0)",
              {id_, sql::SqlValue(nowSecs() - 600)});
    sync(a, c.skewA);
    sync(b, c.skewB);
    ASSERT_EQ(localState(b), QStringLiteral("Tea|1.5"));

    const QString order = QString::fromLatin1(c.order);
    if (order == QLatin1String("race")) {
        // B has pulled; A's edit reaches the server; then B pushes its own, older one.
        edit(b, c.skewB, c.b);
        edit(a, c.skewA, c.a);
        sync(a, c.skewA);
        onDevice(b, c.skewB, [](CatalogueSyncServices& s) { s.products().push(); });
    } else {
        edit(a, c.skewA, c.a);
        edit(b, c.skewB, c.b);
        const Device& first = order.startsWith(QLatin1Char('A')) ? a : b;
        const Device& second = order.startsWith(QLatin1Char('A')) ? b : a;
        sync(first, &first == &a ? c.skewA : c.skewB);
        sync(second, &second == &a ? c.skewA : c.skewB);
    }
    // Both settle.
    sync(a, c.skewA);
    sync(b, c.skewB);

    auto remote = account_->connect();
    EXPECT_EQ(queryText(*remote, "SELECT name || '|' || trim_scale(price) FROM public.products WHERE id = '" +
                                     id_.toStdString() + "'"),
              QString::fromLatin1(c.expected));
    EXPECT_EQ(localState(a), QString::fromLatin1(c.expected)) << "device A";
    EXPECT_EQ(localState(b), QString::fromLatin1(c.expected)) << "device B";
    EXPECT_EQ(localText(a, "SELECT count(*) FROM products WHERE is_pushed = 0"), QStringLiteral("0"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM products WHERE is_pushed = 0"), QStringLiteral("0"));
    // Both devices hold the record (each fetches the other's); none where nothing clashed.
    EXPECT_EQ(conflictsOn(a), QString::fromLatin1(c.conflict));
    EXPECT_EQ(conflictsOn(b), QString::fromLatin1(c.conflict));
    EXPECT_EQ(queryText(*remote, "SELECT count(*) FROM public.sync_conflicts"),
              QString::number(*c.conflict ? 1 : 0));
}

constexpr qint64 kBehind = -120, kAhead = 300;

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoDeviceMergeTest,
    ::testing::Values(
        MergeCase{"different_fields_offline", {"price", "2.5", 20}, {"name", "Green tea", 10}, "BA", 0, 0, "Green tea|2.5", ""},
        MergeCase{"different_fields_offline_other_order", {"price", "2.5", 10}, {"name", "Green tea", 20}, "AB", 0, 0,
                  "Green tea|2.5", ""},
        MergeCase{"same_field_later_edit_synced_first", {"price", "2.5", 20}, {"price", "3", 10}, "BA", 0, 0, "Tea|3",
                  "price:3>2.5"},
        MergeCase{"same_field_later_edit_synced_second", {"price", "2.5", 20}, {"price", "3", 10}, "AB", 0, 0, "Tea|3",
                  "price:3>2.5"},
        MergeCase{"same_second_the_first_on_the_server_stays", {"price", "2.5", 10}, {"price", "3", 10}, "AB", 0, 0,
                  "Tea|2.5", "price:2.5>3"},
        // A's edit is the later one in truth; B's clock makes its own look five minutes newer.
        MergeCase{"clocks_behind_and_ahead", {"price", "2.5", 10}, {"price", "3", 60}, "BA", kBehind, kAhead, "Tea|2.5",
                  "price:2.5>3"},
        MergeCase{"clocks_behind_and_ahead_other_order", {"price", "2.5", 10}, {"price", "3", 60}, "AB", kBehind, kAhead,
                  "Tea|2.5", "price:2.5>3"},
        // B pushes a name edit over a row whose price changed on the server after B's pull.
        MergeCase{"edit_between_pull_and_push", {"price", "5", 5}, {"name", "Green tea", 10}, "race", 0, 0,
                  "Green tea|5", ""},
        MergeCase{"same_field_between_pull_and_push", {"price", "5", 5}, {"price", "4", 10}, "race", 0, 0, "Tea|5",
                  "price:5>4"}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// A list field is kept here as the product pages write it ("[\"v1\",\"v2\"]")
// and on the server as its JSON column prints it ("[\"v1\", \"v2\"]"): one
// value in two spellings. A's earlier vendor edit must still go up over B's
// later price edit, with no record of a clash that was none.
TEST_F(TwoDeviceMergeTest, AListSpelledOtherwiseOnTheServerIsNoEditThere)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    localExec(a, "INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, vendor_ids, updated_at, "
                 "is_pushed) VALUES (?, 'Tea', 1.5, 1.0, 0, 0, '[\"v1\",\"v2\"]', ?, 0)",
              {id_, sql::SqlValue(nowSecs() - 600)});
    sync(a, 0);
    sync(b, 0);
    ASSERT_EQ(localState(b), QStringLiteral("Tea|1.5"));
    localExec(b, "UPDATE products SET price = 3, updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(now_ - 10), id_});
    localExec(a, "UPDATE products SET vendor_ids = '[\"v1\"]', updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(now_ - 20), id_});
    sync(b, 0);
    sync(a, 0);
    sync(b, 0);

    auto remote = account_->connect();
    EXPECT_EQ(queryText(*remote, "SELECT vendor_ids::text || '|' || trim_scale(price) FROM public.products WHERE id = '" +
                                     id_.toStdString() + "'"),
              QStringLiteral("[\"v1\"]|3"));
    for (const Device* d : {&a, &b}) {
        EXPECT_EQ(localText(*d, "SELECT vendor_ids || '|' || printf('%g', price) FROM products WHERE id = ?", {id_}),
                  QStringLiteral("[\"v1\"]|3"));
        EXPECT_EQ(conflictsOn(*d), QString());
    }
    EXPECT_EQ(queryText(*remote, "SELECT count(*) FROM public.sync_conflicts"), QStringLiteral("0"));
}

// Ten devices push a thousand rows each at once: every row arrives once, no
// record of a clash that was not. Through a pooler all ten go together; straight
// to the server as many at a time as the user's role admits sessions (more are
// refused, as on the shipped server).
TEST_F(TwoDeviceMergeTest, TenDevicesPushAtOnce)
{
    constexpr int kDevices = 10, kRows = 1000;
    std::vector<Device> devices;
    for (int i = 0; i < kDevices; ++i) devices.push_back(account_->newDevice());
    for (int i = 0; i < kDevices; ++i)
        devices[i].run([&](AppDatabase& db) {
            auto& conn = db.connection();
            conn.execute("BEGIN");
            for (int r = 0; r < kRows; ++r)
                conn.execute("INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty, updated_at, is_pushed) "
                             "VALUES (?, ?, 1, 1, 0, 0, ?, 0)",
                             {newUuid(), QStringLiteral("P%1-%2").arg(i).arg(r), sql::SqlValue(nowSecs())});
            conn.execute("COMMIT");
        });
    const PgTestServer& server = account_->env().server();
    const bool pooled = server.adminPort > 0 && server.adminPort != server.port;
    auto main = account_->env().connectMain();
    const long long userSessions = queryNumber(*main, "SELECT r.rolconnlimit FROM user_roles u JOIN pg_roles r ON "
                                                      "r.rolname = u.role_name WHERE u.username = 'real_syncer'");
    ASSERT_GT(userSessions, 0);
    std::counting_semaphore<kDevices> seats(pooled ? kDevices : std::min<long long>(kDevices, userSessions));
    std::vector<std::thread> pushes;
    for (const Device& d : devices)
        pushes.emplace_back([&d, &seats] {
            seats.acquire();
            sync(d, 0);
            seats.release();
        });
    for (auto& t : pushes) t.join();
    auto remote = account_->connect();
    EXPECT_EQ(queryText(*remote, "SELECT count(*) || '/' || count(DISTINCT name) FROM public.products"),
              QStringLiteral("%1/%1").arg(kDevices * kRows));
    EXPECT_EQ(queryText(*remote, "SELECT count(*) FROM public.sync_conflicts"), QStringLiteral("0"));
    for (const Device& d : devices)
        EXPECT_EQ(localText(d, "SELECT count(*) FROM products WHERE is_pushed = 0"), QStringLiteral("0"));
}

}  // namespace
}  // namespace orvo::test
