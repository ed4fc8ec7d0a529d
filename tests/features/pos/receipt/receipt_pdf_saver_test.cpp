/*
 * Checks how saving a receipt as PDF looks to the user: the notice on the page, the file opened
 * afterwards, and the button that shows its folder. The shared SavedFileFixture supplies the page,
 * the folder, the recorded opener requests, and the helpers that wait for a save and read the
 * notice. Each saving test starts a save, passes its future to finish(), and only then looks at
 * the notice, the requests or the folder.
 */
#include "app/features/sales_orders/widgets/receipt_pdf_saver.h"
#include "app/widgets/saved_pdf_notice.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/pos/receipt/receipt_test_data.h"
#include "tests/features/pos/receipt/saved_file_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGlyphRun>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>

namespace orvo {
namespace {

class ReceiptPdfSaverTest : public test::SavedFileFixture {};

TEST_F(ReceiptPdfSaverTest, SavedFileIsAnnouncedOpenedAndShownInItsFolder)
{
    const auto saved = finish(ReceiptPdfSaver::save(page_.get(), test::sampleReceipt(), QStringLiteral("57"), dir_.path()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(QFile::exists(saved->path));
    EXPECT_EQ(snack(), QStringLiteral("Receipt saved as PDF: ") + saved->path);  // where it is, whole
    // Saving alone causes the first request, to open the file; the second comes only from the
    // click below.
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0], std::make_pair(FileOpener::Action::open, saved->path));
    QPushButton* openFolder = nullptr;
    // Finds the button by its visible text, so changing that label breaks this test.
    for (QPushButton* b : EnhancedSnackBar::current()->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Open Folder")) openFolder = b;
    }
    ASSERT_NE(openFolder, nullptr);
    openFolder->click();
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1], std::make_pair(FileOpener::Action::showInFolder, saved->path));
}

// After Arabic words the path is still read as written: the bidirectional
// algorithm otherwise moves its leading "/" to the far end of the line.
TEST_F(ReceiptPdfSaverTest, APathAfterArabicWordsReadsAsWritten)
{
    const QString path = QStringLiteral("/home/rana/Documents/Orvo/DeliveryLabel_7.pdf");
    // The same path is tried after right-to-left and left-to-right words, since the isolation must
    // not disturb the ordinary case either.
    const struct {
        const char* said;
        bool rightToLeft;
    } cases[] = {{"تم حفظ ملصق التوصيل في: ", true}, {"Delivery label saved to: ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        SavedPdfNotice::announce(page_.get(), QString::fromUtf8(c.said), path);
        const QString shown = snack();
        ASSERT_TRUE(shown.startsWith(QString::fromUtf8(c.said)));
        QTextLayout layout(shown);
        QTextOption option;
        // The paragraph direction is set by hand, so that the line is laid out as it would be in a
        // window of that language.
        option.setTextDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // Gives the horizontal place of the first character of the part as drawn, not its index in
        // the string; -1 means that no glyph was found.
        const auto leftOf = [&](const QString& part) {
            const QList<QGlyphRun> runs = layout.glyphRuns(int(shown.indexOf(part)), 1);
            return runs.isEmpty() ? -1.0 : runs.first().boundingRect().left();
        };
        // Reading order is checked from left to right on screen: the slash, "home", the file name,
        // then its extension.
        EXPECT_LT(leftOf(QStringLiteral("/home")), leftOf(QStringLiteral("home")));
        EXPECT_LT(leftOf(QStringLiteral("home")), leftOf(QStringLiteral("DeliveryLabel")));
        EXPECT_LT(leftOf(QStringLiteral("DeliveryLabel")), leftOf(QStringLiteral(".pdf")));
        // U+2066 opens a left-to-right isolate and U+2069 closes it. Both are invisible, so taking
        // them out must leave exactly the words and the path.
        EXPECT_EQ(QString(shown).remove(QChar(0x2066)).remove(QChar(0x2069)), QString::fromUtf8(c.said) + path)
            << "nothing but the isolation marks is added";
        requests_.clear();
    }
}

TEST_F(ReceiptPdfSaverTest, AFailureIsShownAndNothingIsOpened)
{
    // A file named "taken" blocks the folder "taken/sub", so the save fails on every machine
    // without touching permissions.
    QFile blocker(dir_.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto saved = finish(ReceiptPdfSaver::save(page_.get(), test::sampleReceipt(), QStringLiteral("57"),
                                                    dir_.filePath(QStringLiteral("taken/sub"))));
    EXPECT_FALSE(saved.has_value());
    // Only the prefix is compared, as the reason after it can differ between systems.
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Error saving PDF: "))) << snack().toStdString();
    EXPECT_TRUE(requests_.empty());
}

TEST_F(ReceiptPdfSaverTest, AClosedPageGetsNoMessageButTheFileIsSavedAndOpened)
{
    auto future = ReceiptPdfSaver::save(page_.get(), test::sampleReceipt(), QStringLiteral("58"), dir_.path());
    // Destroys the page after the save has started and before anything waits for it. The save must
    // finish without touching the deleted widget.
    page_.reset();
    const auto saved = finish(future);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(QFile::exists(saved->path));
    EXPECT_EQ(snack(), QString());
    EXPECT_EQ(requests_.size(), 1u);
}

TEST_F(ReceiptPdfSaverTest, NoLinesSaveNothingAndSayNothing)
{
    Receipt empty = test::sampleReceipt();
    empty.items.clear();
    // No lines is not an error: the result is empty, as after a failure, but here no notice
    // appears.
    EXPECT_FALSE(finish(ReceiptPdfSaver::save(page_.get(), empty, QStringLiteral("57"), dir_.path())).has_value());
    EXPECT_EQ(snack(), QString());
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace orvo
