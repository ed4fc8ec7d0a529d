// The performance and talent tabs offscreen on a business file of 2,000
// active employees with 10 goals, 4 reviews and 10 feedback rows each, and
// 2,000 career paths over 200 jobs: each page to first paint (built until its
// list painted, also reporting the slowest UI-thread turn while it loads on
// its worker), one scroll step and one search keystroke (median and slowest;
// the aim is no frame over 16 ms). Baselines: the bare SQL of the same rows,
// and a bare list view of the titles.
#include "app/data/app_database.h"
#include "bench/ui_turn_timer.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/hr/pages/career_paths_page.h"
#include "app/features/hr/pages/feedback_page.h"
#include "app/features/hr/pages/goals_page.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/reviews_page.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/signed_in_people_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

// Together these give 20,000 goals, 8,000 reviews and 20,000 feedback rows (10, 4 and 10 per
// employee) beside the 2,000 paths.
constexpr int kEmployees = 2'000;
constexpr int kPaths = 2'000;
constexpr int kJobs = 200;
constexpr int kFrames = 300;

// Fills the database once, in its constructor, and keeps the goal titles so that the bare list
// baselines show the same texts. It must outlive every page and query, since the folder goes away
// with `dir`.
struct TalentBenchFile {
    QTemporaryDir dir;
    QStringList goalTitles;

    TalentBenchFile()
    {
        // Set before the database is opened, so that a path taken from LOCALAPPDATA falls inside
        // the temporary folder.
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        auto& c = AppDatabase::getInstance().connection();
        // One transaction holds all 52,201 inserts; on its own, each statement would be a separate
        // SQLite commit.
        sql::Transaction write(c);
        // The cycle goes in before the reviews that name it, as the jobs go in before the career
        // paths and each employee before their own rows.
        c.execute("INSERT INTO review_cycles (id, name, cycle_type, start_date, end_date, review_period_start, "
                  "review_period_end, status) VALUES ('cycle', 'Annual', 'annual', 0, 0, 0, 0, 'active')");
        for (int j = 0; j < kJobs; ++j)
            c.execute("INSERT INTO jobs (id, title, updated_at) VALUES (?, ?, 0)",
                      {QStringLiteral("job-%1").arg(j), QStringLiteral("Job title %1").arg(j)});
        // Microseconds in a day. The LL keeps the product in 64 bits: 86,400,000,000 does not fit
        // a 32-bit int. `now` is scaled from milliseconds to the same unit.
        const qint64 day = 86400LL * 1000000;
        const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
        for (int e = 0; e < kEmployees; ++e) {
            const QString id = QStringLiteral("emp-%1").arg(e);
            // Last names repeat every 997 employees, so 0, 997 and 1994 are all Last0 and a sort
            // by last name has ties to break by id.
            c.execute("INSERT INTO employees (id, first_name, last_name, employment_status, updated_at) "
                      "VALUES (?, ?, ?, 'active', 0)",
                      {id, QStringLiteral("First%1").arg(e), QStringLiteral("Last%1").arg(e % 997)});
            for (int g = 0; g < 10; ++g) {
                const QString title = QStringLiteral("Goal %1 of %2").arg(g).arg(e);
                goalTitles << title;
                // Progress runs from 0 to 81 of 100, so no goal reaches its target. Goal g starts
                // g days back, which gives each employee ten distinct start dates, goal 0 the
                // newest.
                c.execute("INSERT INTO goals (id, employee_id, title, target_value, current_value, start_date, "
                          "end_date) VALUES (?, ?, ?, 100, ?, ?, ?)",
                          {QStringLiteral("goal-%1-%2").arg(e).arg(g), id, title, double(g * 9),
                           sql::DateTime::fromMicrosSinceEpoch(now - g * day),
                           sql::DateTime::fromMicrosSinceEpoch(now + 90 * day)});
            }
            for (int r = 0; r < 4; ++r)
                c.execute("INSERT INTO reviews (id, employee_id, review_cycle_id, reviewer_id, review_type, status, "
                          "overall_rating) VALUES (?, ?, 'cycle', ?, 'annual', 'in_progress', 3.5)",
                          {QStringLiteral("review-%1-%2").arg(e).arg(r), id, id});
            // Rows 0 and 5 of each ten are not public, which leaves 16,000 of the 20,000 for a
            // query that asks for `is_public = 1`.
            for (int f = 0; f < 10; ++f)
                c.execute("INSERT INTO feedback (id, employee_id, giver_id, feedback_type, category, content, "
                          "is_public) VALUES (?, ?, ?, 'praise', 'teamwork', ?, ?)",
                          {QStringLiteral("feedback-%1-%2").arg(e).arg(f), id, id,
                           QStringLiteral("Feedback %1 for %2").arg(f).arg(e), f % 5 != 0});
        }
        const char* types[] = {"promotion", "lateral", "demotion", "cross_functional"};
        // The target job wraps round: path 195 leads from job-195 to job-2. A step of 7 in 200
        // never leads a job to itself. Each job starts ten paths, all of one type, because 200 is
        // a multiple of 4.
        for (int p = 0; p < kPaths; ++p)
            c.execute("INSERT INTO career_paths (id, from_job_id, to_job_id, path_type, description) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {QStringLiteral("path-%1").arg(p), QStringLiteral("job-%1").arg(p % kJobs),
                       QStringLiteral("job-%1").arg((p + 7) % kJobs), QString::fromLatin1(types[p % 4]),
                       QStringLiteral("Path number %1").arg(p)});
        write.commit();
    }

    [[nodiscard]] static HrServiceContext context()
    {
        auto context = test::signedInPeopleContext();
        return context;
    }
};

// The first call fills the file, later calls return the same one. Each benchmark calls it ahead of
// its loop, which keeps the filling out of the measured time; shownPage does not call it, so a new
// benchmark must.
TalentBenchFile& talentFile()
{
    static TalentBenchFile file;
    return file;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Sorts the caller's `frames` in place and needs at least one value in it. With an even count the
// median is the upper of the middle two: of 300 frames, index 150.
void reportFrames(benchmark::State& state, std::vector<double>& frames, std::vector<double> cpu = {})
{
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
    // Benchmarks that pass no CPU times get only the two wall-time counters.
    if (cpu.empty()) return;
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_slowest_ms"] = cpu.back();
}

using PageMaker = HrRecordPage* (*)(const HrServiceContext&);
// The position in this array is the benchmark argument. kPageNames and the baseline's SQL list use
// the same index, so all three must keep one order.
const PageMaker kPages[] = {makeGoalsPage, makeReviewsPage, makeFeedbackPage, makeCareerPathsPage};
const char* const kPageNames[] = {"goals", "reviews", "feedback", "career_paths"};

// Builds and shows a page, then turns the event loop until its load has landed. `slowest` is only
// ever raised, so the caller starts it at 0; the caller also owns the page and times any forced
// repaint itself.
std::unique_ptr<HrRecordPage> shownPage(int which, double* slowest = nullptr)
{
    QElapsedTimer build;
    build.start();
    std::unique_ptr<HrRecordPage> page(kPages[which](TalentBenchFile::context()));
    page->resize(1200, 800);
    page->show();
    // Building and showing hold the UI thread in one stretch, so they count as a turn like those
    // below.
    if (slowest) *slowest = std::max(*slowest, msSince(build));
    // Without a wait flag processEvents returns once nothing is pending, so this spins, and it
    // ends only when isLoading() turns false.
    while (page->isLoading()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        if (slowest) *slowest = std::max(*slowest, msSince(turn));
    }
    return page;
}

// The first record page a process shows also pays for what every later page
// reuses (the icon font, the style's first polish, the worker pool's start).
// Measured on its own, before the pages below, so that cost is not read as
// the first measured page's.
void BM_FirstRecordPageOfProcess(benchmark::State& state)
{
    talentFile();
    std::vector<double> frames;
    for (auto _ : state) {
        double slowest = 0;
        auto page = shownPage(3, &slowest);
        frames.push_back(slowest);
        // The page is destroyed here, with the clock stopped, since leaving the loop body would
        // destroy it inside the measured time.
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
}

// Built until the list painted: `time` is the whole wait, `slowest_ms` the
// longest the UI thread was held.
void BM_TalentPageFirstPaint(benchmark::State& state)
{
    talentFile();
    const int which = int(state.range(0));
    state.SetLabel(kPageNames[which]);
    std::vector<double> frames;
    for (auto _ : state) {
        double slowest = 0;
        auto page = shownPage(which, &slowest);
        QElapsedTimer paint;
        paint.start();
        page->listView()->viewport()->repaint();
        // The larger of the two, not their sum: a slowest turn of 12 ms and a paint of 9 ms give
        // 12.
        frames.push_back(std::max(slowest, msSince(paint)));
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
}

void BM_TalentPageScroll(benchmark::State& state)
{
    talentFile();
    const int which = int(state.range(0));
    state.SetLabel(kPageNames[which]);
    auto page = shownPage(which);
    QScrollBar* bar = page->listView()->verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> cpu;
    for (auto _ : state) {
        bench::UiTurnTimer timer;
        // Steps down by 88 and returns to the top after the end. setValue clamps, so with a
        // maximum of 1,000 a bar at 980 goes to 1,000 and then to 0; that jump is a measured frame
        // too.
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 88);
        // repaint() paints before it returns; update() would only queue the paint, outside the
        // timer.
        page->listView()->viewport()->repaint();
        frames.push_back(timer.wallMs());
        cpu.push_back(timer.cpuMs());
    }
    // The two lists are sorted separately, so the slowest CPU time need not belong to the slowest
    // frame.
    reportFrames(state, frames, cpu);
}

// A typed search over what is loaded: nothing is read again.
void BM_TalentPageKeystroke(benchmark::State& state)
{
    talentFile();
    const int which = int(state.range(0));
    state.SetLabel(kPageNames[which]);
    auto page = shownPage(which);
    // Ten entries, matching the `% 10` below; the last, empty one clears the search before the
    // round starts again.
    const QString queries[] = {"p", "pr", "pro", "prom", "promo", "1", "12", "123", "cross", ""};
    std::vector<double> frames;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page->setValues(HrPageValues{queries[i++ % 10]});
        page->listView()->viewport()->repaint();
        frames.push_back(msSince(timer));
    }
    reportFrames(state, frames);
}

// Baseline: the rows the goals, reviews and feedback pages show, bare SQL.
void BM_BareSqlOfTheSameRows(benchmark::State& state)
{
    talentFile();
    const char* const queries[] = {
        "SELECT g.* FROM goals g JOIN employees e ON e.id = g.employee_id WHERE g.deleted_at IS NULL AND "
        "e.employment_status = 'active' AND e.deleted_at IS NULL ORDER BY e.last_name, e.id, g.start_date DESC",
        "SELECT r.* FROM reviews r JOIN employees e ON e.id = r.employee_id WHERE r.deleted_at IS NULL AND "
        "e.employment_status = 'active' AND e.deleted_at IS NULL ORDER BY e.last_name, e.id, r.created_at DESC",
        "SELECT f.* FROM feedback f JOIN employees e ON e.id = f.employee_id WHERE f.deleted_at IS NULL AND "
        "f.is_public = 1 AND e.employment_status = 'active' AND e.deleted_at IS NULL "
        "ORDER BY e.last_name, e.id, f.created_at DESC",
        "SELECT * FROM career_paths WHERE deleted_at IS NULL ORDER BY from_job_id"};
    const int which = int(state.range(0));
    state.SetLabel(kPageNames[which]);
    auto& c = AppDatabase::getInstance().connection();
    for (auto _ : state) {
        const auto rows = c.query(queries[which]);
        // Keeps the compiler from dropping a result nobody reads.
        benchmark::DoNotOptimize(rows.size());
    }
}

// Baseline: the 20,000 goal titles in a bare list view, built and painted.
void BM_BareListOfTitles(benchmark::State& state)
{
    const QStringList& titles = talentFile().goalTitles;
    for (auto _ : state) {
        // Model and view are built and destroyed inside the loop, so both ends are in the time.
        // The model is declared first so that the view goes before it.
        QStringListModel model(titles);
        QListView view;
        // The view takes one item's size for all instead of measuring 20,000.
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
}

// Uses the window size, step and timer of BM_TalentPageScroll, so that the two can be compared;
// keep them alike.
void BM_BareListScroll(benchmark::State& state)
{
    QStringListModel model(talentFile().goalTitles);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(1200, 800);
    view.show();
    // Lets the view lay out its items first, so the scroll bar has its range before the steps
    // begin.
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> cpu;
    for (auto _ : state) {
        bench::UiTurnTimer timer;
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 88);
        view.viewport()->repaint();
        frames.push_back(timer.wallMs());
        cpu.push_back(timer.cpuMs());
    }
    reportFrames(state, frames, cpu);
}

}  // namespace

// Benchmarks run in the order registered, so this one stays at the top. One iteration, because a
// second page would no longer be the first.
BENCHMARK(BM_FirstRecordPageOfProcess)->Unit(benchmark::kMillisecond)->Iterations(1);
// DenseRange includes both ends: one run for each of the four pages.
BENCHMARK(BM_TalentPageFirstPaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareSqlOfTheSameRows)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareListOfTitles)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TalentPageScroll)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_BareListScroll)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
// Goals and career paths only; 50 iterations go through the ten queries five times.
BENCHMARK(BM_TalentPageKeystroke)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // Closed before main returns, because the static bench file removes its temporary folder after
    // that, and Windows does not delete files still open.
    AppDatabase::closeDatabase();
    return 0;
}
