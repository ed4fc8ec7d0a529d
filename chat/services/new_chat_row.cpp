/*
 * Builds the rows for new chats without writing them. defaults fills in what the kinds share, and
 * direct, placeholder and group start from it and then set their own peer, name or admins, so a
 * new shared column default belongs there.
 */
#include "chat/services/new_chat_row.h"

#include "chat/database/chat_queries.h"

namespace orvo::chat {

ChatsCompanion NewChatRow::defaults(const QString& id, const QString& type, const QStringList& memberIds)
{
    ChatsCompanion row = ChatsCompanion::insert(id, type, ChatQueries::idListText(memberIds), QStringLiteral("{}"),
                                                QStringLiteral("[]"), QStringLiteral("{}"));
    row.unreadCount = qint64(0);
    row.isPinned = false;
    row.isArchived = false;
    row.isMuted = false;
    row.typingIndicatorsEnabled = true;
    row.readReceiptsEnabled = true;
    // Read once, so both times are identical in a new row.
    const sql::DateTime now = sql::DateTime::currentDateTime();
    row.createdAt = now;
    row.updatedAt = now;
    row.isPublic = false;
    row.maxParticipants = qint64(256);
    return row;
}

ChatsCompanion NewChatRow::direct(const QString& id, const QString& peerId)
{
    ChatsCompanion row = defaults(id, QStringLiteral("direct"), {peerId});
    row.participantId = std::optional<QString>(peerId);
    return row;
}

ChatsCompanion NewChatRow::placeholder(const QString& id)
{
    // No peer is known yet: the member list stays empty and kUnknownPeer stands in as participant.
    ChatsCompanion row = defaults(id, QStringLiteral("direct"), {});
    row.participantId = std::optional<QString>(kUnknownPeer);
    return row;
}

ChatsCompanion NewChatRow::group(const QString& id, const std::optional<QString>& name,
                                 const std::optional<QString>& avatarUrl, const QStringList& memberIds,
                                 const QStringList& adminIds)
{
    ChatsCompanion row = defaults(id, QStringLiteral("group"), memberIds);
    // Set to null explicitly, since a group has no single peer.
    row.participantId = std::optional<QString>();
    if (name) row.name = std::optional<QString>(fitName(*name));
    if (avatarUrl) row.avatarUrl = avatarUrl;
    // An empty list leaves the value from defaults.
    if (!adminIds.isEmpty()) row.adminIds = ChatQueries::idListText(adminIds);
    return row;
}

QString NewChatRow::fitName(const QString& name)
{
    // Counts UTF-16 units, so an emoji can use two of the limit.
    return name.size() <= kNameLimit ? name : name.left(kNameLimit);
}

}  // namespace orvo::chat
