/*
 * Checks product labels from three sides: the size, font and code decisions of the layout, the PDF
 * that ReceiptService writes to a folder, and the saver that tells the user how the save went.
 * Saved files are read back and turned into plain text, so the checks see what is on the page and
 * not what the painter was asked to draw. The file name carries a timestamp, so the service's
 * clock is fixed before the save and released after it. Refusals are checked twice, by their
 * message and by the folder staying empty.
 */
#include "app/features/pos/services/product_label.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/features/inventory/widgets/product_label_saver.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "app/services/printing/print_fonts.h"
#include "tests/features/pos/receipt/saved_file_fixture.h"
#include "tests/support/print_test_tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace orvo {
namespace {

// A code can be absent (nullopt) or present but empty, and the tests pass both. The fixed id p-7
// comes back in the saved file name, and the price 4.5 prints as $4.50.
Product labelProduct(const QString& name, const std::optional<QString>& barcode, const std::optional<QString>& qr)
{
    Product p;
    p.id = QStringLiteral("p-7");
    p.name = name;
    p.barcode = barcode;
    p.qrCode = qr;
    p.price = 4.5;
    return p;
}

class ProductLabelTest : public ::testing::Test {
protected:
    // The directory is a macro from the build, set before each test so that rendering finds its
    // fonts there.
    void SetUp() override { PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR)); }
};

TEST_F(ProductLabelTest, RatioPicksTheLabelSize)
{
    // An empty or unknown ratio falls back to the 52:26 label. Page sizes are in points,
    // millimetres * 72 / 25.4: 52 mm gives 147.40 and 26 mm gives 73.70.
    for (const char* ratio : {"52:26", "", "60:40"}) {
        const ProductLabelMetrics m = ProductLabelLayout::metricsFor(QString::fromUtf8(ratio));
        EXPECT_NEAR(m.page.width(), 147.40, 0.01) << ratio;
        EXPECT_NEAR(m.page.height(), 73.70, 0.01) << ratio;
        EXPECT_EQ(m.margin, 2);
    }
    const ProductLabelMetrics large = ProductLabelLayout::metricsFor(QStringLiteral("58:40"));
    // The same conversion for 58 by 40 mm gives 164.41 by 113.39 points.
    EXPECT_NEAR(large.page.width(), 164.41, 0.01);
    EXPECT_NEAR(large.page.height(), 113.39, 0.01);
    EXPECT_EQ(large.qrSize, 32);
}

TEST_F(ProductLabelTest, NameAndCodeTextSizes)
{
    const ProductLabelMetrics small = ProductLabelLayout::metricsFor(QStringLiteral("52:26"));
    // Type shrinks as the name grows: 15 characters still get 7, one more drops to 6, and 36 are
    // down to 4.
    EXPECT_EQ(ProductLabelLayout::getFontSizeForName(small, QString(15, QLatin1Char('a'))), 7);
    EXPECT_EQ(ProductLabelLayout::getFontSizeForName(small, QString(16, QLatin1Char('a'))), 6);
    EXPECT_EQ(ProductLabelLayout::getFontSizeForName(small, QString(36, QLatin1Char('a'))), 4);
    const ProductLabelMetrics large = ProductLabelLayout::metricsFor(QStringLiteral("58:40"));
    // The code's text shrinks with its length too: 12 at 8 characters, 10.8 (12 * 0.9) at 10 and
    // 8.4 (12 * 0.7) at 17.
    EXPECT_DOUBLE_EQ(ProductLabelLayout::barcodeTextSize(large, 8), 12);
    EXPECT_DOUBLE_EQ(ProductLabelLayout::barcodeTextSize(large, 10), 10.8);
    EXPECT_DOUBLE_EQ(ProductLabelLayout::barcodeTextSize(large, 17), 8.4);
    EXPECT_EQ(ProductLabelLayout::spacedCode(QStringLiteral("1234")), QStringLiteral("1 2 3 4"));
}

TEST_F(ProductLabelTest, WhichCodesAreShown)
{
    using Codes = ProductLabelLayout::Codes;
    // An empty code counts as absent: barcode "123" with QR "" shows the barcode alone. showQr
    // false takes the QR away without putting anything in its place, so a product with only a QR
    // then shows no code.
    const struct {
        std::optional<QString> barcode, qr;
        bool showQr;
        Codes codes;
    } cases[] = {
        {"123", "q", true, Codes::both},       {std::nullopt, "q", true, Codes::qr},
        {"123", "q", false, Codes::barcode},   {"123", "", true, Codes::barcode},
        {std::nullopt, "q", false, Codes::none}, {"", std::nullopt, true, Codes::none},
    };
    for (const auto& c : cases) {
        const ProductLabel label{labelProduct(QStringLiteral("Tea"), c.barcode, c.qr), true, c.showQr};
        EXPECT_EQ(ProductLabelLayout::codesOf(label), c.codes);
    }
}

TEST_F(ProductLabelTest, SavedLabelHoldsNameCodesAndPrice)
{
    QTemporaryDir dir;
    // These milliseconds become the last part of the file name, which makes the name predictable.
    ReceiptService::setClockForTesting([] { return QDateTime::fromMSecsSinceEpoch(1741035909123); });
    const Product tea = labelProduct(QStringLiteral("شاي أخضر"), QStringLiteral("6291041500213"), QStringLiteral("https://x.example/t"));
    for (const QString& ratio : {QStringLiteral("52:26"), QStringLiteral("58:40")}) {
        // Both ratios save under the same name in the same folder: the name is built from id and
        // time, not from the label size.
        const auto saved = ReceiptService::saveProductLabelAsPdf(ratio, tea, true, true, dir.path());
        EXPECT_EQ(saved.fileName, QStringLiteral("product_label_p-7_1741035909123.pdf"));
        QFile file(saved.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        const QString text = test::pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Retail Price"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("$4.50")));
        // One line at most, and whole: the 13 digits a cashier types when the bars do not scan.
        EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("6291041500213"))) << text.toStdString();
        EXPECT_TRUE(test::pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages: +1\\n"))));
        // The ratio is copied because replace() changes a string in place and this one is const.
        // The colon goes because Windows does not allow it in file names.
        test::pdfToPngForReview(pdf, QStringLiteral("product_label_") + QString(ratio).replace(':', 'x'), 300);
    }
    // An empty function removes the fixed time; the clock is shared, so later saves would
    // otherwise carry it too.
    ReceiptService::setClockForTesting({});
    // The second field is the price flag. False leaves out the price line while the QR is still
    // shown.
    const QString noPrice = test::pdfText(ProductLabelLayout::render({labelProduct("Tea", std::nullopt, "q"), false, true}));
    EXPECT_FALSE(noPrice.contains(QStringLiteral("Retail Price")));
}

// A code the label cannot print is refused in the user's words, naming it;
// no file is written.
TEST_F(ProductLabelTest, ACodeTheLabelCannotPrintIsNamedInTheRefusal)
{
    // One code is bad in each row: digits that are not ASCII, 200 digits, and 5000 characters
    // where the largest QR symbol holds 2953 bytes. The last row has a good barcode, so its
    // refusal must come from the QR.
    struct Case {
        std::optional<QString> barcode, qr;
        bool showQr;
        const char* says;
    } cases[] = {
        {QStringLiteral("١٢٣٤٥"), std::nullopt, true, "The barcode \"١٢٣٤٥\" cannot be printed as bars"},
        {QString(200, QLatin1Char('7')), std::nullopt, true, "cannot be printed as bars"},
        {QStringLiteral("12345"), QString(5000, QLatin1Char('x')), true, "The QR code is too long to be printed"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        try {
            (void)ReceiptService::saveProductLabelAsPdf(QStringLiteral("52:26"), labelProduct("Tea", c.barcode, c.qr), true,
                                                        c.showQr, dir.path());
            // Reached only when the save did not throw. The failure is recorded and the loop goes
            // on to the next case.
            ADD_FAILURE() << c.says << ": saved";
        } catch (const std::exception& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::fromUtf8(c.says))) << error.what();
            EXPECT_FALSE(QString::fromUtf8(error.what()).contains(QStringLiteral("Error 2"))) << "the library's own words";
        }
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.says;
    }
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

class ProductLabelSaverTest : public test::SavedFileFixture {};

TEST_F(ProductLabelSaverTest, SavedLabelIsAnnouncedAndOpenedAFailureShown)
{
    const Product tea = labelProduct(QStringLiteral("Tea"), QStringLiteral("1234"), std::nullopt);
    const auto saved = finish(ProductLabelSaver::save(page_.get(), QStringLiteral("52:26"), tea, true, true, dir_.path()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(QFile::exists(saved->path));
    EXPECT_EQ(snack(), QStringLiteral("Product label saved as PDF: ") + saved->fileName);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0], std::make_pair(FileOpener::Action::open, saved->path));

    // A plain file stands where a folder would be needed, so "file/sub" cannot be created whatever
    // the user's permissions are, and the save has to fail.
    QFile blocker(dir_.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failed = finish(ProductLabelSaver::save(page_.get(), QStringLiteral("52:26"), tea, true, true,
                                                       dir_.filePath(QStringLiteral("file/sub"))));
    EXPECT_FALSE(failed.has_value());
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Error saving PDF: ")));
    // Still the one request from the first save: a failed save asks for nothing to be opened.
    EXPECT_EQ(requests_.size(), 1u);
}

}  // namespace
}  // namespace orvo
