// What acting on messages asks of the running chat: reactions, stars, the
// local deletion, forwarding, the search in a conversation, the directory's
// names of reactors, and the forward sheet's sources. The program's
// implementation forwards to the chat session; tests give a fake. Results
// come back as futures that the screen guards.
#pragma once

#include "app/features/chat/pages/forward_sheet.h"

#include "chat/database/tables/messages_tables.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class MessageActionServices {
public:
    virtual ~MessageActionServices() = default;
    // Adds the user's reaction, replaces their other one, or takes it back.
    [[nodiscard]] virtual QFuture<bool> toggleReaction(const QString& messageId, const QString& emoji) = 0;
    [[nodiscard]] virtual QFuture<void> setMessageStarred(const QString& messageId, bool starred) = 0;
    // This device only: the row, its own media files, the chat's preview.
    [[nodiscard]] virtual QFuture<void> hardDeleteMessage(const QString& messageId) = 0;
    // Per chat, in the order given: true when its copy went.
    [[nodiscard]] virtual QFuture<QList<QPair<QString, bool>>> forwardMessage(const chat::Message& message,
                                                                            const QStringList& chatIds,
                                                                            const std::optional<QString>& caption) = 0;
    // A literal search of the conversation's texts and file names, newest first.
    [[nodiscard]] virtual QFuture<std::vector<chat::Message>> searchMessages(const QString& query,
                                                                           const QString& chatId) = 0;
    // The directory's names of these users, in one request; missing ones are left out.
    [[nodiscard]] virtual QFuture<QHash<QString, QString>> displayNames(const QStringList& userIds) = 0;
    [[nodiscard]] virtual ForwardSheetServices& forwardSheet() = 0;
};

}  // namespace orvo
