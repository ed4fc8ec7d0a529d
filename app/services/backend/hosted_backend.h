// The program's one link to the hosted backend: its session (tokens kept in
// the OS credential store), set up from the environment file's SUPABASE_URL
// and SUPABASE_ANON_KEY, and the sign-in and sign-out that follow the
// business sign-in and logout. A backend that is not configured or does not
// answer never stops the business sign-in: each step only logs why it was
// skipped or failed. UI thread; one per process.
#pragma once

#include "backend/client/backend_session.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace orvo::backend {
class TokenRefreshService;
}
namespace orvo::chat {
class ChatDatabase;
}

namespace orvo {

class EnvConfig;
class SecureStore;
class SecureStoreTokenStore;
class UserSession;

class HostedBackend : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static HostedBackend& instance();

    // Takes the deployment's settings once; later calls change nothing until reset().
    void configure(const EnvConfig& env, SecureStore& store);
    [[nodiscard]] bool isConfigured() const { return session_ != nullptr; }
    // The session, or none when the backend is not configured.
    [[nodiscard]] backend::BackendSession* session() const { return session_.get(); }
    [[nodiscard]] QString emailDomain() const { return emailDomain_; }
    // The credential store the chat keeps its keys in; none when not configured.
    [[nodiscard]] backend::TokenStore* keyStore() const;

    // Signs in as "<user name>@<AUTH_EMAIL_DOMAIN>" with the business password;
    // `done` (optional) hears whether a backend session now exists.
    void signInAfterLogin(const QString& username, const QString& password, std::function<void(bool)> done = {});
    // How a sign-in ended, for a caller that words its own message: signed
    // in; refused or unreachable (`error`: the backend's status, 0 when it
    // did not answer); answered without a user; or not attempted (`skipped`).
    struct SignInAnswer {
        bool signedIn = false;
        std::optional<backend::BackendError> error;
        QString skipped;
    };
    void signInAnswering(const QString& username, const QString& password,
                         std::function<void(const SignInAnswer&)> answered);
    void signOutOnLogout(std::function<void()> done = {});
    // At program start with a restored business session: takes up the backend
    // session the last sign-in saved (refreshing it when needed) and opens its
    // chat file; `done` hears whether a backend session now exists. Without a
    // saved session (its write at the sign-in failed: a credential store that
    // answered late or not at all) it signs in again with the stored login;
    // without that either, the chat start is told why the chat is off.
    void resumeAfterRestore(std::function<void(bool)> done = {});

    // The chat database of the backend user, kept in the business session that
    // signed in: opened (lazily, on its own thread) once the backend sign-in
    // succeeds and closed when that session ends. Null before or without one.
    [[nodiscard]] static std::shared_ptr<chat::ChatDatabase> chatDatabase();

    // Forgets the set-up (tests, and a new start-up in the same process).
    void reset();

signals:
    // Signed in to the business but the chat's backend cannot be, until the
    // user signs in again (the chat's start hears why).
    void chatOff(const QString& why);

private:
    HostedBackend() = default;
    ~HostedBackend() override;
    void openChatDatabase(const std::weak_ptr<UserSession>& asking) const;
    void signInWithStoredLogin(const QString& why, std::function<void(bool)> finish);

    std::unique_ptr<SecureStoreTokenStore> tokens_;
    std::unique_ptr<backend::BackendSession> session_;
    // Declared after the session: it goes first.
    std::unique_ptr<backend::TokenRefreshService> refresh_;
    QPointer<SecureStore> store_;
    QString emailDomain_;
    bool configured_ = false;
};

}  // namespace orvo
