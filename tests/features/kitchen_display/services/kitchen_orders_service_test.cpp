// The open kitchen orders as the board reads them from a real business file,
// and the status writes it makes.
#include "app/features/kitchen_display/services/kitchen_orders_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/kitchen_display/services/kitchen_orders_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Runs the kitchen service against rows inserted by the fixture and checks both directions: which
// orders it lists with which details, and which status writes it accepts. Reads go through
// openOrders and then loadDetails, which completes the same list in place. Writes are checked by
// reading the invoices table back, including the push mark and the number of orders reported as
// changed. Two tests need no file and cover the parsing of option names and the time text.
class KitchenOrdersServiceTest : public test::KitchenOrdersFixture {
protected:
    // Each call builds a new service, so only the database carries anything from one call to the
    // next.
    KitchenOrdersService service() { return KitchenOrdersService(db->connection()); }
    std::vector<KitchenOrder> loaded(bool ascending = true)
    {
        auto orders = service().openOrders(ascending);
        service().loadDetails(orders);
        return orders;
    }
};

TEST_F(KitchenOrdersServiceTest, ListsAtMostFiftyOpenOrdersInTheChosenDirection)
{
    std::vector<qint64> ids;
    // One order a minute, even ones "new" and odd ones "preparing"; both count as open.
    for (int i = 0; i < 60; ++i) ids.push_back(addOrder(kBase + i * 60, i % 2 ? "preparing" : "new"));
    // The three orders that must stay out are older than all the others, so if one slipped through
    // it would take the front of the ascending list.
    addOrder(kBase - 10, "completed");
    addOrder(kBase - 20, sql::SqlValue());
    const qint64 deleted = addOrder(kBase - 30);
    db->connection().execute("UPDATE invoices SET deleted_at = 1 WHERE id = ?", {deleted});

    const auto ascending = service().openOrders(true);
    ASSERT_EQ(ascending.size(), 50u);
    EXPECT_EQ(ascending.front().id, ids[0]);
    EXPECT_EQ(ascending.back().id, ids[49]);
    // The limit applies after sorting: ascending keeps the oldest fifty, ids[0] to ids[49], and
    // descending the newest fifty, ids[59] down to ids[10].
    const auto descending = service().openOrders(false);
    ASSERT_EQ(descending.size(), 50u);
    EXPECT_EQ(descending.front().id, ids[59]);
    EXPECT_EQ(descending.back().id, ids[10]);
}

TEST_F(KitchenOrdersServiceTest, ReadsLiveLinesTableAndCustomer)
{
    const Contact rana = customer(QStringLiteral("Rana"));
    const qint64 order = addOrder(kBase, "new", *rana.id, QStringLiteral("No onions"));
    // Only two of the four options have a usable name: the third has none and the fourth holds a
    // number, and both are skipped without losing the rest.
    addLine(order, QStringLiteral("Burger"), qint64(2), R"([{"optionId":"1","name":"Large","priceAdjustment":1},)"
                                                               R"({"optionId":"2","name":"No ice"},{"optionId":"3"},)"
                                                               R"({"name":7}])",
            QStringLiteral("Well done"));
    addLine(order, QStringLiteral("Old line"), qint64(3), {}, {}, true);
    addTable(order, QStringLiteral("T4"));
    // Dated a minute later, so in ascending order it is reliably orders[1].
    const qint64 bare = addOrderWithoutCustomer(kBase + 60);
    addTable(bare, QStringLiteral("T9"), true);  // the table was released
    // addOrder writes no order number, so it is set here; the other order keeps none and has to
    // fall back to its id.
    db->connection().execute("UPDATE invoices SET order_number = '3FA2-004' WHERE id = ?", {order});

    const auto orders = loaded();
    ASSERT_EQ(orders.size(), 2u);
    const KitchenOrder& first = orders[0];
    ASSERT_EQ(first.lines.size(), 1u) << "a soft-deleted line never reaches the kitchen";
    EXPECT_EQ(first.lines[0].productName, QStringLiteral("Burger"));
    EXPECT_EQ(first.lines[0].quantity, 2);
    EXPECT_EQ(first.lines[0].optionNames, (QStringList{QStringLiteral("Large"), QStringLiteral("No ice")}));
    EXPECT_EQ(first.lines[0].notes, QStringLiteral("Well done"));
    EXPECT_EQ(first.notes, QStringLiteral("No onions"));
    EXPECT_EQ(first.tableName, QStringLiteral("T4"));
    EXPECT_EQ(first.customerName, QStringLiteral("Rana"));
    // A released table and an empty customer id both read as no value, not as an empty name.
    EXPECT_EQ(orders[1].tableName, std::nullopt);
    EXPECT_EQ(orders[1].customerName, std::nullopt);
    EXPECT_TRUE(orders[1].lines.empty());
    // Shown under the number the receipt carries; an order without one under its id.
    EXPECT_EQ(first.number(), QStringLiteral("3FA2-004"));
    EXPECT_EQ(orders[1].number(), QString::number(bare));
}

TEST(KitchenOrderTexts, OptionNamesOfStoredJson)
{
    // Anything but a JSON array gives no names, even a single object with a valid name. Inside an
    // array a bad entry is dropped on its own, so the last case still yields "Large".
    const struct {
        const char* json;
        QStringList names;
    } cases[] = {
        {"[]", {}},
        {"null", {}},
        {"", {}},
        {"Large", {}},
        {R"({"name":"Large"})", {}},
        {R"([{"name":"Large"},{"name":"No ice"}])", {QStringLiteral("Large"), QStringLiteral("No ice")}},
        {R"([{"name":"Large"},"Small",{"optionId":"x"},{"name":null}])", {QStringLiteral("Large")}},
    };
    for (const auto& c : cases) EXPECT_EQ(kitchenOptionNames(QString::fromUtf8(c.json)), c.names) << c.json;
}

TEST(KitchenOrderTexts, SecondsAndMillisecondsShowTheSameLocalTime)
{
    const qint64 seconds = 1714572600;
    // The expected text is computed through the machine's own time zone, so the test holds
    // wherever it runs.
    const QString expected = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm"));
    KitchenOrder inSeconds;
    inSeconds.date = seconds;
    KitchenOrder inMs;
    // The field carries no unit: 1714572600 and 1714572600000 must be read as the same instant.
    inMs.date = seconds * 1000;
    KitchenOrder asText;
    // A date stored as text is not parsed; its time text is empty.
    asText.date = QStringLiteral("2024-05-01");
    EXPECT_EQ(inSeconds.timeText(), expected);
    EXPECT_EQ(inMs.timeText(), expected);
    EXPECT_EQ(inSeconds.dateMs(), inMs.dateMs());
    EXPECT_EQ(asText.timeText(), QString());
}

TEST_F(KitchenOrdersServiceTest, StatusWritesStampTheOrderAndMarkItForPush)
{
    const qint64 a = addOrder(kBase, "ready");
    const qint64 b = addOrder(kBase + 1);
    // Taken in whole seconds before the writes, hence the "at least" comparison below. The rows
    // start at updated_at 0 and is_pushed 1, so neither check can pass without a write.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    service().setStatusBulk({a}, QStringLiteral("preparing"));
    service().setStatus(b, QStringLiteral("completed"));

    for (const qint64 id : {a, b}) {
        const auto row = db->connection().query("SELECT updated_at, is_pushed FROM invoices WHERE id = ?", {id});
        EXPECT_GE(row[0].value(QStringLiteral("updated_at")).integer(), before);
        EXPECT_EQ(row[0].value(QStringLiteral("is_pushed")).integer(), 0) << "the status must reach the account";
    }
    EXPECT_EQ(statusOf(a), QStringLiteral("preparing")) << "a bulk change may move an order back";
    EXPECT_EQ(statusOf(b), QStringLiteral("completed"));
    // Only the order moved back to "preparing" is still open; the completed one has left the list.
    EXPECT_TRUE(service().openOrders(true).size() == 1u);
}

// A board that has not yet seen another board's change writes on what it shows.
TEST_F(KitchenOrdersServiceTest, AStaleBoardNeverMovesAnOrderBackNorBringsACompletedOneBack)
{
    struct Case {
        const char* stored;
        const char* asked;
        bool bulk;
        const char* expected;
    };
    // A single write only moves forward, so "ready" asked to go to "preparing" stays "ready". A
    // bulk write may go back, but not out of "completed". An unknown stored status such as "odd"
    // does not block completion.
    const Case cases[] = {
        {"new", "preparing", false, "preparing"},  {"new", "completed", false, "completed"},
        {"preparing", "ready", false, "ready"},    {"odd", "completed", false, "completed"},
        {"ready", "preparing", false, "ready"},    {"ready", "ready", false, "ready"},
        {"completed", "preparing", false, "completed"}, {"completed", "ready", true, "completed"},
        {"ready", "preparing", true, "preparing"},
    };
    for (const Case& c : cases) {
        const qint64 id = addOrder(kBase, QString::fromLatin1(c.stored));
        const int written = c.bulk ? service().setStatusBulk({id}, QString::fromLatin1(c.asked))
                                   : service().setStatus(id, QString::fromLatin1(c.asked));
        EXPECT_EQ(statusOf(id), QString::fromLatin1(c.expected)) << c.stored << " -> " << c.asked << " bulk " << c.bulk;
        // The return value counts orders really changed: asking "ready" of a "ready" order gives
        // 0, "new" to "preparing" gives 1.
        EXPECT_EQ(written, QString::fromLatin1(c.expected) == QString::fromLatin1(c.stored) ? 0 : 1) << c.stored;
    }
    // Not a kitchen order, or deleted meanwhile: untouched and not marked for push.
    const qint64 plain = addOrder(kBase, sql::SqlValue());
    const qint64 gone = addOrder(kBase);
    db->connection().execute("UPDATE invoices SET deleted_at = 5 WHERE id = ?", {gone});
    EXPECT_EQ(service().setStatusBulk({plain, gone}, QStringLiteral("ready")), 0);
    EXPECT_EQ(statusOf(plain), QString());
    EXPECT_EQ(statusOf(gone), QStringLiteral("new"));
    // Both rows were inserted with is_pushed 1, so a count of 0 shows that neither was marked.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM invoices WHERE id IN (?, ?) AND is_pushed = 0",
                                          {plain, gone})->integer(),
              0);
}

TEST_F(KitchenOrdersServiceTest, ABulkChangeFailingHalfWayChangesNothing)
{
    const qint64 a = addOrder(kBase);
    const qint64 b = addOrder(kBase + 1);
    const qint64 c = addOrder(kBase + 2);
    // The refused order is the middle one, so there is an order on either side of the failure, and
    // all three must still be "new" afterwards.
    refuseUpdatesOf(b);
    EXPECT_ANY_THROW(service().setStatusBulk({a, b, c}, QStringLiteral("ready")));
    for (const qint64 id : {a, b, c}) EXPECT_EQ(statusOf(id), QStringLiteral("new"));
}

TEST_F(KitchenOrdersServiceTest, TheKitchenOpensOnlyAnExistingFileOfThisVersion)
{
    // Establishes that the file is at the current version, so the refusal further down can only
    // come from lowering it.
    ASSERT_EQ(db->connection().userVersion(), AppDatabase::schemaVersion);
    addOrder(kBase);
    // The opened file is a temporary that lives until the end of the full expression, long enough
    // for the query on it.
    EXPECT_EQ(KitchenOrdersService(*KitchenOrdersService::openUserFile(path)).openOrders(true).size(), 1u);

    const QString missing = dir.filePath(QStringLiteral("app_nobody.db"));
    EXPECT_ANY_THROW((void)KitchenOrdersService::openUserFile(missing));
    // SQLite by default creates a missing file on opening, so throwing alone would not prove that
    // nothing was left behind.
    EXPECT_FALSE(QFile::exists(missing)) << "the kitchen never creates a file";

    db->connection().setUserVersion(AppDatabase::schemaVersion - 1);
    EXPECT_ANY_THROW((void)KitchenOrdersService::openUserFile(path));
    EXPECT_EQ(db->connection().userVersion(), AppDatabase::schemaVersion - 1) << "no upgrade ran on an older file";
}

}  // namespace
