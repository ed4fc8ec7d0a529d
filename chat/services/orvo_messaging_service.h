// The facade through which the program starts and stops the chat: `initialize`
// makes sure the module is started with the backend settings, starts (or
// joins) the signed-in user's `ChatSession`, records the user in the chat file
// and makes sure the device has its key pair; `dispose` lets go of the
// session, and the facade that started it also ends it (the channel left;
// the chat file and keys kept for the user's next sign-in here). Facades made later for the same user (a
// page opening a chat) share the running session, so a user never has two
// channels, two sets of timers or doubled acknowledgements. UI thread.
#pragma once

#include "chat/services/chat_session.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::backend {
class BackendSession;
}

namespace orvo::chat {

class OrvoChatAuthProvider;

// The environment file's backend settings; none of either when it is not loaded.
struct MessagingEnvironment {
    std::optional<QString> supabaseUrl;
    std::optional<QString> supabaseAnonKey;
};

class OrvoMessagingService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMissingCredentials =
        "Could not find Supabase credentials. Ensure .env file is loaded or pass supabaseUrl/supabaseAnonKey to the "
        "constructor.";
    static constexpr const char* kNotInitialized = "OrvoMessagingService not initialized. Call initialize() first.";

    // `setup` describes the session when this facade is the one that starts it.
    OrvoMessagingService(backend::BackendSession& client, MessagingEnvironment environment,
                         std::function<ChatSessionSetup()> setup, QObject* parent = nullptr);
    ~OrvoMessagingService() override;

    // Fails with the settings error, the module's start error or the
    // session's; the facade then stays uninitialised.
    [[nodiscard]] QFuture<void> initialize();
    [[nodiscard]] QFuture<void> dispose();
    [[nodiscard]] QFuture<QString> getOrCreateDirectConversation(const QString& otherUserId);

    [[nodiscard]] bool isInitialized() const { return initialized_; }
    [[nodiscard]] std::shared_ptr<ChatSession> session() const { return session_; }
    // Whether this facade started the session (its dispose ends it).
    [[nodiscard]] bool ownsSession() const { return owner_; }

signals:
    // Each message received from another user, once, when it is stored: "id",
    // "conversation_id", "sender_id", "content" and "message_type".
    void messageReceived(const QJsonObject& message);

private:
    QFuture<void> startModule();
    QFuture<void> startSession();
    QFuture<void> recordCurrentUser();
    // The device key stored and published: a key whose first upload failed
    // is published now, a new pair made only when none is stored. A failure
    // (the store unreadable, the backend away) is tried again later.
    QFuture<void> ensureDeviceKeys();
    void retryDeviceKeys();
    // Drops the socket this start opened ahead, unless a session took it.
    void letGoOfSocket();

    backend::BackendSession& client_;
    MessagingEnvironment environment_;
    std::function<ChatSessionSetup()> setup_;
    std::shared_ptr<OrvoChatAuthProvider> auth_;
    std::shared_ptr<ChatSession> session_;
    bool owner_ = false;
    bool initialized_ = false;
    bool disposed_ = false;
    bool socketPrepared_ = false;
    int keyAttempts_ = 0;
};

}  // namespace orvo::chat
