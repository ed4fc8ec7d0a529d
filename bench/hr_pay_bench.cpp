// The time and pay tabs offscreen on a business file of 2,000 active
// employees with 24 payslips each (48,000, read in one query), 20,000 leave
// requests and a week of timesheets: the Payslips tab and a timesheet week to
// first paint, and a month step of the Leave tab, each reporting the slowest
// UI-thread turn while it loads on its worker (the aim is none over 16 ms);
// the turn that builds and shows a page is reported on its own.
// Baselines: the bare SQL of the same rows, and a bare table view of them.
#include "app/data/app_database.h"
#include "bench/ui_turn_timer.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/leave_management_page.h"
#include "app/features/hr/pages/pay_records_pages.h"
#include "app/features/hr/pages/time_attendance_page.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/signed_in_people_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

// Leave requests are dealt out by r % kEmployees, so these sizes give each employee 10 of them.
constexpr int kEmployees = 2'000;
constexpr int kPayslipsEach = 24;
constexpr int kLeaveRequests = 20'000;

using D = sql::DateTime;

struct PayBenchFile {
    QTemporaryDir dir;
    // Monday of the current week. dayOfWeek() is 1 for Monday and 7 for Sunday, so a Wednesday
    // goes back 2 days and a Sunday 6.
    QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());

    // Writes everything relative to today, so that the week and month the pages are measured on
    // hold data whenever the bench is run. The environment variable comes first, before the
    // database is opened.
    PayBenchFile()
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        auto& c = AppDatabase::getInstance().connection();
        // One commit for some 80,000 rows; a commit per row would make the set-up very slow.
        sql::Transaction write(c);
        // Written first because the leave requests below refer to this id.
        c.execute("INSERT INTO leave_types (id, code, name) VALUES ('al', 'AL', 'Annual Leave')");
        const QDate today = QDate::currentDate();
        for (int e = 0; e < kEmployees; ++e) {
            const QString id = QStringLiteral("emp-%1").arg(e);
            // Surnames repeat after 997 employees: numbers 0, 997 and 1994 share Last0. Sorting by
            // surname therefore has ties to settle. One in three employees is paid in LBP, the
            // others in USD.
            c.execute("INSERT INTO employees (id, first_name, last_name, employment_status, currency, updated_at) "
                      "VALUES (?, ?, ?, 'active', ?, 0)",
                      {id, QStringLiteral("First%1").arg(e), QStringLiteral("Last%1").arg(e % 997),
                       e % 3 == 0 ? QStringLiteral("LBP") : QStringLiteral("USD")});
            for (int p = 0; p < kPayslipsEach; ++p) {
                // Slip p is paid p months before today, for the month that ends the day before.
                // Paid on 15 March, it covers 15 February to 14 March. addMonths() falls back to
                // the last day of a shorter month, so 31 March less one month is the end of
                // February.
                const QDate paid = today.addMonths(-p);
                c.execute("INSERT INTO payslips (id, employee_id, pay_period_start, pay_period_end, pay_date, "
                          "gross_pay, net_pay, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
                          {QStringLiteral("slip-%1-%2").arg(e).arg(p), id, D::fromQDateTime(paid.addMonths(-1).startOfDay()),
                           D::fromQDateTime(paid.addDays(-1).startOfDay()), D::fromQDateTime(paid.startOfDay()),
                           2500.0 + e, 2000.0 + e});
            }
            // One sheet per employee for the current week, with five entries of 7.5 hours from
            // Monday to Friday: 37.5 hours a sheet and 10,000 entries together.
            const QString sheet = QStringLiteral("sheet-%1").arg(e);
            c.execute("INSERT INTO timesheets (id, employee_id, week_start_date, created_at, updated_at) "
                      "VALUES (?, ?, ?, 0, 0)",
                      {sheet, id, D::fromQDateTime(monday.startOfDay())});
            for (int d = 0; d < 5; ++d)
                c.execute("INSERT INTO time_entries (id, timesheet_id, date, hours, updated_at) VALUES (?, ?, ?, ?, 0)",
                          {QStringLiteral("entry-%1-%2").arg(e).arg(d), sheet,
                           D::fromQDateTime(monday.addDays(d).startOfDay()), 7.5});
        }
        for (int r = 0; r < kLeaveRequests; ++r) {
            // Start days run from 365 days before today to 364 after it and begin again at r =
            // 730. A leave ends the day after it starts, which agrees with the 2 days requested.
            const QDate start = today.addDays(r % 730 - 365);
            // One request in 50 is pending, 400 in all. As 50 divides 2,000, they fall on the 40
            // employees whose number is a multiple of 50, and the 10 requests of such an employee
            // are all pending.
            c.execute("INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, "
                      "days_requested, status, reason) VALUES (?, ?, 'al', ?, ?, 2, ?, 'planned trip')",
                      {QStringLiteral("leave-%1").arg(r), QStringLiteral("emp-%1").arg(r % kEmployees),
                       D::fromQDateTime(start.startOfDay()), D::fromQDateTime(start.addDays(1).startOfDay()),
                       r % 50 == 0 ? QStringLiteral("pending") : QStringLiteral("approved")});
        }
        write.commit();
    }

    [[nodiscard]] static HrServiceContext context()
    {
        auto context = test::signedInPeopleContext();
        return context;
    }
};

// Built on the first call and shared by the benches after that; they call it ahead of their timed
// loop.
PayBenchFile& payFile()
{
    static PayBenchFile file;
    return file;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The longest turn's processor time on the UI thread, over every spin.
double gSlowestCpu = 0;

// Turns the event loop until `done`, keeping the longest turn.
template <class Done>
void spinUntil(Done done, double& slowest)
{
    // The condition is tested between turns, so the turn in which the answer lands is still
    // measured. `slowest` is only ever raised, which lets a caller start it at zero or at the cost
    // of an earlier step. If `done()` holds at once, it stays as it was.
    while (!done()) {
        bench::UiTurnTimer turn;
        // Returns when no event is pending instead of sleeping, so waiting is not counted as a
        // long turn. The 5 ms limit stops further events from being taken; it does not cut short a
        // handler that is running, so a turn can be longer.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        slowest = std::max(slowest, turn.wallMs());
        gSlowestCpu = std::max(gSlowestCpu, turn.cpuMs());
    }
}

// Sorts the vectors in place and needs at least one frame. Benches without a page-opening figure
// leave `opens` empty and get no open counters.
void report(benchmark::State& state, std::vector<double>& frames, std::vector<double> opens = {})
{
    state.counters["cpu_slowest_turn_ms"] = gSlowestCpu;
    // Cleared here so that the next bench does not inherit this one's maximum. The value covers
    // turns inside spinUntil() alone, not building a page or the direct repaint after loading.
    gSlowestCpu = 0;
    std::sort(frames.begin(), frames.end());
    state.counters["median_slowest_turn_ms"] = frames[frames.size() / 2];
    state.counters["slowest_turn_ms"] = frames.back();
    if (opens.empty()) return;
    // The turn that builds and shows the page, apart from those after it.
    std::sort(opens.begin(), opens.end());
    state.counters["open_median_ms"] = opens[opens.size() / 2];
    state.counters["open_slowest_ms"] = opens.back();
}

void BM_PayslipsPageFirstPaint(benchmark::State& state)
{
    payFile();
    std::vector<double> frames;
    std::vector<double> opens;
    for (auto _ : state) {
        double slowest = 0;
        QElapsedTimer build;
        build.start();
        std::unique_ptr<HrRecordPage> page(makePayslipsPage(PayBenchFile::context()));
        page->resize(1200, 800);
        page->show();
        slowest = msSince(build);
        opens.push_back(slowest);
        // The building turn is already kept in `opens`; starting again from zero keeps it out of
        // the loading figure. With a 40 ms build, turns up to 6 ms and a 9 ms paint, `opens` gets
        // 40 and `frames` gets 9.
        slowest = 0;
        spinUntil([&] { return !page->isLoading(); }, slowest);
        QElapsedTimer paint;
        paint.start();
        page->listView()->viewport()->repaint();
        // One sample per page opened: the worst of its loading turns and its final paint.
        frames.push_back(std::max(slowest, msSince(paint)));
        state.PauseTiming();
        // Done with the clock paused, and events left behind by the page are run before the next
        // one is built.
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, frames, opens);
}

void BM_TimesheetWeekFirstPaint(benchmark::State& state)
{
    payFile();
    std::vector<double> frames;
    std::vector<double> opens;
    for (auto _ : state) {
        // Stays zero through the build, which goes straight to `opens`, so the spin below counts
        // loading turns only.
        double slowest = 0;
        QElapsedTimer build;
        build.start();
        auto page = std::make_unique<TimesheetsPage>(PayBenchFile::context());
        page->resize(1200, 800);
        page->show();
        opens.push_back(msSince(build));
        spinUntil([&] { return !page->isLoading(); }, slowest);
        QElapsedTimer paint;
        paint.start();
        page->view()->viewport()->repaint();
        frames.push_back(std::max(slowest, msSince(paint)));
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, frames, opens);
}

void BM_LeaveMonthStep(benchmark::State& state)
{
    payFile();
    // One page serves all the steps, so a step is measured on a page that is already built and
    // loaded.
    auto page = std::make_unique<LeaveManagementPage>(PayBenchFile::context());
    page->resize(1200, 800);
    page->show();
    double ignored = 0;
    spinUntil([&] { return !page->isLoading(); }, ignored);
    gSlowestCpu = 0;  // the page's first load is not a step
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        double slowest = 0;
        QElapsedTimer turn;
        turn.start();
        // Steps forward and back in turn, so the bench moves between two months and never wanders
        // off the dates the file covers. An even number of iterations ends on the month it began
        // with.
        if (step++ % 2 == 0) page->showNextMonth();
        else page->showPreviousMonth();
        // The call that starts the step runs on this thread, so it counts as the first turn before
        // the event loop is spun.
        slowest = msSince(turn);
        spinUntil([&] { return !page->isLoading(); }, slowest);
        QElapsedTimer paint;
        paint.start();
        page->repaint();
        frames.push_back(std::max(slowest, msSince(paint)));
    }
    report(state, frames);
}

// Baselines: the same rows, bare SQL.
void BM_BareSqlOfTheSameRows(benchmark::State& state)
{
    payFile();
    const char* const queries[] = {
        "SELECT p.* FROM payslips p JOIN employees e ON e.id = p.employee_id WHERE p.deleted_at IS NULL AND "
        "e.employment_status = 'active' AND e.deleted_at IS NULL ORDER BY e.last_name, e.id, p.pay_date DESC",
        "SELECT t.*, x.* FROM timesheets t JOIN time_entries x ON x.timesheet_id = t.id WHERE t.week_start_date >= ? "
        "AND t.week_start_date < ?",
        "SELECT * FROM leave_requests WHERE status = 'approved' AND deleted_at IS NULL AND start_date < ? AND "
        "end_date >= ?"};
    const char* const names[] = {"payslips", "timesheet_week", "leave_month"};
    // Picks the query, its label and its arguments together. The two arrays and the tests below
    // have to keep one order, and the registered range has to stay within 0 to 2.
    const int which = int(state.range(0));
    state.SetLabel(names[which]);
    const QDate monday = payFile().monday;
    const QDate first(monday.year(), monday.month(), 1);
    sql::Args args;
    // From Monday up to but not including the next Monday. The payslips query has no placeholders,
    // so for it `args` stays empty.
    if (which == 1) args = {D::fromQDateTime(monday.startOfDay()), D::fromQDateTime(monday.addDays(7).startOfDay())};
    // Finds leaves that overlap the month: they start before the next month and end on or after
    // the first. For July, a leave from 30 June to 1 July counts. The next month's first day is
    // bound first, as the query asks for the start date first.
    if (which == 2) args = {D::fromQDateTime(first.addMonths(1).startOfDay()), D::fromQDateTime(first.startOfDay())};
    auto& c = AppDatabase::getInstance().connection();
    for (auto _ : state) {
        const auto rows = c.query(queries[which], args);
        // Uses the result so that the compiler cannot drop the work as unneeded.
        benchmark::DoNotOptimize(rows.size());
    }
}

// Baseline: 48,000 rows of four texts in a bare table view, built and painted.
void BM_BareTableView(benchmark::State& state)
{
    payFile();
    // Read once ahead of the loop, so the time is that of the model and view, not of the query.
    const auto rows = AppDatabase::getInstance().connection().query(
        "SELECT employee_id, pay_date, gross_pay, net_pay FROM payslips");
    for (auto _ : state) {
        // Sized up front, so that setItem() does not have to add rows as it goes. The model owns
        // the items put in it and frees them at the end of the iteration, which falls within the
        // measured time.
        QStandardItemModel model(int(rows.size()), 4);
        int r = 0;
        for (const auto& row : rows) {
            for (int col = 0; col < 4; ++col)
                model.setItem(r, col, new QStandardItem(row.valueAt(col).toDebugString()));
            ++r;
        }
        QTableView view;
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        // Lets the layout work posted by show() run before the direct repaint.
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
}

}  // namespace

BENCHMARK(BM_PayslipsPageFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TimesheetWeekFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LeaveMonthStep)->Unit(benchmark::kMillisecond)->Iterations(10);
// Runs the bench three times, with 0, 1 and 2 as the index of the query.
BENCHMARK(BM_BareSqlOfTheSameRows)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareTableView)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // Has to come before the application object, which chooses its platform when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // Ends the use of the database while its directory still exists; the static bench file deletes
    // that after main returns.
    AppDatabase::closeDatabase();
    return 0;
}
