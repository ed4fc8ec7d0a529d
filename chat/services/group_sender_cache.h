// The display names of group members met while group sentences were told,
// per conversation, for the texts that name members later (the group's next
// sentences when the profiles cannot be read, the notification of a
// membership change, the conversation's card of the change). In memory only,
// one for the process, any thread; the chat session forgets it when it ends,
// so nothing of one user reaches the next.
#pragma once

#include <QHash>
#include <QString>

namespace orvo::chat {

class GroupSenderCache {
public:
    using Names = QHash<QString, QString>;  // user id -> display name

    // A copy of the names remembered for the conversation; empty when none.
    [[nodiscard]] static Names get(const QString& conversationId);
    // An empty name is ignored; a newer name replaces an older one.
    static void put(const QString& conversationId, const QString& userId, const QString& name);
    // Every entry whose name is not empty, as put would.
    static void putAll(const QString& conversationId, const Names& names);
    // Forgets every name (the end of a chat session).
    static void clear();
};

}  // namespace orvo::chat
