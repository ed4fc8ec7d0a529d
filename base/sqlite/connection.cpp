#include "base/sqlite/connection.h"

#include "base/sqlite/sql_error.h"
#include "base/sqlite/wal_flusher.h"

#include <QFileInfo>
#include <QPromise>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace orvo::sql {

namespace {
constexpr std::size_t kMaxCachedTexts = 512;

// SQLite's own threshold for copying the write-ahead log back into the file.
constexpr int kCheckpointPages = 1000;
// A background writer's (a sync run's, an import's): its commits touch the
// same index pages again and again, and each checkpoint copies them and waits
// for the disk; copied less often, each goes back once for many commits.
constexpr int kBackgroundCheckpointPages = 8192;

// A database file, and the -wal and -shm files SQLite makes with its mode, is
// the owner's only: a new one is made at 0600 before SQLite opens it, an
// older one readable by others is narrowed.
void keepToOwner(const QByteArray& file)
{
    if (file.isEmpty() || file == ":memory:" || file.startsWith("file:")) return;
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QByteArray path = file + suffix;
        struct stat info {};
        if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            ::chmod(path.constData(), info.st_mode & S_IRWXU);
    }
}
}  // namespace

// What the connections of this process to one file share about its write
// lock: who waits for it, who writes in the background, and a signal when a
// connection lets it go, so that a waiter wakes then instead of on its next poll.
struct FileTurns {
    std::atomic<int> waitingWriters{0};
    std::atomic<int> backgroundWriters{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t releases = 0;  // guarded by mutex

    void notify(const std::function<void()>& change)
    {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

std::shared_ptr<FileTurns> turnsOf(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty()) return nullptr;
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<FileTurns>> files;
    std::lock_guard lock(mutex);
    auto& slot = files[file];
    auto turns = slot.lock();
    if (!turns) {
        turns = std::make_shared<FileTurns>();
        slot = turns;
    }
    return turns;
}

// Listeners of one connection; shared so that subscriptions may outlive it.
class ChangeNotifier {
public:
    int add(Connection::ChangeListener listener)
    {
        listeners_.emplace(++lastId_, std::move(listener));
        return lastId_;
    }
    void remove(int id) { listeners_.erase(id); }
    void publish(const QSet<QString>& tables)
    {
        // A listener may unsubscribe (itself or others) while we call them.
        std::vector<int> ids;
        ids.reserve(listeners_.size());
        for (const auto& [id, _] : listeners_) ids.push_back(id);
        for (int id : ids) {
            const auto it = listeners_.find(id);
            if (it == listeners_.end()) continue;
            const auto listener = it->second;
            try {
                listener(tables);
            } catch (const std::exception& error) {
                qWarning("Table change listener failed: %s", error.what());
            }
        }
    }

private:
    std::map<int, Connection::ChangeListener> listeners_;
    int lastId_ = 0;
};

ChangeSubscription::ChangeSubscription(std::weak_ptr<ChangeNotifier> notifier, int id)
    : notifier_(std::move(notifier)), id_(id)
{
}

ChangeSubscription::ChangeSubscription(ChangeSubscription&& other) noexcept
    : notifier_(std::move(other.notifier_)), id_(other.id_)
{
    other.id_ = 0;
}

ChangeSubscription& ChangeSubscription::operator=(ChangeSubscription&& other) noexcept
{
    if (this != &other) {
        reset();
        notifier_ = std::move(other.notifier_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

ChangeSubscription::~ChangeSubscription()
{
    reset();
}

void ChangeSubscription::reset()
{
    if (auto notifier = notifier_.lock(); notifier && id_) notifier->remove(id_);
    notifier_.reset();
    id_ = 0;
}

Connection::Connection(QString path, ConnectionOptions options)
    : path_(std::move(path)), options_(std::move(options)), notifier_(std::make_shared<ChangeNotifier>())
{
}

Connection::~Connection()
{
    close();
    flusher_.reset();  // finishes the flushes still asked for
}

void Connection::open()
{
    if (!db_) openNow();
}

sqlite3* Connection::handle()
{
    if (!db_) openNow();
    checkThread();
    return db_;
}

void Connection::checkThread() const
{
    if (owner_ != std::this_thread::get_id()) {
        throw std::logic_error("A database connection is used only on the thread that opened it");
    }
}

void Connection::openNow()
{
    // SQLite's memory statistics take one process-wide lock on every
    // allocation, so readers on workers and the UI thread queue behind each
    // other; nothing here reads them. Set before SQLite first initialises
    // (refused harmlessly if something else initialised it first).
    static std::once_flag noMemoryStatistics;
    std::call_once(noMemoryStatistics, [] { (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3* db = nullptr;
    const QByteArray file = path_.toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    keepToOwner(file);
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw SqlError(rc, rc, QStringLiteral("Cannot open database %1: %2").arg(path_, message));
    }
    db_ = db;
    owner_ = std::this_thread::get_id();
    turns_ = turnsOf(path_);
    countAsBackground(yieldsToWaitingWriters());
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_update_hook(db_, &Connection::onUpdate, this);
    sqlite3_rollback_hook(db_, &Connection::onRollback, this);
    try {
        configure();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::configure()
{
    sqlite3_busy_handler(db_, &Connection::onBusy, this);
    sqlite3_wal_hook(db_, &Connection::onWalCommit, this);
    const bool flushesApart = options_.flushOffThread && options_.walJournal;
    if (flushesApart && !flusher_) flusher_ = std::make_unique<WalFlusher>(path_);
    applySynchronous();
    exec("PRAGMA foreign_keys = OFF");
    if (options_.setup) options_.setup(*this);
    if (options_.walJournal) useWalJournal();
    if (options_.foreignKeys) exec("PRAGMA foreign_keys = ON");
}

bool Connection::flushesAfterLock() const
{
    return yieldsToWaitingWriters() && !flusher_ && options_.walJournal && options_.synchronous == Synchronous::full;
}

void Connection::applySynchronous()
{
    // A background writer with durable commits flushes its log itself, once
    // the write lock is let go (onWalCommit): a writer waiting for the lock
    // (the UI thread) does not wait for the disk as well.
    static const char* const syncPragmas[] = {"PRAGMA synchronous = OFF", "PRAGMA synchronous = NORMAL",
                                              "PRAGMA synchronous = FULL"};
    const bool afterLock = flushesAfterLock();
    exec(syncPragmas[int(flusher_ || afterLock ? Synchronous::normal : options_.synchronous)]);
    if (afterLock && !logFile_) logFile_ = std::make_unique<WalLogFile>(path_);
    flushesAfterLock_ = afterLock;
}

void Connection::useWalJournal()
{
    const auto isWal = [](const std::optional<SqlValue>& mode) {
        return mode && mode->type() == SqlValue::Type::text &&
               mode->text().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    };
    if (isWal(queryValue("PRAGMA journal_mode"))) return;
    // Switching needs the file to itself and SQLite does not wait for that on
    // its own: another process opening the same new file may hold it briefly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.busyTimeoutMs);
    for (;;) {
        try {
            const auto mode = queryValue("PRAGMA journal_mode = WAL");
            if (!isWal(mode)) {
                qWarning("Database %s stays in journal mode %s", qUtf8Printable(path_),
                         qUtf8Printable(mode ? mode->toDebugString() : QString()));
            }
            return;
        } catch (const SqlError& error) {
            if (!error.isBusy() || std::chrono::steady_clock::now() >= deadline) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Connection::close()
{
    byText_.clear();
    byKey_.clear();
    pending_.clear();
    lastChanged_.clear();
    endBusyWait();
    countAsBackground(false);
    turns_.reset();
    if (flusher_) flusher_->closeCheckpointHandle();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

std::unique_ptr<Statement> Connection::compile(std::string_view sql)
{
    sqlite3* db = handle();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) throwError(rc, sql);
    if (!stmt) throw SqlError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("Empty statement"));
    return std::make_unique<Statement>(*this, stmt);
}

StatementHandle Connection::lease(std::unique_ptr<Statement>& slot, std::string_view sql)
{
    if (!slot) slot = compile(sql);
    // Already on loan (a nested use of the same SQL): a one-off copy.
    if (slot->inUse_) return StatementHandle(compile(sql).release(), true);
    return StatementHandle(slot.get(), false);
}

StatementHandle Connection::prepare(std::string_view sql)
{
    (void)handle();  // opens the file on first use
    auto it = byText_.find(std::string(sql));
    if (it == byText_.end()) {
        // Statements are written by code, so the texts are few; this only
        // guards against a caller that builds values into its SQL.
        if (byText_.size() >= kMaxCachedTexts) {
            std::erase_if(byText_, [](const auto& entry) { return !entry.second || !entry.second->inUse_; });
        }
        it = byText_.emplace(std::string(sql), nullptr).first;
    }
    return lease(it->second, sql);
}

StatementHandle Connection::prepare(const StatementKey& key, const std::function<std::string()>& build)
{
    (void)handle();  // opens the file on first use
    auto it = byKey_.find(key);
    if (it != byKey_.end() && it->second && !it->second->inUse_) return StatementHandle(it->second.get(), false);
    const std::string sql = build();
    if (it == byKey_.end()) it = byKey_.emplace(key, nullptr).first;
    return lease(it->second, sql);
}

void Connection::exec(std::string_view sql)
{
    sqlite3* db = handle();
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error);
    endBusyWait();
    sqlite3_free(error);
    const bool ended = sqlite3_get_autocommit(db) != 0;
    if (ended) noteLockReleased();
    if (rc != SQLITE_OK) {
        if (ended) endFailedWrite();
        throwError(rc, sql);
    }
    if (ended) publishChanges();
}

int Connection::execute(std::string_view sql, const Args& args)
{
    auto statement = prepare(sql);
    statement->bindAll(args);
    return statement->run();
}

std::vector<ResultRow> Connection::query(std::string_view sql, const Args& args)
{
    auto statement = prepare(sql);
    statement->bindAll(args);
    std::vector<ResultRow> rows;
    // Read once per query: a result's names and their look-up table were most
    // of the cost of reading a row.
    const auto columns = ResultRow::columnsOf(*statement);
    while (statement->step()) rows.push_back(ResultRow::fromStatement(*statement, columns));
    return rows;
}

std::optional<SqlValue> Connection::queryValue(std::string_view sql, const Args& args)
{
    auto statement = prepare(sql);
    statement->bindAll(args);
    if (!statement->step()) return std::nullopt;
    return statement->columnValue(0);
}

qint64 Connection::lastInsertRowId()
{
    return sqlite3_last_insert_rowid(handle());
}

int Connection::userVersion()
{
    return int(queryValue("PRAGMA user_version")->integer());
}

void Connection::setUserVersion(int version)
{
    exec("PRAGMA user_version = " + std::to_string(version));
}

qint64 Connection::dataVersion()
{
    return queryValue("PRAGMA data_version")->integer();
}

bool Connection::inTransaction()
{
    return sqlite3_get_autocommit(handle()) == 0;
}

ChangeSubscription Connection::subscribe(ChangeListener listener)
{
    return ChangeSubscription(notifier_, notifier_->add(std::move(listener)));
}

void Connection::markChanged(const QString& table)
{
    pending_.insert(table);
    if (db_ && sqlite3_get_autocommit(db_)) publishChanges();
}

QString Connection::errorMessage() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
}

void Connection::throwError(int rc, std::string_view sql) const
{
    const int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
    QString message = errorMessage();
    if (message.isEmpty()) message = QString::fromUtf8(sqlite3_errstr(rc));
    if (!flushFailure_.isEmpty()) {
        message += QStringLiteral(": ") + flushFailure_;
        flushFailure_.clear();
    }
    throw SqlError(rc & 0xff, extended,
                   QStringLiteral("%1 (code %2) in: %3").arg(message).arg(extended).arg(QString::fromUtf8(sql.data(), qsizetype(sql.size()))));
}

void Connection::onUpdate(void* self, int, const char*, const char* table, sqlite3_int64)
{
    static_cast<Connection*>(self)->noteChange(table);
}

int Connection::onBusy(void* self, int attempt)
{
    // SQLite's own handler sleeps up to 100 ms between tries, long enough for a
    // writer of short transactions in another process to take the lock again
    // and again. Trying every few hundred microseconds keeps the wait short,
    // and a connection of this process letting the lock go wakes us at once.
    auto* c = static_cast<Connection*>(self);
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (attempt == 0) {
        c->busySinceNs_ = now;
        if (c->turns_ && !c->countedAsWaiting_) {
            c->countedAsWaiting_ = true;
            c->turns_->waitingWriters.fetch_add(1);
            std::lock_guard lock(c->turns_->mutex);
            c->seenReleases_ = c->turns_->releases;
        }
    }
    if (now - c->busySinceNs_ >= qint64(c->options_.busyTimeoutMs) * 1'000'000) {
        c->endBusyWait();
        return 0;
    }
    const auto poll = std::chrono::microseconds(attempt < 20 ? 100 : 500);
    if (!c->turns_) {
        std::this_thread::sleep_for(poll);
        return 1;
    }
    FileTurns& turns = *c->turns_;
    std::unique_lock lock(turns.mutex);
    turns.changed.wait_for(lock, poll, [&] { return turns.releases != c->seenReleases_; });
    c->seenReleases_ = turns.releases;
    return 1;
}

int Connection::onWalCommit(void* self, sqlite3*, const char*, int pages)
{
    // Called after a commit, the write lock already let go.
    auto* c = static_cast<Connection*>(self);
    if (c->flusher_) c->flusher_->requestFlush();
    if (c->flushesAfterLock_) {
        c->noteLockReleased();
        // The commit is not reported done before its log is on the disk; a
        // refused flush fails the commit's statement (the data stays written).
        try {
            if (c->beforeLogFlush_) c->beforeLogFlush_();
            c->logFile_->flush();
        } catch (const std::exception& error) {
            c->flushFailure_ = QString::fromUtf8(error.what());
            return SQLITE_IOERR_FSYNC;
        }
    }
    if (!c->yieldsToWaitingWriters() && c->backgroundWriters() > 0) return SQLITE_OK;
    if (pages < (c->yieldsToWaitingWriters() ? kBackgroundCheckpointPages : kCheckpointPages)) return SQLITE_OK;
    // A checkpoint waits for the disk twice: never on the committing thread
    // when its commits are flushed apart (the UI thread's).
    if (c->flusher_) c->flusher_->requestCheckpoint();
    else c->checkpointPassive();
    return SQLITE_OK;
}

QFuture<void> Connection::whenDurable() const
{
    if (!flusher_) {  // durable at its commit
        QPromise<void> done;
        done.start();
        done.finish();
        return done.future();
    }
    return flusher_->whenFlushed(flusher_->lastTicket());
}

void Connection::checkpointPassive()
{
    // Passive: copies what no reader still needs and never waits for a lock, so writers go on meanwhile.
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void Connection::endFailedWrite()
{
    // A commit whose log the disk refused to flush is still in the file.
    if (flushFailure_.isEmpty()) discardChanges();
    else publishChanges();
}

void Connection::endBusyWait()
{
    if (!countedAsWaiting_) return;
    countedAsWaiting_ = false;
    if (turns_) turns_->notify([this] { turns_->waitingWriters.fetch_sub(1); });
}

void Connection::noteLockReleased()
{
    if (!turns_ || turns_->waitingWriters.load(std::memory_order_relaxed) == 0) return;
    turns_->notify([this] { ++turns_->releases; });
}

int Connection::waitingWriters() const
{
    return turns_ ? turns_->waitingWriters.load() : 0;
}

int Connection::backgroundWriters() const
{
    return turns_ ? turns_->backgroundWriters.load() : 0;
}

void Connection::countAsBackground(bool counted)
{
    if (counted == countedAsBackground_ || !turns_) return;
    countedAsBackground_ = counted;
    turns_->backgroundWriters.fetch_add(counted ? 1 : -1);
}

void Connection::setYieldsToWaitingWriters(bool yields, std::chrono::milliseconds bound)
{
    const bool was = yieldsToWaitingWriters();
    yieldBound_ = yields ? bound : std::chrono::milliseconds(0);
    countAsBackground(yieldsToWaitingWriters());
    if (db_ && owner_ == std::this_thread::get_id() && was != yieldsToWaitingWriters()) applySynchronous();
    // What it wrote is copied back now, on its thread, not by the next commit of the UI thread.
    if (was && !yieldsToWaitingWriters() && db_ && owner_ == std::this_thread::get_id() && sqlite3_get_autocommit(db_))
        checkpointPassive();
}

void Connection::letWaitingWritersIn()
{
    if (!turns_ || yieldBound_.count() <= 0 || countedAsWaiting_) return;
    if (turns_->waitingWriters.load() <= 0) return;
    // The waiter is done waiting once its statement ran; it says so when it is.
    std::unique_lock lock(turns_->mutex);
    turns_->changed.wait_for(lock, yieldBound_, [this] { return turns_->waitingWriters.load() <= 0; });
}

void Connection::onRollback(void* self)
{
    static_cast<Connection*>(self)->discardChanges();
}

void Connection::noteChange(const char* table)
{
    // Row by row during bulk writes: only a change of table costs anything.
    if (std::strcmp(lastChanged_.c_str(), table) == 0) return;
    lastChanged_ = table;
    pending_.insert(QString::fromUtf8(table));
}

void Connection::publishChanges()
{
    lastChanged_.clear();
    if (pending_.isEmpty()) return;
    const QSet<QString> tables = std::exchange(pending_, {});
    notifier_->publish(tables);
}

void Connection::discardChanges()
{
    pending_.clear();
    lastChanged_.clear();
}

}  // namespace orvo::sql
