/*
 * Passes token saves, loads and erasures to the credential store and translates each SecretResult
 * into the callback's arguments. When the store no longer exists, the callback is answered with an
 * error before the method returns. The callback may be empty in all three.
 */
#include "app/services/backend/secure_store_token_store.h"

#include "app/services/credentials/secure_store.h"

namespace orvo {

namespace {
const QString kStoreGone = QStringLiteral("The credential store is gone");
}  // namespace

SecureStoreTokenStore::SecureStoreTokenStore(SecureStore& store, QObject* parent) : QObject(parent), store_(&store) {}

void SecureStoreTokenStore::save(const QString& key, const QString& secret, Done done)
{
    if (!store_) {
        if (done) done(false, kStoreGone);
        return;
    }
    store_->write(key, secret, this, [done = std::move(done)](const SecretResult& result) {
        if (done) done(result.ok(), result.error);
    });
}

void SecureStoreTokenStore::load(const QString& key, Loaded done)
{
    if (!store_) {
        if (done) done(std::nullopt, kStoreGone);
        return;
    }
    store_->read(key, this, [done = std::move(done)](const SecretResult& result) {
        if (!done) return;
        switch (result.status) {
        case SecretStatus::ok:
            // Success without a value loads as an empty string, since nullopt would mean that no
            // entry exists.
            return done(result.value.value_or(QString()), {});
        case SecretStatus::notFound:
            // Nullopt with an empty error means nothing is saved.
            return done(std::nullopt, {});
        case SecretStatus::unavailable:
        case SecretStatus::failed:
            // A failure needs some error text, or it would look like a missing entry.
            return done(std::nullopt, result.error.isEmpty() ? QStringLiteral("Credential store failed") : result.error);
        }
    });
}

void SecureStoreTokenStore::erase(const QString& key, Done done)
{
    if (!store_) {
        if (done) done(false, kStoreGone);
        return;
    }
    store_->remove(key, this, [done = std::move(done)](const SecretResult& result) {
        if (done) done(result.ok(), result.error);
    });
}

}  // namespace orvo

#include "moc_secure_store_token_store.cpp"
