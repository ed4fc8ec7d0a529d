/*
 * Checks the delivery label from its sizing arithmetic up to the finished PDF, and the print
 * options kept in preferences. The label tests start from labelRequest(), change some fields and
 * hand the request to DeliveryLabelLayout, either to one sizing or text function or to render(),
 * whose PDF is read back as text. Two tests go through SalesOrderPrintService instead and wait on
 * its futures, with a static clock or dialog handler replaced for the duration. The options tests
 * put text into Preferences and compare what load() makes of it.
 */
#include "app/core/preferences.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/sales_order_print_service.h"
#include "tests/services/printing/sales_order_test_data.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_preferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTest>

namespace orvo {
namespace {

// A small request: the customer name gives it a content score of 3, and a total of 30 stands with
// no payment set. Tests that need more text or a payment add it themselves.
DeliveryLabelRequest labelRequest(const QString& size = QStringLiteral("70x80"))
{
    DeliveryLabelRequest r;
    r.labelSize = size;
    r.invoice.id = 42;
    r.invoice.date = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    r.invoice.customer.name = QStringLiteral("Ali");
    r.invoice.total = 30;
    r.companyName = QStringLiteral("Cedar");
    return r;
}

class DeliveryLabelTest : public ::testing::Test {
protected:
    // The font folder is static state in PrintFonts, so it is set before each test and not relied
    // on from an earlier one.
    void SetUp() override { PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR)); }
    QTemporaryDir dir_;
};

TEST_F(DeliveryLabelTest, DensityFollowsTheContentScore)
{
    // Each band includes its upper bound: 80 still gives 1.7 while 81 drops to 1.5, and 300 gives
    // 1.0 while 301 falls below it. A switch from <= to < in the lookup would fail here.
    const std::pair<int, double> cases[] = {{80, 1.7}, {81, 1.5}, {250, 1.1}, {300, 1.0}, {301, 0.92}, {351, 0.85}};
    for (const auto& [score, m] : cases) EXPECT_DOUBLE_EQ(DeliveryLabelLayout::densityMultiplier(score), m) << score;

    DeliveryLabelRequest r = labelRequest();
    // The three letters of "Ali" make the score; the company name adds nothing.
    EXPECT_EQ(DeliveryLabelLayout::contentScore(r), 3);
    r.numberOfBags = 0;
    EXPECT_EQ(DeliveryLabelLayout::contentScore(r), 3);
    r.numberOfBags = 1;
    r.barcode = QStringLiteral("DO-1");
    r.logoBytes = test::pngOf(Qt::red, 10);
    r.phoneNumber2 = QStringLiteral("not counted");
    // Bag count, barcode and logo together add 135 to the 3 of the name, 138 in all. The second
    // phone number must stay out of the sum, or labels could slip into a denser band.
    EXPECT_EQ(DeliveryLabelLayout::contentScore(r), 3 + 15 + 80 + 40);
}

TEST_F(DeliveryLabelTest, ThreeLetterNameGrowsTheSmallLabel)
{
    const DeliveryLabelRequest r = labelRequest();
    const LabelSizeConfig c = DeliveryLabelLayout::calculateDynamicSizeConfig(r, DeliveryLabelLayout::sizeRow(r.labelSize));
    // Score 3 lies in the 1.7 band, and fonts and spacing take the whole multiplier: a body size
    // of 8 in the row becomes 13.6.
    EXPECT_NEAR(c.headerFontSize, 17, 1e-9);
    EXPECT_NEAR(c.titleFontSize, 15.3, 1e-9);
    EXPECT_NEAR(c.bodyFontSize, 13.6, 1e-9);
    EXPECT_NEAR(c.smallFontSize, 11.9, 1e-9);
    EXPECT_NEAR(c.sectionSpacing, 3.4, 1e-9);
    // The barcode grows less than the text. Its width goes from 130 to 143, a factor of 1.1; the
    // full 1.7 would give 221, wider than the page of 198.43.
    EXPECT_NEAR(c.barcodeWidth, 143, 1e-9);
    EXPECT_NEAR(c.barcodeHeight, 29.9, 1e-9);
    EXPECT_NEAR(c.logoHeight, 15.4, 1e-9);
    // Millimetres become points at 72 to the inch: 70 / 25.4 * 72 = 198.43 and 80 / 25.4 * 72 =
    // 226.77.
    EXPECT_NEAR(DeliveryLabelLayout::pageSize(r.labelSize).width(), 198.43, 0.01);
    EXPECT_NEAR(DeliveryLabelLayout::pageSize(r.labelSize).height(), 226.77, 0.01);

    // A multiplier of 1 or less leaves barcode and logo as in the row.
    DeliveryLabelRequest crowded = r;
    // The long notes push the score past 350 into the 0.85 band, so the body font shrinks from 8
    // to 6.8 while the barcode keeps its 130.
    crowded.notes = QString(400, QLatin1Char('n'));
    const LabelSizeConfig small = DeliveryLabelLayout::calculateDynamicSizeConfig(crowded, DeliveryLabelLayout::sizeRow(r.labelSize));
    EXPECT_EQ(small.barcodeWidth, 130);
    EXPECT_NEAR(small.bodyFontSize, 8 * 0.85, 1e-9);
}

TEST_F(DeliveryLabelTest, SizesAndTheirPages)
{
    // An unknown key falls back to 70x80 in both lookups. They must agree, or the fonts would be
    // sized for another page than the one printed.
    EXPECT_EQ(DeliveryLabelLayout::sizeRow(QStringLiteral("9x9")), DeliveryLabelLayout::sizeRow(QStringLiteral("70x80")));
    EXPECT_EQ(DeliveryLabelLayout::pageSize(QStringLiteral("9x9")), DeliveryLabelLayout::pageSize(QStringLiteral("70x80")));
    EXPECT_NEAR(DeliveryLabelLayout::pageSize(QStringLiteral("A4")).width(), 595.28, 0.01);
    EXPECT_EQ(DeliveryLabelLayout::margins(QStringLiteral("A4")), QMarginsF(20, 20, 20, 20));
    EXPECT_EQ(DeliveryLabelLayout::margins(QStringLiteral("70x80")), QMarginsF(2, 2, 2, 2));
    const QStringList keys = {"70x80", "100x150", "A4", "52x26", "58x40"};
    QStringList listed;
    // The order counts too: a container sorted by key would list 100x150 first and fail.
    for (const auto& [key, row] : DeliveryLabelLayout::labelSizeConfigs()) listed << key;
    EXPECT_EQ(listed, keys);
}

TEST_F(DeliveryLabelTest, TextsOfTheBlocks)
{
    EXPECT_EQ(DeliveryLabelLayout::bagText(1), QStringLiteral("1 bag"));
    EXPECT_EQ(DeliveryLabelLayout::bagText(2), QStringLiteral("2 bags"));
    // Line breaks and runs of spaces collapse to one space and the ends are trimmed, leaving 19
    // characters before the x run and 119 in all. That is over the limit, so 77 characters and
    // three dots remain.
    const QString notes = QStringLiteral("  first\nsecond   third ") + QString(100, QLatin1Char('x'));
    const QString shown = DeliveryLabelLayout::compactNotes(notes);
    EXPECT_EQ(shown.size(), 80);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("first second third x")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
    EXPECT_EQ(DeliveryLabelLayout::compactNotes(QString(100, QLatin1Char('a'))), QString(77, QLatin1Char('a')) + "...");
    // A cake emoji across the cut is dropped whole, not split into a broken glyph.
    const QString cake = QString(76, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8E\x82") + QString(20, QLatin1Char('b'));
    // The emoji takes two UTF-16 units, the 77th and 78th, so a cut after 77 would keep half of
    // it. Stepping back to 76 makes the result 79 units long, not 80.
    EXPECT_EQ(DeliveryLabelLayout::compactNotes(cake), QString(76, QLatin1Char('a')) + "...");
    EXPECT_EQ(DeliveryLabelLayout::attentionChips(QStringLiteral("Breakable, dontUpside")),
              (QStringList{QStringLiteral("BREAKABLE"), QStringLiteral("DONTUPSIDE")}));
}

TEST_F(DeliveryLabelTest, PrintedLabelShowsItsBlocksInTheDocumentsCurrency)
{
    DeliveryLabelRequest r = labelRequest(QStringLiteral("100x150"));
    r.invoice.historicalMainCurrency = QStringLiteral("LBP");
    r.invoice.total = 2685000;
    r.invoice.amountPaid = 895000;
    r.invoice.paymentStatus = PaymentStatus::partiallyPaid;
    r.address2 = QStringLiteral("Second level");
    r.phoneNumber = QStringLiteral("03 111 222");
    r.phoneNumber2 = QStringLiteral("70 333 444");
    r.customizationDetails = QStringLiteral("fast");
    r.timeToReceive = QStringLiteral("Before 6 PM");
    r.numberOfBags = 2;
    r.attentions = QStringLiteral("breakable, heavy");
    r.barcode = QStringLiteral("DO-00042");
    const QString text = test::pdfText(DeliveryLabelLayout::render(r));
    // The due amount is not in the request; the label works it out as 2,685,000 - 895,000 =
    // 1,790,000. The slash after the first phone number shows that a second one follows, and the
    // date is written day first.
    for (const char* s : {"ADDRESS", "Second level", "03 111 222 /", "PARTIAL", "Type:", "fast", "Before 6 PM",
                          "2 bags", "BREAKABLE", "HEAVY", "2,685,000", "895,000", "1,790,000", "LBP", "Due", "DO-00042",
                          "#42", "07/03/2025"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    }

    r.invoice.amountPaid = r.invoice.total;
    r.invoice.paymentStatus = PaymentStatus::paid;
    const QString paid = test::pdfText(DeliveryLabelLayout::render(r));
    EXPECT_TRUE(paid.contains(QStringLiteral("PAID")));
    EXPECT_FALSE(paid.contains(QStringLiteral("Due")));
    // Sums that miss each other by a rounding crumb print no "Due" and no "Paid" column of zero.
    r.invoice.amountPaid = r.invoice.total - 0.2;
    EXPECT_FALSE(test::pdfText(DeliveryLabelLayout::render(r)).contains(QStringLiteral("Due")));
    r.invoice.amountPaid = 0.2;
    // The status is still paid from the step above. contains() is case-sensitive, so a PAID badge
    // does not count as the column title "Paid".
    EXPECT_FALSE(test::pdfText(DeliveryLabelLayout::render(r)).contains(QStringLiteral("Paid")));
    r.invoice.amountPaid = 0;
    EXPECT_FALSE(test::pdfText(DeliveryLabelLayout::render(r)).contains(QStringLiteral("Paid")));
}

TEST_F(DeliveryLabelTest, CrowdedContentIsScaledToStayOnThePage)
{
    DeliveryLabelRequest r = labelRequest(QStringLiteral("52x26"));
    r.address1 = QStringLiteral("Building 4, Hamra street, Beirut");
    r.address2 = QStringLiteral("Second floor, door on the left");
    r.notes = QStringLiteral("Call before coming, the bell does not work");
    r.attentions = QStringLiteral("breakable, heavy, sensitive");
    r.barcode = QStringLiteral("DO-00042");
    // This much text does not fit 52x26 at full size, so the scale drops below 1, while the lower
    // bound catches a collapse to almost nothing. A short request on A4 stays at exactly 1.0:
    // spare room does not enlarge the content.
    const double scale = DeliveryLabelLayout::contentScale(r);
    EXPECT_LT(scale, 1.0);
    EXPECT_GT(scale, 0.1);
    EXPECT_DOUBLE_EQ(DeliveryLabelLayout::contentScale(labelRequest(QStringLiteral("A4"))), 1.0);
    // Still one page with everything on it.
    const QByteArray pdf = DeliveryLabelLayout::render(r);
    // The line break in the pattern ends the number, so 10 or 12 pages cannot pass as 1.
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages: +1\\n")))) << test::pdfInfo(pdf).toStdString();
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("DO-00042")));
}

// An order code the bars cannot carry prints as text on the label.
TEST_F(DeliveryLabelTest, AnOrderCodeWithoutBarsStillPrintsTheLabel)
{
    // One code has Arabic letters, which code128() rejects with BarcodeError, and the other is 300
    // digits long. No exception may leave render(), and the customer and total must still print.
    for (const QString& code : {QStringLiteral("طلب-7"), QString(300, QLatin1Char('9'))}) {
        DeliveryLabelRequest r = labelRequest();
        r.barcode = code;
        QByteArray pdf;
        EXPECT_NO_THROW(pdf = DeliveryLabelLayout::render(r)) << code.size();
        const QString text = test::pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Ali"))) << code.size();
        EXPECT_TRUE(text.contains(QStringLiteral("Total"))) << code.size();
    }
}

TEST_F(DeliveryLabelTest, SavedIntoTheOrvoFolderItCreates)
{
    // With the time fixed, the file name is predictable: 14:05:09.123 becomes 14-05-09-123,
    // without the colons that Windows does not allow in file names.
    SalesOrderPrintService::setClockForTesting([] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9, 123)); });
    QFuture<SavedDocument> saved = SalesOrderPrintService::saveDeliveryLabelAsPdf(labelRequest(), dir_.path());
    // qWaitFor() goes on processing events, so work posted to this thread can still run; a plain
    // blocking wait would hold it up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 60000));
    SalesOrderPrintService::setClockForTesting({});
    EXPECT_EQ(saved.result().fileName, QStringLiteral("DeliveryLabel_42_2025-03-07T14-05-09-123.pdf"));
    EXPECT_EQ(saved.result().path, dir_.filePath(QStringLiteral("Orvo/DeliveryLabel_42_2025-03-07T14-05-09-123.pdf")));
    EXPECT_TRUE(QFile::exists(saved.result().path));
}

TEST_F(DeliveryLabelTest, ACancelledPrintDialogPrintsNothing)
{
    // An empty optional from the handler means the dialog was cancelled, which must reach the
    // caller as false and not as an exception.
    PdfPrintDialog::setHandler([](const QString&, const QSizeF&) { return std::nullopt; });
    QFuture<bool> printed = SalesOrderPrintService::printDeliveryLabel(labelRequest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed.isFinished(); }, 60000));
    EXPECT_FALSE(printed.result());
    PdfPrintDialog::setHandler({});
}

TEST_F(DeliveryLabelTest, EverySizeForReview)
{
    for (const auto& [key, row] : DeliveryLabelLayout::labelSizeConfigs()) {
        DeliveryLabelRequest r = labelRequest(key);
        r.invoice.customer.name = QStringLiteral("رامي حداد");
        r.companyName = QStringLiteral("متجر الأرز");
        r.logoBytes = test::pngOf(QColor(0x2E, 0x7D, 0x32), 60);
        r.address1 = QStringLiteral("شارع الحمرا ١٢، بيروت");
        r.phoneNumber = QStringLiteral("03 111 222");
        r.customizationDetails = QStringLiteral("fast");
        r.timeToReceive = QStringLiteral("Before 6 PM");
        r.numberOfBags = 1;
        r.attentions = QStringLiteral("breakable, heavy");
        r.notes = QStringLiteral("Ring twice");
        r.barcode = QStringLiteral("DO-00042");
        // Paying 10 of 30 leaves 20 due, so both columns appear. The status is left alone and
        // UNPAID is still expected: the badge follows the status, not the amounts.
        r.invoice.amountPaid = 10;
        const QByteArray pdf = DeliveryLabelLayout::render(r);
        // Every block of the fullest label fits on the one page of every size.
        EXPECT_TRUE(test::pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages: +1\\n")))) << key.toStdString();
        const QString text = test::pdfText(pdf);
        for (const char* s : {"#42", "UNPAID", "ADDRESS", "fast", "Before 6 PM", "1 bag", "BREAKABLE", "HEAVY", "Ring twice",
                              "Total", "Paid", "Due", "DO-00042"}) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << key.toStdString() << ": " << s;
        }
        test::pdfToPngForReview(pdf, QStringLiteral("delivery_label_") + key, key == QLatin1String("A4") ? 60 : 200);
    }
}

class PrintOptionsTest : public ::testing::Test {
protected:
    test::TempPreferences prefs_;
    // Writes raw text under the key that load() reads, going round save(), so that a test can
    // store text save() would not produce.
    static void store(const QString& json) { Preferences::setString(QStringLiteral("sales_order_print_options"), json); }
};

TEST_F(PrintOptionsTest, StoredTextIsReadStrictly)
{
    EXPECT_EQ(SalesOrderPrintOptions::load(), SalesOrderPrintOptions());

    store(QStringLiteral(R"({"showProductImages":false,"imageSize":75,"pageOrientation":"landscape"})"));
    const SalesOrderPrintOptions partial = SalesOrderPrintOptions::load();
    EXPECT_FALSE(partial.showProductImages);
    EXPECT_DOUBLE_EQ(partial.imageSize, 75.0);
    EXPECT_TRUE(partial.isLandscape());
    // Fields missing from the stored text keep their default of true.
    EXPECT_TRUE(partial.showAddress1 && partial.showNumberOfBags && partial.showOrderBarcode);

    test::LogCapture log;
    // One field of the wrong type, a string where a flag belongs, discards the whole text. Even
    // the valid showProductImages is dropped and returns to its default of true.
    store(QStringLiteral(R"({"showProductImages":false,"showFooter":"true"})"));
    EXPECT_EQ(SalesOrderPrintOptions::load(), SalesOrderPrintOptions());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error loading print options: ")));
    store(QStringLiteral("[1, 2]"));
    EXPECT_EQ(SalesOrderPrintOptions::load(), SalesOrderPrintOptions());
}

TEST_F(PrintOptionsTest, SavedInFieldOrderAndReadBack)
{
    SalesOrderPrintOptions o;
    o.showProductQRCodes = true;
    o.customFooterText = QStringLiteral("شكراً \"friends\"");
    o.showAttentions = false;
    SalesOrderPrintOptions::save(o);
    const QString stored = *Preferences::getString(QStringLiteral("sales_order_print_options"));
    // Compared as text, so field order and number format are fixed, with 60.0 for the image size.
    // QJsonObject sorts its keys and QJsonDocument writes 60, so a save() built on them would fail
    // here.
    EXPECT_TRUE(stored.startsWith(QStringLiteral(R"({"showProductImages":true,"showProductBarcodes":false,"showProductQRCodes":true,)")))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral(R"("imageSize":60.0,"pageOrientation":"portrait","showAddress1":true)")));
    EXPECT_TRUE(stored.endsWith(QStringLiteral(R"("showAttentions":false,"showNumberOfBags":true})")));
    // The footer holds quotes and Arabic letters, so equality also shows that escaping survives
    // the round trip.
    EXPECT_EQ(SalesOrderPrintOptions::load(), o);
}

}  // namespace
}  // namespace orvo
