// Messages the user has sent that no stored row confirms yet, shown at once
// by the conversation screen and merged with the stored rows on every build.
// Never touches the database. Lives on the UI thread; the screen's view-state
// container owns it and drops it with its last user.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvo::chat {

class PendingMessages : public QObject {
    Q_OBJECT
public:
    // A stored row confirms an entry by text when created less than this far apart.
    static constexpr qint64 contentMatchWindowMs = 30'000;

    using QObject::QObject;

    [[nodiscard]] const std::vector<Message>& messages() const { return messages_; }

    void addPendingMessage(const Message& message);
    void updateMessageStatus(const QString& messageId);
    void markAsFailed(const QString& messageId, const QString& reason);
    void updateMessageConversationId(const QString& messageId, const QString& conversationId);
    [[nodiscard]] QStringList getConfirmedPendingIds(const std::vector<Message>& stored) const;
    void removePendingMessages(const QStringList& ids);
    // The stored rows, then every entry they do not confirm. Confirmed entries
    // are removed right after the caller's build, never during it.
    [[nodiscard]] std::vector<Message> combineWithDbMessages(const std::vector<Message>& stored);
    void clearAll();

signals:
    void messagesChanged();

private:
    template <class Change>
    void changeEach(const QString& messageId, Change change);

    std::vector<Message> messages_;
    // Stored row id -> the entry its text confirmed: one row stands for one
    // send, so a second "ok" is not taken for the first one's row.
    mutable QHash<QString, QString> confirmedBy_;
};

}  // namespace orvo::chat
