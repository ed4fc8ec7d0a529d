#include "app/services/backend/hosted_backend.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/core/preferences.h"
#include "app/core/user_session.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/credentials/secure_store.h"
#include "app/services/backend/secure_store_token_store.h"
#include "backend/client/token_refresh_service.h"
#include "chat/database/chat_database.h"
#include "chat/utils/log_store.h"
#include "chat/utils/session_refresh_log.h"
#include "host/platform/platform.h"

#include <QDir>

namespace orvo {

namespace {
QString s(const char* text) { return QString::fromUtf8(text); }
}  // namespace

HostedBackend& HostedBackend::instance()
{
    static HostedBackend* backend = new HostedBackend;  // lives as long as the process
    return *backend;
}

HostedBackend::~HostedBackend() = default;

backend::TokenStore* HostedBackend::keyStore() const { return tokens_.get(); }

void HostedBackend::configure(const EnvConfig& env, SecureStore& store)
{
    if (configured_) return;
    configured_ = true;
    const backend::BackendConfig config{QUrl(env.value(QStringLiteral("SUPABASE_URL")).trimmed()),
                                        env.value(QStringLiteral("SUPABASE_ANON_KEY")).trimmed().toUtf8()};
    emailDomain_ = env.value(QStringLiteral("AUTH_EMAIL_DOMAIN")).trimmed();
    if (!config.isValid() || config.url.isRelative()) {
        AppLogger::i(s("Hosted backend not configured: SUPABASE_URL or SUPABASE_ANON_KEY missing"));
        return;
    }
    // The chat's logs and the shared refresh lock live in the program's data folder.
    const QString folder = platform::orvoDataDir();
    chat::LogStore::setFolder(folder);
    store_ = &store;
    tokens_ = std::make_unique<SecureStoreTokenStore>(store);
    session_ = std::make_unique<backend::BackendSession>(config, *tokens_);
    refresh_ = std::make_unique<backend::TokenRefreshService>(
        *session_, *tokens_, QDir(folder).filePath(QString::fromLatin1(backend::FileLockManager::kFileName)),
        chat::SessionRefreshLog::make(*session_, nullptr));
    session_->setRefreshService(refresh_.get());
}

void HostedBackend::signInAfterLogin(const QString& username, const QString& password, std::function<void(bool)> done)
{
    signInAnswering(username, password, [done](const SignInAnswer& answer) {
        if (done) done(answer.signedIn);
    });
}

void HostedBackend::signInAnswering(const QString& username, const QString& password,
                                    std::function<void(const SignInAnswer&)> answered)
{
    const auto finish = [answered](SignInAnswer answer) {
        if (answered) answered(answer);
    };
    if (!session_) {
        AppLogger::i(s("Supabase auth skipped: the hosted backend is not configured"));
        return finish({false, std::nullopt, s("the hosted backend is not configured")});
    }
    if (emailDomain_.isEmpty()) {
        AppLogger::e(s("Supabase auth failed"), s("AUTH_EMAIL_DOMAIN is not configured"));
        return finish({false, std::nullopt, s("AUTH_EMAIL_DOMAIN is not configured")});
    }
    const QString email = username + QLatin1Char('@') + emailDomain_;
    // The chat file goes to the business session that asked, never to a later one.
    std::weak_ptr<UserSession> asking = UserSession::current();
    session_->signInWithPassword(email, password, this, [this, finish, asking](const std::optional<backend::BackendError>& error) {
        if (error) {
            AppLogger::e(s("Supabase auth failed"),
                         error->message + (error->code.isEmpty() ? QString() : QStringLiteral(" (") + error->code + QLatin1Char(')')));
            return finish({false, error, {}});
        }
        if (session_->userId().isEmpty()) {
            AppLogger::w(s("Supabase auth returned null user"));
            return finish({});
        }
        AppLogger::i(s("Supabase auth successful: ") + session_->userId());
        openChatDatabase(asking);
        finish({true, std::nullopt, {}});
    });
}

void HostedBackend::resumeAfterRestore(std::function<void(bool)> done)
{
    const auto finish = [done](bool signedIn) {
        if (done) done(signedIn);
    };
    if (!session_) {
        AppLogger::i(s("Supabase session restore skipped: the hosted backend is not configured"));
        return finish(false);
    }
    std::weak_ptr<UserSession> asking = UserSession::current();
    session_->restore(this, [this, finish, asking](const std::optional<backend::BackendError>& error) {
        if (error) {
            AppLogger::w(s("Supabase session not restored: ") + error->message);
            return signInWithStoredLogin(error->message, finish);
        }
        if (session_->userId().isEmpty()) {
            AppLogger::w(s("Supabase session restored without a user"));
            return finish(false);
        }
        AppLogger::i(s("Supabase session restored: ") + session_->userId());
        openChatDatabase(asking);
        finish(true);
    });
}

void HostedBackend::signInWithStoredLogin(const QString& why, std::function<void(bool)> finish)
{
    // The business sign-in was restored with the login stored at the last
    // sign-in: the same login makes a new backend session.
    const auto off = [this, why, finish](const QString& reason) {
        AppLogger::w(s("Supabase sign-in with the stored login not possible: ") + reason);
        emit chatOff(why + s("; ") + reason);
        finish(false);
    };
    const std::shared_ptr<UserSession> user = UserSession::current();
    const QString name = user ? user->username() : QString();
    const std::optional<QString> stored = Preferences::getString(QLatin1String(ConnectivityService::kLastAuthenticatedUserKey));
    if (name.isEmpty() || stored.value_or(QString()) != name) return off(s("no login is stored for this user"));
    if (!store_) return off(s("no credential store"));
    store_->read(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey), this,
                 [this, name, off, finish](const SecretResult& secret) {
                     if (!secret.ok() || secret.value.value_or(QString()).isEmpty())
                         return off(s("the stored password could not be read"));
                     if (UserSession::current() == nullptr || UserSession::current()->username() != name)
                         return finish(false);  // signed out meanwhile
                     AppLogger::i(s("Supabase session made again with the stored login"));
                     signInAfterLogin(name, *secret.value, [off, finish](bool signedIn) {
                         if (!signedIn) return off(s("the sign-in with the stored login failed"));
                         finish(true);
                     });
                 });
}

void HostedBackend::openChatDatabase(const std::weak_ptr<UserSession>& asking) const
{
    const auto user = asking.lock();
    if (!user || user != UserSession::current()) return;
    const QString folder = platform::orvoDataDir();
    if (folder.isEmpty()) {
        AppLogger::e(s("Chat database not opened"), s("no local data folder"));
        return;
    }
    try {
        const QString path = chat::ChatDatabase::filePathFor(folder, session_->userId());
        const auto open = user->part<chat::ChatDatabase>();
        if (open && open->filePath() == path) return;
        user->setPart(std::make_shared<chat::ChatDatabase>(path));
    } catch (const std::exception& error) {
        AppLogger::e(s("Chat database not opened"), error);
    }
}

std::shared_ptr<chat::ChatDatabase> HostedBackend::chatDatabase()
{
    const auto user = UserSession::current();
    return user ? user->part<chat::ChatDatabase>() : nullptr;
}

void HostedBackend::signOutOnLogout(std::function<void()> done)
{
    if (!session_) {
        AppLogger::i(s("Supabase sign-out skipped: the hosted backend is not configured"));
        if (done) done();
        return;
    }
    session_->signOut(this, [done](const std::optional<backend::BackendError>& error) {
        if (error) AppLogger::e(s("Failed to sign out from Supabase"), error->message);
        else AppLogger::i(s("Supabase session cleared on logout"));
        if (done) done();
    });
}

void HostedBackend::reset()
{
    store_.clear();
    refresh_.reset();
    session_.reset();
    tokens_.reset();
    emailDomain_.clear();
    configured_ = false;
}

}  // namespace orvo

#include "moc_hosted_backend.cpp"
