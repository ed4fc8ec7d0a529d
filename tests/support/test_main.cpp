#include "base/workers/worker_pool.h"
// gtest main for every test executable: a QApplication exists for all tests
// (offscreen unless the environment names another platform).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr char kTempRootVariable[] = "ORVO_TEST_TEMP_ROOT";
// In each root: the process id of the program it belongs to.
constexpr char kOwnerFile[] = ".test-root-owner";

// Roots of test programs that never got to remove their own (a crash, a kill
// at a time-out): the program a root names is gone. A live one is kept.
void removeAbandonedRoots(const QDir& temp)
{
#ifdef Q_OS_LINUX
    for (const QFileInfo& entry : temp.entryInfoList({QStringLiteral("*-??????")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile owner(QDir(entry.filePath()).filePath(QLatin1String(kOwnerFile)));
        if (!owner.open(QIODevice::ReadOnly)) continue;
        bool ok = false;
        const qint64 pid = owner.readAll().trimmed().toLongLong(&ok);
        owner.close();
        if (!ok || pid <= 0 || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) continue;
        QDir(entry.filePath()).removeRecursively();
    }
#else
    Q_UNUSED(temp);
#endif
}

// Every temporary folder of the run goes under one folder of this process,
// removed when the run ends: a suite-wide fixture kept alive to the exit (its
// folders are never destroyed), a child process killed by its test or a
// program the test started all write under TMPDIR, which points there. A test
// program started by a test keeps its parent's folder rather than nesting.
// The roots of programs that died before removing theirs go first.
std::unique_ptr<QTemporaryDir> makeTempRoot(const char* program)
{
    if (!qEnvironmentVariableIsEmpty(kTempRootVariable)) return nullptr;
    const QDir temp(QDir::tempPath());
    removeAbandonedRoots(temp);
    auto root = std::make_unique<QTemporaryDir>(
        temp.filePath(QFileInfo(QString::fromLocal8Bit(program)).fileName() + QStringLiteral("-XXXXXX")));
    if (!root->isValid()) return nullptr;
    QFile owner(root->filePath(QLatin1String(kOwnerFile)));
    if (owner.open(QIODevice::WriteOnly)) owner.write(QByteArray::number(QCoreApplication::applicationPid()));
    qputenv("TMPDIR", QFile::encodeName(root->path()));
    qputenv(kTempRootVariable, QFile::encodeName(root->path()));
    return root;
}

// Preferences a test writes without its own store stay in the run's root:
// in the user's folder, parallel shards of one program shared one file, read
// each other's keys and waited on its lock (it grew past 250 KB). A test
// program started by a test shares its parent's, as it shares its root.
void keepPreferencesInTheRunsRoot()
{
    const QString root = qEnvironmentVariable(kTempRootVariable);
    if (root.isEmpty()) return;
    const QString folder = QDir(root).filePath(QStringLiteral("preferences"));
    QDir().mkpath(folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

}  // namespace

int main(int argc, char** argv)
{
    // A line at a time: what a test printed before a time-out killed it
    // reaches the log rather than dying in the buffer.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before the application object: made first, removed last.
    const std::unique_ptr<QTemporaryDir> tempRoot = makeTempRoot(argc > 0 ? argv[0] : "tests");
    keepPreferencesInTheRunsRoot();
    QApplication app(argc, argv);
    // A test that starts this program again names its one test with a filter;
    // the shard it runs in must not shard that child away.
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--gtest_filter=", 15) == 0) {
            qunsetenv("GTEST_TOTAL_SHARDS");
            qunsetenv("GTEST_SHARD_INDEX");
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Workers still running a test's remote call (the program's pool, or the
    // global one a test ran its own work on) finish before the process
    // ends, so nothing they hold is cut off by the exit handlers. Answers they
    // queued for the application object run while it still exists: dropped
    // with it, a chained continuation would run against a destroyed context.
    // A worker that never ends (a test left it blocked) fails the program
    // here by name, rather than as a runner's time-out ten minutes later.
    constexpr int kWorkersBudgetMs = 120000;
    for (int round = 0; round < 3; ++round) {
        if (!orvo::workerPool()->waitForDone(kWorkersBudgetMs) || !QThreadPool::globalInstance()->waitForDone(kWorkersBudgetMs)) {
            std::fprintf(stderr, "A worker was still running %d s after the tests ended: a test left it blocked.\n",
                         kWorkersBudgetMs / 1000);
            std::fflush(stderr);
            tempRoot->remove();
            std::_Exit(result != 0 ? result : 1);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return result;
}
