#include "app/services/credentials/keychain_secure_store.h"

#include "app/core/app_logger.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace orvo {

namespace {

const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");

QString describe(QKeychain::Job& job)
{
    return QStringLiteral("%1 (%2)").arg(job.errorString()).arg(static_cast<int>(job.error()));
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
    QPointer<KeychainSecureStore> self(this);
    runJob(new QKeychain::ReadPasswordJob(service_), key,
           [](QKeychain::Job& job) {
               if (job.error() == QKeychain::NoError)
                   return SecretResult::success(static_cast<QKeychain::ReadPasswordJob&>(job).textData());
               if (job.error() == QKeychain::EntryNotFound) return SecretResult::notFound();
               return SecretResult::failure(describe(job));
           },
           [self, key, done = std::move(done)](SecretResult result) {
               if (result.status != SecretStatus::notFound || !self) return done(std::move(result));
               self->checkNotLocked(key, done);
           });
}

// An entry in a locked keyring whose unlock prompt nobody answers reads as
// "not found"; a caller would then take a stored key for a missing one and
// make a new one. The service's search lists locked entries without a prompt.
void KeychainSecureStore::checkNotLocked(const QString& key, BackendCallback done)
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
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *watcher;
        if (reply.isError())
            return done(SecretResult::failure(QStringLiteral("The keyring could not be searched: ") + reply.error().message()));
        if (!reply.argumentAt<1>().isEmpty())
            return done(SecretResult::failure(QStringLiteral("The keyring is locked")));
        done(SecretResult::notFound());
    });
}

void KeychainSecureStore::writeSecret(const QString& key, const QString& secret, BackendCallback done)
{
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setTextData(secret);
    runJob(job, key,
           [](QKeychain::Job& job) {
               return job.error() == QKeychain::NoError ? SecretResult::success()
                                                        : SecretResult::failure(describe(job));
           },
           std::move(done));
}

void KeychainSecureStore::removeSecret(const QString& key, BackendCallback done)
{
    runJob(new QKeychain::DeletePasswordJob(service_), key,
           [](QKeychain::Job& job) {
               const bool gone = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
               return gone ? SecretResult::success() : SecretResult::failure(describe(job));
           },
           std::move(done));
}

// The job deletes itself once it has finished; a job the service never answers
// stays alive (the library holds a pointer to it) and the caller hears of the
// time-out instead.
void KeychainSecureStore::runJob(QKeychain::Job* job, const QString& key, Interpret interpret, BackendCallback done)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    auto pending = std::make_shared<BackendCallback>(std::move(done));
    auto finish = [pending](SecretResult result) {
        if (!*pending) return;
        BackendCallback callback = std::move(*pending);
        *pending = nullptr;
        callback(std::move(result));
    };
    connect(job, &QKeychain::Job::finished, this,
            [finish, interpret = std::move(interpret)](QKeychain::Job* finished) { finish(interpret(*finished)); });
    QTimer::singleShot(kOperationTimeoutMs, this, [finish] {
        finish(SecretResult::failure(QStringLiteral("The secret service did not answer in time")));
    });
    job->start();
}

}  // namespace orvo

#include "moc_keychain_secure_store.cpp"
