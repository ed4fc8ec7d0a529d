// The signed-in user of the business application and the state the root view
// follows: loading, authenticated, version mismatch. At start checkAuthStatus
// restores a stored session (online when the server accepts the stored
// sign-in, else within the offline window); login, logout and changePassword
// serve the screens. Remote work runs on worker threads; every answer and
// every state change comes back on the UI thread, and answers are dropped
// when their context object is gone. One per root view, UI thread.
#pragma once

#include "app/core/version_mismatch_exception.h"
#include "app/providers/login_result.h"
#include "app/services/connectivity/connectivity_service.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvo {

class AuthProvider : public QObject {
    Q_OBJECT
public:
    static constexpr char kStoredUsernameKey[] = "auth.stored_username";
    static constexpr char kStoredUserDbKey[] = "auth.stored_user_db";
    static constexpr char kStoredUserIdKey[] = "auth.stored_user_id";
    static constexpr char kStoredBuildModeKey[] = "auth.stored_build_mode";
    static constexpr char kBuildMode[] = "release";

    // Called with "migration" while the account's remote schema is migrated
    // and with nothing when that is over; on the UI thread.
    using LoginStatusCallback = std::function<void(const std::optional<QString>&)>;
    using ResultCallback = std::function<void(const LoginResult&)>;

    explicit AuthProvider(QObject* parent = nullptr);

    // Called once by the root view after its first frame; reports the
    // session steps 9.2 to 10 of the start-up progress.
    void checkAuthStatus();
    void login(const QString& username, const QString& password, QObject* context, ResultCallback done,
               LoginStatusCallback onStatus = {});
    void logout();
    // Runs without the loading state, so the page that asked stays on screen
    // and learns the result; isChangingPassword() tells it a change is running.
    void changePassword(const QString& currentPassword, const QString& newPassword, QObject* context,
                        ResultCallback done);

    [[nodiscard]] bool isLoading() const { return isLoading_; }
    // Whether a session is stored that the start check may restore (only
    // then can the check end anywhere but on the login page).
    [[nodiscard]] static bool hasStoredSession();
    [[nodiscard]] bool isChangingPassword() const { return changingPassword_; }
    [[nodiscard]] bool isAuthenticated() const { return isAuthenticated_; }
    [[nodiscard]] const std::optional<QVariantMap>& user() const { return user_; }
    [[nodiscard]] const std::optional<VersionMismatchException>& versionMismatch() const { return versionMismatch_; }
    // Why the stored session of the last start could not be restored (its
    // business file refused); the login page shows it. Cleared by a sign-in.
    [[nodiscard]] const std::optional<QString>& startupNotice() const { return startupNotice_; }
    // The user map's "username", or nullopt without a user.
    [[nodiscard]] std::optional<QString> username() const;

signals:
    void changed();
    // After a sign-out has cleared everything.
    void signedOut();
    // When checkAuthStatus has finished, whatever its outcome.
    void sessionCheckFinished();

private:
    struct StoredSession {
        QString username;
        QString dbName;
        QString userId;
    };

    void setLoading(bool loading);
    void setChangingPassword(bool running);
    void onSkipLoginAnswer(ConnectivityService::StoredSignIn answer);
    void refuseStoredSignIn(const QString& why);
    void checkStoredSessionOnline(const StoredSession& session);
    void verifyUserDatabase(const StoredSession& session);
    void applyOfflineRule();
    void finishCheck();
    void clearUser();
    [[nodiscard]] std::optional<StoredSession> readStoredSession();
    [[nodiscard]] static QVariantMap userMap(const StoredSession& session);
    // Opens the user's session (file and money settings); false, with the user cleared, when that fails.
    [[nodiscard]] bool restoreUser(const StoredSession& session);
    void storeUserSession(const QVariantMap& user);
    void clearStoredSession();
    // The first sync is queued at once when the server just answered.
    void startSyncTimerAfterAuth(bool serverAnswered);
    void stopSyncTimerOnLogout();
    void completeLogin(const QString& username, const QString& password, const QVariantMap& user,
                       const std::optional<VersionMismatchException>& mismatch, const QString& versionError,
                       const std::function<void(const LoginResult&)>& deliver);
    void signInToHostedBackend(const QString& username, const QString& password);
    void resumeHostedBackend();

    std::optional<QVariantMap> user_;
    bool isLoading_ = false;
    bool changingPassword_ = false;
    bool isAuthenticated_ = false;
    std::optional<VersionMismatchException> versionMismatch_;
    std::optional<QString> startupNotice_;
};

// What holds the session's AuthProvider for the pages shown inside it (the
// application's root): a page made without one finds it here.
class AuthProviderOwner {
public:
    virtual ~AuthProviderOwner() = default;
    [[nodiscard]] virtual AuthProvider* authProvider() const = 0;
};

}  // namespace orvo
