// Whether the account server answers, for the start-up session check, the
// progress view's chip and the login page; keeps the last successful sign-in
// (the user name in the preferences, the password only in the credential
// store) and answers whether a start may skip the login page.
//
// The probe opens a real connection to the main database and looks a user up
// on a worker thread, so "unreachable" is told apart from "no such user"; the
// connected flag is true only when the server answered. Answers come back on
// the UI thread and are dropped when their context object is gone. One
// process-wide instance on the UI thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QTimer;

namespace orvo {

class SecureStore;

class ConnectivityService : public QObject {
    Q_OBJECT
public:
    static constexpr char kLastSuccessfulConnectionKey[] = "connectivity.last_successful_connection";
    static constexpr char kLastAuthenticatedUserKey[] = "connectivity.last_authenticated_user";
    static constexpr char kLastAuthenticatedPasswordKey[] = "connectivity.last_authenticated_password";
    // The signed-in account database's own role and password, kept beside the
    // password so a session restored offline reaches its database once the
    // server is back.
    static constexpr char kAccountRoleKey[] = "connectivity.account_role";
    // While the server is unreachable it is probed again this often.
    static constexpr int kRetryIntervalMs = 15000;

    struct ProbeResult {
        bool reachable = false;
        QString error;
        // The server answered, but its certificate was refused.
        bool certificateRefused = false;
    };
    // Runs on a worker thread: may block up to the connect time-out.
    using Probe = std::function<ProbeResult()>;

    // The answer of a user look-up on the server.
    enum class UserLookup { found, notFound, unreachable };

    // What the server says of the stored sign-in.
    enum class StoredSignIn {
        accepted,    // it signs in: a start may skip the login page
        rejected,    // the server answered and refused it (password changed, user removed)
        unverified,  // it could not be asked: the server is unreachable
        // The server answers but nothing stored can be checked with it (no
        // credential store, no stored password): only a typed sign-in may open the business.
        unconfirmed,
    };

    [[nodiscard]] static ConnectivityService& instance();

    // Probes once and follows the machine's network changes from then on;
    // `done` runs on the UI thread when the first probe has set the flag.
    void initialize(QObject* context = nullptr, std::function<void()> done = {});
    // The same at a start, whose first probe was asked before the window was
    // built: one still on its way is waited for, and an answer younger than
    // kFreshAnswerMs is taken, instead of asking again.
    void initializeAtStart(QObject* context, std::function<void()> done);
    // Whether a start may skip the login page: only when the server answers
    // and accepts the stored sign-in. Only an unverified answer (server
    // unreachable) leaves the decision to the offline window; a rejection or
    // an unconfirmed answer means the login page.
    void shouldSkipLogin(QObject* context, std::function<void(StoredSignIn)> done);
    // Whether the stored sign-in is accepted by the server now (which also
    // makes that account the current one and rewrites the stored session).
    void validateStoredCredentials(QObject* context, std::function<void(StoredSignIn)> done);
    // Whether the server answered within the last 48 whole hours.
    [[nodiscard]] bool hasRecentSuccessfulConnection() const;

    // Keeps the sign-in for the next start: the name in the preferences, the
    // password in the credential store (nothing when no store answers).
    void storeLastAuthentication(const QString& username, const QString& password);
    void clearLastAuthentication();
    // Gives the account service the stored account role of `dbName`, if the
    // credential store holds one (a restored session).
    void restoreAccountRole(const QString& dbName);

    [[nodiscard]] bool isPostgresConnected() const { return connected_; }
    // Whether any probe (or a sign-in) has answered yet: before that the
    // connected flag is only its start value, not "offline".
    [[nodiscard]] bool hasAnswered() const { return answered_; }
    // The last probe failed because the server's certificate was refused.
    [[nodiscard]] bool isCertificateRefused() const { return certificateRefused_; }
    // Sets the flag from an outcome seen elsewhere (a sign-in that reached the server).
    void reportServerAnswered();
    // A sync could not reach the server: offline until a probe (every
    // kRetryIntervalMs from now on) gets an answer.
    void reportServerUnreachable();
    // Asks the server now (a page showing the flag); the answer sets the flag.
    // Not while a probe is on its way or an answer is younger than
    // kFreshAnswerMs: that answer is the server's state now.
    void probeNow();
    static constexpr int kFreshAnswerMs = 1000;

    // Blocking; for worker threads. Looks up "real_" + `username` in `users`.
    [[nodiscard]] static UserLookup lookupUser(const QString& username, QString* error = nullptr);

    // The probe used from now on (tests hand in their own).
    void setProbe(Probe probe);
    // Looks up a user that does not exist on the configured server.
    [[nodiscard]] static Probe serverProbe();

    // The credential store; the product's keychain store unless one was set.
    [[nodiscard]] SecureStore& secureStore();
    // Not owned; nullptr goes back to the product's store.
    void setSecureStore(SecureStore* store);

    // Waits until every mark of a successful connection asked so far is in
    // the preference file.
    void settleConnectionMarks() const;

    // Tests only: back to the start state with the server probe.
    void resetForTesting();

signals:
    void connectedChanged(bool connected);
    // After every answer of the server, changed or not (the first one included).
    void answered();
    // The sign-in's password could not be kept in the credential store
    // (`reason` is the store's answer): the next start asks for it again.
    void credentialsNotSaved(const QString& reason);

private:
    ConnectivityService();

    void startMonitoring();
    void handleNetworkChange(bool usable);
    void testPostgresConnection(QObject* context, std::function<void()> done);
    // `done` after the answer of the probe on its way, or of a new one when none is.
    void awaitAnswer(QObject* context, std::function<void()> done);
    [[nodiscard]] bool answeredMomentsAgo() const;
    [[nodiscard]] bool probeOnItsWay() const { return probesStarted_ > probeTaken_; }
    void continueSkipCheck(QObject* context, std::function<void(StoredSignIn)> done);
    void setConnected(bool connected);
    void markSuccessfulConnection();
    static void storeAuthenticationResult(const QVariantMap& user);

    bool connected_ = false;
    bool answered_ = false;
    bool certificateRefused_ = false;
    bool monitoring_ = false;
    bool probing_ = false;  // a probeNow waits for its answer
    // Probes can overlap (a network change, the retry, a page's probe): an
    // answer older than one already taken is stale and changes nothing.
    quint64 probesStarted_ = 0;
    quint64 probeTaken_ = 0;
    QElapsedTimer lastAnswer_;  // since the last answer set the flag
    Probe probe_;
    QTimer* retry_ = nullptr;
    SecureStore* store_ = nullptr;
    SecureStore* ownStore_ = nullptr;
};

}  // namespace orvo
