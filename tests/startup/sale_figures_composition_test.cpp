// A sale's number and a document's figures where the program shows them,
// over a signed-in user's real business file and the program's own
// composition: the till's message, the sales list, the details page, the
// receipt and the A4 form carry the one number the sale was stored under;
// and for a table of documents (USD and LBP, tax included and added, line
// and order discounts, a package, a return, a partial payment) the details
// page, the receipt and the A4 form add up to the totals they print, and the
// day's report is the sum of the stored amounts with tax apart.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/sales_tables.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/services/stored_document_prints.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/receipt.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/services/startup/injection_container.h"
#include "app/features/reports/services/sales_report_service.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/settings/pages/pos_settings_page_state.h"
#include "app/models/document_figures.h"
#include "app/models/money_settings.h"
#include "app/models/return_credit_cap.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/services/money/currency_service.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/sales_order_print_options.h"
#include "app/services/printing/sales_order_print_service.h"
#include "app/startup/composition.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notification_card.h"
#include "base/sqlite/connection.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvo {
namespace {

// The number in a shown amount: "$1,234.50", "-$1.25", "887,000 LBP".
double shownAmount(const QString& text)
{
    // Keeps digits, points and minus signs and drops the currency and the grouping commas:
    // "$1,234.50" becomes "1234.50" and "887,000 LBP" becomes 887000. A text without digits gives
    // 0, as does one where a second point makes the rest no number.
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-')) digits += c;
    return digits.toDouble();
}

// Every test starts from a fresh file with three products, USD as the main currency and selling
// allowed without a cash session. Tests store documents through the program's services, read them
// back with stored(), and compare what pages, prints and reports make of that one stored document.
// The money settings are shared by the whole process, so a test that changes them relies on
// TearDown to reset them.
class SaleFiguresCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Comes before the logger and the database, which are started below and must find the
        // temporary folder.
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        reinitializeDatabaseForUser(QStringLiteral("cashier"));
        // The rate is LBP for one USD, so 89,500 LBP count as 1 USD.
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        test::composeOnce();
        addProduct(kTea, "Saffron Tea", 4.5, 2.0, "7001");
        addProduct(kCake, "Honey Cake", 3.7, 1.5, "7002");
        addProduct(kSix, "Water six-pack", 3.0, 1.2, "7003");
        // The settings are loaded and saved first because the UPDATE below changes only rows that
        // already exist; on an empty table it would do nothing and report no error.
        PosSettingsPageState settings([]() -> AppDatabase& { return AppDatabase::getInstance(); });
        ASSERT_TRUE(settings.load());
        ASSERT_TRUE(settings.save().saved);
        // With this flag at 0 the till sells although no test opens a cash session.
        db().connection().execute("UPDATE settings SET require_pos_session_before_selling = 0", {});
    }
    void TearDown() override
    {
        // The pages go first, then the loads they started are settled, and only then is the
        // database closed, so neither a page nor a load meets a closed file.
        delete holder.release();
        test::settleCompositionLoads();
        AppDatabase::closeDatabase();
        // Undoes the currency, rate and tax a test has set, which would otherwise carry over into
        // the next test of the process.
        MoneySettings::resetForTesting();
        AppLogger::resetForTesting();
        localData.reset();
    }

    // Looked up on each use and not kept in a member, since a test may open the file again halfway
    // through.
    static AppDatabase& db() { return AppDatabase::getInstance(); }
    static void addProduct(const char* id, const char* name, double price, double cost, const char* barcode)
    {
        // Both stock figures are set to 100, more than any test sells. The insert's result is
        // dropped, so a product that failed to store shows up only later, when a test looks for
        // it.
        auto row = db::ProductsCompanion::insert(QString::fromLatin1(id), QString::fromUtf8(name), price, cost);
        row.stockQty = 100;
        row.displayStockQty = 100;
        row.barcode = QString::fromLatin1(barcode);
        (void)db().products().insert(row);
    }
    static QVariantMap settings() { return DataService(db()).settings().loadSettings(); }
    // Reads the document back from the file, so the tests see what was stored and not what was
    // passed in. The result is used unchecked: the id must exist.
    static Invoice stored(qint64 id) { return *DocumentReader(db()).loadInvoiceWithPayments(id); }
    static QString money(const Invoice& invoice, double amount)
    {
        // Uses the currency the document was stored with, not the current main currency, so an LBP
        // document is still written in LBP after the settings went back to USD.
        return CurrencyService::formatCurrency(invoice.historicalMainCurrency, amount);
    }
    static QString a4Text(const Invoice& invoice)
    {
        // The PDF is built in the background. After 60 seconds without a result the test is marked
        // as failed and the text is empty, so the caller's own checks fail too instead of blocking
        // on result().
        QFuture<QByteArray> pdf =
            SalesOrderPrintService::buildSalesOrderPdf(StoredDocumentPrints::salesOrderRequestFor(invoice, settings(), {}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pdf.isFinished(); }, 60000));
        return pdf.isFinished() ? test::pdfText(pdf.result()) : QString();
    }
    // The main window's page for `key`, shown.
    template <typename Page>
    Page* openPage(const char* key)
    {
        // The new navigator replaces the one before it, so a page got from an earlier call must
        // not be used after this one.
        holder = std::make_unique<Navigator>();
        const auto page = PageRegistry::logicalPage(QString::fromLatin1(key));
        // Google Test's ASSERT macros work only in functions returning void, so failures here are
        // recorded with EXPECT and the caller gets nullptr, which it must check.
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        auto* made = qobject_cast<Page*>(page->factory(home));
        EXPECT_TRUE(made);
        if (!made) return nullptr;
        holder->push(made);
        holder->resize(1400, 800);
        holder->show();
        return made;
    }

    static constexpr char kTea[] = "product-tea";
    static constexpr char kCake[] = "product-cake";
    static constexpr char kSix[] = "product-six";

    QTemporaryDir dir;
    test::TempPreferences preferences;
    std::unique_ptr<test::ScopedEnv> localData;
    // Declared before holder and therefore destroyed after it, so it outlives the pages that were
    // made with it.
    HomeController home{&Composition::readHomeFeatureFlags};
    std::unique_ptr<Navigator> holder;
};

TEST_F(SaleFiguresCompositionTest, OneSalesNumberOnTheTillTheListTheDetailsTheReceiptAndTheForm)
{
    auto* till = openPage<TillPage>("pos");
    ASSERT_TRUE(till);
    // The catalogue is filled by the load. Before it ends the product looked up below could be
    // missing, and the result of that lookup is used unchecked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->isLoaded(); }, 30000));
    till->addToCart(*till->catalogue().productById(QString::fromLatin1(kTea)));
    till->quickCheckout();
    // The file is new, so the only invoice is this sale and the query needs no condition. It runs
    // right after the checkout with no wait: the row has to be there by then, while the message
    // may come later.
    const auto row = db().connection().queryValue("SELECT id FROM invoices", {});
    ASSERT_TRUE(row && !row->isNull()) << "no sale stored";
    const qint64 id = row->integer();
    const Invoice sale = stored(id);
    // An empty number would make the later checks pass on nothing, since every text ends with or
    // contains an empty string.
    ASSERT_TRUE(sale.orderNumber && !sale.orderNumber->isEmpty());
    const QString number = *sale.orderNumber;
    const QString hash = QStringLiteral("#") + number;
    // The till's message, once the disk confirmed the sale.
    ASSERT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() != nullptr; }, 30000));
    // The message can hold word joiners (U+2060), which are invisible, so they are removed before
    // the comparison.
    NotificationCard* card = EnhancedSnackBar::current();
    // No cash session is open here, and the business does not require one: the till says so.
    EXPECT_EQ(QString(card->message()).remove(QChar(0x2060)), QStringLiteral("POS Order %1 completed successfully\nNo cash session is open: this sale is "
                                              "in no drawer's count. Start a session to count the cash.")
                                   .arg(hash));

    // The sales list's row, then its details page.
    auto* list = openPage<SalesOrdersPage>("sales");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->proxy()->rowCount(), 1);
    ASSERT_EQ(list->proxy()->invoices().size(), 1u);
    // The card and the table are checked separately because they get the number by different ways:
    // from the invoice itself, and from the model's display text.
    EXPECT_EQ(list->proxy()->invoices().front().number(), number) << "the card's number";
    EXPECT_EQ(list->proxy()->index(0, OrdersProxyModel::RefColumn).data(Qt::DisplayRole).toString(),
              QStringLiteral("order/") + number)
        << "the table's reference";
    list->navigateToSalesOrder(id);
    auto* details = qobject_cast<InvoiceDetailsPage*>(list->detailsPage());
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->titleText().endsWith(hash)) << details->titleText().toStdString();

    // The receipt and the A4 form printed from there.
    const Receipt receipt = StoredDocumentPrints::receiptFor(sale, settings());
    // A receipt without a number gives an empty string here, which cannot equal the number checked
    // above.
    EXPECT_EQ(receipt.receiptNumber.value_or(QString()), number);
    const QString printed = test::pdfText(ReceiptService::renderPdf(receipt, QDateTime::currentDateTime()));
    // The number must stand by itself, with or without the hash sign. For a number 12, "#12" and
    // "Order 12" match, but "112" and "12.50" do not, so a price or a longer number is no proof.
    const QRegularExpression alone(QStringLiteral("(^|\\s)#?%1(\\s|$)").arg(QRegularExpression::escape(number)));
    EXPECT_TRUE(printed.contains(alone)) << printed.toStdString();
    const QString form = a4Text(sale);
    EXPECT_TRUE(form.contains(hash)) << form.toStdString();
}

// One document and the money settings it is stored under. The currency and tax mode are applied
// before the document is made; the other fields go into its lines and options.
struct FiguresCase {
    const char* name;
    const char* currency;
    bool taxIncluded;
    std::vector<InvoiceLine> lines;
    // A percentage, not an amount: 7.5 takes 7.5 percent off the whole order. Empty means no order
    // discount, and this also decides which sums are checked.
    std::optional<double> orderDiscount;
    OrderType type;
    PaymentStatus status;
    // Given only where part of the total was paid; empty leaves the amount paid to addInvoice.
    std::optional<double> paid;
    bool olderFile = false;  // its total and tax written unrounded, as older programs did
};

InvoiceLine figuresLine(const char* product, qint64 quantity, double price, double discount = 0)
{
    // The price is in the document's own currency while the cost stays in USD. The line's tax is
    // not set here, because it depends on the settings in force; callers who need it fill it in.
    InvoiceLine l;
    l.product.id = QString::fromLatin1(product);
    l.product.name = QString::fromLatin1(product);
    l.product.cost = 1.25;  // copied onto the line, in USD
    l.quantity = quantity;
    l.price = price;
    l.discountPercent = discount;
    return l;
}

// Stores each document under its own settings, then rebuilds its total three ways, from the
// details page, the receipt and the A4 form, and compares each with the stored total. Meanwhile it
// sums what the day's report should say, and checks the report once after the loop.
TEST_F(SaleFiguresCompositionTest, EachDocumentAddsUpOnEveryPageAndPrintAndTheReportSumsItTaxApart)
{
    // Eight units are one pack of six and two more. At a third of a dollar each they come to
    // 2.666..., which no number of cents matches, whereas six would make an even 2.00.
    InvoiceLine pack = figuresLine(kSix, 8, 1.0 / 3.0);  // a six-pack sold as units
    pack.packageProductId = QString::fromLatin1(kSix);
    pack.quantityPerPack = 6;
    // Several amounts fall between two cents. In the first row 12.50 less 10 percent is 11.25, two
    // cakes are 7.40, and 10 percent tax on 18.65 is 1.865: half a cent that every page and print
    // must settle alike.
    const FiguresCase cases[] = {
        {"USD, tax added, line discount", "USD", false, {figuresLine(kTea, 1, 12.50, 10), figuresLine(kCake, 2, 3.70)},
         {}, OrderType::posOrder, PaymentStatus::paid, {}},
        {"USD, tax included, order discount", "USD", true, {figuresLine(kTea, 3, 4.99, 5), figuresLine(kCake, 1, 0.35)},
         7.5, OrderType::posOrder, PaymentStatus::paid, {}},
        {"USD, a package", "USD", false, {pack}, {}, OrderType::posOrder, PaymentStatus::paid, {}},
        {"LBP, tax added, both discounts", "LBP", false,
         {figuresLine(kTea, 3, 402750, 10), figuresLine(kCake, 1, 44750)}, 7.5, OrderType::posOrder, PaymentStatus::paid,
         {}},
        {"LBP, tax included", "LBP", true, {figuresLine(kTea, 2, 402750)}, {}, OrderType::posOrder, PaymentStatus::paid,
         {}},
        {"USD, a return", "USD", false, {figuresLine(kTea, 1, 12.505)}, {}, OrderType::salesReturn, PaymentStatus::paid,
         {}},
        {"USD, part paid", "USD", false, {figuresLine(kCake, 3, 3.335)}, {}, OrderType::salesOrder,
         PaymentStatus::partiallyPaid, 5.005},
        {"USD, stored unrounded by an older program", "USD", false,
         {figuresLine(kTea, 1, 12.50, 10), figuresLine(kCake, 2, 3.70)}, {}, OrderType::posOrder, PaymentStatus::paid, {},
         true},
    };
    Contact buyer;
    buyer.name = QStringLiteral("Rana");
    buyer.id = ContactDataService(db()).addContact(buyer);
    // What the report is expected to show, kept in USD across all cases, with returns subtracted.
    double revenue = 0, tax = 0, cost = 0;
    for (const FiguresCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the tax is worked out and the invoice stored, as both belong to the
        // settings of this case. The previous case's settings are still in force until here.
        MoneySettings::update([&](MoneySettings& m) {
            m.mainCurrency = QString::fromLatin1(c.currency);
            m.exchangeRate = 89500;
            m.taxPercentage = 10;
            m.taxIncluded = c.taxIncluded;
            m.showTaxes = true;
        });
        const MoneySettings now = MoneySettings::current();
        std::vector<InvoiceLine> lines = c.lines;
        // The tax is worked out by the program's own line rule from the settings just made, after
        // the line discount.
        for (InvoiceLine& l : lines) l.taxes = DocumentFigures::line(now, l.price, double(l.quantity), l.discountPercent).tax;
        InvoiceOptions options;
        options.orderDiscountPercent = c.orderDiscount;
        options.amountPaid = c.paid;
        const qint64 id = DocumentDataService(db()).addInvoice(QDateTime::currentDateTime(), buyer, lines, c.type,
                                                               c.status, options);
        if (c.olderFile) {
            // Taking the same 0.006 off the total and the tax leaves fractions of a cent in both,
            // but keeps total less tax, and so the revenue, as it was.
            db().connection().execute("UPDATE invoices SET total = total - 0.006, tax = tax - 0.006 WHERE id = ?", {id});
        }
        const Invoice invoice = stored(id);
        // Rounding follows the document's own money settings, so USD and LBP documents are each
        // rounded in their own way.
        const MoneySettings m = DocumentFigures::moneyOf(invoice);
        const auto row = *db().invoices().findByKey(id);
        for (const double amount : {row.subtotal, row.tax, row.total, row.amountPaid}) {
            // The older file's amounts were just made unrounded on purpose, so this check does not
            // apply to them; they have to come out right only where they are shown.
            if (!c.olderFile) {
                EXPECT_EQ(m.round(amount), amount) << "stored rounded: " << amount;
            }
        }
        const double total = m.round(invoice.total);  // what every page and print shows

        // The details page: the Amount column, the summary rows, the total.
        const InvoiceDetailsPage page(db(), {.invoice = invoice});
        double column = 0;
        // The amount is the last cell of each line. The loop's counter hides the stored row of the
        // same name, which is used again for the report further down.
        for (int row = 0; row < int(invoice.lines.size()); ++row) column += shownAmount(page.lineRowTexts(row).value(page.lineRowTexts(row).size() - 1));
        // Left empty until the row is found, so that a missing row can be told from one that shows
        // zero.
        std::optional<double> shownTotal, shownTax, afterDiscount;
        for (const auto& [label, value] : page.summaryRows()) {
            if (label.startsWith(QLatin1String("Total"))) shownTotal = shownAmount(value);
            if (label.startsWith(QLatin1String("Tax ("))) shownTax = shownAmount(value);
            if (label == QLatin1String("Subtotal (after discount)")) afterDiscount = shownAmount(value);
        }
        ASSERT_TRUE(shownTotal);
        EXPECT_DOUBLE_EQ(*shownTotal, total);
        // The column holds the lines before the order discount, so it can equal the total only
        // when there is none. Otherwise the sum starts from the subtotal after the discount, which
        // is already the total when tax is included and still needs the tax when it is added.
        if (!c.orderDiscount) {
            EXPECT_DOUBLE_EQ(m.round(column), *shownTotal) << "the details page's Amount column adds up";
        } else {
            ASSERT_TRUE(afterDiscount);
            EXPECT_DOUBLE_EQ(c.taxIncluded ? *afterDiscount : m.round(*afterDiscount + shownTax.value_or(0)), *shownTotal);
        }

        // The receipt: its lines, less the order discount, and the tax added make its total.
        const Receipt receipt = StoredDocumentPrints::receiptFor(invoice, settings());
        // The same figures the receipt is built on, so the sums can be checked on numbers, and the
        // printed text is then searched for the total.
        const ReceiptFigures r = ReceiptFigures::of(receipt);
        double receiptLines = 0, withTax = 0;
        for (const ReceiptLineFigures& l : r.lines) {
            receiptLines += l.amount;
            withTax += l.amountWithTax;
        }
        if (!c.orderDiscount) {
            EXPECT_DOUBLE_EQ(m.round(withTax), r.totalShown) << "with taxes not shown, the lines carry them";
        }
        EXPECT_DOUBLE_EQ(r.totalShown, total);
        // The receipt's steps in order: lines less order discount give the net, and the net gives
        // the total, with the tax added only where prices do not include it.
        EXPECT_DOUBLE_EQ(m.round(receiptLines - r.orderDiscount), r.net);
        EXPECT_DOUBLE_EQ(c.taxIncluded ? r.net : m.round(r.net + r.tax), r.totalShown);
        const QString printed = test::pdfText(ReceiptService::renderPdf(receipt, QDateTime::currentDateTime()));
        EXPECT_TRUE(printed.contains(money(invoice, total))) << printed.toStdString();

        // The A4 form: the lines' totals it prints and its total.
        const DocumentFigures f = DocumentFigures::ofStored(invoice);
        const QString form = a4Text(invoice);
        // A return stored as paid with nothing paid back was credited, not refunded.
        const QString totalLabel = !isRefundKind(c.type) ? QStringLiteral("Total: ")
                                   : handedAllBack(invoice.paymentStatus, invoice.total, invoice.amountPaid)
                                       ? QStringLiteral("Refunded: ")
                                       : QStringLiteral("Credited: ");
        // Label and amount are searched as one text, so the right amount under the wrong label
        // fails.
        EXPECT_TRUE(form.contains(totalLabel + money(invoice, total))) << form.toStdString();
        double formLines = 0;
        for (const DocumentLineFigures& l : f.lines) {
            EXPECT_TRUE(form.contains(money(invoice, l.amount))) << money(invoice, l.amount).toStdString();
            // These line amounts carry their tax, as their sum is compared with the total in the
            // cases with tax added too.
            formLines += l.amount;
        }
        if (!c.orderDiscount) {
            EXPECT_DOUBLE_EQ(m.round(formLines), total) << "the form's lines add up";
        }

        // What the day's report should make of it: in USD at its own rate, tax apart.
        const double sign = c.type == OrderType::salesReturn ? -1 : 1;
        // Each document is converted at the rate stored with it: 895,000 LBP at 89,500 are 10 USD.
        // A USD document is divided by 1.
        const double rate = invoice.historicalMainCurrency == QLatin1String("USD") ? 1 : invoice.historicalExchangeRate;
        revenue += sign * (row.total - row.tax) / rate;
        tax += sign * row.tax / rate;
        // The cost on a line is already in USD, so unlike the revenue and the tax it is not
        // divided by the rate.
        for (const auto& l : db().invoiceLines().select(QStringLiteral("WHERE invoice_id = ?"), {id}))
            cost += sign * l.cost * double(l.quantity);
    }
    SalesReportFilters today;
    today.startDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    // The end is given as noon, while the documents carry the current time. The sums therefore
    // hold in the afternoon only if the report covers the whole last day.
    today.endDate = QDateTime(QDate::currentDate(), QTime(12, 0));
    QFuture<ReportOutcome<AllReportData>> report = SalesReportService::getAllReportData(today);
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.isFinished(); }, 60000));
    const auto outcome = report.result();
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    const SalesMetrics& metrics = outcome.value->metrics;
    // Every document counts as one order, the return and the part-paid one included.
    EXPECT_EQ(metrics.totalOrders, qint64(std::size(cases)));
    // The tolerance only absorbs floating-point error in the sums; a difference of one cent fails.
    EXPECT_NEAR(metrics.totalRevenue, revenue, 1e-9) << "revenue is before tax";
    EXPECT_NEAR(metrics.taxCollected, tax, 1e-9);
    EXPECT_NEAR(metrics.totalCost, cost, 1e-9);
    EXPECT_NEAR(metrics.grossProfit, revenue - cost, 1e-9);
}

// "Today's sales" as the assistant answers it, through the program's own
// assistant service, is the day's revenue of the reports: a paid sale with
// tax added, a part of it returned and refunded, and an unpaid sales order.
TEST_F(SaleFiguresCompositionTest, TheAssistantsSalesTodayIsTheReportsRevenue)
{
    // With a tax of 11 percent added on top, an answer that counted the tax as sales would differ
    // from the report's revenue.
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("USD");
        m.exchangeRate = 89500;
        m.taxPercentage = 11;
        m.taxIncluded = false;
        m.showTaxes = true;
    });
    const MoneySettings now = MoneySettings::current();
    // Takes the lines by value and returns them with their tax filled in from the settings read
    // above.
    const auto taxed = [&now](std::vector<InvoiceLine> lines) {
        for (InvoiceLine& l : lines) l.taxes = DocumentFigures::line(now, l.price, double(l.quantity), l.discountPercent).tax;
        return lines;
    };
    Contact buyer;
    buyer.name = QStringLiteral("Rana");
    buyer.id = ContactDataService(db()).addContact(buyer);
    // Before tax the sale is 5 x 4.50 + 3 x 3.70 = 33.60; the two teas returned below are worth
    // 9.00 and the unpaid order 14.80. The test does not compute the revenue from these itself, it
    // only requires the assistant and the report to agree.
    const qint64 saleId = DocumentDataService(db()).addInvoice(
        QDateTime::currentDateTime(), buyer, taxed({figuresLine(kTea, 5, 4.5), figuresLine(kCake, 3, 3.7)}),
        OrderType::posOrder, PaymentStatus::paid);
    (void)DocumentDataService(db()).addInvoice(QDateTime::currentDateTime(), buyer, taxed({figuresLine(kCake, 4, 3.7)}),
                                               OrderType::salesOrder, PaymentStatus::unpaid);
    // The return is made from the sale as stored, so it is read back first.
    const Invoice sale = stored(saleId);
    (void)ReturnService::createReturn(db(), sale, std::nullopt,
                                      ReturnService::buildReturnLines(sale, {{QString::fromLatin1(kTea), 2}}),
                                      OrderType::salesReturn);

    SalesReportFilters today;
    today.startDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    today.endDate = QDateTime(QDate::currentDate(), QTime(12, 0));
    QFuture<ReportOutcome<AllReportData>> report = SalesReportService::getAllReportData(today);
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.isFinished(); }, 60000));
    ASSERT_TRUE(report.result().ok()) << report.result().error.toStdString();
    const double revenue = report.result().value->metrics.totalRevenue;
    // Were both sides zero, their agreement below would prove nothing.
    EXPECT_GT(revenue, 0);

    ZibboService& assistant = Composition::assistant();
    // The assistant is shared by the process, so an earlier test may already have initialized it.
    if (!assistant.isInitialized()) assistant.initialize();
    // The same question in several wordings, one with a typographic apostrophe; each must lead to
    // the same figure.
    for (const char* asked : {"today's sales", "sales today", "What were today\u2019s sales?", "sales for today"}) {
        SCOPED_TRACE(asked);
        QFuture<ZibboResponse> answer = assistant.process(QString::fromUtf8(asked));
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 60000));
        // An answer can hold results of other kinds, which are passed over. If there are several
        // query results the last one is kept.
        std::optional<QueryResult> found;
        for (const ZibboResultGroup& group : answer.result().groups)
            for (const auto& result : group.results)
                if (const auto* query = std::get_if<ZibboQueryResult>(&result)) found = query->queryResult;
        ASSERT_TRUE(found) << "no answer";
        // Compared as formatted text, so the amount must agree as shown, currency included.
        EXPECT_EQ(found->title, QueryResult::formatValue(revenue, QStringLiteral("USD")));
        EXPECT_TRUE(found->description.contains(QDate::currentDate().toString(Qt::ISODate)))
            << found->description.toStdString();
    }
}

// A file holding documents stored before every kind was numbered (a sales
// order confirmed from a quotation, as older programs left it): the sign-in
// that opens it numbers them, and the list and the details show that number.
TEST_F(SaleFiguresCompositionTest, DocumentsStoredWithoutANumberAreNumberedWhenTheFileOpens)
{
    Contact buyer;
    buyer.name = QStringLiteral("Rana");
    buyer.id = ContactDataService(db()).addContact(buyer);
    const qint64 id = DocumentDataService(db()).addInvoice(QDateTime::currentDateTime(), buyer,
                                                           {figuresLine(kCake, 1, 3.7)}, OrderType::salesOrder,
                                                           PaymentStatus::unpaid);
    // Puts the document into the state of an older file. It has to be done by hand because
    // documents stored now get a number.
    db().connection().execute("UPDATE invoices SET order_number = NULL WHERE id = ?", {id});
    // Without an order number, number() falls back to the id as text. This confirms that the
    // number is really gone before the file is opened again.
    ASSERT_EQ(stored(id).number(), QString::number(id));

    Composition::bindServicePorts();  // as the program binds them at its start
    // The same user name as in SetUp, so it is the same file with the document still in it.
    reinitializeDatabaseForUser(QStringLiteral("cashier"));  // the sign-in opens the file
    const Invoice numbered = stored(id);
    ASSERT_TRUE(numbered.orderNumber.has_value());
    // The fallback to the id would be digits only, so finding "-O" shows that a real order number
    // was stored.
    EXPECT_TRUE(numbered.orderNumber->contains(QStringLiteral("-O"))) << numbered.orderNumber->toStdString();
    const InvoiceDetailsPage page(db(), {.invoice = numbered});
    EXPECT_TRUE(page.titleText().contains(*numbered.orderNumber)) << page.titleText().toStdString();
}

}  // namespace
}  // namespace orvo
