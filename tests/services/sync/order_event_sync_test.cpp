// Scheduled orders between two devices of one account on the test cluster:
// postponement links crossing as server ids, pulled updates without a
// customer, deletions both ways, the echo of a pulled order, newer-wins and
// a lost acknowledgement, and a completion that holds on both devices.
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/scheduled_order_completion_service.h"
#include "app/core/user_session.h"
#include "app/models/business_rule_error.h"
#include "app/services/money/money_settings_loader.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/table_sync_steps.h"
#include "tests/services/sync/catalogue_test_support.h"

namespace orvo::test {
namespace {

class OrderEventSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new CatalogueAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { remoteExec("TRUNCATE public.order_events, public.contacts CASCADE"); }

    static QString remote(const std::string& sql)
    {
        auto c = account_->connect();
        return queryText(*c, sql);
    }
    static void remoteExec(const std::string& sql)
    {
        auto c = account_->connect();
        execute(*c, sql);
    }
    static void sync(const Device& d)
    {
        SyncServiceRegistry registry;
        addTableSyncSteps(registry);
        d.run([&](AppDatabase& db) {
            const SyncRun run(&db, {});
            ASSERT_NE(registry.service(QStringLiteral("order_events")), nullptr);
            registry.service(QStringLiteral("order_events"))->pullThenPush({}, {});
        });
    }
    static qint64 addOrder(const Device& d, const QString& title, const QVariant& postponedFrom = {},
                           qint64 updatedAt = nowSecs())
    {
        localExec(d,
                  "INSERT INTO order_events (title, event_date_time, total, items, is_postponed, postponed_from_order_id, "
                  "updated_at, is_pushed) VALUES (?, ?, 12.5, '[]', ?, ?, ?, 0)",
                  {title, sql::SqlValue(nowSecs() + 86400), sql::SqlValue(postponedFrom.isValid()),
                   postponedFrom.isValid() ? sql::SqlValue(postponedFrom.toString()) : sql::SqlValue(),
                   sql::SqlValue(updatedAt)});
        return localText(d, "SELECT id FROM order_events WHERE title = ?", {title}).toLongLong();
    }
    static std::string rid(const Device& d, const QString& title)
    {
        return localText(d, "SELECT remote_id FROM order_events WHERE title = ?", {title}).toStdString();
    }

    static CatalogueAccount* account_;
};

CatalogueAccount* OrderEventSyncTest::account_ = nullptr;

// An order postponed from one not yet on the server sends that one first; B sees the link as its own id.
TEST_F(OrderEventSyncTest, PostponedFromAnUnsentOrderSendsItFirst)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const qint64 first = addOrder(a, QStringLiteral("First"), {}, nowSecs() + 10);  // sorted after the second
    addOrder(a, QStringLiteral("Second"), QString::number(first));
    sync(a);
    EXPECT_EQ(remote("SELECT postponed_from_order_id FROM public.order_events WHERE title = 'Second'"),
              QString::fromStdString(rid(a, QStringLiteral("First"))));
    EXPECT_EQ(remote("SELECT count(*) FROM public.order_events"), QStringLiteral("2"));
    sync(b);
    EXPECT_EQ(localText(b, "SELECT postponed_from_order_id FROM order_events WHERE title = 'Second'"),
              localText(b, "SELECT id FROM order_events WHERE title = 'First'"));
}

// Pulled updates: no customer is NULL (not ""), one here is kept; an order whose customer is not here waits for
// it (parked) rather than being stored without it and sent back up without it.
TEST_F(OrderEventSyncTest, PulledUpdateCustomers)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addOrder(a, QStringLiteral("Order"));
    sync(a);
    sync(b);
    const QString known = newUuid();
    const QString unknown = newUuid();
    localExec(b, "INSERT INTO contacts (id, name) VALUES (?, 'Known')", {known});
    remoteExec("INSERT INTO public.contacts (id, name) VALUES ('" + known.toStdString() + "', 'Known'), ('" +
               unknown.toStdString() + "', 'Unknown')");
    const std::string id = rid(a, QStringLiteral("Order"));
    struct Case {
        const char* label;
        std::string customer;
        QString expected;       // customer here after B's sync
        const char* notes;      // notes here after B's sync
        const char* parked;     // B's parked order rows
    };
    for (const Case& c : {Case{"none", "NULL", QStringLiteral("<null>"), "none", "0"},
                          Case{"not here", "'" + unknown.toStdString() + "'", QStringLiteral("<null>"), "none", "1"},
                          Case{"here", "'" + known.toStdString() + "'", known, "here", "0"},
                          Case{"not here again", "'" + unknown.toStdString() + "'", known, "here", "1"}}) {
        SCOPED_TRACE(c.label);
        remoteExec("UPDATE public.order_events SET customer_id = " + c.customer + ", notes = '" + c.label +
                   "' WHERE id = " + id);
        sync(b);
        EXPECT_EQ(localText(b, "SELECT notes FROM order_events WHERE title = 'Order'"), QString::fromLatin1(c.notes));
        EXPECT_EQ(localText(b, "SELECT customer_id FROM order_events WHERE title = 'Order'"), c.expected);
        EXPECT_EQ(localText(b, "SELECT details FROM order_events WHERE title = 'Order'"), QStringLiteral("<null>"));
        EXPECT_EQ(localText(b, "SELECT count(*) FROM sync_parked_rows WHERE entity = 'order_events'"),
                  QString::fromLatin1(c.parked));
        EXPECT_EQ(remote("SELECT coalesce(customer_id::text, '-') || ' ' || notes FROM public.order_events"),
                  QString::fromStdString((c.customer == "NULL" ? std::string("-") : c.customer.substr(1, c.customer.size() - 2)) +
                                         " " + c.label));
    }
    // The contact arrives: so does the order waiting for it.
    localExec(b, "INSERT INTO contacts (id, name) VALUES (?, 'Unknown')", {unknown});
    sync(b);
    EXPECT_EQ(localText(b, "SELECT customer_id || ' ' || notes FROM order_events WHERE title = 'Order'"),
              unknown + QStringLiteral(" not here again"));
    EXPECT_EQ(localText(b, "SELECT count(*) FROM sync_parked_rows"), QStringLiteral("0"));
}

// A new order whose customer B does not have yet: B's echo of it never takes the customer off the server's row.
TEST_F(OrderEventSyncTest, ANewOrderWaitingForItsCustomerKeepsItOnTheServer)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString customer = newUuid();
    localExec(a, "INSERT INTO contacts (id, name) VALUES (?, 'Buyer')", {customer});
    remoteExec("INSERT INTO public.contacts (id, name) VALUES ('" + customer.toStdString() + "', 'Buyer')");
    addOrder(a, QStringLiteral("For buyer"));
    localExec(a, "UPDATE order_events SET customer_id = ?", {customer});
    sync(a);
    sync(b);
    EXPECT_EQ(localText(b, "SELECT count(*) FROM order_events"), QStringLiteral("0"));
    EXPECT_EQ(remote("SELECT customer_id::text FROM public.order_events"), customer);
    localExec(b, "INSERT INTO contacts (id, name) VALUES (?, 'Buyer')", {customer});
    sync(b);
    EXPECT_EQ(localText(b, "SELECT customer_id FROM order_events WHERE title = 'For buyer'"), customer);
    EXPECT_EQ(remote("SELECT customer_id::text FROM public.order_events"), customer);
}

// Deleted on A: deleted on the server and on B. Made and deleted before a push: never sent.
TEST_F(OrderEventSyncTest, DeletionsTravelAndUnsentDeletionsStayLocal)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addOrder(a, QStringLiteral("Shared"));
    addOrder(a, QStringLiteral("Scratch"));
    localExec(a, "UPDATE order_events SET deleted_at = updated_at WHERE title = 'Scratch'");
    sync(a);
    sync(b);
    EXPECT_EQ(remote("SELECT count(*) FROM public.order_events WHERE title = 'Scratch'"), QStringLiteral("0"));
    const qint64 later = nowSecs() + 1;
    localExec(a, "UPDATE order_events SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE title = 'Shared'",
              {sql::SqlValue(later), sql::SqlValue(later)});
    sync(a);
    sync(b);
    EXPECT_EQ(remote("SELECT deleted_at IS NOT NULL FROM public.order_events WHERE title = 'Shared'"), QStringLiteral("t"));
    EXPECT_EQ(localText(b, "SELECT deleted_at IS NOT NULL FROM order_events WHERE title = 'Shared'"), QStringLiteral("1"));
}

// Pulled as new: sent back once as an update that leaves the server's stamp.
TEST_F(OrderEventSyncTest, PulledOrderEchoLeavesTheServerStamp)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addOrder(a, QStringLiteral("Echo"));
    sync(a);
    const std::string stampSql = "SELECT updated_at::text FROM public.order_events WHERE title = 'Echo'";
    const QString stamp = remote(stampSql);
    sync(b);
    EXPECT_EQ(remote(stampSql), stamp);
    EXPECT_EQ(localText(b, "SELECT is_pushed FROM order_events WHERE title = 'Echo'"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.order_events"), QStringLiteral("1"));
}

// Completed on A: the flag and the document's number go up as A's change, the
// next pull takes neither back, B sees the order completed and refuses to
// complete it again, naming the number; B holds no second document.
TEST_F(OrderEventSyncTest, ACompletionHoldsOnBothDevicesAndIsNotRepeated)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    UserSession::begin(QStringLiteral("till"));
    const struct SignedOut {
        ~SignedOut() { UserSession::end(); }
    } signedOut;
    qint64 id = 0;
    a.run([&](AppDatabase& db) {
        MoneySettingsLoader::load(db);
        db.connection().execute("INSERT INTO products (id, name, price, cost, barcode) VALUES ('tea', 'Tea', 3, 1, 'T-1')");
        Product tea;
        tea.id = QStringLiteral("tea");
        tea.name = QStringLiteral("Tea");
        tea.price = 3;
        tea.barcode = QStringLiteral("T-1");
        OrderEvent order;
        order.title = QStringLiteral("POS Order #1");
        order.dateTime = QDateTime::currentDateTime().addSecs(3600);
        order.items = {CartItem::make(tea, 1)};
        order.orderType = OrderType::posOrder;
        id = CalendarService(db).addOrderEvent(order).id;
    });
    sync(a);
    sync(b);
    QString number;
    a.run([&](AppDatabase& db) {
        MoneySettingsLoader::load(db);
        number = ScheduledOrderCompletionService(db).complete(id, QStringLiteral("Cash")).orderNumber;
    });
    for (int run = 0; run < 2; ++run) sync(a);  // the second run pulls A's own push back
    const std::string server = "SELECT is_completed::text || ' ' || order_number FROM public.order_events";
    EXPECT_EQ(remote(server), QStringLiteral("true ") + number);
    EXPECT_EQ(localText(a, "SELECT is_completed FROM order_events"), QStringLiteral("1"));

    sync(b);
    EXPECT_EQ(localText(b, "SELECT is_completed || ' ' || order_number FROM order_events"), QStringLiteral("1 ") + number);
    b.run([&](AppDatabase& db) {
        MoneySettingsLoader::load(db);
        const qint64 here = db.connection().queryValue("SELECT id FROM order_events")->integer();
        try {
            (void)ScheduledOrderCompletionService(db).complete(here, QStringLiteral("Cash"));
            ADD_FAILURE() << "completed twice";
        } catch (const BusinessRuleError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(number)) << error.what();
        }
    });
    EXPECT_EQ(localText(b, "SELECT count(*) FROM invoices"), QStringLiteral("0"));
}

// A's unpushed edit newer than the server's row is kept and pushed; an older
// one gives way to the server's later edit and is kept as a conflict record.
TEST_F(OrderEventSyncTest, PullKeepsANewerUnpushedEdit)
{
    const Device a = account_->newDevice();
    addOrder(a, QStringLiteral("Edited"));
    sync(a);
    const std::string id = rid(a, QStringLiteral("Edited"));
    remoteExec("UPDATE public.order_events SET notes = 'remote' WHERE id = " + id);
    localExec(a, "UPDATE order_events SET notes = 'local', updated_at = ?, is_pushed = 0 WHERE title = 'Edited'",
              {sql::SqlValue(nowSecs() + 300)});
    sync(a);
    EXPECT_EQ(localText(a, "SELECT notes FROM order_events WHERE title = 'Edited'"), QStringLiteral("local"));
    EXPECT_EQ(remote("SELECT notes FROM public.order_events WHERE id = " + id), QStringLiteral("local"));

    // B's edit is made after A's and reaches the server first.
    const Device b = account_->newDevice();
    sync(b);
    localExec(a, "UPDATE order_events SET notes = 'stale', updated_at = ?, is_pushed = 0 WHERE title = 'Edited'",
              {sql::SqlValue(nowSecs() - 300)});
    localExec(b, "UPDATE order_events SET notes = 'remote again', updated_at = ?, is_pushed = 0 WHERE title = 'Edited'",
              {sql::SqlValue(nowSecs())});
    sync(b);
    sync(a);
    EXPECT_EQ(localText(a, "SELECT notes FROM order_events WHERE title = 'Edited'"), QStringLiteral("remote again"));
    EXPECT_EQ(remote("SELECT notes FROM public.order_events WHERE id = " + id), QStringLiteral("remote again"));
    QStringList conflicts;
    a.run([&](AppDatabase& db) {
        const QString local = localText(a, "SELECT id FROM order_events WHERE title = 'Edited'");
        for (const SyncConflict& c : SyncConflictStore(db.connection()).forRow(QStringLiteral("order_events"), local))
            conflicts << c.column + QLatin1Char(':') + c.keptValue + QLatin1Char('>') + c.lostValue;
    });
    EXPECT_TRUE(conflicts.contains(QStringLiteral("notes:remote again>stale"))) << conflicts.join(QLatin1Char(',')).toStdString();
}

// The mark after a remote insert was lost: the next push writes the same row.
TEST_F(OrderEventSyncTest, LostAcknowledgementGivesOneRemoteRow)
{
    const Device a = account_->newDevice();
    addOrder(a, QStringLiteral("Once"));
    sync(a);
    localExec(a, "UPDATE order_events SET is_pushed = 0, total = 20, updated_at = ? WHERE title = 'Once'",
              {sql::SqlValue(nowSecs() + 300)});
    sync(a);
    EXPECT_EQ(remote("SELECT count(*) FROM public.order_events"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT total::text FROM public.order_events"), QStringLiteral("20.00"));
}

}  // namespace
}  // namespace orvo::test
