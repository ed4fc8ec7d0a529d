#include "app/features/pos/widgets/receipt_pdf_saver.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/pos/receipt/receipt_test_data.h"
#include "tests/features/pos/receipt/saved_file_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace orvo {
namespace {

class ReceiptPdfSaverTest : public test::SavedFileFixture {};

TEST_F(ReceiptPdfSaverTest, SavedFileIsAnnouncedOpenedAndShownInItsFolder)
{
    const auto saved = finish(ReceiptPdfSaver::save(page_.get(), test::sampleReceipt(), QStringLiteral("57"), dir_.path()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(QFile::exists(saved->path));
    EXPECT_EQ(snack(), QStringLiteral("Receipt saved as PDF: ") + saved->path);  // where it is, whole
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0], std::make_pair(FileOpener::Action::open, saved->path));
    QPushButton* openFolder = nullptr;
    for (QPushButton* b : EnhancedSnackBar::current()->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Open Folder")) openFolder = b;
    }
    ASSERT_NE(openFolder, nullptr);
    openFolder->click();
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1], std::make_pair(FileOpener::Action::showInFolder, saved->path));
}

TEST_F(ReceiptPdfSaverTest, AFailureIsShownAndNothingIsOpened)
{
    QFile blocker(dir_.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto saved = finish(ReceiptPdfSaver::save(page_.get(), test::sampleReceipt(), QStringLiteral("57"),
                                                    dir_.filePath(QStringLiteral("taken/sub"))));
    EXPECT_FALSE(saved.has_value());
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Error saving PDF: "))) << snack().toStdString();
    EXPECT_TRUE(requests_.empty());
}

TEST_F(ReceiptPdfSaverTest, AClosedPageGetsNoMessageButTheFileIsSavedAndOpened)
{
    auto future = ReceiptPdfSaver::save(page_.get(), test::sampleReceipt(), QStringLiteral("58"), dir_.path());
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
    EXPECT_FALSE(finish(ReceiptPdfSaver::save(page_.get(), empty, QStringLiteral("57"), dir_.path())).has_value());
    EXPECT_EQ(snack(), QString());
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace orvo
