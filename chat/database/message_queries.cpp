#include "chat/database/message_queries.h"

#include "chat/database/chat_time_text.h"
#include "chat/database/tables/chats_tables.h"

#include <variant>

namespace orvo::chat {

namespace {

// Date-times are stored in several text forms ("...Z", "... +02:00", SQLite's
// CURRENT_TIMESTAMP), which do not sort as text: order by the instant, and
// by the text only among equal instants.
const QString kMessageOrder = QStringLiteral(
    "ORDER BY \"sequence_number\" DESC, julianday(\"created_at\") DESC, \"created_at\" DESC");
const QString kChatMessagesWhere = QStringLiteral("WHERE \"conversation_id\" = ? AND \"is_deleted\" = 0 ");

using MessageListOutcome = std::variant<std::vector<Message>, QString>;

}  // namespace

QFuture<std::vector<Message>> MessageQueries::getMessagesForChat(const QString& chatId, int limit, int offset)
{
    return database_.run([chatId, limit, offset](ChatDatabaseBase& db) {
        return db.messages().select(kChatMessagesWhere + kMessageOrder + QStringLiteral(" LIMIT ? OFFSET ?"),
                                    {chatId, qint64(limit), qint64(offset)});
    });
}

ChatWatch MessageQueries::watchMessagesForChat(const QString& chatId, QObject* context, ListReceiver onList,
                                               ErrorReceiver onError)
{
    return database_.watch(
        {QStringLiteral("messages")},
        [chatId](ChatDatabaseBase& db) -> MessageListOutcome {
            try {
                return db.messages().select(kChatMessagesWhere + kMessageOrder, {chatId});
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        },
        context,
        [onList = std::move(onList), onError = std::move(onError)](const MessageListOutcome& outcome) {
            if (const auto* rows = std::get_if<std::vector<Message>>(&outcome)) {
                onList(*rows);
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
    });
}

QFuture<std::vector<Message>> MessageQueries::searchMessages(const QString& query, const std::optional<QString>& chatId)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) return QtFuture::makeReadyFuture(std::vector<Message>());
    return database_.run([pattern = QLatin1Char('%') + trimmed + QLatin1Char('%'), chatId](ChatDatabaseBase& db) {
        QString where = QStringLiteral(
            "WHERE \"is_deleted\" = 0 AND \"type\" != 'reaction' AND (\"content\" LIKE ? OR \"original_filename\" LIKE ?) ");
        sql::Args args{pattern, pattern};
        if (chatId) {
            where += QStringLiteral("AND \"conversation_id\" = ? ");
            args.emplace_back(*chatId);
        }
        return db.messages().select(where + kMessageOrder + QStringLiteral(" LIMIT %1").arg(searchLimit), args);
    });
}

}  // namespace orvo::chat
