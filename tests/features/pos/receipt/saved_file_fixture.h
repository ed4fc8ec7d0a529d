// A shown page to save from, a recording stand-in for opening files, and the
// snack bar's message: what the receipt and label savers' tests share.
#pragma once

#include "app/features/pos/services/receipt_service.h"
#include "app/services/printing/file_opener.h"
#include "app/services/printing/print_fonts.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"

#include <QFuture>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvo::test {

class SavedFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a test renders anything, so that text uses the fonts of the test directory.
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        // Records each request instead of opening the file, and returns true so the caller sees a
        // success. It captures this fixture, so it must be taken out before the fixture goes.
        FileOpener::setHandlerForTesting([this](FileOpener::Action action, const QString& path) {
            requests_.emplace_back(action, path);
            return true;
        });
        page_ = std::make_unique<QWidget>();
        page_->resize(600, 400);
        page_->show();
    }
    void TearDown() override
    {
        // The current card is reached through a static call, so one left open could be read by the
        // next test as its own message.
        if (NotificationCard* card = EnhancedSnackBar::current()) card->close();
        FileOpener::setHandlerForTesting({});
    }

    static std::optional<ReceiptService::SavedFile> finish(QFuture<std::optional<ReceiptService::SavedFile>> f)
    {
        // Waits up to 60 seconds with the event loop running, so work that reports back to this
        // thread can finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 60000));
        return f.result();
    }
    static QString snack()
    {
        // With no card showing the result is a null string, which equals an empty one in
        // comparisons.
        NotificationCard* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }

    std::unique_ptr<QWidget> page_;
    std::vector<std::pair<FileOpener::Action, QString>> requests_;
    QTemporaryDir dir_;
};

}  // namespace orvo::test
