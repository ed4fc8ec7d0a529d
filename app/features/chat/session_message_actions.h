// Acting on messages through the running chat session: reactions and
// forwards through its senders, stars and the local deletion on its chat
// database, the conversation search, the directory's names of reactors, and
// the forward sheet's chats (the local list) and people (the directory).
// A direct chat for a person found in the directory is the local one, or
// one the data service makes. UI thread; the session outlives nothing here
// but is held while this lives.
#pragma once

#include "app/features/chat/pages/message_action_services.h"

#include <QObject>

#include <memory>

namespace orvo::chat {
class ChatDatabaseBase;
class ChatSession;
class DatabaseService;
}  // namespace orvo::chat

namespace orvo {

class SessionMessageActions final : public QObject, public MessageActionServices, public ForwardSheetServices {
public:
    explicit SessionMessageActions(std::shared_ptr<chat::ChatSession> session, QObject* parent = nullptr);
    ~SessionMessageActions() override;

    QFuture<bool> toggleReaction(const QString& messageId, const QString& emoji) override;
    QFuture<void> setMessageStarred(const QString& messageId, bool starred) override;
    QFuture<void> hardDeleteMessage(const QString& messageId) override;
    QFuture<QList<QPair<QString, bool>>> forwardMessage(const chat::Message& message, const QStringList& chatIds,
                                                       const std::optional<QString>& caption) override;
    QFuture<std::vector<chat::Message>> searchMessages(const QString& query, const QString& chatId) override;
    QFuture<QHash<QString, QString>> displayNames(const QStringList& userIds) override;
    ForwardSheetServices& forwardSheet() override { return *this; }

    QFuture<std::vector<ForwardChat>> chats() override;
    QFuture<std::vector<ForwardPerson>> searchPeople(const QString& text) override;
    QFuture<QString> directChatWith(const ForwardPerson& person) override;

    // The rows the sheet lists, read on the database's worker: chats not
    // archived; a direct chat whose person is not stored is left out.
    [[nodiscard]] static std::vector<ForwardChat> forwardChats(chat::ChatDatabaseBase& db);

private:
    std::shared_ptr<chat::ChatSession> session_;
    std::unique_ptr<chat::DatabaseService> data_;
};

}  // namespace orvo
