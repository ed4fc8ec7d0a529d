// The application's diagnostic log: console always, and once initialize()
// has run, one file per start in the "logs" folder of the program's local
// data. Static and thread-safe: any thread may log. Debug entries are dropped.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace orvo {

enum class LogLevel { debug, info, warning, error };

class AppLogger {
public:
    static void d(const QString& message);
    static void i(const QString& message);
    static void w(const QString& message);
    static void e(const QString& message, const QString& error = {}, const QString& stackTrace = {});
    static void e(const QString& message, const std::exception& error, const QString& stackTrace = {});

    // Chooses the folder, removes all but the five newest earlier log files and
    // starts the file of this run. Never fails: on any failure the logger stays
    // console-only. A second call does nothing.
    static void initialize();

    [[nodiscard]] static bool isInitialized();
    [[nodiscard]] static QString currentLogFile();

    // The formatted line (without console colour), as written to console and file.
    [[nodiscard]] static QString formatLine(LogLevel level, const QString& message, const QString& error,
                                            const QString& stackTrace);
    // Local ISO-8601 time with milliseconds, and microseconds only when non-zero.
    [[nodiscard]] static QString timestamp();

    // The first of `candidates` (empty ones skipped) that exists or can be made.
    [[nodiscard]] static QString chooseLogFolder(const QStringList& candidates);
    // Keeps the `keep` newest ".log" files of `folder` by modification time.
    static void rotateLogFiles(const QString& folder, int keep = 5);

    // Values that never reach a line, console or file: each occurrence is
    // written as "****". `source` names the set ("environment", "account");
    // a later call for the same source replaces it, an empty list removes it.
    // Values shorter than three characters are not masked (they would mask
    // ordinary words).
    static void maskValues(const QString& source, const QStringList& values);
    // `text` with every masked value replaced.
    [[nodiscard]] static QString masked(QString text);

    // Tests only: back to the console-only state.
    static void resetForTesting();
    // Tests only: entries below `lowest` reach the file but not the console,
    // so a test's long set-up does not bury its failure in the console.
    static void setConsoleLevelForTesting(LogLevel lowest);

private:
    static void log(LogLevel level, const QString& message, const QString& error, const QString& stackTrace);
    static void writeToFile(const QString& line);
};

// The small logger of the chat screens: Qt's message log under "orvo" only.
class Logger {
public:
    static void debug(const QString& message);
    static void info(const QString& message);
    static void warning(const QString& message);
    static void error(const QString& message);
};

}  // namespace orvo
