#include "app/services/connectivity/connectivity_service.h"

#include "app/core/app_logger.h"
#include "app/core/preferences.h"
#include "app/services/connectivity/session_clock.h"
#include "app/services/connectivity/network_route_monitor.h"
#include "app/services/credentials/keychain_secure_store.h"
#include "app/core/env_config.h"
#include "app/services/remote/pg_connection_settings.h"
#include "app/services/remote/postgres_service.h"
#include "app/utils/while_alive.h"
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFuture>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <pqxx/transaction>

namespace orvo {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString dateText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs);
}

void setUpProbed(pqxx::connection& connection)
{
    try {
        PostgresService::instance().setUpMain(connection);
    } catch (const std::exception& failure) {
        AppLogger::w(QStringLiteral("Probed connection could not be set up: ") + PostgresService::redactedError(failure));
    }
}

}  // namespace

ConnectivityService& ConnectivityService::instance()
{
    static ConnectivityService service;
    return service;
}

ConnectivityService::ConnectivityService() : probe_(serverProbe())
{
    retry_ = new QTimer(this);
    retry_->setInterval(kRetryIntervalMs);
    connect(retry_, &QTimer::timeout, this, [this] { testPostgresConnection(nullptr, {}); });
}

ConnectivityService::UserLookup ConnectivityService::lookupUser(const QString& username, QString* error)
{
    try {
        auto connection = PostgresService::instance().openMainConnection();
        pqxx::work tx(*connection);
        const std::string stored = (PostgresService::kUserPrefix + username).toStdString();
        const pqxx::result rows = tx.exec_params("SELECT orvo_user_exists($1)", stored);
        tx.commit();
        return !rows.empty() && rows[0][0].as<bool>() ? UserLookup::found : UserLookup::notFound;
    } catch (const std::exception& failure) {
        if (error) *error = PostgresService::redactedError(failure);
        return UserLookup::unreachable;
    }
}

ConnectivityService::Probe ConnectivityService::serverProbe()
{
    return [] {
        // No name check (it would count against this address), and no
        // statement of its own: connected and signed in is a server that
        // answers. The answer goes out then; the session's set-up, with the
        // login role's limits kept for a refusal later, follows on the same
        // connection after it, so the login page does not wait for it.
        QString error;
        bool reachable = false;
        try {
            std::shared_ptr<pqxx::connection> connection = PostgresService::instance().connectMain();
            reachable = true;
            (void)QtConcurrent::run(orvo::workerPool(), [connection] { setUpProbed(*connection); });
        } catch (const std::exception& failure) {
            error = PostgresService::redactedError(failure);
        }
        return ProbeResult{reachable, error, !reachable && PgConnectionSettings::isCertificateRefusal(error)};
    };
}

void ConnectivityService::setProbe(Probe probe)
{
    probe_ = std::move(probe);
}

SecureStore& ConnectivityService::secureStore()
{
    if (store_) return *store_;
    // Lives as long as the process: pending credential jobs may still answer.
    if (!ownStore_) ownStore_ = new KeychainSecureStore(this);
    return *ownStore_;
}

void ConnectivityService::setSecureStore(SecureStore* store)
{
    store_ = store;
}

void ConnectivityService::initialize(QObject* context, std::function<void()> done)
{
    startMonitoring();
    testPostgresConnection(context, std::move(done));
}

void ConnectivityService::initializeAtStart(QObject* context, std::function<void()> done)
{
    startMonitoring();
    if (!answeredMomentsAgo()) {
        awaitAnswer(context, std::move(done));
        return;
    }
    QPointer<QObject> guard = context;
    QMetaObject::invokeMethod(
        this, [guard, guarded = context != nullptr, done = std::move(done)] {
            if (done && (!guarded || guard)) done();
        }, Qt::QueuedConnection);
}

bool ConnectivityService::answeredMomentsAgo() const
{
    return answered_ && lastAnswer_.isValid() && !lastAnswer_.hasExpired(kFreshAnswerMs);
}

void ConnectivityService::startMonitoring()
{
    if (monitoring_) return;
    monitoring_ = true;
    auto* monitor = new NetworkRouteMonitor(this);
    if (!monitor->start()) {
        delete monitor;
        AppLogger::i(QStringLiteral("No network monitor available - the server is probed on its own"));
        return;
    }
    // The monitor reports changes only; an unchanged report is not repeated.
    connect(monitor, &NetworkRouteMonitor::usableChanged, this, &ConnectivityService::handleNetworkChange);
}

void ConnectivityService::handleNetworkChange(bool usable)
{
    if (usable) {
        testPostgresConnection(nullptr, {});
        return;
    }
    setConnected(false);
    AppLogger::i(QStringLiteral("No network connection available"));
}

void ConnectivityService::testPostgresConnection(QObject* context, std::function<void()> done)
{
    // The caller's context guards `done`: a page that went away is not called.
    QPointer<QObject> guard = context;
    const bool guarded = context != nullptr;
    const quint64 probe = ++probesStarted_;
    whileAlive(this, QtConcurrent::run(orvo::workerPool(), probe_)).then([this, probe, guard, guarded, done = std::move(done)](ProbeResult result) {
        if (probe <= probeTaken_) {
            if (done && (!guarded || guard)) done();
            return;
        }
        probeTaken_ = probe;
        certificateRefused_ = result.certificateRefused;
        // The login page probes every few seconds while it stands: the log
        // keeps the first answer and each change, not every repeat of one.
        const bool changed = !answered_ || result.reachable != connected_;
        if (result.reachable) {
            setConnected(true);
            markSuccessfulConnection();
            if (changed) AppLogger::i(QStringLiteral("PostgreSQL connection successful"));
        } else {
            setConnected(false);
            if (changed) AppLogger::w(QStringLiteral("PostgreSQL connection failed: ") + result.error);
        }
        if (done && (!guarded || guard)) done();
    });
}

namespace {

// Runs a call once the events already queued, the low-priority ones among
// them, have been handled: the repaints an answer asked for (a widget's
// update request is posted at low priority) come before the waiter's work.
class AfterQueuedRepaints final : public QObject {
public:
    explicit AfterQueuedRepaints(std::function<void()> call) : call_(std::move(call)) {}
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User) return QObject::event(event);
        const std::function<void()> call = std::move(call_);
        deleteLater();
        if (call) call();
        return true;
    }

private:
    std::function<void()> call_;
};

}  // namespace

void ConnectivityService::awaitAnswer(QObject* context, std::function<void()> done)
{
    if (!probeOnItsWay()) {
        testPostgresConnection(context, std::move(done));
        return;
    }
    // Asked again, the server would answer what the probe on its way (started
    // moments ago, at the start) is about to; a second connection would only
    // compete with it for the processors.
    QPointer<QObject> guard = context;
    const bool guarded = context != nullptr;
    connect(
        this, &ConnectivityService::answered, this,
        [guard, guarded, done = std::move(done)]() mutable {
            if (!done) return;
            auto* later = new AfterQueuedRepaints([guard, guarded, done = std::move(done)] {
                if (!guarded || guard) done();
            });
            QCoreApplication::postEvent(later, new QEvent(QEvent::User), Qt::LowEventPriority);
        },
        Qt::SingleShotConnection);
}

void ConnectivityService::reportServerAnswered()
{
    probeTaken_ = probesStarted_;  // newer than any probe still on its way
    certificateRefused_ = false;
    setConnected(true);
    markSuccessfulConnection();
}

void ConnectivityService::reportServerUnreachable()
{
    probeTaken_ = probesStarted_;
    setConnected(false);
}

void ConnectivityService::probeNow()
{
    if (probing_ || probeOnItsWay()) return;
    if (answeredMomentsAgo()) return;
    probing_ = true;
    testPostgresConnection(this, [this] { probing_ = false; });
}

void ConnectivityService::setConnected(bool connected)
{
    if (connected) retry_->stop();
    else if (!retry_->isActive()) retry_->start();
    answered_ = true;
    lastAnswer_.start();
    if (connected != connected_) {
        connected_ = connected;
        emit connectedChanged(connected);
    }
    emit answered();
}

namespace {

// One thread: the marks reach the file in the order they were made. Its work
// ends before the application object goes, as the worker pool's does.
QThreadPool* markWriter()
{
    static QThreadPool pool;
    static const bool drained = [] {
        pool.setMaxThreadCount(1);
        qAddPostRoutine([] { pool.waitForDone(); });
        return true;
    }();
    (void)drained;
    return &pool;
}

}  // namespace

// The write syncs the preference file to disk (a millisecond and more on a
// busy disk), and the first answer comes while the login page waits to paint
// its connection line: it goes to a thread of its own.
void ConnectivityService::markSuccessfulConnection()
{
    markWriter()->start([at = SessionClock::nowMs()] {
        try {
            Preferences::setInt(QLatin1String(kLastSuccessfulConnectionKey), at);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error marking successful connection"), error);
        }
    });
}

void ConnectivityService::settleConnectionMarks() const
{
    markWriter()->waitForDone();
}

void ConnectivityService::shouldSkipLogin(QObject* context, std::function<void(StoredSignIn)> done)
{
    AppLogger::i(QStringLiteral("Checking if should skip login..."));
    AppLogger::i(QStringLiteral("PostgreSQL connected: ") + yesNo(connected_));
    if (connected_) {
        continueSkipCheck(context, std::move(done));
        return;
    }
    AppLogger::i(QStringLiteral("Not connected to PostgreSQL, testing connection..."));
    QPointer<QObject> guard = context;
    awaitAnswer(context, [this, guard, done = std::move(done)]() mutable {
        AppLogger::i(QStringLiteral("After test - PostgreSQL connected: ") + yesNo(connected_));
        continueSkipCheck(guard, std::move(done));
    });
}

void ConnectivityService::continueSkipCheck(QObject* context, std::function<void(StoredSignIn)> done)
{
    auto unreachable = [this, done] {
        // An unreachable server cannot validate anything: the offline window
        // decides instead of a doomed online validation.
        const bool recent = hasRecentSuccessfulConnection();
        AppLogger::i(QStringLiteral("Has recent successful connection: ") + yesNo(recent));
        AppLogger::i(QStringLiteral("Not skipping login - conditions not met"));
        if (done) done(StoredSignIn::unverified);
    };
    if (!connected_) {
        unreachable();
        return;
    }
    AppLogger::i(QStringLiteral("Connected to PostgreSQL, validating stored credentials..."));
    validateStoredCredentials(context, [this, done, unreachable](StoredSignIn answer) {
        AppLogger::i(QStringLiteral("Stored credentials valid: ") + yesNo(answer == StoredSignIn::accepted));
        if (answer == StoredSignIn::accepted) {
            AppLogger::i(QStringLiteral("Skipping login - valid PostgreSQL authentication"));
            if (done) done(answer);
            return;
        }
        if (!connected_) {
            unreachable();
            return;
        }
        AppLogger::i(answer == StoredSignIn::rejected ? QStringLiteral("Not skipping login - the server refused the stored sign-in")
                     : answer == StoredSignIn::unconfirmed
                         ? QStringLiteral("Not skipping login - the server answers but the stored sign-in cannot be re-validated")
                         : QStringLiteral("Not skipping login - conditions not met"));
        if (done) done(answer);
    });
}

bool ConnectivityService::hasRecentSuccessfulConnection() const
{
    settleConnectionMarks();
    try {
        const auto last = Preferences::getInt(QLatin1String(kLastSuccessfulConnectionKey));
        AppLogger::i(QStringLiteral("Last connection timestamp: ") + (last ? QString::number(*last) : QStringLiteral("null")));
        if (!last) {
            AppLogger::i(QStringLiteral("No previous successful connection found"));
            return false;
        }
        const qint64 now = SessionClock::nowMs();
        const qint64 hours = (now - *last) / (3600 * 1000);  // truncated toward zero
        AppLogger::i(QStringLiteral("Last connection: ") + dateText(*last));
        AppLogger::i(QStringLiteral("Current time: ") + dateText(now));
        AppLogger::i(QStringLiteral("Difference: %1 hours").arg(hours));
        // A connection "in the future" means the clock was set back: not recent.
        const bool recent = now >= *last && hours < 49;
        AppLogger::i(QStringLiteral("Within 48 hours: ") + yesNo(recent));
        return recent;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error checking recent connection"), error);
        return false;
    }
}

void ConnectivityService::validateStoredCredentials(QObject* context, std::function<void(StoredSignIn)> done)
{
    if (!connected_) {
        AppLogger::i(QStringLiteral("Cannot validate credentials - not connected to PostgreSQL"));
        if (done) done(StoredSignIn::unverified);
        return;
    }
    const QString username = Preferences::getString(QLatin1String(kLastAuthenticatedUserKey)).value_or(QString());
    QPointer<QObject> guard = context;
    const bool guarded = context != nullptr;
    auto deliver = [guard, guarded, done](StoredSignIn answer) {
        if (done && (!guarded || guard)) done(answer);
    };
    secureStore().read(QLatin1String(kLastAuthenticatedPasswordKey), this,
                       [this, username, deliver](const SecretResult& secret) {
        if (secret.status == SecretStatus::unavailable)
            AppLogger::w(QStringLiteral("No credential store answers: the stored sign-in cannot be re-validated"));
        const bool hasPassword = secret.ok() && secret.value.has_value();
        AppLogger::i(QStringLiteral("Stored username: ") + username);
        AppLogger::i(QStringLiteral("Has stored password: ") + yesNo(hasPassword));
        if (username.isEmpty() || !hasPassword) {
            AppLogger::i(QStringLiteral("No stored credentials found"));
            // The offline window is for a server that cannot be asked; one
            // that answers must see the password typed again.
            deliver(connected_ ? StoredSignIn::unconfirmed : StoredSignIn::unverified);
            return;
        }
        AppLogger::i(QStringLiteral("Validating credentials against PostgreSQL..."));
        const QString password = *secret.value;
        whileAlive(this, QtConcurrent::run(orvo::workerPool(), [username, password] {
            // A start only re-checks the password; the schema work belongs to a sign-in.
            return PostgresService::instance().authenticateUserWithDetails(
                username, password, {}, PostgresService::AccountSetup::credentialsOnly);
        })).then([this, deliver](const AuthResult& result) {
            AppLogger::i(QStringLiteral("Authentication result: ") + yesNo(result.success));
            if (result.success) {
                if (result.user) storeAuthenticationResult(*result.user);
                deliver(StoredSignIn::accepted);
                return;
            }
            AppLogger::i(QStringLiteral("Authentication error: ") + result.error.value_or(QString()));
            // The failure may be the server going away: the flag follows it,
            // and only a server still answering has refused the sign-in.
            testPostgresConnection(nullptr, [this, deliver] {
                deliver(connected_ ? StoredSignIn::rejected : StoredSignIn::unverified);
            });
        });
    });
}

void ConnectivityService::storeAuthenticationResult(const QVariantMap& user)
{
    try {
        QString name = user.value(QStringLiteral("username")).toString();
        if (name.startsWith(PostgresService::kUserPrefix)) name = name.mid(PostgresService::kUserPrefix.size());
        Preferences::setString(QStringLiteral("auth.stored_username"), name);
        Preferences::setString(QStringLiteral("auth.stored_user_db"), user.value(QStringLiteral("db_name")).toString());
        Preferences::setString(QStringLiteral("auth.stored_user_id"), user.value(QStringLiteral("id")).toString());
        AppLogger::i(QStringLiteral("Authentication result stored for session restoration (username: %1)").arg(name));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error storing authentication result"), error);
    }
}

void ConnectivityService::storeLastAuthentication(const QString& username, const QString& password)
{
    try {
        Preferences::setString(QLatin1String(kLastAuthenticatedUserKey), username);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error storing last authentication"), error);
        return;
    }
    // A sign-in is the user at the keyboard: an unlock prompt dismissed
    // earlier (at the start) may be asked once more for this save.
    secureStore().allowUnlockPrompt();
    if (const auto account = PostgresService::instance().accountCredentials()) {
        const QJsonObject stored{{QStringLiteral("db_name"), account->dbName},
                                 {QStringLiteral("role"), account->role},
                                 {QStringLiteral("password"), account->password}};
        secureStore().write(QLatin1String(kAccountRoleKey),
                            QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)), this,
                            [](const SecretResult& result) {
                                if (!result.ok() && result.status != SecretStatus::unavailable)
                                    AppLogger::e(QStringLiteral("Error storing the account role"), result.error);
                            });
    } else {
        secureStore().remove(QLatin1String(kAccountRoleKey), this, [](const SecretResult&) {});
    }
    secureStore().write(QLatin1String(kLastAuthenticatedPasswordKey), password, this, [this](const SecretResult& result) {
        if (result.status == SecretStatus::unavailable) {
            AppLogger::w(QStringLiteral("No credential store answers: the password is not stored, so the sign-in "
                                        "cannot be re-validated at the next start (the offline window still applies)"));
        } else if (!result.ok()) {
            AppLogger::e(QStringLiteral("Error storing last authentication"), result.error);
            emit credentialsNotSaved(result.error);
        }
    });
}

void ConnectivityService::restoreAccountRole(const QString& dbName)
{
    secureStore().read(QLatin1String(kAccountRoleKey), this, [dbName](const SecretResult& secret) {
        if (!secret.ok() || !secret.value) return;
        const QJsonObject stored = QJsonDocument::fromJson(secret.value->toUtf8()).object();
        const QString storedDb = stored.value(QLatin1String("db_name")).toString();
        if (storedDb != dbName || PostgresService::instance().dbname() != dbName) return;
        if (PostgresService::instance().accountCredentials()) return;  // a newer sign-in answered
        PostgresService::instance().setAccountCredentials({storedDb, stored.value(QLatin1String("role")).toString(),
                                                           stored.value(QLatin1String("password")).toString()});
        AppLogger::i(QStringLiteral("Account role restored for ") + dbName);
    });
}

void ConnectivityService::clearLastAuthentication()
{
    try {
        Preferences::remove(QLatin1String(kLastAuthenticatedUserKey));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error clearing last authentication"), error);
    }
    secureStore().remove(QLatin1String(kAccountRoleKey), this, [](const SecretResult&) {});
    secureStore().remove(QLatin1String(kLastAuthenticatedPasswordKey), this, [](const SecretResult& result) {
        if (!result.ok() && result.status != SecretStatus::unavailable)
            AppLogger::e(QStringLiteral("Error clearing last authentication"), result.error);
    });
}

void ConnectivityService::resetForTesting()
{
    // A mark still on its way belongs to the case before, and to its preference file.
    settleConnectionMarks();
    connected_ = false;
    answered_ = false;
    lastAnswer_.invalidate();
    certificateRefused_ = false;
    probeTaken_ = probesStarted_;  // what is still on its way belongs to the case before
    retry_->stop();
    probe_ = serverProbe();
    store_ = nullptr;
}

}  // namespace orvo

#include "moc_connectivity_service.cpp"
