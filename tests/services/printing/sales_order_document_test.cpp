/*
 * Checks the A4 sales documents from page budgets to finished PDF. The paging tests call
 * SalesOrderPaging alone and compare row counts. The fixture's tests shape a
 * SalesOrderPrintRequest, have SalesOrderPrintService turn it into PDF bytes on a future, then
 * read those bytes back with the poppler tools as text, word boxes or fonts. The database, money
 * settings, print handler and clock are shared by the whole process, so tests set what they depend
 * on and the fixture opens and closes the database around each test.
 */
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/sales_order_print_service.h"
#include "tests/services/printing/sales_order_test_data.h"
#include "tests/support/print_test_tools.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace orvo {
namespace {

// A signed-in user whose business file holds the catalogue the documents read.
class SalesOrderDocumentTest : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture. The fonts and the user's database have to be in
    // place before a document is built, and the database before products can be added to it.
    void SetUp() override
    {
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        AppDatabase::reinitializeForUser(QStringLiteral("printer"));
        ProductDataService products(AppDatabase::getInstance());
        for (int i = 0; i < 3; ++i) {
            // Gives "Item 1" with barcode "B0001" up to "Item 3" with "B0003": the number is
            // padded with zeros to four digits.
            Product p;
            p.name = QStringLiteral("Item %1").arg(i + 1);
            p.barcode = QStringLiteral("B%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            const QString id = products.addProduct(p);
            // The picture goes in by a direct UPDATE on the id addProduct returned, one hue per
            // product (0, 110 and 220), so the pictures can be told apart on the page.
            AppDatabase::getInstance().connection().execute(
                "UPDATE products SET image = ? WHERE id = ?", {test::pngOf(QColor::fromHsv(i * 110, 170, 220)), id});
        }
    }
    // The handler is static and would outlive the test that set it, so it is cleared here. The
    // database is closed while dir_ still exists, because members are destroyed after TearDown.
    void TearDown() override
    {
        PdfPrintDialog::setHandler({});
        AppDatabase::closeDatabase();
    }

    // Waits up to a minute while the event loop keeps running, then hands back the bytes. A failed
    // build throws again from result(), and so fails the calling test.
    static QByteArray build(const SalesOrderPrintRequest& request)
    {
        QFuture<QByteArray> f = SalesOrderPrintService::buildSalesOrderPdf(request);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 60000));
        return f.result();
    }
    // Text of one page, counted from 1: -f and -l both name it, and "-" sends the text to standard
    // output. With -layout the cells of a table row stay on one text line, which the row checks
    // below rely on.
    static QString pageText(const QByteArray& pdf, int page)
    {
        const QString k = QString::number(page);
        return test::popplerOutput(QStringLiteral("pdftotext"),
                                   {QStringLiteral("-layout"), QStringLiteral("-f"), k, QStringLiteral("-l"), k,
                                    QStringLiteral("%IN%"), QStringLiteral("-")},
                                   pdf);
    }
    // Reads the number after "Pages:" up to the end of that line, so "Pages:   3" gives 3. The
    // answer is -1 when the label is absent, which fails a page count check instead of passing as
    // an empty document.
    static int pages(const QByteArray& pdf)
    {
        const QString info = test::pdfInfo(pdf);
        const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
        return at < 0 ? -1 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    }

    // Declared before appData_, whose initialiser reads its path. Destruction runs the other way
    // round, so the folder outlives the environment override.
    QTemporaryDir dir_;
    test::ScopedEnv appData_{"LOCALAPPDATA", dir_.path().toUtf8()};

    // The whole last page (totals and footer) as <name>.png when ORVO_SCREENSHOTS names a folder.
    static void lastPageForReview(const QByteArray& pdf, const QString& name)
    {
        const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS");
        if (folder.isEmpty()) return;
        QTemporaryDir tmp;
        QFile file(tmp.filePath(QStringLiteral("doc.pdf")));
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(pdf);
        // Closed before the tool starts, since buffered bytes would otherwise be absent from the
        // file it opens.
        file.close();
        const QString last = QString::number(pages(pdf));
        // Blocks until pdftoppm ends, so the temporary folder is still there while it reads. With
        // -singlefile the output is the given name plus .png, without a page number.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                                       QStringLiteral("60"), QStringLiteral("-f"), last, QStringLiteral("-l"), last,
                                                       file.fileName(), QDir(folder).filePath(name)});
    }
};

// One layout and its expected row budgets: c1 for the first page, c2 for each later one.
struct CapacityCase {
    bool landscape, images, customer, delivery, footer;
    int c1, c2;
};

TEST(SalesOrderPagingTest, CapacitiesOfEveryLayout)
{
    // Read the rows in pairs to see what a switch costs. The delivery block takes room on the
    // first page alone (portrait 7 falls to 3, later pages stay at 12), while product pictures
    // make rows taller on every page (10 and 17 without them, 7 and 12 with them). In landscape
    // the delivery block can leave no room at all, hence the zeros.
    const CapacityCase cases[] = {
        {false, true, true, false, true, 7, 12},  {false, true, true, true, true, 3, 12},
        {false, false, true, false, true, 10, 17}, {false, false, false, false, false, 14, 19},
        {true, true, true, false, true, 2, 7},    {true, true, true, true, true, 0, 7},
        {true, false, false, true, true, 0, 10},  {true, false, false, false, false, 7, 12},
    };
    for (const CapacityCase& c : cases) {
        SalesOrderPrintOptions o;
        o.pageOrientation = c.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
        o.showProductImages = c.images;
        o.showCustomerDetails = c.customer;
        o.showFooter = c.footer;
        // The five lines passed here do not matter to the check: capacities describe the layout,
        // not how many rows the order fills.
        const auto p = SalesOrderPaging::of(o, c.delivery ? OrderType::deliveryOrder : OrderType::salesOrder, 5);
        // On failure the five switches print as digits in the order of the struct, so 01101 is
        // portrait with pictures, customer and footer but no delivery.
        EXPECT_EQ(p.firstCapacity, c.c1) << c.landscape << c.images << c.customer << c.delivery << c.footer;
        EXPECT_EQ(p.laterCapacity, c.c2) << c.landscape << c.images << c.customer << c.delivery << c.footer;
    }
}

TEST(SalesOrderPagingTest, LinesAreCutByTheBudgets)
{
    const SalesOrderPrintOptions defaults;
    // 20 lines fill the first page with 7 and the second with 12, which leaves 1 for the third.
    EXPECT_EQ(SalesOrderPaging::of(defaults, OrderType::salesOrder, 20).rowsPerPage, (std::vector<int>{7, 12, 1}));
    // A page filled exactly does not open an empty one after it.
    EXPECT_EQ(SalesOrderPaging::of(defaults, OrderType::salesOrder, 7).rowsPerPage, (std::vector<int>{7}));
    // No lines still give one page with zero rows, because the header and totals have to be
    // printed somewhere.
    EXPECT_EQ(SalesOrderPaging::of(defaults, OrderType::salesOrder, 0).rowsPerPage, (std::vector<int>{0}));
    // Blocks measured taller than their allowances take rows: 100 points more on
    // the first page cost it two rows; 35 more on every page, one row each.
    EXPECT_EQ(SalesOrderPaging::of(defaults, OrderType::salesOrder, 20, 100).rowsPerPage, (std::vector<int>{5, 12, 3}));
    // The fifth argument counts against every page, the fourth against the first page alone, so
    // here the later budget drops too: 6 + 11 + 3 = 20.
    EXPECT_EQ(SalesOrderPaging::of(defaults, OrderType::salesOrder, 20, 0, 35).rowsPerPage, (std::vector<int>{6, 11, 3}));
    // An oversized first block brings the budget down to 0, not below it, and all the rows move
    // on: 0 + 12 + 8.
    EXPECT_EQ(SalesOrderPaging::of(defaults, OrderType::salesOrder, 20, 400).rowsPerPage, (std::vector<int>{0, 12, 8}));

    SalesOrderPrintOptions landscape;
    landscape.pageOrientation = QStringLiteral("landscape");
    const auto delivery = SalesOrderPaging::of(landscape, OrderType::deliveryOrder, 3);
    EXPECT_EQ(delivery.rowsPerPage, (std::vector<int>{0, 3}));
    // Pages are counted from 0 here, so 1 is the second sheet, the first one that has rows.
    EXPECT_EQ(delivery.tableStartPage(), 1);
    // With no rows to place, the zero budget of the first page does not push a second page out.
    EXPECT_EQ(SalesOrderPaging::of(landscape, OrderType::deliveryOrder, 0).rowsPerPage, (std::vector<int>{0}));

    // All ten delivery switches off: no block and nothing reserved for it.
    SalesOrderPrintOptions off;
    off.showAddress1 = off.showAddress2 = off.showPhoneNumber1 = off.showPhoneNumber2 = false;
    off.showTimeOrderTaken = off.showTimeToReceive = off.showCustomizationDetails = false;
    off.showDeliveryNotes = off.showAttentions = off.showNumberOfBags = false;
    const auto none = SalesOrderPaging::of(off, OrderType::deliveryOrder, 3);
    EXPECT_FALSE(none.deliveryBlock);
    // The same 7 rows a plain sales order gets, against 3 when the delivery block is printed.
    EXPECT_EQ(none.firstCapacity, 7);
}

// The same 7, 12 and 1 split as in the paging test, now seen in the real PDF. Each line is worth
// $10, which gives the total of $200.00.
TEST_F(SalesOrderDocumentTest, TwentyPortraitLinesRunOverThreePages)
{
    const QByteArray pdf = build(test::saleRequest(OrderType::salesOrder, 20));
    ASSERT_EQ(pages(pdf), 3);
    const QString first = pageText(pdf, 1), second = pageText(pdf, 2), third = pageText(pdf, 3);
    EXPECT_TRUE(first.contains(QStringLiteral("Continued on next page... (1 of 3)"))) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Continued on next page... (2 of 3)")));
    EXPECT_FALSE(third.contains(QStringLiteral("Continued")));
    EXPECT_TRUE(first.contains(QStringLiteral("Qty")));
    // The column titles are printed once, above the first rows, and are not repeated on the pages
    // that continue the table.
    EXPECT_FALSE(second.contains(QStringLiteral("Qty")));
    EXPECT_FALSE(third.contains(QStringLiteral("Qty")));
    // Checks both sides of the page break. The numbers are picked with care, since contains() also
    // matches prefixes: looking for "Item 2" would be satisfied by "Item 20".
    EXPECT_TRUE(first.contains(QStringLiteral("Item 7")) && !first.contains(QStringLiteral("Item 8")));
    EXPECT_TRUE(second.contains(QStringLiteral("Item 19")) && !second.contains(QStringLiteral("Item 20")));
    EXPECT_TRUE(third.contains(QStringLiteral("Item 20")));
    EXPECT_TRUE(third.contains(QStringLiteral("Total: $200.00")));
    EXPECT_TRUE(third.contains(QStringLiteral("from zibbo")));
    EXPECT_EQ(pages(build(test::saleRequest(OrderType::salesOrder, 7))), 1);
}

// The sale of 20.515: its lines' totals (with their taxes) add up to the
// printed total, and the form carries the number the till gave the sale.
TEST_F(SalesOrderDocumentTest, TheLinesAddUpToTheTotalUnderTheSalesNumber)
{
    SalesOrderPrintRequest r = test::saleRequest(OrderType::posOrder, 0);
    r.invoice.historicalTaxPercentage = 10;
    // Tea is 12.50 less its 10% discount, 11.25; Cake is 2 x 3.70 = 7.40 without one. The fourth
    // argument of saleLine is the discount percentage.
    r.invoice.lines = {test::saleLine(QStringLiteral("Tea"), 12.50, 1, 10), test::saleLine(QStringLiteral("Cake"), 3.70, 2)};
    r.invoice.total = 20.52;
    r.invoice.orderNumber = QStringLiteral("S01-004");
    const QString text = pageText(build(r), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("#S01-004"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("$12.38")));  // 11.25 + 1.125 of tax, each rounded
    EXPECT_TRUE(text.contains(QStringLiteral("$8.14")));   // 7.40 + 0.74
    // The tax is summed before it is rounded: 1.125 + 0.74 = 1.865, shown as 1.87. The printed
    // lines still meet the total: 12.38 + 8.14 = 20.52.
    EXPECT_TRUE(text.contains(QStringLiteral("Tax (10%): $1.87")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total: $20.52")));
}

// The delivery block uses up the first landscape page, so three lines take two pages: details
// first, then the table with its titles.
TEST_F(SalesOrderDocumentTest, LandscapeDeliveryOrderStartsItsTableOnPageTwo)
{
    SalesOrderPrintRequest r = test::saleRequest(OrderType::deliveryOrder, 3);
    r.options.pageOrientation = QStringLiteral("landscape");
    r.address1 = QStringLiteral("Hamra street 12");
    r.barcode = QStringLiteral("DO-42");
    const QByteArray pdf = build(r);
    ASSERT_EQ(pages(pdf), 2);
    const QString first = pageText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("DELIVERY DETAILS")));
    EXPECT_TRUE(first.contains(QStringLiteral("Address 1: Hamra street 12")));
    EXPECT_FALSE(first.contains(QStringLiteral("Qty")));
    EXPECT_TRUE(pageText(pdf, 2).contains(QStringLiteral("Qty")));

    // The same request without lines: no table is drawn, so there is no second page, and the
    // totals share the page with the delivery details.
    r.invoice.lines.clear();
    const QByteArray empty = build(r);
    EXPECT_EQ(pages(empty), 1);
    EXPECT_FALSE(pageText(empty, 1).contains(QStringLiteral("Qty")));
    EXPECT_TRUE(pageText(empty, 1).contains(QStringLiteral("Total:")));
}

// One variation on a sales order of three lines: shape edits the request before it is built, then
// the page text must hold every string in present and none in absent.
struct TotalsCase {
    const char* name;
    std::function<void(SalesOrderPrintRequest&)> shape;
    bool showTaxes;
    QStringList present;
    QStringList absent;
};

TEST_F(SalesOrderDocumentTest, TotalsAndPrices)
{
    auto lines = [](SalesOrderPrintRequest& r, std::vector<InvoiceLine> l) { r.invoice.lines = std::move(l); };
    const TotalsCase cases[] = {
        {"order discount on the discounted lines",
         [&](SalesOrderPrintRequest& r) {
             // A is 100 less 20% = 80, and B stays at 100. The order's 10% is taken from the
             // discounted 180, not from 200, so it is 18 and the total is 162.
             lines(r, {test::saleLine("A", 100, 1, 20), test::saleLine("B", 100, 1)});
             r.invoice.orderDiscountPercent = 10;
         },
         true, {"Subtotal: $200.00", "Item Discount: -$20.00", "Order Discount: -$18.00", "Total: $162.00"}, {}},
        {"taxes hidden, prices without tax",
         [&](SalesOrderPrintRequest& r) {
             // 100 plus 10% tax makes 110. Hiding taxes drops the tax line, yet the amount stays
             // in the total.
             lines(r, {test::saleLine("A", 100, 1)});
             r.invoice.historicalTaxPercentage = 10;
             r.invoice.lines[0].taxes = 10;
         },
         false, {"$110.00", "Total: $110.00"}, {"Tax ("}},
        {"tax included",
         [&](SalesOrderPrintRequest& r) {
             // The tax is taken out of the price, not added to it: 111 / 1.11 = 100, so 11 of it
             // is tax and the total remains 111.
             lines(r, {test::saleLine("A", 111, 1)});
             r.invoice.historicalTaxPercentage = 11;
             r.invoice.historicalTaxIncluded = true;
             r.invoice.lines[0].historicalTaxIncluded = true;
         },
         true, {"Tax (11%): $11.00", "Total: $111.00"}, {}},
        {"paid sales order",
         [&](SalesOrderPrintRequest& r) {
             r.invoice.total = r.invoice.amountPaid = 30;
             r.invoice.paymentStatus = PaymentStatus::paid;
         },
         true, {"Paid: $30.00", "PAID"}, {"Balance:"}},
        {"paid in parts whose sum misses the total by a rounding crumb",
         [&](SalesOrderPrintRequest& r) {
             // Paid is 30.299999999 against a total of 30.30. A plain comparison would find a
             // balance due and print "Balance: $0.00" on a paid order.
             r.invoice.total = 30.3;
             r.invoice.amountPaid = 10.1 + 20.2 - 1e-9;
             r.invoice.paymentStatus = PaymentStatus::paid;
         },
         true, {"Paid: $30.30"}, {"Balance:"}},
        {"unpaid sales order",
         [&](SalesOrderPrintRequest& r) { r.invoice.total = 30; },
         true, {"Paid: $0.00", "Balance: $30.00", "UNPAID"}, {}},
        // A return's rest not handed back settled what the sale still owed: it was credited.
        {"credit note on an unpaid invoice",
         [&](SalesOrderPrintRequest& r) {
             r.invoice.orderType = OrderType::creditNote;
             r.invoice.total = 30;
         },
         true, {"Credited: $30.00", "Paid back: $0.00", "Set against balance: $30.00"}, {"Refunded:"}},
        {"return refunded in full",
         [&](SalesOrderPrintRequest& r) {
             // The whole 30 was handed back, so nothing is left to set against a balance and the
             // heading amount reads as refunded, not credited.
             r.invoice.orderType = OrderType::salesReturn;
             r.invoice.total = r.invoice.amountPaid = 30;
             r.invoice.paymentStatus = PaymentStatus::paid;
         },
         true, {"Refunded: $30.00", "Paid back: $30.00"}, {"Credited:", "Set against balance:"}},
        {"POS order", [&](SalesOrderPrintRequest& r) { r.invoice.orderType = OrderType::posOrder; r.invoice.total = 30; },
         true, {"POS Receipt"}, {"Paid:", "Balance:"}},
        {"quotation", [&](SalesOrderPrintRequest& r) { r.invoice.orderType = OrderType::quotation; r.invoice.total = 30; },
         true, {"Quotation"}, {"Paid:", "Balance:"}},
    };
    for (const TotalsCase& c : cases) {
        // The switch lives in the shared settings, not in the request, so it is set for every
        // case; otherwise a case would inherit the one before it.
        MoneySettings::update([&](MoneySettings& m) { m.showTaxes = c.showTaxes; });
        SalesOrderPrintRequest r = test::saleRequest(OrderType::salesOrder, 3);
        c.shape(r);
        const QString text = pageText(build(r), 1);
        for (const QString& s : c.present) EXPECT_TRUE(text.contains(s)) << c.name << ": " << s.toStdString() << "\n" << text.toStdString();
        for (const QString& s : c.absent) EXPECT_FALSE(text.contains(s)) << c.name << ": " << s.toStdString();
    }
}

// The document follows the currency stored with the sale, not the current main currency, so no
// dollar sign may appear anywhere on it.
TEST_F(SalesOrderDocumentTest, ALbpDocumentKeepsItsCurrencyAfterASwitchToUsd)
{
    MoneySettings::update([](MoneySettings& m) { m.mainCurrency = QStringLiteral("USD"); });
    SalesOrderPrintRequest r = test::saleRequest(OrderType::salesOrder, 0);
    r.invoice.historicalMainCurrency = QStringLiteral("LBP");
    r.invoice.historicalExchangeRate = 89500;
    // LBP amounts are shown in whole thousands: 402,750 reads as 403,000, and the total of 2 x
    // 402,750 = 805,500 reads as 806,000.
    r.invoice.lines = {test::saleLine("Tea", 402750, 2)};
    r.invoice.total = 805500;
    const QString text = pageText(build(r), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("403,000 LBP"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Total: 806,000 LBP")));
    EXPECT_FALSE(text.contains(QLatin1Char('$')));
}

// Rows keep their fixed height: what does not fit on one line is set smaller
// (amounts, barcodes) or cut (names), never broken over the next row.
TEST_F(SalesOrderDocumentTest, LongCellsStayWholeOnTheirRow)
{
    // A null name stands for the long name defined below; the other cases test wide amounts and a
    // long barcode.
    struct Case {
        const char* name;
        double price;
        qint64 quantity;
        const char* barcode;
        QStringList onOneLine;  // the row's cells, whole on its middle line
    };
    const QString longName = QStringLiteral("Family pack of roasted pistachios, salted, with lemon, in a gift tin");
    const std::vector<Case> cases = {
        {"Tea", 4500000, 10, "B0001", {QStringLiteral("B0001"), QStringLiteral("4,500,000 LBP"), QStringLiteral("45,000,000 LBP")}},
        {"Rice", 1250000, 1, "6291041500213000417", {QStringLiteral("6291041500213000417"), QStringLiteral("1,250,000 LBP")}},
        {nullptr, 1000, 3, "B0003", {QStringLiteral("B0003"), QStringLiteral("3,000 LBP")}},
    };
    SalesOrderPrintRequest r = test::saleRequest(OrderType::salesOrder, 0);
    r.options.showProductBarcodes = true;
    r.invoice.historicalMainCurrency = QStringLiteral("LBP");
    for (const Case& c : cases) {
        r.invoice.lines.push_back(
            test::saleLine(c.name ? QString::fromUtf8(c.name) : longName, c.price, c.quantity, 0, QString::fromUtf8(c.barcode)));
    }
    const QByteArray pdf = build(r);
    ASSERT_EQ(pages(pdf), 1);
    const QStringList lines = pageText(pdf, 1).split(QLatin1Char('\n'));
    for (const Case& c : cases) {
        // One single text line has to hold every cell of the case. A cell broken over two lines
        // would leave its parts on different ones, and no line would match.
        const bool held = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return std::all_of(c.onOneLine.begin(), c.onOneLine.end(), [&](const QString& t) { return line.contains(t); });
        });
        EXPECT_TRUE(held) << c.onOneLine.join(QStringLiteral(" | ")).toStdString() << "\n"
                          << lines.join(QLatin1Char('\n')).toStdString();
    }
    // The long name is cut with an ellipsis rather than running into the next row.
    const QString text = lines.join(QLatin1Char('\n'));
    // U+2026 is the ellipsis character. The end of the name, "gift tin", must be gone along with
    // the rest that did not fit.
    EXPECT_TRUE(text.contains(QChar(0x2026)));
    EXPECT_FALSE(text.contains(QStringLiteral("gift tin")));
}

// Where pdftotext finds each word: page (from 1), text and its box.
struct PlacedWord {
    int page = 0;
    QString text;
    QRectF box;
};

// Lists the words in the order pdftotext writes them. Coordinates are in points from the top left
// corner with y growing downward, so a larger bottom() lies lower on the sheet.
std::vector<PlacedWord> placedWords(const QByteArray& pdf)
{
    const QString html = test::popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("%IN%"), QStringLiteral("-")}, pdf);
    // Matches either the start of a page or a whole word with its box. A page match captures
    // nothing and just moves the counter, so the words after the first one get page 1.
    static const QRegularExpression token(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PlacedWord> words;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        words.push_back({page, m.captured(5), QRectF(topLeft, QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// Blocks taller than their fixed allowances (a delivery order with every
// detail filled in, a long name) push rows to the next page: nothing runs
// under the footer or off the bottom of the sheet.
TEST_F(SalesOrderDocumentTest, TallBlocksPushRowsOnRatherThanOffThePage)
{
    SalesOrderPrintRequest r = test::saleRequest(OrderType::deliveryOrder, 3);
    r.options.customFooterText = QStringLiteral("Thank you for shopping with us");
    r.invoice.customer.name = QStringLiteral("Mohammad Abdel Rahman Al Khatib, for the northern branches of the company");
    r.invoice.customer.position = QStringLiteral("Head of purchasing");
    r.companyName = QStringLiteral("Cedar Market, Bakery and Roastery of Hamra, Beirut");
    r.logoBytes = test::pngOf(QColor(0x2E, 0x7D, 0x32), 120);
    r.address1 = QStringLiteral("Building 4, Hamra street, near the old cinema, second floor, door on the left, Beirut");
    r.address2 = QStringLiteral("The shop downstairs, ask for Sami");
    r.phoneNumber2 = QStringLiteral("+961 70 333 444");
    r.timeToReceive = QStringLiteral("Tomorrow before 6 PM");
    r.customizationDetails = QStringLiteral("Gift wrapping");
    r.notes = QStringLiteral("Call before coming, the bell does not work\nLeave it with the concierge");
    r.attentions = QStringLiteral("Fragile, Keep upright");
    r.numberOfBags = 3;
    r.invoice.total = 30;
    const QByteArray pdf = build(r);
    const std::vector<PlacedWord> words = placedWords(pdf);
    ASSERT_FALSE(words.empty());
    const int last = pages(pdf);
    // The lowest point a word may reach: the sheet's height less its margin, with one point of
    // tolerance.
    const double bottom = SalesOrderLayout::kA4Height - SalesOrderLayout::kMargin + 1;
    // Starts at the lower limit, so the total is still held above the margin if no footer word is
    // recognised.
    double footerTop = bottom;
    double totalBottom = 0;
    QStringList seen;
    for (const PlacedWord& w : words) {
        EXPECT_LE(w.box.bottom(), bottom) << "page " << w.page << ": " << w.text.toStdString();
        if (w.page != last) continue;
        // "Thank" opens the custom footer text and "zibbo" ends the standard line; the higher of
        // the two marks where the footer begins.
        if (w.text == QLatin1String("zibbo") || w.text == QLatin1String("Thank")) footerTop = std::min(footerTop, w.box.top());
        if (w.text == QLatin1String("Total:")) totalBottom = w.box.bottom();
    }
    for (const PlacedWord& w : words) seen << w.text;
    // Shows that "Total:" was found on the last page. Without this, the starting value of 0 would
    // pass the comparison with the footer.
    EXPECT_GT(totalBottom, 0);
    EXPECT_LT(totalBottom, footerTop);
    // At least once rather than exactly once, because bare digits also turn up in other cells. The
    // exact count of "Item" below is what shows that no row was lost or printed twice.
    for (const char* item : {"1", "2", "3"}) EXPECT_GE(seen.count(QString::fromUtf8(item)), 1) << item;
    EXPECT_EQ(seen.count(QStringLiteral("Item")), 3);
}

// Delivery notes longer than the first page holds go on onto the next pages:
// every word of them is printed once, in order, none below the sheet's
// margin, and the rows and the total follow them.
TEST_F(SalesOrderDocumentTest, DeliveryNotesLongerThanAPageGoOnToTheNext)
{
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        SalesOrderPrintRequest r = test::saleRequest(OrderType::deliveryOrder, 3);
        if (landscape) r.options.pageOrientation = QStringLiteral("landscape");
        r.address1 = QStringLiteral("Building 4, Hamra street, Beirut");
        QStringList noteWords;
        // Gives "n0001" to "n0900": numbered words of equal length, so a lost, repeated or
        // misplaced one can be named.
        for (int i = 1; i <= 900; ++i) noteWords << QStringLiteral("n%1").arg(i, 4, 10, QLatin1Char('0'));
        r.notes = noteWords.join(QLatin1Char(' '));
        r.attentions = QStringLiteral("Fragile");
        r.invoice.total = 30;
        const QByteArray pdf = build(r);
        const std::vector<PlacedWord> words = placedWords(pdf);
        ASSERT_FALSE(words.empty());
        // Turned on its side, the sheet is as high as A4 is wide.
        const double height = landscape ? SalesOrderLayout::kA4Width : SalesOrderLayout::kA4Height;
        const double bottom = height - SalesOrderLayout::kMargin + 1;
        QStringList printedNotes, seen;
        int lastNotePage = 0;
        for (const PlacedWord& w : words) {
            EXPECT_LE(w.box.bottom(), bottom) << "page " << w.page << ": " << w.text.toStdString();
            seen << w.text;
            // Picks the note words out by their form, an n and five characters in all. A word
            // split at a line end would not match and would show up in the count.
            if (w.text.startsWith(QLatin1Char('n')) && w.text.size() == 5) {
                printedNotes << w.text;
                lastNotePage = w.page;
            }
        }
        EXPECT_EQ(printedNotes.size(), noteWords.size());
        // The count above is an EXPECT, so this loop still runs when it differs, and the smaller
        // size keeps the index in range of both lists.
        for (qsizetype i = 0; i < std::min(printedNotes.size(), noteWords.size()); ++i) {
            // Stops at the first difference, since one lost word shifts all that follow and would
            // report each of them.
            ASSERT_EQ(printedNotes[i], noteWords[i]) << "the notes whole and in order, from word " << i;
        }
        EXPECT_GE(lastNotePage, 2);
        EXPECT_TRUE(seen.contains(QStringLiteral("Fragile"))) << "the details after the notes";
        EXPECT_EQ(seen.count(QStringLiteral("Item")), 3);
        EXPECT_TRUE(seen.contains(QStringLiteral("Total:")));
    }
}

// A price with more places than the currency's shows them, so a line reads
// as it multiplies (3 x $2.125 = $6.38, not 3 x $2.13); a whole-cent price stays.
TEST_F(SalesOrderDocumentTest, APriceWithMorePlacesThanTheCurrencyShowsThem)
{
    SalesOrderPrintRequest r = test::saleRequest(OrderType::salesOrder, 0);
    // 2.125 x 3 = 6.375, shown as 6.38. The unit price keeps its third place while the line total
    // is rounded to cents.
    r.invoice.lines = {test::saleLine("Tea", 2.125, 3), test::saleLine("Gum", 1.5, 2)};
    const QString text = pageText(build(r), 1);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("3\\s+\\$2\\.125\\s")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\$6\\.38")))) << text.toStdString();
    // The space after the price is part of the pattern, so "$1.500" would not match: no extra
    // place is shown where none is needed.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("2\\s+\\$1\\.50\\s")))) << text.toStdString();
}

// Line discounts and the tax rate read with their places, as the till shows them.
TEST_F(SalesOrderDocumentTest, PercentagesKeepTheirPlaces)
{
    SalesOrderPrintRequest r = test::saleRequest(OrderType::salesOrder, 0);
    r.invoice.historicalTaxPercentage = 11.5;
    // Covers a half, a quarter, a third without end (33.333... is cut to 33.33) and a whole
    // number, which has to read "100%" without places.
    r.invoice.lines = {test::saleLine("Tea", 10, 1, 12.5), test::saleLine("Gum", 10, 1, 0.25),
                       test::saleLine("Jam", 10, 1, 100.0 / 3.0), test::saleLine("Oil", 10, 1, 100)};
    const QString text = pageText(build(r), 1);
    for (const char* shown : {"12.5%", "0.25%", "33.33%", "100%", "Tax (11.5%)"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
    // What 12.5% would read as if it were rounded to a whole number.
    EXPECT_FALSE(text.contains(QStringLiteral("13%"))) << text.toStdString();
}

// An order code the bars cannot carry prints as text under the number.
TEST_F(SalesOrderDocumentTest, AnOrderCodeWithoutBarsStillPrintsTheDocument)
{
    SalesOrderPrintRequest r = test::saleRequest(OrderType::salesOrder, 1);
    r.barcode = QStringLiteral("طلب-7");
    // Does not go through build(), because an error from the worker is thrown again by result(),
    // and that call has to stand inside EXPECT_NO_THROW.
    QFuture<QByteArray> f = SalesOrderPrintService::buildSalesOrderPdf(r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 60000));
    QByteArray pdf;
    EXPECT_NO_THROW(pdf = f.result());
    EXPECT_TRUE(pageText(pdf, 1).contains(QStringLiteral("Total:")));
}

TEST_F(SalesOrderDocumentTest, ProductsAreMatchedByBarcodeElseByName)
{
    std::vector<Product> catalogue(2);
    catalogue[0].name = QStringLiteral("Tea");
    catalogue[0].barcode = QStringLiteral("111");
    catalogue[1].name = QStringLiteral("Coffee");
    // The barcode decides even though the name "x" matches nothing. The result points into the
    // caller's catalogue, so it is valid for as long as that vector is left unchanged.
    EXPECT_EQ(SalesOrderPrintService::findFullProduct(catalogue, test::saleLine("x", 1, 1, 0, QStringLiteral("111"))),
              &catalogue[0]);
    // Without a barcode the name is compared regardless of case.
    EXPECT_EQ(SalesOrderPrintService::findFullProduct(catalogue, test::saleLine("COFFEE", 1, 1)), &catalogue[1]);
    // A barcode the catalogue lacks finds nothing, even when the name is known.
    EXPECT_EQ(SalesOrderPrintService::findFullProduct(catalogue, test::saleLine("Tea", 1, 1, 0, QStringLiteral("999"))),
              nullptr);
}

TEST_F(SalesOrderDocumentTest, PrintingAnswersWhetherTheDialogTookTheJob)
{
    const SalesOrderPrintRequest r = test::saleRequest(OrderType::salesOrder, 2);
    // An empty answer from the handler means the dialog was cancelled: the future ends with false
    // and does not fail.
    PdfPrintDialog::setHandler([](const QString&, const QSizeF&) { return std::nullopt; });
    QFuture<bool> cancelled = SalesOrderPrintService::printSalesOrder(r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled.isFinished(); }, 60000));
    EXPECT_FALSE(cancelled.result());

    const QString out = dir_.filePath(QStringLiteral("printed.pdf"));
    // The path is captured by value, so the handler does not depend on the local variable when it
    // is called from the event loop.
    PdfPrintDialog::setHandler([out](const QString& job, const QSizeF& page) {
        EXPECT_EQ(job, QStringLiteral("Document"));
        // The page size is in points: 210 mm / 25.4 x 72 = 595.28, the width of upright A4.
        EXPECT_NEAR(page.width(), 595.28, 0.01);
        // A choice with a file path writes the PDF there, which is how the job is read back below
        // without a printer.
        return std::optional<PdfPrintDialog::Choice>(PdfPrintDialog::Choice{{}, out});
    });
    QFuture<bool> printed = SalesOrderPrintService::printSalesOrder(r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed.isFinished(); }, 60000));
    EXPECT_TRUE(printed.result());
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(test::pdfText(file.readAll()).contains(QStringLiteral("Item 2")));
}

TEST_F(SalesOrderDocumentTest, SavedAsPdfInTheFolder)
{
    // The clock is fixed because its milliseconds end the file name, which can then be compared as
    // a whole: sales_order_42_1741035909123.pdf.
    SalesOrderPrintService::setClockForTesting([] { return QDateTime::fromMSecsSinceEpoch(1741035909123); });
    QFuture<SavedDocument> saved = SalesOrderPrintService::saveSalesOrderAsPdf(test::saleRequest(OrderType::salesOrder, 2),
                                                                              dir_.filePath(QStringLiteral("docs")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 60000));
    // The clock is static like the print handler, but TearDown does not reset it, so it is handed
    // back here.
    SalesOrderPrintService::setClockForTesting({});
    EXPECT_EQ(saved.result().fileName, QStringLiteral("sales_order_42_1741035909123.pdf"));
    EXPECT_TRUE(QFile::exists(saved.result().path));
}

// Right-to-left names, address and digits together with Latin text, in both orientations. The
// assertion covers the embedded font; the layout itself is written out as pictures to be looked
// at.
TEST_F(SalesOrderDocumentTest, ArabicNamesBothWaysForReview)
{
    for (const bool landscape : {false, true}) {
        SalesOrderPrintRequest r = test::saleRequest(OrderType::deliveryOrder, 3);
        r.options.pageOrientation = landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
        r.options.showProductBarcodes = true;
        r.options.customFooterText = QStringLiteral("Thank you for shopping with us");
        r.companyName = QStringLiteral("متجر الأرز");
        r.invoice.customer.name = QStringLiteral("رامي حداد");
        r.invoice.customer.email = QStringLiteral("rami@example.com");
        r.invoice.lines[0].product.name = QStringLiteral("شاي أخضر");
        // With $10 lines the second comes to 8.50, which gives the total of 28.50 set below; 10 of
        // it is paid, so 18.50 remains open.
        r.invoice.lines[1].discountPercent = 15;
        r.invoice.total = 28.5;
        r.invoice.amountPaid = 10;
        r.invoice.paymentStatus = PaymentStatus::partiallyPaid;
        r.address1 = QStringLiteral("شارع الحمرا ١٢، بيروت");
        r.barcode = QStringLiteral("DO-00042");
        r.numberOfBags = 2;
        r.logoBytes = test::pngOf(QColor(0x2E, 0x7D, 0x32), 120);
        const QByteArray pdf = build(r);
        // The Arabic font must be embedded in the PDF, which shows that the text was set with the
        // font supplied for it.
        EXPECT_TRUE(test::pdfFonts(pdf).contains(QStringLiteral("NotoSansArabic")));
        test::pdfToPngForReview(pdf, landscape ? QStringLiteral("a4_landscape_arabic") : QStringLiteral("a4_portrait_arabic"), 80);
        lastPageForReview(pdf, landscape ? QStringLiteral("a4_landscape_arabic_last") : QStringLiteral("a4_portrait_arabic_last"));
    }
}

}  // namespace
}  // namespace orvo

