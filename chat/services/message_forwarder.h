// Forwards one stored message to several conversations at once: each copy is
// a new message sent through the text sender, marked forwarded with the
// origin and the forward count raised by one. Texts take an optional caption
// in front; a GIF goes as a plain GIF message. Media copies belong to the
// media sender: without one they answer false. Lives on the sender's thread.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo::chat {

class MessageSender;

class MessageForwarder {
public:
    // Per target, in the order given: true when its copy is on the server.
    using Results = QList<QPair<QString, bool>>;
    // A media copy (type, target, forward count, origin); none: refused.
    using MediaForward = std::function<QFuture<bool>(const Message& message, const QString& target,
                                                     const std::optional<QString>& caption, qint64 forwardCount,
                                                     const QString& origin)>;

    MessageForwarder(MessageSender& sender, QString userId, MediaForward media = {});

    [[nodiscard]] QFuture<Results> forwardMessage(const Message& message, const QStringList& targets,
                                                  const std::optional<QString>& caption = std::nullopt);
    [[nodiscard]] QFuture<bool> sendGifMessage(const QString& conversationId, const QString& url,
                                               std::optional<int> height = std::nullopt,
                                               const std::optional<QString>& preview = std::nullopt,
                                               std::optional<int> width = std::nullopt);

    // {"senderId", "originalMessageId", "originalConversationId"} in that order.
    [[nodiscard]] static QString originJson(const Message& message);
    // The GIF descriptor's JSON text: `url`, then `preview`, `w`, `h` when known.
    [[nodiscard]] static QString gifDescriptor(const QString& url, const std::optional<QString>& preview,
                                               std::optional<int> width, std::optional<int> height);
    // Media that is not fully on this device cannot be forwarded.
    // A stored path is resolved first; the media of a message not sent by
    // `ownId` count only inside the chat's own folders.
    [[nodiscard]] static bool isMediaReadyForForward(const Message& message, const QString& ownId = {});

private:
    [[nodiscard]] QFuture<bool> forwardTo(const Message& message, const QString& target,
                                          const std::optional<QString>& caption, qint64 forwardCount,
                                          const QString& origin);
    [[nodiscard]] QFuture<bool> forwardGif(const Message& message, const QString& target);

    MessageSender& sender_;
    QString userId_;
    MediaForward media_;
};

}  // namespace orvo::chat
