// One SQLite connection: opened lazily at its first statement, configured
// once (busy time-out, WAL journal, durable commits, foreign keys), with a
// cache of prepared statements and the change notifications of watch queries.
// One connection per thread: it is used only on the thread that opened it.
#pragma once

#include "base/sqlite/column_mask.h"
#include "base/sqlite/result_row.h"
#include "base/sqlite/sql_value.h"
#include "base/sqlite/statement.h"

#include <QFuture>
#include <QSet>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace orvo::sql {

class ChangeNotifier;
class WalFlusher;
class WalLogFile;
struct FileTurns;

enum class Synchronous { off, normal, full };

struct ConnectionOptions {
    int busyTimeoutMs = 5000;
    bool walJournal = true;
    // FULL: a committed transaction survives a power cut, also in WAL mode.
    Synchronous synchronous = Synchronous::full;
    // Commits with synchronous = NORMAL and flushes the log on a thread of its
    // own after each commit (WAL journal only): the committing thread does not
    // wait for the disk, and whenDurable() says when a commit survives a power cut.
    bool flushOffThread = false;
    // Enforce REFERENCES once setup has run (setup itself runs with them off).
    bool foreignKeys = true;
    // Runs once after the file is opened and before any other use: version
    // checks, creation. A throw closes the file and fails the triggering call;
    // the next call tries again.
    std::function<void(class Connection&)> setup;
};

// Key of a statement built by code (a table, a kind of write, the columns written).
struct StatementKey {
    const void* owner = nullptr;
    int kind = 0;
    ColumnMask mask;
    bool operator==(const StatementKey&) const = default;
};

// Unsubscribes when destroyed; safe to outlive the connection.
class ChangeSubscription {
public:
    ChangeSubscription() = default;
    ChangeSubscription(std::weak_ptr<ChangeNotifier> notifier, int id);
    ChangeSubscription(ChangeSubscription&& other) noexcept;
    ChangeSubscription& operator=(ChangeSubscription&& other) noexcept;
    ~ChangeSubscription();
    void reset();

private:
    std::weak_ptr<ChangeNotifier> notifier_;
    int id_ = 0;
};

class Connection {
public:
    using ChangeListener = std::function<void(const QSet<QString>& tables)>;

    explicit Connection(QString path, ConnectionOptions options = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] bool isOpen() const { return db_ != nullptr; }
    // Opens now instead of at the first statement.
    void open();
    // Finalizes every statement and closes the file; a later statement reopens it.
    void close();
    [[nodiscard]] sqlite3* handle();

    // A statement for this SQL text, prepared once and cached.
    [[nodiscard]] StatementHandle prepare(std::string_view sql);
    [[nodiscard]] StatementHandle prepare(const char* sql) { return prepare(std::string_view(sql)); }
    [[nodiscard]] StatementHandle prepare(const QString& sql) { return prepare(sql.toStdString()); }
    // A statement built by code, cached under `key`; `build` gives its SQL on first use.
    [[nodiscard]] StatementHandle prepare(const StatementKey& key, const std::function<std::string()>& build);

    // Runs one or more statements without parameters or results.
    void exec(std::string_view sql);
    // Runs one statement with bound arguments; returns the rows changed.
    int execute(std::string_view sql, const Args& args = {});
    // All result rows of one statement.
    [[nodiscard]] std::vector<ResultRow> query(std::string_view sql, const Args& args = {});
    // The first column of the first row, or nullopt without a row.
    [[nodiscard]] std::optional<SqlValue> queryValue(std::string_view sql, const Args& args = {});

    [[nodiscard]] qint64 lastInsertRowId();
    [[nodiscard]] int userVersion();
    void setUserVersion(int version);
    // Changes when another connection commits; cheap enough to poll.
    [[nodiscard]] qint64 dataVersion();
    [[nodiscard]] bool inTransaction();

    // Called once per committed write with the tables it touched; never for a rollback.
    [[nodiscard]] ChangeSubscription subscribe(ChangeListener listener);
    // For writes SQLite does not report row by row (e.g. a schema change).
    void markChanged(const QString& table);

    // A background writer (a sync run, an import) of short transactions lets a
    // writer of this process that waits for the same file's write lock in
    // before each transaction it begins, for at most `bound` each time; without
    // this it takes the lock again microseconds after each commit, and the
    // waiter (the UI thread) polls past the gap for as long as it keeps writing.
    // While one works on a file, it also copies the write-ahead log back into
    // the file (the checkpoint) for every connection of this process, between
    // its transactions, and once more when it stops: the other connections'
    // commits (the UI thread's) never do that work while it runs. With durable
    // commits, its log is flushed after each commit has let the lock go.
    void setYieldsToWaitingWriters(bool yields, std::chrono::milliseconds bound = std::chrono::milliseconds(50));
    [[nodiscard]] bool yieldsToWaitingWriters() const { return yieldBound_.count() > 0; }
    // Waits (bounded) while another connection of this process waits for this
    // file's write lock; wakes as soon as that writer got its turn.
    void letWaitingWritersIn();
    // How many connections of this process wait for this file's write lock now.
    [[nodiscard]] int waitingWriters() const;
    // How many connections of this process work on this file as background writers now.
    [[nodiscard]] int backgroundWriters() const;

    // Finishes once this connection's last commit is on the disk; at once
    // when commits are durable as they return (no flushOffThread).
    [[nodiscard]] QFuture<void> whenDurable() const;
    // The log's flusher with flushOffThread, else null.
    [[nodiscard]] WalFlusher* walFlusher() const { return flusher_.get(); }
    // Tests: runs just before a background writer flushes its log after a commit.
    void setBeforeLogFlushForTesting(std::function<void()> hook) { beforeLogFlush_ = std::move(hook); }

    [[nodiscard]] QString errorMessage() const;
    [[noreturn]] void throwError(int rc, std::string_view sql) const;

private:
    friend class Statement;
    friend class Transaction;
    friend class Savepoint;

    struct KeyHash {
        std::size_t operator()(const StatementKey& k) const
        {
            return std::hash<const void*>()(k.owner) ^ (std::size_t(k.kind) << 7) ^ k.mask.hash();
        }
    };

    void openNow();
    void configure();
    void useWalJournal();
    [[nodiscard]] bool flushesAfterLock() const;
    void applySynchronous();
    void checkThread() const;
    [[nodiscard]] StatementHandle lease(std::unique_ptr<Statement>& slot, std::string_view sql);
    [[nodiscard]] std::unique_ptr<Statement> compile(std::string_view sql);
    static void onUpdate(void* self, int op, const char* database, const char* table, sqlite3_int64 rowid);
    static void onRollback(void* self);
    static int onBusy(void* self, int attempt);
    static int onWalCommit(void* self, sqlite3* db, const char* database, int pages);
    void endBusyWait();
    void endFailedWrite();
    void noteLockReleased();
    void countAsBackground(bool counted);
    void checkpointPassive();
    void noteChange(const char* table);
    void publishChanges();
    void discardChanges();

    QString path_;
    ConnectionOptions options_;
    sqlite3* db_ = nullptr;
    std::thread::id owner_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> byText_;
    std::unordered_map<StatementKey, std::unique_ptr<Statement>, KeyHash> byKey_;
    std::shared_ptr<ChangeNotifier> notifier_;
    QSet<QString> pending_;
    std::string lastChanged_;
    int savepointCounter_ = 0;
    qint64 busySinceNs_ = 0;
    // Who of this process waits for or writes in the background to the file (shared by its connections).
    std::shared_ptr<FileTurns> turns_;
    bool countedAsWaiting_ = false;
    bool countedAsBackground_ = false;
    std::uint64_t seenReleases_ = 0;
    std::chrono::milliseconds yieldBound_{0};
    std::unique_ptr<WalFlusher> flusher_;
    std::unique_ptr<WalLogFile> logFile_;  // a background writer's log, flushed after its commits
    bool flushesAfterLock_ = false;        // commits with synchronous = NORMAL and flushes logFile_ itself
    std::function<void()> beforeLogFlush_;
    mutable QString flushFailure_;  // why the last commit's flush was refused, for its error
};

}  // namespace orvo::sql
