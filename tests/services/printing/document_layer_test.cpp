/*
 * Exercises what lies beneath the printed documents: the choice of font, PDF rendering and
 * barcodes as rectangles. PdfDocument::render() takes a page size, margins and a callback that
 * draws on a DocumentPainter, and the tests read the returned bytes back as text, font list and
 * page count. PrintFonts keeps its folder, the loaded Arabic family and a load counter between
 * calls, so the test that alters them puts them back. BarcodeVectors needs no page and is checked
 * on its coordinates alone.
 */
#include "app/services/printing/barcode_vectors.h"
#include "app/services/printing/document_painter.h"
#include "app/services/printing/pdf_document.h"
#include "app/services/printing/print_fonts.h"
#include "tests/support/print_test_tools.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace orvo {
namespace {

class DocumentLayerTest : public ::testing::Test {
protected:
    void SetUp() override { PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR)); }
};

TEST_F(DocumentLayerTest, ArabicRuleCoversTheFiveRangesAndNothingElse)
{
    // The first five cases take one letter from each range. U+0900 comes directly after U+08FF and
    // Hebrew lies a little below U+0600, so a range drawn too wide fails. One Arabic letter in
    // mixed text is enough for true.
    struct Case {
        const char16_t* text;
        bool arabic;
    } cases[] = {
        {u"\u0628", true},           // U+0600-06FF
        {u"\u0750", true},           // U+0750-077F
        {u"\u08A0", true},           // U+08A0-08FF
        {u"\uFB50", true},           // U+FB50-FDFF
        {u"\uFEFC", true},           // U+FE70-FEFF
        {u"Address 1: \u0634\u0627\u0631\u0639", true},
        {u"Cafe Beirut", false},
        {u"\u05D0", false},  // Hebrew: right to left, but not Arabic
        {u"\u0900", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintFonts::containsArabic(QString::fromUtf16(c.text)), c.arabic) << QString::fromUtf16(c.text).toStdString();
    }
}

// A table over a letter of each range, Latin text and an address line:
// Arabic in Noto Sans Arabic, the rest in Noto Sans, Helvetica nowhere.
TEST_F(DocumentLayerTest, ArabicAndLatinTextsEmbedTheirFonts)
{
    const QStringList arabic = {QStringLiteral("\u0645\u0631\u062D\u0628\u0627"), QString(QChar(0x0750)),
                                QString(QChar(0x08A0)), QString(QChar(0xFB50)), QString(QChar(0xFEFB))};
    const QByteArray pdf = PdfDocument::render(QSizeF(226.77, 400), QMarginsF(10, 10, 10, 10), QStringLiteral("t"),
                                               [&](DocumentPainter& doc) {
                                                   TextStyle ar;
                                                   ar.arabicFont = true;
                                                   // The label uses the Arabic style and the amount
                                                   // beside it the default one, so both fonts meet in a
                                                   // single row.
                                                   for (const QString& a : arabic) doc.labelRow(a, ar, {{QStringLiteral("1.00"), TextStyle{}}});
                                                   doc.text(QStringLiteral("Plain Latin line"), TextStyle{});
                                                   doc.text(QStringLiteral("Address 1: \u0634\u0627\u0631\u0639 \u0627\u0644\u062D\u0645\u0631\u0627"), ar);
                                               });
    const QString fonts = test::pdfFonts(pdf);
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansArabic"))) << fonts.toStdString();
    // The hyphen matters: NotoSansArabic also begins with NotoSans, so without it this check would
    // pass with no Latin font embedded.
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSans-"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("Helvetica"))) << fonts.toStdString();
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Plain Latin line")));
    // The colon follows "Address 1" in the string but comes before it in the extracted line.
    EXPECT_TRUE(text.contains(QStringLiteral(":Address 1"))) << text.toStdString();  // right to left
    test::pdfToPngForReview(pdf, QStringLiteral("document_layer_arabic"), 200);
}

TEST_F(DocumentLayerTest, TheArabicFontIsReadOnceAndAMissingFileFallsBackAndRetries)
{
    // The reset clears the kept family and the counter, so a count of 1 after two calls shows that
    // the second did not load again.
    PrintFonts::resetForTesting();
    const QString first = PrintFonts::arabicFamily();
    const QString second = PrintFonts::arabicFamily();
    EXPECT_EQ(first, QString::fromLatin1(PrintFonts::kArabicFamily));
    EXPECT_EQ(second, first);
    EXPECT_EQ(PrintFonts::loadCount(), 1);

    QTemporaryDir empty;
    // Without this reset the family loaded above would be returned and the empty folder never
    // looked at.
    PrintFonts::resetForTesting();
    PrintFonts::setFontDir(empty.path());
    test::LogCapture log;
    EXPECT_EQ(PrintFonts::arabicFamily(), QString::fromLatin1(PrintFonts::kLatinFamily));
    EXPECT_EQ(PrintFonts::arabicFamily(), QString::fromLatin1(PrintFonts::kLatinFamily));
    // Failed attempts count as well. A kept fallback would leave the counter at 1 and hold Arabic
    // text in the Latin family even once the font file was there.
    EXPECT_EQ(PrintFonts::loadCount(), 2);  // nothing kept: tried again
    EXPECT_TRUE(log.text().contains(QStringLiteral("Failed to load Arabic font: "))) << log.text().toStdString();
    PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
    PrintFonts::resetForTesting();
}

TEST_F(DocumentLayerTest, BarcodesAreVectorsInsideTheirBoxAndBadValuesFail)
{
    const std::vector<QRectF> bars = BarcodeVectors::code128(QStringLiteral("ORD-000123"), 90, 25);
    // Code 128 draws three bars for each symbol, so this value gives well over 20. The check is
    // fatal because the loop would pass on an empty list.
    ASSERT_GT(bars.size(), 20u);
    for (const QRectF& bar : bars) {
        EXPECT_GE(bar.left(), -0.01);
        EXPECT_LE(bar.right(), 90.01);
        EXPECT_NEAR(bar.height(), 25, 0.01);
    }
    const std::vector<QRectF> cells = BarcodeVectors::qr(QStringLiteral("https://example.org/p/1"), 50);
    ASSERT_FALSE(cells.empty());
    for (const QRectF& cell : cells) EXPECT_LE(cell.right(), 50.01);
    // Empty text and letters outside Code 128 raise BarcodeError instead of giving an empty list,
    // so callers must be ready to catch it.
    EXPECT_THROW((void)BarcodeVectors::code128(QString(), 90, 25), BarcodeError);
    EXPECT_THROW((void)BarcodeVectors::code128(QStringLiteral("\u0628\u0628"), 90, 25), BarcodeError);
}

TEST_F(DocumentLayerTest, RowsFlowOntoNewPagesOfAPagedDevice)
{
    int pages = 0;
    const QByteArray pdf = PdfDocument::render(QSizeF(297.64, 419.53), QMarginsF(20, 20, 20, 20), QStringLiteral("t"),
                                               [&](DocumentPainter& doc) {
                                                   // Margins of 20 leave 379.53 points of height, so
                                                   // sixty rows would fit one page only at about 6.3
                                                   // points each.
                                                   for (int i = 1; i <= 60; ++i) {
                                                       doc.labelRow(QStringLiteral("Row %1").arg(i), TextStyle{},
                                                                    {{QStringLiteral("%1.00").arg(i), TextStyle{}}});
                                                   }
                                                   // Read after the last row, while the painter is
                                                   // still at hand, for comparison with the finished
                                                   // file.
                                                   pages = doc.pageCount();
                                               });
    EXPECT_GT(pages, 1);
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QStringLiteral("Pages:           %1").arg(pages)));
    const QString text = test::pdfText(pdf);
    // The character after the 1 keeps Row 10 to Row 19 from matching.
    EXPECT_TRUE(text.contains(QStringLiteral("Row 1 ")) || text.contains(QStringLiteral("Row 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Row 60")));
}

}  // namespace
}  // namespace orvo
