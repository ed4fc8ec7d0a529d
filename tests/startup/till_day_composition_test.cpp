// A shop's whole day at the till as the program's own composition makes it,
// over a signed-in user's real business file, with the receipts and the
// close summary printed to a queue of the private CUPS server (the `cups`
// fixture): a drawer opened before the till was left and shown again, a
// cash sale with change and a card sale printed at completion, a part-paid
// sales order, a cash refund of the cash sale found by its receipt number
// with its own receipt printed, a quotation edited and completed, then the
// drawer closed. Each printed job carries its document's own number and
// total, as the sales list and the part payment's title do; the close shows
// and prints float + cash taken - cash refunded; the day's default report
// nets the refund. A refund paid from Sales is in the open drawer's close.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/widgets/original_invoice_search_dialog.h"
#include "app/features/documents/widgets/return_refund_dialog.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/widgets/cash_session_dialogs.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/checkout_payment_dialog.h"
#include "app/widgets/partial_payment_dialog.h"
#include "app/features/pos/widgets/pos_sessions_view.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/reports/services/sales_report_service.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/features/settings/pages/pos_settings_page_state.h"
#include "app/models/money_settings.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/services/money/currency_service.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/printer_service.h"
#include "app/services/printing/printing_bridge.h"
#include "app/services/startup/injection_container.h"
#include "app/startup/composition.h"
#include "app/widgets/navigator.h"
#include "base/sqlite/connection.h"
#include "tests/startup/composed_till.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace orvo {
namespace {

// The fixture runs the composed till over one user's database in a temporary directory. The tests
// drive the real widgets, then compare three things: the rows stored, the figures the dialogs show
// and the text of the printed jobs. Storing and printing finish after the call that starts them,
// so steps wait on a row count or a job file before reading. SetUp writes the product, settings
// and printer before a till is made, and notes how many jobs the queue already holds so that job()
// counts from this test's first print.
class TillDayCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here leaves SetUp at once and the test body is skipped, but TearDown
        // still runs, so it has to cope with members that were never filled.
        ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run";
        ASSERT_TRUE(dir.isValid());
        // Set before the logger and the database start, so that a path they take from it lies in
        // the temporary directory.
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        reinitializeDatabaseForUser(QStringLiteral("cashier"));
        // The amounts the tests look for, such as "$8.80", are written in this currency.
        CurrencyService::updateSettings(QStringLiteral("USD"), 1);
        test::composeOnce();
        // At a price of 4 and 10 % tax one tea comes to 4.40, the unit behind the expected
        // figures. The stock of 50 is well above the handful of teas a test puts in its carts.
        auto tea = db::ProductsCompanion::insert(QString::fromLatin1(kTea), QStringLiteral("Saffron Tea"), 4, 1.5);
        tea.stockQty = 50;
        tea.displayStockQty = 50;
        tea.barcode = QStringLiteral("7001");
        (void)db().products().insert(tea);
        // The settings are loaded and saved once first because the UPDATE below only changes rows
        // that exist. On an empty table it would succeed and change nothing.
        PosSettingsPageState settings([]() -> AppDatabase& { return AppDatabase::getInstance(); });
        ASSERT_TRUE(settings.load());
        ASSERT_TRUE(settings.save().saved);
        // Tax is added on top of the price (4.00 becomes 4.40). Returns are allowed from the till
        // but must refer to a sale, which is why the day's refund goes through the search for the
        // original. The two method names are the ones the tests later select by text.
        db().connection().execute("UPDATE settings SET require_pos_session_before_selling = 0, enable_pos_returns = 1, "
                                  "allow_unreferenced_returns = 0, tax_percentage = 10, tax_included = 0, "
                                  "payment_methods = '[\"Cash\",\"Card\"]'",
                                  {});
        // The receipt printer chosen in the settings; the print dialog's choice for the summary.
        QString url;
        // The queue is known by name but the default printer also needs its url, so it is looked
        // up in the system's list. The url stays empty when no printer has that name, and the next
        // check stops the test there.
        for (const SystemPrinter& p : PrintingBridge::listPrinters())
            if (p.name == QLatin1String(kQueue)) url = p.url;
        ASSERT_FALSE(url.isEmpty()) << "no receipt queue on the private server";
        PrinterService::instance().setDefaultPrinter({url, QString::fromLatin1(kQueue)});
        // Answers the print dialog at once with the receipt queue, so printing the close summary
        // does not wait for a person. The handler is static and outlives the test, so TearDown has
        // to clear it.
        PdfPrintDialog::setHandler([](const QString&, const QSizeF&) {
            PdfPrintDialog::Choice choice;
            choice.printerName = QString::fromLatin1(kQueue);
            return std::optional<PdfPrintDialog::Choice>(choice);
        });
        // Taken last: jobs left by an earlier test stay in the folder. With 3 files already there,
        // job(0) is the fourth file, at index 3.
        firstJob = jobs().size();
    }
    void TearDown() override
    {
        PdfPrintDialog::setHandler({});
        // The pages go before the database they read is closed. release() leaves holder null while
        // the navigator is being destroyed, and after a failed SetUp it gives null, which delete
        // ignores.
        delete holder.release();
        // Loads still under way are settled before the database closes beneath them.
        test::settleCompositionLoads();
        AppDatabase::closeDatabase();
        MoneySettings::resetForTesting();
        AppLogger::resetForTesting();
        localData.reset();
    }

    static AppDatabase& db() { return AppDatabase::getInstance(); }
    // No row and a NULL both give an empty string. A value that is not text comes back in its
    // debug form, so callers use this for text columns such as order_number.
    static QString text(const char* sql, const sql::Args& args = {})
    {
        const auto value = db().connection().queryValue(sql, args);
        if (!value || value->isNull()) return {};
        return value->type() == sql::SqlValue::Type::text ? value->text() : value->toDebugString();
    }
    // Reads any single integer, ids as well as counts. No row or NULL gives -1, which keeps
    // "nothing there" apart from a real count of 0.
    static qint64 count(const char* sql, const sql::Args& args = {})
    {
        const auto value = db().connection().queryValue(sql, args);
        return value && !value->isNull() ? value->integer() : -1;
    }
    // The jobs the receipt queue wrote, oldest first.
    static QStringList jobs()
    {
        const QDir folder(test::cupsQueueOutput(QString::fromLatin1(kQueue)) + QStringLiteral(".jobs"));
        QList<int> ids;
        for (const QString& name : folder.entryList({QStringLiteral("*.prn")}, QDir::Files))
            ids << name.section(QLatin1Char('.'), 0, 0).toInt();
        // Sorted as numbers because names sort as text: "10.prn" would come before "9.prn" and
        // job() would then read the wrong print.
        std::sort(ids.begin(), ids.end());
        QStringList out;
        for (const int id : ids) out << folder.filePath(QString::number(id) + QStringLiteral(".prn"));
        return out;
    }
    // The text of the day's job `n` (0: the first printed today), once written.
    QString job(qsizetype n)
    {
        // Printing goes on after the sale is stored, hence the long wait. This is EXPECT because
        // ASSERT cannot be used in a function that returns a value. After a timeout the path is
        // empty, the file does not open and the caller gets an empty text.
        EXPECT_TRUE(QTest::qWaitFor([&] { return jobs().size() > firstJob + n; }, 120000)) << "job " << n << " never printed";
        QFile file(jobs().value(firstJob + n));
        return file.open(QIODevice::ReadOnly) ? test::pdfText(file.readAll()) : QString();
    }
    TillPage* makeTill() { return test::showComposedTill(holder, home); }
    // Dereferences the lookup, so the till's catalogue must already hold the seeded product.
    static Product tea(TillPage& till) { return *till.catalogue().productById(QString::fromLatin1(kTea)); }
    // Places the active tab through the checkout dialog (printing the
    // receipt with `print`), answers the payment step it opens.
    static CheckoutPaymentDialog* checkout(TillPage& till, bool print)
    {
        // The dialogs may appear only after the event loop has run, so each is polled for and its
        // pointer caught inside the wait's condition. Null is returned if either never appears,
        // and callers assert on that before using it.
        till.openCheckout();
        CheckoutDialog* dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = till.findChild<CheckoutDialog*>()) != nullptr; }, 10000));
        if (!dialog) return nullptr;
        dialog->findChild<QPushButton*>(print ? QStringLiteral("checkoutPrintComplete") : QStringLiteral("checkoutComplete"))
            ->click();
        CheckoutPaymentDialog* payment = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (payment = till.findChild<CheckoutPaymentDialog*>()) != nullptr; }, 10000));
        return payment;
    }
    // The newest document is the one with the highest id, so callers first wait until the new row
    // is stored. With no documents MAX is NULL and the result is -1.
    static qint64 lastDocument() { return count("SELECT MAX(id) FROM invoices"); }

    static constexpr char kTea[] = "product-tea";
    static constexpr char kQueue[] = "orvo_receipts";

    QTemporaryDir dir;
    test::TempPreferences preferences;
    std::unique_ptr<test::ScopedEnv> localData;
    HomeController home{&Composition::readHomeFeatureFlags};
    // Declared after home so that it is destroyed first: the pages it holds were made with that
    // controller.
    std::unique_ptr<Navigator> holder;
    qsizetype firstJob = 0;
};

// The refund dialog, once shown: one tea back, refunded in cash.
void refundOneTeaInCashOnceAsked(const QString& productId)
{
    // Must be called before the step that opens the dialog. A modal dialog can keep its opener
    // waiting in an event loop of its own, where the caller's next line would not run but a timer
    // still fires.
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, productId] {
        // The cast passes over any other modal dialog, and an empty set of returnable quantities
        // means there is no line to refund yet. In both cases the next tick tries again.
        auto* dialog = qobject_cast<ReturnRefundDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->returnableQuantities().isEmpty()) return;
        // Stopped before the dialog is driven, as the click below may run events and a second tick
        // would fill it in again. deleteLater() is used because this code runs inside the timer's
        // own signal.
        poll->stop();
        poll->deleteLater();
        if (!dialog->allowedReturnTypes().empty()) dialog->selectReturnType(dialog->allowedReturnTypes().front());
        dialog->setReturnQuantity(productId, 1);
        if (QComboBox* method = dialog->refundMethodBox()) method->setCurrentIndex(method->findText(QStringLiteral("Cash")));
        dialog->createButton()->click();
        // If the refund is not made within five seconds the dialog is dismissed, so a failure ends
        // in the caller's check and not in a hang. With the dialog as context, the call is dropped
        // if the dialog is destroyed first.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
    });
    poll->start();
}

// A refund paid from Sales, where no till names a drawer, is taken from the
// open drawer of the cashier who pays it: the close expects it.
TEST_F(TillDayCompositionTest, ARefundPaidFromSalesIsInTheOpenDrawersClose)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    CashSessionController& cash = till->cashSessions();
    auto* start = cash.showOpenSessionDialog();
    ASSERT_TRUE(start);
    start->balanceField()->setText(QStringLiteral("50"));
    start->accept();
    ASSERT_TRUE(cash.openSession());
    // The id is kept now, to compare later with the drawer stored on the refund.
    const QString session = cash.openSession()->id;
    till->addToCart(tea(*till));
    till->addToCart(tea(*till));
    CheckoutPaymentDialog* payment = checkout(*till, false);
    ASSERT_TRUE(payment);
    payment->selectMethod(QStringLiteral("Cash"));
    ASSERT_TRUE(payment->confirm());
    // confirm() may return before the sale is written, and lastDocument() would then give -1.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 1; }, 30000));
    const qint64 sale = lastDocument();

    // From the sale's details on Sales: one tea back, in cash.
    const auto stored = DataService(db()).documentReader().loadInvoiceWithPayments(sale);
    ASSERT_TRUE(stored);
    // The page is built straight from the stored sale, with no till involved, so nothing here
    // tells the refund which drawer to use.
    InvoiceDetailsPage details(db(), {.invoice = *stored});
    refundOneTeaInCashOnceAsked(QString::fromLatin1(kTea));
    details.openReturnDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesReturn'") == 1; },
                                30000));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesReturn' AND pos_session_id = ?", {session}), 1)
        << "the refund is in the drawer it was paid from";

    auto* closing = cash.closeSession();
    ASSERT_TRUE(closing);
    // Two teas bring in 8.80 and one goes back for 4.40, so the drawer should hold 50.00 + 8.80 -
    // 4.40 = 54.40.
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash refunds")), QStringLiteral("-$4.40"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$54.40"));
    closing->reject();
}

// The jobs are read by position: 0 cash receipt, 1 card receipt, 2 refund receipt, 3 the same
// refund printed again, 4 close summary. A step added or changed so that it prints moves each
// later index and the total checked after the close.
TEST_F(TillDayCompositionTest, ADayOfSalesARefundAndAnEditClosesWithItsCashAndEveryPrintCarriesItsOwnNumber)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    CashSessionController& cash = till->cashSessions();
    auto* start = cash.showOpenSessionDialog();
    ASSERT_TRUE(start);
    start->balanceField()->setText(QStringLiteral("50"));
    start->accept();
    ASSERT_TRUE(cash.openSession());
    const QString session = cash.openSession()->id;
    // Another page shown in between: the drawer stays the till's.
    till->hide();
    till->show();
    // Waits for the session as well as the load, since the next line dereferences it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cash.isLoaded() && cash.openSession(); }, 10000));
    EXPECT_EQ(cash.openSession()->id, session);

    // A cash sale with change: 2 teas at 4.00 with 10 % tax, 8.80 out of 10.
    till->addToCart(tea(*till));
    till->addToCart(tea(*till));
    CheckoutPaymentDialog* payment = checkout(*till, true);
    ASSERT_TRUE(payment);
    EXPECT_DOUBLE_EQ(payment->total(), 8.80);
    payment->selectMethod(QStringLiteral("Cash"));
    payment->setTendered(QStringLiteral("10"));
    EXPECT_EQ(payment->findChild<QLabel*>(QStringLiteral("changeDue"))->text(), QStringLiteral("Change: $1.20"));
    ASSERT_TRUE(payment->confirm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 1; }, 30000));
    const qint64 cashSale = lastDocument();
    const QString cashNumber = text("SELECT order_number FROM invoices WHERE id = ?", {cashSale});
    // Every string contains the empty string, so without this check a missing number would let the
    // receipt checks pass.
    ASSERT_FALSE(cashNumber.isEmpty());
    const QString cashReceipt = job(0);
    EXPECT_TRUE(cashReceipt.contains(cashNumber)) << cashNumber.toStdString() << "\n" << cashReceipt.toStdString();
    EXPECT_TRUE(cashReceipt.contains(QStringLiteral("$8.80"))) << cashReceipt.toStdString();

    // A card sale: one tea, 4.40.
    till->addToCart(tea(*till));
    payment = checkout(*till, true);
    ASSERT_TRUE(payment);
    payment->selectMethod(QStringLiteral("Card"));
    ASSERT_TRUE(payment->confirm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 2; }, 30000));
    const qint64 cardSale = lastDocument();
    const QString cardNumber = text("SELECT order_number FROM invoices WHERE id = ?", {cardSale});
    EXPECT_NE(cardNumber, cashNumber) << "one number for one document";
    const QString cardReceipt = job(1);
    EXPECT_TRUE(cardReceipt.contains(cardNumber)) << cardNumber.toStdString() << "\n" << cardReceipt.toStdString();
    EXPECT_TRUE(cardReceipt.contains(QStringLiteral("$4.40"))) << cardReceipt.toStdString();

    // A sales order of three teas (13.20), 5.00 paid now in cash.
    till->tabs().editActive([](CartSession& tab) { tab.orderType = OrderType::salesOrder; });
    for (int i = 0; i < 3; ++i) till->addToCart(tea(*till));
    payment = checkout(*till, false);
    ASSERT_TRUE(payment);
    EXPECT_DOUBLE_EQ(payment->total(), 13.20);
    ASSERT_TRUE(payment->confirmPartial(5.0, QStringLiteral("Cash")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 3; }, 30000));
    const qint64 salesOrder = lastDocument();
    // The id and the expected values share one WHERE, so the count is 1 only if all of them match
    // and 0 otherwise. Of the 13.20, 8.20 stays owed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE id = ? AND payment_status = 'partiallyPaid' AND amount_paid = 5",
                    {salesOrder}),
              1);

    // The cash sale back: the return search finds it by its receipt number; one tea refunded in cash.
    till->refresh();
    auto& sidebar = *till->findChild<CartSidebar*>();
    // Checked first because the callback is called directly on the next line, in place of a click.
    ASSERT_TRUE(sidebar.inputs().onOpenReturnFromPos);
    sidebar.inputs().onOpenReturnFromPos();
    OriginalInvoiceSearchDialog* search = nullptr;
    // The search is used only once its sales are loaded, so that the filter works on the full
    // list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (search = till->findChild<OriginalInvoiceSearchDialog*>()) && !search->isLoading(); }, 30000));
    search->setSearchText(cashNumber);
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->filteredInvoices().size() == 1u; }, 10000))
        << "the receipt's number finds its sale";
    EXPECT_EQ(search->filteredInvoices().front()->id, cashSale);
    // Started before selectInvoice(), which leads to the refund dialog.
    refundOneTeaInCashOnceAsked(QString::fromLatin1(kTea));
    search->selectInvoice(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesReturn'") == 1; },
                                30000));
    // count() serves here to read an id; the wait above has shown there is exactly one return.
    const qint64 refund = count("SELECT id FROM invoices WHERE order_type = 'salesReturn'");
    // The amount is stored as a positive number and compared within half a cent, as 4.40 has no
    // exact binary form.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE id = ? AND pos_session_id = ? AND payment_method = 'Cash' "
                    "AND ABS(amount_paid - 4.40) < 0.005",
                    {refund, session}),
              1)
        << "refunded in cash from the open drawer";
    const QString refundNumber = text("SELECT order_number FROM invoices WHERE id = ?", {refund});
    ASSERT_FALSE(refundNumber.isEmpty()) << "the refund has a number of its own";
    EXPECT_NE(refundNumber, cashNumber);
    // Its receipt, printed as the refund was made, and again from its details.
    {
        // Index 2 follows the card receipt directly, because the sales order was completed without
        // printing.
        const QString refundReceipt = job(2);
        EXPECT_TRUE(refundReceipt.contains(refundNumber)) << refundNumber.toStdString() << "\n" << refundReceipt.toStdString();
        EXPECT_TRUE(refundReceipt.contains(QStringLiteral("4.40"))) << refundReceipt.toStdString();
        EXPECT_TRUE(refundReceipt.contains(QStringLiteral("Original sale #") + cashNumber))
            << "the refund slip names the sale it gives back\n" << refundReceipt.toStdString();
        const auto stored = DataService(db()).documentReader().loadInvoiceWithPayments(refund);
        ASSERT_TRUE(stored);
        InvoiceDetailsPage details(db(), {.invoice = *stored});
        details.printReceipt();
        const QString again = job(3);
        EXPECT_TRUE(again.contains(refundNumber)) << refundNumber.toStdString() << "\n" << again.toStdString();
        EXPECT_TRUE(again.contains(QStringLiteral("4.40"))) << again.toStdString();
        EXPECT_TRUE(again.contains(QStringLiteral("Original sale #") + cashNumber)) << again.toStdString();
    }

    // A quotation, edited and completed: rewritten, and Sales is shown.
    till->tabs().editActive([](CartSession& tab) { tab.orderType = OrderType::quotation; });
    till->addToCart(tea(*till));
    till->quickCheckout();
    // Read with no wait, so the quotation has to be stored by the time quickCheckout() returns.
    const qint64 quotation = lastDocument();
    const auto quoted = DataService(db()).documentReader().loadInvoiceWithPayments(quotation);
    ASSERT_TRUE(quoted);
    (void)InvoiceEditing::loadIntoActiveTab(till->tabs(), *quoted, till->catalogue().products());
    till->addToCart(tea(*till));
    // Made before the second checkout, so that a page change signalled during that call is
    // recorded too.
    QSignalSpy shown(&home, &HomeController::currentPageChanged);
    till->quickCheckout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000)) << "the till stays shown";
    EXPECT_EQ(shown.last().at(0).toString(), QStringLiteral("sales"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices WHERE order_type = 'quotation'"), 1) << "rewritten, not added";
    // The tea added while editing must raise the line from 1 to 2. Two live lines of 1 would give
    // 0 here; lines marked as deleted are left out.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = ? AND deleted_at IS NULL AND quantity = 2",
                    {quotation}),
              1);

    // The close: 50 + 8.80 + 5.00 - 4.40; the card sale takes nothing from the drawer.
    auto* closing = cash.closeSession();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->rowValue(QStringLiteral("Opening balance")), QStringLiteral("$50.00"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash refunds")), QStringLiteral("-$4.40"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$59.40"));
    closing->actualField()->setText(QStringLiteral("59.40"));
    closing->notesField()->setPlainText(QStringLiteral("end of day"));
    // Printed while the dialog is still open, so the summary carries the counted balance and the
    // note typed just above before the drawer is closed.
    QTest::mouseClick(closing->printButton(), Qt::LeftButton);
    const QString summary = job(4);
    for (const char* figure : {"Opening balance: $50.00", "Expected closing balance: $59.40",
                               "Actual closing balance: $59.40", "Notes: end of day"}) {
        EXPECT_TRUE(summary.contains(QString::fromLatin1(figure))) << figure << " in\n" << summary.toStdString();
    }
    closing->accept();
    ASSERT_TRUE(db().posSessions().findByKey(session)->closedAt);
    EXPECT_DOUBLE_EQ(*db().posSessions().findByKey(session)->expectedClosingBalance, 59.40);
    // A closed drawer may bring up a summary dialog of its own; it is dismissed if there is one.
    if (auto* after = cash.closedSummary()) after->accept();
    EXPECT_EQ(jobs().size(), firstJob + 5) << "two sale receipts, the refund's twice and the summary";

    // The day's default report: the paid and part-paid sales, less the refund, before tax.
    SalesReportFilters today;
    // The end is given as noon of the same day, so in the afternoon the expected total holds only
    // if the report counts the whole of its last day.
    today.startDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    today.endDate = QDateTime(QDate::currentDate(), QTime(12, 0));
    QFuture<ReportOutcome<AllReportData>> report = SalesReportService::getAllReportData(today);
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.isFinished(); }, 60000));
    const auto outcome = report.result();
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    // 8.00 + 4.00 + 12.00 - 4.00
    EXPECT_NEAR(outcome.value->metrics.totalRevenue, 20.00, 1e-9);

    // The sales list and the part payment's title call each document by the number it printed.
    holder = std::make_unique<Navigator>();
    const auto sales = PageRegistry::logicalPage(QStringLiteral("sales"));
    ASSERT_TRUE(sales);
    auto* list = qobject_cast<SalesOrdersPage*>(sales->factory(home));
    ASSERT_TRUE(list);
    holder->push(list);
    holder->resize(1400, 800);
    holder->show();
    for (const qint64 id : {cashSale, cardSale, salesOrder}) {
        const QString number = text("SELECT order_number FROM invoices WHERE id = ?", {id});
        SCOPED_TRACE(number.toStdString());
        // A row not yet listed and a row with another number both keep the wait going, so either
        // one ends as a timeout, with the number named by the trace.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (const Invoice& shown : list->proxy()->invoices())
                if (shown.id == id) return shown.number() == number;
            return false;
        }, 30000)) << "the list shows it under its receipt's number";
    }
    const auto partPaid = DataService(db()).documentReader().loadInvoiceWithPayments(salesOrder);
    ASSERT_TRUE(partPaid);
    // The dialog is never shown; its title is already set once it is constructed.
    const PartialPaymentDialog more(*partPaid, {});
    EXPECT_EQ(more.windowTitle(),
              QStringLiteral("Add Payment - Order #") + text("SELECT order_number FROM invoices WHERE id = ?", {salesOrder}));
}

}  // namespace
}  // namespace orvo
