#include "chat/database/chat_queries.h"

#include "chat/database/chat_time_text.h"
#include "chat/database/message_preview.h"
#include "chat/database/tables/social_tables.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>
#include <variant>

namespace orvo::chat {

namespace {

// Ordered by the instant, not the text: the stored forms ("...Z",
// "... +02:00", CURRENT_TIMESTAMP) do not sort together as text.
const QString kChatListSelect = QStringLiteral(
    "WHERE \"is_archived\" = 0 ORDER BY \"is_pinned\" DESC, "
    "julianday(COALESCE(\"last_message_at\", \"created_at\")) DESC, COALESCE(\"last_message_at\", \"created_at\") DESC");

using ChatListOutcome = std::variant<std::vector<Chat>, QString>;

template <typename Row>
std::optional<Row> atMostOne(std::vector<Row> rows, const QString& what)
{
    if (rows.size() > 1) throw std::runtime_error(what.toStdString());
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

QString nowText()
{
    return ChatTimeText::write(sql::DateTime::currentDateTime());
}

// A chat name holds at most 100 characters (the integrity check refuses more):
// a longer group name from the server is kept cut, never half a surrogate pair.
QString fittedName(const QString& name)
{
    constexpr qsizetype kLimit = 100;
    if (name.size() <= kLimit) return name;
    return name.left(name.at(kLimit - 1).isHighSurrogate() ? kLimit - 1 : kLimit);
}

}  // namespace

QString ChatQueries::idListText(const QStringList& ids)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
}

QFuture<std::optional<Chat>> ChatQueries::getChatById(const QString& chatId)
{
    return database_.run([chatId](ChatDatabaseBase& db) { return db.chats().findByKey(chatId); });
}

QFuture<std::vector<Chat>> ChatQueries::getAllChats()
{
    return database_.run(
        [](ChatDatabaseBase& db) { return db.chats().select(QStringLiteral("WHERE \"is_archived\" = 0")); });
}

ChatWatch ChatQueries::watchAllChats(QObject* context, ListReceiver onList, ErrorReceiver onError)
{
    return database_.watch(
        {QStringLiteral("chats")},
        [](ChatDatabaseBase& db) -> ChatListOutcome {
            try {
                return db.chats().select(kChatListSelect);
            } catch (const std::exception& error) {
                return QString::fromUtf8(error.what());
            }
        },
        context,
        [onList = std::move(onList), onError = std::move(onError)](const ChatListOutcome& outcome) {
            if (const auto* rows = std::get_if<std::vector<Chat>>(&outcome)) {
                onList(*rows);
            } else if (onError) {
                onError(std::get<QString>(outcome));
            }
        });
}

QFuture<std::optional<Chat>> ChatQueries::getDirectChatWithUser(const QString& userId)
{
    return database_.run([userId](ChatDatabaseBase& db) {
        return atMostOne(db.chats().select(QStringLiteral(
                                               "WHERE \"type\" = 'direct' AND \"participant_id\" = ? LIMIT 2"),
                                           {userId}),
                         QStringLiteral("More than one direct chat with user %1").arg(userId));
    });
}

QFuture<std::vector<Chat>> ChatQueries::getDirectChatsWithPlaceholderPeer()
{
    return database_.run([](ChatDatabaseBase& db) {
        return db.chats().select(
            QStringLiteral("WHERE \"type\" = 'direct' AND (\"participant_id\" = 'unknown' OR \"participant_id\" IS "
                           "NULL OR \"participant_ids\" = '[]')"));
    });
}

QFuture<QString> ChatQueries::createChat(const ChatsCompanion& chat)
{
    return database_.run([chat](ChatDatabaseBase& db) {
        db.chats().upsert(chat);
        return chat.id.value();
    });
}

QFuture<void> ChatQueries::updateChatLastMessage(const QString& chatId, const std::optional<QString>& messageId,
                                                 const std::optional<QString>& text,
                                                 const std::optional<QString>& senderId,
                                                 const std::optional<sql::DateTime>& time,
                                                 const std::optional<QString>& status)
{
    return database_.run([=](ChatDatabaseBase& db) { writeLastMessage(db, chatId, messageId, text, senderId, time, status); });
}

void ChatQueries::writeLastMessage(ChatDatabaseBase& db, const QString& chatId, const std::optional<QString>& messageId,
                                   const std::optional<QString>& text, const std::optional<QString>& senderId,
                                   const std::optional<sql::DateTime>& time, const std::optional<QString>& status)
{
    ChatsCompanion change;
    change.lastMessageId = messageId;
    // Over the column's 200 the check would refuse the write and, in an insert's
    // transaction, the message with it: a text reaction or sentence is cut here too.
    change.lastMessageText = MessagePreview::cut(text, MessagePreview::chatLimit);
    change.lastMessageSenderId = senderId;
    change.lastMessageAt = time;
    if (status) change.lastMessageStatus = status;
    change.updatedAt = sql::DateTime::currentDateTime();
    (void)db.chats().update(change, QStringLiteral("\"id\" = ?"), {chatId});
}

QFuture<void> ChatQueries::markChatAsRead(const QString& chatId)
{
    return database_.run([chatId](ChatDatabaseBase& db) { markReadOn(db, chatId); });
}

void ChatQueries::markReadOn(ChatDatabaseBase& db, const QString& chatId)
{
    Logger::info(QStringLiteral("DATABASE: markChatAsRead called for chat: ") + chatId);
    // One statement: a count raised meanwhile cannot slip between a read and the write.
    const QString now = nowText();
    const int rows = db.connection().execute(
        "UPDATE \"chats\" SET \"unread_count\" = 0, \"last_opened_at\" = ?, "
        "\"updated_at\" = CASE WHEN \"unread_count\" > 0 THEN ? ELSE \"updated_at\" END WHERE \"id\" = ?",
        {now, now, chatId});
    Logger::info(QStringLiteral("DATABASE: Updated %1 rows - unread count set to 0 for chat: %2").arg(rows).arg(chatId));
}

QFuture<void> ChatQueries::incrementUnreadCount(const QString& chatId)
{
    return database_.run([chatId](ChatDatabaseBase& db) { incrementUnreadOn(db, chatId); });
}

void ChatQueries::incrementUnreadOn(ChatDatabaseBase& db, const QString& chatId, int by)
{
    (void)db.connection().execute("UPDATE chats SET unread_count = unread_count + ?, updated_at = ? WHERE id = ?",
                                  {by, nowText(), chatId});
}

QFuture<void> ChatQueries::updateChatName(const QString& chatId, const QString& name)
{
    ChatsCompanion change;
    change.name = std::optional<QString>(fittedName(name));
    return updateChat(chatId, std::move(change));
}

QFuture<void> ChatQueries::updateChatAvatarUrl(const QString& chatId, const std::optional<QString>& avatarUrl)
{
    ChatsCompanion change;
    change.avatarUrl = avatarUrl;
    return updateChat(chatId, std::move(change));
}

QFuture<void> ChatQueries::updateGroupParticipantIds(const QString& chatId, const QStringList& userIds)
{
    ChatsCompanion change;
    change.participantIds = idListText(userIds);
    return updateChat(chatId, std::move(change));
}

QFuture<void> ChatQueries::updateGroupAdminIds(const QString& chatId, const QStringList& userIds)
{
    ChatsCompanion change;
    change.adminIds = idListText(userIds);
    return updateChat(chatId, std::move(change));
}

QFuture<void> ChatQueries::updateChatParticipant(const QString& chatId, const QString& userId)
{
    ChatsCompanion change;
    change.participantId = std::optional<QString>(userId);
    change.participantIds = idListText({userId});
    return updateChat(chatId, std::move(change));
}

QFuture<void> ChatQueries::rewriteChatAsGroup(const QString& chatId, const QString& name, const QStringList& memberIds,
                                              const QStringList& adminIds)
{
    ChatsCompanion change;
    change.type = QStringLiteral("group");
    change.name = std::optional<QString>(fittedName(name));
    change.participantIds = idListText(memberIds);
    change.adminIds = idListText(adminIds);
    return updateChat(chatId, std::move(change));
}

QFuture<void> ChatQueries::updateChat(const QString& chatId, ChatsCompanion change)
{
    return database_.run([chatId, change = std::move(change)](ChatDatabaseBase& db) mutable {
        change.updatedAt = sql::DateTime::currentDateTime();
        (void)db.chats().update(change, QStringLiteral("\"id\" = ?"), {chatId});
    });
}

QFuture<void> ChatQueries::deleteChatById(const QString& chatId)
{
    return database_.run([chatId](ChatDatabaseBase& db) { (void)db.chats().deleteByKey(chatId); });
}

QFuture<void> ChatQueries::upsertUser(const UsersCompanion& user)
{
    return database_.run([user](ChatDatabaseBase& db) { db.users().upsert(user); });
}

QFuture<std::optional<User>> ChatQueries::getUserById(const QString& userId)
{
    return database_.run([userId](ChatDatabaseBase& db) { return db.users().findByKey(userId); });
}

QFuture<std::optional<User>> ChatQueries::getCurrentUser()
{
    return database_.run([](ChatDatabaseBase& db) {
        return atMostOne(db.users().select(QStringLiteral("WHERE \"is_current_user\" = 1 LIMIT 2")),
                         QStringLiteral("More than one current user"));
    });
}

QFuture<std::vector<User>> ChatQueries::getUsersByIds(const QStringList& userIds)
{
    if (userIds.isEmpty()) return QtFuture::makeReadyFuture(std::vector<User>());
    QStringList unique = userIds;
    unique.removeDuplicates();
    // One bound JSON array: one statement text for any number of ids.
    return database_.run([ids = idListText(unique)](ChatDatabaseBase& db) {
        return db.users().select(QStringLiteral("WHERE \"id\" IN (SELECT value FROM json_each(?))"), {ids});
    });
}

QFuture<void> ChatQueries::deleteGroupInvite(const QString& conversationId, const QString& inviteeUserId)
{
    return database_.run([conversationId, inviteeUserId](ChatDatabaseBase& db) {
        (void)db.groupInvites().deleteByKey(conversationId, inviteeUserId);
    });
}

}  // namespace orvo::chat
