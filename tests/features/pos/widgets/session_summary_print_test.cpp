// A cash session's day at the till on a real business file, its summary
// printed through the print dialog's choice to a queue of the private CUPS
// server (the `cups` fixture): the job the queue wrote holds the session's
// own figures (float + cash sales - cash refunds, the count, its
// discrepancy), and the history prints the same page again later.
#include "app/data/data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/widgets/cash_session_dialogs.h"
#include "app/features/pos/widgets/pos_sessions_view.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/print_test_tools.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::PdfPrintDialog;

class SessionSummaryPrintTest : public orvo::test::DataServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(orvo::test::useTestCups()) << "the cups fixture did not run";
        DataServiceFixture::SetUp();
        orvo::test::applyTheme();
        addProductRow(QStringLiteral("Tea"), 2.5);
        // The cashier picks the receipt queue in the print dialog.
        PdfPrintDialog::setHandler([](const QString&, const QSizeF&) {
            PdfPrintDialog::Choice choice;
            choice.printerName = QStringLiteral("orvo_receipts");
            return std::optional<PdfPrintDialog::Choice>(choice);
        });
    }
    void TearDown() override
    {
        PdfPrintDialog::setHandler({});
        DataServiceFixture::TearDown();
    }
    // The jobs the receipt queue has written, oldest first.
    static QStringList jobs()
    {
        const QDir dir(orvo::test::cupsQueueOutput(QStringLiteral("orvo_receipts")) + QStringLiteral(".jobs"));
        QStringList out;
        QList<int> ids;
        for (const QString& name : dir.entryList({QStringLiteral("*.prn")}, QDir::Files)) ids << name.section('.', 0, 0).toInt();
        std::sort(ids.begin(), ids.end());
        for (const int id : ids) out << dir.filePath(QString::number(id) + QStringLiteral(".prn"));
        return out;
    }
    static QString jobText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? orvo::test::pdfText(file.readAll()) : QString();
    }
};

TEST_F(SessionSummaryPrintTest, TheClosedDaysSummaryReachesTheQueueWithItsFiguresAndPrintsAgainFromTheHistory)
{
    orvo::TillPagePorts ports;
    ports.readSettings = [] {
        orvo::TillSettings settings;
        settings.enablePosReturns = true;
        return settings;
    };
    // One tea of the sale back, paid back in cash from the open drawer.
    ports.openReturn = [&](QWidget*, bool, const std::optional<QString>& session, std::function<void(bool)> done) {
        const auto sale = orvo::DataService(*db).documentReader().loadInvoiceWithPayments(db->invoices().select().front().id);
        const QHash<QString, qint64> one{{sale->lines.front().product.id, 1}};
        (void)orvo::ReturnService::createReturn(*db, *sale, session, orvo::ReturnService::buildReturnLines(*sale, one),
                                                orvo::OrderType::salesReturn, orvo::ReturnRefund{});
        done(true);
    };
    orvo::TillPage page(*db, ports);
    page.resize(1100, 720);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isLoaded(); }, 30000));
    orvo::CashSessionController& cash = page.cashSessions();
    auto* start = cash.showOpenSessionDialog();
    ASSERT_TRUE(start);
    start->balanceField()->setText(QStringLiteral("100"));
    start->accept();
    ASSERT_TRUE(cash.openSession());
    const QString id = cash.openSession()->id;

    // Two teas at 2.50 with 10 % tax in cash (5.50), one given back (2.75).
    const orvo::Product tea = page.catalogue().products().front();
    page.addToCart(tea);
    page.addToCart(tea);
    page.quickCheckout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scalar("SELECT COUNT(*) FROM invoices") == 1; }, 30000));
    page.openReturn();
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesReturn' AND pos_session_id = ?", {id}), 1);

    const qsizetype before = jobs().size();
    auto* closing = cash.closeSession();
    ASSERT_TRUE(closing);
    // 100 + 5.50 - 2.75
    EXPECT_EQ(closing->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$102.75"));
    closing->actualField()->setText(QStringLiteral("102.5"));
    closing->notesField()->setPlainText(QStringLiteral("one quarter short"));
    QTest::mouseClick(closing->printButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs().size() == before + 1; }, 120000)) << "no job reached the queue";
    const QString printed = jobText(jobs().last());
    for (const char* figure : {"Opening balance: $100.00", "Cash sales: +$5.50", "Cash refunds: -$2.75",
                               "Expected closing balance: $102.75", "Actual closing balance: $102.50",
                               "Notes: one quarter short"}) {
        EXPECT_TRUE(printed.contains(QString::fromLatin1(figure))) << figure << " in\n" << printed.toStdString();
    }
    EXPECT_TRUE(printed.contains(QStringLiteral("Discrepancy:")) && printed.contains(QStringLiteral("0.25")))
        << printed.toStdString();
    closing->accept();
    ASSERT_TRUE(db->posSessions().findByKey(id)->closedAt);
    if (auto* summary = cash.closedSummary()) summary->accept();

    // From the history, through the same print dialog: the same page once more.
    orvo::PosSessionsView history(*db);
    history.show();
    auto* details = history.showDetails(*db->posSessions().findByKey(id));
    ASSERT_TRUE(details);
    QTest::mouseClick(details->printButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return jobs().size() == before + 2; }, 120000)) << "the history printed nothing";
    EXPECT_EQ(jobText(jobs().last()), printed);
    details->accept();
}

}  // namespace
