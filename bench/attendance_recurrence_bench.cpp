// Expanding the days of 500 daily and weekly attendance events over a year,
// against a bare QDate loop that visits and keeps the same days.
#include "app/features/nursery/services/recurrence_service.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using orvo::RecurrenceFrequency;
using orvo::RecurrencePattern;

struct Event {
    RecurrencePattern pattern;
    QDate start;
};

// Half of the 500 events are daily. Of the weekly ones, i % 4 == 1 gets a list of weekdays and i %
// 4 == 3 gets none, so 125 events take each weekly path. Starts run from 1 January to 29 February
// 2024, all before kFirst, which is why the bare loop needs no check against the start.
std::vector<Event> events()
{
    std::vector<Event> list;
    for (int i = 0; i < 500; ++i) {
        RecurrencePattern p;
        p.frequency = i % 2 == 0 ? RecurrenceFrequency::daily : RecurrenceFrequency::weekly;
        if (i % 4 == 1) p.daysOfWeek = std::vector<int>{1, 3, 5};
        list.push_back({p, QDate(2024, 1, 1).addDays(i % 60)});
    }
    return list;
}

const QDate kFirst(2025, 1, 1);
const QDate kLast(2025, 12, 31);

void BM_ExpandEvents(benchmark::State& state)
{
    const std::vector<Event> list = events();
    std::size_t days = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter holds the days of one pass and can be compared
        // between the two benchmarks.
        days = 0;
        for (const Event& e : list) {
            const auto dates = orvo::RecurrenceService::generateEventDates(e.pattern, e.start, kFirst, kLast);
            days += dates.size();
            benchmark::DoNotOptimize(dates.data());
        }
    }
    state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(BM_ExpandEvents)->Unit(benchmark::kMicrosecond);

// The same events' days by hand: every day of the year, kept when it matches.
void BM_BareDateLoop(benchmark::State& state)
{
    const std::vector<Event> list = events();
    std::size_t days = 0;
    for (auto _ : state) {
        days = 0;
        for (const Event& e : list) {
            std::vector<QDate> dates;
            dates.reserve(366);
            const auto& listed = e.pattern.daysOfWeek;
            for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
                bool keep = true;
                // Without a list, a day is kept when it lies whole weeks from the start: event 3
                // starts on 4 January 2024, and 2 January 2025 is 364 days later, 364 % 7 == 0.
                // Listed days use Qt's numbers, 1 for Monday to 7 for Sunday.
                if (e.pattern.frequency == RecurrenceFrequency::weekly)
                    keep = listed ? std::find(listed->begin(), listed->end(), d.dayOfWeek()) != listed->end()
                                  : e.start.daysTo(d) % 7 == 0;
                if (keep) dates.push_back(d);
            }
            days += dates.size();
            benchmark::DoNotOptimize(dates.data());
        }
    }
    state.counters["days"] = static_cast<double>(days);
}
BENCHMARK(BM_BareDateLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
