// A contact's statement: 2,000 documents built to A4 PDF bytes on a worker,
// against QPdfWriter drawing the same rows bare (one drawText per cell and
// the cell lines, a new page when full); and a filter change on the
// statement page over 5,000 documents, offscreen, painted.
#include "app/features/statements/pages/contact_statement_page.h"
#include "app/features/statements/services/statement_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/printing/print_fonts.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// Times three jobs over generated invoices: the statement service building a PDF, a plain
// QPdfWriter loop drawing the same rows, and a statement page switching its unpaid filter.
// benchDocuments feeds all three and derives its rows from the index alone, so runs are
// comparable. Kinds cycle by 5 and payment states by 3, so all 15 pairings occur. main has to
// prepare the platform, fonts and icons before the library runs the registered functions.
std::vector<Invoice> benchDocuments(int count)
{
    std::vector<Invoice> out;
    out.reserve(std::size_t(count));
    const QString kinds[] = {QStringLiteral("salesOrder"), QStringLiteral("posOrder"), QStringLiteral("purchaseOrder"),
                             QStringLiteral("quotation"), QStringLiteral("salesOrder_CANCELLED")};
    for (int i = 0; i < count; ++i) {
        Invoice invoice;
        invoice.id = i + 1;
        invoice.rawOrderType = kinds[i % 5];
        invoice.orderType = parseStoredOrderType(invoice.rawOrderType);
        // Totals run from 10 to 346 and repeat after 97 documents: i = 2 gives 10 + 2 * 3.5 = 17.
        invoice.total = 10 + (i % 97) * 3.5;
        // The remainder by 3 picks full, nothing or half. The status below must use the same split
        // so the two fields agree: i = 2 pays 8.5 of 17 and is partiallyPaid.
        invoice.amountPaid = (i % 3 == 0) ? invoice.total : (i % 3 == 1 ? 0 : invoice.total / 2);
        invoice.paymentStatus = i % 3 == 0 ? PaymentStatus::paid : i % 3 == 1 ? PaymentStatus::unpaid
                                                                               : PaymentStatus::partiallyPaid;
        // Five hours between documents spreads 2,000 of them over about 416 days, which ends
        // before the fixed time in benchRequest.
        invoice.date = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 3600 * 5);
        invoice.customer.name = QStringLiteral("Rana Haddad");
        for (int l = 0; l < 3; ++l) {
            InvoiceLine line;
            line.product.id = QStringLiteral("p%1").arg(l);
            line.product.name = QStringLiteral("Product %1").arg(l);
            line.quantity = 1 + l;
            line.price = 5;
            invoice.lines.push_back(line);
        }
        out.push_back(std::move(invoice));
    }
    // Dates rise with i, so the reversal puts the newest document first and the ids run from count
    // down to 1.
    std::reverse(out.begin(), out.end());
    return out;
}

StatementRequest benchRequest()
{
    StatementRequest r;
    r.contact.name = QStringLiteral("Rana Haddad");
    r.contact.phoneNumber = QStringLiteral("+961 3 123 456");
    r.documents = benchDocuments(2000);
    // Taken from the list the request carries, so figures and rows agree, and computed before any
    // timing starts.
    r.totals = StatementFigures::totals(r.documents);
    r.unpaidOnly = false;
    r.now = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
    return r;
}

// At 72 dpi one unit is one point. A4 less the 40 point margins leaves about 515 by 762, and the
// six widths add up to 515. Each document needs an id, since it is dereferenced for the number
// cell.
QByteArray barePdf(const std::vector<Invoice>& documents)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40),
                                     QPageLayout::Point));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSizeF(10);
    painter.setFont(font);
    const double widths[] = {81, 81, 108, 81, 81, 83};
    double y = 0;
    for (const Invoice& invoice : documents) {
        // Breaks before a row that would cross the bottom: the 25th row ends at 750, the next
        // would end at 780, so a page holds 25 rows and 2,000 documents fill 80 pages.
        if (y + 30 > 761) {
            writer.newPage();
            y = 0;
        }
        const QString cells[] = {invoice.date.date().toString(QStringLiteral("MMM d, yyyy")),
                                 QStringLiteral("#%1").arg(*invoice.id), invoice.rawOrderType,
                                 CurrencyService::formatCurrency(invoice.historicalMainCurrency, invoice.total),
                                 CurrencyService::formatCurrency(invoice.historicalMainCurrency, invoice.amountPaid),
                                 CurrencyService::formatCurrency(invoice.historicalMainCurrency,
                                                                 invoice.total - invoice.amountPaid)};
        double x = 0;
        for (int c = 0; c < 6; ++c) {
            painter.drawRect(QRectF(x, y, widths[c], 30));
            painter.drawText(QRectF(x + 8, y + 8, widths[c] - 16, 14), Qt::AlignLeft, cells[c]);
            x += widths[c];
        }
        y += 30;
    }
    // Ending the painter writes the closing parts of the PDF into the buffer, so it must come
    // before the bytes are returned.
    painter.end();
    return bytes;
}

void BM_Statement2000DocumentsOnWorker(benchmark::State& state)
{
    const StatementRequest request = benchRequest();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFuture<QByteArray> f = StatementService::buildStatementPdf(request);
        QFutureWatcher<QByteArray> watcher;
        QEventLoop loop;
        // Connected before setFuture, so the finished signal cannot be missed.
        QObject::connect(&watcher, &QFutureWatcher<QByteArray>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(f);
        // Skips the loop when the result is already there. A finish between this check and exec is
        // not lost, because the watcher gets it as an event that the loop then delivers.
        if (!f.isFinished()) loop.exec();
        benchmark::DoNotOptimize(f.result());
        // The library expects seconds: 250,000,000 ns is reported as 0.25.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_BareQPdfWriter2000Rows(benchmark::State& state)
{
    const std::vector<Invoice> documents = benchDocuments(2000);
    for (auto _ : state) benchmark::DoNotOptimize(barePdf(documents));
}

void BM_StatementFilterChange5000(benchmark::State& state)
{
    Contact contact;
    contact.id = QStringLiteral("c1");
    contact.name = QStringLiteral("Rana Haddad");
    const std::vector<Invoice> documents = benchDocuments(5000);
    // Every load gets its own copy in a ready future. The lambda holds a reference, so documents
    // must outlive the page, which its earlier declaration ensures.
    ContactStatementSources sources{[&documents] { return QtFuture::makeReadyFuture(std::vector<Invoice>(documents)); },
                                    {}};
    ContactStatementPage page(contact, [](const Invoice&, const std::vector<Invoice>&, int) {}, [] {}, sources);
    page.resize(520, 800);
    page.show();
    while (page.isLoading()) QCoreApplication::processEvents();
    // Starting from the page's own state makes the first flip a real change too.
    bool unpaid = page.showUnpaidOnly();
    for (auto _ : state) {
        unpaid = !unpaid;
        page.setShowUnpaidOnly(unpaid);
        // repaint draws at once, inside the iteration; update would only queue the paint.
        page.repaint();
    }
    state.counters["shown"] = double(page.filteredInvoices().size());
}

}  // namespace

BENCHMARK(BM_Statement2000DocumentsOnWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQPdfWriter2000Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// An even 40 flips end on the starting filter, so the shown counter belongs to that one.
BENCHMARK(BM_StatementFilterChange5000)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrintFonts::setFontDir(QStringLiteral(ORVO_BENCH_FONT_DIR));
    MaterialIcons::ensureLoaded();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; whatever is left, such as a misspelled flag, ends the
    // run before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
