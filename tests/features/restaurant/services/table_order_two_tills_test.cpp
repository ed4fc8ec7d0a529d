// One table's open order edited on two tills of one business, through the
// real till save and the real sync steps on the test cluster. Till B had the
// order open in a cart tab when till A's change arrived with a sync; B's save
// used to write its tab's copy of the lines over A's, so what A added was
// gone everywhere with no record. Now B's save keeps A's change and says so;
// two saves that only meet in the sync are weighed whole by it, and what the
// later replaced shows on the table's panel.
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/data_service/product_data_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/restaurant/services/restaurant_tables_service.h"
#include "tests/services/sync/stock_test_support.h"

#include <QTest>

namespace orvo::test {
namespace {

struct TillCase {
    const char* what;
    std::vector<std::pair<const char*, int>> aSets;  // product name to quantity on till A (0: taken off)
    std::vector<std::pair<const char*, int>> bSets;  // the same on till B, from its older copy
    const char* expected;                            // the lines everywhere, "Cake 1, Coffee 2, Tea 1"
    const char* note;                                // what B's save says
};

class TableOrderTwoTillsTest : public StockAccountSuite {
protected:
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Table guest')");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code, is_default) VALUES (" + q(warehouse_) +
                             ", 'Shop', 'DEFAULT_WAREHOUSE', true)");
        for (const auto& [name, id] : products_) {
            account_->remoteExec("INSERT INTO public.products (id, name, price) VALUES (" + q(id) + ", '" + name +
                                 "', 3)");
        }
    }
    static void sync(const Device& d)
    {
        for (const char* key : {"warehouses", "contacts", "products", "warehouse_stock", "invoices"}) runStep(d, key);
    }
    // The order as stored on `d`: its live lines, "Coffee 2, Tea 1".
    static QString lines(const Device& d)
    {
        return localText(d, "SELECT coalesce(group_concat(product_name || ' ' || quantity, ', '), '') FROM "
                            "(SELECT product_name, sum(quantity) AS quantity FROM invoice_lines WHERE deleted_at IS NULL "
                            "GROUP BY product_name ORDER BY product_name)");
    }
    static QString serverLines()
    {
        return account_->remote("SELECT coalesce(string_agg(product_name || ' ' || quantity, ', ' ORDER BY product_name), '') "
                                "FROM (SELECT product_name, sum(quantity) AS quantity FROM public.invoice_lines WHERE "
                                "deleted_at IS NULL GROUP BY product_name) l");
    }
    qint64 newOrder(const Device& d) const
    {
        const SignedIn signedIn(d, QStringLiteral("waiter"));
        Contact customer;
        customer.id = customer_;
        customer.name = QStringLiteral("Table guest");
        InvoiceLine line;
        line.product.id = products_.at("Tea");
        line.product.name = QStringLiteral("Tea");
        line.quantity = 1;
        line.price = 3;
        InvoiceOptions options;
        options.warehouseId = warehouse_;
        return DocumentDataService(*signedIn.db)
            .addInvoice(QDateTime::currentDateTime(), customer, {line}, OrderType::posOrder, PaymentStatus::unpaid, options);
    }
    // The order opened in a tab of the till on `d`, as the till opens it.
    static CartSession opened(const Device& d, qint64 invoiceId)
    {
        const SignedIn signedIn(d, QStringLiteral("waiter"));
        DraftCartService drafts(d.path());
        CartTabs tabs(drafts);
        const auto invoice = DocumentReader(*signedIn.db).loadInvoiceWithPayments(invoiceId);
        EXPECT_TRUE(invoice.has_value());
        (void)InvoiceEditing::openForEditing(tabs, *invoice, ProductDataService(*signedIn.db).loadProducts());
        return *tabs.active();
    }
    // `edit` applied to the tab and the order saved from it; what the till said.
    CompletionResult save(const Device& d, const CartSession& loaded, const std::vector<std::pair<const char*, int>>& edit)
    {
        const SignedIn signedIn(d, QStringLiteral("waiter"));
        DraftCartService drafts(d.path());
        CartTabs tabs(drafts);
        const CartTab tab = tabs.createNewSession();
        const QString label = tab->id;
        *tab = loaded;
        tab->id = label;
        const std::vector<Product> catalogue = ProductDataService(*signedIn.db).loadProducts();
        for (const auto& [name, quantity] : edit) {
            std::erase_if(tab->cart, [&](const CartLine& line) { return line->product.name == QLatin1String(name); });
            const auto product = std::find_if(catalogue.begin(), catalogue.end(),
                                              [&](const Product& p) { return p.name == QLatin1String(name); });
            EXPECT_NE(product, catalogue.end()) << name;
            if (quantity > 0 && product != catalogue.end()) tab->cart.push_back(CartItem::make(*product, quantity));
        }
        OrderCompletionService completion(*signedIn.db, tabs, nullptr);
        CompletionRequest request;
        request.orderTime = QDateTime::currentDateTime();
        return completion.completeOrder(tab, request, TillState{});
    }

    QString customer_ = newUuid();
    QString warehouse_ = newUuid();
    std::map<std::string, QString> products_{{"Tea", newUuid()}, {"Coffee", newUuid()}, {"Cake", newUuid()}};
};

TEST_F(TableOrderTwoTillsTest, ASaveOverAnOrderChangedOnTheOtherTillKeepsThatChangeAndSaysSo)
{
    const TillCase cases[] = {
        {"both tills add items", {{"Coffee", 2}}, {{"Cake", 1}}, "Cake 1, Coffee 2, Tea 1",
         "Kept what another till added: Coffee × 2"},
        {"one till takes an item off, the other adds one", {{"Tea", 0}, {"Coffee", 1}}, {{"Cake", 2}},
         "Cake 2, Coffee 1", "Kept what another till added: Coffee × 1; taken off there: Tea × 1"},
        {"both tills add to one item", {{"Tea", 3}}, {{"Tea", 2}}, "Tea 4", "Kept what another till added: Tea × 2"},
    };
    for (const TillCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        sync(a);
        sync(b);
        const qint64 onA = newOrder(a);
        sync(a);
        sync(b);
        const qint64 onB = localText(b, "SELECT id FROM invoices").toLongLong();
        ASSERT_GT(onB, 0);

        // Both tills open the order; A saves first and its change reaches B
        // while B's tab still shows the order as it was.
        const CartSession onTillB = opened(b, onB);
        const CompletionResult first = save(a, opened(a, onA), c.aSets);
        ASSERT_EQ(first.status, CompletionResult::Status::completed) << first.message.toStdString();
        EXPECT_TRUE(first.mergeNote.isEmpty());
        sync(a);
        sync(b);
        const CompletionResult second = save(b, onTillB, c.bSets);
        ASSERT_EQ(second.status, CompletionResult::Status::completed) << second.message.toStdString();
        EXPECT_EQ(second.mergeNote, QString::fromUtf8(c.note));
        EXPECT_TRUE(second.message.endsWith(second.mergeNote)) << second.message.toStdString();
        sync(b);
        sync(a);

        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(serverLines(), expected);
        EXPECT_EQ(lines(a), expected) << "till A";
        EXPECT_EQ(lines(b), expected) << "till B";
        EXPECT_EQ(localText(b, "SELECT (SELECT count(*) FROM invoices WHERE is_pushed = 0) + "
                               "(SELECT count(*) FROM invoice_lines WHERE is_pushed = 0)"),
                  QStringLiteral("0"));
    }
}

// Both tills save before either syncs: the sync weighs the two edits whole and
// the later stands on both (that part is the sync's own rule); what the other added is on record, and the
// table's panel shows it on each till until someone has looked.
TEST_F(TableOrderTwoTillsTest, TwoSavesThatMeetInTheSyncShowWhatTheLaterReplacedOnTheTablesPanel)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    sync(a);
    sync(b);
    const qint64 onA = newOrder(a);
    sync(a);
    sync(b);
    const qint64 onB = localText(b, "SELECT id FROM invoices").toLongLong();
    ASSERT_EQ(save(a, opened(a, onA), {{"Coffee", 2}}).status, CompletionResult::Status::completed);
    ASSERT_EQ(save(b, opened(b, onB), {{"Cake", 1}}).status, CompletionResult::Status::completed);
    for (const Device* d : {&a, &b, &a}) sync(*d);

    // B's edit is the later unless both fell in one second of the stamps: then the first to arrive stands.
    const QString server = serverLines();
    ASSERT_TRUE(server == QStringLiteral("Cake 1, Tea 1") || server == QStringLiteral("Coffee 2, Tea 1"))
        << server.toStdString();
    const QString lost = server.contains(QStringLiteral("Cake")) ? QStringLiteral("Coffee × 2") : QStringLiteral("Cake × 1");
    for (const auto& [device, id] : {std::pair{&a, onA}, std::pair{&b, onB}}) {
        const SignedIn signedIn(*device, QStringLiteral("waiter"));
        const TableOrderSummary summary = RestaurantTablesService(*signedIn.db).orderSummary(id);
        ASSERT_TRUE(summary.replacedLines) << (device == &a ? "till A" : "till B");
        EXPECT_TRUE(summary.replacedLines->contains(lost)) << summary.replacedLines->toStdString();
        EXPECT_EQ(lines(*device), server);
        localExec(*device, "UPDATE sync_conflicts SET seen = 1");
        EXPECT_FALSE(RestaurantTablesService(*signedIn.db).orderSummary(id).replacedLines) << "once seen it is not shown";
    }
}

// A tab saved over an order nobody else changed writes just what it holds.
TEST_F(TableOrderTwoTillsTest, ASaveOverAnUnchangedOrderWritesTheTabAsItIs)
{
    const Device a = account_->newDevice();
    sync(a);
    const qint64 order = newOrder(a);
    const CompletionResult saved = save(a, opened(a, order), {{"Tea", 0}, {"Cake", 2}});
    ASSERT_EQ(saved.status, CompletionResult::Status::completed) << saved.message.toStdString();
    EXPECT_TRUE(saved.mergeNote.isEmpty());
    EXPECT_EQ(lines(a), QStringLiteral("Cake 2"));
}

}  // namespace
}  // namespace orvo::test
