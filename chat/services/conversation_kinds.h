// Whether a conversation is a group, and who the other party of a direct one
// is: the local chat answers "group" at once, otherwise the server decides
// (definite answers cached per conversation until forgotten; a conversation
// the server does not know is no group this time and is asked again next
// time). Lives on its caller's thread; answers come there.
#pragma once

#include "backend/client/rest_query.h"
#include "chat/services/incoming_message_ports.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace orvo::chat {

class ConversationKinds {
public:
    // The local chat's type, none when there is no chat (or it could not be read).
    using LocalType = std::function<void(const QString& conversationId, std::function<void(std::optional<QString>)> done)>;
    using Query = decltype(IncomingMessagePorts::query);

    ConversationKinds(LocalType localType, Query query, QObject* context);

    void _isGroupConversation(const QString& conversationId, std::function<void(bool)> done);
    void invalidateGroupConversationCache(const QString& conversationId) { cache_.remove(conversationId); }
    // The first member in the server's order who is not `userId`; none when there is none.
    void _getRecipientFromConversation(const QString& conversationId, const QString& userId,
                                       std::function<void(std::optional<QString>)> done);

    // The server's members of a conversation, and the first of them who is not `userId`.
    [[nodiscard]] static backend::RestQuery participantsQuery(const QString& conversationId);
    [[nodiscard]] static std::optional<QString> firstOtherMember(const QJsonArray& rows, const QString& userId);

private:
    LocalType localType_;
    Query query_;
    QObject* context_;
    QHash<QString, bool> cache_;
};

}  // namespace orvo::chat
