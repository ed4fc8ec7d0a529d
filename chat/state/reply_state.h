// The message being replied to, with its one-line preview and thumbnail for
// the composer's reply banner. Lives on the UI thread, owned by the screen's
// view-state container.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orvo::chat {

struct ReplyState {
    std::optional<Message> replyingTo;
    std::optional<QString> chatId;
    // "You" for the user's own message, else the conversation's name.
    std::optional<QString> senderName;

    [[nodiscard]] bool isReplying() const { return replyingTo.has_value(); }
    [[nodiscard]] std::optional<QString> replyPreviewText() const;
    // The thumbnail's absolute path (a GIF's is its URL as stored).
    [[nodiscard]] std::optional<QString> mediaPath() const;

    // Longer than 100 UTF-16 units: the first 97 and "...".
    [[nodiscard]] static QString truncate(const QString& text);
};

class ReplyStateNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] const ReplyState& state() const { return state_; }
    void setReplyingTo(const Message& message, const QString& chatId, const QString& senderName);
    void clearReply();

signals:
    void stateChanged();

private:
    ReplyState state_;
};

}  // namespace orvo::chat
