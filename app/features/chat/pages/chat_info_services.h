// What the screens around a conversation ask of the running chat: the local
// records they show (a person, a chat, a message, the starred list), the
// block flag, a group's members on the backend with removal, renaming and leaving, the
// report to support and clearing the conversation from this device. The
// program's implementation forwards to the chat session; tests give a fake.
// UI thread; results come back as futures the screens guard.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/tables/chats_tables.h"
#include "chat/database/tables/messages_tables.h"
#include "chat/database/tables/users_tables.h"
#include "chat/services/chat_clearing.h"
#include "chat/services/report_submission.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace orvo {

class ChatInfoServices {
public:
    virtual ~ChatInfoServices() = default;

    // The user signed in to the backend; none when nobody is.
    [[nodiscard]] virtual std::optional<QString> currentUserId() const = 0;
    [[nodiscard]] virtual QFuture<std::optional<chat::User>> user(const QString& userId) = 0;
    // The local flag only: nothing is sent, nobody is told.
    [[nodiscard]] virtual QFuture<void> setUserBlocked(const QString& userId, bool blocked) = 0;
    [[nodiscard]] virtual QFuture<std::optional<chat::Chat>> chat(const QString& chatId) = 0;
    // The backend's active members, in its order.
    [[nodiscard]] virtual QFuture<QStringList> activeMembers(const QString& chatId) = 0;
    // Fail with the refusal's text.
    [[nodiscard]] virtual QFuture<void> removeMember(const QString& chatId, const QString& memberId) = 0;
    [[nodiscard]] virtual QFuture<void> leaveGroup(const QString& chatId) = 0;
    // An admin's new name for the group; fails with the refusal's text.
    [[nodiscard]] virtual QFuture<void> renameGroup(const QString& chatId, const QString& name) = 0;
    [[nodiscard]] virtual QFuture<std::optional<chat::Message>> message(const QString& messageId) = 0;
    // The message now and again after every change of messages announced on
    // this device's chat file, on the thread of `context`.
    [[nodiscard]] virtual chat::ChatWatch watchMessage(const QString& messageId, QObject* context,
                                                       std::function<void(const std::optional<chat::Message>&)> onRow) = 0;
    // Starred and not deleted, oldest first, again after every change of messages.
    [[nodiscard]] virtual chat::ChatWatch watchStarred(const QString& chatId, QObject* context,
                                                       std::function<void(const std::vector<chat::Message>&)> onList,
                                                       std::function<void(const QString& error)> onError) = 0;
    [[nodiscard]] virtual QFuture<std::optional<QString>> avatarPath(const QString& userId, bool refetch) = 0;
    // A group's picture at its http(s) address, cached under the chat's id; none when it cannot be had.
    [[nodiscard]] virtual QFuture<std::optional<QString>> groupPicture(const QString& chatId, const QString& url,
                                                                       bool refetch) = 0;
    // Fails with the reason the report did not reach support.
    [[nodiscard]] virtual QFuture<void> submitReport(const chat::ReportRequest& request) = 0;
    [[nodiscard]] virtual QFuture<chat::ChatClearResult> clearChat(const QString& chatId) = 0;
};

}  // namespace orvo
