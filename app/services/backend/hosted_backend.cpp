/*
 * Signs the user in to the hosted backend beside the business sign-in, and opens and closes her
 * chat with it. After configure() has built the session objects, a fresh sign-in or a restored
 * session leads to openChatDatabase(), which hangs the database on the current UserSession. Where
 * a seal has to be opened first, the path goes through openChatStore() and the password. Logout
 * runs the other way: the database is closed, then the folder sealed. The calls answer through
 * callbacks, so the later steps check again that the user who asked is still the current one.
 */
#include "app/services/backend/hosted_backend.h"

#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/core/preferences.h"
#include "app/core/user_session.h"
#include "app/services/backend/chat_store_lock.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/utils/while_alive.h"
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
    // Only the pointer is static: no destructor runs at exit, so the backend does not depend on
    // the order in which other statics are destroyed.
    static HostedBackend* backend = new HostedBackend;  // lives as long as the process
    return *backend;
}

// Defined here, where the includes make the types behind the unique_ptr members complete, as
// deleting them requires.
HostedBackend::~HostedBackend() = default;

// Null before a successful configure() and after reset(). The pointer is borrowed: reset()
// destroys the object behind it, so callers should not keep it.
backend::TokenStore* HostedBackend::keyStore() const { return tokens_.get(); }

SecureStore* HostedBackend::secureStore() const { return store_; }

void HostedBackend::configure(const EnvConfig& env, SecureStore& store)
{
    // The flag is set before the settings are checked, so a refused configuration counts too:
    // later calls do nothing until reset().
    if (configured_) return;
    configured_ = true;
    const backend::BackendConfig config{QUrl(env.value(QStringLiteral("SUPABASE_URL")).trimmed()),
                                        env.value(QStringLiteral("SUPABASE_ANON_KEY")).trimmed().toUtf8()};
    emailDomain_ = env.value(QStringLiteral("AUTH_EMAIL_DOMAIN")).trimmed();
    // A host name without a scheme parses as a relative URL and is refused here. session_ and
    // lock_ then stay null, which is what the other methods test for "not configured".
    if (!config.isValid() || config.url.isRelative()) {
        AppLogger::i(s("Hosted backend not configured: SUPABASE_URL or SUPABASE_ANON_KEY missing"));
        return;
    }
    // The chat's logs and the shared refresh lock live in the program's data folder.
    const QString folder = platform::orvoDataDir();
    chat::LogStore::setFolder(folder);
    store_ = &store;
    tokens_ = std::make_unique<SecureStoreTokenStore>(store);
    // Built from the bottom up: the session works on the token store, the refresh service on both.
    // The session is told of the refresh service afterwards, since that one needs the session to
    // exist first.
    session_ = std::make_unique<backend::BackendSession>(config, *tokens_);
    refresh_ = std::make_unique<backend::TokenRefreshService>(
        *session_, *tokens_, QDir(folder).filePath(QString::fromLatin1(backend::FileLockManager::kFileName)),
        chat::SessionRefreshLog::make(*session_, nullptr));
    session_->setRefreshService(refresh_.get());
    lock_ = std::make_unique<ChatStoreLock>(folder, *tokens_);
}

// The short form of signInAnswering(): only yes or no, the reason is dropped. `done` may be empty.
void HostedBackend::signInAfterLogin(const QString& username, const QString& password, std::function<void(bool)> done)
{
    signInAnswering(username, password, [done](const SignInAnswer& answer) {
        if (done) done(answer.signedIn);
    });
}

// Each path ends in one `finish`. A failure carries the backend's error, or a text of its own, or
// neither when the sign-in succeeded without a user. An empty `answered` is allowed.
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
    // The password is captured because it is needed a second time, once the backend has accepted
    // it: it opens the seal of the chat folder.
    session_->signInWithPassword(email, password, this, [this, finish, asking, password](const std::optional<backend::BackendError>& error) {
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
        openChatStore(asking, password, [finish](const QString& failure) {
            // A chat that could not be opened makes the whole answer "not signed in", although the
            // backend session exists by then.
            if (!failure.isEmpty()) return finish({false, std::nullopt, failure});
            finish({true, std::nullopt, {}});
        });
    });
}

// `done` gets an empty text unless opening the store failed. Empty therefore does not prove that
// the chat is open: it also comes when the asking user has signed out meanwhile.
void HostedBackend::openChatStore(const std::weak_ptr<UserSession>& asking, const QString& password,
                                  std::function<void(const QString&)> done)
{
    const QString userId = session_->userId();
    const auto user = asking.lock();
    // Locking alone is not enough: something else may keep an ended UserSession alive, so it must
    // also be the current one.
    if (!user || user != UserSession::current()) return done({});
    const auto open = user->part<chat::ChatDatabase>();
    // A chat already open for this user is left alone, without going through the lock a second
    // time; with no lock there is no seal to open.
    if (!lock_ || (open && openUser_ == userId)) {
        openChatDatabase(asking);
        return done({});
    }
    QPointer<HostedBackend> self(this);
    lock_->open(userId, password, [self, asking, userId, done](bool ok, const QString& error) {
        if (!self) return;
        const auto user = asking.lock();
        if (!user || user != UserSession::current()) {
            // Signed out while it opened: sealed again at once.
            self->lock_->expectClose();
            self->lock_->close(userId, [](bool, const QString&) {});
            return done({});
        }
        if (!ok) {
            const QString why = s("your chat could not be opened on this computer: ") + error;
            emit self->chatOff(why);
            return done(why);
        }
        self->openChatDatabase(asking);
        done({});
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
    // Any restore error, whatever its kind, leads to a new sign-in with the stored login.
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
        openRestoredChat(asking, finish);
    });
}

void HostedBackend::openRestoredChat(const std::weak_ptr<UserSession>& asking, std::function<void(bool)> finish)
{
    const QString userId = session_->userId();
    // She never signed out: her chat lies open, unless a sign-out ended
    // before the program did or her seal was never made (kept since an
    // earlier version): the stored login opens or makes it.
    if (!lock_ || (!lock_->isSealed(userId) && lock_->seal().hasKey(userId))) {
        openChatDatabase(asking);
        return finish(true);
    }
    const auto user = asking.lock();
    const QString name = user ? user->username() : QString();
    const std::optional<QString> stored = Preferences::getString(QLatin1String(ConnectivityService::kLastAuthenticatedUserKey));
    const bool sealed = lock_->isSealed(userId);
    // The way on when no password can be had. A sealed chat stays shut and the user is told; an
    // unsealed one is opened as it lies.
    const auto withoutLogin = [this, asking, finish, sealed](const QString& why) {
        if (sealed) {
            emit chatOff(s("your chat is sealed and ") + why + s(": sign in again to open it"));
            return finish(false);
        }
        AppLogger::w(s("The chat has no seal yet and ") + why + s(": it is sealed at a later sign-in"));
        openChatDatabase(asking);
        finish(true);
    };
    // The stored password belongs to the stored user name. If "anna" is stored and "ben" is signed
    // in, it must not be tried: the seal answers a wrong password by setting the sealed chat aside
    // and beginning a new one.
    if (!store_ || name.isEmpty() || stored.value_or(QString()) != name) return withoutLogin(s("no login is stored"));
    QPointer<HostedBackend> self(this);
    store_->read(QLatin1String(ConnectivityService::kLastAuthenticatedPasswordKey), this,
                 [self, asking, finish, withoutLogin](const SecretResult& secret) {
                     if (!self) return;
                     // A read that succeeds with no value or an empty one counts as unreadable.
                     // The dereference of the value below relies on this test.
                     if (!secret.ok() || secret.value.value_or(QString()).isEmpty())
                         return withoutLogin(s("the stored login could not be read"));
                     self->openChatStore(asking, *secret.value, [finish](const QString& failure) { finish(failure.isEmpty()); });
                 });
}

void HostedBackend::signInWithStoredLogin(const QString& why, std::function<void(bool)> finish)
{
    // The business sign-in was restored with the login stored at the last
    // sign-in: the same login makes a new backend session.
    const auto off = [this, why, finish](const QString& reason) {
        AppLogger::w(s("Supabase sign-in with the stored login not possible: ") + reason);
        // Joins both causes, the failed restore first: "session expired" and "no credential store"
        // give "session expired; no credential store".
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
                     // The read answers later, when another user may be current; signing in with
                     // this name would then open the wrong chat. No chatOff here, as the user it
                     // concerned is gone.
                     if (UserSession::current() == nullptr || UserSession::current()->username() != name)
                         return finish(false);  // signed out meanwhile
                     AppLogger::i(s("Supabase session made again with the stored login"));
                     signInAfterLogin(name, *secret.value, [off, finish](bool signedIn) {
                         if (!signedIn) return off(s("the sign-in with the stored login failed"));
                         finish(true);
                     });
                 });
}

// Needs session_ with a user id, which names the file. Failures are logged, not returned;
// chatDatabase() shows whether a database is there.
void HostedBackend::openChatDatabase(const std::weak_ptr<UserSession>& asking)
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
        // The same file is already open: the existing object is kept, so that two do not work on
        // one file.
        if (open && open->filePath() == path) return;
        auto database = std::make_shared<chat::ChatDatabase>(path);
        // Recorded only after the constructor, which may throw, so openUser_ does not name a user
        // whose database failed to open. Both must be set before the move below empties
        // `database`.
        openUser_ = session_->userId();
        openDatabase_ = database;
        user->setPart(std::move(database));
    } catch (const std::exception& error) {
        AppLogger::e(s("Chat database not opened"), error);
    }
}

std::shared_ptr<chat::ChatDatabase> HostedBackend::chatDatabase()
{
    const auto user = UserSession::current();
    // Null when nobody is signed in or her chat has not been opened; callers must test it.
    return user ? user->part<chat::ChatDatabase>() : nullptr;
}

// Sealing and the backend sign-out run side by side. `done` follows the sign-out alone, even a
// failed one; the end of the sealing is told by chatSealed.
void HostedBackend::signOutOnLogout(std::function<void()> done)
{
    if (!session_) {
        AppLogger::i(s("Supabase sign-out skipped: the hosted backend is not configured"));
        if (done) done();
        return;
    }
    if (!openUser_.isEmpty() && lock_) {
        lock_->expectClose();
        // The exchange hands over the user and her database and empties the members at once: a
        // second logout does not seal again, and a next user may sign in while this sealing still
        // waits.
        sealWhenClosed(std::exchange(openUser_, QString()), std::exchange(openDatabase_, {}));
    }
    session_->signOut(this, [done](const std::optional<backend::BackendError>& error) {
        if (error) AppLogger::e(s("Failed to sign out from Supabase"), error->message);
        else AppLogger::i(s("Supabase session cleared on logout"));
        if (done) done();
    });
}

// Three steps, each waiting for the one before: the chat's dispose, the closing of the database,
// the sealing. Sealing removes the folder, so the file must be closed by then.
void HostedBackend::sealWhenClosed(const QString& userId, std::weak_ptr<chat::ChatDatabase> database)
{
    // The chat's threads let go of the file once its dispose ended; then the
    // file is closed for good, whoever still holds its object, and sealed.
    QPointer<HostedBackend> self(this);
    whileAlive(this, lastChatDispose_ ? lastChatDispose_() : QtFuture::makeReadyFuture()).then([self, userId, database] {
        const auto open = database.lock();
        // An expired pointer means the database object is already destroyed, so there is nothing
        // to wait for.
        const QFuture<void> closed = open ? open->close() : QtFuture::makeReadyFuture();
        if (!self) return;
        whileAlive(self.data(), closed).then([self, userId] {
            // reset() may have removed the lock while the database was closing.
            if (!self || !self->lock_) return;
            self->lock_->close(userId, [self, userId](bool sealed, const QString&) {
                if (self) emit self->chatSealed(userId, sealed);
            });
        });
    });
}

void HostedBackend::chatPasswordChanged(const QString& oldPassword, const QString& newPassword)
{
    // openUser_ is set only from the opening of the chat until logout, so a change with no chat
    // open does nothing here.
    if (!lock_ || openUser_.isEmpty()) return;
    lock_->changePassword(openUser_, oldPassword, newPassword, [](bool, const QString&) {});
}

// Back to the state before configure(), which can then run again. Taken down against the order of
// building: what works on the session and the token store goes before them.
void HostedBackend::reset()
{
    // The credential store is the caller's; only the pointer is dropped.
    store_.clear();
    lock_.reset();
    openUser_.clear();
    openDatabase_.reset();
    refresh_.reset();
    session_.reset();
    tokens_.reset();
    emailDomain_.clear();
    configured_ = false;
}

}  // namespace orvo

#include "moc_hosted_backend.cpp"
