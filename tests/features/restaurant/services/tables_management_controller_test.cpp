// The tables screen without its widgets, on a real business file: the
// options, the shown statuses, the debounced live refresh, the selection
// repair, every action with its stored rows and messages, and the placement.
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/restaurant/services/floor_plan_geometry.h"
#include "app/features/restaurant/services/tables_management_controller.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/core/preferences.h"
#include "app/models/business_rule_error.h"
#include "app/models/invoice.h"
#include "app/l10n/app_localizations.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/temp_preferences.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// A clock the test moves by hand: a scheduled call runs once its time has come.
class ManualScheduler : public RefreshScheduler {
public:
    // The fixture owns this state and the scheduler only refers to it, so a test can move the time
    // after the scheduler itself has gone into the controller. It holds at most one pending call.
    struct Shared {
        qint64 now = 0;
        std::optional<qint64> due;
        std::function<void()> call;
        // Runs the pending call when its due time is reached or passed: a call due at 500 stays
        // put at 499 and runs at 500. The due time is cleared before the call, so a call that
        // schedules again keeps its new due time, which is looked at on the next advance.
        void advanceTo(qint64 t)
        {
            now = t;
            if (due && *due <= now) {
                due.reset();
                call();
            }
        }
    };
    explicit ManualScheduler(Shared& shared) : shared_(shared) {}
    // A second call replaces the first along with its due time, which is what makes a burst of
    // writes end in one reload. The delay counts from the hand-set time, not from the real clock.
    void schedule(int delayMs, std::function<void()> call) override
    {
        shared_.due = shared_.now + delayMs;
        shared_.call = std::move(call);
    }
    // The stored function stays behind, but without a due time advanceTo never runs it.
    void cancel() override { shared_.due.reset(); }

private:
    Shared& shared_;
};

// Each test gets its own selection, clock and controller on the base fixture's database. Rows are
// mostly seeded with plain SQL, so a test decides exactly what is stored, including states that
// other devices would leave behind.
class TablesScreenTest : public orvo::test::DataServiceFixture {
protected:
    // The installation's table options, as the composition hands them in.
    RestaurantTableSettingsService tableSettings;
    // The base set-up comes first because the controller is built on its database.
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        selection = std::make_unique<TablesSelection>();
        controller = std::make_unique<TablesManagementController>(
            *db, *selection, tableSettings, std::make_unique<ManualScheduler>(clock));
    }
    // The controller was given the database, so it has to go before the base fixture is torn down.
    void TearDown() override
    {
        controller.reset();
        DataServiceFixture::TearDown();
    }

    void exec(const char* sql, const sql::Args& args = {}) { db->connection().execute(sql, args); }
    // The row starts as already pushed (is_pushed 1), so a test can tell that an action wrote it
    // by seeing the flag drop to false. Capacity is fixed at 4.
    void addTable(const char* id, const char* section, const char* name, const char* status = "available",
                  qint64 x = 0, qint64 y = 0)
    {
        exec("INSERT INTO restaurant_tables (id, section_id, name, capacity, status, position_x, position_y, "
             "updated_at, is_pushed) VALUES (?, ?, ?, 4, ?, ?, ?, 0, 1)",
             {id, section, name, status, x, y});
    }
    // Two floors: "ground" with sections "hall" and "bar", "roof" with "top".
    void addLayout()
    {
        exec("INSERT INTO floors (id, name, display_order, updated_at) VALUES ('ground', 'Ground', 0, 0), "
             "('roof', 'Roof', 1, 0)");
        exec("INSERT INTO sections (id, floor_id, name, updated_at) VALUES ('hall', 'ground', 'Hall', 0), "
             "('bar', 'ground', 'Bar', 0), ('top', 'roof', 'Top', 0)");
    }
    // Returns the new row's id, which orders and lines refer to. The walk-in customer is fetched
    // before the insert: creating it later could change what lastInsertRowId reports. A deleted
    // invoice keeps its row and only gets a deleted_at value.
    qint64 addInvoice(const char* paymentStatus, double total = 100, bool deleted = false)
    {
        const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
        exec("INSERT INTO invoices (date, customer_id, subtotal, tax, total, payment_status, deleted_at) "
             "VALUES (0, ?, ?, 0, ?, ?, ?)",
             {walkIn, total, total, paymentStatus, deleted ? sql::SqlValue(qint64(5)) : sql::SqlValue()});
        return db->connection().lastInsertRowId();
    }
    // updatedAt matters when one table has several open orders, because the latest one is shown.
    // The default of 0 will do for a table with a single order.
    void addOrder(const char* id, const char* table, qint64 invoice, qint64 updatedAt = 0, bool deleted = false)
    {
        exec("INSERT INTO table_orders (id, table_id, invoice_id, updated_at, deleted_at, is_pushed) "
             "VALUES (?, ?, ?, ?, ?, 1)",
             {id, table, invoice, updatedAt, deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
    // Price and line total stay at 1 whatever the quantity, so these lines serve to check item
    // counts, not sums.
    void addLine(qint64 invoice, qint64 quantity, bool deleted = false)
    {
        exec("INSERT INTO invoice_lines (invoice_id, quantity, price, taxes, line_total, deleted_at) "
             "VALUES (?, ?, 1, 0, 1, ?)",
             {invoice, quantity, deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }
    // Reads the stored row afresh on each call. The result is dereferenced unchecked, so the row
    // must exist.
    db::RestaurantTable table(const char* id) { return *db->restaurantTables().findByKey(QString::fromLatin1(id)); }
    // Reloads before asking, so it adds to loadCount. Tests that count loads or wait for the
    // debounced refresh ask effectiveStatus directly instead.
    QString shown(const char* id)
    {
        controller->load();
        return controller->effectiveStatus(table(id));
    }
    // Reloads, then returns a snapshot. Later writes do not change it, which lets a test act on
    // outdated panel data on purpose.
    TablePanelData panel(const char* id)
    {
        controller->load();
        return controller->panelData(table(id));
    }
    // Counts order rows that are not withdrawn, whatever the state of their invoice: an order
    // whose bill is paid still counts here although it no longer occupies the table.
    qint64 liveOrders(const char* tableId)
    {
        return scalar("SELECT COUNT(*) FROM table_orders WHERE table_id = ? AND deleted_at IS NULL", {tableId});
    }

    test::TempPreferences prefs;
    // The clock and the selection are declared before the controller that refers to them. Members
    // are destroyed in reverse order, so both outlive it even where TearDown did not reset it.
    ManualScheduler::Shared clock;
    std::unique_ptr<TablesSelection> selection;
    std::unique_ptr<TablesManagementController> controller;
};

TEST_F(TablesScreenTest, OptionsReadTheirDefaultsAndStoredValues)
{
    auto& settings = tableSettings;
    EXPECT_FALSE(settings.getRequireTableForDineIn());
    EXPECT_FALSE(settings.getAutoClearTableAfterPayment());
    EXPECT_TRUE(settings.getShowTableTimeElapsed());
    EXPECT_FALSE(settings.getEnableReservations());
    EXPECT_EQ(settings.getTableNumberFormat(), TableNumberFormat::shortFormat);
    EXPECT_EQ(settings.getTableNumberFormatCustomPrefix(), QStringLiteral("T"));

    // This stored text reads as the short format, the same result as with nothing stored.
    Preferences::setString(QString::fromLatin1(RestaurantTableSettingsService::kNumberFormat), QStringLiteral("medium"));
    EXPECT_EQ(settings.getTableNumberFormat(), TableNumberFormat::shortFormat);
    settings.setTableNumberFormat(TableNumberFormat::custom);
    EXPECT_EQ(settings.getTableNumberFormat(), TableNumberFormat::custom);
    // An empty prefix is a choice of its own and must not fall back to the default "T", which
    // applies while nothing is stored.
    settings.setTableNumberFormatCustomPrefix(QString());
    EXPECT_EQ(settings.getTableNumberFormatCustomPrefix(), QString());
    settings.setShowTableTimeElapsed(false);
    settings.setEnableReservations(true);
    // The controller's answers are checked after a load that follows the changed options.
    controller->load();
    EXPECT_FALSE(controller->showTimeElapsed());
    EXPECT_TRUE(controller->enableReservations());
}

// The shown status comes from the stored one together with the open order. A reservation wins over
// an unpaid order, and an order counts as open while its bill is unpaid or partly paid.
TEST_F(TablesScreenTest, OpenOrdersDecideTheShownStatus)
{
    addLayout();
    struct Case {
        const char* stored;
        const char* payment;  // nullptr: no order; "missing": the document row is gone
        bool orderDeleted;
        bool invoiceDeleted;
        const char* shown;
    };
    // In the fourth row a stored "closed" is shown as available. In the last row the invoice
    // cannot be found, so nothing proves it settled and the table stays occupied.
    const Case cases[] = {
        {"reserved", "unpaid", false, false, "reserved"},
        {"occupied", nullptr, false, false, "occupied"},
        {"billing", nullptr, false, false, "billing"},
        {"closed", nullptr, false, false, "available"},
        {"available", "paid", false, false, "available"},
        {"available", "partiallyPaid", false, false, "occupied"},
        {"available", "unpaid", true, false, "available"},
        {"available", "unpaid", false, true, "available"},  // the bill was voided elsewhere
        {"available", "missing", false, false, "occupied"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Both loops number the tables t0 to t8 in the order of the cases, so resetting n to 0
        // before the second loop pairs each table with its case again.
        const QByteArray id = "t" + QByteArray::number(n++);
        addTable(id.constData(), "hall", id.constData(), c.stored);
        if (!c.payment) continue;
        if (QByteArray(c.payment) == "missing") {
            db->connection().exec("PRAGMA foreign_keys = OFF");
            addOrder(("o" + id).constData(), id.constData(), 9999);
            db->connection().exec("PRAGMA foreign_keys = ON");
        } else {
            addOrder(("o" + id).constData(), id.constData(), addInvoice(c.payment, 100, c.invoiceDeleted), 0,
                     c.orderDeleted);
        }
    }
    // One load serves all nine tables, so the cases also show that the orders of different tables
    // do not mix.
    controller->load();
    n = 0;
    for (const Case& c : cases) {
        const QByteArray id = "t" + QByteArray::number(n++);
        EXPECT_EQ(controller->effectiveStatus(table(id.constData())), QString::fromLatin1(c.shown)) << c.stored
            << " " << (c.payment ? c.payment : "-");
    }
    // Billing is shown purple on the plan but labelled available in the panel.
    EXPECT_EQ(tables_text::statusLabel(QStringLiteral("billing")), QStringLiteral("Available"));
}

// Two bills on one table (an order transferred onto it, a second cart tab):
// the panel shows the latest; clearing it must not drop the one not shown.
TEST_F(TablesScreenTest, TheLatestOfTwoOpenOrdersCountsAndClearWithdrawsOnlyTheOneShown)
{
    addLayout();
    addTable("t1", "hall", "T1");
    addOrder("b-newer", "t1", addInvoice("unpaid"), 200);
    addOrder("a-older", "t1", addInvoice("unpaid"), 100);
    // Ties with a-older at 100. Once b-newer is gone this one is expected to be shown; it has both
    // the greater id and the later insert.
    addOrder("c-same-time", "t1", addInvoice("unpaid"), 100);
    const TablePanelData data = panel("t1");
    ASSERT_TRUE(data.order);
    EXPECT_EQ(data.order->id, QStringLiteral("b-newer"));

    // The panel data names the order to withdraw, so of the three live orders exactly b-newer goes
    // and two remain.
    EXPECT_TRUE(controller->clearTable(data).done);
    EXPECT_EQ(liveOrders("t1"), 2);
    EXPECT_EQ(table("t1").status, QStringLiteral("available"));
    // The stored status is already available here. The remaining orders alone make the table show
    // as occupied.
    EXPECT_EQ(shown("t1"), QStringLiteral("occupied")) << "an unpaid bill is still on the table";
    const TablePanelData next = panel("t1");
    ASSERT_TRUE(next.order);
    EXPECT_EQ(next.order->id, QStringLiteral("c-same-time"));

    EXPECT_TRUE(controller->clearTable(next).done);
    // Takes a fresh panel, because the last order left, a-older, is in neither of the earlier
    // snapshots.
    EXPECT_TRUE(controller->clearTable(panel("t1")).done);
    EXPECT_EQ(liveOrders("t1"), 0);
    EXPECT_EQ(shown("t1"), QStringLiteral("available"));
}

// Each write pushes the reload back to 300 ms after itself, so the deadline follows the last write
// and not the first.
TEST_F(TablesScreenTest, WritesWithinTheDebounceCauseOneReloadAfterTheLast)
{
    addLayout();
    addTable("t1", "hall", "T1");
    controller->start();
    // The first load waits for the event loop, so without this the count would still be 0.
    QCoreApplication::processEvents();
    ASSERT_EQ(controller->loadCount(), 1);
    RestaurantTablesService service(*db);
    // The writes fall at 0, 50, 100, 150 and 200. The last one sets the due time to 500; had the
    // first one fixed it, the reload would already have come at 300.
    for (int i = 0; i < 5; ++i) {
        clock.advanceTo(i * 50);
        service.updateTablePosition(QStringLiteral("t1"), i, i);
    }
    exec("UPDATE floors SET name = 'G' WHERE id = 'ground'");  // floors alone do not refresh
    // 499 is one millisecond short of the deadline, and 500 meets it.
    clock.advanceTo(200 + 299);
    EXPECT_EQ(controller->loadCount(), 1);
    clock.advanceTo(200 + 300);
    EXPECT_EQ(controller->loadCount(), 2);
    // Nothing may be left pending after the reload, so even a long wait brings no further one.
    clock.advanceTo(10000);
    EXPECT_EQ(controller->loadCount(), 2);
}

// A bill paid or voided elsewhere writes the document alone; the table it
// held shows free again after the debounce. A document write that leaves
// the open orders as shown reloads nothing.
TEST_F(TablesScreenTest, ADocumentSettledElsewhereFreesItsTableAfterTheDebounce)
{
    addLayout();
    addTable("t1", "hall", "T1");
    addTable("t2", "hall", "T2");
    const qint64 first = addInvoice("unpaid");
    const qint64 second = addInvoice("partiallyPaid");
    addOrder("o1", "t1", first);
    addOrder("o2", "t2", second);
    controller->start();
    QCoreApplication::processEvents();
    ASSERT_EQ(controller->loadCount(), 1);
    ASSERT_EQ(controller->effectiveStatus(table("t1")), QStringLiteral("occupied"));

    // Moves the clock on so that a reload caused by the note would be due at exactly 1300, the
    // time checked next.
    clock.advanceTo(1000);
    exec("UPDATE invoices SET notes = 'window seat' WHERE id = ?", {first});
    clock.advanceTo(1300);
    EXPECT_EQ(controller->loadCount(), 1) << "the open orders did not change";

    // Each case ends an open order by writing to the invoice alone. Neither the table row nor the
    // order row is touched, so the reload has to come from the document write.
    const struct {
        const char* change;
        const char* statement;
        qint64 invoice;
        const char* tableId;
    } cases[] = {{"paid at the till", "UPDATE invoices SET payment_status = 'paid' WHERE id = ?", first, "t1"},
                 {"voided on another device", "UPDATE invoices SET deleted_at = 7 WHERE id = ?", second, "t2"}};
    // The first case writes at 2000, still counts one load at 2299 and two at 2300. The second
    // writes at 3000 and reaches three loads at 3300.
    qint64 now = 2000;
    int loads = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        clock.advanceTo(now);
        exec(c.statement, {c.invoice});
        clock.advanceTo(now + 299);
        EXPECT_EQ(controller->loadCount(), loads);
        clock.advanceTo(now + 300);
        EXPECT_EQ(controller->loadCount(), ++loads);
        // No load is called by the test here, so the status comes from the debounced reload
        // itself.
        EXPECT_EQ(controller->effectiveStatus(table(c.tableId)), QStringLiteral("available"));
        EXPECT_FALSE(controller->openOrder(QString::fromLatin1(c.tableId)));
        now += 1000;
    }

    // A table write and a document write in one burst: the table write's load is kept.
    clock.advanceTo(now);
    // The note on its own would cause no reload. Coming second in the burst, it must not drop the
    // one the table write has asked for; the new name T9 proves that the load took place.
    exec("UPDATE restaurant_tables SET name = 'T9' WHERE id = 't1'");
    exec("UPDATE invoices SET notes = 'later' WHERE id = ?", {first});
    clock.advanceTo(now + 300);
    EXPECT_EQ(controller->loadCount(), loads + 1);
    EXPECT_EQ(controller->displayName(table("t1")), QStringLiteral("T9"));
}

// Covers both ways a closed screen could still be reached: its first load, which waits in the
// event loop, and a table write made after it has gone.
TEST_F(TablesScreenTest, AScreenClosedBeforeItsLoadTakesNothing)
{
    addLayout();
    int loads = 0;
    controller->start();
    QObject::connect(controller.get(), &TablesManagementController::loaded, [&] { ++loads; });
    // Destroyed before the event loop runs, while the first load requested by start is still
    // waiting. The next line gives that load its chance to run.
    controller.reset();
    QCoreApplication::processEvents();
    RestaurantTablesService(*db).addTable(QStringLiteral("hall"), QStringLiteral("T9"), 2);
    EXPECT_EQ(loads, 0);
}

// Each load checks the selection against the rows that still exist. A lost section falls back to
// none and leaves the floor alone, while a lost floor falls back to the first remaining one, here
// ground.
TEST_F(TablesScreenTest, ADeletedSelectedFloorYieldsTheFirstFloorAndASectionNone)
{
    addLayout();
    selection->selectFloor(QStringLiteral("roof"));
    selection->selectSection(QStringLiteral("top"));
    controller->load();
    EXPECT_EQ(selection->floorId(), QStringLiteral("roof"));
    // Deleted rows stay in the table with deleted_at set, so the repair has to go by that mark and
    // not by a missing row.
    exec("UPDATE sections SET deleted_at = 1 WHERE id = 'top'");
    controller->load();
    EXPECT_EQ(selection->floorId(), QStringLiteral("roof"));
    EXPECT_FALSE(selection->sectionId());
    exec("UPDATE floors SET deleted_at = 1 WHERE id = 'roof'");
    controller->load();
    EXPECT_EQ(selection->floorId(), QStringLiteral("ground"));
    // A new user starts on the all-floors overview.
    UserSession::begin(QStringLiteral("a"));
    // This is the shared selection, not the fixture's own. The floor chosen under user a must not
    // be there for user b.
    TablesSelection::current().selectFloor(QStringLiteral("ground"));
    UserSession::begin(QStringLiteral("b"));
    EXPECT_TRUE(TablesSelection::current().showAllFloors());
    EXPECT_FALSE(TablesSelection::current().floorId());
}

// A reservation lies over the open order without ending it: undoing it stores available, and the
// table shows as occupied again because the bill is still unpaid.
TEST_F(TablesScreenTest, ReserveUnreserveAndClearStoreTheirStatus)
{
    addLayout();
    addTable("t1", "hall", "T1");
    const qint64 invoice = addInvoice("unpaid");
    addOrder("o1", "t1", invoice);
    ASSERT_EQ(shown("t1"), QStringLiteral("occupied"));

    EXPECT_TRUE(controller->toggleReserved(panel("t1")).done);
    EXPECT_EQ(table("t1").status, QStringLiteral("reserved"));
    // The row was seeded as pushed, so false shows that the action marked its change as still to
    // be sent.
    EXPECT_FALSE(table("t1").isPushed);
    EXPECT_EQ(shown("t1"), QStringLiteral("reserved"));
    EXPECT_TRUE(controller->toggleReserved(panel("t1")).done);
    EXPECT_EQ(table("t1").status, QStringLiteral("available"));
    EXPECT_EQ(shown("t1"), QStringLiteral("occupied"));

    EXPECT_TRUE(controller->clearTable(panel("t1")).done);
    EXPECT_EQ(table("t1").status, QStringLiteral("available"));
    EXPECT_EQ(liveOrders("t1"), 0);
    // Clearing withdraws the order from the table but leaves the invoice alone, so the amount owed
    // stays on record.
    EXPECT_EQ(db->invoices().findByKey(invoice)->paymentStatus, QStringLiteral("unpaid"));

    // A table removed meanwhile: the error is shown and nothing claims success.
    const TablePanelData stale = panel("t1");
    exec("DELETE FROM restaurant_tables WHERE id = 't1'");
    for (const TableActionResult& result : {controller->toggleReserved(stale), controller->clearTable(stale),
                                            controller->updatePosition(QStringLiteral("t1"), 1, 1)}) {
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.kind, TableActionResult::Kind::error);
        EXPECT_EQ(result.message, QStringLiteral("Error"));
    }
}

TEST_F(TablesScreenTest, TransferListsEveryOtherTableAndMovesTheOrder)
{
    addLayout();
    addTable("t1", "hall", "T1");
    addOrder("o1", "t1", addInvoice("unpaid"));
    const TablePanelData alone = panel("t1");
    // With t1 as the only table there is nowhere to move the order, which is reported before a
    // target is chosen.
    EXPECT_EQ(controller->checkTransfer(alone).message, QStringLiteral("No other tables to transfer to."));

    addTable("t2", "hall", "T2", "occupied");
    // This table is reserved and on the other floor, yet it is listed. The list is sorted by name,
    // so A3 comes before T2 although it was added later.
    addTable("t3", "top", "A3", "reserved");
    const TablePanelData data = panel("t1");
    // Kind none means there is nothing to report, so the transfer may go ahead.
    EXPECT_EQ(controller->checkTransfer(data).kind, TableActionResult::Kind::none);
    QStringList names;
    for (const auto& candidate : controller->transferCandidates(QStringLiteral("t1"))) names << candidate.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("A3"), QStringLiteral("T2")}));
    EXPECT_EQ(controller->transferLabels(controller->transferCandidates(QStringLiteral("t1"))), names)
        << "names that do not repeat are shown alone";

    // T2 is stored as occupied but holds no order. The stored status alone does not block a
    // transfer.
    const TableActionResult moved = controller->transfer(data, QStringLiteral("t2"));
    EXPECT_EQ(moved.message, QStringLiteral("Order transferred to T2."));
    EXPECT_EQ(liveOrders("t2"), 1);
    EXPECT_EQ(liveOrders("t1"), 0);
    EXPECT_EQ(controller->merge(panel("t2")).message, QStringLiteral("Merge coming soon."));
    // t3 has no order, so there is nothing to merge and no message appears, unlike for t2, which
    // now holds the moved one.
    EXPECT_EQ(controller->merge(panel("t3")).kind, TableActionResult::Kind::none);
}

// A table shows one open order: one moved onto a table holding another hid
// one of the two, and nothing on the screen led to it. The move is refused,
// saying which order holds the table; a settled or withdrawn order does not.
TEST_F(TablesScreenTest, TransferOntoATableHoldingAnotherOpenOrderIsRefusedAndNothingMoves)
{
    addLayout();
    addTable("t1", "hall", "T1");
    addTable("t2", "hall", "T2", "occupied");
    const qint64 moved = addInvoice("unpaid");
    addOrder("o1", "t1", moved);
    struct Case {
        const char* what;
        const char* payment;
        bool deleted;
        bool refused;
    };
    for (const Case c : {Case{"an unpaid order", "unpaid", false, true}, Case{"a part-paid order", "partiallyPaid", false, true},
                         Case{"a paid order", "paid", false, false}, Case{"a withdrawn order", "unpaid", true, false}}) {
        SCOPED_TRACE(c.what);
        // Puts both orders back to the starting state, since an accepted case leaves o1 on t2 and
        // the next one inserts o2 again under the same id.
        exec("UPDATE table_orders SET table_id = 't1' WHERE id = 'o1'");
        exec("DELETE FROM table_orders WHERE id = 'o2'");
        // Each case gets a new invoice, so the number expected in the message is that of the order
        // now holding the table.
        const qint64 held = addInvoice(c.payment);
        addOrder("o2", "t2", held, 0, c.deleted);
        const TableActionResult result = controller->transfer(panel("t1"), QStringLiteral("t2"));
        EXPECT_EQ(result.done, !c.refused);
        if (c.refused) {
            EXPECT_EQ(result.kind, TableActionResult::Kind::warning);
            EXPECT_EQ(result.message, QStringLiteral("Table T2 already has an open order (#%1): bill or clear it first, "
                                                     "or choose another table.")
                                          .arg(held));
            EXPECT_EQ(liveOrders("t1"), 1);
            EXPECT_EQ(panel("t2").order->invoiceId, held) << "the order on the table stays the one shown";
            // The write itself refuses too: a sync may bring the other order in meanwhile.
            EXPECT_THROW(RestaurantTablesService(*db).transferOrder(QStringLiteral("o1"), QStringLiteral("t2")),
                         BusinessRuleError);
            // The count is checked again to show that the refused write left the order where it
            // was.
            EXPECT_EQ(liveOrders("t1"), 1);
        } else {
            EXPECT_EQ(result.message, QStringLiteral("Order transferred to T2."));
            // In the paid case both orders are now live on t2. The settled one is passed over and
            // the panel shows the one that was moved.
            EXPECT_EQ(panel("t2").order->invoiceId, moved);
        }
    }
    // The active locale is shared by the whole process, so it is set back afterwards. The check
    // between is an EXPECT, which lets that last line run even when the texts differ.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    EXPECT_EQ(tables_text::tableHoldsOrder(QStringLiteral("T2"), 7),
              QStringLiteral("الطاولة T2 عليها طلب مفتوح (#7): ادفعه أو امسح الطاولة أولاً، أو اختر طاولة أخرى."));
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// Another device voided the bill; the pull brought its deletion here.
TEST_F(TablesScreenTest, AnOrderWhoseDocumentWasDeletedFreesItsTableAndTakesNoPayment)
{
    addLayout();
    addTable("t1", "hall", "T1");
    addTable("t2", "hall", "T2");
    // The bill is still marked unpaid and only its deleted_at is set, so the payment status alone
    // would keep the table occupied.
    const qint64 voided = addInvoice("unpaid", 100, true);
    addOrder("o1", "t1", voided);
    addOrder("o2", "t2", addInvoice("unpaid"));
    const TablePanelData data = panel("t1");
    EXPECT_FALSE(data.order);
    EXPECT_EQ(data.status, QStringLiteral("available"));
    EXPECT_TRUE(panel("t2").order) << "a live unpaid bill stays open";

    TableActionResult failure;
    // A deleted invoice is treated like one that does not exist: nothing is returned, and the
    // reason is put into the second argument.
    EXPECT_FALSE(controller->loadInvoice(voided, failure));
    EXPECT_EQ(failure.message, QStringLiteral("Order not found."));

    exec("UPDATE restaurant_tables SET status = 'occupied' WHERE id = 't1'");
    // The order row itself is still live. With its bill deleted it no longer holds the table, so
    // the release goes through and resets the stored status.
    EXPECT_TRUE(RestaurantTablesService(*db).releaseTable(QStringLiteral("t1"), std::nullopt, false));
    EXPECT_EQ(table("t1").status, QStringLiteral("available"));
}

// Sections often number their tables alike: a bare "2" twice in the list
// left staff to guess which table the order would move to.
TEST_F(TablesScreenTest, TransferNamesWhereARepeatedTableNameIs)
{
    addLayout();
    addTable("t1", "hall", "1");
    addTable("h2", "hall", "2");
    addTable("b2", "bar", "2");
    addTable("r2", "top", "2");
    addTable("b5", "bar", "5");
    addOrder("o1", "t1", addInvoice("unpaid"));
    controller->load();
    const auto candidates = controller->transferCandidates(QStringLiteral("t1"));
    QStringList ids;
    for (const auto& candidate : candidates) ids << candidate.id;
    // This must stop the test on a mismatch, since the loop below indexes the ids by position.
    ASSERT_EQ(ids.size(), 4);
    QHash<QString, QString> labelOf;
    const QStringList labels = controller->transferLabels(candidates);
    // Labels come in the order of the candidates. Pairing them by id keeps the checks free of how
    // three tables with the same name are sorted.
    for (int i = 0; i < ids.size(); ++i) labelOf.insert(ids[i], labels[i]);
    EXPECT_EQ(labelOf.value(QStringLiteral("h2")), QStringLiteral("2 (Ground › Hall)"));
    EXPECT_EQ(labelOf.value(QStringLiteral("b2")), QStringLiteral("2 (Ground › Bar)"));
    EXPECT_EQ(labelOf.value(QStringLiteral("r2")), QStringLiteral("2 (Roof › Top)"));
    // Only one candidate is called 5, so its name is enough and no place is added.
    EXPECT_EQ(labelOf.value(QStringLiteral("b5")), QStringLiteral("5"));
    EXPECT_EQ(controller->transfer(panel("t1"), QStringLiteral("b2")).message,
              QStringLiteral("Order transferred to 2."));
    EXPECT_EQ(liveOrders("b2"), 1);
}

TEST_F(TablesScreenTest, BillAddsPaymentsAndAutoClearFreesThePaidTable)
{
    addLayout();
    addTable("t1", "hall", "T1");
    // The id is fixed at 12 because the payment message names the order by it.
    exec("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, payment_status) "
         "VALUES (12, 0, ?, 100, 0, 100, 'unpaid')",
         {*ds().contacts().getOrCreateWalkInCustomer().id});
    addOrder("o1", "t1", 12);
    addLine(12, 2);
    // The removed line of 5 must not be counted: the expected item count is 2, not 7.
    addLine(12, 5, true);
    TablePanelData data = panel("t1");
    EXPECT_EQ(data.itemCount, 2) << "removed lines are not on the order";
    EXPECT_EQ(data.total, 100.0);

    TableActionResult failure;
    auto invoice = controller->loadInvoice(12, failure);
    ASSERT_TRUE(invoice);
    EXPECT_EQ(controller->addPayment(*invoice, QStringLiteral("Cash"), 30).message,
              QStringLiteral("Payment of $30.00 added to Order #12"));
    // 30 of 100 leaves the bill partly paid, so the order stays open and the table occupied.
    EXPECT_EQ(shown("t1"), QStringLiteral("occupied"));

    // Set through a separate service object. The controller's own one sees it too, because the
    // options live in the stored preferences and not in the object.
    RestaurantTableSettingsService().setAutoClearTableAfterPayment(true);
    // Read again because the earlier copy dates from before the first payment.
    invoice = controller->loadInvoice(12, failure);
    // 30 and 70 make up the full 100, which settles the bill and sets off the automatic clearing.
    // The test calls no load before checking that the open order is gone.
    EXPECT_TRUE(controller->addPayment(*invoice, QStringLiteral("Cash"), 70).done);
    EXPECT_FALSE(controller->openOrder(QStringLiteral("t1")));
    EXPECT_EQ(table("t1").status, QStringLiteral("available"));
}

// The order outlives its invoice here. It stays open and keeps its place in the panel, but the
// total is empty rather than zero, because the amount is unknown.
TEST_F(TablesScreenTest, AVanishedDocumentShowsADashAndOrderNotFound)
{
    addLayout();
    addTable("t1", "hall", "T1");
    db->connection().exec("PRAGMA foreign_keys = OFF");
    addOrder("o1", "t1", 777);
    db->connection().exec("PRAGMA foreign_keys = ON");
    const TablePanelData data = panel("t1");
    ASSERT_TRUE(data.order);
    EXPECT_FALSE(data.total);
    EXPECT_EQ(data.itemCount, 0);
    TableActionResult failure;
    EXPECT_FALSE(controller->loadInvoice(777, failure));
    EXPECT_EQ(failure.message, QStringLiteral("Order not found."));
}

// The switch to hours comes at 60 minutes, and the minutes are written even when they are 0. For
// example, 125 minutes are 2 hours and 5 minutes.
TEST_F(TablesScreenTest, DurationsInMinutesThenHours)
{
    const std::pair<int, const char*> cases[] = {
        {45, "45 min"}, {59, "59 min"}, {60, "1h 0 min"}, {125, "2h 5 min"}, {185, "3h 5 min"}};
    for (const auto& [minutes, text] : cases) {
        // Adds 59 seconds to each case to show that started minutes are cut off, not rounded up:
        // 59 min 59 s still reads "59 min".
        EXPECT_EQ(TablesManagementController::formatDuration(qint64(minutes) * 60000 + 59000), QString::fromUtf8(text));
    }
}

TEST_F(TablesScreenTest, NewTablesTakeTheFirstFreeSpotOfTheirFloor)
{
    addLayout();
    // Adds a table through the service and reads the stored row back, so the position checked is
    // the one that was written.
    auto addAndPlace = [&](const char* section) {
        const QString id = RestaurantTablesService(*db).addTable(QString::fromLatin1(section), QStringLiteral("N"), 2);
        const auto row = db->restaurantTables().findByKey(id);
        return TablePosition{row->positionX, row->positionY};
    };
    EXPECT_EQ(addAndPlace("hall"), (TablePosition{40, 40}));
    EXPECT_EQ(addAndPlace("bar"), (TablePosition{200, 40})) << "other sections of the floor block";
    EXPECT_EQ(addAndPlace("top"), (TablePosition{40, 40})) << "other floors never block";
    std::vector<TablePosition> six;
    // Fills x from 40 to 840 in steps of 160, which is a whole row of six. The next free spot is
    // then the start of the second row, at y 180.
    for (int i = 0; i < 6; ++i) six.push_back({40 + i * 160, 40});
    EXPECT_EQ(RestaurantTablesService::firstFreePosition(six), (TablePosition{40, 180}));
    // The gap at 200 is used before the row is continued after 360.
    EXPECT_EQ(RestaurantTablesService::firstFreePosition({{40, 40}, {360, 40}}), (TablePosition{200, 40}));
    // A table dragged 20 units off the spot does not take it, so the new one is placed at 40, 40
    // although the two lie close together.
    EXPECT_EQ(RestaurantTablesService::firstFreePosition({{60, 40}}), (TablePosition{40, 40}));
}

TEST_F(TablesScreenTest, AddAndEditKeepWhatTheUserDidNotChange)
{
    addLayout();
    EXPECT_EQ(controller->addFloor(QStringLiteral("  Upper  ")).message, QStringLiteral("Floor \"Upper\" added."));
    EXPECT_EQ(controller->addSection(QStringLiteral("ground"), QStringLiteral("Patio")).message,
              QStringLiteral("Section \"Patio\" added."));
    // A blank name adds nothing and reports nothing.
    EXPECT_EQ(controller->addTable(QStringLiteral("hall"), QStringLiteral(" "), 2).kind, TableActionResult::Kind::none);
    addTable("t1", "hall", "T1", "occupied", 10, 20);
    const db::RestaurantTable before = table("t1");

    // "12a" is not a number, so x keeps its 10, while " 300 " is read without its spaces and
    // stored as 300.
    const TableActionResult saved = controller->editTable(before, QStringLiteral(" T1b "), 6, QStringLiteral("circle"),
                                                          QStringLiteral("12a"), QStringLiteral(" 300 "), before.status);
    EXPECT_EQ(saved.message, QStringLiteral("Table \"T1b\" updated."));
    const db::RestaurantTable after = table("t1");
    EXPECT_EQ(after.name, QStringLiteral("T1b"));
    EXPECT_EQ(after.positionX, 10);
    EXPECT_EQ(after.positionY, 300);
    EXPECT_EQ(after.status, QStringLiteral("occupied"));
    EXPECT_EQ(after.shape, QStringLiteral("circle"));
    EXPECT_FALSE(after.isPushed);

    // A blank name stops the whole edit, so the other values passed with it are not stored either.
    EXPECT_EQ(controller->editTable(after, QStringLiteral("   "), 2, QStringLiteral("rectangle"), {}, {}, {}).kind,
              TableActionResult::Kind::none);
    EXPECT_EQ(table("t1").name, QStringLiteral("T1b"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM floors WHERE name = 'Upper' AND display_order = 0 AND is_pushed = 0"), 1);
}

// The edit dialog holds the row as it was when it opened; meanwhile the till
// may seat guests at the table or another screen drag it. Saving a new name
// must not put back the status or place the dialog happened to hold.
TEST_F(TablesScreenTest, AnEditWritesBackOnlyWhatTheDialogChanged)
{
    addLayout();
    addTable("t1", "hall", "T1", "available", 10, 20);
    const db::RestaurantTable held = table("t1");
    // Changes the row behind the dialog's back: held still says available at 10, 20.
    exec("UPDATE restaurant_tables SET status = 'occupied', position_x = 400, position_y = 300 WHERE id = 't1'");

    // Position and status are passed just as held has them, so they count as untouched. The name
    // is the one real change, and the newer values 400, 300 and occupied survive.
    ASSERT_TRUE(controller->editTable(held, QStringLiteral("Window"), 4, held.shape, QStringLiteral("10"),
                                      QStringLiteral("20"), held.status)
                    .done);
    db::RestaurantTable after = table("t1");
    EXPECT_EQ(after.name, QStringLiteral("Window"));
    EXPECT_EQ(after.status, QStringLiteral("occupied"));
    EXPECT_EQ(after.positionX, 400);
    EXPECT_EQ(after.positionY, 300);

    // What the user did change is written, whatever the row holds now.
    ASSERT_TRUE(controller->editTable(held, QStringLiteral("Window"), 4, held.shape, QStringLiteral("40"),
                                      QStringLiteral("20"), QStringLiteral("reserved"))
                    .done);
    // Compared with held, x went from 10 to 40 and the status from available to reserved, so both
    // are written. The text for y still says 20, so the stored 300 stays.
    after = table("t1");
    EXPECT_EQ(after.status, QStringLiteral("reserved"));
    EXPECT_EQ(after.positionX, 40);
    EXPECT_EQ(after.positionY, 300);
}

// A table placed below 0 cannot be reached on the edit canvas, and one placed
// very far made the canvas draw a grid line every 20 units up to it.
TEST_F(TablesScreenTest, AnEditRefusesAPositionOffThePlan)
{
    addLayout();
    addTable("t1", "hall", "T1", "available", 10, 20);
    const db::RestaurantTable before = table("t1");
    // -1 and 10001 lie just outside the range. The last two exceed 32 and 64 bits: such a number
    // must be refused, not cut down to a value in range or passed over like text that is no
    // number.
    for (const char* off : {"-20", "-1", "10001", "99999999999", "999999999999999999999999"}) {
        // Each value is tried once as x and once as y with a valid 40 for the other, so both
        // fields are shown to be checked.
        for (const bool asX : {true, false}) {
            const QString text = QString::fromLatin1(off);
            const TableActionResult refused = controller->editTable(
                before, QStringLiteral("T1b"), 4, QStringLiteral("circle"), asX ? text : QStringLiteral("40"),
                asX ? QStringLiteral("40") : text, before.status);
            EXPECT_EQ(refused.kind, TableActionResult::Kind::error) << off;
            EXPECT_EQ(refused.message, QStringLiteral("The position must be between 0 and 10000.")) << off;
            EXPECT_FALSE(refused.done);
            // The new name and shape were valid, but one bad position refuses the edit as a whole.
            EXPECT_EQ(table("t1").name, QStringLiteral("T1")) << "nothing is written";
        }
    }
    // Both limits belong to the range: 0 and 10000 are accepted.
    EXPECT_TRUE(controller->editTable(before, QStringLiteral("T1"), 4, QStringLiteral("circle"), QStringLiteral("0"),
                                      QStringLiteral("10000"), before.status)
                    .done);
    EXPECT_EQ(table("t1").positionY, 10000);

    // A row from elsewhere far off the plan does not stretch the edit canvas.
    db::RestaurantTable far = table("t1");
    far.positionX = 2000000000;
    far.positionY = 2000000000;
    const QSizeF canvas = FloorPlanGeometry::editCanvasSize({far}, QSizeF(800, 600));
    // The canvas may reach at most 400 units past the highest allowed position of 10000, however
    // far away the table claims to be.
    EXPECT_LE(canvas.width(), 10400);
    EXPECT_LE(canvas.height(), 10400);
}

}  // namespace
