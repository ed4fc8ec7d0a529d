/*
 * Writes the chat log through one background thread and keeps the file from growing without bound.
 * LogStore::append() stamps an entry and queues it in LogWriter, whose thread takes the whole
 * queue at once, filters noise, joins the lines for one file and appends them under a file lock.
 * mutex_ guards the queue, the counters and the folder; the file handles and trim counters belong
 * to the writer thread alone. setFolder() must come first, because entries pushed without a folder
 * are dropped. Trimming cuts a file in place to its newest three quarters.
 */
#include "chat/utils/log_store.h"

#include "chat/utils/log_time.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvo::chat {

namespace {

// All that depends on the calling thread or the moment, such as worker and time, is captured
// before queueing; the writer thread could no longer find it out.
struct QueuedEntry {
    QString path;
    QString level;
    QString tag;
    QString message;
    QString worker;
    QDateTime time;
    int micros = 0;
};

// The inode and device identify the file behind fd, so openHandle() can notice that the path now
// names another one.
struct OpenFile {
    int fd = -1;
    ino_t inode = 0;
    dev_t device = 0;
};

// write() may take only part of the bytes or be interrupted by a signal, so this goes on from
// where it stopped. On failure, part of the bytes may already be in the file.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += n;
    }
    return true;
}

class LogWriter {
public:
    static LogWriter& instance() {
        // Never destroyed: entries logged from other static destructors must not
        // meet a dead writer. The queue is drained at exit instead.
        static LogWriter* writer = [] {
            auto* created = new LogWriter();
            std::atexit([] { LogWriter::instance().stop(); });
            return created;
        }();
        return *writer;
    }

    // Entries already queued keep the path they were given in push(), so a change of folder does
    // not move them.
    void setFolder(const QString& folder) {
        const std::lock_guard lock(mutex_);
        folder_ = folder;
        path_ = folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(LogStore::kFileName));
    }
    QString path() {
        const std::lock_guard lock(mutex_);
        return path_;
    }
    QString folder() {
        const std::lock_guard lock(mutex_);
        return folder_;
    }

    // Takes the entry for the current file; none while no folder is set.
    void push(QueuedEntry entry) {
        std::unique_lock lock(mutex_);
        if (stopped_ || path_.isEmpty()) {
            return;
        }
        entry.path = path_;
        // The writer only sleeps on an empty queue: one wake per batch, not per entry.
        const bool wasEmpty = queue_.empty();
        queue_.push_back(std::move(entry));
        ++queued_;
        lock.unlock();
        if (wasEmpty) {
            wake_.notify_one();
        }
    }

    // Waits only for what was queued before the call: with queued_ at 10 and handled_ at 7 it
    // returns once handled_ reaches 10, however many entries follow. It must not run on the writer
    // thread, which alone advances handled_.
    void flush() {
        std::unique_lock lock(mutex_);
        const quint64 target = queued_;
        done_.wait(lock, [&] { return handled_ >= target || stopped_; });
    }

    // An entry that slips in between flush() and stopped_ is still written, because run() returns
    // only once the queue is empty.
    void stop() {
        flush();
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    LogWriter() : thread_([this] { run(); }) {}

    void run() {
        for (;;) {
            std::deque<QueuedEntry> batch;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return !queue_.empty() || stopped_; });
                if (queue_.empty() && stopped_) {
                    return;
                }
                // Swapping empties the queue in one step, so the file work happens outside the
                // mutex and push() does not wait for the disk.
                batch.swap(queue_);
            }
            writeBatch(batch);
            {
                const std::lock_guard lock(mutex_);
                // Counts the whole batch, including noise and failed writes; otherwise flush()
                // would wait forever for entries that were dropped.
                handled_ += batch.size();
            }
            done_.notify_all();
        }
    }

    void writeBatch(const std::deque<QueuedEntry>& batch) {
        // Entries keep their order; consecutive ones for one file share one locked write.
        size_t start = 0;
        // Paths A, A, B, A give three writes: two entries to A, one to B, one to A. A run of
        // nothing but noise does not touch its file.
        while (start < batch.size()) {
            size_t end = start;
            QByteArray bytes;
            int count = 0;
            while (end < batch.size() && batch[end].path == batch[start].path) {
                const QueuedEntry& e = batch[end];
                if (!LogStore::isNoise(e.level, e.message)) {
                    bytes += LogStore::fileLine(e.time, e.micros, e.worker, e.level, e.tag, e.message).toUtf8();
                    ++count;
                }
                ++end;
            }
            if (count > 0) {
                writeLines(batch[start].path, bytes, count);
            }
            start = end;
        }
    }

    void writeLines(const QString& path, const QByteArray& bytes, int count) {
        // The first write to a path in this process creates its folder and trims what earlier runs
        // left, before a handle is cached.
        if (!initialised_.contains(path)) {
            initialised_.insert(path);
            QDir().mkpath(QFileInfo(path).absolutePath());
            LogStore::trimIfNeeded(path, QDateTime::currentDateTimeUtc());
        }
        const int fd = openHandle(path);
        if (fd < 0) {
            return;
        }
        bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (ok) {
            ok = writeAll(fd, bytes);
            // The lock must be released before trimIfNeeded() below: cutFile() opens the file
            // anew, and flock() treats that descriptor as a rival even within one process.
            if (::flock(fd, LOCK_UN) != 0) {
                ok = false;
            }
        }
        if (!ok) {
            // These lines are lost, not retried; closing makes the next write start with a fresh
            // handle and also gives up a lock that could not be released.
            closeHandle(path);
            return;
        }
        int& counter = appends_[path];
        counter += count;
        // The counter grows by whole writes, so it can overshoot: 150 plus 60 makes 210, which
        // triggers one check and restarts at 0.
        if (counter >= LogStore::kTrimEvery) {
            counter = 0;
            if (LogStore::trimIfNeeded(path, QDateTime::currentDateTimeUtc())) {
                closeHandle(path);
            }
        }
    }

    // The cached handle while it still names the file at `path`; a deleted or
    // replaced file is opened again (which creates it).
    int openHandle(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        const bool exists = ::stat(native.constData(), &st) == 0;
        auto it = files_.find(path);
        if (it != files_.end()) {
            if (exists && st.st_ino == it->second.inode && st.st_dev == it->second.device) {
                return it->second.fd;
            }
            closeHandle(path);
        }
        // O_APPEND puts each write at the current end, even after another process has shortened
        // the file. Mode 0600 keeps a new log to its owner.
        const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return -1;
        }
        // Asked of the open descriptor, because the earlier stat() found nothing if open() has
        // just created the file.
        struct stat opened {};
        ::fstat(fd, &opened);
        files_[path] = {fd, opened.st_ino, opened.st_dev};
        return fd;
    }

    void closeHandle(const QString& path) {
        auto it = files_.find(path);
        if (it != files_.end()) {
            ::close(it->second.fd);
            files_.erase(it);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<QueuedEntry> queue_;
    quint64 queued_ = 0;
    quint64 handled_ = 0;
    bool stopped_ = false;
    QString folder_;
    QString path_;
    // Writer thread only.
    std::map<QString, OpenFile> files_;
    std::map<QString, int> appends_;
    std::set<QString> initialised_;
    // Declared last because the thread starts run() during construction, when the members above
    // must already exist.
    std::thread thread_;
};

thread_local QString t_workerLabel;

}  // namespace

void LogStore::setFolder(const QString& folder) { LogWriter::instance().setFolder(folder); }

QString LogStore::folder() { return LogWriter::instance().folder(); }

QString LogStore::filePath() { return LogWriter::instance().path(); }

void LogStore::append(const QString& level, const QString& message, const QString& tag) {
    const LogMoment moment = LogMoment::now();
    LogWriter::instance().push({{}, level, tag, message, workerLabel(), moment.time, moment.micros});
}

void LogStore::flush() { LogWriter::instance().flush(); }

void LogStore::setWorkerLabel(const QString& label) { t_workerLabel = label; }

// An override is used in full, a thread name only up to 12 characters: "MessageSyncWorker" becomes
// "MessageSyncW". Setting an empty label brings the thread name back.
QString LogStore::workerLabel() {
    if (!t_workerLabel.isEmpty()) {
        return t_workerLabel;
    }
    const QString name = QThread::currentThread()->objectName();
    if (name.isEmpty() || name == QLatin1String("main")) {
        return QStringLiteral("main");
    }
    return name.left(12);
}

// The time has to stay first and in brackets, since peekOldestTimestamp() reads it from there.
QString LogStore::fileLine(const QDateTime& utc, int micros, const QString& worker, const QString& level,
                           const QString& tag, const QString& message) {
    return QLatin1Char('[') + isoUtcTime(utc, micros) + QStringLiteral("] [") + worker + QStringLiteral("] [") +
           level + QStringLiteral("] [") + tag + QStringLiteral("] ") + message + QLatin1Char('\n');
}

// Drops about a quarter: 10000 lines start at 2500, 2000 at 500. The branches differ only through
// rounding, when the count leaves 2 after division by 4. For 2 lines the result is 1, so a cut
// always removes something.
qsizetype LogStore::firstKeptLine(qsizetype lineCount) {
    const auto keep = static_cast<qsizetype>(std::llround(0.75 * static_cast<double>(lineCount)));
    if (lineCount - keep > 1000) {
        return lineCount - keep;
    }
    return static_cast<qsizetype>(std::llround(0.25 * static_cast<double>(lineCount)));
}

std::optional<QDateTime> LogStore::peekOldestTimestamp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The stamp opens the line, so a short read is enough however large the file is.
    QByteArray head = file.read(256);
    const qsizetype end = head.indexOf('\n');
    if (end >= 0) {
        head.truncate(end);
    }
    static const QRegularExpression stamp(QStringLiteral("^\\[([^\\]]+)\\]"));
    const QRegularExpressionMatch match = stamp.match(QString::fromLatin1(head));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QDateTime time = QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
    if (!time.isValid()) {
        // Six fraction digits: Qt reads at most milliseconds.
        static const QRegularExpression micros(QStringLiteral("(\\.\\d{3})\\d+"));
        time = QDateTime::fromString(match.captured(1).replace(micros, QStringLiteral("\\1")), Qt::ISODateWithMs);
    }
    return time.isValid() ? std::optional(time) : std::nullopt;
}

namespace {

// Rewrites the file with its newest lines. The read happens under the lock too:
// a line another process appends meanwhile would otherwise be cut away.
bool cutFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool cut = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            QByteArray all = file.readAll();
            file.close();
            if (all.contains('\r')) {
                // Pairs go first; otherwise each "\r\n" would turn into two line ends and add an
                // empty line.
                all.replace("\r\n", "\n").replace('\r', '\n');
            }
            // Byte offsets of each line's start; a 50 MiB file is cut without splitting it.
            std::vector<qsizetype> starts;
            for (qsizetype at = 0; at < all.size();) {
                starts.push_back(at);
                const qsizetype end = all.indexOf('\n', at);
                at = end < 0 ? all.size() : end + 1;
            }
            const auto lineCount = static_cast<qsizetype>(starts.size());
            if (lineCount >= 2) {
                QByteArray kept = all.mid(starts[static_cast<size_t>(LogStore::firstKeptLine(lineCount))]);
                if (!kept.endsWith('\n')) {
                    kept += '\n';
                }
                // Reading moved the offset, so without the seek the new text would start behind a
                // gap of zero bytes. Rewriting in place keeps the inode, so handles cached
                // elsewhere still fit the path.
                cut = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, kept);
            }
        }
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return cut;
}

}  // namespace

// An oversized file is cut without looking at its age. The cut goes by line count, so old entries
// may remain and the next check then takes another quarter.
bool LogStore::trimIfNeeded(const QString& path, const QDateTime& nowUtc) {
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : 0;
    if (size <= 0) {
        return false;
    }
    if (size <= kMaxBytes) {
        const std::optional<QDateTime> oldest = peekOldestTimestamp(path);
        // Exactly 259200 seconds is still young enough. Without a readable stamp the age is
        // unknown, and only the size can cause a cut.
        if (!oldest || oldest->secsTo(nowUtc) <= kMaxAgeSeconds) {
            return false;
        }
    }
    return cutFile(path);
}

}  // namespace orvo::chat
