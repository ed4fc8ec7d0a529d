/*
 * Runs the chat's SQLite work on one dedicated thread and reruns live queries when their tables
 * change. Work is queued with `post`, and the connection opens on first need in `openedDatabase`.
 * A change reported by the connection reaches `onTablesChanged`, which queues the watchers that
 * are due. The connection, the watcher map and the subscription have no lock, so once the thread
 * runs they must be touched only there.
 */
#include "chat/database/chat_database.h"

#include "chat/database/chat_schema_steps.h"
#include "chat/utils/logger.h"

#include "base/sqlite/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <stdexcept>

namespace orvo::chat {

namespace {

std::unique_ptr<sql::Connection> chatConnection(const QString& path)
{
    sql::ConnectionOptions options;
    // The set-up runs its own pragmas in its own order.
    options.walJournal = false;
    options.foreignKeys = false;
    options.synchronous = sql::Synchronous::normal;
    options.busyTimeoutMs = 5000;
    options.setup = [](sql::Connection& c) { ChatSchemaSteps::open(c); };
    return std::make_unique<sql::Connection>(path, std::move(options));
}

}  // namespace

QString ChatDatabase::filePathFor(const QString& chatFolder, const QString& userId)
{
    // The id becomes a folder name: only a UUID may.
    const QUuid uuid = QUuid::fromString(userId);
    // 36 characters leave no room for the form with braces. The path uses the parsed UUID's
    // lower-case text, so upper and lower case spellings share one folder.
    if (uuid.isNull() || userId.size() != 36) {
        throw std::invalid_argument(QStringLiteral("Not a chat user id: %1").arg(userId).toStdString());
    }
    return QDir(chatFolder).filePath(uuid.toString(QUuid::WithoutBraces) + QStringLiteral("/orvo_chat.db"));
}

ChatDatabase::ChatDatabase(QString filePath) : filePath_(std::move(filePath)), context_(new QObject)
{
    db_ = std::make_unique<ChatDatabaseBase>(chatConnection(filePath_));
    thread_.setObjectName(QStringLiteral("ChatDatabase"));
    // Qt moves only objects without a parent to another thread; tasks queued on this one then run
    // there, one after another.
    context_->moveToThread(&thread_);
    thread_.start();
}

// Waits for the worker, so it must not run on that thread itself, which would deadlock. The
// subscription goes before the connection it listens to.
ChatDatabase::~ChatDatabase()
{
    self_.reset();  // live-query handles that outlive us stop quietly
    // The connection closes on the thread that opened it, after every queued task.
    QMetaObject::invokeMethod(
        context_,
        [this] {
            changes_.reset();
            watchers_.clear();
            db_.reset();
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete context_;
}

void ChatDatabase::post(std::function<void()> task)
{
    QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

ChatDatabaseBase& ChatDatabase::openedDatabase()
{
    if (openingFailure_) std::rethrow_exception(openingFailure_);
    if (!db_->connection().isOpen()) {
        try {
            // The user's folder holds decrypted messages: the owner's only.
            const QString folder = QFileInfo(filePath_).absolutePath();
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            db_->connection().open();
        } catch (...) {
            // Kept so that later calls fail with the same error and do not try to open again.
            openingFailure_ = std::current_exception();
            throw;
        }
    }
    return *db_;
}

QFuture<void> ChatDatabase::close()
{
    // Shared because `std::function` needs a copyable callable and `QPromise` can only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    post([this, promise] {
        changes_.reset();
        watchers_.clear();
        if (db_->connection().isOpen()) db_->connection().close();
        // From here on `openedDatabase` throws this, so a task queued after sign-out cannot reopen
        // the file through it.
        openingFailure_ = std::make_exception_ptr(std::runtime_error("the chat file was closed at sign-out"));
        promise->finish();
    });
    return future;
}

QFuture<void> ChatDatabase::clearAllData()
{
    return run([](ChatDatabaseBase& db) { clearTables(db); });
}

void ChatDatabase::clearTables(ChatDatabaseBase& db)
{
    sql::Connection& c = db.connection();
    // The counts serve the log alone; if one cannot be read, the wipe still goes ahead.
    try {
        const auto count = [&c](const char* table) {
            const auto rows = c.query(std::string("SELECT COUNT(*) as count FROM ") + table);
            const sql::SqlValue* value = rows.empty() ? nullptr : rows.front().find(QStringLiteral("count"));
            return value && !value->isNull() ? value->integer() : 0;
        };
        Logger::warning(QStringLiteral("[LOCAL_DB] clearAllData() START \u2014 messages=%1 chats=%2 users=%3")
                            .arg(count("messages"))
                            .arg(count("chats"))
                            .arg(count("users")));
    } catch (const std::exception& error) {
        Logger::warning(QStringLiteral("[LOCAL_DB] clearAllData() could not read counts: ") +
                        QString::fromUtf8(error.what()));
    }
    // One transaction covers the seven deletes, so other connections do not see a half-cleared
    // file.
    sql::Transaction tx(c);
    for (const char* table :
         {"messages", "chats", "users", "user_public_keys", "status_retry_queue", "outgoing_ack_queue",
          "pending_message_queue"}) {
        c.execute(std::string("DELETE FROM ") + table);
        // A whole-table delete does not report its rows one by one.
        c.markChanged(QString::fromLatin1(table));
    }
    tx.commit();
    Logger::warning(QStringLiteral("[LOCAL_DB] clearAllData() DONE"));
}

ChatWatch ChatDatabase::addWatcher(QSet<QString> tables, std::function<void()> rerun)
{
    // Filled in on the database thread. A cancel is posted after that task, so it reads the real
    // id and not -1.
    auto id = std::make_shared<int>(-1);
    post([this, id, watcher = Watcher{std::move(tables), std::move(rerun)}]() mutable {
        *id = nextWatcherId_++;
        // The first watcher starts the subscription before its query runs. If that fails, the
        // watcher is not registered, and a later cancel finds nothing to erase.
        if (watchers_.empty()) {
            try {
                changes_ = openedDatabase().connection().subscribe(
                    [this](const QSet<QString>& changed) { onTablesChanged(changed); });
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("Live query could not start"), QString::fromUtf8(error.what()));
                return;
            }
        }
        runWatcher(watcher);
        watchers_.emplace(*id, std::move(watcher));
    });
    std::weak_ptr<ChatDatabase*> self = self_;
    return ChatWatch([self, id] {
        const auto alive = self.lock();
        if (!alive) return;
        ChatDatabase* db = *alive;
        db->post([db, id] { db->watchers_.erase(*id); });
    });
}

void ChatDatabase::onTablesChanged(const QSet<QString>& changed)
{
    QSet<QString> tables = changed;
    // The sticker cascades: a pack's stickers and their recent-use entries go with it.
    if (tables.contains(QStringLiteral("sticker_packs"))) tables.insert(QStringLiteral("stickers"));
    // Must follow the line above: a change of sticker_packs alone first adds stickers, which then
    // adds recent_stickers.
    if (tables.contains(QStringLiteral("stickers"))) tables.insert(QStringLiteral("recent_stickers"));
    // The queued task gets ids, not references, since a watcher may be cancelled before it runs;
    // the second lookup then skips it.
    std::vector<int> due;
    for (const auto& [id, watcher] : watchers_) {
        if (watcher.tables.intersects(tables)) due.push_back(id);
    }
    // After the write that announced the change has finished.
    post([this, due = std::move(due)] {
        for (int id : due) {
            const auto it = watchers_.find(id);
            if (it != watchers_.end()) runWatcher(it->second);
        }
    });
}

// Logs a standard exception and goes on, so one failing query neither stops the other watchers nor
// throws into Qt's event loop.
void ChatDatabase::runWatcher(const Watcher& watcher)
{
    try {
        watcher.rerun();
    } catch (const std::exception& error) {
        Logger::error(QStringLiteral("Live query failed"), QString::fromUtf8(error.what()));
    }
}

// Marks both tables as changed without writing a row, so that live queries over them can run
// again.
void ChatDatabase::notifyTablesChanged()
{
    (void)run([](ChatDatabaseBase& db) {
        db.connection().markChanged(QStringLiteral("messages"));
        db.connection().markChanged(QStringLiteral("chats"));
    });
}

}  // namespace orvo::chat
