// The calendar's week view over a week of 500 items (tasks and scheduled
// orders, many overlapping): the frame while a dragged chip passes over the
// day columns (drag-over fill and paint) and while a chip is resized (the
// live length relays the week out and paints), median and slowest; the aim is
// no frame over 16 ms. Also the lane layout of 300 items of one day against
// sorting them by start alone. A frame is the event and the painting it
// caused (processEvents), as the event loop would run it.
#include "app/data/app_database.h"
#include "app/features/calendar/models/time_slot_layout.h"
#include "app/features/calendar/widgets/interactive_task_chip.h"
#include "app/features/calendar/widgets/weekly_time_slot_view.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

constexpr int kWeekItems = 500;
constexpr int kDayItems = 300;
constexpr int kFrames = 200;

const QDate kMonday(2030, 3, 4);

// Items between 07:00 and 20:00, 15 to 120 minutes, one in five an order.
std::vector<Task> weekTasks(int count, std::vector<OrderEvent>* orders)
{
    QRandomGenerator random(7);
    std::vector<Task> tasks;
    for (int i = 0; i < count; ++i) {
        const QDateTime start(kMonday.addDays(i % 7), QTime(7, 0).addSecs(60 * 5 * random.bounded(156)));
        if (orders && i % 5 == 0) {
            OrderEvent o;
            o.id = QString::number(100000 + i);
            o.title = QStringLiteral("POS Order - #%1").arg(i);
            o.dateTime = start;
            orders->push_back(o);
            continue;
        }
        Task t;
        t.id = i + 1;
        t.title = QStringLiteral("Task %1").arg(i);
        t.dateTime = start;
        t.durationMinutes = 15 + 15 * random.bounded(8);
        tasks.push_back(t);
    }
    return tasks;
}

struct WeekBench {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<WeeklyTimeSlotView> view;

    WeekBench()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("bench.db")));
        TimeSlotViewInputs in;
        in.selectedDate = QDateTime(kMonday, QTime(9, 0));
        in.tasks = weekTasks(kWeekItems, &in.orders);
        view = std::make_unique<WeeklyTimeSlotView>(*db, in, TimeSlotViewCallbacks{});
        view->setClock([] { return QDateTime(kMonday, QTime(6, 0)); });
        view->resize(1400, 900);
        view->show();
        if (!QTest::qWaitFor([this] { return view->settingsLoaded(); })) qFatal("the week view did not load its settings");
        // The opening scroll to the first open item (07:00) has come to rest.
        (void)QTest::qWaitFor([this] { return view->scrollOffset() == 14 * 40; }, 3000);
        QApplication::processEvents();
    }
};

WeekBench& week()
{
    static WeekBench bench;
    return bench;
}

void reportFrames(benchmark::State& state, std::vector<double>& frames)
{
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
    state.counters["chips"] = double(week().view->chips().size());
}

void BM_WeekDragAcrossDays(benchmark::State& state)
{
    WeekBench& b = week();
    QWidget* canvas = b.view->canvas();
    Task dragged = b.view->chips().front()->config().task;
    TaskDragMimeData mime(TaskDragData{dragged});
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        // Across the seven columns and down the grid, one cell a frame.
        const int column = step % 7;
        const int slot = 14 + (step / 7) % 20;
        const QPoint at = b.view->cellRect(column, slot).center();
        QElapsedTimer timer;
        timer.start();
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        // The frame: what the move marked dirty, and the new cell painted for sure.
        QApplication::processEvents();
        canvas->repaint(b.view->cellRect(column, slot));
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        ++step;
    }
    reportFrames(state, frames);
}

void BM_WeekResizeChip(benchmark::State& state)
{
    WeekBench& b = week();
    InteractiveTaskChip* chip = nullptr;
    for (InteractiveTaskChip* c : b.view->chips())
        if (c->config().endsInView && c->config().task.category != QStringLiteral("order")) chip = c;
    chip->handleResizeStart(0);
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Two pixels a frame: a new length every frame, each a relayout.
        chip->handleResizeUpdate(2.0 * (step % 120 + 1));
        QApplication::processEvents();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        ++step;
    }
    // Not ended: these items are not stored, and the end would write the length.
    reportFrames(state, frames);
}

void BM_DayLaneLayout(benchmark::State& state)
{
    std::vector<Task> items = weekTasks(kDayItems * 7, nullptr);
    items.erase(std::remove_if(items.begin(), items.end(), [](const Task& t) { return t.dateTime.date() != kMonday; }),
                items.end());
    items.resize(std::min<std::size_t>(items.size(), kDayItems));
    for (auto _ : state) benchmark::DoNotOptimize(TimeSlotLayout::resolveOverlaps(items));
    state.counters["items"] = double(items.size());
    state.counters["lanes"] = double(TimeSlotLayout::resolveOverlaps(items).front().laneCount);
}

void BM_DaySortOnly(benchmark::State& state)
{
    std::vector<Task> items = weekTasks(kDayItems * 7, nullptr);
    items.erase(std::remove_if(items.begin(), items.end(), [](const Task& t) { return t.dateTime.date() != kMonday; }),
                items.end());
    items.resize(std::min<std::size_t>(items.size(), kDayItems));
    for (auto _ : state) {
        std::vector<Task> copy = items;
        std::stable_sort(copy.begin(), copy.end(), [](const Task& a, const Task& b) { return a.dateTime < b.dateTime; });
        benchmark::DoNotOptimize(copy);
    }
    state.counters["items"] = double(items.size());
}

}  // namespace

BENCHMARK(BM_WeekDragAcrossDays)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_WeekResizeChip)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_DayLaneLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DaySortOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
