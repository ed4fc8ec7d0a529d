// The document details page: the line and summary figures of a document with
// line and order discounts, its tax-included twin, amounts in LBP, stepping
// through a list, linked returns and the banner of a return; grabs in the
// light and dark themes.
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/sync_hold_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/data/tables/school_tables.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/services/stored_document_prints.h"
#include "app/services/numbering/order_numbers.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "tests/support/line_breaks.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/readability.h"

#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"

#include <algorithm>
#include <map>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QScopeGuard>
#include <QTest>
#include <QSignalSpy>
#include <QToolButton>

namespace orvo {
namespace {

// Builds invoice detail pages from documents that are either filled in by hand or stored through
// the data service, then reads the page's texts, rows, buttons and painted pixels back and
// compares them with literal values. Hand-made documents start from one shared discounted invoice
// that each test alters, so a change to its figures moves the expected amounts in many tests.
// Tests about returns, quotations, subscriptions and sync holds write to the fixture's database
// first and load the document afterwards. Theme, locale and layout direction are global to the
// application, so a test that changes them puts them back before it ends.
class InvoiceDetailsPageTest : public test::DataServiceFixture {
protected:
    // Gives an unsaved invoice whose figures can be checked by hand: 2 x 50.00 is 100.00, less 10%
    // is 90.00, less the order's 5% is 85.50. With tax excluded, 10% of that (8.55) goes on top
    // for 94.05; with tax included, 85.50 is already the total and holds 7.77 of tax. Nothing is
    // written to the database.
    static Invoice discounted(bool taxIncluded)
    {
        Invoice invoice;
        invoice.id = 41;
        invoice.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
        invoice.customer.name = QStringLiteral("Rana");
        invoice.customer.phoneNumber = QStringLiteral("+961 3 123456");
        invoice.orderType = OrderType::salesOrder;
        invoice.rawOrderType = QStringLiteral("salesOrder");
        invoice.historicalTaxPercentage = 10.0;
        invoice.historicalTaxIncluded = taxIncluded;
        invoice.orderDiscountPercent = 5.0;
        // Set by hand, not computed here: a test that changes the price, quantity, discount or tax
        // below leaves this total as it was unless it sets a new one.
        invoice.total = taxIncluded ? 85.50 : 94.05;  // as the document was stored
        invoice.amountPaid = 50.0;
        invoice.paymentStatus = PaymentStatus::partiallyPaid;
        InvoiceLine line;
        line.product.id = QStringLiteral("p-bag");
        line.product.name = QStringLiteral("Leather bag");
        line.quantity = 2;
        line.price = 50.0;
        line.discountPercent = 10.0;
        line.historicalTaxPercentage = 10.0;
        // The line carries its own copy of the tax rule beside the invoice's. Both take the same
        // argument, so line figures and summary figures follow one rule.
        line.historicalTaxIncluded = taxIncluded;
        invoice.lines = {line};
        return invoice;
    }
    // Looks a summary amount up by its label, so tests don't depend on the order of the rows. The
    // first match wins. A missing row gives a marker text that no amount can equal, which keeps it
    // apart from a row that is present but empty.
    static QString row(const InvoiceDetailsPage& page, const QString& label)
    {
        for (const auto& [name, amount] : page.summaryRows()) {
            if (name == label) return amount;
        }
        return QStringLiteral("<absent>");
    }
};

TEST_F(InvoiceDetailsPageTest, DiscountedDocumentShowsItsOwnFiguresWithTaxExcludedAndIncluded)
{
    // Today's settings say tax-included; the page follows the stored document.
    MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });
    // The line texts run name, quantity, unit price, discount, tax, total. Excluded: tax is 10% of
    // 90.00, so 9.00, and the line ends at 99.00. Included: 90.00 stays the line total and its tax
    // is 90 - 90 / 1.1 = 8.18. In the same way the subtotal drops to 100 / 1.1 = 90.91, and the
    // tax after both discounts is 85.50 - 85.50 / 1.1 = 7.77.
    const struct {
        bool taxIncluded;
        QStringList line;
        QString subtotalLabel, subtotal, tax, totalLabel, total;
    } cases[] = {
        {false, {"Leather bag", "2", "$50.00", "10%", "$9.00", "$99.00"}, "Subtotal", "$100.00", "$8.55", "Total",
         "$94.05"},
        {true, {"Leather bag", "2", "$50.00", "10%", "$8.18", "$90.00"}, "Subtotal (Tax Excluded)", "$90.91", "$7.77",
         "Total (Tax Included)", "$85.50"},
    };
    for (const auto& c : cases) {
        InvoiceDetailsPage page(*db, {.invoice = discounted(c.taxIncluded)});
        EXPECT_EQ(page.titleText(), QStringLiteral("Invoice #41"));
        EXPECT_EQ(page.lineRowTexts(0), c.line);
        EXPECT_EQ(page.discountHeader(), QStringLiteral("Item Discount"));
        EXPECT_TRUE(page.orderDiscountNote().contains(QStringLiteral("(5.0%)")));
        EXPECT_EQ(row(page, c.subtotalLabel), c.subtotal);
        // The two discounts and the discounted subtotal are the same in both cases: 10% of 100.00
        // is 10.00, then 5% of the remaining 90.00 is 4.50, which leaves 85.50. The order's
        // percentage applies after the line's, not to the full 100.00.
        EXPECT_EQ(row(page, QStringLiteral("Item Discount")), QStringLiteral("-$10.00")) << "the sign before the currency";
        EXPECT_EQ(row(page, QStringLiteral("Order Discount")), QStringLiteral("-$4.50"));
        EXPECT_EQ(row(page, QStringLiteral("Subtotal (after discount)")), QStringLiteral("$85.50"));
        EXPECT_EQ(row(page, QStringLiteral("Tax (10.0%)")), c.tax);
        EXPECT_EQ(row(page, c.totalLabel), c.total);
        EXPECT_EQ(row(page, QStringLiteral("Status")), QStringLiteral("PARTIALLY PAID"));
        EXPECT_EQ(page.titleText(), QStringLiteral("Invoice #41")) << "no till number: the id";
        // No list was handed to the page, so there is no place in a list to show and the text is
        // empty, not "1 / 1".
        EXPECT_EQ(page.positionText(), QString());
    }
    // A till sale shows the number its toast and receipt carry, wherever the page shows one.
    Invoice sale = discounted(false);
    // Once an order number is set it takes the place of the id 41 in the title.
    sale.orderNumber = QStringLiteral("S01-004");
    const InvoiceDetailsPage numbered(*db, {.invoice = sale});
    EXPECT_EQ(numbered.titleText(), QStringLiteral("Invoice #S01-004"));
    const InvoiceDetailsPage excluded(*db, {.invoice = discounted(false)});
    EXPECT_NE(row(excluded, QStringLiteral("Item Discount")), QStringLiteral("<absent>"));
    EXPECT_NE(row(excluded, QStringLiteral("Order Discount")), QStringLiteral("<absent>"));
}

// $33 of three units with $5 paid: what its returns credited comes off the
// Remaining Balance, and once everything is back nothing is asked for.
TEST_F(InvoiceDetailsPageTest, RemainingBalanceCountsWhatReturnsCredited)
{
    // The line below is also marked tax-included, so 3 x 11.00 stays 33.00 and no tax is added on
    // top of the figures expected here.
    MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });
    const QString warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
    const QString tea = addProductRow(QStringLiteral("tea"), 11.0);
    StockQueries(*db).setDisplayStock(tea, warehouse, 50);
    InvoiceLine teas = line(tea, 3, 11.0);
    teas.product.name = QStringLiteral("Tea");
    teas.historicalTaxIncluded = true;
    InvoiceOptions options;
    options.warehouseId = warehouse;
    options.amountPaid = 5.0;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(), {teas},
                                                  OrderType::salesOrder, PaymentStatus::partiallyPaid, options);
    // Loaded once, before any return exists, and passed to every page below. The balance still
    // changes from step to step, so what the returns credited has to come from the database and
    // not from this copy.
    const Invoice order = *DocumentReader(*db).loadInvoiceWithPayments(id);
    // The steps add up: nothing back, then one unit, then the other two. 33.00 - 5.00 paid leaves
    // 28.00. The first return is worth 11.00 but moves the balance by 6.00, to 22.00; the 5.00
    // between the two equals the amount paid. The last return, worth 22.00, brings it to zero and
    // changes the status.
    const struct {
        qint64 units;  // given back by this step's return (0: none)
        const char* remaining;
        const char* status;
    } steps[] = {{0, "$28.00", "PARTIALLY PAID"}, {1, "$22.00", "PARTIALLY PAID"}, {2, "$0.00", "SETTLED BY RETURNS"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.units);
        if (step.units > 0)
            (void)ReturnService::createReturn(*db, order, std::nullopt,
                                              ReturnService::buildReturnLines(order, {{tea, step.units}}),
                                              OrderType::salesReturn);
        // A new page is built in each step, after that step's return is stored, so it shows the
        // figures as they are then.
        const InvoiceDetailsPage page(*db, {.invoice = order});
        EXPECT_EQ(row(page, QStringLiteral("Amount Paid")), QStringLiteral("$5.00"));
        EXPECT_EQ(row(page, QStringLiteral("Remaining Balance")), QString::fromUtf8(step.remaining));
        EXPECT_EQ(row(page, QStringLiteral("Status")), QString::fromUtf8(step.status));
        // The reprint is made from the same loaded order and must agree with the page at each
        // step. If the receipt had no remaining balance, the fallback of -1 would print as
        // "$-1.00" and match none of the expected texts.
        const Receipt reprint = StoredDocumentPrints::receiptFor(*db, order, {});
        EXPECT_EQ(QStringLiteral("$%1").arg(reprint.remainingBalance.value_or(-1), 0, 'f', 2),
                  QString::fromUtf8(step.remaining))
            << "the receipt's reprint";
    }
}

// Names, notes and addresses are shown as typed, never read as markup.
TEST_F(InvoiceDetailsPageTest, TypedTextsAreShownAsTypedNotAsMarkup)
{
    // Holds tags and a bare ampersand, so it would look different if a label read it as rich text.
    // A QLabel left on its default format guesses from the text, and this one would be taken for
    // markup.
    const QString typed = QStringLiteral("<b>Tea</b> & <i>Milk</i>");
    Invoice invoice = discounted(false);
    // The kind has to be a delivery order for the delivery's address and notes to be shown at all.
    invoice.orderType = OrderType::deliveryOrder;
    invoice.customer.name = typed;
    invoice.customer.address = typed;
    invoice.lines[0].product.name = typed;
    invoice.lines[0].notes = typed;
    DeliveryOrder delivery;
    delivery.address2 = typed;
    delivery.notes = typed;
    invoice.deliveryOrder = delivery;
    const InvoiceDetailsPage page(*db, {.invoice = invoice});
    int shown = 0;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        // Finds labels by the raw tag. A label that held the text in escaped form would be passed
        // over here and so be missing from the count checked at the end.
        if (!label->text().contains(QStringLiteral("<b>Tea</b>"))) continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // Without a minimum count the loop would pass on a page that shows none of these texts. Six
    // fields were filled with the text; at least four labels must carry it.
    EXPECT_GE(shown, 4) << "the customer, the address, the line and its note";
}

TEST_F(InvoiceDetailsPageTest, DeliveryRowsShowOnlyWhatIsPresent)
{
    Invoice invoice = discounted(false);
    invoice.orderType = OrderType::deliveryOrder;
    DeliveryOrder delivery;
    delivery.address2 = QStringLiteral("Hamra street");
    delivery.deliveryType = DeliveryType::custom;
    // A custom delivery with an empty request still gets its row; the value falls back to the
    // general text for the custom type, as checked further down.
    delivery.customRequest = QString();
    // Two attentions are set but just one "Attentions" row is expected, so they share a row.
    delivery.attentions = {DeliveryAttention::breakable, DeliveryAttention::heavy};
    delivery.numberOfBags = 0;
    invoice.deliveryOrder = delivery;
    const InvoiceDetailsPage page(*db, {.invoice = invoice});
    std::vector<QString> labels;
    // Keeps the labels alone, in the order of the page, so the comparison below checks both which
    // rows exist and how they follow one another.
    for (const auto& [label, value] : page.deliveryRows()) labels.push_back(label);
    // No customer address: no "Address 1"; no bags: no "No. of Bags".
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("Address 2"), QStringLiteral("Delivery Type"),
                                            QStringLiteral("Attentions")}));
    // Index 1 is the "Delivery Type" row of the list just compared.
    EXPECT_EQ(page.deliveryRows()[1].second, deliveryTypeText(DeliveryType::custom));

    invoice.orderType = OrderType::salesOrder;  // a delivery on another kind is not shown
    const InvoiceDetailsPage sale(*db, {.invoice = invoice});
    EXPECT_TRUE(sale.deliveryRows().empty());
}

// Stores a quotation and confirms it through one page, then opens pages on the copy loaded before
// that to see how an outdated view behaves, and at last on a fresh copy. The order matters: the
// refusal needs the first confirmation to be in the database already.
TEST_F(InvoiceDetailsPageTest, ConfirmingAQuotationClosesThePageAndASecondConfirmIsRefused)
{
    const QString warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
    const QString tea = addProductRow(QStringLiteral("tea"), 2.0, std::nullopt, 20);
    InvoiceOptions options;
    options.warehouseId = warehouse;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(), {line(tea, 3, 2.0)},
                                                  OrderType::quotation, PaymentStatus::unpaid, options);
    // This copy still says the quotation is open after it has been confirmed, and the later pages
    // rely on that.
    const Invoice quotation = *DocumentReader(*db).loadInvoiceWithPayments(id);

    QWidget window;
    window.resize(900, 700);
    std::vector<qint64> edited;
    // Does nothing but note ids. Handing an editor to the page is what makes the edit button
    // appear; the page made without one has none.
    const auto editor = [&edited](const Invoice& invoice) { edited.push_back(invoice.id.value_or(-1)); };
    // Made on the heap with the window as its parent, so the window owns it and there is no delete
    // here. The window is declared first and outlives the calls on the page.
    auto* page = new InvoiceDetailsPage(*db, {.invoice = quotation, .onEditQuotation = editor}, &window);
    EXPECT_EQ(page->titleText(), QStringLiteral("Quotation #%1").arg(id));
    ASSERT_NE(page->confirmQuotationButton(), nullptr);
    ASSERT_NE(page->editQuotationButton(), nullptr);
    EXPECT_EQ(page->returnButton(), nullptr);
    QSignalSpy finished(page, &InvoiceDetailsPage::finished);
    // Confirms straight away, without the question that confirmQuotation() puts first, so no
    // dialog has to be answered.
    ASSERT_TRUE(page->confirmQuotationNow());
    // A fatal check, because the next line reads the first recorded signal and there must be one.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    // Only the start is compared: the new sales order's number follows and is not fixed by this
    // test.
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith(QStringLiteral("Quotation #%1 confirmed! Sales Order #").arg(id)));

    // A page still showing the quotation as open: the service refuses, the page
    // stays. Made without an editor, it offers no edit.
    auto* stale = new InvoiceDetailsPage(*db, {.invoice = quotation}, &window);
    EXPECT_EQ(stale->editQuotationButton(), nullptr);
    QSignalSpy staleFinished(stale, &InvoiceDetailsPage::finished);
    // The page still offers the action from its old copy, and the refusal comes on confirming. It
    // must return false, send no finished signal and show the reason in the snack bar, so the page
    // stays open with an explanation.
    EXPECT_FALSE(stale->confirmQuotationNow());
    EXPECT_EQ(staleFinished.count(), 0);
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_EQ(EnhancedSnackBar::current()->message(),
              QStringLiteral("Error confirming quotation: Quotation #%1 has already been confirmed").arg(id));

    // The question names the quotation by the number its title shows, also
    // when the number is not the row's id; a Cancel confirms nothing.
    Invoice numbered = quotation;
    // Set on a copy in memory; the stored row keeps its own number. The title and the question
    // both have to use this number and not the id.
    numbered.orderNumber = QStringLiteral("FB0B-Q042");
    auto* asking = new InvoiceDetailsPage(*db, {.invoice = numbered}, &window);
    EXPECT_EQ(asking->titleText(), QStringLiteral("Quotation #FB0B-Q042"));
    QString question;
    // Has to be queued before confirmQuotation() is called, since that call blocks in the message
    // box. The box runs its own event loop, which fires this timer; the lambda then finds the box
    // as the active modal widget, keeps its text and rejects it so the call can return.
    QTimer::singleShot(0, asking, [&question] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        question = box->text();
        box->reject();
    });
    asking->confirmQuotation();
    // The question carries word joiners (U+2060), which forbid a line break where they stand. They
    // are taken out of a copy for this comparison, because remove() changes the string it is
    // called on and the line-break check below needs the text with its joiners.
    EXPECT_TRUE(QString(question).remove(QChar(0x2060)).startsWith(
        QStringLiteral("Are you sure you want to confirm this quotation #FB0B-Q042?")))
        << question.toStdString();
    // Wrapped with just the room up to the number's hyphen, the line does not end there.
    EXPECT_FALSE(test::breaksEnglishNumberAtHyphen(question, QStringLiteral("FB0B-")));

    // Loaded again, so it now carries the confirmation. The editor is passed here too, which shows
    // that the state of the quotation, and not a missing editor, takes both buttons away.
    const Invoice confirmed = *DocumentReader(*db).loadInvoiceWithPayments(id);
    const InvoiceDetailsPage done(*db, {.invoice = confirmed, .onEditQuotation = editor});
    EXPECT_EQ(done.confirmQuotationButton(), nullptr);
    EXPECT_EQ(done.editQuotationButton(), nullptr);
}

TEST_F(InvoiceDetailsPageTest, AmountsOfAnLbpDocumentEndInTheCode)
{
    Invoice invoice = discounted(false);
    invoice.historicalMainCurrency = QStringLiteral("LBP");
    invoice.lines[0].price = 450000.0;
    const InvoiceDetailsPage page(*db, {.invoice = invoice});
    for (const auto& [label, amount] : page.summaryRows()) {
        // The status row holds a word and not an amount, so it is left out. All other summary
        // rows, the negative discounts among them, must end in a space and the code.
        if (label != QLatin1String("Status")) { EXPECT_TRUE(amount.endsWith(QStringLiteral(" LBP"))) << amount.toStdString(); }
    }
}

// A unit price with more places than its currency shows them, so the line
// reads as it multiplies (3 x $2.125 = $6.38); the other amounts keep the
// currency's places.
TEST_F(InvoiceDetailsPageTest, AUnitPriceShowsThePlacesItWasSoldAt)
{
    // 3 x 2.125 is 6.375, shown as $6.38 with the currency's two places while the unit price keeps
    // three. 2.5 is filled up to $2.50, so places are added beyond the currency's only when the
    // price needs them. An LBP amount shows no decimals and groups its thousands.
    const struct {
        const char* currency;
        double price;
        QStringList shown;  // quantity, price, line total
    } cases[] = {
        {"USD", 2.125, {"3", "$2.125", "$6.38"}},
        {"USD", 2.5, {"3", "$2.50", "$7.50"}},
        {"LBP", 450000.0, {"3", "450,000 LBP", "1,350,000 LBP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        Invoice invoice = discounted(false);
        invoice.historicalMainCurrency = QString::fromLatin1(c.currency);
        // With the order discount, the line discount and both tax rates out of the way, the line
        // total is plain quantity times price.
        invoice.orderDiscountPercent = std::nullopt;
        invoice.historicalTaxPercentage = 0.0;
        invoice.lines[0].quantity = 3;
        invoice.lines[0].price = c.price;
        invoice.lines[0].discountPercent = 0.0;
        invoice.lines[0].historicalTaxPercentage = 0.0;
        const InvoiceDetailsPage page(*db, {.invoice = invoice});
        const QStringList line = page.lineRowTexts(0);
        // Fatal, since the next line reads up to index 5. The six texts are name, quantity, price,
        // discount, tax and total.
        ASSERT_EQ(line.size(), 6);
        EXPECT_EQ((QStringList{line[1], line[2], line[5]}), c.shown);
    }
}

TEST_F(InvoiceDetailsPageTest, ALineDiscountShowsItsPlaces)
{
    // A line's percentage shows up to two places and no padding: 100 / 3 becomes "33.33%" and 100
    // stays "100%". The order's discount reads differently, with one fixed place, as in "(5.0%)".
    const struct {
        double percent;
        const char* shown;
    } cases[] = {{12.5, "12.5%"}, {0.25, "0.25%"}, {100.0 / 3.0, "33.33%"}, {100, "100%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        Invoice invoice = discounted(false);
        invoice.lines[0].discountPercent = c.percent;
        const InvoiceDetailsPage page(*db, {.invoice = invoice});
        const QStringList line = page.lineRowTexts(0);
        ASSERT_EQ(line.size(), 6);
        // Index 3 is the discount cell of the line.
        EXPECT_EQ(line[3], QString::fromLatin1(c.shown));
    }
}

TEST_F(InvoiceDetailsPageTest, PositionOutsideTheListStartsAtZeroAndNextGoesToTheFirst)
{
    Invoice first = discounted(false);
    first.id = 1;
    Invoice second = discounted(false);
    second.id = 2;
    // The document shown has id 41 and is not in the list of ids 1 and 2, which is what the index
    // -1 stands for.
    InvoiceDetailsPage page(*db, {.invoice = discounted(false), .invoices = std::vector<Invoice>{first, second},
                                  .initialIndex = -1});
    EXPECT_EQ(page.positionText(), QStringLiteral("0 / 2"));
    EXPECT_FALSE(page.hasPrevious());
    // Must change nothing: with no entry before the start, the index stays at -1 and doesn't slip
    // further down or wrap to the end.
    page.goToPrevious();
    EXPECT_EQ(page.currentIndex(), -1);
    // Moves the index from -1 to 0, so the first entry is shown and not skipped. The next step
    // reaches the second and last entry, where hasNext() turns false.
    page.goToNext();
    EXPECT_EQ(page.currentInvoice().id, 1);
    EXPECT_EQ(page.positionText(), QStringLiteral("1 / 2"));
    page.goToNext();
    EXPECT_EQ(page.titleText(), QStringLiteral("Invoice #2"));
    EXPECT_FALSE(page.hasNext());

    std::optional<qint64> asked;
    // An embedded page given no start index works from the first entry: its next is id 2. It only
    // reports that document through the callback and keeps showing id 1, so the host has to act on
    // the callback for anything to change on screen.
    InvoiceDetailsPage embedded(*db, {.invoice = first,
                                      .invoices = std::vector<Invoice>{first, second},
                                      .isEmbedded = true,
                                      .onClose = [] {},
                                      .onInvoiceChanged = [&](const Invoice& i) { asked = i.id; }});
    embedded.goToNext();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(embedded.currentInvoice().id, 1);  // the embedding page swaps pages
}

// On the Arabic page the position chip reads "2 / 3" as written; left to the
// right-to-left title's order it showed "3 / 2", the count before the place.
TEST_F(InvoiceDetailsPageTest, ArabicPositionChipKeepsThePlaceBeforeTheCount)
{
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Runs on every way out, also when a fatal check below returns early. Otherwise the Arabic
    // locale and the mirrored layout would carry over into later tests in the same process.
    const auto restore = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    std::vector<Invoice> list;
    for (qint64 id : {1, 2, 3}) {
        Invoice each = discounted(false);
        each.id = id;
        list.push_back(each);
    }
    InvoiceDetailsPage page(*db, {.invoice = list[1], .invoices = list, .initialIndex = 1});
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QStringList chips;
    for (const QLabel* label : page.findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral(" / "))) chips << label->text();
    // The label wraps the figure in U+2066 and U+2069, which isolate it as left-to-right text
    // within the Arabic title. Comparing the whole list also proves that exactly one label holds
    // such a text. positionText() gives the figure without the marks.
    EXPECT_EQ(chips, QStringList{QChar(0x2066) + QStringLiteral("2 / 3") + QChar(0x2069)});
    EXPECT_EQ(page.positionText(), QStringLiteral("2 / 3"));
}

// The print button shows its whole printer: its 22 px icon was drawn in the
// default 16 px box, which cut the printer's right side (14 px of ink left).
TEST_F(InvoiceDetailsPageTest, ThePrintButtonShowsItsWholePrinter)
{
    InvoiceDetailsPage page(*db, {.invoice = discounted(false)});
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Measures what was painted, not the icon size that was asked for. The rectangle is compared
    // with the button's own width below, so it is in the button's coordinates.
    const QRect ink = test::inkBounds(&page, page.printButton());
    // The bound of 17 lies above the 14 px that a cut icon leaves. The next check adds that the
    // ink must stop before the button's last column, as a drawing that runs into the edge may be
    // cut there.
    EXPECT_GE(ink.width(), 17) << "printer drawn " << ink.width() << " px wide";
    EXPECT_LT(ink.right(), page.printButton()->width() - 1) << "the printer reaches the button's edge";
}

TEST_F(InvoiceDetailsPageTest, LinkedReturnsAndTheBannerOfAReturn)
{
    MoneySettings::update([](MoneySettings& m) { m.taxIncluded = true; });
    const QString warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
    const QString tea = addProductRow(QStringLiteral("tea"), 2.5, std::nullopt, 100);
    const Contact buyer = customer();
    InvoiceOptions options;
    options.warehouseId = warehouse;
    InvoiceLine l = line(tea, 10, 2.5);
    // Keeps the price of 2.50 as the full amount per unit, so 2 units come back as 5.00 and 5
    // units as 12.50.
    l.historicalTaxIncluded = true;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {l}, OrderType::salesOrder,
                                                  PaymentStatus::paid, options);
    const Invoice original = *DocumentReader(*db).loadInvoiceWithPayments(id);
    const qint64 r1 = ReturnService::createReturn(*db, original, std::nullopt,
                                                  ReturnService::buildReturnLines(original, {{tea, 2}}),
                                                  OrderType::salesReturn);
    (void)ReturnService::createReturn(*db, original, std::nullopt, ReturnService::buildReturnLines(original, {{tea, 5}}),
                                      OrderType::creditNote);

    // Each names the other by the number it is shown and printed under.
    const QString code = OrderNumbers(*db).deviceCode();
    // Writes a known number straight into the stored row, since the banner is compared with it
    // below. It has to happen before the return's page is built; the copy in memory stays without
    // it.
    db->connection().execute("UPDATE invoices SET order_number = ? WHERE id = ?", {code + QStringLiteral("-O001"), id});
    const InvoiceDetailsPage page(*db, {.invoice = original});
    // The credit note was made second and is listed first. Each kind counts its own numbers, so
    // both end in 001, with C for the credit note and R for the sales return.
    EXPECT_EQ(page.linkedReturnTexts(),
              (QStringList{QStringLiteral("Credit Note #%1-C001 \u2014 12.50").arg(code),
                           QStringLiteral("Sales Return #%1-R001 \u2014 5.00").arg(code)}));
    ASSERT_NE(page.returnButton(), nullptr);

    const Invoice returned = *DocumentReader(*db).loadInvoiceWithPayments(r1);
    // A page on the return looks the other way: it names its original in the banner, lists no
    // returns of its own and offers no return button.
    const InvoiceDetailsPage returnPage(*db, {.invoice = returned});
    EXPECT_EQ(returnPage.bannerText(), QStringLiteral("Return for Invoice #%1-O001").arg(code));
    EXPECT_TRUE(returnPage.linkedReturnTexts().isEmpty());
    EXPECT_EQ(returnPage.returnButton(), nullptr);

    const struct {
        ThemeData theme;
        const char* name;
    } looks[] = {{AppTheme::lightTheme(), "light"}, {AppTheme::darkTheme(), "dark"}};
    for (const auto& look : looks) {
        // The theme and the application's palette are changed together, and before the pages are
        // built, so both pages of a pass are made and grabbed in the same look.
        AppTheme::setCurrent(look.theme);
        QApplication::setPalette(look.theme.palette());
        InvoiceDetailsPage shown(*db, {.invoice = discounted(false)});
        shown.resize(980, 900);
        test::grabToPng(&shown, QStringLiteral("invoice_details_%1").arg(QLatin1String(look.name)));
        InvoiceDetailsPage withReturns(*db, {.invoice = original});
        withReturns.resize(980, 760);
        test::grabToPng(&withReturns, QStringLiteral("invoice_details_returns_%1").arg(QLatin1String(look.name)));
    }
    // Puts the light look back for the tests that follow, since the loop ends on the dark one.
    AppTheme::setCurrent(AppTheme::lightTheme());
    QApplication::setPalette(AppTheme::lightTheme().palette());
}

TEST_F(InvoiceDetailsPageTest, ScheduledDateIndicatorOnlyWithAScheduledDate)
{
    Invoice invoice = discounted(false);
    const InvoiceDetailsPage plain(*db, {.invoice = invoice});
    EXPECT_EQ(plain.scheduledText(), QString());
    invoice.scheduledDate = QDateTime(QDate(2025, 3, 7), QTime(8, 5));
    InvoiceDetailsPage scheduled(*db, {.invoice = invoice});
    // The short text gives day, month and time, with the day and hour padded to two digits. The
    // year appears only in the tool tip, which splits into two lines at the newline.
    EXPECT_EQ(scheduled.scheduledText(), QStringLiteral("Scheduled 07/MAR 08:05"));
    EXPECT_EQ(scheduled.scheduledToolTip(), QStringLiteral("Originally scheduled for\n07 MAR 2025 at 08:05"));
    scheduled.resize(980, 700);
    test::grabToPng(&scheduled, QStringLiteral("invoice_details_scheduled"));
}

TEST_F(InvoiceDetailsPageTest, SubscriptionOrderShowsItsStudentAndPlan)
{
    const Contact parent = customer(QStringLiteral("Maya"));
    const QString lessons = addProductRow(QStringLiteral("lessons"), 30.0);
    const QString other = addProductRow(QStringLiteral("swim"), 20.0);
    // No unit is set for this plan and the page is expected to read "3 months", so a plan counts
    // in months unless told otherwise.
    db->recurringPrices().insert(db::RecurringPricesCompanion::insert(QStringLiteral("r3"), lessons, 3, QStringLiteral("Standard"), 80.0));
    auto weird = db::RecurringPricesCompanion::insert(QStringLiteral("rw"), other, 2, QStringLiteral("Promo"), 10.0);
    // A unit the page can't know. It must come out as stored, in "2 fortnights - Promo", and not
    // be dropped or replaced by months.
    weird.periodUnit = QStringLiteral("fortnights");
    db->recurringPrices().insert(weird);
    const qint64 student = db->students().insert(db::StudentsCompanion::insert(
        QStringLiteral("Lina"), QStringLiteral("Haddad"), sql::DateTime::fromLocal(2015, 1, 2, 0, 0, 0, 0),
        QStringLiteral("Maya"), QStringLiteral("+1"), QStringLiteral("Omar"), QStringLiteral("+2")));
    // Shared by all three subscriptions, so the start date can't decide which of them is the
    // newest.
    const auto start = sql::DateTime::fromLocal(2025, 1, 1, 9, 0, 0, 0);
    auto withPlan = db::SubscriptionsCompanion::insert(*parent.id, lessons, start);
    withPlan.recurringPriceId = QStringLiteral("r3");
    withPlan.studentId = student;
    const qint64 planned = db->subscriptions().insert(withPlan);
    // Same customer and product as the one before but with neither plan nor student. As the later
    // of the two it is the one a search without an id must find, and the page then shows nothing
    // extra.
    const qint64 bare = db->subscriptions().insert(db::SubscriptionsCompanion::insert(*parent.id, lessons, start));
    auto odd = db::SubscriptionsCompanion::insert(*parent.id, other, start);
    odd.recurringPriceId = QStringLiteral("rw");
    const qint64 oddId = db->subscriptions().insert(odd);

    // Builds a subscription order from the shared invoice. The product is set before the lines may
    // be cleared, because the first line has to exist for that.
    const auto order = [&](std::optional<qint64> subscriptionId, const QString& product, bool withLines) {
        Invoice invoice = discounted(false);
        invoice.orderType = OrderType::subscriptionOrder;
        invoice.customer = parent;
        invoice.subscriptionId = subscriptionId;
        invoice.lines[0].product.id = product;
        if (!withLines) invoice.lines.clear();
        return invoice;
    };
    const QStringList both{QStringLiteral("Related Student"), QStringLiteral("Lina Haddad"),
                           QStringLiteral("Subscription Plan"), QStringLiteral("3 months - Standard")};
    const struct {
        const char* name;
        Invoice invoice;
        QStringList texts;
    } cases[] = {
        {"its own subscription", order(planned, lessons, true), both},
        {"an unknown id falls back to customer and product", order(9999, other, true),
         {QStringLiteral("Subscription Plan"), QStringLiteral("2 fortnights - Promo")}},
        {"no id: the newest of customer and product, with neither plan nor student", order(std::nullopt, lessons, true), {}},
        {"a subscription with neither", order(bare, lessons, true), {}},
        {"no id and no lines", order(std::nullopt, lessons, false), {}},
        {"no id, a product without subscription", order(std::nullopt, QStringLiteral("p-none"), true), {}},
    };
    for (const auto& c : cases) {
        const InvoiceDetailsPage page(*db, {.invoice = c.invoice});
        EXPECT_EQ(page.subscriptionTexts(), c.texts) << c.name;
    }
    // The subscription for the second product is the newest of the customer's three and has a
    // plan. If the search went by customer alone, the cases without an id would show that plan, so
    // their empty results prove that the product counts too.
    EXPECT_GT(oddId, bare);
    // A sales order never looks for a subscription.
    Invoice sale = order(planned, lessons, true);
    sale.orderType = OrderType::salesOrder;
    EXPECT_TRUE(InvoiceDetailsPage(*db, {.invoice = sale}).subscriptionTexts().isEmpty());

    InvoiceDetailsPage shown(*db, {.invoice = order(planned, lessons, true)});
    shown.resize(980, 900);
    test::grabToPng(&shown, QStringLiteral("invoice_details_subscription"));
}

// Where a label's text is drawn: the middle of its inked columns, in page
// coordinates (the grab of the whole page, so what Qt actually painted).
int inkCentre(const QImage& shot, const QWidget* page, const QLabel* label)
{
    const QRect area(label->mapTo(page, QPoint(0, 0)), label->size());
    // Takes the label's top left corner as the background, which holds as long as no letter
    // reaches into that pixel.
    const QRgb background = shot.pixel(area.topLeft());
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb p = shot.pixel(x, y);
            // Compares grey values, so it works for dark text on light and the reverse. The margin
            // of 60 keeps faint smoothing at the letters' edges from counting as ink.
            if (std::abs(qGray(p) - qGray(background)) > 60) {
                if (first < 0) first = x;
                last = x;
                // One inked pixel is enough for a column, so the rest of it is skipped and the
                // scan goes on to the next.
                break;
            }
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

TEST_F(InvoiceDetailsPageTest, ArabicPageHasNoEnglishTextAndReadsFromTheRight)
{
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Its destructor brings English and the left-to-right layout back however the test ends, a
    // fatal check inside the loop included.
    struct Restore {
        ~Restore()
        {
            LocaleService::instance().setLocale(QStringLiteral("en"), false);
            QApplication::setLayoutDirection(Qt::LeftToRight);
        }
    } restore;
    // Wraps a figure in the same two marks the page puts around numbers and amounts in Arabic
    // text. The comparisons are exact, so an expected text without them would not be found.
    const auto isolated = [](const QString& figure) { return QChar(0x2066) + figure + QChar(0x2069); };

    Invoice pos = discounted(false);
    pos.orderType = OrderType::posOrder;
    pos.rawOrderType = QStringLiteral("posOrder");
    pos.orderNumber = QStringLiteral("E372-001");
    // With both discounts gone, 2 x 50.00 plus 10% tax is 110.00, which is the total set below.
    pos.orderDiscountPercent.reset();
    pos.lines[0].discountPercent = 0.0;
    pos.date = QDateTime(QDate(2026, 12, 31), QTime(8, 30));
    // Replaces the 94.05 that came with the shared invoice and no longer fits once the discounts
    // are gone.
    pos.total = 110.0;
    Invoice quotation = discounted(false);
    quotation.orderType = OrderType::quotation;
    quotation.rawOrderType = QStringLiteral("quotation");
    quotation.scheduledDate = QDateTime(QDate(2025, 12, 7), QTime(8, 5));
    quotation.notes = QStringLiteral("Wrap it");
    Invoice purchase = discounted(false);
    purchase.orderType = OrderType::purchaseOrder;
    purchase.rawOrderType = QStringLiteral("purchaseOrder");
    // Only the order's discount is dropped; the line keeps its 10%. The plain word for discount is
    // expected here, against the item and order discount labels of the quotation, which has both.
    purchase.orderDiscountPercent.reset();
    Invoice salesReturn = discounted(false);
    salesReturn.id = 42;
    salesReturn.orderType = OrderType::salesReturn;
    salesReturn.rawOrderType = QStringLiteral("salesReturn");
    // This test stores no document 41, so the banner has no order number to show and names the
    // original by its id.
    salesReturn.originalInvoiceId = 41;

    // The page's fixed English texts; none may be left on the Arabic page.
    const QStringList english{
        "POS Order", "Quotation", "Purchase Order", "Sales Return", "Invoice #E372-001", "Invoice #41",
        "Quotation #41", "Invoice #42", "Return for Invoice #41", "Customer", "Name", "Phone", "Product", "Qty",
        "Price", "Discount", "Item Discount", "Taxes", "Amount", "Order Summary", "Subtotal",
        "Subtotal (after discount)", "Order Discount", "Tax (10.0%)", "Total", "Order Note", "Scheduled", "DEC",
        "MAR", "07/DEC", "UNPAID", "PARTIALLY PAID", "FULLY PAID", "Amount Paid", "Remaining Balance", "Print",
        "Return / Refund", "Edit Quotation", "Confirm Quotation"};
    // Besides the texts to be found, the second Arabic entry of each case is read by index further
    // down as the type in the header, so it must keep that place when a case is changed.
    const struct {
        const char* name;
        Invoice invoice;
        QStringList arabic;  // shown exactly as written; the second is the header's type
    } cases[] = {
        {"a till sale",
         pos,
         {QStringLiteral("فاتورة ") + isolated("#E372-001"), "طلب نقطة البيع", isolated("#E372-001"), "العميل", "الاسم",
          "المنتج", "الكمية", "السعر", "الخصم", "الضرائب", "المبلغ", "ملخص الطلب", "المجموع الفرعي",
          "المجموع الفرعي (بعد الخصم)", QStringLiteral("الضريبة (") + isolated("10.0%") + ")", "الإجمالي",
          "ديسمبر"}},
        {"a discounted quotation with a scheduled date",
         quotation,
         {QStringLiteral("عرض سعر ") + isolated("#41"), "عرض سعر", "خصم المنتج", "خصم الطلب", "مجدول", "07 ديسمبر",
          "ملاحظة الطلب", isolated("-$10.00"), isolated("-$4.50")}},
        {"a purchase order", purchase, {QStringLiteral("فاتورة ") + isolated("#41"), "أمر شراء", "الخصم"}},
        {"a return",
         salesReturn,
         {QStringLiteral("فاتورة ") + isolated("#42"), "مرتجع مبيعات", QStringLiteral("مرتجع للفاتورة ") + isolated("#41")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDetailsPage page(*db, {.invoice = c.invoice});
        page.resize(1000, 900);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        QStringList shown;
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->isVisibleTo(&page) && !label->text().isEmpty()) shown << label->text();
        // Tool tips are gathered into the same list, so an English one fails the test just as a
        // label would.
        for (const QWidget* w : page.findChildren<QWidget*>())
            if (w->isVisibleTo(&page) && !w->toolTip().isEmpty()) shown << w->toolTip();
        for (const QString& text : english) EXPECT_FALSE(shown.contains(text)) << text.toStdString();
        for (const QString& text : c.arabic)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join('|').toStdString();

        // The header's type and number and the customer's name and label
        // sit at the right half of their box.
        const QImage shot = page.grab().toImage();
        // The distance from the start of the array is the case's index, which numbers the pictures
        // 0 to 3.
        test::grabToPng(&page, QStringLiteral("invoice_details_arabic_%1").arg(&c - cases));
        // Finds a label by its exact text inside a named box and checks that its ink lies right of
        // the box's middle. It looks at the ink because a label can span the whole box while its
        // text is drawn at the left. A text that isn't found is a failure, not a silent pass.
        const auto rightHalf = [&](const char* box, const QString& text) {
            const auto* frame = page.findChild<QWidget*>(QString::fromLatin1(box));
            ASSERT_NE(frame, nullptr) << box;
            const int middle = frame->mapTo(&page, frame->rect().center()).x();
            for (const QLabel* label : frame->findChildren<QLabel*>()) {
                if (label->text() != text) continue;
                EXPECT_GT(inkCentre(shot, &page, label), middle) << text.toStdString();
                return;
            }
            ADD_FAILURE() << "not shown: " << text.toStdString();
        };
        rightHalf("orderHeader", c.arabic[1]);
        // The till sale gives its order number here and the other documents their id, always with
        // the hash sign inside the isolating marks.
        rightHalf("orderHeader", isolated(QStringLiteral("#") + c.invoice.number()));
        rightHalf("customerSection", QStringLiteral("Rana"));
        rightHalf("customerSection", QStringLiteral("الاسم"));
    }
}

// A return the sync held back (another device refunded the sale first) says so
// on its page, until the hold is lifted; a document not held shows nothing; a
// sales order held for its quotation says that.
TEST_F(InvoiceDetailsPageTest, AReturnTheSyncHeldBackSaysSoUntilItGoesUp)
{
    const QString tea = addProductRow(QStringLiteral("tea"), 2.5, std::nullopt, 100);
    InvoiceOptions options;
    options.warehouseId = WarehouseQueries(*db).getDefaultWarehouse().id;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(), {line(tea, 1, 2.5)},
                                                  OrderType::posOrder, PaymentStatus::paid, options);
    const Invoice original = *DocumentReader(*db).loadInvoiceWithPayments(id);
    const qint64 r = ReturnService::createReturn(*db, original, std::nullopt,
                                                 ReturnService::buildReturnLines(original, {{tea, 1}}),
                                                 OrderType::salesReturn);
    const Invoice returned = *DocumentReader(*db).loadInvoiceWithPayments(r);
    // Builds a new page on each call, so it always shows the holds as they stand at that moment.
    // It tells apart a page with no banner and a banner with no label. The last label is read
    // because the icon is a label too and comes first.
    const auto heldText = [&](const Invoice& document) {
        const InvoiceDetailsPage page(*db, {.invoice = document});
        const auto* box = page.findChild<QWidget*>(QStringLiteral("syncHoldBanner"));
        if (!box) return QStringLiteral("<none>");
        const QList<QLabel*> labels = box->findChildren<QLabel*>();  // the icon, then the text
        return labels.isEmpty() ? QStringLiteral("<empty>") : labels.last()->text();
    };
    EXPECT_EQ(heldText(returned), QStringLiteral("<none>"));
    SyncHoldQueries holds(db->connection());
    // The hold is kept by table name and by the row's id as text; the release below must name the
    // same pair. The reason given here appears word for word in the middle of the banner, between
    // the fixed opening and the advice at the end.
    holds.hold(QStringLiteral("invoices"), QString::number(r),
               QStringLiteral("Return total (2.5) exceeds what is still refundable on the server (0)"), 0);
    EXPECT_EQ(heldText(returned), QStringLiteral("Held: not sent to the server. Return total (2.5) exceeds what is still "
                                                 "refundable on the server (0), after returns made on other devices. Do "
                                                 "not pay it out again."));
    // The hold belongs to the return alone; the sale it came from shows no banner.
    EXPECT_EQ(heldText(original), QStringLiteral("<none>"));
    holds.release(QStringLiteral("invoices"), QString::number(r));
    EXPECT_EQ(heldText(returned), QStringLiteral("<none>"));

    // A sales order whose quotation another device confirmed first is held for
    // that, not for refunds: before, its page told of returns and pay-outs.
    const qint64 order = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(), {line(tea, 1, 2.5)},
                                                     OrderType::salesOrder, PaymentStatus::unpaid, options);
    holds.hold(QStringLiteral("invoices"), QString::number(order),
               QStringLiteral("Quotation Q-7 was already confirmed into sales order S-9 on another device"), 0);
    holds.markLostClaim(QString::number(order), 41);
    // The document is loaded after the hold and the mark are both stored. The banner has the same
    // opening as for a return, but after the reason it warns of selling the goods twice and says
    // nothing of paying out.
    EXPECT_EQ(heldText(*DocumentReader(*db).loadInvoiceWithPayments(order)),
              QStringLiteral("Held: not sent to the server. Quotation Q-7 was already confirmed into sales order S-9 on "
                             "another device. Sent, this order would sell the goods a second time, so it stays on this "
                             "device; delete it, or make a new order if the customer wants more."));

    // A renewal whose period another device renewed first is held for that.
    const Contact subscriber = customer();
    db->connection().execute("INSERT INTO subscriptions (customer_id, product_id, start_date) VALUES (?, ?, 0)",
                             {subscriber.id, tea});
    // Has to be read before anything else is inserted on this connection, as the next insert would
    // replace the value. It is set on the shared options, so the renewal below is stored with this
    // subscription.
    options.subscriptionId = db->connection().lastInsertRowId();
    const qint64 renewal = ds().documents().addInvoice(QDateTime::currentDateTime(), subscriber, {line(tea, 1, 2.5)},
                                                       OrderType::subscriptionOrder, PaymentStatus::paid, options);
    // Written straight into the row after the order is stored; the page's copy is loaded later and
    // so includes it.
    db->connection().execute("UPDATE invoices SET renewal_period = 1000 WHERE id = ?", {renewal});
    holds.hold(QStringLiteral("invoices"), QString::number(renewal),
               QStringLiteral("This subscription's period due Dec 01, 2026 was already renewed on another device "
                              "(invoice SUB-003); this renewal would bill it a second time"),
               0);
    // A third ending for the same banner: after the stored reason it tells what to do with a
    // payment the customer has already made. The three texts differ by kind of hold, so a change
    // to one must leave the other two as they are.
    EXPECT_EQ(heldText(*DocumentReader(*db).loadInvoiceWithPayments(renewal)),
              QStringLiteral("Held: not sent to the server. This subscription's period due Dec 01, 2026 was already "
                             "renewed on another device (invoice SUB-003); this renewal would bill it a second time. It "
                             "stays on this device; delete it, and if the customer paid it, record that payment on the "
                             "renewal that went up."));
}

}  // namespace
}  // namespace orvo
