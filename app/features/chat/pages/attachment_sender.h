// The conversation screen's four media sends: picture, video, document and
// voice note. Each puts its optimistic entry into the pending list at once
// (the list shows it), then hands the file to the messaging service as its
// own task and marks the entry "sent" or "failed" by the answer. A first
// message to a person goes into a "temp_" conversation while the screen
// makes the chat; the send waits for the screen's chat id (a signal, not a
// poll) for at most 5 s. Nothing is compressed, resized or refused here: the
// composer checks the limits. UI thread; owned by the screen.
#pragma once

#include "app/features/chat/models/conversation_rules.h"

#include "chat/services/media_message_sender.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::chat {
class PendingMessages;
class ReplyStateNotifier;
class StatusClock;
class StatusTimer;
}  // namespace orvo::chat

namespace orvo {

class ChatScreenServices;

class AttachmentSender : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 chatWaitMs = 5000;
    static constexpr char imageTimeout[] = "Timeout waiting for real chat ID";
    static constexpr char creationTimeout[] = "Timeout waiting for chat creation";

    // What the sends need of the screen that owns them.
    struct Screen {
        std::function<std::optional<QString>()> currentChatId;
        std::function<void(const QString&)> setCurrentChatId;
        std::function<void(const QString& otherUserId, const QString& messageId)> createChatInBackground;
        std::function<void()> scrollToBottom;
        std::function<qint64()> nowMs;
    };

    AttachmentSender(ChatScreenArgs args, ChatScreenServices& services, std::shared_ptr<chat::PendingMessages> pending,
                     std::shared_ptr<chat::ReplyStateNotifier> reply, Screen screen, chat::StatusClock& clock,
                     QObject* parent = nullptr);
    // Sends still waiting for their chat fail now instead of staying "uploading".
    ~AttachmentSender() override;

    void sendImage(const QString& path, const std::optional<QString>& caption, bool viewOnce);
    void sendVideo(const QString& path, const std::optional<QString>& caption, bool viewOnce);
    void sendDocument(const QString& path, const QString& fileName, const QString& mimeType);
    // `duration` is "m:ss" as the record button writes it.
    void sendVoice(const QString& path, const QString& duration, const QList<double>& waveform);

    // The screen's chat id was set: sends waiting in "temp_" go on.
    void chatIdChanged(const QString& chatId);

signals:
    // A send's entry has its final status (tests).
    void sendSettled(const QString& messageId, bool sent);

private:
    struct Outgoing;
    using OutgoingPtr = std::shared_ptr<Outgoing>;

    [[nodiscard]] OutgoingPtr begin(const QString& type, const QString& path);
    [[nodiscard]] std::optional<QString> chooseConversation(const QString& kindWord);
    void enter(const OutgoingPtr& send);
    void process(const OutgoingPtr& send);
    void withChat(const OutgoingPtr& send, std::function<void(const QString& chatId)> then);
    void gatherVideo(const OutgoingPtr& send);
    // Sends reach the service in the order they were made (a video's details
    // take longer), so the messages keep their order for the receiver too.
    void ready(const OutgoingPtr& send);
    void flush();
    void callService(const OutgoingPtr& send);
    void settle(const QString& messageId, const QString& error, bool sent);

    ChatScreenArgs args_;
    ChatScreenServices& services_;
    std::shared_ptr<chat::PendingMessages> pending_;
    std::shared_ptr<chat::ReplyStateNotifier> reply_;
    Screen screen_;
    chat::StatusClock& clock_;
    struct Waiter {
        std::function<void(const QString&)> go;
        std::unique_ptr<chat::StatusTimer> deadline;
        QString timeoutText;
    };
    QHash<QString, std::shared_ptr<Waiter>> waiting_;  // by message id
    std::deque<OutgoingPtr> order_;  // made, not yet handed to the service
};

}  // namespace orvo
