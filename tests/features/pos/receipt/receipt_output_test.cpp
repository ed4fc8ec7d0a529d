/*
 * Drives ReceiptService from call to result and checks what comes out: the PDF a CUPS queue
 * writes, the file a print dialog targets, the preview handed to FileOpener, and the saved
 * receipt. The fixture swaps in process-wide hooks (file opener, clock, dialog answer) and clears
 * them afterwards, because they would otherwise outlast the test that set them. Tests of the
 * printer and dialog routes first set a default printer or point CUPS at a dead address, then
 * print, wait on the future and read the PDF's text and page size.
 */
#include "app/services/printing/print_dialog_runner.h"
#include "app/services/printing/file_opener.h"
#include "app/services/printing/printer_service.h"
#include "host/platform/private_files.h"
#include "tests/features/pos/receipt/receipt_test_data.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPageRanges>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace orvo {
namespace {

struct OpenRequest {
    FileOpener::Action action;
    QString path;
};

// gtest builds a new fixture for each test, so opened_ starts empty every time. A failed ASSERT in
// SetUp skips the test body but still runs TearDown, which therefore only clears hooks and does
// not depend on how far SetUp got.
class ReceiptOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run";
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        // The lambda holds this fixture's address, so TearDown has to remove it before the fixture
        // is destroyed. The true it returns stands for a viewer that opened the file.
        FileOpener::setHandlerForTesting([this](FileOpener::Action action, const QString& path) {
            opened_.push_back({action, path});
            return true;
        });
        // Freezes the clock so that a generated receipt number is known beforehand: 1700000012345
        // modulo 100000 is 12345.
        ReceiptService::setClockForTesting([] { return QDateTime::fromMSecsSinceEpoch(1700000012345); });
        PdfPrintDialog::setHandler(&PrintDialogRunner::choose);
    }
    void TearDown() override
    {
        FileOpener::setHandlerForTesting({});
        ReceiptService::setClockForTesting({});
        PrintDialogRunner::setAnswerForTesting({});
    }

    // Waits for the future; the failure's text, "cancelled" when nothing was
    // printed, empty when it was handed over.
    static QString outcome(QFuture<bool> future, bool expectPrinted = true)
    {
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
        // void. The wait keeps the event loop running, so work queued on this thread can go on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        try {
            // result() rethrows an exception stored in the future, hence the try. With
            // expectPrinted false, a false result is the wanted one and gives the empty string.
            if (!future.result()) return expectPrinted ? QStringLiteral("cancelled") : QString();
        } catch (const PrintFailure& failure) {
            // An empty string means success to the callers, so a failure without a message still
            // has to yield some text.
            return failure.message().isEmpty() ? QStringLiteral("failed") : failure.message();
        }
        return {};
    }

    // Matches the name exactly. An unknown queue gives an empty string and raises no failure here.
    static QString queueUrl(const QString& name)
    {
        for (const SystemPrinter& p : PrintingBridge::listPrinters()) {
            if (p.name == name) return p.url;
        }
        return {};
    }

    test::TempPreferences prefs_;
    std::vector<OpenRequest> opened_;
};

TEST_F(ReceiptOutputTest, NoLinesMeansNoDocumentAndNoPrinter)
{
    Receipt empty = test::sampleReceipt();
    empty.items.clear();
    // The answer doubles as a trap: being asked at all fails the test.
    PrintDialogRunner::setAnswerForTesting([](QPrintDialog&, QPrinter&) {
        ADD_FAILURE() << "no dialog for an empty receipt";
        return false;
    });
    for (bool useDialog : {false, true}) {
        QFuture<bool> f = ReceiptService::printReceipt(empty, useDialog);
        // Checked before outcome() gets to wait: an empty receipt must return a future that is
        // already finished.
        EXPECT_TRUE(f.isFinished());
        EXPECT_EQ(outcome(f, false), QString());
    }
    EXPECT_TRUE(opened_.empty());
    // Nothing to save is an empty optional, not an exception; exceptions are for folders that
    // cannot be made.
    EXPECT_FALSE(ReceiptService::saveReceiptAsPdf(empty, QStringLiteral("57"), QDir::tempPath()).has_value());
}

TEST_F(ReceiptOutputTest, ReceiptNumberFallsBackToTheClockModulo100000)
{
    // The remainder is written without leading zeros, so ...00042 becomes "42" and not "00042". A
    // number the receipt already has wins over the clock and is kept as it is.
    EXPECT_EQ(ReceiptService::receiptNumberFor(std::nullopt, 1700000012345), QStringLiteral("12345"));
    EXPECT_EQ(ReceiptService::receiptNumberFor(std::nullopt, 1700000000042), QStringLiteral("42"));
    EXPECT_EQ(ReceiptService::receiptNumberFor(QStringLiteral("A-7"), 1700000000042), QStringLiteral("A-7"));
}

TEST_F(ReceiptOutputTest, TheChosenPrinterGetsTheReceiptCutToItsContent)
{
    PrinterService::instance().setDefaultPrinter({queueUrl(QStringLiteral("orvo_receipts")), QStringLiteral("orvo_receipts")});
    const QString out = test::cupsQueueOutput(QStringLiteral("orvo_receipts"));
    // Removes output left by an earlier run, which would otherwise satisfy the wait below before
    // this job is written.
    QFile::remove(out);
    Receipt r = test::sampleReceipt();
    // Without its own number the receipt takes one from the frozen clock, which is the 12345
    // looked for in the printed text.
    r.receiptNumber.reset();
    EXPECT_EQ(outcome(ReceiptService::printReceipt(r)), QString());
    // A finished future only says that the job was handed over; the queue writes its file in its
    // own time, so this needs a second wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 30000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray printed = file.readAll();
    EXPECT_TRUE(test::pdfText(printed).contains(QStringLiteral("12345")));
    // 80 mm wide (the PDF writes whole points) and far shorter than the 3000 mm page of the file.
    const QString info = test::pdfInfo(printed);
    // 80 mm / 25.4 x 72 is 226.8 points, written as 227; the uncut 3000 mm would be 8503.9,
    // written as 8504.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       227 x"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("8504"))) << info.toStdString();
}

TEST_F(ReceiptOutputTest, AFailedJobReachesTheCaller)
{
    // The chosen queue refuses jobs: the print fails instead of reading as printed.
    PrinterService::instance().setDefaultPrinter({queueUrl(QStringLiteral("orvo_rejecting")), QStringLiteral("orvo_rejecting")});
    // The failure travels as a PrintFailure inside the future, and outcome() turns it into text.
    // The queue's name must be in it, so the user can tell which printer refused.
    const QString failure = outcome(ReceiptService::printReceipt(test::sampleReceipt()));
    EXPECT_TRUE(failure.contains(QStringLiteral("orvo_rejecting"))) << failure.toStdString();
}

TEST_F(ReceiptOutputTest, WithNoPrinterThePrintDialogPrintsTheRollPageCutToTheContent)
{
    // Points CUPS at a local port where no server is expected, so no printer is found and the
    // print dialog is used. The old value matters to later tests, so the change is scoped.
    test::ScopedEnv noServer("CUPS_SERVER", "127.0.0.1:9");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("dialog.pdf"));
    QString jobName;
    // Plays the user in the dialog: it reads the job name already set on the printer, sends the
    // output to a PDF file and accepts.
    PrintDialogRunner::setAnswerForTesting([&](QPrintDialog&, QPrinter& printer) {
        jobName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        printer.setPageSize(QPageSize(QPageSize::A4));  // the dialog's paper is not the receipt's
        return true;
    });
    EXPECT_EQ(outcome(ReceiptService::printReceipt(test::sampleReceipt())), QString());
    EXPECT_EQ(jobName, QStringLiteral("receipt_1042.pdf"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Cedar Cafe")));
    // 80 mm wide and as tall as the receipt, never the 3000 mm page.
    const QString info = test::pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       227 x"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("8504"))) << info.toStdString();
}

TEST_F(ReceiptOutputTest, ACancelledPrintDialogPrintsNothingAndSaysSo)
{
    test::ScopedEnv noServer("CUPS_SERVER", "127.0.0.1:9");
    int asked = 0;
    PrintDialogRunner::setAnswerForTesting([&](QPrintDialog&, QPrinter&) {
        ++asked;
        return false;
    });
    // Looks at the future itself rather than through outcome(), to check that a cancel arrives as
    // a plain false and not as an exception.
    QFuture<bool> printed = ReceiptService::printReceipt(test::sampleReceipt());
    ASSERT_TRUE(QTest::qWaitFor([&] { return printed.isFinished(); }, 60000));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(printed.result()) << "a cancel is not reported as printed";
}

TEST_F(ReceiptOutputTest, TheDialogsCopiesPagesAndSidesGoWithTheJob)
{
    struct Case {
        int copies;
        QPrinter::PrintRange range;
        int expectedCopies;
        const char* pages;
    };
    // Each row gives the copies and range set on the printer, then the copies and page string
    // expected. All pages is the empty string, and the current page becomes "1".
    const Case cases[] = {
        {1, QPrinter::AllPages, 1, ""},
        {3, QPrinter::PageRange, 3, "2-3"},
        {2, QPrinter::CurrentPage, 2, "1"},
    };
    for (const Case& c : cases) {
        QPrinter printer;
        printer.setCopyCount(c.copies);
        printer.setPrintRange(c.range);
        if (c.range == QPrinter::PageRange) printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
        const PdfPrintDialog::Choice choice = PrintDialogRunner::choiceOf(printer);
        EXPECT_EQ(choice.copies, c.expectedCopies);
        EXPECT_EQ(choice.pageRanges, QString::fromLatin1(c.pages));
    }
    // These are the standard IPP values for the "sides" attribute. DuplexAuto gives an empty
    // string, so no side is named for it.
    EXPECT_EQ(PrintDialogRunner::sidesFor(QPrinter::DuplexLongSide), QStringLiteral("two-sided-long-edge"));
    EXPECT_EQ(PrintDialogRunner::sidesFor(QPrinter::DuplexShortSide), QStringLiteral("two-sided-short-edge"));
    EXPECT_EQ(PrintDialogRunner::sidesFor(QPrinter::DuplexNone), QStringLiteral("one-sided"));
    EXPECT_EQ(PrintDialogRunner::sidesFor(QPrinter::DuplexAuto), QString());
}

// The preview goes to the user's own cache under a name nobody can guess,
// never to a fixed name in the shared temporary folder.
TEST_F(ReceiptOutputTest, UseDialogWritesTheTemporaryFileAndOpensIt)
{
    EXPECT_EQ(outcome(ReceiptService::printReceipt(test::sampleReceipt(), true)), QString());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].action, FileOpener::Action::open);
    const QFileInfo preview(opened_[0].path);
    EXPECT_EQ(preview.absolutePath(), platform::privateCacheFolder(QStringLiteral("previews")));
    // The random part is 16 hex digits, between the receipt's number and the extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^receipt_1042_[0-9a-f]{16}\\.pdf$")).match(preview.fileName()).hasMatch())
        << preview.fileName().toStdString();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther;
    // The mask holds the read and write bits of group and others; a single one of them set makes
    // the check fail.
    EXPECT_FALSE(QFile::permissions(opened_[0].path) & others) << "open to others";
    QFile file(opened_[0].path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString info = test::pdfInfo(file.readAll());
    // Unlike a print, the preview file keeps the full 3000 mm roll page.
    EXPECT_TRUE(info.contains(QStringLiteral("227 x 8504 pts"))) << info.toStdString();
    // The preview lies in the user's cache, not in a QTemporaryDir, so the test has to delete it
    // itself.
    file.remove();
}

TEST_F(ReceiptOutputTest, SavedReceiptNamesItsFileAndShowsTheDocumentsFigures)
{
    // Replaces the fixture's clock, because both the file name and the printed date are checked
    // against this moment.
    ReceiptService::setClockForTesting([] { return QDateTime::fromMSecsSinceEpoch(1700000000000); });
    QTemporaryDir dir;
    Receipt r = test::sampleReceipt(ReceiptSize::minimal);
    // Soap is 2 x 5 less 10 %, so 9.00; Towel is 150.00 and Brush 100.00. Three lines with
    // quantities 2 + 3 + 2 give "3 Products - 7 Items".
    r.items = {test::receiptLine(QStringLiteral("Soap"), 2, 5, 10), test::receiptLine(QStringLiteral("Towel"), 3, 50),
               test::receiptLine(QStringLiteral("Brush"), 2, 50)};
    r.orderDiscountPercent = 10;
    // Deliberately not what the lines add up to (259.00 - 25.90 = 233.10), so the text shows
    // whether the stored total is printed or a recomputed one.
    r.documentTotal = 144.0;
    r.orderType = QStringLiteral("salesOrder");
    r.amountPaid = 0;
    r.remainingBalance = 0;
    const std::optional<ReceiptService::SavedFile> saved = ReceiptService::saveReceiptAsPdf(r, QStringLiteral("57"), dir.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->fileName, QStringLiteral("receipt_order_57_1700000000000.pdf"));
    QFile file(saved->path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = test::pdfText(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("$9.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10.0% OFF")));
    EXPECT_TRUE(text.contains(QStringLiteral("3 Products - 7 Items")));
    EXPECT_TRUE(text.contains(QStringLiteral("Served by Rima")));  // always the medium set
    // (10.00 + 150.00 + 100.00 - 1.00) x 10 %, not 10 % of the stored total.
    EXPECT_TRUE(text.contains(QStringLiteral("-$25.90")));
    EXPECT_TRUE(text.contains(QStringLiteral("$144.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Thank you for your visit!")));
    // The clock's moment on this machine's calendar (2023-11-14 in UTC).
    EXPECT_TRUE(text.contains(QDateTime::fromMSecsSinceEpoch(1700000000000).date().toString(Qt::ISODate)));
}

TEST_F(ReceiptOutputTest, SavedOrderDiscountIsTakenBeforeTheDiscount)
{
    QTemporaryDir dir;
    Receipt r = test::sampleReceipt();
    // 2 x 50 is 100.00, and 10 % of that is 10.00, leaving the stored 90.00. Taking 10 % of the
    // stored total would print -$9.00, which is ruled out below.
    r.items = {test::receiptLine(QStringLiteral("Chair"), 2, 50)};
    r.orderDiscountPercent = 10;
    r.documentTotal = 90.0;
    r.orderType = QStringLiteral("posOrder");
    const auto saved = ReceiptService::saveReceiptAsPdf(r, QStringLiteral("8"), dir.path());
    ASSERT_TRUE(saved.has_value());
    QFile file(saved->path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = test::pdfText(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("-$10.00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("-$9.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("$90.00")));
    EXPECT_FALSE(text.contains(QStringLiteral("Amount Paid")));
}

TEST_F(ReceiptOutputTest, NumbersAndIdsNeverLeadOutOfTheFolder)
{
    // Each dot and slash becomes one underscore, so "../../" turns into six. Letters, digits, "-"
    // and "_" stay, and an empty part becomes "_" so that the name never has a gap.
    EXPECT_EQ(ReceiptService::safeFileNamePart(QStringLiteral("../../etc/x")), QStringLiteral("______etc_x"));
    EXPECT_EQ(ReceiptService::safeFileNamePart(QStringLiteral("A-7_b")), QStringLiteral("A-7_b"));
    EXPECT_EQ(ReceiptService::safeFileNamePart(QString()), QStringLiteral("_"));
    QTemporaryDir dir;
    const auto saved = ReceiptService::saveReceiptAsPdf(test::sampleReceipt(), QStringLiteral("../57"), dir.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(QFileInfo(saved->path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    // "../57" becomes "___57"; with the underscore before it, that makes four in a row.
    EXPECT_TRUE(saved->fileName.startsWith(QStringLiteral("receipt_order____57_")));

    Receipt r = test::sampleReceipt();
    r.receiptNumber = QStringLiteral("../../x");
    EXPECT_EQ(outcome(ReceiptService::printReceipt(r, true)), QString());
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(QFileInfo(opened_[0].path).absolutePath(), platform::privateCacheFolder(QStringLiteral("previews")));
    EXPECT_TRUE(QFileInfo(opened_[0].path).fileName().startsWith(QStringLiteral("receipt_______x_")));
    QFile::remove(opened_[0].path);
}

TEST_F(ReceiptOutputTest, SavingIntoAFolderThatCannotBeMadeFails)
{
    QTemporaryDir dir;
    // A plain file stands where the parent folder would have to be, so making "file/sub" fails
    // whatever rights the test runs with.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW((void)ReceiptService::saveReceiptAsPdf(test::sampleReceipt(), QStringLiteral("1"),
                                                         dir.filePath(QStringLiteral("file/sub"))),
                 std::runtime_error);
}

}  // namespace
}  // namespace orvo
