// Start-up to the first painted login route of `orvo`, against a bare Qt
// window program started the same way (a new process, until the line that
// says it painted). Runs under an X server: `xvfb-run -a bench/startup_bench`
// (the offscreen platform does not paint the first frame the same way).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Starts `program` and waits for a console line containing `marker`;
// the elapsed seconds, or a negative value when it never came.
double timeToLine(const QString& program, const QProcessEnvironment& env, const QByteArray& marker)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray seen;
    double elapsed = -1;
    while (process.waitForReadyRead(30000) || process.state() == QProcess::Running) {
        seen += process.readAllStandardOutput();
        if (seen.contains(marker)) {
            elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            break;
        }
        if (timer.elapsed() > 60000) break;
    }
    process.kill();
    process.waitForFinished(10000);
    return elapsed;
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
        const double seconds = timeToLine(program, env, marker);
        if (seconds < 0) {
            state.SkipWithError("the program never reported its first paint");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_OrvoToFirstLoginPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    const QString program = dir.filePath(QStringLiteral("orvo"));
    QFile::copy(QStringLiteral(ORVO_BINARY), program);
    QFile::link(QStringLiteral(ORVO_MODULE), dir.filePath(QStringLiteral("data/app.so")));
    run(state, program, environment(dir), "Login page shown");
}

void BM_BareQtWindowToFirstPaint(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bare_window"));
    QFile::copy(QStringLiteral(BARE_WINDOW), program);
    run(state, program, environment(dir), "painted");
}

// One start per repetition, so the median is that of single starts.
BENCHMARK(BM_OrvoToFirstLoginPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareQtWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(21)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
