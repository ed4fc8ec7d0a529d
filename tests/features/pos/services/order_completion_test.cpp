// Completing cart tabs into stored documents on a real business file: what a
// sale stores and moves, that a failure either stores nothing and keeps the
// tab or, once stored, closes the tab and is never repeated, the shared
// checkout rules, the supplier of a purchase order, the warehouse the product
// figures follow, editing a stored document, and an LBP business.
#include "app/data/data_service/document_reader.h"
#include "app/services/numbering/order_numbers.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/cart_totals.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/restaurant/services/restaurant_tables_service.h"
#include "app/features/pos/services/stock_figure_check.h"
#include "app/models/business_rule_error.h"
#include "app/l10n/locale_service.h"
#include <QScopeGuard>
#include "tests/support/line_breaks.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <QTest>

#include <stdexcept>

namespace orvo {
namespace {

// Runs the event loop for up to 30 seconds until the future is done, then returns its value, if it
// has one.
template <typename T>
T awaitFinished(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
    if constexpr (!std::is_void_v<T>) return future.result();
}

using Status = CompletionResult::Status;

// Builds a till on the data service fixture's database: two products with ten units each, one open
// cart tab and the completion service. The draft service works by path on the same file, so a sale
// and the draft rows it removes can be checked with one set of queries.
class OrderCompletionTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        tea = product(QStringLiteral("tea"), 4.5, 10);
        cake = product(QStringLiteral("cake"), 5, 10);
        drafts = std::make_unique<DraftCartService>(path);
        tabs = std::make_unique<CartTabs>(*drafts);
        // Needed even with nothing stored: CartTabs saves no drafts until a restore has run.
        awaitFinished(tabs->restoreDrafts({}, {}));
        if (!tabs->active()) tabs->createNewSession();
        completion = std::make_unique<OrderCompletionService>(*db, *tabs, nullptr);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of construction, users before what they use, and before
        // the base class ends its own part.
        completion.reset();
        tabs.reset();
        drafts.reset();
        DataServiceFixture::TearDown();
    }

    // A catalogue product with `stock` units in the default warehouse.
    Product product(const QString& name, double price, qint64 stock)
    {
        Product p;
        p.id = addProductRow(name, price, std::nullopt, stock);
        p.name = name;
        p.price = price;
        // Half the price, so that a stored cost cannot be mistaken for a price: tea at 4.5 costs
        // 2.25.
        p.cost = price / 2;
        // Records the figure for the default warehouse, the one stockOf() reads when no other is
        // named.
        StockQueries(*db).setDisplayStock(p.id, warehouse, stock);
        return p;
    }
    void addTable(const QString& id)
    {
        // One floor and one section serve all tables. OR IGNORE lets a test add several tables
        // without a clash on these two rows.
        db->connection().exec("INSERT OR IGNORE INTO floors (id, name) VALUES ('f', 'Ground')");
        db->connection().exec("INSERT OR IGNORE INTO sections (id, floor_id, name) VALUES ('s', 'f', 'Hall')");
        db->connection().execute("INSERT INTO restaurant_tables (id, section_id, name) VALUES (?, 's', ?)", {id, id});
    }
    CartTab tabWith(std::initializer_list<std::pair<Product, int>> lines, OrderType type = OrderType::posOrder)
    {
        // Adds to whatever the active tab already holds and edits it directly. A test whose order
        // was refused must clear the cart before it calls this again, and one that needs a stored
        // draft has to schedule the save itself.
        const CartTab tab = tabs->active();
        for (const auto& [p, quantity] : lines) tab->cart.push_back(CartItem::make(p, quantity));
        tab->orderType = type;
        return tab;
    }
    // A tab with one tea at `table`, stored unpaid (an open bill on the table).
    CompletionResult unpaidTableOrder(const QString& table, const TillState& till)
    {
        // payLater with no amount leaves the whole bill open. The table is bound only if the till
        // passed in has tables enabled.
        CompletionRequest request;
        request.orderNumber = QStringLiteral("010");
        request.orderTime = QDateTime::currentDateTime();
        request.payLater = true;
        const CartTab tab = tabWith({{tea, 1}});
        tab->selectedTableId = table;
        return completion->completeOrder(tab, request, till);
    }
    CompletionResult complete(const CartTab& tab, const TillState& till = {})
    {
        // The request names no payment and no payLater, which for a POS order means paid in full.
        // The order number given here is not what a new document ends up with: the tests expect
        // one built from the device code and a counter.
        CompletionRequest request;
        request.orderNumber = QStringLiteral("007");
        request.orderTime = QDateTime::currentDateTime();
        return completion->completeOrder(tab, request, till);
    }
    [[nodiscard]] bool isOpen(const CartTab& tab) const
    {
        // Looks for the same tab handle, not for an equal label, so a new tab that reuses the
        // label does not count as the old one.
        const auto& open = tabs->sessions();
        return std::find(open.begin(), open.end(), tab) != open.end();
    }
    qint64 stockOf(const Product& p, const QString& in = {})
    {
        return StockQueries(*db).getWarehouseStock(p.id, in.isEmpty() ? warehouse : in);
    }
    // Counts each row of the table, also those marked deleted, so a document that was added and
    // then marked would still show.
    qint64 documents() const { return scalar("SELECT COUNT(*) FROM invoices"); }

    QString warehouse;
    Product tea, cake;
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<OrderCompletionService> completion;
};

// Follows one sale through all it touches: the tab's total, the stored document and lines, the
// table, the stock figures, the tab and its draft. The cake carries an option of 1.0 and a note,
// to show that both reach the stored line.
TEST_F(OrderCompletionTest, APosSaleIsStoredPaidMovesStockBindsItsTableAndResetsTheTab)
{
    // Opened at time 0, so the session's day is not today.
    db->connection().exec("INSERT INTO pos_sessions (id, opened_at, opening_balance) VALUES ('cash-1', 0, 0)");
    addTable(QStringLiteral("t1"));
    const CartTab tab = tabWith({{tea, 2}, {cake, 1}});
    tab->cart[1]->selectedAttributes = {{QStringLiteral("o1"), QStringLiteral("Cream"), 1.0}};
    tab->cart[1]->notes = QStringLiteral("no nuts");
    tab->orderDiscountPercent = 10;
    tab->selectedTableId = QStringLiteral("t1");
    // Puts the tab's draft in the file first. Without a stored row, the later check that the row
    // is gone would prove nothing.
    tabs->scheduleSave();
    tabs->saveNow();
    awaitFinished(drafts->whenIdle());
    // Taken before completion, to compare the total the cashier saw with the one stored.
    const double grandTotal = CartTotals::of(*tab).grandTotal;
    const int tabCount = int(tabs->sessions().size());
    TillState till;
    till.openPosSessionId = QStringLiteral("cash-1");
    till.tablesEnabled = true;
    till.kitchenDisplayEnabled = true;

    const CompletionResult result = complete(tab, till);
    ASSERT_EQ(result.status, Status::completed) << result.message.toStdString();
    // The session opened on another day: none opened today, the session's first sale.
    EXPECT_EQ(QString(result.message).remove(QChar(0x2060)),
              QStringLiteral("POS Order #%1-S00-001 completed successfully").arg(OrderNumbers(*db).deviceCode()));
    // Given just the room up to the number's first hyphen, the line does not end there.
    EXPECT_FALSE(test::breaksEnglishNumberAtHyphen(result.message, OrderNumbers(*db).deviceCode() + QLatin1Char('-')));
    // One number: the document read back as the sales list, details page,
    // receipt and A4 form read it carries the toast's number.
    const auto read = DocumentReader(*db).loadInvoiceWithPayments(*result.invoiceId);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->number(), result.orderNumber);
    EXPECT_EQ(result.orderNumber, OrderNumbers(*db).deviceCode() + QStringLiteral("-S00-001"));
    // Gone with the sale's own commit, not only once the draft store gets to it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM draft_cart_sessions WHERE id = ?", {tab->id}), 0);
    const auto row = *db->invoices().findByKey(*result.invoiceId);
    EXPECT_EQ(row.paymentStatus, QStringLiteral("paid"));
    // An exact comparison on purpose: the amount paid has to be the stored total itself, not a
    // second calculation that may differ in the last bits.
    EXPECT_EQ(row.amountPaid, row.total) << "paid exactly what the document totals";
    EXPECT_NEAR(row.total, grandTotal, 1e-9);
    // Two teas make 9.0 and the cake with its option 6.0. Less 10 percent discount that is 13.5,
    // and with 10 percent tax 14.85.
    EXPECT_NEAR(row.total, (9.0 + 6.0) * 0.9 * 1.1, 1e-9);
    EXPECT_EQ(row.posSessionId, QStringLiteral("cash-1"));
    EXPECT_EQ(row.preparationStatus, QStringLiteral("new"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM table_orders WHERE table_id = 't1' AND invoice_id = ?", {row.id}), 1);
    // The option's surcharge is in the stored price, as in what was paid; the note goes with the line.
    const auto lines = db->invoiceLines().select(QStringLiteral("WHERE invoice_id = ? ORDER BY id"), {row.id});
    ASSERT_EQ(lines.size(), 2u);
    // The base price of 5 plus the 1.0 of the option. The lines are read by id, which follows
    // their order in the cart.
    EXPECT_DOUBLE_EQ(lines[1].price, 6.0);
    EXPECT_EQ(lines[1].notes, QStringLiteral("no nuts"));
    EXPECT_TRUE(lines[1].attributeOptions->contains(QStringLiteral("Cream")));

    EXPECT_EQ(stockOf(tea), 8);
    EXPECT_EQ(stockOf(cake), 9);
    // Besides the warehouse figure, both figures on the product row must have moved from 10 to 8.
    EXPECT_EQ(db->products().findByKey(tea.id)->displayStockQty, 8);
    EXPECT_EQ(db->products().findByKey(tea.id)->stockQty, 8);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("products")));

    EXPECT_FALSE(isOpen(tab));
    // The sold tab is closed and an empty one stands in its place, so the number of tabs is the
    // same while the handle is another.
    EXPECT_EQ(int(tabs->sessions().size()), tabCount);
    EXPECT_TRUE(tabs->active()->cart.empty());
    EXPECT_FALSE(tabs->active()->customer);
    awaitFinished(result.draftRemoved);
    // Checked a second time after the draft service has done its own removal, so no late save has
    // brought the row back.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM draft_cart_sessions WHERE id = ?", {tab->id}), 0);
}

// The commit is the dividing line. A fault at documentWritten undoes everything and the tab can be
// tried again. A fault at committed cannot undo the sale, so the result is still completed, with
// the fault reported in laterFailure.
TEST_F(OrderCompletionTest, AFailureBeforeTheCommitStoresNothingAndOneAfterItClosesTheTab)
{
    using Stage = OrderCompletionService::Stage;
    for (const Stage failing : {Stage::documentWritten, Stage::committed}) {
        // Each round starts without documents, so the count of one at the end and the number 001
        // in the message hold for both.
        db->connection().exec("DELETE FROM invoice_lines; DELETE FROM invoices;");
        // The stock is not reset between rounds: the first starts at 10 and the second at 9, so
        // the check is against the figure at the start of the round.
        const qint64 teaBefore = stockOf(tea);
        const CartTab tab = tabWith({{tea, 1}});
        completion->setStageHookForTesting([failing](Stage s) {
            if (s == failing) throw std::runtime_error("disk full");
        });
        const CompletionResult first = complete(tab);
        // Taken off before the second attempt, which has to run without the fault.
        completion->setStageHookForTesting({});
        const CompletionResult again = complete(tab);
        if (failing == Stage::documentWritten) {
            EXPECT_EQ(first.status, Status::failed);
            EXPECT_EQ(first.message, QStringLiteral("The order was not stored: disk full"));
            EXPECT_EQ(again.status, Status::completed) << "the tab was kept and completes once the fault is gone";
        } else {
            EXPECT_EQ(first.status, Status::completed);
            EXPECT_EQ(first.laterFailure, QStringLiteral("disk full"));
            EXPECT_EQ(QString(first.message).remove(QChar(0x2060)), QStringLiteral("POS Order #%1-001 was stored as document #%2, but a later step "
                                                    "failed: disk full")
                                         .arg(OrderNumbers(*db).deviceCode())
                                         .arg(*first.invoiceId));
            EXPECT_FALSE(isOpen(tab)) << "stored: the tab is closed all the same";
            // A second document here would bill the customer twice and take the tea from stock
            // twice.
            EXPECT_EQ(again.status, Status::nothingToComplete);
        }
        // Both rounds end alike after two attempts: one document and one tea sold. Only the
        // attempt that stored it differs.
        EXPECT_EQ(documents(), 1) << int(failing);
        EXPECT_EQ(stockOf(tea), teaBefore - 1) << int(failing);
    }
}

// The table is marked deleted while the tab still points at it. The whole order has to fail, not
// just the binding, or the bill would belong to a table that no longer appears.
TEST_F(OrderCompletionTest, ARemovedTableFailsTheWholeOrder)
{
    addTable(QStringLiteral("t9"));
    db->connection().exec("UPDATE restaurant_tables SET deleted_at = 1 WHERE id = 't9'");
    const CartTab tab = tabWith({{tea, 3}});
    tab->selectedTableId = QStringLiteral("t9");
    TillState till;
    // The table matters to the completion only with this switched on.
    till.tablesEnabled = true;
    const CompletionResult result = complete(tab, till);
    EXPECT_EQ(result.status, Status::failed);
    EXPECT_EQ(result.message,
              QStringLiteral("The order was not stored: The table of this order was removed: choose another table"));
    EXPECT_EQ(documents(), 0);
    EXPECT_EQ(stockOf(tea), 10);
    // The contact for a sale without a customer is written as part of the same order, so it has to
    // vanish along with it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts"), 0) << "not even the walk-in customer";
    EXPECT_TRUE(isOpen(tab));
    EXPECT_EQ(tab->cart.size(), 1u);
}

// A customer deleted since the tab took it (by a pull, another window, or
// before a restart that restored the tab) is not billed: a debt left on a
// deleted contact is seen by nobody. Nothing is stored and the tab stays.
TEST_F(OrderCompletionTest, ACustomerDeletedMeanwhileFailsTheWholeOrder)
{
    for (const OrderType type : {OrderType::posOrder, OrderType::salesOrder}) {
        SCOPED_TRACE(orderTypeName(type).toStdString());
        const Contact buyer = customer(QStringLiteral("Maya"));
        const CartTab tab = tabWith({{tea, 2}}, type);
        // The tab holds its own copy of the contact, which still looks valid after the row is
        // marked deleted. The completion must ask the database.
        tab->customer = buyer;
        db->connection().execute("UPDATE contacts SET deleted_at = 1 WHERE id = ?", {*buyer.id});
        const CompletionResult result = complete(tab);
        EXPECT_EQ(result.status, Status::failed);
        EXPECT_EQ(result.message, QStringLiteral("The order was not stored: The customer \"Maya\" was deleted: "
                                                 "choose another customer"));
        EXPECT_EQ(documents(), 0);
        EXPECT_EQ(stockOf(tea), 10);
        EXPECT_TRUE(isOpen(tab));
        EXPECT_EQ(tab->cart.size(), 1u);
        // The failed tab stays active, and tabWith() in the next round would add its tea to the
        // two already there.
        tab->cart.clear();
    }
}

// The hook calls complete() again for the same tab while the first call is inside its work, as a
// double click could. The inner call has to be turned away before it reaches a stage, or the hook
// would call itself without end.
TEST_F(OrderCompletionTest, CompletingTwiceQuicklyStoresOneDocument)
{
    const CartTab tab = tabWith({{tea, 1}});
    CompletionResult inner;
    completion->setStageHookForTesting([&](OrderCompletionService::Stage s) {
        if (s == OrderCompletionService::Stage::documentWritten) inner = complete(tab);
    });
    const CompletionResult first = complete(tab);
    const CompletionResult second = complete(tab);
    EXPECT_EQ(first.status, Status::completed);
    EXPECT_EQ(inner.status, Status::nothingToComplete);
    // The two messages tell the cases apart: one attempt still running, and one that has already
    // ended and closed the tab.
    EXPECT_EQ(inner.message, QStringLiteral("This order is already being completed"));
    EXPECT_EQ(second.status, Status::nothingToComplete);
    EXPECT_EQ(second.message, QStringLiteral("This order was already completed"));
    EXPECT_EQ(documents(), 1);
    EXPECT_EQ(stockOf(tea), 9);
}

// The cashier's confirmation in the till's language, each kind under its own name.
TEST_F(OrderCompletionTest, TheConfirmationIsInTheTillsLanguage)
{
    // The locale belongs to the whole process. The guard puts English back even when an ASSERT
    // leaves the test early; otherwise later tests would compare their English texts with Arabic
    // ones.
    const auto restored = qScopeGuard([] { LocaleService::instance().setLocale(QStringLiteral("en"), false); });
    struct Case {
        const char* locale;
        OrderType type;
        const char* expected;  // %1: the order number
    };
    for (const Case& c : {Case{"en", OrderType::posOrder, "POS Order #%1 completed successfully"},
                          Case{"ar", OrderType::posOrder, "تم إكمال طلب نقطة البيع #%1 بنجاح"},
                          Case{"ar", OrderType::quotation, "تم إكمال عرض سعر #%1 بنجاح"}}) {
        SCOPED_TRACE(c.locale);
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        // Each sale replaces the tab it closed with an empty one, so tabWith() starts from a clean
        // cart in every round.
        const CompletionResult result = complete(tabWith({{tea, 1}}, c.type));
        ASSERT_EQ(result.status, Status::completed) << result.message.toStdString();
        EXPECT_EQ(QString(result.message).remove(QChar(0x2060)), QString::fromUtf8(c.expected).arg(result.orderNumber));
    }
}

// The checkout dialog and the quick order refuse the same orders.
TEST_F(OrderCompletionTest, QuickOrderAndCheckoutApplyTheSameRules)
{
    using Kind = CheckoutRefusal::Kind;
    struct Case {
        const char* name;
        TillState till;
        bool table;
        OrderType type;
        std::optional<Kind> refused;
    };
    // The fields are filled by position, so a field added or moved in TillState changes what these
    // two tills stand for.
    const TillState tablesRequired{std::nullopt, false, true, true, false};
    const TillState sessionRequired{std::nullopt, true, false, false, false};
    const Case cases[] = {
        {"dine-in without table", tablesRequired, false, OrderType::posOrder, Kind::needsTable},
        {"dine-in with table", tablesRequired, true, OrderType::posOrder, std::nullopt},
        {"sales order needs no table", tablesRequired, false, OrderType::salesOrder, std::nullopt},
        {"no cash session", sessionRequired, false, OrderType::posOrder, Kind::needsPosSession},
        {"nothing required", TillState{}, false, OrderType::posOrder, std::nullopt},
    };
    addTable(QStringLiteral("t1"));
    for (const auto& c : cases) {
        const CartTab tab = tabWith({{tea, 1}}, c.type);
        if (c.table) tab->selectedTableId = QStringLiteral("t1");
        // The same tab and till go through the quick check first and then through a real
        // completion. The refusal expected from the first must match the refused status of the
        // second, so the two cannot drift apart.
        const auto quick = CheckoutRules::quickCheckout(*tab, c.till, std::nullopt);
        EXPECT_FALSE(quick.schedule) << c.name;
        EXPECT_EQ(quick.refusal ? std::optional<Kind>(quick.refusal->kind) : std::nullopt, c.refused) << c.name;
        const qint64 before = documents();
        const CompletionResult result = complete(tab, c.till);
        EXPECT_EQ(result.status, c.refused ? Status::refused : Status::completed) << c.name;
        EXPECT_EQ(documents(), before + (c.refused ? 0 : 1)) << c.name;
        // Refused orders stay in the active tab and would be added to by the next case.
        if (c.refused) tab->cart.clear();
    }
    const CartTab later = tabWith({{tea, 1}});
    // One hour ahead turns the order into a scheduled one. The result can then carry both answers
    // at once: schedule is true, and a refusal asks for the customer the tab doesn't have.
    const auto scheduled = CheckoutRules::quickCheckout(*later, {}, QDateTime::currentDateTime().addSecs(3600));
    EXPECT_TRUE(scheduled.schedule);
    EXPECT_EQ(scheduled.refusal->message, QStringLiteral("Select a customer to schedule this order"));
}

// A document whose amounts the server could not keep (each stored figure
// under 1e13) is refused before anything is stored, whatever its type and
// whether new or an edit; one just under the bound goes.
TEST_F(OrderCompletionTest, AnOrderWhoseTotalCannotBeStoredIsRefused)
{
    struct Case {
        const char* name;
        double price;
        int quantity;
        int lines;
        OrderType type;
        bool refused;
    };
    // With the bound at 1e13, ten units of the first price make 9,999,999,999,990 and fit, but 10
    // percent tax takes them over. Three lines of 4.5e12 each fit alone and add up to 1.35e13. The
    // last case reaches 9.9e12 with its tax and passes.
    const Case cases[] = {
        {"line under the bound, tax over it", 999'999'999'999.0, 10, 1, OrderType::posOrder, true},
        {"line over the bound", 999'999'999'999.0, 11, 1, OrderType::salesOrder, true},
        {"lines that add up past it", 500'000'000'000.0, 9, 3, OrderType::posOrder, true},
        {"purchase order over it", 999'999'999'999.0, 99, 1, OrderType::purchaseOrder, true},
        {"just under with its tax", 900'000'000'000.0, 10, 1, OrderType::posOrder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Product big = tea;
        big.price = c.price;
        // Set along with the price, so the case holds whichever of the two an order type bills.
        big.cost = c.price;
        const CartTab tab = tabWith({}, c.type);
        for (int i = 0; i < c.lines; ++i) tab->cart.push_back(CartItem::make(big, c.quantity));
        // The rule is asked directly first, so a failure shows whether the rule itself or its use
        // in the completion is at fault.
        const auto refusal = CheckoutRules::check(*tab, {});
        EXPECT_EQ(refusal && refusal->kind == CheckoutRefusal::Kind::totalTooLarge, c.refused);
        const qint64 before = documents();
        const CompletionResult result = complete(tab);
        EXPECT_EQ(result.status, c.refused ? Status::refused : Status::completed);
        EXPECT_EQ(documents(), before + (c.refused ? 0 : 1));
        if (c.refused) {
            EXPECT_EQ(result.message, QStringLiteral("The order's total is too large. Lower a quantity or a price."));
            tab->cart.clear();
        }
    }
}

// The server keeps each warehouse's stock of a product, and the product's
// total, as 32-bit integers: a sale whose lines each fit but whose moves take
// a figure past that is refused whole, in the till's language, and stores
// nothing (no document, no move, the figures and the tab as they were).
TEST_F(OrderCompletionTest, AnOrderThatTakesAStockFigurePastWhatTheServerHoldsStoresNothing)
{
    const auto restored = qScopeGuard([] { LocaleService::instance().setLocale(QStringLiteral("en"), false); });
    // A second warehouse is needed for the case in which one warehouse's figure fits and the
    // product's total does not.
    db->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('back', 'Back', 'BACK')");
    // The largest signed 32-bit integer, 2^31 - 1. The test uses it as the bound in both
    // directions, so the lowest figure here is -2,147,483,647.
    constexpr qint64 kMost = 2'147'483'647;
    struct Case {
        const char* product;
        const char* name;
        qint64 stock;      // in the default warehouse
        qint64 stockBack;  // in the other warehouse
        std::vector<int> lines;
        OrderType type;
        const char* refusal;  // empty: completed
    };
    // Rice starts at -2,147,483,147, and 1000 more sold gives -2,147,484,147. Salt gets just one
    // unit back, 100 to 101 in its own warehouse, but with 2,147,483,547 in the other the total
    // passes the bound by one. Oil and Beans land exactly on it and go through.
    const Case cases[] = {
        {"Rice", "a sale past the lowest figure", -(kMost - 500), 0, {1000}, OrderType::posOrder,
         "The stock of \"Rice\" in \"%1\" would become -2,147,484,147, past the 2,147,483,647 units a "
         "stock figure can hold. Nothing was stored: lower the quantity."},
        {"Flour", "two lines that fit apart, not together", 0, 0, {1'500'000'000, 1'500'000'000}, OrderType::salesOrder,
         "The stock of \"Flour\" in \"%1\" would become -3,000,000,000, past the 2,147,483,647 units a "
         "stock figure can hold. Nothing was stored: lower the quantity."},
        {"Sugar", "a return past the highest figure", kMost - 10, 0, {11}, OrderType::salesReturn,
         "The stock of \"Sugar\" in \"%1\" would become 2,147,483,648, past the 2,147,483,647 units a "
         "stock figure can hold. Nothing was stored: lower the quantity."},
        {"Salt", "the product's total past it", 100, kMost - 100, {1}, OrderType::salesReturn,
         "The total stock of \"Salt\" would become 2,147,483,648, past the 2,147,483,647 units a stock figure can "
         "hold. Nothing was stored: lower the quantity."},
        {"Oil", "a sale to the lowest figure", -(kMost - 500), 0, {500}, OrderType::posOrder, ""},
        {"Beans", "a return to the highest figure", kMost - 10, 0, {10}, OrderType::salesReturn, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Product big = product(QString::fromLatin1(c.product), 1, c.stock);
        // Cases with no figure for the other warehouse leave it without an entry.
        if (c.stockBack != 0) StockQueries(*db).setDisplayStock(big.id, QStringLiteral("back"), c.stockBack);
        const CartTab tab = tabWith({}, c.type);
        for (const int quantity : c.lines) tab->cart.push_back(CartItem::make(big, quantity));
        const qint64 before = documents();
        // The number of recorded stock moves before the attempt. A refused order must not leave
        // one behind, even if the document itself is missing.
        const qint64 moves = scalar("SELECT COUNT(*) FROM sync_unbooked_stock");
        const CompletionResult result = complete(tab);
        if (*c.refusal) {
            EXPECT_EQ(result.status, Status::refused);
            QString expected = QString::fromUtf8(c.refusal);
            // The refusal about the total names no warehouse, so its text has no place to fill,
            // and QString::arg warns when it finds none.
            if (expected.contains(QStringLiteral("%1"))) expected = expected.arg(WarehouseQueries(*db).getDefaultWarehouse().name);
            EXPECT_EQ(result.message, expected);
            ASSERT_TRUE(result.refusal);
            EXPECT_EQ(result.refusal->kind, CheckoutRefusal::Kind::stockTooLarge);
            EXPECT_EQ(documents(), before);
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM sync_unbooked_stock"), moves);
            EXPECT_EQ(stockOf(big), c.stock);
            EXPECT_TRUE(isOpen(tab));
            EXPECT_EQ(tab->cart.size(), c.lines.size());
            tab->cart.clear();
        } else {
            EXPECT_EQ(result.status, Status::completed) << result.message.toStdString();
            EXPECT_EQ(documents(), before + 1);
            // The two cases that pass end exactly at the bound: the return at the top, the sale at
            // the bottom.
            EXPECT_EQ(stockOf(big), c.type == OrderType::salesReturn ? kMost : -kMost);
        }
    }
    // In Arabic the same refusal reads in Arabic, the names and figures kept whole.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // The same figures as the Rice case, so the number in the Arabic text is already known.
    const Product big = product(QStringLiteral("Corn"), 1, -(kMost - 500));
    const CartTab tab = tabWith({{big, 1000}});
    const CompletionResult result = complete(tab);
    EXPECT_EQ(result.status, Status::refused);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("سيصبح مخزون"))) << result.message.toStdString();
    // U+2066 and U+2069 set the figure apart as left-to-right text. Without them the minus sign
    // could be shown on the wrong side of the digits inside a right-to-left sentence.
    EXPECT_TRUE(result.message.contains(QStringLiteral("\u2066-2,147,484,147\u2069"))) << result.message.toStdString();
    tab->cart.clear();
}

// A line whose product was archived or removed (by a pull or another page)
// after it went into the cart: the checkout refuses the order and names the
// line; the cashier removes it or sells it as a custom line, which moves no
// stock and leaves the product's figures alone.
TEST_F(OrderCompletionTest, ALineWhoseProductIsGoneIsCaughtAtCheckout)
{
    enum class Choice { remove, sellAsCustom };
    struct Case {
        const char* name;
        const char* gone;  // what happened to the product meanwhile
        Choice choice;
    };
    const Case cases[] = {
        {"archived, removed from the cart", "UPDATE products SET deleted_at = 1 WHERE id = ?", Choice::remove},
        {"archived, sold as custom", "UPDATE products SET deleted_at = 1 WHERE id = ?", Choice::sellAsCustom},
        {"deleted, sold as custom", "DELETE FROM products WHERE id = ?", Choice::sellAsCustom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("gone ") + QString::fromLatin1(c.name);
        const Product gone = product(name, 3, 10);
        // The cart line takes its copy of the product here, before the product goes, and keeps the
        // name and price that the custom line is sold by later.
        const CartTab tab = tabWith({{tea, 1}, {gone, 2}});
        // Removed by the test itself, so that the count of zero at the end shows that the
        // completion did not create the row again.
        db->connection().execute("DELETE FROM warehouse_stock WHERE product_id = ?", {gone.id});
        db->connection().execute(c.gone, {gone.id});
        const qint64 before = documents();

        const CompletionResult refused = complete(tab);
        ASSERT_EQ(refused.status, Status::refused);
        ASSERT_TRUE(refused.refusal);
        EXPECT_EQ(refused.refusal->kind, CheckoutRefusal::Kind::unavailableProducts);
        EXPECT_TRUE(refused.message.contains(name)) << refused.message.toStdString();
        EXPECT_EQ(documents(), before);
        // Just the line of the missing product is reported. The tea beside it is still for sale
        // and stays in the order.
        ASSERT_EQ(CheckoutRules::unavailableLines(*tab).size(), 1u);
        EXPECT_EQ(CheckoutRules::unavailableLines(*tab)[0]->product.id, gone.id);

        // Either choice changes the tab in place, and the same tab is then completed again.
        // Removing leaves one line, selling as custom leaves two.
        if (c.choice == Choice::remove) CheckoutRules::removeUnavailable(*tab);
        else CheckoutRules::sellUnavailableAsCustom(*tab, MoneySettings::current());
        const CompletionResult done = complete(tab);
        ASSERT_EQ(done.status, Status::completed) << done.message.toStdString();
        const auto lines = db->invoiceLines().select(QStringLiteral("WHERE invoice_id = ? ORDER BY id"), {*done.invoiceId});
        ASSERT_EQ(lines.size(), c.choice == Choice::remove ? 1u : 2u);
        EXPECT_EQ(lines[0].productId, tea.id);
        if (c.choice == Choice::sellAsCustom) {
            // With no product id the line has no tie to the catalogue, so nothing can look up or
            // move stock for it.
            EXPECT_FALSE(lines[1].productId) << "sold by name and price, no catalogue product";
            EXPECT_EQ(lines[1].productName, name);
            EXPECT_EQ(lines[1].quantity, 2);
            EXPECT_DOUBLE_EQ(lines[1].price, 3.0);
        }
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouse_stock WHERE product_id = ?", {gone.id}), 0)
            << "no stock row for a product that cannot hold one";
    }
}

// The purchase is completed while another tab, with another customer, is the active one. The
// supplier link has to come from the tab that is completed, or the wrong contact would be recorded
// as the vendor.
TEST_F(OrderCompletionTest, APurchaseOrderLinksTheSupplierOfItsOwnTab)
{
    const Contact supplier = customer(QStringLiteral("Supplier"));
    const Contact other = customer(QStringLiteral("Walk-by"));
    const CartTab purchase = tabWith({{tea, 5}}, OrderType::purchaseOrder);
    purchase->customer = supplier;
    // The cashier moved on to another tab before completing the purchase.
    tabs->createNewSession();
    tabs->editActive([&](CartSession& t) { t.customer = other; });
    // Two purchases of the same product from the same supplier. The second must not add a second
    // link, so the count below is one.
    for (int round = 0; round < 2; ++round) {
        // The second round uses the active tab, which still has the other customer. The next line
        // replaces that with the supplier.
        const CartTab tab = round == 0 ? purchase : tabWith({{tea, 1}}, OrderType::purchaseOrder);
        tab->customer = supplier;
        ASSERT_EQ(complete(tab).status, Status::completed);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE product_id = ? AND contact_id = ?",
                     {tea.id, *supplier.id}),
              1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE contact_id = ?", {*other.id}), 0);
    const auto row = db->invoices().select(QStringLiteral("ORDER BY id")).front();
    EXPECT_EQ(row.warehouseId, warehouse) << "no warehouse chosen: the default";
    EXPECT_EQ(row.paymentStatus, QStringLiteral("unpaid"));
    EXPECT_EQ(row.amountPaid, 0);
    // Ordering five and then one leaves the shelf at ten: a purchase order by itself moves no
    // stock.
    EXPECT_EQ(stockOf(tea), 10) << "nothing received yet";
}

// The product's figures are the default warehouse's, whichever warehouse an order touched.
TEST_F(OrderCompletionTest, ProductFiguresFollowTheDefaultWarehouse)
{
    db->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('back', 'Back', 'BACK')");
    // Fifty in the back room against ten in the default one, so a figure taken from the wrong
    // warehouse is easy to tell.
    StockQueries(*db).setDisplayStock(tea.id, QStringLiteral("back"), 50);
    const CartTab purchase = tabWith({{tea, 5}}, OrderType::purchaseOrder);
    purchase->warehouseId = QStringLiteral("back");
    ASSERT_EQ(complete(purchase).status, Status::completed);
    EXPECT_EQ(db->products().findByKey(tea.id)->displayStockQty, 10) << "not the back room's 50";

    // A count set by hand stays; the shelf figure follows the warehouse.
    db->connection().execute("UPDATE products SET stock_qty = 99, stock_manually_adjusted = 1 WHERE id = ?", {cake.id});
    // A six-pack of cake is whole packs of the cake's figures.
    const QString pack = addProductRow(QStringLiteral("cake6"), 25);
    // The pack is a product of its own, tied to the cake with a size of six.
    db->productPackages().insert(db::ProductPackagesCompanion::insert(pack, cake.id, 6));
    const CartTab sale = tabWith({{cake, 3}});
    const CompletionResult result = complete(sale);
    ASSERT_EQ(result.status, Status::completed);
    const auto row = *db->products().findByKey(cake.id);
    // The hand-set count of 99 is left alone by the sale, while the display figure goes from 10 to
    // 7.
    EXPECT_EQ(row.stockQty, 99);
    EXPECT_EQ(row.displayStockQty, 7);
    // Whole packs only: 7 divided by 6 gives 1 for the display figure, and 99 divided by 6 gives
    // 16 for the stock figure.
    EXPECT_EQ(db->products().findByKey(pack)->displayStockQty, 1);
    EXPECT_EQ(db->products().findByKey(pack)->stockQty, 16);
    // A product list already in memory gets the same two figures from the completion's result,
    // without reading the products again.
    std::vector<Product> catalogue{cake};
    OrderStockUpdateService::applyTo(catalogue, result.stock);
    EXPECT_EQ(catalogue[0].stockQuantity, 99);
    EXPECT_EQ(catalogue[0].displayStockQuantity, 7);
}

// Creates a sale, loads it into the active tab, changes it and completes it again. The result must
// be the same document with amounts worked out the way a new one has them, not a second document
// or a mix of old and new figures.
TEST_F(OrderCompletionTest, EditingRewritesTheDocumentAsCreationDoesAndMarksItForSync)
{
    const CartTab tab = tabWith({{tea, 2}, {cake, 1}});
    tab->cart[1]->selectedAttributes = {{QStringLiteral("o1"), QStringLiteral("Cream"), 1.0}};
    tab->cart[1]->notes = QStringLiteral("no nuts");
    const qint64 id = *complete(tab).invoiceId;
    // Marked as already sent, so the false expected below can only come from the edit.
    db->connection().exec("UPDATE invoices SET is_pushed = 1");

    const auto stored = ds().documentReader().loadInvoiceWithPayments(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(InvoiceEditing::loadIntoActiveTab(*tabs, *stored, {tea, cake}),
              QStringLiteral("Editing Quotation #%1").arg(OrderNumbers(*db).numberOf(id)));
    const CartTab edit = tabs->active();
    EXPECT_EQ(edit->cart.size(), 2u);
    // The stored price of 6.0 already holds the option's 1.0. Loading must take that into account,
    // or the line would come back at 7.0.
    EXPECT_DOUBLE_EQ(edit->cart[1]->unitPrice(), 6.0) << "the option is not counted twice";
    edit->cart[0]->quantity = 4;
    edit->orderDiscountPercent = 10;
    const CompletionResult result = complete(edit);
    ASSERT_EQ(result.status, Status::completed) << result.message.toStdString();
    EXPECT_EQ(QString(result.message).remove(QChar(0x2060)), QStringLiteral("Quotation #%1 updated successfully").arg(OrderNumbers(*db).numberOf(id)));
    EXPECT_EQ(documents(), 1);

    const auto row = *db->invoices().findByKey(id);
    // Four teas at 4.5 and the cake at 6.0 make 24, less 10 percent 21.6. With the tax of 10
    // percent the total is 23.76.
    const double net = (4 * 4.5 + 6.0) * 0.9;
    EXPECT_NEAR(row.subtotal, net, 1e-9) << "after the discounts, as creation stores it";
    EXPECT_NEAR(row.total, net * 1.1, 1e-9);
    EXPECT_EQ(row.amountPaid, row.total) << "still paid in full, not the old amount";
    EXPECT_EQ(row.paymentStatus, QStringLiteral("paid"));
    EXPECT_FALSE(row.isPushed);
    const auto lines = ds().documentReader().loadInvoiceWithPayments(id)->lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].quantity, 4);
    EXPECT_EQ(lines[1].notes, QStringLiteral("no nuts"));
    EXPECT_TRUE(lines[1].attributeOptions->contains(QStringLiteral("Cream")));
    // The edit does not overwrite the two old lines: it marks them deleted and not yet sent, so
    // that the removal can be synced as well. The reader leaves them out, which is why it found
    // two lines above.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE deleted_at IS NOT NULL AND is_pushed = 0"), 2);
    // The first sale left 8. Going from two teas to four takes two more, not the full four.
    EXPECT_EQ(stockOf(tea), 6) << "the edit took the two more sold";
    EXPECT_EQ(db->products().findByKey(tea.id)->displayStockQty, 6);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("invoices")));
}

// Each edit moves the stock by what changed since the stored document, once:
// a line taken out comes back to the shelf, an edit that changes nothing
// moves nothing.
TEST_F(OrderCompletionTest, AnEditMovesTheStockByTheChangeOnlyOnce)
{
    const qint64 id = *complete(tabWith({{tea, 2}, {cake, 3}})).invoiceId;
    // The starting point for the steps below: ten of each, less two teas and three cakes.
    ASSERT_EQ(stockOf(tea), 8);
    ASSERT_EQ(stockOf(cake), 7);
    const auto edit = [&](const std::function<void(CartSession&)>& change) {
        // Read again for each step, so that every edit starts from the document as the last one
        // left it. An ASSERT in this lambda leaves only the lambda, and the stock checks after it
        // still run.
        const auto stored = ds().documentReader().loadInvoiceWithPayments(id);
        ASSERT_TRUE(stored);
        InvoiceEditing::loadIntoActiveTab(*tabs, *stored, {tea, cake});
        const CartTab tab = tabs->active();
        change(*tab);
        const CompletionResult result = complete(tab);
        ASSERT_EQ(result.status, Status::completed) << result.message.toStdString();
    };
    // The figures are those expected after each step. Taking out the cake line returns 3, from 7
    // to 10, and one more tea takes 1, from 8 to 7. The steps without a change come right after
    // these and would show a difference that was applied twice.
    const struct {
        const char* step;
        std::function<void(CartSession&)> change;
        qint64 tea, cake;
    } steps[] = {
        {"cake taken out", [](CartSession& t) { t.cart.erase(t.cart.begin() + 1); }, 8, 10},
        {"nothing changed", [](CartSession&) {}, 8, 10},
        {"one more tea", [](CartSession& t) { t.cart[0]->quantity = 3; }, 7, 10},
        {"nothing changed again", [](CartSession&) {}, 7, 10},
    };
    for (const auto& s : steps) {
        edit(s.change);
        EXPECT_EQ(stockOf(tea), s.tea) << s.step;
        EXPECT_EQ(stockOf(cake), s.cake) << s.step;
        EXPECT_EQ(db->products().findByKey(tea.id)->displayStockQty, s.tea) << s.step;
    }
    EXPECT_EQ(documents(), 1);
}

// Two teas with tax come to 9.9, so the payment covers the bill in full. With four teas the total
// is 19.8: the 9.9 stays as paid and the status has to fall back to partly paid.
TEST_F(OrderCompletionTest, AnEditOfAPartlyPaidOrderKeepsWhatWasPaid)
{
    const Contact buyer = customer();
    const CartTab tab = tabWith({{tea, 2}}, OrderType::salesOrder);
    tab->customer = buyer;
    const qint64 id = *complete(tab).invoiceId;
    ds().documents().addPaymentToInvoice(id, QStringLiteral("Cash"), 9.9);
    EXPECT_EQ(db->invoices().findByKey(id)->paymentStatus, QStringLiteral("paid"));
    InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(id), {tea});
    tabs->active()->cart[0]->quantity = 4;
    ASSERT_EQ(complete(tabs->active()).status, Status::completed);
    const auto row = *db->invoices().findByKey(id);
    EXPECT_DOUBLE_EQ(row.amountPaid, 9.9);
    EXPECT_EQ(row.paymentStatus, QStringLiteral("partiallyPaid"));

    db->connection().execute("UPDATE invoices SET deleted_at = 1 WHERE id = ?", {id});
    // The reader still returns a document that is marked deleted, so it can be opened for editing.
    // The completion is where the edit must fail.
    InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(id), {tea});
    const CompletionResult gone = complete(tabs->active());
    EXPECT_EQ(gone.status, Status::failed);
    EXPECT_EQ(gone.message, QStringLiteral("The order was not stored: Invoice not found: %1").arg(id));
}

// A POS order left to pay later (a table's open bill) or paid in part still
// owes after items are added to it; only a paid one is taken whole again.
TEST_F(OrderCompletionTest, AnEditOfAnUnpaidPosOrderLeavesItToPay)
{
    struct Case {
        const char* name;
        bool payLater;
        std::optional<double> paid;
        const char* status;
        double paidAfter;  // -1: the new total
    };
    // Each order starts at 9.9 and grows to 19.8 with four teas. The part payment stays at 4.0,
    // while the order paid in full is taken as paid for the new total.
    const Case cases[] = {
        {"left to pay later", true, std::nullopt, "unpaid", 0.0},
        {"paid in part", false, 4.0, "partiallyPaid", 4.0},
        {"paid in full", false, std::nullopt, "paid", -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CartTab tab = tabWith({{tea, 2}}, OrderType::posOrder);
        CompletionRequest request;
        request.orderNumber = QStringLiteral("009");
        request.orderTime = QDateTime::currentDateTime();
        request.payLater = c.payLater;
        // Left empty, without payLater, it means the whole amount. An amount of 4.0 is less than
        // the 9.9 due and makes the order partly paid.
        request.amountPaid = c.paid;
        if (c.paid) request.paymentMethod = QStringLiteral("Cash");
        const CompletionResult made = completion->completeOrder(tab, request, {});
        ASSERT_EQ(made.status, Status::completed) << made.message.toStdString();
        const qint64 id = *made.invoiceId;
        InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(id), {tea});
        tabs->active()->cart[0]->quantity = 4;
        ASSERT_EQ(complete(tabs->active()).status, Status::completed);
        const auto row = *db->invoices().findByKey(id);
        EXPECT_DOUBLE_EQ(row.amountPaid, c.paidAfter < 0 ? row.total : c.paidAfter);
        EXPECT_EQ(row.paymentStatus, QString::fromLatin1(c.status));
    }
}

// "Add items" on table A, then the tab moved to table B: the release of A
// withdrew the order's binding there, so the edit binds it to B.
TEST_F(OrderCompletionTest, AnEditedTableOrderMovedToAnotherTableStaysOnATable)
{
    addTable(QStringLiteral("a"));
    addTable(QStringLiteral("b"));
    TillState till;
    till.tablesEnabled = true;
    const CompletionResult made = unpaidTableOrder(QStringLiteral("a"), till);
    ASSERT_EQ(made.status, Status::completed) << made.message.toStdString();
    const qint64 id = *made.invoiceId;
    // Lists the live bindings as they are, duplicates included, so an edit that bound the order
    // twice would show as two entries.
    const auto boundTo = [&] {
        const auto rows = db->connection().query(
            "SELECT table_id FROM table_orders WHERE invoice_id = ? AND deleted_at IS NULL", {id});
        QStringList tables;
        for (const auto& row : rows) tables << row.value(QStringLiteral("table_id")).text();
        return tables;
    };

    // An edit that stays on its table binds nothing more.
    InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(id), {tea});
    tabs->active()->selectedTableId = QStringLiteral("a");
    ASSERT_EQ(complete(tabs->active(), till).status, Status::completed);
    EXPECT_EQ(boundTo(), QStringList{QStringLiteral("a")});

    InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(id), {tea});
    tabs->active()->cart[0]->quantity = 3;
    (void)RestaurantTablesService(*db).releaseTable(QStringLiteral("a"), id, false);
    // The old table was released above, as the move to another table does, so at this moment the
    // order is bound to none. The edit has to make the new binding.
    tabs->active()->selectedTableId = QStringLiteral("b");
    ASSERT_EQ(complete(tabs->active(), till).status, Status::completed);
    EXPECT_EQ(boundTo(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(db->invoices().findByKey(id)->paymentStatus, QStringLiteral("unpaid"));

    // Moved to "Walk-in Customer": the order stayed on its table while the
    // edit was open; completed, the bill leaves the tables, as asked.
    InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(id), {tea});
    // Marked as taken first, so that the change back to available at the end is the work of the
    // completion.
    ASSERT_TRUE(RestaurantTablesService(*db).markOccupied(QStringLiteral("b")));
    // No table stands for the walk-in choice. The binding to "b" is still live here, and
    // completing the edit withdraws it.
    tabs->active()->selectedTableId = std::nullopt;
    ASSERT_EQ(complete(tabs->active(), till).status, Status::completed);
    EXPECT_TRUE(boundTo().isEmpty());
    EXPECT_EQ(db->restaurantTables().findByKey(QStringLiteral("b"))->status, QStringLiteral("available"));
}

// An edit moved to "Walk-in Customer" and completed leaves its old table
// free only when nothing else holds it: another cart tab seated there since
// keeps it occupied, as the picker's own release does.
TEST_F(OrderCompletionTest, ACompletedWalkInEditFreesItsTableOnlyWhenNoOtherTabSitsThere)
{
    addTable(QStringLiteral("a"));
    TillState till;
    till.tablesEnabled = true;
    for (const bool anotherTab : {true, false}) {
        SCOPED_TRACE(anotherTab ? "another tab at the table" : "no other tab");
        const CompletionResult made = unpaidTableOrder(QStringLiteral("a"), till);
        ASSERT_EQ(made.status, Status::completed) << made.message.toStdString();
        // Sets the table to occupied in both rounds, so the two outcomes start from the same
        // state.
        ASSERT_TRUE(RestaurantTablesService(*db).markOccupied(QStringLiteral("a")));

        InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(*made.invoiceId),
                                          {tea});
        const CartTab editing = tabs->active();
        editing->selectedTableId = std::nullopt;
        // The new tab becomes the active one, which is why the edited tab is held by its own
        // handle and completed through it.
        if (anotherTab) tabs->createNewSession()->selectedTableId = QStringLiteral("a");
        ASSERT_EQ(complete(editing, till).status, Status::completed);

        // In both rounds the bill itself leaves the table. What differs is only whether the table
        // is shown as free.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM table_orders WHERE invoice_id = ? AND deleted_at IS NULL",
                         {*made.invoiceId}),
                  0);
        EXPECT_EQ(db->restaurantTables().findByKey(QStringLiteral("a"))->status,
                  anotherTab ? QStringLiteral("occupied") : QStringLiteral("available"));
        // Closes the tab seated at the table. Left open, it would keep the table occupied in the
        // second round too.
        if (anotherTab) tabs->closeSession(tabs->activeIndex());
    }
}

// A table's next round is added to its stored order: the kitchen must see it.
TEST_F(OrderCompletionTest, ItemsAddedToAnOrderTheKitchenFinishedGoBackOnTheBoard)
{
    struct Case {
        const char* name;
        const char* kitchenStatus;  // when the edit begins
        int teaAfter;               // one tea stored; cake added when > 1
        bool displayOn;
        const char* expected;
    };
    // The order returns to "new" when three things hold together: something was added, the kitchen
    // had it as ready or completed, and the display is on. An order still being prepared keeps its
    // status, so the work already begun is not reset.
    const Case cases[] = {
        {"a new round after completion", "completed", 2, true, "new"},
        {"a new round while ready", "ready", 2, true, "new"},
        {"still being prepared: only its lines change", "preparing", 2, true, "preparing"},
        {"nothing added", "completed", 1, true, "completed"},
        {"the kitchen display is off", "completed", 2, false, "completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TillState till;
        till.kitchenDisplayEnabled = true;
        CompletionRequest request;
        request.orderNumber = QStringLiteral("011");
        request.orderTime = QDateTime::currentDateTime();
        request.payLater = true;
        const CompletionResult made = completion->completeOrder(tabWith({{tea, 1}}), request, till);
        ASSERT_EQ(made.status, Status::completed) << made.message.toStdString();
        const qint64 id = *made.invoiceId;
        // Stands in for the kitchen's own progress, set directly after the order was stored with
        // the display on.
        db->connection().execute("UPDATE invoices SET preparation_status = ? WHERE id = ?",
                                 {QString::fromLatin1(c.kitchenStatus), id});

        InvoiceEditing::loadIntoActiveTab(*tabs, *ds().documentReader().loadInvoiceWithPayments(id), {tea});
        // A count of 2 adds one cake beside the stored tea. A count of 1 adds nothing, and the
        // edit is completed as it was loaded.
        if (c.teaAfter > 1) tabs->active()->cart.push_back(CartItem::make(cake, c.teaAfter - 1));
        // Changed between the sale and the edit, so the order was already on the board in each
        // case and only the edit sees the display switched off.
        till.kitchenDisplayEnabled = c.displayOn;
        ASSERT_EQ(complete(tabs->active(), till).status, Status::completed);
        EXPECT_EQ(db->invoices().findByKey(id)->preparationStatus, QString::fromLatin1(c.expected));
    }
}

// The same tab and request are tried twice, first with a customer without an address and then with
// one. The refused attempt must store nothing and leave the tab fit for the second.
TEST_F(OrderCompletionTest, ADeliveryOrderNeedsAnAddressAndAFreeDeliveryIsPaid)
{
    Contact noAddress = customer(QStringLiteral("Nadia"));
    const CartTab tab = tabWith({{tea, 1}}, OrderType::deliveryOrder);
    tab->customer = noAddress;
    CompletionRequest request;
    request.orderNumber = QStringLiteral("008");
    request.orderTime = QDateTime::currentDateTime();
    request.delivery = DeliveryOrder{};
    // A free delivery is stored as an order discount of 100 percent. Nothing is left to pay, so
    // the document counts as paid without any payment in the request.
    request.delivery->deliveryType = DeliveryType::free;
    const CompletionResult refused = completion->completeOrder(tab, request, {});
    EXPECT_EQ(refused.status, Status::refused);
    EXPECT_EQ(refused.refusal->kind, CheckoutRefusal::Kind::invalidDeliveryCustomer);
    EXPECT_EQ(documents(), 0);

    // Written to the tab's own copy of the contact, which is enough for the check to pass.
    tab->customer->address = QStringLiteral("12 Cedar St");
    const CompletionResult stored = completion->completeOrder(tab, request, {});
    ASSERT_EQ(stored.status, Status::completed) << stored.message.toStdString();
    const auto row = *db->invoices().findByKey(*stored.invoiceId);
    EXPECT_EQ(row.orderDiscountPercent, 100);
    EXPECT_EQ(row.paymentStatus, QStringLiteral("paid"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM delivery_orders WHERE invoice_id = ?", {row.id}), 1);
    EXPECT_EQ(stockOf(tea), 10) << "a delivery order holds stock once packed";
}

// Prices in the catalogue are in USD and the document is in LBP. The test follows one line through
// conversion and rounding, and checks that the currency and the rate are kept with both the
// document and its line.
TEST_F(OrderCompletionTest, AnLbpBusinessStoresLbpAmountsWithItsCodeAndRate)
{
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
        m.taxPercentage = 10;
        m.taxIncluded = false;
    });
    const CartTab tab = tabWith({{tea, 2}});
    const CompletionResult result = complete(tab);
    ASSERT_EQ(result.status, Status::completed);
    const auto row = *db->invoices().findByKey(*result.invoiceId);
    // Each amount rounded once to the LBP step of 1,000 as it is made: the
    // line's 805,500 is 806,000, its tax 80,600 -> 81,000 (docs/money.md).
    EXPECT_DOUBLE_EQ(row.subtotal, 806000);
    EXPECT_DOUBLE_EQ(row.tax, 81000);
    // The sum of the two rounded amounts, 806,000 and 81,000. Rounding just once at the end would
    // give 886,050 and so 886,000, a total that does not match the figures above it.
    EXPECT_DOUBLE_EQ(row.total, 887000);
    EXPECT_DOUBLE_EQ(row.amountPaid, 887000);
    EXPECT_EQ(row.historicalMainCurrency, QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(row.historicalExchangeRate, 89500);
    const auto line = db->invoiceLines().select(QStringLiteral("WHERE invoice_id = ?"), {row.id}).front();
    // 4.5 at a rate of 89,500. The unit price is kept as converted, not rounded to the step of
    // 1,000; the rounding begins with the line's amount.
    EXPECT_DOUBLE_EQ(line.price, 402750);
    EXPECT_DOUBLE_EQ(line.cost, 2.25) << "the cost stays in USD";
    EXPECT_EQ(line.historicalMainCurrency, QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(line.historicalExchangeRate, 89500);
}

}  // namespace
}  // namespace orvo
