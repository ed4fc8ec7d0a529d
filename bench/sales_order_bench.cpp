// An A4 sales document of 200 lines with product images, built on a worker
// from a business file of 20,000 products (the catalogue read once, the 200
// pictures each once), against QPdfWriter drawing the same 200 rows bare (one
// drawText per cell, the picture, a new page every 12 rows). While the
// document is built the UI thread's event loop ticks every 16 ms; the longest
// gap between two ticks is reported as max_frame_ms.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/sales_order_print_service.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

// Times the print service against a plain painter on the same request. BenchFile writes the
// products to a temporary database and closes it, because the service is handed the path and not a
// connection. benchRequest builds matching lines in memory, and barePdf draws them directly.
// kLines sets both the number of lines and the number of products with a picture, so each line has
// one. main builds the file before the benchmarks run, which keeps its cost out of the timings.
constexpr int kLines = 200;
constexpr int kProducts = 20000;

// 37 and 360 share no factor, so the 200 pictures get different hues (picture 10: 370 % 360 = 10)
// and no two are the same.
QByteArray benchPicture(int i)
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 150, 220));
    QPainter p(&image);
    p.fillRect(100, 100, 200, 200, Qt::white);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Pads to six digits, so 42 gives BC000042. The file and the request both use it, which keeps
// their barcodes equal.
QString barcodeOf(int i)
{
    return QStringLiteral("BC%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The business file: 20,000 products, the first 200 with a picture.
struct BenchFile {
    // path is initialised from dir, so dir has to be declared first.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("app_bench.db"));

    BenchFile()
    {
        const auto db = AppDatabase::open(path);
        sql::Connection& c = db->connection();
        sql::Transaction tx(c);
        for (int i = 0; i < kProducts; ++i) {
            c.execute("INSERT INTO products (id, name, price, cost, barcode, image, category_name) VALUES (?, ?, ?, 0, ?, ?, ?)",
                      {QStringLiteral("p%1").arg(i), QStringLiteral("Product number %1").arg(i + 1), 2.5 + i % 50,
                       barcodeOf(i), i < kLines ? sql::SqlValue(benchPicture(i)) : sql::SqlValue(),
                       QStringLiteral("Category %1").arg(i % 12)});
        }
        tx.commit();
        c.close();
    }
};

SalesOrderPrintRequest benchRequest()
{
    SalesOrderPrintRequest r;
    r.companyName = QStringLiteral("Cedar Market");
    r.serverName = QStringLiteral("Maya");
    r.invoice.id = 4242;
    r.invoice.orderType = OrderType::salesOrder;
    r.invoice.date = QDateTime(QDate(2025, 3, 7), QTime(21, 5));
    r.invoice.customer.name = QStringLiteral("Rami Haddad");
    for (int i = 0; i < kLines; ++i) {
        InvoiceLine l;
        l.product.name = QStringLiteral("Product number %1").arg(i + 1);
        l.product.barcode = barcodeOf(i);
        l.product.categoryName = QStringLiteral("Category %1").arg(i % 12);
        l.price = 2.5 + i % 50;
        l.quantity = 1 + i % 4;
        l.discountPercent = i % 7 == 0 ? 10 : 0;
        r.invoice.lines.push_back(l);
    }
    return r;
}

// pictures is indexed by line, so it must hold at least as many images as the request has lines.
QByteArray barePdf(const SalesOrderPrintRequest& r, const std::vector<QImage>& pictures)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots an inch one unit is one point, so the coordinates below are points, like the
    // margins.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Point));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSizeF(10);
    painter.setFont(font);
    double y = 0;
    for (size_t i = 0; i < r.invoice.lines.size(); ++i) {
        // i > 0 keeps the first page from being left blank. Twelve rows take 600 of the roughly
        // 800 points between the margins, and 200 rows make 17 pages.
        if (i > 0 && i % 12 == 0) {
            writer.newPage();
            y = 0;
        }
        const InvoiceLine& l = r.invoice.lines[i];
        painter.drawImage(QRectF(0, y + 6, 38, 38), pictures[i]);
        painter.drawText(QPointF(50, y + 22), l.product.name);
        painter.drawText(QPointF(50, y + 34), *l.product.categoryName);
        painter.drawText(QPointF(300, y + 25), QString::number(l.quantity));
        painter.drawText(QPointF(360, y + 25), QString::number(l.price, 'f', 2));
        painter.drawText(QPointF(470, y + 25), QString::number(l.lineTotal(), 'f', 2));
        y += 50;
    }
    // Ending the painter writes out the rest of the PDF; before that, bytes is incomplete.
    painter.end();
    return bytes;
}

BenchFile& benchFile()
{
    static BenchFile file;
    return file;
}

void BM_SalesOrder200LinesOnWorker(benchmark::State& state)
{
    const SalesOrderPrintRequest request = benchRequest();
    const QString path = benchFile().path;
    qint64 worstFrame = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFuture<QByteArray> f = SalesOrderPrintService::buildSalesOrderPdf(request, path);
        QFutureWatcher<QByteArray> watcher;
        QEventLoop loop;
        // Connected before setFuture so that the signal cannot be missed. The watcher delivers
        // finished through this thread's event loop, so a build that ends between the isFinished
        // check and exec still quits the loop.
        QObject::connect(&watcher, &QFutureWatcher<QByteArray>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(f);
        // The UI thread's frames while the worker builds the document.
        QElapsedTimer frame;
        frame.start();
        QTimer tick;
        tick.setInterval(16);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // restart returns the milliseconds since the last tick and begins the next gap; an
            // undisturbed loop gives about 16.
            worstFrame = std::max(worstFrame, frame.restart());
        });
        tick.start();
        if (!f.isFinished()) loop.exec();
        // The stretch from the last tick to the end counts as a gap too.
        worstFrame = std::max(worstFrame, frame.elapsed());
        benchmark::DoNotOptimize(f.result());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    // The worst gap over the iterations of one repetition; the report then shows statistics over
    // the five repetitions.
    state.counters["max_frame_ms"] = double(worstFrame);
}

void BM_BareQPdfWriter200Rows(benchmark::State& state)
{
    const SalesOrderPrintRequest request = benchRequest();
    std::vector<QImage> pictures;
    // Decoded before the loop, so the bare time leaves out reading the JPEGs.
    for (int i = 0; i < kLines; ++i) {
        QImage image;
        image.loadFromData(benchPicture(i));
        pictures.push_back(image);
    }
    for (auto _ : state) benchmark::DoNotOptimize(barePdf(request, pictures));
}

}  // namespace

BENCHMARK(BM_SalesOrder200LinesOnWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQPdfWriter200Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication is made; a platform chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PrintFonts::setFontDir(QStringLiteral(ORVO_BENCH_FONT_DIR));
    (void)benchFile();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
