// The program's one link to the hosted backend: its session (tokens kept in
// the OS credential store), set up from the environment file's SUPABASE_URL
// and SUPABASE_ANON_KEY, and the sign-in and sign-out that follow the
// business sign-in and logout. A backend that is not configured or does not
// answer never stops the business sign-in: each step only logs why it was
// skipped or failed. UI thread; one per process.
#pragma once

#include "backend/client/backend_session.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::backend {
class TokenRefreshService;
}
namespace orvo::chat {
class ChatDatabase;
}

namespace orvo {

class ChatStoreLock;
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
    // The credential store under it; none when not configured.
    [[nodiscard]] SecureStore* secureStore() const;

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
    // Ends the backend session; the chat of the user signed out is sealed once
    // the chat let go of its files.
    void signOutOnLogout(std::function<void()> done = {});
    // The business password changed: the seal of the signed-in user's chat
    // follows it, so her next sign-in opens it.
    void chatPasswordChanged(const QString& oldPassword, const QString& newPassword);
    // The sealed chat store; none when not configured.
    [[nodiscard]] ChatStoreLock* chatStore() const { return lock_.get(); }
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
    // The chat's start hands in the end of its last dispose: the seal at
    // sign-out waits for it (the chat's threads let go of the file then).
    void setLastChatDispose(std::function<QFuture<void>()> lastDispose) { lastChatDispose_ = std::move(lastDispose); }

signals:
    // Signed in to the business but the chat's backend cannot be, until the
    // user signs in again (the chat's start hears why).
    void chatOff(const QString& why);
    // The chat of a user who signed out was sealed (or could not be).
    void chatSealed(const QString& userId, bool sealed);

private:
    HostedBackend() = default;
    ~HostedBackend() override;
    void openChatDatabase(const std::weak_ptr<UserSession>& asking);
    // Opens the user's sealed chat with the password (when her chat file is not
    // open already), then her chat file; `done` hears why not, if not.
    void openChatStore(const std::weak_ptr<UserSession>& asking, const QString& password,
                       std::function<void(const QString& failure)> done);
    void signInWithStoredLogin(const QString& why, std::function<void(bool)> finish);
    // The chat of a restored session: opened with the stored login when it lies sealed.
    void openRestoredChat(const std::weak_ptr<UserSession>& asking, std::function<void(bool)> finish);
    // Seals the chat of `userId` once the dispose ended and `database` is closed.
    void sealWhenClosed(const QString& userId, std::weak_ptr<chat::ChatDatabase> database);

    std::unique_ptr<SecureStoreTokenStore> tokens_;
    std::unique_ptr<backend::BackendSession> session_;
    // Declared after the session: it goes first.
    std::unique_ptr<backend::TokenRefreshService> refresh_;
    std::unique_ptr<ChatStoreLock> lock_;
    std::function<QFuture<void>()> lastChatDispose_;
    // The backend user whose chat is open, and its file: sealed at sign-out.
    QString openUser_;
    std::weak_ptr<chat::ChatDatabase> openDatabase_;
    QPointer<SecureStore> store_;
    QString emailDomain_;
    bool configured_ = false;
};

}  // namespace orvo
