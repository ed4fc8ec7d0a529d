// Start-up to the first painted login route of `orvo`, against a bare Qt
// window program started the same way (a new process, until the line that
// says it painted), and what each process holds at that moment: resident
// memory ("rss_mb"), the part of it that is mapped files ("file_mb") and the
// shared libraries mapped ("libraries"). Runs under an X server:
// `xvfb-run -a bench/startup_bench` (the offscreen platform does not paint the
// first frame the same way). BM_StartsInTurn starts the two in turn, which is
// the comparison to read: the two runs of 21 one after the other hand any
// drift of the machine (load, clocks, caches warmed by the run before) to one
// side only.
#include "bench/median.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <vector>

namespace {

using orvo::bench::median;

struct AtFirstPaint {
    double seconds = -1;  // negative: the line never came
    double rssMb = 0;
    double fileMb = 0;
    double libraries = 0;
};

// Rss and Anonymous of /proc/<pid>/smaps_rollup, and the distinct shared
// libraries in /proc/<pid>/maps.
void readMemory(qint64 pid, AtFirstPaint& at)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    double rssKb = 0;
    double anonKb = 0;
    if (rollup.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2) continue;
            if (fields[0] == "Rss:") rssKb = fields[1].toDouble();
            if (fields[0] == "Anonymous:") anonKb = fields[1].toDouble();
        }
    }
    at.rssMb = rssKb / 1024.0;
    at.fileMb = (rssKb - anonKb) / 1024.0;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QByteArray> libraries;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash >= 0 && line.indexOf(".so", slash) >= 0) libraries.insert(line.mid(slash));
        }
    }
    at.libraries = double(libraries.size());
}

// Starts `program` and waits for a console line containing `marker`: the
// elapsed seconds and the process's memory then.
AtFirstPaint timeToLine(const QString& program, const QProcessEnvironment& env, const QByteArray& marker)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray seen;
    AtFirstPaint at;
    while (process.waitForReadyRead(30000) || process.state() == QProcess::Running) {
        seen += process.readAllStandardOutput();
        if (seen.contains(marker)) {
            at.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            readMemory(process.processId(), at);
            break;
        }
        if (timer.elapsed() > 60000) break;
    }
    process.kill();
    process.waitForFinished(10000);
    return at;
}

QProcessEnvironment environment(const QTemporaryDir& dir)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    return env;
}

void run(benchmark::State& state, const QString& program, const QProcessEnvironment& env, const QByteArray& marker)
{
    if (!env.contains(QStringLiteral("DISPLAY"))) {
        state.SkipWithError("no X server: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        const AtFirstPaint at = timeToLine(program, env, marker);
        if (at.seconds < 0) {
            state.SkipWithError("the program never reported its first paint");
            return;
        }
        state.SetIterationTime(at.seconds);
        state.counters["rss_mb"] = at.rssMb;
        state.counters["file_mb"] = at.fileMb;
        state.counters["libraries"] = at.libraries;
    }
}

// The program as shipped: `orvo` with data/app.so beside it.
QString placeOrvo(const QTemporaryDir& dir)
{
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString program = dir.filePath(QStringLiteral("orvo"));
    QFile::copy(QStringLiteral(ORVO_BINARY), program);
    QFile::link(QStringLiteral(ORVO_MODULE), dir.filePath(QStringLiteral("data/app.so")));
    return program;
}

QString placeBareWindow(const QTemporaryDir& dir)
{
    const QString program = dir.filePath(QStringLiteral("bare_window"));
    QFile::copy(QStringLiteral(BARE_WINDOW), program);
    return program;
}

void BM_OrvoToFirstLoginPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = placeOrvo(dir);
    run(state, program, environment(dir), "Login page shown");
}

void BM_BareQtWindowToFirstPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = placeBareWindow(dir);
    run(state, program, environment(dir), "painted");
}

// 21 pairs, each `orvo` and then the bare window: the medians of each side,
// their ratio, and the ratio of the resident memory at the first paint.
void BM_StartsInTurn(benchmark::State& state)
{
    constexpr int kPairs = 21;
    QTemporaryDir ourDir;
    QTemporaryDir bareDir;
    const QString ours = placeOrvo(ourDir);
    const QString bare = placeBareWindow(bareDir);
    const QProcessEnvironment ourEnv = environment(ourDir);
    const QProcessEnvironment bareEnv = environment(bareDir);
    if (!ourEnv.contains(QStringLiteral("DISPLAY"))) {
        state.SkipWithError("no X server: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ourSeconds, bareSeconds, ourRss, bareRss;
        for (int i = 0; i < kPairs; ++i) {
            const AtFirstPaint our = timeToLine(ours, ourEnv, "Login page shown");
            const AtFirstPaint plain = timeToLine(bare, bareEnv, "painted");
            if (our.seconds < 0 || plain.seconds < 0) {
                state.SkipWithError("a program never reported its first paint");
                return;
            }
            ourSeconds.push_back(our.seconds);
            bareSeconds.push_back(plain.seconds);
            ourRss.push_back(our.rssMb);
            bareRss.push_back(plain.rssMb);
        }
        state.SetIterationTime(median(ourSeconds));
        state.counters["orvo_ms"] = median(ourSeconds) * 1000;
        state.counters["bare_ms"] = median(bareSeconds) * 1000;
        state.counters["ratio"] = median(ourSeconds) / median(bareSeconds);
        state.counters["rss_ratio"] = median(ourRss) / median(bareRss);
    }
}

// One start per repetition, so the median is that of single starts.
BENCHMARK(BM_OrvoToFirstLoginPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQtWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartsInTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
