// The search for a return's original document on a real business file: what
// is listed and with which status, the text filter, the row texts, and how
// the dialog closes after its child dialogs.
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/services/return_search_service.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/widgets/original_invoice_search_dialog.h"
#include "app/l10n/locale_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QSignalSpy>
#include <QTest>

#include <tuple>

namespace orvo {
namespace {

// Writes sales, returns and other documents into the fixture's database, then opens the dialog on
// them and compares its rows, its filter results and the way it closes. SetUp fixes the tax mode,
// warehouse, product and customer that the helpers use. A document made by document() can be
// passed to returnUnits(), and openLoaded() then hands over a dialog that has finished loading.
// The two filter tests go past the database and the dialog: they call ReturnSearchService::filter
// on invoices built in memory. Locale is shared by the whole process, so the Arabic test sets it
// back at its end.
class OriginalInvoiceSearchDialogTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the lines below already use its db.
        DataServiceFixture::SetUp();
        // With tax inside the price, 2 units at 10.0 come to 20.00, the amount the row test
        // expects.
        MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        product = addProductRow(QStringLiteral("tea"), 10.0, std::nullopt, 100);
        buyer = customer(QStringLiteral("Rana"));
    }
    // Stores a paid document and reads it back by id, so the result carries the stored id and
    // lines that returns and row checks work from. The default of 2 units lets one test make both
    // a partial return (1) and a full one (2).
    Invoice document(OrderType type, QDateTime date, qint64 units = 2)
    {
        InvoiceOptions options;
        options.warehouseId = warehouse;
        InvoiceLine l = line(product, units, 10.0);
        l.historicalTaxIncluded = true;
        const qint64 id = ds().documents().addInvoice(date, buyer, {l}, type, PaymentStatus::paid, options);
        return *DocumentReader(*db).loadInvoiceWithPayments(id);
    }
    // Stores a return against the original. The caller's Invoice is const and stays as it was read
    // before the return; only the database knows of it, which is where the dialog looks.
    void returnUnits(const Invoice& original, qint64 units)
    {
        ReturnService::createReturn(*db, original, std::nullopt,
                                    ReturnService::buildReturnLines(original, {{product, units}}),
                                    OrderType::salesReturn);
    }
    // Hands over a dialog without a parent, owned by the caller, once its load is done.
    // EXPECT_TRUE stands here because the ASSERT macros can't be used in a function that returns a
    // value; after a 10 second timeout the test goes on with a dialog still loading.
    std::unique_ptr<OriginalInvoiceSearchDialog> openLoaded(bool allowUnreferenced)
    {
        auto dialog = std::make_unique<OriginalInvoiceSearchDialog>(*db, allowUnreferenced, std::nullopt, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading(); }, 10000));
        return dialog;
    }
    QString warehouse;
    QString product;
    Contact buyer;
};

TEST_F(OriginalInvoiceSearchDialogTest, ListsWhatCanBeReturnedNewestFirstWithStatuses)
{
    const QDateTime march5(QDate(2025, 3, 5), QTime(10, 0));
    const Invoice sale = document(OrderType::salesOrder, march5);
    const Invoice partly = document(OrderType::posOrder, march5.addDays(1));
    const Invoice full = document(OrderType::posOrder, march5.addDays(2));
    // 1 of 2 units leaves this one partly returned; 2 of 2 on the next line uses the other one up.
    returnUnits(partly, 1);
    returnUnits(full, 2);
    // These and the two sales below are dated after the three expected rows, so one that slipped
    // through would stand at the top of the list.
    document(OrderType::quotation, march5.addDays(3));
    document(OrderType::stockAdjustment, march5.addDays(3));
    document(OrderType::purchaseOrder, march5.addDays(3));  // returned to its vendor from Purchases, not at the till
    const Invoice cancelled = document(OrderType::salesOrder, march5.addDays(3));
    const Invoice deleted = document(OrderType::salesOrder, march5.addDays(3));
    // Cancelling and deleting are written straight into the rows, so the test depends on the
    // stored state alone and not on a service that produces it.
    db->connection().execute("UPDATE invoices SET order_type = 'salesOrder_CANCELLED' WHERE id = ?", {*cancelled.id});
    db->connection().execute("UPDATE invoices SET deleted_at = 1743465600000 WHERE id = ?", {*deleted.id});
    // A return without an original is a document too, and must not be offered as one to return
    // from.
    ReturnService::createUnreferencedReturn(*db, buyer, std::nullopt, QStringLiteral("lost"),
                                            {line(product, 1, 10.0)});

    auto dialog = openLoaded(false);
    std::vector<qint64> ids;
    for (const Invoice* i : dialog->filteredInvoices()) ids.push_back(*i->id);
    EXPECT_EQ(ids, (std::vector<qint64>{*full.id, *partly.id, *sale.id}));
    EXPECT_EQ(dialog->rowTexts(0).at(1), QStringLiteral("Returned"));
    EXPECT_EQ(dialog->rowTexts(1).at(1), QStringLiteral("Partially Returned"));
    // A sale with nothing returned has an empty status. The date puts the day first, so 5 March
    // reads 5/3/2025.
    EXPECT_EQ(dialog->rowTexts(2),
              (QStringList{QStringLiteral("#%1 - Rana").arg(*sale.id), QString(),
                           QStringLiteral("Sales Order \u00B7 5/3/2025"), QStringLiteral("USD 20.00")}));
    EXPECT_EQ(dialog->unreferencedButton(), nullptr);
    dialog->resize(600, 500);
    test::grabToPng(dialog.get(), QStringLiteral("original_invoice_search_dialog"));

    // Only the sales order's type text contains this word; the two other rows are POS orders.
    dialog->setSearchText(QStringLiteral("sales"));
    ASSERT_EQ(dialog->filteredInvoices().size(), 1u);
    dialog->setSearchText(QStringLiteral("nobody"));
    EXPECT_TRUE(dialog->filteredInvoices().empty());
}

TEST_F(OriginalInvoiceSearchDialogTest, FilterMatchesIdCustomerOrTypeInAnyCase)
{
    std::vector<Invoice> invoices;
    // The ids hold "12" at the start (120), at the end (112) and as a whole (12), while 7 has it
    // only in its customer's name.
    for (qint64 id : {120, 112, 60, 45, 12, 7}) {
        Invoice i;
        i.id = id;
        i.customer.name = id == 7    ? QStringLiteral("Shop 12b")
                          : id == 60 ? QStringLiteral("\u0623\u062d\u0645\u062f")
                                     : QStringLiteral("Rana");
        i.orderType = id == 45 ? OrderType::deliveryOrder : OrderType::posOrder;
        invoices.push_back(i);
    }
    // Expected ids stand in the order of the invoices above, since the filter keeps it. The query
    // " 12" finds only "Shop 12b", so a leading space counts as part of the text, and the last
    // three are plain characters that match nothing, not wildcards.
    const struct {
        const char* query;
        std::vector<qint64> ids;
    } cases[] = {{"12", {120, 112, 12, 7}}, {"RANA", {120, 112, 45, 12}}, {"delivery", {45}}, {"", {120, 112, 60, 45, 12, 7}},
                 {" 12", {7}},
                 // Typed on an Arabic keyboard: its digits, and a name without its hamza.
                 {"\u0661\u0662", {120, 112, 12, 7}}, {"\u06f6\u06f0", {60}}, {"\u0627\u062d\u0645\u062f", {60}},
                 {"%", {}}, {"_", {}}, {"'", {}}};
    for (const auto& c : cases) {
        std::vector<qint64> got;
        for (const Invoice* i : ReturnSearchService::filter(invoices, QString::fromUtf8(c.query))) got.push_back(*i->id);
        EXPECT_EQ(got, c.ids) << c.query;
    }
}

// A document is found by the number its receipt carries (device-coded or
// stored before devices were named), by its id typed whole, or by its
// customer; the row shows that number.
TEST_F(OriginalInvoiceSearchDialogTest, FilterFindsADocumentByItsReceiptNumber)
{
    std::vector<Invoice> invoices;
    for (const auto& [id, number, name] : {std::tuple{5, "3FA2-001", "Rana"}, std::tuple{9, "001", "Omar"},
                                           std::tuple{14, "3FA2-S01-002", "Rana"}, std::tuple{21, "", "Lina"}}) {
        Invoice i;
        i.id = id;
        // An empty string leaves orderNumber unset, so 21 is a document without a receipt number.
        if (*number) i.orderNumber = QString::fromLatin1(number);
        i.customer.name = QString::fromLatin1(name);
        invoices.push_back(i);
    }
    // None of the receipt numbers contains "5", "14" or "21", so those three queries can only hit
    // by id. "001" is found both inside "3FA2-001" and as the whole number of 9.
    const struct {
        const char* query;
        std::vector<qint64> ids;
    } cases[] = {{"001", {5, 9}},   {"3fa2", {5, 14}}, {"S01-002", {14}}, {"5", {5}},
                 {"21", {21}},      {"rana", {5, 14}}, {"14", {14}},      {"002", {14}}};
    for (const auto& c : cases) {
        std::vector<qint64> got;
        for (const Invoice* i : ReturnSearchService::filter(invoices, QString::fromLatin1(c.query))) got.push_back(*i->id);
        EXPECT_EQ(got, c.ids) << c.query;
    }
}

TEST_F(OriginalInvoiceSearchDialogTest, ClosesWithWhatTheChildDialogAnswered)
{
    document(OrderType::salesOrder, QDateTime::currentDateTime());
    for (bool created : {false, true}) {
        auto dialog = openLoaded(true);
        ASSERT_NE(dialog->unreferencedButton(), nullptr);
        int opened = 0;
        // The runner takes the place of the child dialog, so nothing modal waits for a user.
        // Counting its calls shows that it was asked exactly once, whatever it answered.
        dialog->setReturnRunner([&](QWidget*, const Invoice&) {
            ++opened;
            return created;
        });
        dialog->selectInvoice(0);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(dialog->result(), created ? QDialog::Accepted : QDialog::Rejected);

        // A second dialog is opened because the first already has its result.
        auto other = openLoaded(true);
        other->setUnreferencedRunner([&](QWidget*) { return created; });
        other->openUnreferencedReturn();
        EXPECT_EQ(other->result(), created ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(OriginalInvoiceSearchDialogTest, ArabicRunsRightToLeftWithItsOwnTexts)
{
    const QDateTime march5(QDate(2025, 3, 5), QTime(10, 0));
    document(OrderType::salesOrder, march5);
    returnUnits(document(OrderType::posOrder, march5.addDays(1)), 1);
    // The locale is switched before the dialog is built, so that its texts and direction come out
    // in Arabic.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    auto dialog = openLoaded(true);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("البحث عن الفاتورة الأصلية"));
    EXPECT_EQ(dialog->filteredInvoices().size(), 2u);
    // Arabic keeps the same digits and the same day-first order in dates.
    EXPECT_EQ(OriginalInvoiceSearchDialog::formatDate(march5), QStringLiteral("5/3/2025"));
    dialog->resize(600, 500);
    test::grabToPng(dialog.get(), QStringLiteral("original_invoice_search_dialog_ar"));
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo
