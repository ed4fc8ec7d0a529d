#include "chat/database/message_queries.h"

#include "base/workers/worker_pool.h"
#include "chat/database/chat_time_text.h"
#include "chat/database/tables/chats_tables.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>

namespace orvo::chat {

namespace {

// Date-times are stored in several text forms ("...Z", "... +02:00", SQLite's
// CURRENT_TIMESTAMP), which do not sort as text: order by the instant, and
// by the text only among equal instants.
const QString kMessageOrder = QStringLiteral(
    "ORDER BY \"sequence_number\" DESC, julianday(\"created_at\") DESC, \"created_at\" DESC, \"id\" DESC");
const QString kChatMessagesWhere = QStringLiteral("WHERE \"conversation_id\" = ? AND \"is_deleted\" = 0 ");

// The whole conversation's SELECT with its columns named in table order, so the
// generated row reader can read them by position.
const std::string& conversationSql()
{
    static const std::string sql = [] {
        std::string columns;
        for (const sql::ColumnInfo& column : MessagesTable::info().columns) {
            columns += (columns.empty() ? "\"" : ", \"") + std::string(column.name) + "\"";
        }
        return "SELECT " + columns + " FROM \"messages\" " + (kChatMessagesWhere + kMessageOrder).toStdString();
    }();
    return sql;
}

using MessageList = std::shared_ptr<const std::vector<Message>>;
using MessageListOutcome = std::variant<MessageList, QString>;

// A whole conversation is thousands of rows: freeing them on the UI thread
// would cost each delivery milliseconds there, so the last owner hands them
// to a pool thread when it is the UI thread.
MessageList offUiThread(std::vector<Message>* rows)
{
    return MessageList(rows, [](const std::vector<Message>* list) {
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            orvo::workerPool()->start([list] { delete list; });
        } else {
            delete list;
        }
    });
}

}  // namespace

QFuture<std::vector<Message>> MessageQueries::getMessagesForChat(const QString& chatId, int limit, int offset)
{
    return database_.run([chatId, limit, offset](ChatDatabaseBase& db) {
        // The sort carries row ids only; the page's 50 whole rows are read after it.
        return db.messages().select(QStringLiteral("WHERE rowid IN (SELECT rowid FROM \"messages\" ") +
                                        kChatMessagesWhere + kMessageOrder + QStringLiteral(" LIMIT ? OFFSET ?) ") +
                                        kMessageOrder,
                                    {chatId, qint64(limit), qint64(offset)});
    });
}

ChatWatch MessageQueries::watchMessagesForChat(const QString& chatId, QObject* context, ListReceiver onList,
                                               ErrorReceiver onError)
{
    // Sized by the last delivery, so a re-read does not move its rows while it grows.
    auto lastSize = std::make_shared<std::atomic<std::size_t>>(0);
    return database_.watch(
        {QStringLiteral("messages")},
        [chatId, lastSize](ChatDatabaseBase& db) -> MessageListOutcome {
            try {
                auto rows = std::make_unique<std::vector<Message>>();
                rows->reserve(lastSize->load() + 16);
                auto statement = db.connection().prepare(conversationSql());
                statement->bindAll({chatId});
                while (statement->step()) rows->push_back(MessagesTable::readRow(*statement, 0));
                lastSize->store(rows->size());
                return offUiThread(rows.release());
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        },
        context,
        [onList = std::move(onList), onError = std::move(onError)](const MessageListOutcome& outcome) {
            if (const auto* rows = std::get_if<MessageList>(&outcome)) {
                onList(**rows);
            } else if (onError) {
                onError(std::get<QString>(outcome));
            }
        });
}

namespace {

using ChangesOutcome = std::variant<std::shared_ptr<MessageChanges>, QString>;

// The columns an open window shows, the ones its change test compares.
constexpr std::array<const char*, 16> kShownColumns = {
    "status", "reactions", "is_deleted", "content", "media_path", "video_thumbnail_path", "download_progress",
    "download_status", "upload_progress", "upload_status", "voice_local_max_position_ms", "voice_local_fully_played",
    "is_starred", "is_edited", "edited_at", "original_content"};

// Their positions in the conversation's SELECT (table order).
const std::vector<int>& shownColumnPositions()
{
    static const std::vector<int> positions = [] {
        std::vector<int> found;
        const auto& columns = MessagesTable::info().columns;
        for (const char* name : kShownColumns) {
            const auto at = std::find_if(columns.begin(), columns.end(),
                                         [name](const sql::ColumnInfo& c) { return std::strcmp(c.name, name) == 0; });
            if (at == columns.end()) throw std::logic_error(std::string("messages has no column ") + name);
            found.push_back(int(at - columns.begin()));
        }
        return found;
    }();
    return positions;
}

// Appends a column's stored value, kind first, so NULL, "" and 0 all differ.
// Each kind is read by its own accessor: no conversion, so the row reader
// still sees the stored kind afterwards.
void appendStored(std::string& out, const sql::Statement& statement, int column)
{
    const int kind = statement.columnType(column);
    out.push_back(char(kind));
    const auto appendBytes = [&out](const void* data, std::size_t size) {
        out.append(static_cast<const char*>(data), size);
    };
    if (kind == SQLITE_INTEGER) {
        const qint64 value = statement.columnInt64(column);
        appendBytes(&value, sizeof value);
    } else if (kind == SQLITE_FLOAT) {
        const double value = statement.columnDouble(column);
        appendBytes(&value, sizeof value);
    } else if (kind != SQLITE_NULL) {
        const QByteArrayView bytes = kind == SQLITE_TEXT ? statement.columnUtf8(column) : statement.columnBytes(column);
        const auto size = quint32(bytes.size());
        appendBytes(&size, sizeof size);
        appendBytes(bytes.data(), std::size_t(bytes.size()));
    }
}

// What the watch delivered last, kept on the database's worker only: per row
// its id and the stored bytes of the shown columns, no whole messages. A
// re-read compares those bytes in place and reads whole rows only for new and
// changed ones, so an unchanged row of 10,000 costs no allocation at all.
class DeliveredRows {
public:
    [[nodiscard]] MessageChanges reread(sql::Statement& statement)
    {
        MessageChanges changes;
        changes.whole = !any_;
        ++round_;
        while (statement.step()) {
            shown_.clear();
            for (int column : shownColumnPositions()) appendStored(shown_, statement, column);
            const QByteArrayView id = statement.columnUtf8(0);  // the table's first column
            auto at = byId_.find(QByteArray::fromRawData(id.data(), id.size()));
            if (at == byId_.end()) {
                at = byId_.insert(id.toByteArray(), {});
            } else if (!changes.whole && at->shown == QByteArrayView(shown_.data(), qsizetype(shown_.size()))) {
                at->round = round_;
                continue;
            }
            changes.rows.push_back(MessagesTable::readRow(statement, 0));  // first: it may throw
            at->shown = QByteArray(shown_.data(), qsizetype(shown_.size()));
            at->round = round_;
        }
        for (auto it = byId_.begin(); it != byId_.end();) {
            if (it->round == round_) {
                ++it;
                continue;
            }
            if (!changes.whole) changes.removedIds << QString::fromUtf8(it.key());
            it = byId_.erase(it);
        }
        any_ = true;
        return changes;
    }

private:
    struct Row {
        QByteArray shown;
        quint32 round = 0;
    };
    QHash<QByteArray, Row> byId_;
    std::string shown_;  // the row being compared, its buffer reused
    quint32 round_ = 0;
    bool any_ = false;
};

}  // namespace

ChatWatch MessageQueries::watchMessageChangesForChat(const QString& chatId, QObject* context, ChangeReceiver onChanges,
                                                     ErrorReceiver onError)
{
    auto last = std::make_shared<DeliveredRows>();
    return database_.watch(
        {QStringLiteral("messages")},
        [chatId, last](ChatDatabaseBase& db) -> ChangesOutcome {
            try {
                auto statement = db.connection().prepare(conversationSql());
                statement->bindAll({chatId});
                auto changes = std::make_unique<MessageChanges>(last->reread(*statement));
                // Freed off the UI thread: a whole list is thousands of rows.
                return std::shared_ptr<MessageChanges>(changes.release(), [](const MessageChanges* done) {
                    const QCoreApplication* app = QCoreApplication::instance();
                    if (app && QThread::currentThread() == app->thread() && done->rows.size() > 64)
                        orvo::workerPool()->start([done] { delete done; });
                    else
                        delete done;
                });
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        },
        context,
        [onChanges = std::move(onChanges), onError = std::move(onError)](const ChangesOutcome& outcome) {
            if (const auto* changes = std::get_if<std::shared_ptr<MessageChanges>>(&outcome)) {
                onChanges(**changes);
            } else if (onError) {
                onError(std::get<QString>(outcome));
            }
        });
}

QFuture<std::optional<Message>> MessageQueries::getMessageById(const QString& messageId)
{
    return database_.run([messageId](ChatDatabaseBase& db) { return db.messages().findByKey(messageId); });
}

QFuture<QString> MessageQueries::sendMessage(const MessagesCompanion& message)
{
    return database_.run([message](ChatDatabaseBase& db) {
        db.messages().insert(message);
        return message.id.value();
    });
}

QFuture<void> MessageQueries::updateMessageStatus(const QString& messageId, const QString& status,
                                                  const std::optional<sql::DateTime>& statusTime)
{
    return database_.run([messageId, status, statusTime](ChatDatabaseBase& db) {
        writeStatus(db, messageId, status, statusTime);
    });
}

void MessageQueries::writeStatus(ChatDatabaseBase& db, const QString& messageId, const QString& status,
                                 const std::optional<sql::DateTime>& statusTime)
{
    MessagesCompanion change;
    change.status = status;
    change.updatedAt = sql::DateTime::currentDateTime();
    if (statusTime && status == QLatin1String("delivered")) change.deliveredAt = statusTime;
    if (statusTime && status == QLatin1String("read")) change.readAt = statusTime;
    db.messages().update(change, QStringLiteral("\"id\" = ?"), {messageId});

    const std::optional<Message> message = db.messages().findByKey(messageId);
    if (!message) return;
    // The condition sits in the UPDATE itself, so a newer last message that
    // lands in between keeps its own status.
    ChatsCompanion mirror;
    mirror.lastMessageStatus = std::optional<QString>(status);
    mirror.updatedAt = sql::DateTime::currentDateTime();
    db.chats().update(mirror, QStringLiteral("\"id\" = ? AND \"last_message_id\" = ?"),
                      {message->conversationId, messageId});
}

QFuture<std::vector<Message>> MessageQueries::searchMessages(const QString& query, const std::optional<QString>& chatId)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return QtFuture::makeReadyFuture(std::vector<Message>());
    // A literal search: the query's own "%", "_" and "\\" match only themselves.
    QString escaped = trimmed;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return database_.run([pattern = QLatin1Char('%') + escaped + QLatin1Char('%'), chatId](ChatDatabaseBase& db) {
        QString where = QStringLiteral(
            "WHERE \"is_deleted\" = 0 AND \"type\" != 'reaction' "
            "AND (\"content\" LIKE ? ESCAPE '\\' OR \"original_filename\" LIKE ? ESCAPE '\\') ");
        sql::Args args{pattern, pattern};
        if (chatId) {
            where += QStringLiteral("AND \"conversation_id\" = ? ");
            args.emplace_back(*chatId);
        }
        return db.messages().select(where + kMessageOrder + QStringLiteral(" LIMIT %1").arg(searchLimit), args);
    });
}

}  // namespace orvo::chat
