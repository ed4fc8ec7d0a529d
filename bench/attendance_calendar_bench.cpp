// The attendance week calendar with 500 events (daily, weekly, monthly and
// one-time series started a year back, crowding the mornings into overlap
// clusters), offscreen: a repaint of the week and a week change (layout from
// the event engine, then the paint), each against painting the bare grid of
// the same size. The longest single frame of each is reported (aim: none
// over 16 ms).
#include "app/features/nursery/widgets/attendance_calendar_view.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace orvo;

namespace {

const QDate kToday(2025, 6, 11);

std::vector<AttendanceEvent> fiveHundredEvents()
{
    std::vector<AttendanceEvent> events;
    for (int i = 0; i < 500; ++i) {
        AttendanceEvent e;
        e.id = i + 1;
        e.name = QStringLiteral("Event %1").arg(i);
        TimeConstraint c;
        const QTime start(7 + (i % 10), (i % 4) * 15);
        c.startTime = TimeConstraint::timeOfDay(start);
        c.endTime = TimeConstraint::timeOfDay(start.addSecs(60 * (30 + (i % 5) * 30)));
        e.timeConstraint = c;
        RecurrencePattern pattern;
        switch (i % 4) {
        case 0: e.eventType = EventType::recurring; break;
        case 1:
            e.eventType = EventType::recurring;
            pattern.frequency = RecurrenceFrequency::weekly;
            pattern.daysOfWeek = std::vector<int>{1 + i % 7, 1 + (i + 3) % 7};
            break;
        case 2:
            e.eventType = EventType::recurring;
            pattern.frequency = RecurrenceFrequency::monthly;
            break;
        default: e.eventType = EventType::oneTime; e.eventDate = kToday.addDays(i % 7 - 3).startOfDay(); break;
        }
        if (e.isRecurring()) {
            e.recurrencePattern = pattern;
            e.recurrenceStartDate = kToday.addDays(-365 + i % 28).startOfDay();
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::unique_ptr<AttendanceCalendarView> view(bool withEvents)
{
    AttendanceCalendarView::Options o;
    o.clock = [] { return QDateTime(kToday, QTime(9, 30)); };
    auto v = std::make_unique<AttendanceCalendarView>(std::move(o));
    v->resize(1280, 800);
    v->show();
    if (withEvents) v->setEvents(fiveHundredEvents());
    QCoreApplication::processEvents();
    return v;
}

template <typename Step>
void frames(benchmark::State& state, AttendanceCalendarView& v, Step step)
{
    qint64 longest = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        step(v);
        v.viewport()->repaint();
        longest = std::max(longest, timer.nsecsElapsed());
    }
    state.counters["longest_frame_ms"] = double(longest) / 1e6;
    state.counters["blocks"] = double(v.layout().blocks.size());
}

void BM_CalendarRepaint500(benchmark::State& state)
{
    auto v = view(true);
    frames(state, *v, [](AttendanceCalendarView&) {});
}
BENCHMARK(BM_CalendarRepaint500)->Unit(benchmark::kMillisecond);

void BM_CalendarWeekChange500(benchmark::State& state)
{
    auto v = view(true);
    int step = 0;
    frames(state, *v, [&step](AttendanceCalendarView& cal) {
        // Forward and back, so the weeks stay near the series' present.
        if (++step % 2) cal.nextWeek(); else cal.previousWeek();
    });
}
BENCHMARK(BM_CalendarWeekChange500)->Unit(benchmark::kMillisecond);

// Baseline: the same view and size, no events.
void BM_CalendarBareGrid(benchmark::State& state)
{
    auto v = view(false);
    frames(state, *v, [](AttendanceCalendarView&) {});
}
BENCHMARK(BM_CalendarBareGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
