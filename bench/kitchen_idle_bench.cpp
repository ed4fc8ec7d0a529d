// An idle kitchen board process of the real program (five open orders on the
// user's file) against a bare Qt window program, each left alone for a
// while after its first paint: CPU time (user + system) and bytes read,
// from /proc/<pid>/stat and /proc/<pid>/io. Runs under an X server:
// `xvfb-run -a bench/kitchen_idle_bench`; ORVO_IDLE_SECONDS sets the
// window (60 by default).
#include "app/data/app_database.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

struct ProcessUse {
    double cpuSeconds = 0;
    double readChars = 0;  // every read call: files, pipes, the X socket
    double readBytes = 0;  // reads that reached storage
    double readCalls = 0;
};

ProcessUse useOf(qint64 pid)
{
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // Fields after the parenthesised name; utime and stime are the 12th and 13th of them.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            use.cpuSeconds = static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong()) /
                             static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (io.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : io.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(':');
            if (parts.size() != 2) continue;
            const double value = parts[1].trimmed().toDouble();
            if (parts[0] == "rchar") use.readChars = value;
            if (parts[0] == "read_bytes") use.readBytes = value;
            if (parts[0] == "syscr") use.readCalls = value;
        }
    }
    return use;
}

int idleSeconds()
{
    const int seconds = qEnvironmentVariableIntValue("ORVO_IDLE_SECONDS");
    return seconds > 0 ? seconds : 60;
}

// Starts `program`, waits for `marker` in its output, then measures it over the idle window.
void measureIdle(benchmark::State& state, const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& env, const QString& outputPath, const QByteArray& marker)
{
    if (!env.contains(QStringLiteral("DISPLAY"))) {
        state.SkipWithError("no X server: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A file, not a pipe: nothing has to drain it while this process waits.
        process.setStandardOutputFile(outputPath);
        process.start(program, arguments);
        process.waitForStarted(30000);
        const QDeadlineTimer deadline(60000);
        bool ready = false;
        while (!ready && !deadline.hasExpired() && process.state() == QProcess::Running) {
            QFile output(outputPath);
            ready = output.open(QIODevice::ReadOnly) && output.readAll().contains(marker);
            if (!ready) QThread::msleep(50);
        }
        if (!ready) {
            state.SkipWithError("the program never reported its first paint");
            process.kill();
            process.waitForFinished(10000);
            return;
        }
        // Let start-up work settle before the window opens.
        QThread::sleep(2);
        const ProcessUse before = useOf(process.processId());
        QThread::sleep(static_cast<unsigned long>(idleSeconds()));
        const ProcessUse after = useOf(process.processId());
        process.kill();
        process.waitForFinished(10000);
        state.counters["cpu_ms"] = (after.cpuSeconds - before.cpuSeconds) * 1000;
        state.counters["rchar"] = after.readChars - before.readChars;
        state.counters["read_bytes"] = after.readBytes - before.readBytes;
        state.counters["read_calls"] = after.readCalls - before.readCalls;
        state.counters["idle_s"] = idleSeconds();
    }
}

QProcessEnvironment environment(const QTemporaryDir& dir)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LOCALAPPDATA"), dir.filePath(QStringLiteral("local")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    return env;
}

void BM_KitchenBoardIdle(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("local"));
    const QString program = dir.filePath(QStringLiteral("orvo"));
    QFile::copy(QStringLiteral(ORVO_BINARY), program);
    QFile::link(QStringLiteral(ORVO_MODULE), dir.filePath(QStringLiteral("data/app.so")));
    const QByteArray oldLocal = qgetenv("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", dir.filePath(QStringLiteral("local")).toUtf8());
    {
        auto db = orvo::AppDatabase::open(orvo::AppDatabase::pathFor(QStringLiteral("amira")));
        db->connection().exec("PRAGMA foreign_keys = OFF");
        for (int i = 0; i < 5; ++i)
            db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, preparation_status) "
                                     "VALUES (?, '', 5, 0, 5, 'new')",
                                     {1000 + i});
    }
    qputenv("LOCALAPPDATA", oldLocal);
    measureIdle(state, program, {QStringLiteral("0"), QStringLiteral("kitchen_display"), QStringLiteral("amira")},
                environment(dir), dir.filePath(QStringLiteral("output.txt")), "Kitchen display installed 5 orders");
}

void BM_BareQtWindowIdle(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("bare_window"));
    QFile::copy(QStringLiteral(BARE_WINDOW), program);
    measureIdle(state, program, {}, environment(dir), dir.filePath(QStringLiteral("output.txt")), "painted");
}

}  // namespace

BENCHMARK(BM_KitchenBoardIdle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BareQtWindowIdle)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
