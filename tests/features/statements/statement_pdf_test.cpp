// The printed statement: its text through pdftotext, the colours of its
// cells and summary, its pages and direction, and saving and printing it
// through the service.
#include "app/features/statements/services/statement_document.h"
#include "app/features/statements/services/statement_service.h"
#include "app/services/printing/file_opener.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/printing_bridge.h"
#include "tests/support/print_test_tools.h"

#include <QFile>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Builds statement requests from made-up invoices and checks the result at three levels: the
// values and colours of cells and summary, the text, fonts and page count of the rendered PDF, and
// what the service saves, opens or prints. Requests carry a fixed contact and a fixed time, so the
// file names and the generated line can be compared word for word. The service tests put their own
// clock, file opener and print dialog in place through static hooks, which have to be cleared
// after each test because they outlive the fixture.
const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xF5, 0x7C, 0x00);

// The payment status depends only on whether paid is exactly zero: 300 with 100 paid is
// partiallyPaid, and so are 100 with 99.995 and 10 with 10. It is never paid, so a test that needs
// that state sets it on the returned invoice.
Invoice doc(qint64 id, const QString& raw, double total, double paid, const QDate& day = QDate(2026, 3, 10))
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = raw;
    invoice.orderType = parseStoredOrderType(raw);
    invoice.total = total;
    invoice.amountPaid = paid;
    invoice.paymentStatus = paid == 0 ? PaymentStatus::unpaid : PaymentStatus::partiallyPaid;
    invoice.date = QDateTime(day, QTime(10, 0));
    return invoice;
}

StatementRequest request(std::vector<Invoice> documents, const QString& name = QStringLiteral("Rana Haddad"))
{
    StatementRequest r;
    r.contact.name = name;
    r.contact.phoneNumber = QStringLiteral("+961 3 123 456");
    r.contact.email = QStringLiteral("rana@example.com");
    // The totals are taken before the list is moved into the request; the other way round they
    // would be summed over a moved-from vector.
    r.totals = StatementFigures::totals(documents);
    r.documents = std::move(documents);
    // The seconds matter: the file name carries them as 090507, while the printed line stops at
    // 09:05.
    r.now = QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7));
    return r;
}

template <typename T>
T waitFor(QFuture<T> future)
{
    // Waiting this way keeps the event loop running, so work handed back to this thread can
    // finish. After a timeout the failure is only recorded, and result() then blocks until the
    // future ends. An exception held by the future is thrown from result(), so a test that expects
    // one waits by itself.
    EXPECT_TRUE(QTest::qWaitFor([&future] { return future.isFinished(); }, 30000));
    return future.result();
}

class StatementPdfTest : public ::testing::Test {
protected:
    // The fonts come from the test's own folder, so the text and the font names found in the PDF
    // do not depend on what the machine has installed.
    void SetUp() override { PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR)); }
};

TEST_F(StatementPdfTest, RowCellsInTheirColours)
{
    struct Case {
        const char* name;
        Invoice invoice;
        QStringList texts;
        // In these cases paid is green for money paid, black at zero and red below zero. The
        // balance is green once settled, orange when the contact still owes and red when the
        // business does.
        QColor total, paid, balance;
    };
    const QColor black(Qt::black);
    // The texts stand in the order total, paid, balance. For the first case 100 - 99.995 leaves
    // 0.005, less than a cent, so the balance reads $0.00 in the settled colour although the
    // status says partly paid. For the purchase 300 - 100 leaves 200, shown as -$200.00 because
    // the business owes it. The negative case sets its status by hand, since doc would call -50
    // paid of -50 partly paid.
    const std::vector<Case> cases{
        {"settled within a cent", doc(1, QStringLiteral("salesOrder"), 100, 99.995),
         {QStringLiteral("$100.00"), QStringLiteral("$100.00"), QStringLiteral("$0.00")}, black, kGreen, kGreen},
        {"open purchase", doc(2, QStringLiteral("purchaseOrder"), 300, 100),
         {QStringLiteral("$300.00"), QStringLiteral("$100.00"), QStringLiteral("-$200.00")}, black, kGreen, kRed},
        {"negative settled", [] { auto i = doc(3, QStringLiteral("posOrder"), -50, -50); i.paymentStatus = PaymentStatus::paid; return i; }(),
         {QStringLiteral("-$50.00"), QStringLiteral("-$50.00"), QStringLiteral("$0.00")}, kRed, kRed, kGreen},
        {"open sale", doc(4, QStringLiteral("salesOrder"), 100, 0),
         {QStringLiteral("$100.00"), QStringLiteral("$0.00"), QStringLiteral("$100.00")}, black, black, kOrange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cells = StatementDocument::rowCells(c.invoice);
        // The outer parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        EXPECT_EQ((QStringList{cells[3].text, cells[4].text, cells[5].text}), c.texts);
        EXPECT_EQ(cells[3].color, c.total);
        EXPECT_EQ(cells[4].color, c.paid);
        EXPECT_EQ(cells[5].color, c.balance);
    }
    // 2,000,000 - 500,000 leaves 1,500,000; pounds print without decimals and with the code after
    // the number, where dollars have the sign in front.
    Invoice lbp = doc(5, QStringLiteral("salesOrder"), 2'000'000, 500'000);
    lbp.historicalMainCurrency = QStringLiteral("LBP");
    EXPECT_EQ(StatementDocument::rowCells(lbp)[5].text, QStringLiteral("1,500,000 LBP"));
    // The document's column names the number its receipt carries, else its id.
    EXPECT_EQ(StatementDocument::rowCells(lbp)[1].text, QStringLiteral("#5"));
    lbp.orderNumber = QStringLiteral("3FA2-001");
    EXPECT_EQ(StatementDocument::rowCells(lbp)[1].text, QStringLiteral("#3FA2-001"));

    // 10 - 10 leaves nothing to pay, yet the summary keeps the Balance Due label and its orange,
    // unlike a settled row, whose zero balance is green.
    const auto zero = StatementDocument::summaryItems(StatementFigures::totals({doc(6, QStringLiteral("salesOrder"), 10, 10)}));
    EXPECT_EQ(zero[2].label, QStringLiteral("Balance Due"));
    EXPECT_EQ(zero[2].color, kOrange);
    // The direction of the debt moves into the label here: the row of this same purchase shows
    // -$200.00, the summary says You Owe with a plain $200.00.
    const auto owes = StatementDocument::summaryItems(StatementFigures::totals({doc(7, QStringLiteral("purchaseOrder"), 300, 100)}));
    EXPECT_EQ(owes[2].label, QStringLiteral("You Owe"));
    EXPECT_EQ(owes[2].color, kRed);
    EXPECT_EQ(owes[2].amounts, QStringList{QStringLiteral("$200.00")});
}

TEST_F(StatementPdfTest, TextOfTheDocument)
{
    // The two types with a suffix are expected in the PDF exactly as stored, while the plain
    // quotation gets its readable name. All four have no order number, so the last one prints as
    // #14 from its id.
    auto r = request({doc(11, QStringLiteral("quotation_CONFIRMED"), 90, 0), doc(12, QStringLiteral("salesOrder_CANCELLED"), 70, 0),
                      doc(13, QStringLiteral("quotation"), 80, 0), doc(14, QStringLiteral("salesOrder"), 100, 99.995)});
    r.startDate = QDate(2026, 3, 1);
    r.unpaidOnly = false;
    const QByteArray pdf = StatementDocument::render(r);
    test::pdfToPngForReview(pdf, QStringLiteral("statement_pdf_types"));
    const QString text = test::pdfText(pdf);
    for (const char* expected : {"Statement of Account", "Dec 17, 2026", "Customer", "Rana Haddad", "+961 3 123 456",
                                 "rana@example.com", "Total Amount", "Amount Paid", "Balance Due", "Invoice #",
                                 "quotation_CONFIRMED", "salesOrder_CANCELLED", "Quotation", "#14", "Mar 10, 2026",
                                 "Showing all invoices", "Generated: 2026-12-17 09:05"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
    }
    // One date of the period alone prints none.
    EXPECT_FALSE(text.contains(QStringLiteral("Period")));
    // With both ends set the period line appears, and the flag changed beside it swaps the
    // sentence about which invoices are shown.
    r.endDate = QDate(2026, 3, 31);
    r.unpaidOnly = true;
    const QString withPeriod = test::pdfText(StatementDocument::render(r));
    EXPECT_TRUE(withPeriod.contains(QStringLiteral("Period")));
    EXPECT_TRUE(withPeriod.contains(QStringLiteral("Mar 1, 2026 - Mar 31, 2026")));
    EXPECT_TRUE(withPeriod.contains(QStringLiteral("Showing unpaid/partially paid invoices only")));
}

// A document's number is one word however wide its device code's letters:
// it is set smaller, never broken at its hyphens over two lines.
TEST_F(StatementPdfTest, ALongNumberStaysOnOneLine)
{
    for (const char* number : {"2AAD-S01-002", "WWMM-S12-120", "MWDW-PR1000", "3FA2-S01-004"}) {
        SCOPED_TRACE(number);
        Invoice sale = doc(7, QStringLiteral("posOrder"), 13.2, 5);
        sale.orderNumber = QString::fromLatin1(number);
        const QString text = test::pdfText(StatementDocument::render(request({sale})));
        // A number broken over two lines would come out of pdftotext with a line break inside it,
        // so finding it whole shows that it was not split.
        EXPECT_TRUE(text.contains(QStringLiteral("#") + QString::fromLatin1(number))) << text.toStdString();
    }
}

TEST_F(StatementPdfTest, AnEmptyListStillHasItsFrame)
{
    const QByteArray pdf = StatementDocument::render(request({}));
    const QString text = test::pdfText(pdf);
    for (const char* expected : {"Statement of Account", "Total Amount", "Date", "Invoice #", "Type", "Balance",
                                 "Generated:"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
    }
    // The line break right after the 1 keeps a count such as 10 or 12 pages from matching.
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

TEST_F(StatementPdfTest, ALongStatementHasItsTitleRowOnce)
{
    std::vector<Invoice> many;
    // One invoice a day from January 2 to March 2, with totals from 10 to 600, enough rows to run
    // over three pages.
    for (int i = 1; i <= 60; ++i) many.push_back(doc(i, QStringLiteral("salesOrder"), 10 * i, 0, QDate(2026, 1, 1).addDays(i)));
    const QByteArray pdf = StatementDocument::render(request(many));
    test::pdfToPngForReview(pdf, QStringLiteral("statement_pdf_long"));
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << test::pdfInfo(pdf).toStdString();
    const QString text = test::pdfText(pdf);
    // One match over three pages means that the rows simply carry on, without the column titles
    // being repeated.
    EXPECT_EQ(text.count(QStringLiteral("Invoice #")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Statement of Account")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("#60")));
    // The space after the 1 is needed: without it #10 to #19 would satisfy the check even if the
    // first row were lost.
    EXPECT_TRUE(text.contains(QStringLiteral("#1 ")));
}

TEST_F(StatementPdfTest, AnArabicNameTurnsThePage)
{
    auto r = request({doc(1, QStringLiteral("salesOrder"), 100, 40)}, QStringLiteral("رنا حداد"));
    const QByteArray pdf = StatementDocument::render(r);
    test::pdfToPngForReview(pdf, QStringLiteral("statement_pdf_arabic"));
    EXPECT_TRUE(test::pdfFonts(pdf).contains(QStringLiteral("NotoSansArabic")));
    // The title sits at the right edge of a right-to-left page.
    const QString boxes = test::popplerOutput(QStringLiteral("pdftotext"),
                                              {QStringLiteral("-bbox"), QStringLiteral("%IN%"), QStringLiteral("-")}, pdf);
    // Takes the right edge of the title's last word; [^>]* cannot leave the tag it starts in, so
    // the number belongs to that word and not to an earlier one.
    const auto match = QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>Account<")).match(boxes);
    ASSERT_TRUE(match.hasMatch());
    // 595.28 is the width of an A4 page in points, so the word has to end beyond 553.28, which a
    // title set from the left would not reach.
    EXPECT_GT(match.captured(1).toDouble(), 595.28 - 40 - 2);
    // Arabic letters leave nothing in the file name and the space between the two words becomes an
    // underscore, which makes three in a row with the ones on either side. The single word below
    // has no space and leaves two.
    EXPECT_EQ(StatementFigures::fileName(r.contact.name, r.now), QStringLiteral("Statement___20261217_090507.pdf"));
    EXPECT_EQ(StatementFigures::fileName(QStringLiteral("رنا"), r.now), QStringLiteral("Statement__20261217_090507.pdf"));
}

class StatementServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        StatementService::setClockForTesting([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)); });
        // Records each request as the action's number, a colon and the path, and reports success,
        // so no viewer is started by the tests.
        FileOpener::setHandlerForTesting([this](FileOpener::Action action, const QString& path) {
            opened << QStringLiteral("%1:%2").arg(int(action)).arg(path);
            return true;
        });
    }
    void TearDown() override
    {
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        StatementService::setClockForTesting({});
        FileOpener::setHandlerForTesting({});
        // Only the printing test sets this handler, but it is cleared after every test, so it
        // stays cleared even when that test ends early.
        PdfPrintDialog::setHandler({});
    }
    QTemporaryDir dir;
    QStringList opened;
};

TEST_F(StatementServiceTest, SavesIntoOrvoUnderDocumentsAndOpensIt)
{
    auto r = request({doc(1, QStringLiteral("salesOrder"), 100, 40)});
    // Without a time of its own the request has to take it from the service's clock; the
    // 20261217_090507 in the expected name shows that it did.
    r.now = {};
    const SavedStatement saved = waitFor(StatementService::saveStatementAsPdf(r, dir.path()));
    const QString expected = dir.path() + QStringLiteral("/Orvo/Statement_Rana_Haddad_20261217_090507.pdf");
    EXPECT_EQ(saved.path, expected);
    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    // Comparing the whole list also proves that the opener was asked once only, with the action
    // whose value is 0.
    EXPECT_EQ(opened, QStringList{QStringLiteral("0:") + expected});
}

TEST_F(StatementServiceTest, AnUnusableFolderFailsTheSave)
{
    // A plain file named Orvo sits where the folder has to be, so the folder cannot be made and
    // the save has nowhere to write.
    QFile blocker(dir.filePath(QStringLiteral("Orvo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto future = StatementService::saveStatementAsPdf(request({}), dir.path());
    // waitFor is no use here: it ends in result(), which would throw before EXPECT_THROW could
    // catch the failure.
    EXPECT_TRUE(QTest::qWaitFor([&future] { return future.isFinished(); }, 30000));
    EXPECT_THROW(future.waitForFinished(), PrintFailure);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(StatementServiceTest, PrintsThroughTheDialog)
{
    // An empty choice is a dialog the user cancelled; the future then ends normally with false
    // rather than with an exception.
    PdfPrintDialog::setHandler([](const QString&, const QSizeF&) { return std::optional<PdfPrintDialog::Choice>(); });
    EXPECT_FALSE(waitFor(StatementService::generateAndPrintStatement(request({}))));
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    QSizeF asked;
    // This handler chooses an output file instead, and notes the page size it was given, which
    // must be the size the document is drawn for.
    PdfPrintDialog::setHandler([&out, &asked](const QString&, const QSizeF& page) {
        asked = page;
        return std::optional(PdfPrintDialog::Choice{QString(), out});
    });
    EXPECT_TRUE(waitFor(StatementService::generateAndPrintStatement(request({doc(1, QStringLiteral("salesOrder"), 5, 0)}))));
    EXPECT_EQ(asked, StatementDocument::pageSize());
    // The file is waited for, with its size, so the check does not rely on it being fully written
    // when the future ends.
    EXPECT_TRUE(QTest::qWaitFor([&out] { return QFile::exists(out) && QFileInfo(out).size() > 0; }, 10000));
}

}  // namespace
}  // namespace orvo
