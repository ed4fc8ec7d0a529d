// The screens around a conversation through the running chat session: the
// records from its chat file, the block flag there, a group's members,
// removal and leaving through the sending side's data service (which
// reaches the backend), the report through its senders and the support
// look-up on the backend, and clearing on a pool thread. UI thread; the
// session is held while this lives.
#pragma once

#include "app/features/chat/pages/chat_info_services.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvo::chat {
class ChatSession;
class DatabaseService;
}  // namespace orvo::chat

namespace orvo {

class SessionChatInfo final : public QObject, public ChatInfoServices {
public:
    using AvatarPath = std::function<QFuture<std::optional<QString>>(const QString& userId, bool refetch)>;

    SessionChatInfo(std::shared_ptr<chat::ChatSession> session, AvatarPath avatars, QObject* parent = nullptr);
    ~SessionChatInfo() override;

    std::optional<QString> currentUserId() const override;
    QFuture<std::optional<chat::User>> user(const QString& userId) override;
    QFuture<void> setUserBlocked(const QString& userId, bool blocked) override;
    QFuture<std::optional<chat::Chat>> chat(const QString& chatId) override;
    QFuture<QStringList> activeMembers(const QString& chatId) override;
    QFuture<void> removeMember(const QString& chatId, const QString& memberId) override;
    QFuture<void> leaveGroup(const QString& chatId) override;
    QFuture<void> renameGroup(const QString& chatId, const QString& name) override;
    QFuture<std::optional<chat::Message>> message(const QString& messageId) override;
    chat::ChatWatch watchMessage(const QString& messageId, QObject* context,
                                 std::function<void(const std::optional<chat::Message>&)> onRow) override;
    chat::ChatWatch watchStarred(const QString& chatId, QObject* context,
                                 std::function<void(const std::vector<chat::Message>&)> onList,
                                 std::function<void(const QString&)> onError) override;
    QFuture<std::optional<QString>> avatarPath(const QString& userId, bool refetch) override;
    QFuture<std::optional<QString>> groupPicture(const QString& chatId, const QString& url, bool refetch) override;
    QFuture<void> submitReport(const chat::ReportRequest& request) override;
    QFuture<chat::ChatClearResult> clearChat(const QString& chatId) override;

private:
    [[nodiscard]] chat::ReportPorts reportPorts();
    [[nodiscard]] QFuture<std::optional<chat::ReportProfile>> profile(const QString& userId);

    std::shared_ptr<chat::ChatSession> session_;
    AvatarPath avatars_;
    std::unique_ptr<chat::DatabaseService> data_;
};

}  // namespace orvo
