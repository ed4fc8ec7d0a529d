// The students page offscreen on a business file of 5,000 students (their
// parents 2,500 contacts) and 30,000 documents of 300,000 lines: first paint
// (page built until the list painted its cards and the side panel its
// figures), one search keystroke (read on a worker, landed, repainted, the
// first student's figures in the panel) and a selection until the side panel
// holds and painted the student's figures (notes, month attendance, balance and
// statement). Each is timed with the longest gap between ticks of a 1 ms
// timer on the UI thread meanwhile (aim: no frame over 16 ms). Baselines: a
// bare list view of the 5,000 names, and the panel's figure queries alone.
//
// The first paint is measured as a user meets it: the page pushed into a
// window already shown and painted, as the main window's pane does, and
// painted by the event loop, not forced. BM_StudentsFirstPaintNewWindow keeps
// the earlier measure (the page as a new window, its backing store made in the
// stretch) for comparison. Whichever first-paint benchmark runs first in a
// process reports `process_first_paint_ms`: its first repetition's first
// iteration, the only one that meets a fresh process.
#include "tests/support/stand_in_contact_screens.h"
#include "tests/support/unavailable_chat_road.h"
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "app/features/documents/documents_registration.h"
#include "bench/quiet_sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/features/nursery/pages/student_list_model.h"
#include "app/features/nursery/pages/students_page.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/nursery/services/student_balance_service.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/services/money/money_settings_loader.h"
#include "app/widgets/idle_warm_up.h"
#include "app/widgets/navigator.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPointer>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace orvo;

namespace {

double warmUpLongestTurnMs = 0;  // the start-up warm-up's UI-thread turns

constexpr int kStudents = 5'000;
constexpr int kParents = 2'500;
constexpr int kDocuments = 30'000;
constexpr int kLinesPerDocument = 10;

struct StudentsBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;
    std::vector<qint64> ids;

    [[nodiscard]] QString path() const { return dir.filePath(QStringLiteral("students_bench.db")); }

    StudentsBenchFile()
    {
        db = AppDatabase::open(path());
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        auto& c = db->connection();
        sql::Transaction write(c);
        for (int p = 0; p < kParents; ++p)
            c.execute("INSERT INTO contacts (id, name, phone_number, type) VALUES (?, ?, ?, 'individual')",
                      {QStringLiteral("p%1").arg(p), QStringLiteral("Parent %1 Haddad").arg(p),
                       QStringLiteral("+9617%1").arg(p, 6, 10, QLatin1Char('0'))});
        StudentProfileService students(*db);
        for (int i = 0; i < kStudents; ++i) {
            NewStudent s;
            s.firstName = QStringLiteral("Kid%1").arg(i, 4, 10, QLatin1Char('0'));
            s.lastName = i % 3 == 0 ? QStringLiteral("Haddad") : QStringLiteral("Khoury");
            s.dateOfBirth = sql::DateTime::fromLocal(2020 + i % 4, 1 + i % 12, 1 + i % 28);
            s.parentName = QStringLiteral("Parent %1 Haddad").arg(i % kParents);
            s.parentPhone = QStringLiteral("+96170123456");
            ids.push_back(students.createStudent(s));
            c.execute("UPDATE students SET parent_contact_id = ? WHERE id = ?",
                      {QStringLiteral("p%1").arg(i % kParents), ids.back()});
        }
        for (int p = 0; p < 200; ++p)
            c.execute("INSERT INTO products (id, name, price, cost) VALUES (?, ?, 5, 2)",
                      {QStringLiteral("x%1").arg(p), QStringLiteral("Product %1").arg(p)});
        const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
        for (int d = 1; d <= kDocuments; ++d) {
            const bool lbp = d % 2 == 0;
            c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, order_type, payment_status,"
                      " amount_paid, historical_main_currency, historical_exchange_rate)"
                      " VALUES (?, ?, ?, 100, 0, ?, 'salesOrder', 'partiallyPaid', ?, ?, 89500)",
                      {qint64(d), start + qint64(d) * 300, QStringLiteral("p%1").arg(d % kParents),
                       lbp ? 8950000.0 : 100.0, lbp ? 4475000.0 : 50.0,
                       lbp ? QStringLiteral("LBP") : QStringLiteral("USD")});
            for (int l = 0; l < kLinesPerDocument; ++l)
                c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes,"
                          " line_total) VALUES (?, ?, 'Product', 2, 5, 0, 10)",
                          {qint64(d), QStringLiteral("x%1").arg((d + l) % 200)});
        }
        StudentNotesService notes(*db);
        for (int i = 0; i < 200; ++i)
            notes.addNote(ids[std::size_t(i)], QStringLiteral("Nap and lunch, day %1").arg(i), QStringLiteral("amal"));
        write.commit();
    }

    // The panel's figures of one student as the page reads them on its worker.
    void figures(const db::Student& student) const
    {
        benchmark::DoNotOptimize(StudentNotesService(*db).getNotesByStudentId(student.id).size());
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        benchmark::DoNotOptimize(GenericAttendanceService(*db)
                                     .getAttendanceStatsForStudent(student.id, first.startOfDay(),
                                                                   first.addMonths(1).addDays(-1).startOfDay())
                                     .size());
        benchmark::DoNotOptimize(StudentBalanceService(*db).load(student).balanceUsd);
    }
};

StudentsBenchFile& studentsFile()
{
    static StudentsBenchFile file;
    return file;
}

std::unique_ptr<StudentsPage> newPage(StudentsBenchFile& file)
{
    StudentsPageOptions o{.chatRoad = test::UnavailableChatRoad::make(), .contactDetails = &test::standInContactDetails, .makeDocumentDetails = &makeDocumentDetailsPage};
    o.workerDatabase = [p = file.path()] { return AppDatabase::open(p); };
    o.users = [] { return QList<QVariantMap>{}; };
    o.isMainUser = [] { return true; };
    o.confirm = [](QWidget*, const QString&, const QString&, const QString&) { return true; };
    auto page = std::make_unique<StudentsPage>(*file.db, std::move(o));
    page->resize(1200, 800);
    return page;
}

void waitUntil(const std::function<bool()>& done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The longest gap between ticks of a 1 ms timer while it lives: how long the
// UI thread went without turning.
class UiGap {
public:
    UiGap()
    {
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, sinceTick_.nsecsElapsed());
            sinceTick_.restart();
        });
        ticker_.setInterval(1);
        sinceTick_.start();
        ticker_.start();
    }
    [[nodiscard]] double longestMs() const { return double(std::max(longest_, sinceTick_.nsecsElapsed())) / 1e6; }

private:
    QTimer ticker_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

void reportGaps(benchmark::State& state, std::vector<double> gaps)
{
    std::sort(gaps.begin(), gaps.end());
    state.counters["median_ui_gap_ms"] = gaps[gaps.size() / 2];
    state.counters["longest_ui_gap_ms"] = gaps.back();
}

// Counts the paints the event loop gives the page's list and side panel once
// the students, and then the panel's figures, have landed.
class PagePaints : public QObject {
public:
    explicit PagePaints(StudentsPage* page) : page_(page) { qApp->installEventFilter(this); }
    PagePaints(const PagePaints&) = delete;
    PagePaints& operator=(const PagePaints&) = delete;
    ~PagePaints() override { qApp->removeEventFilter(this); }
    [[nodiscard]] bool listPainted() const { return listPainted_; }
    [[nodiscard]] bool panelPainted() const { return panelPainted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || !page_) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == page_->listView()->viewport() && !page_->isLoading() && page_->model().rowCount() > 0)
            listPainted_ = true;
        if (page_->sidePanel() && !page_->panelFiguresLoading() && !page_->isLoading() &&
            (widget == page_->sidePanel() || page_->sidePanel()->isAncestorOf(widget)))
            panelPainted_ = true;
        return false;
    }

private:
    QPointer<StudentsPage> page_;
    bool listPainted_ = false;
    bool panelPainted_ = false;
};

// Waits for `done`; false when it did not come within `ms`.
bool waitAtMost(const std::function<bool()>& done, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double processFirstPaintMs = -1;  // the first iteration of the first first-paint benchmark run

// The main window as it stands when a page opens: shown and painted once.
class HostWindow {
public:
    HostWindow()
    {
        window_.resize(1200, 800);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        window_.show();
        window_.repaint();
        QCoreApplication::processEvents();
    }
    // As the pane shows a page: a new navigator holding it, shown in this frame.
    StudentsPage* push(std::unique_ptr<StudentsPage> page)
    {
        auto* stack = new Navigator(&window_);
        StudentsPage* shown = page.release();
        stack->push(shown);
        window_.layout()->addWidget(stack);
        stack->show();
        stack_ = stack;
        return shown;
    }
    void clear()
    {
        delete stack_.data();
        QCoreApplication::processEvents();
    }

private:
    QWidget window_;
    QPointer<Navigator> stack_;
};

// Built, shown, the students landed and painted by the event loop, then the
// panel's figures landed and painted.
void firstPaint(benchmark::State& state, bool inHost)
{
    StudentsBenchFile& file = studentsFile();
    std::optional<HostWindow> host;
    if (inHost) host.emplace();
    std::vector<double> gaps;
    int forced = 0;
    const bool fresh = processFirstPaintMs < 0;
    for (auto _ : state) {
        UiGap gap;
        std::unique_ptr<StudentsPage> owned = newPage(file);
        StudentsPage* page = owned.get();
        if (inHost) {
            host->push(std::move(owned));
        } else {
            page->show();
        }
        // Gone before the page is: the host's own paints while it goes pass the filter too.
        std::optional<PagePaints> watched;
        const PagePaints& paints = watched.emplace(page);
        waitUntil([&] { return !page->isLoading() && page->model().rowCount() > 0; });
        // A paint that never came would hang the run: forced then, and counted.
        if (!waitAtMost([&] { return paints.listPainted(); }, 500)) {
            ++forced;
            page->listView()->viewport()->repaint();
        }
        waitUntil([&] { return !page->panelFiguresLoading(); });
        if (!waitAtMost([&] { return paints.panelPainted(); }, 500)) {
            ++forced;
            page->sidePanel()->repaint();
        }
        gaps.push_back(gap.longestMs());
        if (processFirstPaintMs < 0) processFirstPaintMs = gaps.back();
        watched.reset();
        state.PauseTiming();
        if (inHost) host->clear();
        else owned.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportGaps(state, std::move(gaps));
    if (fresh) state.counters["process_first_paint_ms"] = processFirstPaintMs;
    state.counters["forced_repaints"] = forced;
    state.counters["warm_up_longest_turn_ms"] = warmUpLongestTurnMs;
}

void BM_StudentsFirstPaint(benchmark::State& state)
{
    firstPaint(state, true);
}

void BM_StudentsFirstPaintNewWindow(benchmark::State& state)
{
    firstPaint(state, false);
}

const QString kSearches[] = {QStringLiteral("kid1"), QStringLiteral("khoury"), QStringLiteral("kid49"),
                             QStringLiteral("haddad"), QString()};

// A keystroke: the search read on the worker, landed in the model, repainted.
void BM_StudentsSearchKeystroke(benchmark::State& state)
{
    StudentsBenchFile& file = studentsFile();
    auto page = newPage(file);
    page->show();
    waitUntil([&] { return !page->isLoading() && !page->panelFiguresLoading(); });
    std::vector<double> gaps;
    int i = 0;
    for (auto _ : state) {
        UiGap gap;
        page->setSearchText(kSearches[i++ % 5]);
        waitUntil([&] { return !page->isLoading(); });
        page->listView()->viewport()->repaint();
        waitUntil([&] { return !page->panelFiguresLoading(); });
        page->sidePanel()->repaint();
        gaps.push_back(gap.longestMs());
    }
    reportGaps(state, std::move(gaps));
}

// A tap on another card until the panel holds and painted its figures.
void BM_StudentsSelectionToFigures(benchmark::State& state)
{
    StudentsBenchFile& file = studentsFile();
    auto page = newPage(file);
    page->show();
    waitUntil([&] { return !page->isLoading() && !page->panelFiguresLoading(); });
    std::vector<double> gaps;
    int i = 0;
    for (auto _ : state) {
        UiGap gap;
        page->selectStudent(file.ids[std::size_t(i++ * 37 % 40)]);
        waitUntil([&] { return !page->panelFiguresLoading(); });
        page->sidePanel()->repaint();
        gaps.push_back(gap.longestMs());
    }
    reportGaps(state, std::move(gaps));
}

// Baseline: the 5,000 names in a bare list view, built and painted.
void BM_BareListOfNames(benchmark::State& state)
{
    StudentsBenchFile& file = studentsFile();
    QStringList names;
    for (const db::Student& s : StudentProfileService(*file.db).getAllStudents())
        names << s.firstName + QLatin1Char(' ') + s.lastName;
    for (auto _ : state) {
        QStringListModel model(names);
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        view.viewport()->repaint();
    }
}

// Baseline: the panel's figure queries of one student alone.
void BM_FigureQueriesAlone(benchmark::State& state)
{
    StudentsBenchFile& file = studentsFile();
    std::vector<db::Student> students;
    for (int i = 0; i < 40; ++i)
        students.push_back(*file.db->students().selectOne(QStringLiteral("WHERE id = ?"), {file.ids[std::size_t(i)]}));
    int i = 0;
    for (auto _ : state) file.figures(students[std::size_t(i++ * 37 % 40)]);
}

}  // namespace

BENCHMARK(BM_StudentsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_StudentsFirstPaintNewWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_StudentsSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(25)->Repetitions(3);
BENCHMARK(BM_StudentsSelectionToFigures)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3);
BENCHMARK(BM_BareListOfNames)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_FigureQueriesAlone)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    // As the program does at start-up, in the idle turns before a page opens.
    orvo::UserSession::begin(QStringLiteral("bench"));  // its warm-up waits for a signed-in user
    StudentsPage::warmUp();
    while (!IdleWarmUp::isDone()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        warmUpLongestTurnMs = std::max(warmUpLongestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
