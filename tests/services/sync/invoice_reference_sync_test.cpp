// A document whose original (the sale of a return, the order of a confirmed
// quotation) is not on the server yet: it stays unsent, named in the run's
// refusals, and goes up with its reference once the original is there.
#include "app/services/sync/postgres_invoice_sync_service.h"
#include "app/services/sync/sync_refusals.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

// One original and one document that names it. The two types must differ, because the server's
// temporary refusal is by order type: with equal types the document would be refused for itself
// and the wait for its original would go untested.
struct ReferenceCase {
    const char* name;
    const char* originalType;
    const char* documentType;
    const char* column;  // on the document, naming the original
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out)
{
    *out << c.name;
}

// Both cases share one server account, so whatever a case changes there, rows or constraint, has
// to be cleared for the next one.
class InvoiceReferenceSyncTest : public ::testing::TestWithParam<ReferenceCase> {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
        (void)SyncRefusals::take();
    }
    // Runs after a failed assertion too, so the constraint can't reach the next case through the
    // shared account.
    void TearDown() override { refuseOriginals(false); }

    // The server refuses every document of the original's type for now.
    static void refuseOriginals(bool refuse)
    {
        // Dropping first lets this be called in either state. Adding the CHECK also tests the rows
        // already stored, so it fails if an original is on the server; the truncation in SetUp
        // rules that out.
        account_->remoteExec("ALTER TABLE public.invoices DROP CONSTRAINT IF EXISTS refuse_for_test");
        if (refuse)
            account_->remoteExec(std::string("ALTER TABLE public.invoices ADD CONSTRAINT refuse_for_test CHECK (order_type <> '") +
                                 GetParam().originalType + "')");
    }
    qint64 addInvoice(const Device& d, const char* type) const
    {
        qint64 id = 0;
        d.run([&](AppDatabase& db) {
            auto& c = db.connection();
            c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, updated_at, "
                      "is_pushed) VALUES (?, 1, 0, 1, ?, ?, ?, ?, 0)",
                      {sql::SqlValue(nowSecs()), QString::fromLatin1(type), warehouse_, customer_, sql::SqlValue(nowSecs())});
            // Read before the line is inserted, since that insert would replace the connection's
            // last row id.
            id = c.lastInsertRowId();
            c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, received_quantity, price, "
                      "taxes, line_total, updated_at) VALUES (?, ?, 'Box', 1, 0, 1, 0, 1, ?)",
                      {sql::SqlValue(id), product_, sql::SqlValue(nowSecs())});
        });
        return id;
    }
    static std::vector<QString> refusedInvoices()
    {
        std::vector<QString> out;
        for (const SyncRefusal& r : SyncRefusals::take())
            if (r.entity == QLatin1String("invoices")) out.push_back(r.id);
        // The ids are sorted as text, so "10" would come before "9". The test's expected order,
        // original then document, holds for ids such as 1 and 2.
        std::sort(out.begin(), out.end());
        return out;
    }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
    static StockAccount* account_;
};

StockAccount* InvoiceReferenceSyncTest::account_ = nullptr;

TEST_P(InvoiceReferenceSyncTest, ADocumentWaitsUnsentForItsOriginalAndGoesUpWithItsReference)
{
    const ReferenceCase& param = GetParam();
    const Device d = account_->newDevice();
    addLocalProduct(d, product_, QStringLiteral("Box"));
    localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 1)",
              {customer_, sql::SqlValue(nowSecs())});
    // The product and the customer are written on the device directly, but the warehouse exists
    // only on the server until this step.
    runStep(d, "warehouses");
    const qint64 original = addInvoice(d, param.originalType);
    const qint64 document = addInvoice(d, param.documentType);
    // The link holds the device's own row id; the server's rows have ids of their own.
    localExec(d, std::string("UPDATE invoices SET ") + param.column + " = ? WHERE id = ?",
              {sql::SqlValue(original), sql::SqlValue(document)});

    refuseOriginals(true);
    runStep(d, "invoices");
    EXPECT_EQ(account_->remote("SELECT count(*)::text FROM public.invoices"), QStringLiteral("0"))
        << "the document did not go up without its reference";
    EXPECT_EQ(localText(d, "SELECT group_concat(is_pushed) FROM invoices"), QStringLiteral("0,0"));
    // Both are named, for different reasons: a posOrder breaks the CHECK itself, while its
    // salesReturn passes it and is held back only by the missing original.
    EXPECT_EQ(refusedInvoices(), (std::vector<QString>{QString::number(original), QString::number(document)}));

    // Neither document is edited between the runs, so being still unsent must be enough for the
    // second run to take them.
    refuseOriginals(false);
    runStep(d, "invoices");
    // Compares server ids on both sides. A reference left NULL makes the comparison NULL, not
    // true, so a document that went up without its link fails here.
    EXPECT_EQ(account_->remote(std::string("SELECT (d.") + param.column + " = o.id)::text FROM public.invoices d, "
                               "public.invoices o WHERE d.order_type = '" + param.documentType +
                               "' AND o.order_type = '" + param.originalType + "'"),
              QStringLiteral("true"));
    EXPECT_EQ(localText(d, "SELECT group_concat(is_pushed) FROM invoices"), QStringLiteral("1,1"));
    EXPECT_TRUE(refusedInvoices().empty());
}

// No name generator is given, so the tests are numbered /0 and /1 and the case's name shows only
// as the printed parameter.
INSTANTIATE_TEST_SUITE_P(References, InvoiceReferenceSyncTest,
                         ::testing::Values(ReferenceCase{"ReturnOfASale", "posOrder", "salesReturn", "original_invoice_id"},
                                           ReferenceCase{"ConfirmedOrder", "salesOrder", "quote_CONFIRMED",
                                                         "confirmed_sales_order_id"}));

}  // namespace
}  // namespace orvo::test
