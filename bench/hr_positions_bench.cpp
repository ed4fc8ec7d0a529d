// The Positions tab offscreen on a business file of 5,000 positions over 200
// jobs: first paint (page built until its list painted), the frame of one
// scroll step and of one search keystroke (median and slowest; the aim is no
// frame over 16 ms), and a tab switch in the people screen from Jobs to
// Positions until the list painted. The records load on a worker, so the first
// paint and the tab switch also report their slowest UI-thread frame: the
// switch itself, each event-loop turn while loading, the paint. Baseline: a
// bare list view of the codes.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/positions_page.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/signed_in_people_context.h"
#include "tests/support/stand_in_contact_screens.h"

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

constexpr int kPositions = 5'000;
constexpr int kJobs = 200;
constexpr int kFrames = 300;

struct PositionsBenchFile {
    QTemporaryDir dir;
    QStringList codes;

    PositionsBenchFile()
    {
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        auto& c = AppDatabase::getInstance().connection();
        sql::Transaction write(c);
        for (int j = 0; j < kJobs; ++j)
            c.execute("INSERT INTO jobs (id, title, updated_at) VALUES (?, ?, 0)",
                      {QStringLiteral("job-%1").arg(j), QStringLiteral("Job title %1").arg(j)});
        const char* statuses[] = {"vacant", "filled", "on_hold"};
        for (int p = 0; p < kPositions; ++p) {
            const QString code = QStringLiteral("POS-%1").arg(p, 5, 10, QLatin1Char('0'));
            codes << code;
            c.execute("INSERT INTO positions (id, position_code, job_id, fte, status, updated_at)"
                      " VALUES (?, ?, ?, ?, ?, 0)",
                      {QStringLiteral("pos-%1").arg(p), code, QStringLiteral("job-%1").arg(p % kJobs),
                       p % 4 == 0 ? 0.5 : 1.0, QString::fromLatin1(statuses[p % 3])});
        }
        write.commit();
    }

    [[nodiscard]] static HrServiceContext context()
    {
        auto context = test::signedInPeopleContext();
        return context;
    }
};

PositionsBenchFile& positionsFile()
{
    static PositionsBenchFile file;
    return file;
}

// Turns the event loop until the page's load landed; `slowest` keeps the
// longest turn in milliseconds.
void waitLoaded(HrRecordPage& page, double* slowest = nullptr)
{
    while (page.isLoading()) {
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        if (slowest) *slowest = std::max(*slowest, double(turn.nsecsElapsed()) / 1e6);
    }
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

std::unique_ptr<HrRecordPage> shownPage(double* slowest = nullptr)
{
    QElapsedTimer build;
    build.start();
    std::unique_ptr<HrRecordPage> page(makePositionsPage(PositionsBenchFile::context()));
    page->resize(1200, 800);
    page->show();
    if (slowest) *slowest = std::max(*slowest, msSince(build));
    waitLoaded(*page, slowest);
    return page;
}

void reportFrames(benchmark::State& state, std::vector<double>& frames)
{
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
}

void BM_PositionsFirstPaint(benchmark::State& state)
{
    positionsFile();
    std::vector<double> frames;
    for (auto _ : state) {
        double slowest = 0;
        auto page = shownPage(&slowest);
        QElapsedTimer paint;
        paint.start();
        page->listView()->viewport()->repaint();
        frames.push_back(std::max(slowest, msSince(paint)));
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
}

void BM_PositionsScrollFrames(benchmark::State& state)
{
    positionsFile();
    auto page = shownPage();
    QScrollBar* bar = page->listView()->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 88);
        page->listView()->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportFrames(state, frames);
}

// What a typed search does: "p", "po", "pos", ... then cleared again.
void BM_PositionsKeystroke(benchmark::State& state)
{
    positionsFile();
    auto page = shownPage();
    const QString queries[] = {"p", "po", "pos", "pos-", "pos-0", "pos-01", "pos-012", "pos-0123", "pos-01", ""};
    std::vector<double> frames;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page->setValues(HrPageValues{queries[i++ % 10]});
        page->listView()->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportFrames(state, frames);
}

// From the Jobs tab to the Positions tab until the new list painted.
void BM_PositionsTabSwitch(benchmark::State& state)
{
    positionsFile();
    HrMainPage shell{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
    shell.resize(1200, 800);
    shell.show();
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        shell.onItemSelected(0, 3);
        if (auto* jobs = qobject_cast<HrRecordPage*>(shell.currentPage())) waitLoaded(*jobs);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer frame;
        frame.start();
        shell.onItemSelected(0, 4);
        auto* page = qobject_cast<HrRecordPage*>(shell.currentPage());
        double slowest = msSince(frame);
        waitLoaded(*page, &slowest);
        frame.restart();
        page->listView()->viewport()->repaint();
        frames.push_back(std::max(slowest, msSince(frame)));
    }
    reportFrames(state, frames);
}

// Baseline: the 5,000 codes in a bare list view, built and painted.
void BM_BareListOfCodes(benchmark::State& state)
{
    const QStringList& codes = positionsFile().codes;
    for (auto _ : state) {
        QStringListModel model(codes);
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
}

// Baseline: one scroll step of the bare list.
void BM_BareListScrollFrames(benchmark::State& state)
{
    QStringListModel model(positionsFile().codes);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 88);
        view.viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportFrames(state, frames);
}

}  // namespace

BENCHMARK(BM_PositionsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PositionsScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_PositionsKeystroke)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PositionsTabSwitch)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareListOfCodes)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareListScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::closeDatabase();
    return 0;
}
