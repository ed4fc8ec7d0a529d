/*
 * Tests printing through CUPS at two levels. PrintingBridge lists queues, sends PDF bytes to a
 * queue's URL and picks a printer from a list; its queue tests need the CUPS fixture with one
 * accepting and one refusing queue. PrinterService sits above it as a single shared instance that
 * lists through futures, keeps the last list and stores the user's choice, so its tests hold a
 * TempPreferences object.
 */
#include "app/services/printing/printer_service.h"
#include "app/services/printing/printing_bridge.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

namespace orvo {
namespace {

class PrintingBridgeTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no job is sent without the
    // fixture.
    void SetUp() override { ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run"; }

    // A name that is not listed gives a default SystemPrinter and no error, so a missing receipts
    // queue shows up in the URL checks.
    static SystemPrinter queue(const std::vector<SystemPrinter>& printers, const QString& name)
    {
        for (const SystemPrinter& p : printers) {
            if (p.name == name) return p;
        }
        return {};
    }
};

TEST_F(PrintingBridgeTest, ListsTheQueuesWithTheirUriAndTheDefaultFlag)
{
    const std::vector<SystemPrinter> printers = PrintingBridge::listPrinters();
    const SystemPrinter receipts = queue(printers, QStringLiteral("orvo_receipts"));
    const SystemPrinter rejecting = queue(printers, QStringLiteral("orvo_rejecting"));
    EXPECT_TRUE(receipts.url.startsWith(QStringLiteral("ipp://"))) << receipts.url.toStdString();
    EXPECT_TRUE(receipts.url.endsWith(QStringLiteral("/printers/orvo_receipts")));
    EXPECT_TRUE(receipts.isDefault);
    EXPECT_TRUE(receipts.isAvailable);
    EXPECT_EQ(receipts.comment, QStringLiteral("Orvo test receipts"));
    EXPECT_FALSE(rejecting.isDefault);
    // A queue that refuses jobs is still listed, only marked as not available.
    EXPECT_FALSE(rejecting.isAvailable);
    // The URL is stable from one listing to the next.
    EXPECT_EQ(queue(PrintingBridge::listPrinters(), QStringLiteral("orvo_receipts")).url, receipts.url);
}

TEST_F(PrintingBridgeTest, PdfBytesLandInTheQueuesFileAndARefusingQueueFails)
{
    const std::vector<SystemPrinter> printers = PrintingBridge::listPrinters();
    const QString out = test::cupsQueueOutput(QStringLiteral("orvo_receipts"));
    // A file left by an earlier job would end the wait below at once, so it goes first.
    QFile::remove(out);
    const QByteArray pdf = "%PDF-1.4\n% bridge test\n%%EOF\n";
    PrintingBridge::printPdf(queue(printers, QStringLiteral("orvo_receipts")).url, pdf, QStringLiteral("bridge.pdf"));
    // The job may still be on its way when printPdf() returns, hence the wait for the file.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 30000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);

    EXPECT_THROW(PrintingBridge::printPdf(queue(printers, QStringLiteral("orvo_rejecting")).url, pdf,
                                          QStringLiteral("refused.pdf")),
                 PrintError);
    // A queue name the server does not know fails with the same PrintError as one that refuses the
    // job.
    EXPECT_THROW(PrintingBridge::printPdf(QStringLiteral("ipp://localhost/printers/none"), pdf, QStringLiteral("x.pdf")),
                 PrintError);
}

TEST(PrintingBridgeChoice, ChosenWhenListedElseDefaultElseFirst)
{
    // choose() works only on its arguments, so made-up printers do and no fixture is needed. The
    // choice is matched by URL, not by name.
    const SystemPrinter a{QStringLiteral("ipp://h/printers/a"), QStringLiteral("a")};
    SystemPrinter b{QStringLiteral("ipp://h/printers/b"), QStringLiteral("b")};
    b.isDefault = true;
    const SystemPrinter c{QStringLiteral("ipp://h/printers/c"), QStringLiteral("c")};
    EXPECT_EQ(PrintingBridge::choose({a, b, c}, QStringLiteral("ipp://h/printers/c"))->name, QStringLiteral("c"));
    // A chosen printer that has gone gives way to the default b, just as no choice does. Without a
    // default, as in {a, c}, the first entry wins.
    EXPECT_EQ(PrintingBridge::choose({a, b, c}, QStringLiteral("ipp://h/printers/gone"))->name, QStringLiteral("b"));
    EXPECT_EQ(PrintingBridge::choose({a, b, c}, std::nullopt)->name, QStringLiteral("b"));
    EXPECT_EQ(PrintingBridge::choose({a, c}, std::nullopt)->name, QStringLiteral("a"));
    // With an empty list there is nothing to fall back on, so the result is empty even though a
    // URL was chosen.
    EXPECT_FALSE(PrintingBridge::choose({}, QStringLiteral("ipp://h/printers/a")).has_value());
}

class PrinterServiceTest : public ::testing::Test {
protected:
    test::TempPreferences prefs_;
};

TEST_F(PrinterServiceTest, NoPrintersIsAnEmptyListLoggedAsFoundZero)
{
    // A server that is not there: a machine without printers.
    test::ScopedEnv noServer("CUPS_SERVER", "127.0.0.1:9");
    test::LogCapture log;
    // libcups takes its server from CUPS_SERVER, so the variable is set before this call and stays
    // until the test ends. A server that cannot be reached gives an empty list, not an exception.
    QFuture<std::vector<SystemPrinter>> listed = PrinterService::instance().getAvailablePrinters();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed.isFinished(); }, 30000));
    EXPECT_TRUE(listed.result().empty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Found 0 printers"))) << log.text().toStdString();
}

TEST_F(PrinterServiceTest, ListingTheFixtureKeepsTheList)
{
    ASSERT_TRUE(test::useTestCups());
    QFuture<std::vector<SystemPrinter>> listed = PrinterService::instance().getAvailablePrinters();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed.isFinished(); }, 30000));
    // The accepting and the refusing queue both count.
    EXPECT_EQ(listed.result().size(), 2u);
    EXPECT_EQ(PrinterService::instance().lastPrinters(), listed.result());
}

TEST_F(PrinterServiceTest, TheChoiceIsStoredReadAndCleared)
{
    PrinterService& service = PrinterService::instance();
    EXPECT_FALSE(service.getDefaultPrinterName().has_value());
    service.setDefaultPrinter({QStringLiteral("ipp://h/printers/k"), QStringLiteral("Kitchen")});
    EXPECT_EQ(service.getDefaultPrinterName(), QStringLiteral("Kitchen"));
    EXPECT_EQ(service.getDefaultPrinterUrl(), QStringLiteral("ipp://h/printers/k"));
    service.clearDefaultPrinter();
    EXPECT_FALSE(service.getDefaultPrinterName().has_value());
    EXPECT_FALSE(service.getDefaultPrinterUrl().has_value());
    // An empty name is still a choice: the getter must return a present but empty string, distinct
    // from the missing value after clearDefaultPrinter().
    service.setDefaultPrinter({QStringLiteral("ipp://h/printers/x"), QString()});
    ASSERT_TRUE(service.getDefaultPrinterName().has_value());
    EXPECT_EQ(*service.getDefaultPrinterName(), QString());
}

}  // namespace
}  // namespace orvo
