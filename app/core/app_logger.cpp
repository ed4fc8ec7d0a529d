/*
 * Formats each log entry, replaces registered secret values with asterisks, and writes it to this
 * run's file and to standard output. The file is written under a mutex, the console after it and
 * only from a set level upwards. One process-wide state holds the open file, its path and the
 * masks; until a start succeeds, entries reach the console alone. A start picks a folder, may
 * delete earlier files, opens the new one and sets the initialized flag last. The smaller logger
 * at the end applies the same masks but sends its text through Qt's message log.
 */
#include "app/core/app_logger.h"
#include "app/core/log_file_start.h"

#include "app/core/owner_only_files.h"
#include "host/platform/platform.h"
#include "host/platform/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace orvo {

namespace {

// The mutex guards every other field. The flag turns true only once the file is open, so while it
// is true the path and folder are set too.
struct LoggerState {
    QMutex mutex;
    bool initialized = false;
    QString logFile;
    QString folder;
    // Open for the run: opening it again for each line cost the start-up
    // some 0.4 M instructions and an open and a close a line.
    QFile file;
    // Kept by source, so one source can replace its values without touching another's; the flat
    // list below is rebuilt from this on each change.
    QHash<QString, QStringList> masks;
    QStringList maskedValues;  // all sources, longest first
};

LoggerState& state()
{
    // Built on first use, so code that logs during static initialization still finds a constructed
    // mutex.
    static LoggerState instance;
    return instance;
}

const char* levelWord(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warning: return "WARN";
    case LogLevel::error: return "ERROR";
    }
    return "INFO";
}

// A new log file is the owner's only: lines may name customers and accounts.
bool openForAppending(QFile& file, const QString& path)
{
    file.setFileName(path);
    // The permissions count only when this call creates the file. Append mode means a second start
    // within the same second adds to that file instead of emptying it.
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void appendLine(QFile& file, const QString& line)
{
    QByteArray bytes = line.toUtf8();
    if (!bytes.endsWith('\n')) bytes.append('\n');
    file.write(bytes);
    // Whatever was logged before a crash is on disk.
    file.flush();
}

Q_LOGGING_CATEGORY(orvoLog, "orvo")

std::atomic<LogLevel> consoleLowest{LogLevel::info};

}  // namespace

QString AppLogger::timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Microseconds within the current second, 0 to 999999. 45678 is written as ".045" followed by
    // "678"; 45000 stays ".045", because its remainder is zero.
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    // The reentrant form, since localtime() returns one buffer shared by all threads.
    localtime_r(&seconds, &local);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
    QString text = QString::fromLatin1(buffer);
    text += QStringLiteral(".%1").arg(micros / 1000, 3, 10, QLatin1Char('0'));
    if (micros % 1000 != 0) text += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QString AppLogger::formatLine(LogLevel level, const QString& message, const QString& error, const QString& stackTrace)
{
    // One arg() call with all three texts fills the markers in a single pass, so a "%1" inside the
    // message stays as it is.
    QString line = QStringLiteral("[%1][%2] %3").arg(timestamp(), QLatin1String(levelWord(level)), message);
    if (!error.isEmpty()) line += QStringLiteral(" | error: ") + error;
    if (!stackTrace.isEmpty()) line += QLatin1Char('\n') + stackTrace;
    return line;
}

void AppLogger::maskValues(const QString& source, const QStringList& values)
{
    // A list whose values are all too short ends up empty here and so removes the source's earlier
    // set, just as an empty list does.
    QStringList kept;
    for (const QString& value : values) {
        if (value.size() >= 3) kept << value;
    }
    auto& s = state();
    QMutexLocker lock(&s.mutex);
    if (kept.isEmpty())
        s.masks.remove(source);
    else
        s.masks.insert(source, kept);
    // The order matters when values overlap: with "abcd" and "abc", longest first turns "abcd"
    // into "****", while the other order would leave "****d".
    s.maskedValues.clear();
    for (const QStringList& set : std::as_const(s.masks)) s.maskedValues << set;
    // A value that holds another is replaced whole first.
    std::sort(s.maskedValues.begin(), s.maskedValues.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString AppLogger::masked(QString text)
{
    auto& s = state();
    QMutexLocker lock(&s.mutex);
    for (const QString& value : std::as_const(s.maskedValues)) text.replace(value, QStringLiteral("****"));
    return text;
}

void AppLogger::d(const QString&) {}

void AppLogger::i(const QString& message) { log(LogLevel::info, message, {}, {}); }

void AppLogger::w(const QString& message) { log(LogLevel::warning, message, {}, {}); }

void AppLogger::e(const QString& message, const QString& error, const QString& stackTrace)
{
    log(LogLevel::error, message, error, stackTrace);
}

void AppLogger::e(const QString& message, const std::exception& error, const QString& stackTrace)
{
    log(LogLevel::error, message, QString::fromUtf8(error.what()), stackTrace);
}

void AppLogger::log(LogLevel level, const QString& message, const QString& error, const QString& stackTrace)
{
    if (level == LogLevel::debug) return;
    // Masking the finished line covers the error text and stack trace as well as the message.
    // masked() has released the mutex before writeToFile() takes it; QMutex is not recursive by
    // default, so nesting the two would deadlock.
    const QString line = masked(formatLine(level, message, error, stackTrace));
    // The file first: whatever the console showed before a crash is in the log too.
    writeToFile(line);
    // Relies on the enum running from debug up to error. Relaxed order is enough because the level
    // guards no other data.
    if (level < consoleLowest.load(std::memory_order_relaxed)) return;
    const QByteArray bytes = line.toUtf8();
    if (level == LogLevel::error)
        std::fprintf(stdout, "\x1b[31m%s\x1b[0m\n", bytes.constData());
    else
        std::fprintf(stdout, "%s\n", bytes.constData());
    std::fflush(stdout);
}

void AppLogger::writeToFile(const QString& line)
{
    auto& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.initialized || !s.file.isOpen()) return;
    appendLine(s.file, line);
}

QString AppLogger::chooseLogFolder(const QStringList& candidates)
{
    for (const QString& folder : candidates) {
        if (folder.isEmpty()) continue;
        // mkpath() also succeeds for a folder that already exists, so the writable test is what
        // rejects one this user cannot write to. Failing to tighten its mode does not rule the
        // folder out.
        if (QDir().mkpath(folder) && QFileInfo(folder).isWritable()) {
            (void)makeOwnerOnlyFolder(folder);
            return folder;
        }
    }
    return {};
}

namespace {

// Sorts the candidates newest first and deletes from index `keep` on: with 8 files and a keep of
// 5, indexes 5 to 7 go, the three oldest. The spared file is taken out before the sort, so it does
// not use up one of the kept places.
void removeOldLogFiles(const QString& folder, int keep, const QString& spared)
{
    // Exactly ".log". Picked by hand, not by a name filter: Qt matches those
    // with a regular expression, which alone loaded and compiled the
    // expression library (0.4 MB) where this ran before the first frame.
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    // Both sides are compared as absolute paths; an empty one matches no file, so nothing is
    // spared then.
    const QString sparedPath = spared.isEmpty() ? QString() : QFileInfo(spared).absoluteFilePath();
    files.removeIf([&sparedPath](const QFileInfo& file) {
        return !file.fileName().endsWith(QLatin1String(".log")) || file.absoluteFilePath() == sparedPath;
    });
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    for (qsizetype i = keep; i < files.size(); ++i) QFile::remove(files[i].absoluteFilePath());
}

void startLogFile(bool removeEarlier)
{
    auto& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.initialized) return;
    }
    const QString orvoDir = platform::orvoDataDir();
    if (!orvoDir.isEmpty()) (void)makeOwnerOnlyFolder(orvoDir);
    // In order of preference. An empty entry means that place is not available and is skipped.
    const QString folder = AppLogger::chooseLogFolder({
        orvoDir.isEmpty() ? QString() : QDir(orvoDir).filePath(QStringLiteral("logs")),
        QDir(platform::executableDir()).filePath(QStringLiteral("logs")),
        // Never a shared temporary folder: another account could own it.
        platform::privateCacheFolder(QStringLiteral("logs")),
    });
    if (folder.isEmpty()) return;

    QString stamp = AppLogger::timestamp();
    // Cut to whole seconds, with no colons because some file systems refuse them in names:
    // "T09:30:07.045" becomes "T09-30-07".
    stamp = stamp.left(stamp.indexOf(QLatin1Char('.'))).replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString file = folder + QStringLiteral("/zibbo_sync_") + stamp + QStringLiteral(".log");

    // Runs before the new file exists, so five earlier files and this run's can remain, six in
    // all.
    if (removeEarlier) AppLogger::rotateLogFiles(folder);

    QMutexLocker lock(&s.mutex);
    // A failed open leaves the flag false, so a later call tries again.
    if (!openForAppending(s.file, file)) return;
    // Written directly, since writeToFile() would lock the mutex already held here.
    appendLine(s.file, QStringLiteral("[%1] [INFO] Logger initialized - Log file: %2").arg(AppLogger::timestamp(), file));
    s.logFile = file;
    s.folder = folder;
    s.initialized = true;
}

}  // namespace

void AppLogger::rotateLogFiles(const QString& folder, int keep)
{
    removeOldLogFiles(folder, keep, {});
}

void AppLogger::initialize()
{
    startLogFile(true);
}

void initializeLogKeepingEarlierFiles()
{
    startLogFile(false);
}

void removeEarlierLogFiles()
{
    // Copied under the lock and used after it, so threads that log do not wait for the deletions.
    QString folder;
    QString current;
    {
        auto& s = state();
        QMutexLocker lock(&s.mutex);
        if (!s.initialized) return;
        folder = s.folder;
        current = s.logFile;
    }
    removeOldLogFiles(folder, 5, current);
}

bool AppLogger::isInitialized()
{
    auto& s = state();
    QMutexLocker lock(&s.mutex);
    return s.initialized;
}

QString AppLogger::currentLogFile()
{
    auto& s = state();
    QMutexLocker lock(&s.mutex);
    return s.logFile;
}

void AppLogger::resetForTesting()
{
    // The console level is not part of this state and stays as it was set.
    auto& s = state();
    QMutexLocker lock(&s.mutex);
    s.initialized = false;
    s.file.close();
    s.logFile.clear();
    s.folder.clear();
    s.masks.clear();
    s.maskedValues.clear();
}

void AppLogger::setConsoleLevelForTesting(LogLevel lowest) { consoleLowest.store(lowest, std::memory_order_relaxed); }

// The qC macros evaluate what is streamed only when the category is enabled for that level, so a
// disabled one costs no masking.
void Logger::debug(const QString& message) { qCDebug(orvoLog).noquote() << AppLogger::masked(message); }
void Logger::info(const QString& message) { qCInfo(orvoLog).noquote() << AppLogger::masked(message); }
void Logger::warning(const QString& message) { qCWarning(orvoLog).noquote() << AppLogger::masked(message); }
void Logger::error(const QString& message)
{
    // Masked once for both outputs. The direct print shows the error even where the category is
    // filtered out.
    const QString text = AppLogger::masked(message);
    qCCritical(orvoLog).noquote() << text;
    std::fprintf(stdout, "[orvo] ERROR: %s\n", text.toUtf8().constData());
}

}  // namespace orvo
