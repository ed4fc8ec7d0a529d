/*
 * Runs kitchen displays as child processes and keeps them in one map keyed by user name. A launch
 * resolves the program file, looks the user up in the map, and starts and records a process only
 * when none is running. An entry leaves the map when its process finishes or when all displays are
 * closed at quit. Start failures travel as exceptions inside this code and come out as a logged
 * `false`, which lets the caller fall back to its own window.
 */
#include "app/services/kitchen/kitchen_display_launcher.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace orvo {

namespace {

// Applied up to twice per display, after the polite request and after the kill, so one that
// ignores SIGTERM can hold up closing for 3000 ms and then for up to 3000 ms more.
constexpr int kCloseWaitMs = 3000;

// The kitchen displays started by this process, by user. Each QProcess is a
// child of the application object and removes itself when its process ends.
QHash<QString, QPointer<QProcess>>& runningDisplays()
{
    static QHash<QString, QPointer<QProcess>> displays;
    return displays;
}

QString argumentText(const QStringList& args)
{
    // For the log only: JSON quoting shows where each argument ends, as in
    // ["0","kitchen_display","bar 2"].
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact));
}

QProcess* startDisplay(const QString& executable, const QStringList& args)
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Read before the fork, so that the child can compare it with its parent at that moment; an
    // orphaned child is given another parent and sees a different id. Linux ties the death signal
    // to the thread that forked, so the starting thread has to live as long as the program.
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    // The kernel sends SIGTERM when this process ends; a parent that was gone
    // before the request took hold would never send it, so the child stops.
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(0);
    });
    process->start(executable, args);
    // Blocks the calling thread until the program has started or failed, for 30 seconds at most.
    if (!process->waitForStarted(30000)) {
        // Copied out first, since the text belongs to the object deleted on the next line.
        const QString why = process->errorString();
        delete process;
        throw std::runtime_error(why.toStdString());
    }
    return process;
}

}  // namespace

QStringList KitchenDisplayLauncher::arguments()
{
    QStringList args{QStringLiteral("0"), QStringLiteral("kitchen_display")};
    if (AppDatabase::hasInstance()) {
        if (const auto user = AppDatabase::currentUsername()) args << *user;
    }
    return args;
}

bool KitchenDisplayLauncher::tryCreateKitchenDisplayWindow(const QString& program)
{
    try {
        // Follows symbolic links, and is empty when the file does not exist, which the next check
        // turns into a failure.
        const QString executable =
            QFileInfo(program.isEmpty() ? QCoreApplication::applicationFilePath() : program).canonicalFilePath();
        if (executable.isEmpty()) throw std::runtime_error("the program file cannot be resolved");
        const QStringList args = arguments();
        // The third argument is the user; with nobody signed in there are only two, and the empty
        // string becomes the map key.
        const QString user = args.value(2);
        if (runningProcessId(user)) {
            AppLogger::i(QStringLiteral("Kitchen display already running for user: ") + user);
            return true;
        }
        AppLogger::i(QStringLiteral("Launching kitchen display process: %1 with args: %2").arg(executable, argumentText(args)));
        // Each argument is handed over as it is: no shell, so a name with
        // blanks stays one argument.
        QProcess* process = startDisplay(executable, args);
        runningDisplays().insert(user, process);
        QObject::connect(process, &QProcess::finished, process, [process, user](int code, QProcess::ExitStatus) {
            AppLogger::i(QStringLiteral("Kitchen display process ended with code %1").arg(code));
            // A newer display may already hold this user's entry, so only an entry that still
            // points to this process is removed.
            if (runningDisplays().value(user) == process) runningDisplays().remove(user);
            // Deferred because the process object is still emitting its signal here.
            process->deleteLater();
        });
        // A static is initialised once, so the quit handler is connected a single time, at the
        // first successful start, however many displays follow.
        static const bool closesAtQuit = [] {
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             QCoreApplication::instance(), &KitchenDisplayLauncher::closeAll);
            return true;
        }();
        (void)closesAtQuit;
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to launch kitchen display process"), error);
        return false;
    }
}

void KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(QObject* context,
                                                                const std::function<void()>& openInWindow,
                                                                const QString& program)
{
    QPointer<QObject> guard = context;
    // Also true when a display was already running, so the fallback window opens only after a
    // failed start.
    if (tryCreateKitchenDisplayWindow(program)) return;
    if (guard && openInWindow) openInWindow();
}

std::optional<qint64> KitchenDisplayLauncher::runningProcessId(const QString& user)
{
    const QPointer<QProcess> process = runningDisplays().value(user);
    // A null pointer covers both an unknown user and a deleted process; the state test covers one
    // that has ended but whose entry is still in the map.
    if (!process || process->state() == QProcess::NotRunning) return std::nullopt;
    return process->processId();
}

void KitchenDisplayLauncher::closeAll()
{
    // Works on a copy with the map already emptied: waiting below can emit `finished`, whose
    // handler edits the map and would otherwise disturb the loop.
    const auto displays = runningDisplays();
    runningDisplays().clear();
    for (const QPointer<QProcess>& process : displays) {
        if (!process) continue;
        process->terminate();
        if (!process->waitForFinished(kCloseWaitMs)) {
            process->kill();
            process->waitForFinished(kCloseWaitMs);
        }
        // Deleting at once also cancels any deferred deletion the handler has requested.
        delete process.data();
    }
}

}  // namespace orvo
