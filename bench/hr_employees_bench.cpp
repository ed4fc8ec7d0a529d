// The employee screens offscreen on a business file of 2,000 employees with
// photos, 20,000 contacts and 5,000 students: the Employees tab's first paint,
// one scroll step and one search keystroke; a keystroke of the hiring
// wizard's first step; one employee's page until its first tab painted.
// Frames report median and slowest (aim: no frame over 16 ms). The list and
// the tabs read on a worker: their first frame is the page's frame, and the
// frame after it is the longest the UI thread went without a 1 ms timer's
// tick until the answer landed and was painted. Baseline: a bare list view of
// the names.
#include "app/data/app_database.h"
#include "bench/ui_turn_timer.h"
#include "app/features/hr/pages/add_employee_step1_dialog.h"
#include "app/features/hr/pages/employee_details_page.h"
#include "app/features/hr/pages/employee_list_model.h"
#include "app/features/hr/pages/employees_page.h"
#include "app/features/hr/services/employee_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/signed_in_people_context.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

constexpr int kEmployees = 2'000;
// Employee e is tied to contact e * 10 and student s to contact s * 4, so the highest contacts
// used are c19990 and c19996. Raising kEmployees or kStudents means raising this too, or the ids
// point at contacts that were never written.
constexpr int kContacts = 20'000;
constexpr int kStudents = 5'000;
// Iterations of the scroll bench; the other benches set their own counts where they are
// registered.
constexpr int kFrames = 300;

// Makes a 240 by 240 JPEG with a white square on a coloured ground. The hue steps by 37 degrees
// and wraps at 360, so seed 1 gives 37 and seed 10 gives 10; hues repeat only after 360 seeds.
QByteArray photoBytes(int seed)
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 200));
    // The painter is a temporary that ends with this statement, so nothing is still painting on
    // the image when it is saved below.
    QPainter(&image).fillRect(60, 60, 120, 120, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The database on disk and the names written to it. The directory is deleted with this object, so
// the object has to outlive the use of the database.
struct EmployeesBenchFile {
    QTemporaryDir dir;
    QStringList names;

    EmployeesBenchFile()
    {
        // Set before the database is opened, so that a path built from this variable falls inside
        // the temporary directory.
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        auto& c = AppDatabase::getInstance().connection();
        // One transaction around the inserts; without it SQLite would commit each of the 27,020
        // rows on its own and the set-up would be far slower.
        sql::Transaction write(c);
        for (int d = 0; d < 20; ++d)
            c.execute("INSERT INTO organizational_units (id, name, type, updated_at) VALUES (?, ?, 'department', 0)",
                      {QStringLiteral("u%1").arg(d), QStringLiteral("Department %1").arg(d)});
        // A contact can be customer, vendor, both or neither: c21 is both, c3 a customer, c7 a
        // vendor, c1 neither.
        for (int i = 0; i < kContacts; ++i)
            c.execute("INSERT INTO contacts (id, name, phone_number, email, is_customer, is_vendor, updated_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, 0)",
                      {QStringLiteral("c%1").arg(i), QStringLiteral("Person %1 Name").arg(i),
                       QStringLiteral("+961 %1").arg(1000000 + i), QStringLiteral("p%1@example.com").arg(i),
                       i % 3 == 0, i % 7 == 0});
        for (int s = 0; s < kStudents; ++s)
            c.execute("INSERT INTO students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
                      "emergency_contact_name, emergency_contact_phone, contact_id, updated_at) "
                      "VALUES ('S', 'T', 0, 'P', '1', 'E', '2', ?, 0)",
                      {QStringLiteral("c%1").arg(s * 4)});
        // Taken by e % 4, which gives 1,000 active, 500 on leave and 500 terminated. Departments
        // go by e % 20, and 4 divides 20, so the employees of one department share one status:
        // those of u2 are all on leave.
        const char* statuses[] = {"active", "active", "on_leave", "terminated"};
        for (int e = 0; e < kEmployees; ++e) {
            const QString first = QStringLiteral("First%1").arg(e);
            // Padded to four digits so that text order is number order: Last0042 sorts before
            // Last0100. Beyond 10,000 employees the width would have to grow.
            const QString last = QStringLiteral("Last%1").arg(e, 4, 10, QLatin1Char('0'));
            // Kept in memory for the baseline list, which then needs no query of its own.
            names << first + QLatin1Char(' ') + last;
            c.execute("INSERT INTO employees (id, contact_id, first_name, last_name, email, phone, photo, "
                      "employment_status, employment_type, department_id, hire_date, updated_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'full_time', ?, 0, 0)",
                      {QStringLiteral("e%1").arg(e), QStringLiteral("c%1").arg(e * 10), first, last,
                       QStringLiteral("e%1@example.com").arg(e), QStringLiteral("555 %1").arg(e), photoBytes(e),
                       QString::fromLatin1(statuses[e % 4]), QStringLiteral("u%1").arg(e % 20)});
        }
        write.commit();
    }

    [[nodiscard]] static HrServiceContext context()
    {
        auto context = test::signedInPeopleContext();
        return context;
    }
};

// Builds the file on the first call and returns the same one afterwards. The benches call it
// before their timed loop, so the set-up is in no figure, and a run filtered to one bench still
// gets its data.
EmployeesBenchFile& employeesFile()
{
    static EmployeesBenchFile file;
    return file;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Sorts the vectors it is given, so the order of the samples is lost to the caller. With an even
// count the median is the upper of the two middle values: the sixth smallest of 10. There must be
// at least one frame; an empty cpu just leaves out the processor-time counters.
void reportFrames(benchmark::State& state, std::vector<double>& frames, std::vector<double> cpu = {})
{
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
    if (cpu.empty()) return;
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_slowest_ms"] = cpu.back();
}

// Runs the event loop until `done()`, then paints `widget`; the longest gap
// between ticks of a 1 ms timer meanwhile, the painting included.
template <class Done>
double longestGapUntil(Done done, QWidget* widget)
{
    QElapsedTimer sinceTick;
    double gap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // Each tick closes one gap and opens the next. If a handler holds the UI thread for 12 ms, the
    // tick after it arrives late and records at least those 12 ms. The captured locals outlive the
    // ticker's use of them, since the ticker ends with this function.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gap = std::max(gap, msSince(sinceTick));
        sinceTick.restart();
    });
    // Started before the ticker, because the first tick already reads it.
    sinceTick.start();
    ticker.start();
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    widget->repaint();
    // No tick can arrive during the repaint, so the time since the last one is compared here by
    // hand. If `done()` held from the start, this is the whole result.
    return std::max(gap, msSince(sinceTick));
}

// Expects one entry in each vector per page opened, and sorts both in place. Landing times run
// from the start of building the page, gaps only from the end of its first frame.
void reportLanding(benchmark::State& state, std::vector<double>& landed, std::vector<double>& gaps)
{
    std::sort(landed.begin(), landed.end());
    std::sort(gaps.begin(), gaps.end());
    state.counters["landed_median_ms"] = landed[landed.size() / 2];
    state.counters["gap_median_ms"] = gaps[gaps.size() / 2];
    state.counters["gap_slowest_ms"] = gaps.back();
}

// Returns once the first frame is painted, which may be before the rows have arrived. Callers wait
// on isLoading(), through waitForRows() or longestGapUntil().
std::unique_ptr<EmployeesPage> shownEmployees()
{
    auto page = std::make_unique<EmployeesPage>(EmployeesBenchFile::context());
    page->resize(1200, 800);
    page->show();
    page->loadEmployees();
    page->list()->viewport()->repaint();
    return page;
}

// Lets the load finish and paints the rows, so that the benches that measure a loaded list do not
// count the loading in their first sample.
void waitForRows(EmployeesPage& page)
{
    while (page.isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.list()->viewport()->repaint();
}

void BM_EmployeesFirstPaint(benchmark::State& state)
{
    employeesFile();
    std::vector<double> frames;
    std::vector<double> landed;
    std::vector<double> gaps;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        auto page = shownEmployees();
        frames.push_back(msSince(frame));
        gaps.push_back(longestGapUntil([&] { return !page->isLoading(); }, page->list()->viewport()));
        // Same timer as the first frame, so the landing time contains that frame: a 10 ms frame
        // and 30 ms of waiting and painting give 40.
        landed.push_back(msSince(frame));
        // Destroying the page and running the events it leaves behind is kept out of the
        // benchmark's own time.
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
    reportLanding(state, landed, gaps);
}

void BM_EmployeesScrollFrames(benchmark::State& state)
{
    employeesFile();
    auto page = shownEmployees();
    waitForRows(*page);
    QScrollBar* bar = page->list()->verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> cpu;
    for (auto _ : state) {
        bench::UiTurnTimer timer;
        // Goes down 144 pixels or units of the bar a step and back to the top from the end.
        // setValue clamps to the maximum, so with a maximum of 1,000 the values run 864, 1,000, 0.
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 144);
        page->list()->viewport()->repaint();
        frames.push_back(timer.wallMs());
        cpu.push_back(timer.cpuMs());
    }
    reportFrames(state, frames, cpu);
}

void BM_EmployeesKeystroke(benchmark::State& state)
{
    employeesFile();
    auto page = shownEmployees();
    waitForRows(*page);
    // Typing that narrows, a step back, then a different search. The index below wraps at 10,
    // which has to match the length of this array; 50 iterations make five rounds.
    const QString queries[] = {"f", "fi", "fir", "firs", "first", "first1", "first12", "first1", "555 1", ""};
    std::vector<double> frames;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // No events are run between steps, so the frame holds what setValues and the repaint do at
        // once on this thread.
        page->setValues(HrPageValues{queries[i++ % 10]});
        page->list()->viewport()->repaint();
        frames.push_back(msSince(timer));
    }
    reportFrames(state, frames);
}

void BM_WizardStep1Keystroke(benchmark::State& state)
{
    employeesFile();
    AddEmployeeStep1Dialog step1(EmployeesBenchFile::context(), {});
    step1.show();
    // Lets the work posted by showing the dialog finish, so that it does not fall into the first
    // keystroke.
    QCoreApplication::processEvents();
    const QString queries[] = {"p", "pe", "per", "pers", "person 1", "person 12", "person 123", "961", "@ex", ""};
    std::vector<double> frames;
    std::vector<double> cpu;
    int i = 0;
    for (auto _ : state) {
        bench::UiTurnTimer timer;
        step1.setSearchText(queries[i++ % 10]);
        step1.repaint();
        frames.push_back(timer.wallMs());
        cpu.push_back(timer.cpuMs());
    }
    reportFrames(state, frames, cpu);
}

void BM_DetailsFirstTab(benchmark::State& state)
{
    employeesFile();
    // Read once, outside the timing, and dereferenced unchecked, so the file must hold e42. By the
    // rules of the file this employee is on leave, in department u2 and tied to contact c420.
    const auto employee = *EmployeeService(EmployeesBenchFile::context()).getEmployeeById(QStringLiteral("e42"));
    std::vector<double> frames;
    std::vector<double> landed;
    std::vector<double> gaps;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        auto page = std::make_unique<EmployeeDetailsPage>(EmployeesBenchFile::context(), employee);
        page->resize(1200, 800);
        page->show();
        page->repaint();
        frames.push_back(msSince(frame));
        // Waits for the overview tab alone; whether other tabs are still loading does not matter
        // here.
        gaps.push_back(longestGapUntil([&] { return !page->isTabLoading(EmployeeDetailsPage::overviewTab); },
                                       page.get()));
        landed.push_back(msSince(frame));
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
    reportLanding(state, landed, gaps);
}

// Baseline: the 2,000 names in a bare list view, built and painted.
void BM_BareListOfNames(benchmark::State& state)
{
    // A reference into the static file, which lives until the program ends.
    const QStringList& names = employeesFile().names;
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        // Declared before the view so that it is destroyed after it; the view holds a plain
        // pointer to its model.
        QStringListModel model(names);
        QListView view;
        // Lets the view take the size of one row for the rest instead of measuring 2,000 of them.
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        view.viewport()->repaint();
        frames.push_back(msSince(frame));
    }
    reportFrames(state, frames);
}

}  // namespace

// Counts are fixed, since the counters come from one sample per iteration: 10 pages opened give a
// median and a slowest of 10.
BENCHMARK(BM_EmployeesFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EmployeesScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_EmployeesKeystroke)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_WizardStep1Keystroke)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_DetailsFirstTab)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareListOfNames)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    // Qt reads this when the application object is built, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closes the database before the static bench file is destroyed after main, when its directory
    // is deleted.
    AppDatabase::closeDatabase();
    return 0;
}
