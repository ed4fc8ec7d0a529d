// Starts the chat for the business user once the hosted backend signed in and
// the chat file is open, and ends it at logout (channels left; the hosted
// backend then seals the chat file and keys). Holds the shell's messaging facade; pages that
// open a chat later make facades of their own, which share the running chat.
// UI thread; one per process.
#pragma once

#include "chat/state/messaging_service_registry.h"

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <memory>

namespace orvo::chat {
class OrvoMessagingService;
struct ConversationOpenRequest;
}  // namespace orvo::chat

namespace orvo {

class SecureStore;

class ChatStartup : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static ChatStartup& instance();

    // After the backend sign-in; logs and skips when there is no backend
    // session or chat file. A locked keyring may prompt for its unlock again.
    void startAfterSignIn();
    // At logout; does nothing when the chat was not started. Stops the retries.
    void disposeOnLogout();
    // Signed in to the business but not to the chat's backend, and nothing
    // here can mend it until the user signs in again: the page says why.
    void reportOff(const QString& why);

    // Where the chat's start is: not asked (signed out), under way, running,
    // failed and tried again in `retryInSeconds` (5 s doubling to 5 min), or
    // off (no backend session; `startError` says why) until the next sign-in.
    enum class StartState { idle, starting, running, failed, off };
    [[nodiscard]] StartState startState() const { return startState_; }
    [[nodiscard]] const QString& startError() const { return startError_; }
    [[nodiscard]] int retryInSeconds() const { return retryInSeconds_; }
    // The last logout's dispose, finished once the chat let go of the backend
    // (a caller that tears the backend down waits on it).
    [[nodiscard]] QFuture<void> lastDispose() const { return lastDispose_; }
    [[nodiscard]] chat::OrvoMessagingService* messaging() const { return messaging_.get(); }

    // The program is in the foreground unless the platform reports it hidden
    // or suspended; the chat's periodic backfill runs only then.
    [[nodiscard]] static bool isForeground();

    // Running from a successful start until logout; the chat screens' view
    // state follows it.
    [[nodiscard]] chat::MessagingServiceRegistry& messagingRegistry() { return registry_; }
    // The conversation on top of the open-chat stack; read from any thread.
    void setActiveChat(const std::optional<QString>& chatId);
    [[nodiscard]] std::optional<QString> activeChat() const;

    // A chat notification was clicked: emitted when something listens (the
    // main window), which answers true; otherwise false, and the notification
    // leaves its pending record for the chat screens.
    bool requestConversation(const chat::ConversationOpenRequest& request);

signals:
    void startStateChanged(ChatStartup::StartState state);
    void conversationOpenRequested(const QString& conversationId, const QString& senderId, const QString& senderName,
                                   const QString& scrollToMessageId);
    // From the message service's thread: a background write changed the
    // conversation, or a user's profile was read again. The chat screens'
    // view state, which listens while it lives, reads them again.
    void conversationWritten(const QString& chatId);
    void userProfileHydrated(const QString& userId);

private:
    ChatStartup();
    ~ChatStartup() override;

    void setStartState(StartState state, const QString& error = {});
    void scheduleRetry();
    // The start itself; its retries leave an unanswered unlock prompt unasked.
    void start();
    // A start that failed on a locked keyring goes again once it is unlocked.
    void followKeyring();
    // The start once the device key was read (or nothing holds keys).
    void startMessaging();

    QFuture<void> lastDispose_ = QtFuture::makeReadyFuture();
    StartState startState_ = StartState::idle;
    QString startError_;
    int retryInSeconds_ = 0;
    int failedStarts_ = 0;
    // Bumped by each start and logout: a key read answering late is dropped.
    int startRound_ = 0;
    QTimer* retry_ = nullptr;
    bool waitsOnKeyring_ = false;
    QPointer<SecureStore> keyring_;
    std::unique_ptr<chat::OrvoMessagingService> messaging_;
    chat::MessagingServiceRegistry registry_;
    mutable QMutex activeMutex_;
    std::optional<QString> activeChat_;
};

}  // namespace orvo
