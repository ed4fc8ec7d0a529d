// The workbook baseline of table_export_bench: libxlsxwriter writing the same
// texts as string cells, one workbook per table, in constant-memory mode and
// in its default mode. The texts are the CSV files table_export_bench leaves
// in the folder named by ORVO_BENCH_TEXTS. A program of its own: libxlsxwriter's
// zip code and QuaZip's export the same symbols. Run one benchmark per
// process to read its peak_rss_mb.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <sys/resource.h>

#include <stdexcept>

namespace {

struct Table {
    QByteArray name;
    QList<QList<QByteArray>> rows;
};

const QList<Table>& texts()
{
    static const QList<Table> tables = [] {
        const QString folder = qEnvironmentVariable("ORVO_BENCH_TEXTS");
        if (folder.isEmpty()) throw std::runtime_error("ORVO_BENCH_TEXTS names no folder");
        QList<Table> out;
        for (const QFileInfo& info : QDir(folder).entryInfoList({"*.csv"}, QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the texts");
            Table table{info.completeBaseName().toUtf8(), {}};
            for (const QByteArray& line : file.readAll().split('\n'))
                table.rows << line.chopped(line.endsWith('\r') ? 1 : 0).split(',');
            out << table;
        }
        if (out.isEmpty()) throw std::runtime_error("no texts in ORVO_BENCH_TEXTS");
        return out;
    }();
    return tables;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_XlsxwriterWorkbooks(benchmark::State& state, bool constantMemory)
{
    const QList<Table>& tables = texts();
    QTemporaryDir dir;
    const QByteArray tmp = QFile::encodeName(dir.path());
    for (auto _ : state) {
        for (const Table& table : tables) {
            const QByteArray path = QFile::encodeName(dir.filePath(QString::fromUtf8(table.name) + ".xlsx"));
            lxw_workbook_options options{};
            options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
            options.tmpdir = const_cast<char*>(tmp.constData());
            lxw_workbook* book = workbook_new_opt(path.constData(), &options);
            lxw_worksheet* sheet = workbook_add_worksheet(book, table.name.left(31).constData());
            QByteArray cell;
            for (qsizetype r = 0; r < table.rows.size(); ++r) {
                for (qsizetype c = 0; c < table.rows[r].size(); ++c) {
                    cell = table.rows[r][c];  // a terminated copy for the C call
                    worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                           cell.constData(), nullptr);
                }
            }
            if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("workbook_close failed");
        }
    }
    state.counters["peak_rss_mb"] = peakRssMb();
}

}  // namespace

BENCHMARK_CAPTURE(BM_XlsxwriterWorkbooks, constant_memory, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_XlsxwriterWorkbooks, default_mode, false)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
