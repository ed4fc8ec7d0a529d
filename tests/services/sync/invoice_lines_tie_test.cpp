// A document's lines edited on two devices within one second of the file's
// stamps (whole seconds), with a transaction open elsewhere on the server so
// the pull cursor stays before the first edit and the second device reads it
// again under its own unsent edit. An edit made over the version the server
// still has is no conflict, whatever the stamps say; two edits over one base
// (or over a version the server has moved on from) are weighed and recorded
// as before. An edit made over this device's own pushed version, before a
// pull stored it, is made over the server's version too.
#include "tests/services/sync/stock_test_support.h"

#include <pqxx/transaction>

namespace orvo::test {
namespace {

struct TieCase {
    const char* name;
    bool bPullsFirst;  // B pulls A's edit before making its own
    bool aEditsAgain;  // A edits once more after B pulled (B's base is then behind the server)
    qint64 bAfter;     // seconds after A's first edit B's is stamped
    int bAgain;        // B's second edit of the lines, over its own pushed one, before its pull stored it (0: none)
    bool aNote;        // A's first edit writes the document's note too (a field B leaves as it is)
    int aOverB;        // A's edit over B's pushed one, a second later, before B's second edit (0: none)
    int kept;          // the quantity everywhere afterwards
    const char* record;  // the lines record on both devices ("" none): kept / lost
};

void PrintTo(const TieCase& c, std::ostream* out)
{
    *out << c.name;
}

class InvoiceLinesTieTest : public StockAccountSuite, public ::testing::WithParamInterface<TieCase> {
protected:
    void SetUp() override
    {
        account_->resetCatalogue();
        account_->resetStock();
        account_->remoteExec("TRUNCATE public.invoices, public.invoice_lines CASCADE");
        account_->remoteExec("INSERT INTO public.warehouses (id, name, code) VALUES (" + q(warehouse_) + ", 'Main', 'M')");
        account_->remoteExec("INSERT INTO public.products (id, name) VALUES (" + q(product_) + ", 'Box')");
        account_->remoteExec("INSERT INTO public.contacts (id, name) VALUES (" + q(customer_) + ", 'Customer')");
    }
    void prepare(const Device& d) const
    {
        addLocalProduct(d, product_, QStringLiteral("Box"));
        localExec(d, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 1)",
                  {customer_, sql::SqlValue(nowSecs())});
        runStockSteps(d);
    }
    // What saving a document's lines does: the old lines deleted, the new one added, the totals set.
    void rewrite(const Device& d, int quantity, qint64 at, bool note = false) const
    {
        localExec(d, "UPDATE invoice_lines SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE deleted_at IS NULL",
                  {sql::SqlValue(at), sql::SqlValue(at)});
        localExec(d, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total, "
                     "updated_at) VALUES ((SELECT id FROM invoices), ?, 'Box', ?, 1, 0, ?, ?)",
                  {product_, quantity, quantity, sql::SqlValue(at)});
        localExec(d, "UPDATE invoices SET subtotal = ?, total = ?, updated_at = ?, is_pushed = 0",
                  {quantity, quantity, sql::SqlValue(at)});
        if (note) localExec(d, "UPDATE invoices SET notes = 'by A'");
    }
    static void step(const Device& d) { runStep(d, "invoices"); }

    QString warehouse_ = newUuid();
    QString product_ = newUuid();
    QString customer_ = newUuid();
};

TEST_P(InvoiceLinesTieTest, AnEditOverTheVersionTheServerStillHasStandsAndAnEditBesideItIsWeighed)
{
    const TieCase& param = GetParam();
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    for (const Device* d : {&a, &b}) prepare(*d);
    localExec(a, "INSERT INTO invoices (date, subtotal, tax, total, order_type, warehouse_id, customer_id, updated_at, "
                 "is_pushed) VALUES (?, 1, 0, 1, 'salesOrder', ?, ?, ?, 0)",
              {sql::SqlValue(nowSecs() - 60), warehouse_, customer_, sql::SqlValue(nowSecs() - 60)});
    localExec(a, "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total, "
                 "updated_at) VALUES ((SELECT id FROM invoices), ?, 'Box', 1, 1, 0, 1, ?)",
              {product_, sql::SqlValue(nowSecs() - 60)});
    for (const Device* d : {&a, &b, &a}) step(*d);

    // Another device's transaction, open on the server from before the edits:
    // no pull's cursor passes it, so each pull reads the edits made since again.
    const auto elsewhere = account_->connect();
    pqxx::work open(*elsewhere);
    (void)open.exec1("SELECT txid_current()");

    const qint64 second = nowSecs() - 5;
    rewrite(a, 2, second, param.aNote);
    step(a);
    if (param.bPullsFirst) step(b);
    if (param.aEditsAgain) {
        rewrite(a, 4, second + 1);
        step(a);
    }
    rewrite(b, 3, second + param.bAfter);
    step(b);
    if (param.aOverB > 0) {
        rewrite(a, param.aOverB, second + 1);
        step(a);
    }
    if (param.bAgain > 0) rewrite(b, param.bAgain, second + param.bAfter);
    for (const Device* d : {&a, &b}) step(*d);
    open.abort();
    for (const Device* d : {&a, &b}) step(*d);

    const QString kept = QString::number(param.kept);
    EXPECT_EQ(account_->remote("SELECT string_agg(quantity::text, ',') FROM public.invoice_lines WHERE deleted_at IS NULL"),
              kept);
    for (const Device* d : {&a, &b}) {
        const char* name = d == &a ? "A" : "B";
        EXPECT_EQ(localText(*d, "SELECT printf('%d', total) || ' ' || (SELECT group_concat(quantity) FROM invoice_lines "
                                "WHERE deleted_at IS NULL) FROM invoices"),
                  kept + QLatin1Char(' ') + kept)
            << name;
        EXPECT_EQ(localText(*d, "SELECT (SELECT count(*) FROM invoices WHERE is_pushed = 0) + (SELECT count(*) FROM "
                                "invoice_lines WHERE is_pushed = 0)"),
                  QStringLiteral("0"))
            << name;
        EXPECT_EQ(localText(*d, "SELECT coalesce(group_concat(v), '') FROM (SELECT kept_value || ' / ' || lost_value AS v "
                                "FROM sync_conflicts WHERE table_name = 'invoices' AND column_name = 'lines' ORDER BY v)"),
                  QString::fromUtf8(param.record))
            << name;
        if (param.aNote) EXPECT_EQ(localText(*d, "SELECT notes FROM invoices"), QStringLiteral("by A")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, InvoiceLinesTieTest,
    ::testing::Values(
        // B saves over A's edit, which it had pulled, in the very second of A's stamp.
        TieCase{"over_the_pulled_edit_in_its_second", true, false, 0, 0, false, 0, 3, ""},
        // Both over one base in one second: a tie, the one already on the server stays.
        TieCase{"beside_it_in_its_second", false, false, 0, 0, false, 0, 2, "Box × 2 / Box × 3"},
        // A moved on after B pulled: B's edit is not over the server's version and is weighed (B's is the later).
        TieCase{"over_a_version_the_server_moved_on_from", true, true, 3, 0, false, 0, 3, "Box × 3 / Box × 4"},
        // B saves again in that second, over its own pushed edit, before a pull stored it: it stands.
        TieCase{"over_its_own_pushed_edit_in_its_second", true, false, 0, 5, true, 0, 5, ""},
        // A saved beside B's pushed edit, then B saved again over its own: both are beside A's, weighed (A's is the later).
        TieCase{"beside_an_edit_over_its_own_pushed_one", true, false, 0, 5, true, 4, 4,
                "Box × 4 / Box × 3,Box × 4 / Box × 5"}),
    [](const ::testing::TestParamInfo<TieCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
