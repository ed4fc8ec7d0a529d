// The one builder of new local chat rows: every path that creates a chat row
// starts from these defaults, so settings, counters and permissions of a new
// chat never differ by the path that made it. Any thread.
#pragma once

#include "chat/database/tables/chats_tables.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::chat {

class NewChatRow {
public:
    static constexpr int kNameLimit = 100;
    static inline const QString kUnknownPeer = QStringLiteral("unknown");
    static inline const QString kDefaultGroupName = QStringLiteral("Group");

    // id, type and member list with the defaults of every new chat; admin_ids "[]".
    [[nodiscard]] static ChatsCompanion defaults(const QString& id, const QString& type, const QStringList& memberIds);
    [[nodiscard]] static ChatsCompanion direct(const QString& id, const QString& peerId);
    // A direct chat whose peer is not known yet.
    [[nodiscard]] static ChatsCompanion placeholder(const QString& id);
    // `name` none: no name written; longer names are cut to the column's limit.
    [[nodiscard]] static ChatsCompanion group(const QString& id, const std::optional<QString>& name,
                                              const std::optional<QString>& avatarUrl, const QStringList& memberIds,
                                              const QStringList& adminIds = {});
    // A server name cut so the chat row accepts it.
    [[nodiscard]] static QString fitName(const QString& name);
};

}  // namespace orvo::chat
