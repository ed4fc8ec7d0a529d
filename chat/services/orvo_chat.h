// The chat module's process-wide entry: started once per process with the
// backend settings (concurrent starts share one outcome; a failed start lets
// the next call start over), then answers who is signed in for the rest of the
// module. `reset` closes what one user's session left at sign-out (never the
// start itself, nor the user's chat file and keys). UI thread.
//
// Async style of the chat module: QFuture chains continued on an owner's
// thread through `whenDone` (status_continuation.h) or `FutureSteps`
// (future_steps.h), each guarded by a context object; no coroutines.
#pragma once

#include "chat/services/chat_user.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace orvo::backend {
class BackendSession;
}

namespace orvo::chat {

// The source of the signed-in chat user.
class OrvoChatAuthProvider {
public:
    virtual ~OrvoChatAuthProvider() = default;
    // The backend's user object; empty when nobody is signed in.
    [[nodiscard]] virtual QJsonObject sessionUser() const = 0;
    [[nodiscard]] std::optional<ChatUser> currentUser() const { return ChatUser::fromBackendUser(sessionUser()); }
    [[nodiscard]] std::optional<QString> currentUserId() const;
};

// Reads the backend session's user; the session must outlive its use.
class BackendSessionAuthProvider final : public OrvoChatAuthProvider {
public:
    explicit BackendSessionAuthProvider(const backend::BackendSession& session) : session_(session) {}
    [[nodiscard]] QJsonObject sessionUser() const override;

private:
    const backend::BackendSession& session_;
};

struct OrvoChatConfig {
    QString supabaseUrl;
    QString supabaseAnonKey;
    std::shared_ptr<OrvoChatAuthProvider> authProvider;
    // The program's backend client, reused; none: its settings are only checked.
    backend::BackendSession* backend = nullptr;
};

class OrvoChat {
public:
    static constexpr const char* kNotInitialized = "OrvoChat not initialized. Call OrvoChat.initialize() first.";
    static constexpr const char* kStoredUserIdKey = "current_user_id";
    static constexpr const char* kUrlPreference = "supabase_url";
    static constexpr const char* kAnonKeyPreference = "supabase_anon_key";

    // Fails (the future holds std::runtime_error) when a step fails.
    [[nodiscard]] static QFuture<void> initialize(OrvoChatConfig config);
    [[nodiscard]] static bool isInitialized();

    // Each throws std::logic_error with kNotInitialized without a config.
    [[nodiscard]] static const OrvoChatConfig& config();
    [[nodiscard]] static OrvoChatAuthProvider& authProvider();
    [[nodiscard]] static std::optional<ChatUser> currentUser();
    [[nodiscard]] static std::optional<QString> currentUserId();

    [[nodiscard]] static std::optional<QString> getStoredUserId();
    // Written when a user's chat session starts; background workers read it.
    static void storeUserId(const QString& userId);
    // Logs, waits for `settle` (the session's last writes), removes the stored
    // user id. A failure is logged as "OrvoChat reset failed" and passed on.
    [[nodiscard]] static QFuture<void> reset(std::function<QFuture<void>()> settle);

    // Whether the group key catch-up may run: none until a start installed the
    // switch, then whether the module is started with a config.
    [[nodiscard]] static std::optional<bool> groupCatchupAllowed();

    // The preference store (tests hand in their own); null: the program's QSettings.
    static void setPreferences(QSettings* preferences);
    // Forgets everything; tests only.
    static void resetForTests();
};

}  // namespace orvo::chat
