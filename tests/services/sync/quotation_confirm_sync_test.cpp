// One quotation confirmed on two devices of one account while apart, through
// the real confirmation and the real sync steps on the test cluster. Each
// device's own check saw an open quotation, so each made a sales order; both
// went up and the server moved the stock twice. Now the first sales order to
// reach the server claims the quotation there, and the other device's order
// is held on its device, with its stock back on the shelf and the reason on
// the sales orders page, whichever device pushes first.
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/features/documents/services/quotation_service.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class QuotationConfirmSyncTest : public StockAccountSuite {
protected:
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        account_->remoteExec("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                             "DELETE FROM public.sync_conflicts WHERE table_name = 'invoices'; END IF; END $$");
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code, is_default) VALUES (" + q(warehouse_) +
                             ", 'Shop', 'DEFAULT_WAREHOUSE', true)");
        account_->remoteExec("INSERT INTO public.products (id, name, price) VALUES (" + q(product_) + ", 'Soap', 5)");
        account_->remoteExec("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES (" +
                             q(warehouse_) + ", " + q(product_) + ", 30)");
    }
    static void sync(const Device& d)
    {
        for (const char* key : {"warehouses", "contacts", "products", "warehouse_stock", "invoices", "warehouse_stock"})
            runStep(d, key);
    }
    // A quotation of 2 soaps made on `d`; its local id.
    qint64 addQuotation(const Device& d) const
    {
        const SignedIn signedIn(d, QStringLiteral("office"));
        Contact customer;
        customer.id = customer_;
        customer.name = QStringLiteral("Customer");
        InvoiceLine line;
        line.product.id = product_;
        line.product.name = QStringLiteral("Soap");
        line.quantity = 2;
        line.price = 5;
        InvoiceOptions options;
        options.warehouseId = warehouse_;
        return DocumentDataService(*signedIn.db)
            .addInvoice(QDateTime::currentDateTime(), customer, {line}, OrderType::quotation, PaymentStatus::unpaid,
                        options);
    }
    static void confirm(const Device& d, qint64 quotation)
    {
        const SignedIn signedIn(d, QStringLiteral("office"));
        AppDatabase& db = *signedIn.db;
        (void)QuotationService::confirmQuotation(db, *DocumentReader(db).loadInvoiceWithPayments(quotation));
    }
    std::string shelf(const Device& d) const
    {
        std::string out;
        d.run([&](AppDatabase& db) { out = std::to_string(WarehouseStockService(db).getWarehouseStock(product_, warehouse_)); });
        return out;
    }
    [[nodiscard]] static QString held(const Device& d)
    {
        return localText(d, "SELECT coalesce(group_concat(reason), '') FROM sync_holds WHERE table_name = 'invoices'");
    }

    QString customer_ = newUuid();
    QString warehouse_ = newUuid();
    QString product_ = newUuid();
};

TEST_F(QuotationConfirmSyncTest, OneQuotationConfirmedOnTwoDevicesMakesOneSalesOrderAndMovesStockOnce)
{
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A pushes first" : "B pushes first");
        SetUp();
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        sync(a);
        sync(b);
        const qint64 onA = addQuotation(a);
        sync(a);
        sync(b);
        const QString onB = localText(b, "SELECT id FROM invoices WHERE order_type = 'quotation'");
        ASSERT_FALSE(onB.isEmpty());
        confirm(a, onA);
        confirm(b, onB.toLongLong());
        const Device& first = aFirst ? a : b;
        const Device& second = aFirst ? b : a;
        sync(first);
        sync(second);
        for (const Device* d : {&first, &second, &first, &second}) sync(*d);

        EXPECT_EQ(account_->remote("SELECT count(*) FROM public.invoices WHERE order_type = 'salesOrder'"),
                  QStringLiteral("1"));
        EXPECT_EQ(account_->remote("SELECT stock_quantity FROM public.warehouse_stock WHERE product_id = " + q(product_)),
                  QStringLiteral("28"));
        EXPECT_EQ(account_->remote("SELECT q.order_type || ' ' || (s.order_type = 'salesOrder') FROM public.invoices q "
                                   "JOIN public.invoices s ON s.id = q.confirmed_sales_order_id"),
                  QStringLiteral("quotation_CONFIRMED true"));
        EXPECT_EQ(held(first), QString());
        // Named as the losing device shows the quotation (its number, else its id there) and the winner by its number.
        const QString quotation = localText(second, "SELECT coalesce(nullif(order_number, ''), '#' || id) FROM invoices WHERE "
                                                    "order_type LIKE 'quotation%'");
        const QString winner = account_->remote("SELECT id || ' ' || coalesce(order_number, '') FROM public.invoices "
                                                "WHERE order_type = 'salesOrder'");
        const QString winnerNumber = winner.section(QLatin1Char(' '), 1);
        ASSERT_FALSE(winnerNumber.isEmpty());
        EXPECT_EQ(held(second), QStringLiteral("Quotation %1 was already confirmed into sales order %2 on another device")
                                    .arg(quotation, winnerNumber));
        EXPECT_EQ(shelf(first), "28");
        EXPECT_EQ(shelf(second), "28") << "the held order's stock is back on the shelf";
        // The losing device's quotation shows the order that won, as the server does, and has nothing left to send.
        EXPECT_EQ(localText(second, "SELECT s.remote_id || ' ' || q.is_pushed FROM invoices q JOIN invoices s "
                                    "ON s.id = q.confirmed_sales_order_id WHERE q.order_type LIKE 'quotation%'"),
                  winner.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" 1"));
        // Its own order stays held for what it is, unlinked from the quotation, however often it syncs.
        EXPECT_EQ(localText(second, "SELECT count(*) FROM sync_holds h JOIN invoices o ON o.id = h.row_id WHERE "
                                    "h.table_name = 'invoices' AND h.lost_claim IS NOT NULL AND o.is_pushed = 0 AND "
                                    "o.order_type = 'salesOrder' AND o.id NOT IN (SELECT confirmed_sales_order_id FROM "
                                    "invoices WHERE confirmed_sales_order_id IS NOT NULL)"),
                  QStringLiteral("1"));
        EXPECT_EQ(account_->remote("SELECT count(*) FROM public.sync_conflicts WHERE table_name = 'invoices'"),
                  QStringLiteral("0"))
            << "both quotations name the same order: nothing met";
    }
}

}  // namespace
}  // namespace orvo::test
