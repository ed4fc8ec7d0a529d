/*
 * Checks preparation tickets from their text rules up to real print jobs. The first two tests call
 * pure helpers and need no database. The fixture tests open a user's SQLite file in a temporary
 * directory, store order 42 there, and let PreparationTicketService read it, build a PDF and send
 * it on. A job ends either in a test CUPS queue or in the handler set on PdfPrintDialog, which
 * stands in for the dialog and names a file to write. That handler and the open database are
 * shared by the whole process, so the fixture sets them up and clears them around each test.
 */
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/features/pos/services/preparation_ticket_service.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/printing_bridge.h"
#include "tests/support/print_test_tools.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace orvo {
namespace {

// A line with quantity 1 and no notes or options. std::nullopt stands for a product without a
// category, which is not the same as a blank one.
PreparationTicketLine ticketLine(const QString& name, const std::optional<QString>& category)
{
    PreparationTicketLine l;
    l.productName = name;
    l.quantity = 1;
    l.categoryName = category;
    return l;
}

// Keeps the order of the lines, so comparing the result checks both which lines passed the filter
// and their sequence.
QStringList names(const std::vector<PreparationTicketLine>& lines)
{
    QStringList out;
    for (const auto& l : lines) out << l.productName;
    return out;
}

TEST(PreparationTicketFilter, CategoriesInAnyCaseAndBlanks)
{
    const std::vector<PreparationTicketLine> lines = {ticketLine("Cola", "drinks"), ticketLine("Cake", " DESSERTS "),
                                                      ticketLine("Bread", std::nullopt), ticketLine("Burger", "Food")};
    // Both sides are trimmed and compared without case: the filter splits at the comma into Drinks
    // and Desserts, which match "drinks" and " DESSERTS ". Bread has no category and Burger has
    // another one, so a set filter drops both.
    EXPECT_EQ(names(PreparationTicketService::filterLinesByCategory(lines, QStringLiteral(" Drinks ,Desserts"))),
              (QStringList{"Cola", "Cake"}));
    // A filter of only commas and blanks names no category and counts as no filter, so all four
    // lines pass, Bread included.
    EXPECT_EQ(names(PreparationTicketService::filterLinesByCategory(lines, QStringLiteral(" , ,, "))).size(), 4);
    EXPECT_EQ(names(PreparationTicketService::filterLinesByCategory(lines, std::nullopt)).size(), 4);
    // A filter that does name a category, but one no line has, gives an empty list and does not
    // fall back to all lines.
    EXPECT_TRUE(PreparationTicketService::filterLinesByCategory(lines, QStringLiteral("Bar")).empty());
}

TEST(PreparationTicketTexts, JobNameTimeAndOptions)
{
    // Characters are replaced one for one and runs are not merged: the space and # after Bar give
    // two underscores, the space and opening bracket give two more, and the closing bracket gives
    // the last.
    EXPECT_EQ(PreparationTicketService::jobName(QStringLiteral("42"), QStringLiteral("Bar #1 (upstairs)")),
              QStringLiteral("prep_42_Bar__1__upstairs_"));
    // The hour has no leading zero, and the two edges of the 12-hour clock follow: 0:30 must read
    // 12:30 AM, not 0:30, and noon is PM.
    EXPECT_EQ(PreparationTicketService::formatTime(QDateTime(QDate(2025, 3, 7), QTime(21, 5))), QStringLiteral("9:05 PM"));
    EXPECT_EQ(PreparationTicketService::formatTime(QDateTime(QDate(2025, 3, 7), QTime(0, 30))), QStringLiteral("12:30 AM"));
    EXPECT_EQ(PreparationTicketService::formatTime(QDateTime(QDate(2025, 3, 7), QTime(12, 0))), QStringLiteral("12:00 PM"));
    // Only the names are shown, in stored order. The price adjustment is left out, and an option
    // without one, such as Oat milk, is still listed.
    EXPECT_EQ(PreparationTicketService::optionsLine(
                  QStringLiteral(R"([{"id":"1","name":"Honey","priceAdjustment":0.5},{"id":"2","name":"Oat milk"}])")),
              QStringLiteral("  Options: Honey, Oat milk"));
    // An empty array and a missing value both give an empty string, so the ticket has no bare
    // "Options:" heading.
    EXPECT_EQ(PreparationTicketService::optionsLine(QStringLiteral("[]")), QString());
    EXPECT_EQ(PreparationTicketService::optionsLine(std::nullopt), QString());
}

// A signed-in user's file with one order of three lines and its preparation printers.
class PreparationTicketTest : public ::testing::Test {
protected:
    // The members are built before SetUp runs, so LOCALAPPDATA already names the temporary
    // directory when the user's file is opened.
    void SetUp() override
    {
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        AppDatabase::reinitializeForUser(QStringLiteral("kitchen"));
        sql::Connection& c = AppDatabase::getInstance().connection();
        // The rows below name a customer 'c' and a section 's' that are never inserted, so foreign
        // keys must not be enforced.
        c.exec("PRAGMA foreign_keys = OFF");
        c.execute("INSERT INTO settings (company_name, server_name) VALUES ('Cedar', 'Maya')");
        // Three kinds of category: a plain one, one in lower case with a leading blank, and none.
        // The filter tests rely on the second still matching "Desserts".
        c.execute("INSERT INTO products (id, name, price, cost, category_name) VALUES "
                  "('cola', 'Cola', 1, 0, 'Drinks'), ('cake', 'Cake', 1, 0, ' desserts'), "
                  "('bread', 'Bread', 1, 0, NULL)");
        c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total) VALUES (42, ?, 'c', 3, 0, 3)",
                  {QDateTime(QDate(2025, 3, 7), QTime(21, 5)).toSecsSinceEpoch()});
        addLine("cola", "Cola", 2, "no ice", R"([{"id":"1","name":"Lemon","priceAdjustment":0}])");
        addLine("cake", "Cake", 1, {}, {});
        // This line has no product name, which the ticket must show as a dash. Its quantity of 3
        // is unique in the order, so "x3" in a printed text can only come from here.
        addLine("bread", {}, 3, {}, {});
        c.execute("INSERT INTO restaurant_tables (id, section_id, name) VALUES ('t1', 's', 'Terrace 4')");
        // The invoice itself does not name a table. This row ties order 42 to t1, and so to
        // "Terrace 4".
        c.execute("INSERT INTO table_orders (id, table_id, invoice_id) VALUES ('b1', 't1', 42)");
        ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run";
    }
    // Runs while the members still exist. The handler may hold this fixture's pointer, so it is
    // cleared before the fixture goes, and the database is closed before its directory is removed.
    void TearDown() override
    {
        PdfPrintDialog::setHandler({});
        AppDatabase::closeDatabase();
    }
    // Adds to order 42. Price and line total stay at 1 whatever the quantity, as no test here
    // looks at money.
    static void addLine(const char* productId, const std::optional<QString>& name, int quantity,
                        const std::optional<QString>& notes, const std::optional<QString>& options)
    {
        AppDatabase::getInstance().connection().execute(
            "INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes, line_total, notes, "
            "attribute_options) VALUES (42, ?, ?, ?, 1, 0, 1, ?, ?)",
            {productId, name, quantity, notes, options});
    }
    // Stores a printer for the tests that let the service pick printers itself. A deleted printer
    // keeps its row and is marked by a deleted_at that is not NULL. The values are bound in the
    // order of the columns, which differs from the order of the parameters.
    static void addPrinter(const QString& id, const QString& name, int order, bool autoPrint, bool deleted,
                           const std::optional<QString>& url, const std::optional<QString>& filter = std::nullopt)
    {
        AppDatabase::getInstance().connection().execute(
            "INSERT INTO preparation_printers (id, name, paper_width, category_filter, auto_print, display_order, "
            "system_printer_url, deleted_at) VALUES (?, ?, 80, ?, ?, ?, ?, ?)",
            {id, name, filter, autoPrint, order, url, deleted ? std::optional<qint64>(1) : std::nullopt});
    }
    // Builds a printer in memory only, for printForPrinter, which is handed its printer and needs
    // no stored row for it.
    static db::PreparationPrinter printer(const QString& name, const std::optional<QString>& url,
                                          const std::optional<QString>& filter = std::nullopt)
    {
        db::PreparationPrinter p;
        p.id = name;
        p.name = name;
        p.paperWidth = 80;
        p.categoryFilter = filter;
        p.autoPrint = true;
        p.systemPrinterUrl = url;
        return p;
    }
    // Looks the URL up by queue name, so the tests need not know how the print system forms it. A
    // name that is not listed gives a null string.
    static QString queueUrl(const QString& queue)
    {
        for (const SystemPrinter& p : PrintingBridge::listPrinters()) {
            if (p.name == queue) return p.url;
        }
        return {};
    }
    // Records the dialog's jobs and writes their bytes nowhere.
    void recordDialog()
    {
        // Answers each job with a path in the temporary directory named after it, so a test can
        // check both the recorded name and the file. The handler captures this, which is why
        // TearDown must clear it.
        PdfPrintDialog::setHandler([this](const QString& job, const QSizeF&) {
            dialogJobs_ << job;
            return std::optional<PdfPrintDialog::Choice>(PdfPrintDialog::Choice{{}, dir_.filePath(job)});
        });
    }
    static void wait(QFuture<void> f)
    {
        // qWaitFor keeps processing events while it waits, so work queued to this thread can still
        // run. A timeout fails the test but returns only from this helper.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 60000));
    }

    // Must stay above appData_, whose initialiser uses its path. Members are destroyed in reverse,
    // so the directory goes last.
    QTemporaryDir dir_;
    test::ScopedEnv appData_{"LOCALAPPDATA", dir_.path().toUtf8()};
    QStringList dialogJobs_;
};

TEST_F(PreparationTicketTest, TicketDataFromTheFile)
{
    const auto data = PreparationTicketService::getTicketData(AppDatabase::getInstance(), 42);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->orderId, QStringLiteral("42"));
    EXPECT_EQ(data->tableName, QStringLiteral("Terrace 4"));
    EXPECT_EQ(data->serverName, QStringLiteral("Maya"));
    ASSERT_EQ(data->lines.size(), 3u);
    // The product row is called Bread, yet the ticket shows a dash: the name comes from the order
    // line alone.
    EXPECT_EQ(data->lines[2].productName, QStringLiteral("—"));
    EXPECT_FALSE(data->lines[2].categoryName.has_value());
    EXPECT_FALSE(PreparationTicketService::getTicketData(AppDatabase::getInstance(), 43).has_value());
    // With the number its receipt carries, the ticket calls the order by it.
    AppDatabase::getInstance().connection().execute("UPDATE invoices SET order_number = '6677-014' WHERE id = 42", {});
    EXPECT_EQ(PreparationTicketService::getTicketData(AppDatabase::getInstance(), 42)->orderId,
              QStringLiteral("6677-014"));

    // data was read before the order number was set, so this PDF still says "Order #42".
    const QByteArray pdf = PreparationTicketService::buildPdf(*data, data->lines, 80);
    const QString text = test::pdfText(pdf);
    for (const char* s : {"Order #42", "Table: Terrace 4", "9:05 PM", "Server: Maya", "Cola x2", "Options: Lemon",
                          "Note: no ice", "Cake x1", "— x3"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    }
    // The height follows the content. At 72 points to 25.4 mm, 80 mm is 226.8 points and 138 mm is
    // 391.2, which are rounded here.
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Page size: +227 x 391 pts"))))
        << test::pdfInfo(pdf).toStdString();  // 80 x 138 mm
    // Only the Cola line with its note and option is left; without the other two the page is 28 mm
    // shorter.
    const QByteArray one = PreparationTicketService::buildPdf(*data, {data->lines[0]}, 80);
    EXPECT_TRUE(test::pdfInfo(one).contains(QRegularExpression(QStringLiteral("Page size: +227 x 312 pts"))));  // 80 x 110 mm
    // Without lines there is no document at all, not a ticket with only a heading.
    EXPECT_TRUE(PreparationTicketService::buildPdf(*data, {}, 80).isEmpty());
    test::pdfToPngForReview(pdf, QStringLiteral("preparation_ticket"), 150);
}

TEST_F(PreparationTicketTest, ListedPrinterGetsTheJobDirectly)
{
    recordDialog();
    const QString out = test::cupsQueueOutput(QStringLiteral("orvo_receipts"));
    // Output left by an earlier run could otherwise satisfy the wait below before this job is
    // printed.
    QFile::remove(out);
    wait(PreparationTicketService::printForPrinter(AppDatabase::getInstance(), 42,
                                                   printer(QStringLiteral("Bar #1 (upstairs)"), queueUrl("orvo_receipts"),
                                                           QStringLiteral(" Drinks ,Desserts"))));
    EXPECT_TRUE(dialogJobs_.isEmpty());
    // Until the queue has written the whole ticket: a file read while it is
    // still being written holds only part of it.
    QString text;
    // Each try reads the file afresh, and a file that does not exist yet just means another try.
    // The last text read is shown if the time runs out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(out);
            if (!file.open(QIODevice::ReadOnly)) return false;
            text = test::pdfText(file.readAll());
            return text.contains(QStringLiteral("Cola x2")) && text.contains(QStringLiteral("Cake x1"));
        },
        30000))
        << text.toStdString();
    // The bread line has no category, so the printer's filter must have kept it off the paper.
    EXPECT_FALSE(text.contains(QStringLiteral("x3")));
}

TEST_F(PreparationTicketTest, DialogWhenThereIsNoUsablePrinter)
{
    recordDialog();
    // No URL: the dialog, with the job's name.
    wait(PreparationTicketService::printForPrinter(AppDatabase::getInstance(), 42,
                                                   printer(QStringLiteral("Bar #1 (upstairs)"), std::nullopt)));
    EXPECT_EQ(dialogJobs_, QStringList{QStringLiteral("prep_42_Bar__1__upstairs_.pdf")});
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("prep_42_Bar__1__upstairs_.pdf"))));

    // A filter matching nothing: no ticket, no dialog.
    dialogJobs_.clear();
    wait(PreparationTicketService::printForPrinter(AppDatabase::getInstance(), 42,
                                                   printer(QStringLiteral("Grill"), std::nullopt, QStringLiteral("Meat"))));
    EXPECT_TRUE(dialogJobs_.isEmpty());

    // A queue refusing jobs: logged, then the dialog.
    test::LogCapture log;
    wait(PreparationTicketService::printForPrinter(AppDatabase::getInstance(), 42,
                                                   printer(QStringLiteral("Bar"), queueUrl("orvo_rejecting"))));
    // The list was cleared before the Grill case, which added nothing, so this is the only entry.
    EXPECT_EQ(dialogJobs_, QStringList{QStringLiteral("prep_42_Bar.pdf")});
    EXPECT_TRUE(log.text().contains(QStringLiteral("Preparation direct print failed, falling back to dialog")));

    // A URL no queue has: warned, then the dialog.
    wait(PreparationTicketService::printForPrinter(AppDatabase::getInstance(), 42,
                                                   printer(QStringLiteral("Gone"), QStringLiteral("ipp://nowhere/printers/x"))));
    // The list is not cleared in between: Bar from the refusing queue, then Gone.
    EXPECT_EQ(dialogJobs_.size(), 2);
    EXPECT_TRUE(log.text().contains(QStringLiteral("configured printer not found, falling back to dialog")));
}

TEST_F(PreparationTicketTest, NewOrdersGoToTheAutomaticLivePrintersInOrder)
{
    recordDialog();
    // Display order, not insertion order, decides: Bar with 1 comes before Kitchen with 2. Manual
    // and Old have 0 and would lead the list if they were not left out, one for its auto_print,
    // the other for its deleted_at. None has a URL, so each ticket shows up in the dialog's list.
    addPrinter(QStringLiteral("p1"), QStringLiteral("Kitchen"), 2, true, false, std::nullopt);
    addPrinter(QStringLiteral("p2"), QStringLiteral("Bar"), 1, true, false, std::nullopt, QStringLiteral("drinks"));
    addPrinter(QStringLiteral("p3"), QStringLiteral("Manual"), 0, false, false, std::nullopt);
    addPrinter(QStringLiteral("p4"), QStringLiteral("Old"), 0, true, true, std::nullopt);
    wait(PreparationTicketService::printOnOrderCreated(AppDatabase::getInstance(), 42));
    EXPECT_EQ(dialogJobs_, (QStringList{QStringLiteral("prep_42_Bar.pdf"), QStringLiteral("prep_42_Kitchen.pdf")}));
}

TEST_F(PreparationTicketTest, AFailingPrinterDoesNotStopTheNext)
{
    addPrinter(QStringLiteral("p1"), QStringLiteral("First"), 1, true, false, std::nullopt);
    addPrinter(QStringLiteral("p2"), QStringLiteral("Second"), 2, true, false, std::nullopt);
    int calls = 0;
    PdfPrintDialog::setHandler([&](const QString& job, const QSizeF&) {
        ++calls;
        // The first "dialog" answers with a file that cannot be written.
        return std::optional<PdfPrintDialog::Choice>(
            PdfPrintDialog::Choice{{}, calls == 1 ? QStringLiteral("/nonexistent/dir/x.pdf") : dir_.filePath(job)});
    });
    test::LogCapture log;
    wait(PreparationTicketService::printOnOrderCreated(AppDatabase::getInstance(), 42));
    // The second call shows that the failed write did not end the run.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Preparation print failed for printer First")));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("prep_42_Second.pdf"))));
}

TEST_F(PreparationTicketTest, ALaterPrinterPrintsTheOrderReadAtTheStartAfterItsUserLeft)
{
    addPrinter(QStringLiteral("p1"), QStringLiteral("First"), 1, true, false, std::nullopt);
    addPrinter(QStringLiteral("p2"), QStringLiteral("Second"), 2, true, false, std::nullopt);
    QStringList jobs;
    PdfPrintDialog::setHandler([&](const QString& job, const QSizeF&) {
        // The user signs out while the first ticket prints; another signs in
        // before the second, with nothing of the first user's order.
        if (jobs.isEmpty()) AppDatabase::reinitializeForUser(QStringLiteral("next"));
        jobs << job;
        return std::optional<PdfPrintDialog::Choice>(PdfPrintDialog::Choice{{}, dir_.filePath(job)});
    });
    wait(PreparationTicketService::printOnOrderCreated(AppDatabase::getInstance(), 42));
    // The new user's file has no order 42 and no printers, so a second ticket is possible only if
    // both were read before the first was printed.
    EXPECT_EQ(jobs, (QStringList{QStringLiteral("prep_42_First.pdf"), QStringLiteral("prep_42_Second.pdf")}));
    EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("prep_42_Second.pdf"))));
}

}  // namespace
}  // namespace orvo
