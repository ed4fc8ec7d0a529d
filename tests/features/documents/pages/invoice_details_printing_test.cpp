// The details page's prints on the private CUPS server and the print dialog's
// file: what the receipt and the A4 document are handed (the document's own
// figures, its delivery values, no line notes), the messages of a printed,
// refused and cancelled print, and a page closed before its print returns.
#include "app/core/user_session.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/services/stored_document_prints.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/widgets/print_dialogs/print_options_dialog.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/printer_service.h"
#include "app/services/printing/sales_order_document.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_preferences.h"

#include <QFile>
#include <QScopeGuard>
#include <QMenu>
#include <QToolButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace orvo {
namespace {

// Shared ground for the print tests: a fresh business file from the base fixture, one made-up
// sale, and helpers that read back what the printer queue, the output file or the snack bar
// received. The first tests call StoredDocumentPrints directly and need no printer; the later ones
// drive a real InvoiceDetailsPage and wait for its printFinished signal.
class InvoiceDetailsPrintingTest : public test::DataServiceFixture {
protected:
    // The base goes first because the tests build their pages and queries on its db; TearDown runs
    // the other way round, with the base last.
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
    }
    void TearDown() override
    {
        // The handler is static and outlives a test. The one the A4 test installs captures that
        // test's locals by reference, so leaving it in place would let a later print call into a
        // dead stack frame.
        PdfPrintDialog::setHandler({});
        DataServiceFixture::TearDown();
    }

    // The figures fit together: 2 x 50 = 100, less the line's 10% is 90, less the order's 5% is
    // 85.50, plus 10% tax is 94.05. With 50 paid, 44.05 is left. Change one figure and the
    // expected totals in the tests below have to change with it.
    static Invoice sale()
    {
        Invoice invoice;
        invoice.id = 77;
        invoice.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
        invoice.customer.name = QStringLiteral("Rana");
        invoice.customer.phoneNumber = QStringLiteral("+961 3 123456");
        invoice.customer.address = QStringLiteral("Verdun");
        invoice.orderType = OrderType::salesOrder;
        invoice.rawOrderType = QStringLiteral("salesOrder");
        invoice.historicalTaxPercentage = 10.0;
        invoice.orderDiscountPercent = 5.0;
        invoice.total = 94.05;
        invoice.amountPaid = 50.0;
        invoice.notes = QStringLiteral("Ring twice");
        // Set on purpose although it is a plain sales order: the receipt test expects this date
        // not to turn up as a scheduled time.
        invoice.scheduledDate = QDateTime(QDate(2025, 3, 6), QTime(10, 0));
        InvoiceLine line;
        line.product.id = QStringLiteral("p-bag");
        line.product.name = QStringLiteral("Leather bag");
        // Differs from the line's price of 50 so that a print using the catalogue price instead of
        // the price sold at is caught.
        line.product.price = 60.0;
        line.quantity = 2;
        line.price = 50.0;
        line.discountPercent = 10.0;
        // The note and the package values from here on are filled in so that the receipt test can
        // show they are left out; with empty values that check would prove nothing.
        line.notes = QStringLiteral("gift wrap");
        line.packageProductId = QStringLiteral("p-box");
        line.packageProductName = QStringLiteral("Box of bags");
        line.packCount = 1;
        line.quantityPerPack = 2;
        invoice.lines = {line};
        return invoice;
    }

    // A message that stays up however long the print takes.
    static void showBefore(QWidget* window)
    {
        EnhancedSnackBar::showCustom(window, Qt::gray, QIcon(), QStringLiteral("before"), {}, {},
                                     EnhancedSnackBar::Duration(600000));
    }

    // With no message up this gives an empty string, so a test comparing it with an expected
    // message fails with a readable difference instead of crashing.
    static QString snackText()
    {
        return EnhancedSnackBar::current() ? EnhancedSnackBar::current()->message() : QString();
    }

    // Finds the queue by its exact name. An unknown name gives an empty URL and no failure here,
    // so a missing queue only shows up later, when the print is checked.
    static QString queueUrl(const QString& name)
    {
        for (const SystemPrinter& p : PrintingBridge::listPrinters()) {
            if (p.name == name) return p.url;
        }
        return {};
    }

    // A file that can't be opened reads as empty text. Checks that a word is absent would then
    // pass by themselves, so they need at least one check beside them that a word is present.
    static QString readPdfText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? test::pdfText(file.readAll()) : QString();
    }

    // A member, so it is in place before SetUp runs and goes only after TearDown; every test gets
    // its own.
    test::TempPreferences prefs_;
};

TEST_F(InvoiceDetailsPrintingTest, ReceiptCarriesTheDocumentsOwnFiguresAndNoLineExtras)
{
    // The map covers three situations: values that are set, a key that is present but holds a null
    // value (the logo), and keys that are missing altogether, such as the item count switch.
    const QVariantMap settings{{QStringLiteral("companyName"), QStringLiteral("Cedar Cafe")},
                               {QStringLiteral("serverName"), QStringLiteral("Rima")},
                               {QStringLiteral("logoBytes"), QVariant()},
                               {QStringLiteral("showCustomerPhoneOnReceipt"), false}};
    const Receipt r = StoredDocumentPrints::receiptFor(sale(), settings);
    EXPECT_EQ(r.companyName, QStringLiteral("Cedar Cafe"));
    EXPECT_EQ(r.serverName, QStringLiteral("Rima"));
    // A null value under the key has to come out as no logo, not as an empty one.
    EXPECT_FALSE(r.logoBytes.has_value());
    EXPECT_FALSE(r.showCustomerPhoneOnReceipt);
    EXPECT_TRUE(r.showProductItemCountOnReceipt);  // missing counts as true
    ASSERT_EQ(r.items.size(), 1u);
    const CartItem& item = r.items[0];
    EXPECT_EQ(item.product.name, QStringLiteral("Leather bag"));
    EXPECT_EQ(item.quantity, 2);
    // The price of the line, 50, and not the product's 60.
    EXPECT_EQ(item.overridePrice, 50.0);
    EXPECT_EQ(item.discountPercent, 10.0);
    // One check for all four optionals: it fails as soon as any of them holds a value, even an
    // empty string.
    EXPECT_FALSE(item.notes || item.packageProductId || item.packageProductName || item.quantityPerPack);
    EXPECT_EQ(item.packCount, 0);
    // 2 x 50 less 10%. The order discount and the tax are not in this figure; they are in
    // documentTotal, which is why the receipt carries both.
    EXPECT_DOUBLE_EQ(r.total, 90.0);  // the lines after their own discounts
    EXPECT_EQ(r.documentTotal, 94.05);
    // 44.05. Taking the payment from the line total instead would give 40.00.
    EXPECT_DOUBLE_EQ(*r.remainingBalance, 94.05 - 50.0);  // the stored total, not the page's figure
    EXPECT_EQ(r.orderType, QStringLiteral("salesOrder"));
    EXPECT_EQ(r.receiptNumber, QStringLiteral("77"));
    EXPECT_EQ(r.address1, QStringLiteral("Verdun"));
    EXPECT_EQ(r.orderNote, QStringLiteral("Ring twice"));
    EXPECT_FALSE(r.scheduledTime.has_value());
    // The time stored with the document, so a reprint made days later still shows when the order
    // was taken.
    EXPECT_EQ(r.timeOrderTaken, sale().date);
}

// Builds the receipt and the A4 request from the same delivery order and holds both to the same
// expected texts, so a change to the rules for one print that misses the other fails here.
TEST_F(InvoiceDetailsPrintingTest, DeliveryValuesReachBothPrintsAlike)
{
    // Each row gives a delivery type, request and note, then the two texts expected from them. A
    // request with text wins; an empty one falls back to the name of the type; with neither type
    // nor request there is no customization at all. The delivery note goes on a new line under the
    // invoice's own note, and a missing or empty one leaves "Ring twice" without a trailing line
    // break.
    const struct {
        std::optional<DeliveryType> type;
        std::optional<QString> request;
        std::optional<QString> notes;
        std::optional<QString> customization, joinedNote;
    } cases[] = {
        {DeliveryType::custom, QStringLiteral("Leave at door"), QStringLiteral("Fragile"), QStringLiteral("Leave at door"),
         QStringLiteral("Ring twice\nFragile")},
        {DeliveryType::custom, QString(), std::nullopt, deliveryTypeText(DeliveryType::custom), QStringLiteral("Ring twice")},
        {std::nullopt, std::nullopt, QString(), std::nullopt, QStringLiteral("Ring twice")},
    };
    for (const auto& c : cases) {
        Invoice invoice = sale();
        invoice.orderType = OrderType::deliveryOrder;
        DeliveryOrder delivery;
        delivery.address2 = QStringLiteral("Hamra");
        delivery.orderBarcode = QStringLiteral("D-77");
        delivery.phoneNumber2 = QStringLiteral("+961 1 222");
        delivery.timeToReceive = QStringLiteral("18:00");
        delivery.numberOfBags = 3;
        delivery.deliveryType = c.type;
        delivery.customRequest = c.request;
        delivery.notes = c.notes;
        // Two values, so that the separator and the order are tested too: both prints list them as
        // stored, joined by a comma and a space.
        delivery.attentions = {DeliveryAttention::breakable, DeliveryAttention::heavy};
        invoice.deliveryOrder = delivery;
        // Settings are left empty here: the delivery values must come from the document alone.
        const Receipt r = StoredDocumentPrints::receiptFor(invoice, {});
        const SalesOrderPrintRequest a4 = StoredDocumentPrints::salesOrderRequestFor(invoice, {}, {});
        const QString attentions = deliveryAttentionText(DeliveryAttention::breakable) + QStringLiteral(", ") +
                                   deliveryAttentionText(DeliveryAttention::heavy);
        EXPECT_EQ(r.customizationDetails, c.customization);
        EXPECT_EQ(a4.customizationDetails, c.customization);
        EXPECT_EQ(r.orderNote, c.joinedNote);
        EXPECT_EQ(a4.notes, c.joinedNote);
        EXPECT_EQ(r.attentions, attentions);
        EXPECT_EQ(a4.attentions, attentions);
        EXPECT_EQ(a4.address1, QStringLiteral("Verdun"));
        EXPECT_EQ(a4.address2, QStringLiteral("Hamra"));
        EXPECT_EQ(a4.barcode, QStringLiteral("D-77"));
        EXPECT_EQ(a4.phoneNumber2, QStringLiteral("+961 1 222"));
        EXPECT_EQ(a4.timeToReceive, QStringLiteral("18:00"));
        EXPECT_EQ(a4.numberOfBags, 3);
        EXPECT_EQ(r.numberOfBags, 3);
        EXPECT_EQ(a4.timeOrderTaken, invoice.date);
    }
}

// The A4 form names who served as the receipt of the same sale does: the
// signed-in user, the business's server-name setting only without a session.
TEST_F(InvoiceDetailsPrintingTest, TheA4FormIsServedByWhomTheReceiptIs)
{
    // The setting is there in both cases, so the first one shows that the signed-in user takes
    // precedence over it and not merely that a name was found.
    const QVariantMap settings{{QStringLiteral("serverName"), QStringLiteral("Administrator")}};
    const struct {
        const char* signedIn;  // none: nobody signed in
        const char* served;
    } cases[] = {{"demo", "demo"}, {nullptr, "Administrator"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.served);
        if (c.signedIn) UserSession::begin(QString::fromLatin1(c.signedIn));
        // Ends the session when the iteration is left, whichever way that happens. Without it the
        // user "demo" would still be signed in for the second case, which has to run with nobody
        // signed in, and for the tests after it.
        const auto ended = qScopeGuard([] { UserSession::end(); });
        EXPECT_EQ(StoredDocumentPrints::salesOrderRequestFor(sale(), settings, {}).serverName, QLatin1String(c.served));
    }
}

// Runs the same print against a queue that takes the job and one that refuses it. The page must
// report both through printFinished and tell the user the outcome.
TEST_F(InvoiceDetailsPrintingTest, PrintReceiptReachesThePrinterOrSaysWhyNot)
{
    // Stops the test at once when the private server is not there; going on could only end in long
    // waits.
    ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run";
    const struct {
        const char* queue;
        QString messageStart;
        bool printed;
    } cases[] = {
        {"orvo_receipts", QStringLiteral("Receipt printed for Invoice #77"), true},
        {"orvo_rejecting", QStringLiteral("Error printing receipt: "), false},
    };
    for (const auto& c : cases) {
        const QString queue = QString::fromLatin1(c.queue);
        PrinterService::instance().setDefaultPrinter({queueUrl(queue), queue});
        const QString out = test::cupsQueueOutput(queue);
        // A file left by an earlier print to this queue would satisfy the wait for output below
        // before anything new was printed.
        QFile::remove(out);
        QWidget window;
        // The window owns the page, so the page goes with it at the end of each iteration and
        // needs no delete.
        auto* page = new InvoiceDetailsPage(*db, {.invoice = sale()}, &window);
        ASSERT_NE(page->printButton(), nullptr);
        // The menu is addressed by position, the receipt at 0 and the A4 form at 1. The count
        // guards those indexes when an entry is added or removed.
        ASSERT_EQ(page->printButton()->menu()->actions().size(), 2);
        // Connected before the print is triggered, so that a print that ends quickly is not
        // missed.
        QSignalSpy finished(page, &InvoiceDetailsPage::printFinished);
        page->printButton()->menu()->actions().at(0)->trigger();  // "Print Receipt"
        ASSERT_TRUE(finished.wait(60000));
        // The second argument of the signal tells whether the print succeeded.
        EXPECT_EQ(finished.at(0).at(1).toBool(), c.printed);
        EXPECT_TRUE(snackText().startsWith(c.messageStart)) << snackText().toStdString();
        if (c.printed) {
            // The finished signal does not mean that the queue has already written its file, so
            // that is waited for separately.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 30000));
            const QString text = readPdfText(out);
            EXPECT_TRUE(text.contains(QStringLiteral("Leather bag"))) << text.toStdString();
            // The document's total after order discount and tax, not the 90.00 of the lines.
            EXPECT_TRUE(text.contains(QStringLiteral("$94.05"))) << text.toStdString();
        } else {
            // The refusal has to name the queue, so the user knows which printer to look at.
            EXPECT_TRUE(snackText().contains(queue)) << snackText().toStdString();
        }
    }
}

// The slip of a real return and of a real credit note, as the printer gets
// it: its kind, its own number, what was refunded and paid back.
TEST_F(InvoiceDetailsPrintingTest, ARefundSlipPrintsItsKindNumberAndRefund)
{
    ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run";
    const QString queue = QStringLiteral("orvo_receipts");
    PrinterService::instance().setDefaultPrinter({queueUrl(queue), queue});
    // The sale goes through the real services instead of using sale(), since createReturn needs a
    // stored document to refer to.
    const QString warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
    const QString tea = addProductRow(QStringLiteral("tea"), 1.1, std::nullopt, 100);
    InvoiceOptions options;
    options.warehouseId = warehouse;
    // Ten units at 1.10, paid in full. Each case below takes back three, so both together return
    // six of the ten and the second is still within what was sold.
    const qint64 saleId = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(), {line(tea, 10, 1.1)},
                                                      OrderType::posOrder, PaymentStatus::paid, options);
    // Read back from the database so that the return lines are built from the stored sale. It is
    // loaded once, before either return exists.
    const Invoice sold = *DocumentReader(*db).loadInvoiceWithPayments(saleId);
    const struct {
        OrderType kind;
        const char* word;
    } cases[] = {{OrderType::salesReturn, "RETURN"}, {OrderType::creditNote, "CREDIT NOTE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const qint64 id = ReturnService::createReturn(*db, sold, std::nullopt,
                                                      ReturnService::buildReturnLines(sold, {{tea, 3}}), c.kind);
        const Invoice refund = *DocumentReader(*db).loadInvoiceWithPayments(id);
        // Guards the dereference further down and gives the search for the number a meaning: every
        // text contains the empty string.
        ASSERT_TRUE(refund.orderNumber && !refund.orderNumber->isEmpty());
        const QString out = test::cupsQueueOutput(queue);
        QFile::remove(out);
        QWidget window;
        auto* page = new InvoiceDetailsPage(*db, {.invoice = refund}, &window);
        QSignalSpy finished(page, &InvoiceDetailsPage::printFinished);
        // Called directly; the way through the menu has its own test above.
        page->printReceipt();
        ASSERT_TRUE(finished.wait(60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 30000));
        const QString text = readPdfText(out);
        EXPECT_TRUE(text.contains(QLatin1String(c.word))) << text.toStdString();
        EXPECT_TRUE(text.contains(*refund.orderNumber)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("REFUNDED"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Paid back"))) << text.toStdString();
        // Three units at 1.10, the amount of this refund and not the 11.00 of the sale.
        EXPECT_TRUE(text.contains(QStringLiteral("$3.30"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Amount Paid"))) << text.toStdString();
        // The comparison is case-sensitive, so only the capitalised word counts. The slip must not
        // carry the wording of a sale beside that of a refund.
        EXPECT_FALSE(text.contains(QStringLiteral("TOTAL"))) << text.toStdString();
    }
}

// Deleting the page while its print is still running must neither stop the print nor let its
// result show a message or touch the deleted page.
TEST_F(InvoiceDetailsPrintingTest, APageClosedBeforeItsReceiptIsPrintedSaysNothing)
{
    ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run";
    const QString queue = QStringLiteral("orvo_receipts");
    PrinterService::instance().setDefaultPrinter({queueUrl(queue), queue});
    const QString out = test::cupsQueueOutput(queue);
    QFile::remove(out);
    QWidget window;
    showBefore(&window);
    auto* page = new InvoiceDetailsPage(*db, {.invoice = sale()}, &window);
    page->printReceipt();
    // Follows directly, with no event loop in between, so the page is gone before a result can be
    // delivered to it. Deleting it also takes it off the window's children, so the window won't
    // delete it again.
    delete page;
    // Shows that the job did go through; otherwise the missing message could simply mean that
    // nothing was printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 60000));
    // Gives a result still waiting in the event queue its chance to arrive before the message is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(snackText().startsWith(QStringLiteral("Receipt printed"))) << snackText().toStdString();
}

// Walks the two dialogs in order: the options first, then the print dialog, each of which can be
// cancelled. A cancelled one has to leave the message on screen as it was.
TEST_F(InvoiceDetailsPrintingTest, PrintA4AsksForOptionsThenPrintsOrStopsSilently)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a4.pdf"));
    bool dialogAnswers = true;
    // Stands in for the print dialog. No value means that the user cancelled; a choice with an
    // output file and no printer name sends the print to that PDF.
    PdfPrintDialog::setHandler([&](const QString&, const QSizeF&) -> std::optional<PdfPrintDialog::Choice> {
        if (!dialogAnswers) return std::nullopt;
        return PdfPrintDialog::Choice{.printerName = {}, .outputFile = target};
    });
    // Options refused, print dialog cancelled, both accepted. In the first row the print dialog
    // would say yes, so if the page wrongly went on to it, the target file would appear and the
    // last check would fail.
    const struct {
        bool acceptOptions;
        bool printDialog;
        bool printed;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        dialogAnswers = c.printDialog;
        QFile::remove(target);
        QWidget window;
        showBefore(&window);
        auto* page = new InvoiceDetailsPage(*db, {.invoice = sale()}, &window);
        QSignalSpy finished(page, &InvoiceDetailsPage::printFinished);
        page->printButton()->menu()->actions().at(1)->trigger();  // "Print A4 Sales Order"
        // Looked up right after the trigger, so the page has to open its options without blocking
        // and as its own child; a dialog run modally inside the trigger would hang the test here.
        QPointer<PrintOptionsDialog> options = page->findChild<PrintOptionsDialog*>();
        ASSERT_NE(options, nullptr);
        if (c.acceptOptions) {
            options->accept();
        } else {
            options->reject();
        }
        if (c.acceptOptions) {
            // Once the options are accepted the signal comes in either case: a cancelled print
            // dialog also ends in printFinished, with false.
            ASSERT_TRUE(finished.wait(60000));
            EXPECT_EQ(finished.at(0).at(1).toBool(), c.printed);
        } else {
            EXPECT_EQ(finished.count(), 0);  // cancelled options end at once
        }
        // Still "before" after a cancel at either dialog: neither a success nor an error is
        // announced.
        EXPECT_EQ(snackText(), c.printed ? QStringLiteral("A4 Sales Order printed for Invoice #77") : QStringLiteral("before"));
        if (c.printed) {
            const QString text = readPdfText(target);
            EXPECT_TRUE(text.contains(QStringLiteral("Leather bag"))) << text.toStdString();
        }
        // Checked in every case, so a cancelled print that still writes its file is caught.
        EXPECT_EQ(QFile::exists(target), c.printed);
    }
}

}  // namespace
}  // namespace orvo
