// Every table of a business file of 50,000 products (a tenth with a 20 KB
// picture) and 200,000 invoice lines, exported to CSV files and to workbooks,
// against plain file writes of the same CSV texts (bare, and durable as the
// export's files are). The workbook baseline
// (libxlsxwriter) lives in table_export_xlsxwriter_bench, since its zip code
// cannot share a process with QuaZip's; give that program the folder named by
// ORVO_BENCH_TEXTS after this one has run, and it reads the texts from there.
// The asynchronous export also reports the longest gap between ticks of a
// 1 ms timer on the UI thread while it runs. Run one benchmark per process
// (--benchmark_filter) to read its peak_rss_mb.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/table_export/services/unified_import_export_service.h"
#include "app/features/table_export/spreadsheet/csv_writer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

#include <sys/resource.h>

using namespace orvo;

namespace {

constexpr int kProducts = 50000;
constexpr int kInvoices = 20000;
constexpr int kLines = 200000;

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void fillBusinessFile()
{
    sql::Connection& c = AppDatabase::getInstance().connection();
    c.exec("BEGIN");
    c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kProducts) +
           ") INSERT INTO products (id, name, barcode, price, cost, stock_qty, image, category_name, updated_at) "
           "SELECT 'product-' || i, 'Product number ' || i, printf('%013d', i), i * 0.25, i * 0.1, i % 100, "
           "CASE WHEN i % 10 = 0 THEN randomblob(20480) END, 'Category ' || (i % 20), 1714571112 FROM n");
    c.exec("INSERT INTO contacts (id, name, type) VALUES ('c1', 'Walk-in', 'individual')");
    c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kInvoices) +
           ") INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, payment_method) "
           "SELECT i, 1714571112 + i, 'c1', i * 1.5, i * 0.15, i * 1.65, 'cash' FROM n");
    c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kLines) +
           ") INSERT INTO invoice_lines (invoice_id, product_barcode, quantity, price, taxes, line_total) "
           "SELECT 1 + i % " + std::to_string(kInvoices) + ", printf('%013d', 1 + i % " + std::to_string(kProducts) +
           "), 1 + i % 5, 2.75, 0.275, (1 + i % 5) * 3.025 FROM n");
    c.exec("INSERT INTO warehouses (id, name, code) VALUES ('w1', 'Main Store', 'M')");
    c.exec("COMMIT");
}

void removeRuns()
{
    QDir root(home().filePath("Documents/zibbo_exports"));
    root.removeRecursively();
}

void BM_ExportAllTables(benchmark::State& state, FileFormat format)
{
    for (auto _ : state) {
        const QString folder = UnifiedImportExportService::makeRunFolder(
            UnifiedImportExportService::getExportDirectory(), QStringLiteral("export_"));
        const ExportRun run = UnifiedImportExportService::exportAllTables(AppDatabase::getInstance(), folder, format);
        benchmark::DoNotOptimize(run.paths.size());
        state.PauseTiming();
        removeRuns();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The UI thread's time as a 1 ms timer sees it: the longest gap between two
// ticks, and how much of that gap the thread spent waiting for a free core
// (schedstat's run delay) rather than running or blocked. On a loaded machine
// the first is mostly the second, which no change of ours can remove.
// Page faults of this thread that had to read from disk (e.g. library code
// the page cache dropped while the export filled it).
long majorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_majflt;
}

struct UiGap {
    qint64 ms = 0;
    qint64 runningNs = 0;
    qint64 waitingNs = 0;

    void report(benchmark::State& state) const
    {
        state.counters["ui_longest_gap_ms"] = static_cast<double>(ms);
        state.counters["ui_gap_waiting_for_cpu_ms"] = static_cast<double>(waitingNs) / 1e6;
        state.counters["ui_gap_running_ms"] = static_cast<double>(runningNs) / 1e6;
    }
};

// Ticks while it lives (kept across iterations in `longest`, the worst gap
// so far), so the pauses between iterations are not counted.
class UiTicker {
public:
    explicit UiTicker(UiGap& longest) : longest_(longest)
    {
        stats_.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        timer_.setInterval(1);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        last_ = times();
        sinceTick_.start();
        timer_.start();
    }

private:
    struct Times {
        qint64 runningNs = 0;
        qint64 waitingNs = 0;
    };
    Times times()
    {
        if (!stats_.isOpen() || !stats_.seek(0)) return {};
        const QList<QByteArray> fields = stats_.readAll().split(' ');
        return fields.size() > 1 ? Times{fields[0].toLongLong(), fields[1].toLongLong()} : Times{};
    }
    void tick()
    {
        const qint64 gap = sinceTick_.restart();
        const Times now = times();
        if (gap > longest_.ms)
            longest_ = {gap, now.runningNs - last_.runningNs, now.waitingNs - last_.waitingNs};
        last_ = now;
    }

    QFile stats_{QStringLiteral("/proc/thread-self/schedstat")};
    QTimer timer_;
    QElapsedTimer sinceTick_;
    UiGap& longest_;
    Times last_;
};

// The whole export from the UI thread's view: started there, run on a worker.
void BM_ExportAllTablesAsync(benchmark::State& state, FileFormat format)
{
    const long faultsBefore = majorFaults();
    UiGap longest;
    for (auto _ : state) {
        bool finished = false;
        std::optional<UiTicker> ticker(std::in_place, longest);
        QObject context;
        UnifiedImportExportService::exportAllTablesAsync(format, &context,
                                                         [&](std::optional<ExportRun> run, QString error) {
                                                             if (!run) state.SkipWithError(error.toStdString().c_str());
                                                             finished = true;
                                                         },
                                                         [](int, int) {});
        while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ticker.reset();
        state.PauseTiming();
        removeRuns();
        state.ResumeTiming();
    }
    longest.report(state);
    state.counters["ui_major_faults"] = static_cast<double>(majorFaults() - faultsBefore);
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The same ticker with nothing else running, for 3 seconds: the gaps a
// loaded machine gives the UI thread anyway.
void BM_IdleTickerGap(benchmark::State& state)
{
    UiGap longest;
    for (auto _ : state) {
        QElapsedTimer total;
        UiTicker ticker(longest);
        total.start();
        while (total.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    longest.report(state);
}

// The CSV texts our export writes, split back into rows of cells (this data
// holds no quoted cells), kept for the plain-write baseline.
QList<QList<QByteArray>> loadTexts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing " + path.toStdString());
    QList<QList<QByteArray>> rows;
    for (const QByteArray& line : file.readAll().split('\n')) rows << line.chopped(line.endsWith('\r') ? 1 : 0).split(',');
    return rows;
}

const QList<QPair<QString, QList<QList<QByteArray>>>>& csvTexts()
{
    static const auto texts = [] {
        const QString folder = UnifiedImportExportService::makeRunFolder(home().filePath("texts"), QStringLiteral("t_"));
        const ExportRun run = UnifiedImportExportService::exportAllTables(AppDatabase::getInstance(), folder,
                                                                          FileFormat::csv);
        QList<QPair<QString, QList<QList<QByteArray>>>> out;
        for (const QString& path : run.paths) out.append({QFileInfo(path).fileName(), loadTexts(path)});
        if (const QString keep = qEnvironmentVariable("ORVO_BENCH_TEXTS"); !keep.isEmpty()) {
            QDir().mkpath(keep);
            for (const QString& path : run.paths) {
                QFile::remove(keep + '/' + QFileInfo(path).fileName());
                QFile::copy(path, keep + '/' + QFileInfo(path).fileName());
            }
        }
        return out;
    }();
    return texts;
}

// The same texts written bare: cells joined by commas, rows by CRLF. With
// `durable`, each file as the export keeps it: under a temporary name,
// synced, then renamed (QSaveFile), so its wall time holds the same disk
// writes the export waits for; the aim is measured against the bare one.
void BM_PlainCsvWrites(benchmark::State& state, bool durable)
{
    const auto& texts = csvTexts();
    const QString folder = home().filePath("plain");
    QDir().mkpath(folder);
    for (auto _ : state) {
        for (const auto& [name, rows] : texts) {
            std::unique_ptr<QFileDevice> file;
            if (durable) file = std::make_unique<QSaveFile>(folder + '/' + name);
            else file = std::make_unique<QFile>(folder + '/' + name);
            if (!file->open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
            for (qsizetype r = 0; r < rows.size(); ++r) {
                if (r > 0) file->write("\r\n", 2);
                for (qsizetype c = 0; c < rows[r].size(); ++c) {
                    if (c > 0) file->write(",", 1);
                    file->write(rows[r][c]);
                }
            }
            if (durable && !static_cast<QSaveFile&>(*file).commit()) state.SkipWithError("cannot commit");
        }
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

// The pictures of the products file alone (5,000 of 20 KB) into the CSV
// writer, flushed every 4 MB as the export does: made into a base64 text
// first and then added (as the export once did), or encoded into the buffer.
void BM_CsvPictureCells(benchmark::State& state)
{
    const bool straight = state.range(0) == 1;
    std::vector<QByteArray> pictures;
    for (int p = 0; p < kProducts / 10; ++p) {
        QByteArray bytes(20480, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131 + p * 7) >> 3);
        pictures.push_back(bytes);
    }
    CsvWriter writer({false, true});
    QByteArray scratch;
    for (auto _ : state) {
        for (const QByteArray& picture : pictures) {
            writer.beginRow();
            writer.addUtf8Cell("product-1");
            if (straight) {
                writer.addBase64Cell(picture);
            } else {
                scratch = picture.toBase64();
                writer.addUtf8Cell(scratch);
            }
            writer.endRow();
            if (writer.bytes().size() >= 4 << 20) writer.clearBytes();
        }
    }
    state.SetBytesProcessed(state.iterations() * qint64(pictures.size()) * 20480);
}

}  // namespace

BENCHMARK(BM_CsvPictureCells)->ArgName("straight")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAllTables, csv, FileFormat::csv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportAllTables, xlsx, FileFormat::excel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ExportAllTablesAsync, csv, FileFormat::csv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ExportAllTablesAsync, xlsx, FileFormat::excel)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IdleTickerGap)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_PlainCsvWrites, bare, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_PlainCsvWrites, durable, true)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(home().path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home().filePath("config")));
    qputenv("LOCALAPPDATA", QFile::encodeName(home().filePath("local")));
    QApplication app(argc, argv);
    AppDatabase::reinitializeForUser(QStringLiteral("bench"));
    fillBusinessFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::closeDatabase();
    return 0;
}
