// A 40-line receipt rendered to PDF bytes by ReceiptService against QPdfWriter
// drawing the same 40 lines bare (one drawText per text, no layout). The first
// rendering after start, which loads the fonts, is measured on its own.
#include "app/features/pos/services/receipt_service.h"
#include "app/services/printing/print_fonts.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// Each benchmark builds the same in-memory receipt before its loop and times only the conversion
// to PDF. The first clears the loaded fonts and takes its time by hand; the other two convert once
// before looping, so one-off setup stays out of their figures. Benchmarks run in the order they
// are registered, and main must set up the Qt application and the font directory before starting
// them.
Receipt benchReceipt()
{
    Receipt r;
    r.companyName = QStringLiteral("Cedar Cafe");
    r.serverName = QStringLiteral("Rima");
    r.customerName = QStringLiteral("Nadim");
    r.receiptNumber = QStringLiteral("1042");
    r.money.mainCurrency = QStringLiteral("USD");
    r.money.exchangeRate = 89500;
    for (int i = 0; i < 40; ++i) {
        Product p;
        p.id = QString::number(i);
        p.name = QStringLiteral("Product number %1").arg(i + 1);
        p.price = 2.5 + i;
        CartItem item(p, 1 + i % 3);
        item.overridePrice = p.price;
        // Every fifth line is discounted: at i = 5 the price is 7.5, the quantity 1 + 5 % 3 = 3
        // and the discount 10 percent.
        if (i % 5 == 0) item.discountPercent = 10;
        // Line totals are computed with r.money, so the currency and rate must be set before this
        // loop.
        r.total += item.lineTotal(r.money);
        r.items.push_back(item);
    }
    return r;
}

QByteArray barePdf(const Receipt& r)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, the unit of the page size below.
    writer.setResolution(72);
    // The last baseline is 20 + 39 * 28 + 14 = 1126 points, far inside this height, so the drawing
    // needs no page break.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(226.77, 8503.94), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSizeF(11);
    painter.setFont(font);
    double y = 20;
    for (const CartItem& item : r.items) {
        painter.drawText(QPointF(20, y), item.product.name);
        painter.drawText(QPointF(170, y), QString::number(item.lineTotal(r.money), 'f', 2));
        y += 14;
        painter.drawText(QPointF(20, y), QStringLiteral("%1 x %2").arg(item.quantity).arg(item.unitPrice(r.money)));
        y += 14;
    }
    // Ending the painter completes the PDF; until then bytes does not hold a whole document.
    painter.end();
    return bytes;
}

const QDateTime kBenchNow = QDateTime(QDate(2025, 3, 7), QTime(21, 5, 9));

void BM_ReceiptFirstRenderAfterStart(benchmark::State& state)
{
    const Receipt r = benchReceipt();
    for (auto _ : state) {
        PrintFonts::resetForTesting();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(ReceiptService::renderPdf(r, kBenchNow));
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
}

void BM_Receipt40LinesToPdf(benchmark::State& state)
{
    const Receipt r = benchReceipt();
    benchmark::DoNotOptimize(ReceiptService::renderPdf(r, kBenchNow));
    for (auto _ : state) benchmark::DoNotOptimize(ReceiptService::renderPdf(r, kBenchNow));
}

void BM_BareQPdfWriter40Lines(benchmark::State& state)
{
    const Receipt r = benchReceipt();
    benchmark::DoNotOptimize(barePdf(r));
    for (auto _ : state) benchmark::DoNotOptimize(barePdf(r));
}

}  // namespace

// Runs first, so the fonts are not loaded yet.
BENCHMARK(BM_ReceiptFirstRenderAfterStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Receipt40LinesToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQPdfWriter40Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // The platform is read when the application object is created, so it must be set before that;
    // a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PrintFonts::setFontDir(QStringLiteral(ORVO_BENCH_FONT_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
