/*
 * Builds a throwaway installation of the program in a temporary folder and runs the program from
 * it as a child process whose console text a test can wait on. environment() points the child's
 * preferences and local data into that folder, so whatever a test writes there for the start must
 * be in place before the OrvoRun is made. Console text passes from the two pipes through the
 * partial buffers into out_, and from there through output() and lines() to the waits. New text
 * arrives while a wait, pump() or waitForExit() runs.
 */
#include "tests/startup/orvo_process.h"

#include <algorithm>
#include <cstdio>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

namespace orvo::test {

OrvoInstallation::OrvoInstallation()
{
    QDir root(dir_.path());
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("local"));
    root.mkpath(QStringLiteral("config"));
    // orvo finds its data/ folder beside its own (resolved) path, so the
    // program is copied; the module may be a link.
    QFile::copy(QStringLiteral(ORVO_BINARY), program());
    QFile::link(QStringLiteral(ORVO_MODULE), QDir(dataDir()).filePath(QStringLiteral("app.so")));
    // The .xls reader's process, which the program finds beside itself.
    QFile::link(QStringLiteral(ORVO_XLS_READER), QDir(dir_.path()).filePath(QStringLiteral("orvo-xls-reader")));
}

QString OrvoInstallation::program() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("orvo"));
}

QString OrvoInstallation::dataDir() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("data"));
}

QString OrvoInstallation::localAppData() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("local"));
}

QString OrvoInstallation::configHome() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("config"));
}

void OrvoInstallation::writeDataFile(const QString& name, const QByteArray& content) const
{
    QFile file(QDir(dataDir()).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(content);
}

// Writes below configHome(), which environment() hands to the program as XDG_CONFIG_HOME; sync()
// puts the value on disk before a later run looks for it.
void OrvoInstallation::storePreference(const QString& key, const QString& value) const
{
    QSettings settings(QDir(configHome()).filePath(QStringLiteral("Orvo/orvo.ini")), QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

QString OrvoInstallation::logFiles() const
{
    QString all;
    // The iterator does not sort, so with several files the position of a line says nothing about
    // when it was written.
    QDirIterator it(localAppData(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) all += QString::fromUtf8(file.readAll());
    }
    return all;
}

QProcessEnvironment OrvoInstallation::environment() const
{
    // The test's own variables stay as the base; insert() replaces any of these three that are
    // already set there.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LOCALAPPDATA"), localAppData());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    return env;
}

OrvoRun::OrvoRun(const OrvoInstallation& installation, const QStringList& arguments)
    : OrvoRun(installation, arguments, installation.environment())
{
}

OrvoRun::OrvoRun(const OrvoInstallation& installation, const QStringList& arguments,
                 const QProcessEnvironment& environment)
{
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(installation.program(), arguments);
    process_.waitForStarted(30000);
    // Kept because QProcess reports 0 once the process is gone, while tellEnded() still has to
    // name it.
    pid_ = process_.processId();
}

OrvoRun::~OrvoRun()
{
    kill();
}

void OrvoRun::kill()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    // Waiting lets the process be gone before process_ is destroyed and, where the installation
    // was declared first, before its folder is removed.
    process_.waitForFinished(30000);
}

void OrvoRun::drain()
{
    const bool ended = process_.state() == QProcess::NotRunning;
    const auto take = [&](QByteArray& partial, const QByteArray& more) {
        partial += more;
        // While the process runs, text moves up to the last newline: in "ab\ncd" that is index 2,
        // so three bytes go to out_ and "cd" stays. Once it has ended the index is size - 1, so a
        // last line without a newline moves too. An empty buffer gives -1 either way.
        const qsizetype end = ended ? partial.size() - 1 : partial.lastIndexOf('\n');
        if (end < 0) return;
        out_ += partial.left(end + 1);
        partial.remove(0, end + 1);
    };
    // Standard output is taken first at each drain, so the order in out_ holds within a channel,
    // not between the two.
    take(partialOut_, process_.readAllStandardOutput());
    take(partialErr_, process_.readAllStandardError());
}

QString OrvoRun::output()
{
    drain();
    return QString::fromUtf8(out_);
}

QStringList OrvoRun::lines()
{
    QStringList result;
    for (const QString& line : output().split(QLatin1Char('\n'))) {
        // "[time][LEVEL] message" -> "message"; colour codes dropped.
        QString text = line;
        text.remove(QStringLiteral("\x1b[31m")).remove(QStringLiteral("\x1b[0m"));
        // In "[10:00][INFO] ready" the first "] " is at 12, so the text from 14 on, "ready", is
        // kept.
        const qsizetype end = text.indexOf(QLatin1String("] "));
        result << (text.startsWith(QLatin1Char('[')) && end > 0 ? text.mid(end + 2) : text);
    }
    return result;
}

// A wait cut short because the program is gone says how it went, with the
// lines the callers print rarely reaching that far back.
bool OrvoRun::tellEnded(const QString& awaited)
{
    std::fprintf(stderr, "orvo (pid %lld) ended (%s) while \"%s\" was awaited; its last lines:\n%s\n",
                 static_cast<long long>(pid_), qPrintable(endState()), qPrintable(awaited),
                 qPrintable(output().right(3000)));
    return false;
}

bool OrvoRun::waitForLine(const QString& line, const QString& after, int guardMs)
{
    QDeadlineTimer deadline(guardMs);
    while (true) {
        const QStringList all = lines();
        qsizetype from = 0;
        // `after` must equal a whole line, while `line` is matched as a prefix. Until `after`
        // turns up, from is -1 and nothing matches.
        if (!after.isEmpty()) from = all.indexOf(after);
        // A message matches by its start: error lines carry " | error: ..." after it.
        if (from >= 0 && std::any_of(all.begin() + from, all.end(), [&](const QString& l) { return l.startsWith(line); }))
            return true;
        // The text is looked at before the clock and the process state, so a line already there
        // counts even when the time is used up or the process is gone.
        if (deadline.hasExpired()) return false;
        if (process_.state() == QProcess::NotRunning) return tellEnded(line);
        process_.waitForReadyRead(200);
    }
}

bool OrvoRun::waitForLineCount(const QString& line, qsizetype count, int guardMs)
{
    QDeadlineTimer deadline(guardMs);
    while (true) {
        const QStringList all = lines();
        // Counts from the start of the output, not since an earlier call: to wait for one more
        // line, pass the old count plus one.
        if (std::count_if(all.begin(), all.end(), [&](const QString& l) { return l.startsWith(line); }) >= count)
            return true;
        if (deadline.hasExpired()) return false;
        if (process_.state() == QProcess::NotRunning) return tellEnded(line);
        process_.waitForReadyRead(200);
    }
}

void OrvoRun::pump(int ms)
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.waitForReadyRead(ms);
    drain();
}

int OrvoRun::waitForExit(int guardMs)
{
    if (!process_.waitForFinished(guardMs)) return -1;
    (void)output();
    // A crash gives -1, the same as a wait that ran out; endState() tells the two apart.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QString OrvoRun::endState()
{
    if (process_.state() != QProcess::NotRunning) return {};
    // A crashed process's code is the signal that ended it.
    return (process_.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit code %1") : QStringLiteral("signal %1"))
        .arg(process_.exitCode());
}

}  // namespace orvo::test
