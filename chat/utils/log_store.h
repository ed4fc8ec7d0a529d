#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::chat {

// The chat log file "orvo_app_logs.txt" in the folder the app hands the chat.
// Callers only queue their entry: one writer thread per process appends it,
// under the OS lock of the file tried once (a line meeting a lock held by
// another process is dropped rather than waited for), and checks the file's
// size and age every 200 written entries.
class LogStore {
public:
    static constexpr const char* kFileName = "orvo_app_logs.txt";
    static constexpr qint64 kMaxBytes = 52428800;
    static constexpr qint64 kMaxAgeSeconds = 259200;
    static constexpr int kTrimEvery = 200;

    // The folder of the chat log; empty turns file logging off (the default).
    static void setFolder(const QString& folder);
    [[nodiscard]] static QString folder();
    [[nodiscard]] static QString filePath();

    // Queues one entry; `level` is "DEBUG", "INFO", "WARN" or "ERROR". Never waits for the disk.
    static void append(const QString& level, const QString& message, const QString& tag);
    // Waits until every entry queued so far is written or dropped.
    static void flush();

    // The label this thread's entries carry; a set override wins over the thread's name.
    static void setWorkerLabel(const QString& label);
    [[nodiscard]] static QString workerLabel();

    [[nodiscard]] static bool isNoise(const QString& level, const QString& message);
    [[nodiscard]] static const QStringList& noisePatterns();

    // One file line, ended by "\n".
    [[nodiscard]] static QString fileLine(const QDateTime& utc, int micros, const QString& worker,
                                          const QString& level, const QString& tag, const QString& message);

    // Cuts the file to its newest lines when it is over 50 MiB or its first entry is over
    // three days old. Reads and rewrites under the file's OS lock, so no other process's
    // line is lost between the two. Returns whether the file was cut.
    static bool trimIfNeeded(const QString& path, const QDateTime& nowUtc);
    [[nodiscard]] static std::optional<QDateTime> peekOldestTimestamp(const QString& path);
    // The number of the first line a trim keeps of `lineCount` lines.
    [[nodiscard]] static qsizetype firstKeptLine(qsizetype lineCount);
};

}  // namespace orvo::chat
