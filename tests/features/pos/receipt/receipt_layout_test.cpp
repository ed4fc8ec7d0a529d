/*
 * Builds receipts in memory, prints or saves them, and reads the text, fonts, page sizes and
 * pixels back from the result. The input is the shared sample receipt, a cart turned into a
 * receipt by CheckoutReceipt, or a stored invoice turned into one by StoredReceipt. The sample has
 * a net total of 12.00 at 10 % tax, which is where figures such as 13.20 and 10.91 come from.
 * Expected dates rest on test::receiptNow(), 7 March 2025 at 21:05. The font directory and the
 * signed-in user are shared by the whole process, so the first is set before each test and the
 * second is ended by the test that begins it.
 */
#include "app/core/user_session.h"
#include "app/features/pos/services/checkout_receipt.h"
#include "app/features/pos/services/receipt_layout.h"
#include "app/features/pos/services/stored_receipt.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/pdf_document.h"
#include "tests/features/pos/receipt/receipt_test_data.h"

#include <QFile>
#include <QMarginsF>
#include <QImage>
#include <QRegularExpression>
#include <QtMath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace orvo {
namespace {

class ReceiptLayoutTest : public ::testing::Test {
protected:
    // Needed before anything is drawn; the Arabic test looks for one of these fonts by name in the
    // finished PDF.
    void SetUp() override { PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR)); }
};

TEST_F(ReceiptLayoutTest, SizesAndCallerFlagsDecideTheOptionalLines)
{
    // The two flags are what the caller asks for, the last four fields what must be printed. The
    // minimal size wins over the flags: both are true in its row, yet neither phone nor count
    // appears. The server line and the second currency follow the size alone, so they stay on the
    // medium receipt with both flags off.
    struct Case {
        ReceiptSize size;
        bool phoneFlag;
        bool countFlag;
        bool servedBy, phone, count, secondary;
    } cases[] = {
        {ReceiptSize::large, true, true, true, true, true, true},
        {ReceiptSize::medium, true, true, true, true, true, true},
        {ReceiptSize::medium, false, false, true, false, false, true},
        {ReceiptSize::minimal, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        Receipt r = test::sampleReceipt(c.size);
        r.showCustomerPhoneOnReceipt = c.phoneFlag;
        r.showProductItemCountOnReceipt = c.countFlag;
        const QString text = test::printedText(r);
        const std::string name = receiptSizeName(c.size).toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Served by Rima")), c.servedBy) << name;
        EXPECT_EQ(text.contains(QStringLiteral("Phone: +961 3 123456")), c.phone) << name;
        EXPECT_EQ(text.contains(QStringLiteral("2 Products - 3 Items")), c.count) << name;
        EXPECT_EQ(text.contains(QStringLiteral("LBP")), c.secondary) << name;
        // These lines belong to each size, whatever the flags say. The time here has 24 hours and
        // seconds, unlike the "9:05 PM" form of ReceiptFormat::dateTime.
        EXPECT_TRUE(text.contains(QStringLiteral("Customer: Nadim"))) << name;
        EXPECT_TRUE(text.contains(QStringLiteral("1042"))) << name;
        EXPECT_TRUE(text.contains(QStringLiteral("by zibbo"))) << name;
        EXPECT_TRUE(text.contains(QStringLiteral("03/07/2025 21:05:09"))) << name;
    }
}

TEST_F(ReceiptLayoutTest, AnEmptyServerNameStillPrintsServedBy)
{
    Receipt r = test::sampleReceipt();
    // Only the name goes; an empty value must not be taken as a wish to hide the line.
    r.serverName.clear();
    EXPECT_TRUE(test::printedText(r).contains(QStringLiteral("Served by")));
}

// Longer than a 3000 mm page: the printer gets one page as long as the
// receipt (no second page of blank roll after it), and the preview shows it
// all, down to the footer and the blank margin under it.
TEST_F(ReceiptLayoutTest, AReceiptLongerThanTheRollPageIsPrintedAndPreviewedWhole)
{
    Receipt r = test::sampleReceipt();
    r.items.clear();
    for (int i = 0; i < 200; ++i) r.items.push_back(test::receiptLine(QStringLiteral("Item %1").arg(i + 1), 1, 1.5));
    // The total is a field of its own that does not follow the items, so it is set to 200 * 1.50.
    r.total = 300;
    const QDateTime at = test::receiptNow();
    const QSizeF roll = ReceiptService::rollPageSize(r, at);
    // The receipt has to outgrow the normal page here, or the checks below would hold for an
    // ordinary page as well.
    EXPECT_GT(roll.height(), ReceiptService::kPageHeightPt);
    const QByteArray printed = ReceiptService::renderRollPdf(r, at);
    const QString info = test::pdfInfo(printed);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(test::pdfText(printed).contains(QStringLiteral("TOTAL"))) << "the total on the one page";

    const QImage preview = ReceiptService::renderRollImage(r, at, 1.0);
    ASSERT_FALSE(preview.isNull());
    // At scale 1.0 one point is one pixel. The height is rounded up so that a last fraction of a
    // point is not cut: a roll of 8600.2 points needs 8601 rows.
    EXPECT_EQ(preview.height(), qCeil(roll.height()));
    // The last drawn row is the footer's, the medium size's bottom padding under it.
    int lastInk = -1;
    // Goes up from the bottom row and stops at the first one with a dark pixel. Grays of 128 and
    // above do not count as ink, so the pale edges of smoothed text are ignored. The break leaves
    // only the inner loop; the test on lastInk in the outer condition ends the search.
    for (int y = preview.height() - 1; y >= 0 && lastInk < 0; --y) {
        for (int x = 0; x < preview.width(); ++x) {
            if (qGray(preview.pixel(x, y)) < 128) {
                lastInk = y;
                break;
            }
        }
    }
    // Rows count from 0, so this is the number of blank rows under the ink: with 1000 rows and the
    // last ink in row 985 it is 14, the least allowed.
    EXPECT_GE(preview.height() - 1 - lastInk, 14) << "content runs off the bottom of the preview";
}

// Longer than the longest page a print filter takes (200 inches): before,
// the page stopped there and what was past it went onto a second page as
// long, mostly blank roll. Now every line and the total print, the pages are
// 200 inches but the last, which is as long as what is left on it.
TEST_F(ReceiptLayoutTest, AReceiptLongerThanTheLongestPagePrintsWholeOverRollPages)
{
    Receipt r = test::sampleReceipt();
    r.items.clear();
    const int count = 700;
    for (int i = 0; i < count; ++i) r.items.push_back(test::receiptLine(QStringLiteral("Item %1").arg(i + 1), 1, 1.5));
    // 700 * 1.50, set by hand to match the lines.
    r.total = 1050;
    const QDateTime at = test::receiptNow();
    // The receipt is painted here only to be measured: the result is the length of all its content
    // at the roll's width, without margins and before any split into pages.
    const double whole = PdfDocument::measureHeight(ReceiptService::kPageWidthPt, QMarginsF(), [&](DocumentPainter& doc) {
        ReceiptLayout::paintPrinted(doc, r, at);
    });
    // Fatal on purpose: a receipt that fits on one longest page would say nothing about how pages
    // are split.
    ASSERT_GT(whole, ReceiptService::kLongestRollPt);
    const QByteArray printed = ReceiptService::renderRollPdf(r, at);
    // Given a page range, pdfinfo prints a size line for each page ("Page 1 size: ...") instead of
    // a single "Page size" line. The range ends at page 9; with more pages than that the
    // comparison of heights and page count below would fail.
    const QString info =
        test::popplerOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QStringLiteral("9"), QStringLiteral("%IN%")},
                            printed);
    const auto pageCount = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(info);
    ASSERT_TRUE(pageCount.hasMatch()) << info.toStdString();
    const int pages = pageCount.captured(1).toInt();
    EXPECT_GE(pages, 2);
    QList<double> heights;
    // Captures the second number, the height; the width is matched but not kept.
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+[\\d.]+ x ([\\d.]+) pts"));
    for (auto m = size.globalMatch(info); m.hasNext();) heights << m.next().captured(1).toDouble();
    ASSERT_EQ(heights.size(), pages) << info.toStdString();
    // Stops before the last page, which has a length of its own: with three pages only the first
    // two are compared.
    for (int i = 0; i + 1 < pages; ++i) EXPECT_EQ(heights[i], ReceiptService::kLongestRollPt);
    // The last page must be clearly shorter than a full one, at least a tenth, which shows it was
    // cut to its content.
    EXPECT_LT(heights.last(), ReceiptService::kLongestRollPt * 0.9) << "no blank roll after the end";
    // Together the pages must be at least as long as the content, or something was lost. They may
    // be longer, since a break between two lines can leave a gap at the foot of a page.
    EXPECT_GE(std::accumulate(heights.begin(), heights.end(), 0.0), whole);
    const QString text = test::pdfText(printed);
    // Misses are counted, so a lost page gives one failure and not hundreds. The word boundaries
    // in the pattern matter: without them "Item 1" would be found inside "Item 10" and a missing
    // first line would go unnoticed.
    int missing = 0;
    for (int i = 0; i < count; ++i)
        if (!text.contains(QRegularExpression(QStringLiteral("\\bItem %1\\b").arg(i + 1)))) ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(text.contains(QStringLiteral("by zibbo"))) << "down to the footer";
}

// An order code the bars cannot carry (a letter outside Latin-1, more than
// the symbol holds) prints as text: the receipt itself still prints.
TEST_F(ReceiptLayoutTest, AnOrderCodeWithoutBarsStillPrintsTheReceipt)
{
    // Arabic letters, 300 digits, and the euro sign, which looks Western but is U+20AC and so
    // outside Latin-1.
    for (const QString& code : {QStringLiteral("طلب-7"), QString(300, QLatin1Char('9')), QStringLiteral("€5")}) {
        Receipt r = test::sampleReceipt();
        r.barcode = code;
        QString printed;
        // The assignment sits inside the macro so that the text outlives it. If printing throws,
        // the failure is recorded and printed stays empty.
        EXPECT_NO_THROW(printed = test::printedText(r)) << code.size();
        EXPECT_TRUE(printed.contains(QStringLiteral("TOTAL"))) << code.size();
        QTemporaryDir dir;
        // Stays empty when the save throws, and the ASSERT after it then ends the test before the
        // path is read.
        std::optional<ReceiptService::SavedFile> saved;
        EXPECT_NO_THROW(saved = ReceiptService::saveReceiptAsPdf(r, QStringLiteral("57"), dir.path())) << code.size();
        ASSERT_TRUE(saved) << code.size();
        QFile file(saved->path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(test::pdfText(file.readAll()).contains(QStringLiteral("TOTAL:"))) << code.size();
    }
}

TEST_F(ReceiptLayoutTest, PaymentBlockFollowsTheOrderType)
{
    // An amount of zero prints no row, the same as a missing one: a sales order with 0.0 paid and
    // 12.0 remaining shows the remaining balance alone, one with 13.2 and 0.0 only the amount
    // paid. The till order and the quotation show neither row, although both carry 5.0 and 7.0.
    struct Case {
        const char* type;
        std::optional<double> paid;
        std::optional<double> remaining;
        bool paidRow, remainingRow;
    } cases[] = {
        {"posOrder", 5.0, 7.0, false, false},
        {"quotation", 5.0, 7.0, false, false},
        {"salesOrder", 0.0, 12.0, false, true},
        {"salesOrder", 13.2, 0.0, true, false},
        {"salesOrder", std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        Receipt r = test::sampleReceipt();
        r.orderType = QString::fromLatin1(c.type);
        r.amountPaid = c.paid;
        r.remainingBalance = c.remaining;
        const QString text = test::printedText(r);
        EXPECT_EQ(text.contains(QStringLiteral("Amount Paid")), c.paidRow) << c.type;
        EXPECT_EQ(text.contains(QStringLiteral("Remaining Balance")), c.remainingRow) << c.type;
        if (c.remainingRow) {
            EXPECT_TRUE(text.contains(QStringLiteral("$12.00")));
        }
    }
}

// A refund slip names its kind and what went back; a sale's keeps TOTAL and
// Amount Paid. A refund with a rest set against the balance was credited, not
// all refunded. The printed, the saved and the previewed receipt agree.
TEST_F(ReceiptLayoutTest, ARefundSlipSaysWhatItIs)
{
    // rest is the part not handed back but set against the balance. The sale in the last row has
    // one too, to show that a rest alone does not make a receipt a credit.
    struct Case {
        const char* type;
        const char* kind;  // empty: a sale
        double rest;
    } cases[] = {
        {"salesReturn", "RETURN", 3.2},
        {"creditNote", "CREDIT NOTE", 3.2},
        {"purchaseReturn", "PURCHASE RETURN", 3.2},
        {"salesReturn", "RETURN", 0.0},
        {"creditNote", "CREDIT NOTE", 0.0},
        {"salesOrder", "", 3.2},
    };
    for (const Case& c : cases) {
        // Rows can share a type and differ only in the rest, so the rest is added to each failure
        // message.
        SCOPED_TRACE(c.rest);
        Receipt r = test::sampleReceipt();
        r.orderType = QString::fromLatin1(c.type);
        r.receiptNumber = QStringLiteral("6677-R001");
        r.amountPaid = 10.0;
        r.remainingBalance = c.rest;
        // The first character of an empty string is its closing zero, so this is false only for
        // the sale.
        const bool refund = *c.kind != 0;
        // With 3.2 left over a refund must say CREDITED and not REFUNDED; with 0.0 it is the other
        // way round. A sale says neither.
        const bool credited = refund && c.rest > 0;
        const QString printed = test::printedText(r);
        QTemporaryDir folder;
        const auto file = ReceiptService::saveReceiptAsPdf(r, QStringLiteral("6677-R001"), folder.path());
        ASSERT_TRUE(file);
        QFile pdf(file->path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QString saved = test::pdfText(pdf.readAll());
        // The same checks run on the printed and on the saved text, so the two cannot drift apart.
        for (const QString& text : {printed, saved}) {
            EXPECT_TRUE(text.contains(QStringLiteral("6677-R001"))) << c.type;
            EXPECT_EQ(text.contains(QStringLiteral("REFUNDED")), refund && !credited) << c.type << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("CREDITED")), credited) << c.type << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("Paid back")), refund) << c.type;
            EXPECT_EQ(text.contains(QStringLiteral("Set against balance")), credited) << c.type;
            EXPECT_EQ(text.contains(QStringLiteral("TOTAL")), !refund) << c.type;
            EXPECT_EQ(text.contains(QStringLiteral("Amount Paid")), !refund) << c.type;
            if (refund) EXPECT_TRUE(text.contains(QLatin1String(c.kind))) << c.type;
        }
    }
}

TEST_F(ReceiptLayoutTest, TaxRowsAndTotalFollowTheTaxSettings)
{
    Receipt included = test::sampleReceipt();
    // The first argument makes prices include the tax, the second shows the tax rows. With the tax
    // included, 12.00 stays the total and the tax is taken out of it: 12.00 less 10.91 leaves
    // 1.09.
    included.money = test::usdMoney(true, true);
    const QString a = test::printedText(included);
    EXPECT_TRUE(a.contains(QStringLiteral("Subtotal (Tax Excluded)")));
    EXPECT_TRUE(a.contains(QStringLiteral("Tax (10.0%)")));
    EXPECT_TRUE(a.contains(QStringLiteral("TOTAL (Tax Included)")));
    EXPECT_TRUE(a.contains(QStringLiteral("$12.00")));  // the total is the net
    EXPECT_TRUE(a.contains(QStringLiteral("$10.91")));  // 12 / 1.1

    Receipt hidden = test::sampleReceipt();
    // With the tax rows hidden, the lines have to carry the tax themselves, or they would not add
    // up to the total: the latte's 9.00 prints as 9.90, and the other line's 3.00 with its tax
    // makes up the rest of 13.20.
    hidden.money = test::usdMoney(false, false);
    const QString b = test::printedText(hidden);
    EXPECT_FALSE(b.contains(QStringLiteral("Subtotal")));
    EXPECT_FALSE(b.contains(QStringLiteral("TOTAL (Tax Included)")));
    EXPECT_TRUE(b.contains(QStringLiteral("$13.20")));  // net plus tax
    EXPECT_TRUE(b.contains(QStringLiteral("$9.90")));   // the latte line with its tax
}

// The tax is the sum of the lines' rounded taxes (three lines of 1.25 at 10 %:
// 0.13 each, 0.39, where 10 % of 3.75 is 0.38): the receipt says it was
// rounded on each line, so its figures read as they add up; where both agree
// it says nothing.
TEST_F(ReceiptLayoutTest, ATaxRoundedOnEachLineSaysSo)
{
    Receipt apart = test::sampleReceipt();
    apart.items = {test::receiptLine(QStringLiteral("Tea"), 1, 1.25), test::receiptLine(QStringLiteral("Mint"), 1, 1.25),
                   test::receiptLine(QStringLiteral("Sage"), 1, 1.25)};
    // 3 * 1.25, the net before tax.
    apart.total = 3.75;
    const ReceiptFigures f = ReceiptFigures::of(apart);
    EXPECT_DOUBLE_EQ(f.tax, 0.39);
    // The flag is checked apart from the printed note, so a failure shows whether the figures or
    // the layout went wrong.
    EXPECT_TRUE(f.taxByLine);
    const QString printed = test::printedText(apart);
    EXPECT_TRUE(printed.contains(QStringLiteral("$0.39"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Tax rounded on each line"))) << printed.toStdString();

    // Here both ways agree: 9.00 and 3.00 are taxed 0.90 and 0.30, and 10 % of 12.00 is 1.20 as
    // well.
    const Receipt agreeing = test::sampleReceipt();
    EXPECT_FALSE(ReceiptFigures::of(agreeing).taxByLine);
    EXPECT_FALSE(test::printedText(agreeing).contains(QStringLiteral("rounded on each line")));
}

// A unit price with more places than the currency's shows them, so the
// line reads as the customer multiplies it; a whole-cent price stays as it was.
TEST_F(ReceiptLayoutTest, ALineReadsAsItMultiplies)
{
    // The amount is rounded after multiplying, not before: 3 * 1.335 = 4.005 prints as 4.01, and 3
    // * 1.3333 = 3.9999 as 4.00. Rounding the unit price to cents first would give 4.02 and 3.99.
    struct Case {
        double price;
        const char* unit;
        const char* amount;
    } cases[] = {
        {1.335, "$1.335", "$4.01"},
        {1.3333, "$1.3333", "$4.00"},
        {1.5, "$1.50", "$4.50"},
    };
    for (const Case& c : cases) {
        Receipt r = test::sampleReceipt();
        r.items = {test::receiptLine(QStringLiteral("Gum"), 3, c.price)};
        // With the tax rows shown, the line stays without tax. Hidden, they would put the tax into
        // the line, and 4.50 would read 4.95.
        r.money = test::usdMoney(false, true);
        const QString text = test::printedText(r);
        EXPECT_TRUE(text.contains(QStringLiteral("x %1 / unit").arg(QLatin1String(c.unit)))) << c.unit << "\n"
                                                                                             << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.amount))) << c.unit;
    }
    // Between two and four places: 1.335 keeps its three, 2.0 is filled up to two, and 0.123456 is
    // rounded to four.
    EXPECT_EQ(ReceiptFormat::unitMoney(test::usdMoney(), 1.335), QStringLiteral("$1.335"));
    EXPECT_EQ(ReceiptFormat::unitMoney(test::usdMoney(), 2.0), QStringLiteral("$2.00"));
    EXPECT_EQ(ReceiptFormat::unitMoney(test::usdMoney(), 0.123456), QStringLiteral("$0.1235"));
}

TEST_F(ReceiptLayoutTest, DatesAndTheScheduledBadge)
{
    const QDateTime now = test::receiptNow();
    EXPECT_EQ(ReceiptFormat::dateTime(now), QStringLiteral("03/07/2025 9:05 PM"));
    // The two hours a 12-hour clock gets wrong most easily: hour 0 is 12 AM and hour 12 is 12 PM,
    // not 0.
    EXPECT_EQ(ReceiptFormat::dateTime(QDateTime(QDate(2025, 3, 7), QTime(0, 5))), QStringLiteral("03/07/2025 12:05 AM"));
    EXPECT_EQ(ReceiptFormat::dateTime(QDateTime(QDate(2025, 3, 7), QTime(12, 0))), QStringLiteral("03/07/2025 12:00 PM"));
    // The scheduled time comes first, the present second. Forty days ahead neither Today nor
    // Tomorrow fits, so the month and day are written out.
    EXPECT_EQ(ReceiptFormat::scheduledTime(now, now.addSecs(-3600)), QStringLiteral("Today at 9:05 PM"));
    EXPECT_EQ(ReceiptFormat::scheduledTime(now.addDays(1), now), QStringLiteral("Tomorrow at 9:05 PM"));
    EXPECT_EQ(ReceiptFormat::scheduledTime(now, now.addDays(-40)), QStringLiteral("Mar 7 at 9:05 PM"));

    Receipt r = test::sampleReceipt();
    r.scheduledTime = now;
    // The badge is for a time still to come: one equal to the present does not count.
    EXPECT_FALSE(test::printedText(r, now).contains(QStringLiteral("SCHEDULED ORDER")));
    // One minute later is enough: 21:06:09 prints as 9:06 PM.
    r.scheduledTime = now.addSecs(60);
    const QString text = test::printedText(r, now);
    EXPECT_TRUE(text.contains(QStringLiteral("SCHEDULED ORDER")));
    EXPECT_TRUE(text.contains(QStringLiteral("Today at 9:06 PM")));
}

TEST_F(ReceiptLayoutTest, LinesShowOptionsDiscountsAndNotes)
{
    Receipt r = test::sampleReceipt();
    // The first line is worth 9.00, so 10 % gives the -$0.90 expected below.
    r.items[0].discountPercent = 10;
    r.items[0].notes = QStringLiteral("no sugar");
    // One option costs extra and one does not. A price of 0 must leave the name alone, without
    // "(+$0.00)".
    r.items[1].selectedAttributes = {{QStringLiteral("o1"), QStringLiteral("Butter"), 0.5},
                                     {QStringLiteral("o2"), QStringLiteral("Warm"), 0}};
    const QString text = test::printedText(r);
    EXPECT_TRUE(text.contains(QStringLiteral("(-10.0%)")));
    EXPECT_TRUE(text.contains(QStringLiteral(">> no sugar")));
    EXPECT_TRUE(text.contains(QStringLiteral("• Butter (+$0.50)")));
    // Text taken from a PDF may end the line after the word or go on with a space, so both are
    // accepted.
    EXPECT_TRUE(text.contains(QStringLiteral("• Warm\n")) || text.contains(QStringLiteral("• Warm ")));
    EXPECT_FALSE(text.contains(QStringLiteral("Warm (+")));
    EXPECT_TRUE(text.contains(QStringLiteral("2.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Item Discount")));
    EXPECT_TRUE(text.contains(QStringLiteral("-$0.90")));
}

// A stored document: 2 x 50.00 with 10 % off the line, 5 % off the order,
// 10 % tax added, stored total 94.05.
Invoice storedDocument(const QString& currency, double rate, double unitPrice, double total)
{
    Invoice doc;
    doc.id = 57;
    doc.date = test::receiptNow();
    doc.orderType = OrderType::salesOrder;
    // The historical fields hold the currency, rate and tax of the day the document was written. A
    // reprint has to use them and not today's settings.
    doc.historicalMainCurrency = currency;
    doc.historicalExchangeRate = rate;
    doc.historicalTaxPercentage = 10;
    // The tax goes on top, after both discounts: 2 * 50 = 100, less 10 % is 90, less 5 % is 85.50,
    // plus 10 % is 94.05.
    doc.historicalTaxIncluded = false;
    doc.orderDiscountPercent = 5;
    doc.total = total;
    doc.amountPaid = total;
    InvoiceLine line;
    line.product.id = QStringLiteral("p1");
    line.product.name = QStringLiteral("Desk lamp");
    line.product.price = 50;
    line.quantity = 2;
    // The line's price is in the document's currency, while the product's price above stays 50. An
    // LBP document therefore passes 4,475,000 here, which is 50 * 89,500.
    line.price = unitPrice;
    line.discountPercent = 10;
    doc.lines = {line};
    return doc;
}

TEST_F(ReceiptLayoutTest, AStoredDocumentReprintsWithItsOwnFigures)
{
    Receipt r = StoredReceipt::fromInvoice(storedDocument(QStringLiteral("USD"), 89500, 50, 94.05),
                                           {QStringLiteral("Cedar"), QStringLiteral("Rima")});
    // The receipt's total is the net after line discounts but before the order discount and the
    // tax: 100 - 10 = 90, not the stored 94.05.
    EXPECT_DOUBLE_EQ(r.total, 90.0);
    EXPECT_EQ(r.receiptNumber, QStringLiteral("57")) << "no till number: the id";
    // The same document with an order number, which then takes the place of the id.
    Invoice sale = storedDocument(QStringLiteral("USD"), 89500, 50, 94.05);
    sale.orderNumber = QStringLiteral("S01-004");
    EXPECT_EQ(StoredReceipt::fromInvoice(sale, {}).receiptNumber, QStringLiteral("S01-004"));
    const QString text = test::printedText(r);
    EXPECT_TRUE(text.contains(QStringLiteral("Item Discount"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("-$10.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Order Discount (5.0%)")));
    // The order discount is taken from what the line discount left: 5 % of 90.00, not of 100.00.
    EXPECT_TRUE(text.contains(QStringLiteral("-$4.50")));
    EXPECT_TRUE(text.contains(QStringLiteral("$94.05")));
    EXPECT_TRUE(text.contains(QStringLiteral("Amount Paid")));
    EXPECT_TRUE(text.contains(QStringLiteral("Time Order Taken: 03/07/2025 9:05 PM")));
}

TEST_F(ReceiptLayoutTest, ADocumentStoredInLbpKeepsLbpAfterASwitchToUsd)
{
    // Today's settings say USD; the document was written in LBP at 89,500.
    ASSERT_EQ(MoneySettings::current().mainCurrency, QStringLiteral("USD"));
    // The same sale as in USD, times 89,500: 50 becomes 4,475,000 and 94.05 becomes 8,417,475. The
    // line discount is 10 % of 8,950,000, and the shown total of 8,417,000 / 89,500 gives the
    // 94.04 expected at the end.
    Receipt r = StoredReceipt::fromInvoice(storedDocument(QStringLiteral("LBP"), 89500, 4475000, 8417475),
                                           {QStringLiteral("Cedar"), QStringLiteral("Rima")});
    const QString text = test::printedText(r);
    EXPECT_TRUE(text.contains(QStringLiteral("8,417,000 LBP"))) << text.toStdString();  // 94.05 USD at the stored rate
    EXPECT_TRUE(text.contains(QStringLiteral("-895,000 LBP")));  // the line discount
    // The second currency is of the total shown (8,417,475 stored before amounts
    // were rounded, shown as 8,417,000), at the stored rate.
    EXPECT_TRUE(text.contains(QStringLiteral("$94.04"))) << text.toStdString();
}

TEST_F(ReceiptLayoutTest, ArabicNamesAtEverySize)
{
    for (ReceiptSize size : {ReceiptSize::large, ReceiptSize::medium, ReceiptSize::minimal}) {
        Receipt r = test::sampleReceipt(size);
        r.companyName = QStringLiteral("مقهى الأرز");
        r.customerName = QStringLiteral("نديم حداد");
        r.items[0].product.name = QStringLiteral("قهوة تركية");
        r.items[0].notes = QStringLiteral("بدون سكر");
        r.address1 = QStringLiteral("شارع الحمرا، بيروت");
        r.orderNote = QStringLiteral("التوصيل بعد الساعة الخامسة");
        const QByteArray pdf = ReceiptService::renderPdf(r, test::receiptNow());
        // The font's name in the PDF shows that the Arabic text was drawn with a font that has its
        // letters.
        EXPECT_TRUE(test::pdfFonts(pdf).contains(QStringLiteral("NotoSansArabic")));
        const QString text = test::pdfText(pdf);
        // Laid out right to left, the label turns with the Arabic address.
        EXPECT_TRUE(text.contains(QStringLiteral(":Address 1"))) << text.toStdString();
        test::pdfToPngForReview(pdf, QStringLiteral("receipt_arabic_") + receiptSizeName(size), 200);
        // The saved file is checked at the medium size only.
        if (size != ReceiptSize::medium) continue;
        // The receipt saved as PDF turns its Arabic lines the same way.
        QTemporaryDir folder;
        const auto file = ReceiptService::saveReceiptAsPdf(r, QStringLiteral("57"), folder.path());
        ASSERT_TRUE(file);
        QFile saved(file->path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray savedPdf = saved.readAll();
        const QString savedText = test::pdfText(savedPdf);
        EXPECT_TRUE(savedText.contains(QStringLiteral(":Address 1"))) << savedText.toStdString();
        EXPECT_TRUE(savedText.contains(QStringLiteral(":Customer"))) << savedText.toStdString();
        test::pdfToPngForReview(savedPdf, QStringLiteral("receipt_saved_arabic"), 200);
    }
}

// The till's receipt of a purchase order is priced at cost, as the order is
// stored; and whoever is signed in serves the sale, not the server-name setting.
TEST_F(ReceiptLayoutTest, APurchaseOrderIsAtCostAndTheSignedInUserServes)
{
    // Has to come before the receipt is built, since the name of the signed-in user goes into it
    // then.
    UserSession::begin(QStringLiteral("demo"));
    Product espresso;
    espresso.id = QStringLiteral("espresso");
    espresso.name = QStringLiteral("Espresso");
    espresso.price = 12.50;
    // Ten at cost make 77.00, and 84.70 with the tax. The sale price would make 125.00, which must
    // not appear.
    espresso.cost = 7.70;
    CartSession tab(QStringLiteral("Order 1"));
    tab.orderType = OrderType::purchaseOrder;
    tab.cart = {CartItem::make(espresso, 10)};
    ReceiptIdentity identity;
    identity.companyName = QStringLiteral("Cedar");
    // The name from the settings, which has to give way to the signed-in user.
    identity.serverName = QStringLiteral("Administrator");
    const QString text =
        test::printedText(CheckoutReceipt::of(tab, identity, QStringLiteral("S01-001"), test::receiptNow(),
                                              ReceiptSize::medium, std::nullopt));
    // The text is already made, so the session can end before the checks; left open, it would
    // reach into the tests that follow.
    UserSession::end();
    EXPECT_TRUE(text.contains(QStringLiteral("$77.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("$84.70"))) << "cost plus 10 % tax";
    EXPECT_FALSE(text.contains(QStringLiteral("$125.00"))) << "no sale prices";
    EXPECT_TRUE(text.contains(QStringLiteral("S01-001")));
    EXPECT_TRUE(text.contains(QStringLiteral("Served by demo")));
    EXPECT_FALSE(text.contains(QStringLiteral("Administrator")));
}

// A free delivery is stored with the whole order discounted: its receipt
// prints the same nothing-to-pay total; another delivery prints as the cart.
TEST_F(ReceiptLayoutTest, AFreeDeliveryPrintsTheTotalItIsStoredWith)
{
    Product tea;
    tea.id = QStringLiteral("tea");
    tea.name = QStringLiteral("Tea");
    tea.price = 4.50;
    CartSession tab(QStringLiteral("Order 1"));
    tab.orderType = OrderType::deliveryOrder;
    // 2 * 4.50 = 9.00, and 9.90 with 10 % tax.
    tab.cart = {CartItem::make(tea, 2)};
    const Receipt cart =
        CheckoutReceipt::of(tab, ReceiptIdentity{}, QStringLiteral("D-001"), test::receiptNow(), ReceiptSize::medium);
    DeliveryOrder delivery;
    delivery.deliveryType = DeliveryType::free;
    // forDelivery gives back a receipt of its own and leaves cart as it is, so cart can serve
    // again for the fast delivery below.
    const Receipt free = CheckoutReceipt::forDelivery(cart, delivery);
    // The 100 % discount comes off before the tax, so no tax is left over either.
    EXPECT_DOUBLE_EQ(ReceiptFigures::of(free).totalShown, 0.0);
    const QString text = test::printedText(free);
    EXPECT_TRUE(text.contains(QStringLiteral("Order Discount (100.0%)"))) << text.toStdString();
    delivery.deliveryType = DeliveryType::fast;
    EXPECT_DOUBLE_EQ(ReceiptFigures::of(CheckoutReceipt::forDelivery(cart, delivery)).totalShown,
                     ReceiptFigures::of(cart).totalShown);
    // Fixes the cart's own figure, so that the comparison above cannot pass with both sides wrong
    // in the same way.
    EXPECT_DOUBLE_EQ(ReceiptFigures::of(cart).totalShown, 9.90);
}

}  // namespace
}  // namespace orvo
