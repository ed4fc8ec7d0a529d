#include "app/services/credentials/keychain_secure_store.h"

#include "app/core/app_logger.h"
#include "base/module_loader/module_loader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace orvo {

namespace {

const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");

using credentials::KeychainOperation;
using credentials::KeychainOutcome;

constexpr modules::ModuleSpec kKeychainModule{"orvo_keychain.so", "keychain module", ORVO_KEYCHAIN_MODULE_ENTRY,
                                              credentials::kKeychainModuleAbi};

struct LoadedKeychainModule {
    const credentials::KeychainModuleApi* api = nullptr;  // null: not loaded, `error` says why
    QString error;
};

const LoadedKeychainModule& keychainModule()
{
    return modules::loadModuleOnce<LoadedKeychainModule>(kKeychainModule, [](const QString& error) {
        if (!error.isEmpty()) AppLogger::e(QStringLiteral("Keychain module not loaded"), error);
    });
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QObject* parent)
    : KeychainSecureStore(QString::fromLatin1(kDefaultService), parent)
{
}

KeychainSecureStore::KeychainSecureStore(QString service, QObject* parent)
    : SecureStore(parent), service_(std::move(service))
{
}

// Asks the Secret Service for its collections: this starts an activatable
// service and proves that one answers, without touching any secret.
void KeychainSecureStore::probe(std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        AppLogger::w(QStringLiteral("No D-Bus session bus: %1").arg(bus.lastError().message()));
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kSecretsName, kSecretsPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Service") << QStringLiteral("Collections");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        if (watcher->isError())
            AppLogger::w(QStringLiteral("The secret service does not answer: %1").arg(watcher->error().message()));
        done(!watcher->isError());
    });
}

void KeychainSecureStore::readSecret(const QString& key, BackendCallback done)
{
    const auto read = [this, key](BackendCallback answer) {
        QPointer<KeychainSecureStore> self(this);
        runJob(KeychainOperation::read, key, {},
               [](const KeychainOutcome& outcome) {
                   if (outcome.kind == KeychainOutcome::Kind::done) return SecretResult::success(outcome.text);
                   if (outcome.kind == KeychainOutcome::Kind::notFound) return SecretResult::notFound();
                   return SecretResult::failure(outcome.description);
               },
               [self, key, answer = std::move(answer)](SecretResult result) {
                   if (result.status != SecretStatus::notFound || !self) return answer(std::move(result));
                   self->checkNotLocked(key, answer);
               });
    };
    // Only an entry in a locked keyring needs the unlock prompt.
    const LockCheck entryLocked = [this, key](std::function<void(bool)> answer) {
        searchLocked(key, [answer = std::move(answer)](const QString& error, bool locked) { answer(error.isEmpty() && locked); });
    };
    guarded(entryLocked, read, std::move(done));
}

// An entry in a locked keyring whose unlock prompt nobody answers reads as
// "not found"; a caller would then take a stored key for a missing one and
// make a new one. The service's search lists locked entries without a prompt.
void KeychainSecureStore::checkNotLocked(const QString& key, BackendCallback done)
{
    searchLocked(key, [done = std::move(done)](const QString& error, bool locked) {
        if (!error.isEmpty()) return done(SecretResult::failure(QStringLiteral("The keyring could not be searched: ") + error));
        done(locked ? SecretResult::failure(QString::fromLatin1(kLockedText)) : SecretResult::notFound());
    });
}

// A locked keyring asks the desktop for its unlock at the first job that
// needs it; the jobs that come meanwhile wait for that answer, and once the
// prompt went unanswered they fail at once (no prompt of their own) until
// a caller allows one again or the keyring is unlocked.
void KeychainSecureStore::guarded(LockCheck check, Job job, BackendCallback done)
{
    turns_.push_back([this, check = std::move(check), job = std::move(job), done = std::move(done)]() mutable {
        guardedNow(std::move(check), std::move(job), [this, done = std::move(done)](SecretResult result) {
            done(std::move(result));
            nextTurn();
        });
    });
    if (!inTurn_) nextTurn();
}

void KeychainSecureStore::nextTurn()
{
    inTurn_ = !turns_.empty();
    if (!inTurn_) return;
    // Taken out first: a turn that answers at once starts the next one inside it.
    std::function<void()> turn = std::move(turns_.front());
    turns_.pop_front();
    turn();
}

void KeychainSecureStore::guardedNow(LockCheck check, Job job, BackendCallback done)
{
    check([this, check, job, done](bool locked) {
        if (!locked) return job(done);
        if (promptSpent_) return done(SecretResult::failure(QString::fromLatin1(kLockedText)));
        if (prompting_) {
            queued_.push_back([this, check, job, done] { guardedNow(check, job, done); });
            return;
        }
        prompting_ = true;
        job([this, check, done](SecretResult result) {
            check([this, result = std::move(result), done](bool stillLocked) {
                prompting_ = false;
                if (stillLocked) {
                    promptSpent_ = true;
                    watchForUnlock();
                }
                // A job that failed behind a prompt left unanswered says so in
                // the store's own words, whatever the service answered.
                done(stillLocked && result.status == SecretStatus::failed
                         ? SecretResult::failure(QString::fromLatin1(kLockedText))
                         : result);
                std::vector<std::function<void()>> queued;
                queued.swap(queued_);
                for (auto& next : queued) next();
            });
        });
    });
}

// Writes go to the default keyring: locked, a write would prompt.
void KeychainSecureStore::defaultCollectionLocked(std::function<void(bool)> answer)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kSecretsName, QStringLiteral("/org/freedesktop/secrets/aliases/default"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, kProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // No default keyring yet: the job itself says what happens.
        answer(!reply.isError() && reply.value().variant().toBool());
    });
}

void KeychainSecureStore::searchLocked(const QString& key, std::function<void(const QString&, bool)> answer)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    (void)registered;
    QDBusMessage call = QDBusMessage::createMethodCall(kSecretsName, kSecretsPath,
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("SearchItems"));
    call << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("user"), key}, {QStringLiteral("server"), service_}});
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *watcher;
        if (reply.isError()) return answer(reply.error().message(), false);
        answer({}, !reply.argumentAt<1>().isEmpty());
    });
}

// The desktop unlocking the keyring (its own prompt, a sign-in to the
// session) changes the collection: whoever waits on a locked read hears it.
void KeychainSecureStore::watchForUnlock()
{
    if (watching_) return;
    watching_ = QDBusConnection::sessionBus().connect(kSecretsName, kSecretsPath,
                                                      QStringLiteral("org.freedesktop.Secret.Service"),
                                                      QStringLiteral("CollectionChanged"), this,
                                                      SLOT(collectionChanged()));
    if (!watching_) AppLogger::w(QStringLiteral("The keyring's changes cannot be followed"));
}

void KeychainSecureStore::collectionChanged()
{
    if (promptSpent_) emit keyringUnlocked();
}

void KeychainSecureStore::writeSecret(const QString& key, const QString& secret, BackendCallback done)
{
    const auto write = [this, key, secret](BackendCallback answer) {
        runJob(KeychainOperation::write, key, secret,
               [](const KeychainOutcome& outcome) {
                   return outcome.kind == KeychainOutcome::Kind::done ? SecretResult::success()
                                                                      : SecretResult::failure(outcome.description);
               },
               std::move(answer));
    };
    guarded([this](std::function<void(bool)> answer) { defaultCollectionLocked(std::move(answer)); }, write,
            std::move(done));
}

void KeychainSecureStore::removeSecret(const QString& key, BackendCallback done)
{
    const auto remove = [this, key](BackendCallback answer) {
        runJob(KeychainOperation::remove, key, {},
               [](const KeychainOutcome& outcome) {
                   return outcome.kind != KeychainOutcome::Kind::failed ? SecretResult::success()
                                                                        : SecretResult::failure(outcome.description);
               },
               std::move(answer));
    };
    guarded([this](std::function<void(bool)> answer) { defaultCollectionLocked(std::move(answer)); }, remove,
            std::move(done));
}

// The job deletes itself once it has finished; a job the service never answers
// stays alive (the library holds a pointer to it) and the caller hears of the
// time-out instead. Without the keychain module every job fails, on the next turn.
void KeychainSecureStore::runJob(KeychainOperation operation, const QString& key, const QString& secret,
                                 Interpret interpret, BackendCallback done)
{
    auto pending = std::make_shared<BackendCallback>(std::move(done));
    auto finish = [pending](SecretResult result) {
        if (!*pending) return;
        BackendCallback callback = std::move(*pending);
        *pending = nullptr;
        callback(std::move(result));
    };
    const LoadedKeychainModule& module = keychainModule();
    if (!module.api) {
        const QString why = QStringLiteral("The credential store is not available: ") + module.error;
        QTimer::singleShot(0, this, [finish, why] { finish(SecretResult::failure(why)); });
        return;
    }
    QTimer::singleShot(kOperationTimeoutMs, this, [finish] {
        finish(SecretResult::failure(QStringLiteral("The secret service did not answer in time")));
    });
    module.api->run(operation, service_, key, secret, this,
                    [finish, interpret = std::move(interpret)](const KeychainOutcome& outcome) {
                        finish(interpret(outcome));
                    });
}

}  // namespace orvo

#include "moc_keychain_secure_store.cpp"
