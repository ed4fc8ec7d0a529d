// A student's attendance history opened in the year view, offscreen, on a
// file of 10 daily events with a year of records: from switching to the year
// until its load has landed and the view has painted, with the longest gap
// between ticks of a 1 ms timer on the UI thread meanwhile (aim: no stall over
// 50 ms). The load itself against the bare query is in attendance_records_bench.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_history_controller.h"
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "bench/attendance_year_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

QString yearFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("year.db"));
    bench::fillStudentYear(*AppDatabase::open(path));
    return path;
}

void BM_YearViewOpened(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = yearFile(dir);
    auto db = AppDatabase::open(path);
    qint64 longestGap = 0;
    for (auto _ : state) {
        StudentAttendanceDialog dialog(*db, 1, QStringLiteral("A B"), {}, QDate(2025, 12, 31),
                                       [path] { return AppDatabase::open(path); });
        dialog.resize(900, 700);
        dialog.setVisible(true);
        AttendanceHistoryController& controller = dialog.controller();
        while (controller.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

        QElapsedTimer sinceTick;
        qint64 gap = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, sinceTick.restart());
        });
        sinceTick.start();
        ticker.start();
        controller.setView(CalendarView::year);
        while (controller.busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        dialog.repaint();
        QCoreApplication::processEvents();
        gap = std::max(gap, sinceTick.elapsed());
        longestGap = std::max(longestGap, gap);
    }
    state.counters["longest_ui_gap_ms"] = double(longestGap);
}
BENCHMARK(BM_YearViewOpened)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
