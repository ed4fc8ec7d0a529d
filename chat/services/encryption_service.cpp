/*
 * Keeps a user's device key pair in the credential store and its public half on the server, and
 * seals and opens direct messages with a secret agreed between two users' keys. A message asks for
 * the conversation's secret, which comes from memory, then the store, then a new agreement between
 * the own private key and the peer's fetched public key. Results travel through callbacks, some of
 * them called before the method returns. The two caches and the name records in names_ are shared
 * state: a peer key fetched with a new version drops the secrets recorded under another version. A
 * text that does not open sends the code back through that path with refreshed keys, then to the
 * peer's earlier keys.
 */
#include "chat/services/encryption_service.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "chat/crypto/chat_key_names.h"
#include "chat/crypto/crypto_error.h"
#include "chat/services/transient_network_exception.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <chrono>
#include <memory>

namespace orvo::chat {
namespace {

using backend::QueryResult;
using backend::RestQuery;
using namespace std::chrono_literals;

// Compared by its full text in deriveSharedSecret and withSecretRetry, so it has to reach them
// unchanged; a prefix added on the way would turn a missing store into an ordinary failure that
// gets retried.
const QString kNoStore = QStringLiteral("No secure credential store: encryption keys cannot be kept");
const QString kKeysTable = QStringLiteral("user_public_keys");

// Turns a Latin-1 literal into a QString; used for column names and also for fixed column values
// such as "master".
QString column(const char* name) { return QString::fromLatin1(name); }

// A row without a key_version, or with null there, counts as version 1. So does a value that is
// not a whole number: 3 gives 3, but the string "3" gives 1.
int versionOf(const QJsonObject& row)
{
    const QJsonValue v = row.value(column("key_version"));
    return v.isNull() || v.isUndefined() ? 1 : v.toInt(1);
}

// Runs `step` for 0 .. count-1, each after the previous one called its
// `next`, then `finish`; a step that never calls `next` ends the run. Kept
// alive only by the pending `next`.
class InTurn : public std::enable_shared_from_this<InTurn> {
public:
    using Step = std::function<void(int index, std::function<void()> next)>;
    // The step must not capture the InTurn itself, or the object would own itself and stay alive
    // after the run.
    InTurn(int count, Step step, std::function<void()> finish)
        : count_(count), step_(std::move(step)), finish_(std::move(finish)) {}
    void run(int index)
    {
        // With a count of 0 the run goes straight to finish_, so an empty list still gets its
        // answer.
        if (index >= count_) return finish_();
        auto self = shared_from_this();
        // The copy of self inside this closure is what keeps the run alive while a step waits for
        // an asynchronous answer. When the step drops the closure without calling it, the object
        // is freed and finish_ does not run.
        step_(index, [self, index] { self->run(index + 1); });
    }

private:
    int count_;
    Step step_;
    std::function<void()> finish_;
};

// The temporary shared_ptr has to exist before run() is called, because run() uses
// shared_from_this(). After this line the pending closures are the owners.
void inTurn(int count, InTurn::Step step, std::function<void()> finish)
{
    std::make_shared<InTurn>(count, std::move(step), std::move(finish))->run(0);
}

// Accepts a list of rows or a single object. An empty list, a null value or a first element that
// is no object gives an empty object, which the callers read as "no row".
QJsonObject firstRow(const QJsonValue& data)
{
    if (data.isArray()) return data.toArray().isEmpty() ? QJsonObject{} : data.toArray().first().toObject();
    return data.toObject();
}

}  // namespace

// A null store is accepted: reads and writes then answer kNoStore, and erasing just goes on to its
// callback. Fetching and caching peer keys does not need the store.
EncryptionService::EncryptionService(backend::SupabaseQueryService& queries, backend::RestClient& rest,
                                     backend::TokenStore* store, ChatKeyNames keyNames, QObject* parent)
    : QObject(parent), queries_(queries), rest_(rest), store_(store), names_(std::move(keyNames)), now_([] { return QDateTime::currentDateTime(); })
{
}

EncryptionService::~EncryptionService() = default;

// Loads nothing: keys are read from the store when an operation first asks for them, so a store
// that cannot be read shows up there and not here.
void EncryptionService::initialize()
{
    Logger::info(QStringLiteral("Initializing encryption service..."));
    Logger::info(QStringLiteral("Encryption service initialized"));
}

// Works from the names recorded in keyNames, since those tell which store entries belong to the
// chat. Entries are erased one after another; the first failure ends the run with its error and
// leaves the remaining entries and their records in place, so a later call can take up the rest.
void EncryptionService::clearKeys(backend::TokenStore* store, const ChatKeyNames& keyNames, QObject* context,
                                  Answer<bool> done)
{
    Logger::info(QStringLiteral("Clearing encryption keys..."));
    if (!store) return deliver(context, done, CryptoOutcome<bool>::failure(kNoStore));
    // Only the chat's own entries: the store also holds the sign-in password
    // and the session's tokens.
    QMap<QString, QStringList> recordsByKey;
    // Records are grouped by the store key they stand for, because a secret's record also carries
    // the peer while its store key is made from the conversation alone. Two records for one
    // conversation thus cause one erase, after which both are forgotten.
    for (const QString& record : keyNames.all()) {
        if (record.startsWith(QLatin1String(ChatKeyNames::kPrivateKeyPrefix)) ||
            record.startsWith(QLatin1String(ChatKeyNames::kSharedSecretPrefix)) ||
            record.startsWith(QLatin1String(ChatKeyNames::kGroupKeyPrefix)))
            recordsByKey[ChatKeyNames::storeKeyOf(record)] << record;
    }
    // The context may be destroyed while erases are pending; the QPointer then reads as null
    // instead of dangling.
    QPointer<QObject> guard(context);
    const auto stop = [guard, done](const CryptoOutcome<bool>& outcome) {
        if (outcome.ok()) Logger::info(QStringLiteral("Encryption keys cleared"));
        deliver(guard.data(), done, outcome);
    };
    const QStringList keys = recordsByKey.keys();
    inTurn(int(keys.size()), [store, keys, recordsByKey, keyNames, stop](int index, std::function<void()> next) {
        const QString key = keys.at(index);
        store->erase(key, [records = recordsByKey.value(key), keyNames, stop, next](bool ok, const QString& error) {
            // Returning without calling next is what ends the run here; the final success callback
            // is not reached, so done gets one answer.
            if (!ok) return stop(CryptoOutcome<bool>::failure(error));
            // Records go only after the erase succeeded. Forgetting them earlier would leave an
            // entry in the store that a later clearKeys could not find.
            for (const QString& record : records) keyNames.forget(record);
            next();
        });
    }, [stop] { stop(CryptoOutcome<bool>::success(true)); });
}

// --- credential store ---------------------------------------------------------

void EncryptionService::readStore(const QString& key, std::function<void(std::optional<QString>, QString)> done)
{
    // Without a store the answer comes at once, inside this call; with one it comes whenever the
    // store calls back.
    if (!store_) return done(std::nullopt, kNoStore);
    QPointer<EncryptionService> self(this);
    store_->load(key, [self, done](std::optional<QString> value, const QString& error) {
        // The answer is dropped when the service has been destroyed meanwhile. Callers rely on
        // this when their callbacks capture a plain this.
        if (self) done(std::move(value), error);
    });
}

void EncryptionService::writeStore(const QString& key, const QString& value, std::function<void(bool, QString)> done)
{
    if (!store_) return done(false, kNoStore);
    QPointer<EncryptionService> self(this);
    store_->save(key, value, [self, key, done](bool ok, const QString& error) {
        if (!self) return;
        // Shared secrets are left out because their record needs the peer and the key version,
        // which are not known here; agreeSecret records them through rememberSecret. Other keys
        // are recorded under their store key, and only once the write succeeded.
        if (ok && !key.startsWith(QLatin1String(ChatKeyNames::kSharedSecretPrefix))) self->names_.remember(key);
        done(ok, error);
    });
}

// The callback carries no result and runs after a failed erase too, so a caller that drops a
// secret goes on either way. The record then stays, and the entry can still be found by name.
void EncryptionService::eraseStore(const QString& key, const QString& record, std::function<void()> done)
{
    if (!store_) return done();
    QPointer<EncryptionService> self(this);
    store_->erase(key, [self, record, done](bool ok, const QString&) {
        if (!self) return;
        // Key and record differ for shared secrets: the key names the store entry, the record
        // names the conversation together with the peer.
        if (ok) self->names_.forget(record);
        done();
    });
}

// --- device keys --------------------------------------------------------------

void EncryptionService::hasUserKeys(const QString& userId, QObject* context, Answer<bool> done)
{
    QPointer<QObject> guard(context);
    readStore(ChatKeyNames::privateKey(userId), [guard, done](std::optional<QString> value, const QString& error) {
        // A store that cannot be read is answered as a failure and not as false, so that the
        // caller does not take an unreadable key for a missing one.
        if (!error.isEmpty()) return deliver(guard.data(), done, CryptoOutcome<bool>::failure(error));
        deliver(guard.data(), done,
                CryptoOutcome<bool>::success(value && !value->isEmpty() && *value != QLatin1String(kPlaceholder)));
    });
}

// Proves a fresh pair usable before it is stored or published: the public half must follow from
// the private bytes, the pair must agree on a secret, that secret must open what it sealed, and
// the public key must survive parsing unchanged. Throws CryptoError at the first check that does
// not hold.
void EncryptionService::validateKeysInMemory(const CryptoPrimitives::PrivateKey& key)
{
    try {
        // Rebuilt from the stored bytes, because those are what a later start has to work with;
        // the public key derived from them must be the one about to be published.
        const CryptoPrimitives::PrivateKey again = CryptoPrimitives::privateKeyFromBytes(key.stored);
        if (again.publicKey != key.publicKey)
            throw CryptoError(QStringLiteral("Key pair mismatch - public key does not match private key"));
        SecureBytes self;
        try {
            // Agreeing with the own public key needs no second party and still runs the whole
            // derivation, which yields a key for the probe below.
            self = CryptoPrimitives::agree(key, key.publicKey);
        } catch (const CryptoError&) {
            throw CryptoError(QStringLiteral("ECDH key derivation failed"));
        }
        const QByteArray probe = QByteArrayLiteral("VALIDATION_TEST_MESSAGE_12345");
        try {
            const QByteArray iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();
            // Both a decrypt that throws and one that returns other bytes end in the handler
            // below. The empty error thrown here is replaced there by one that names the failed
            // step.
            if (CryptoPrimitives::decrypt(self, iv, CryptoPrimitives::encrypt(self, iv, probe)) != probe)
                throw CryptoError({});
        } catch (const CryptoError&) {
            throw CryptoError(QStringLiteral("Encryption/decryption cycle failed"));
        }
        // The size is compared first, so at(0) is reached only for a key of full length.
        if (key.publicKey.size() != CryptoPrimitives::kPublicKeySize || key.publicKey.at(0) != 0x04)
            throw CryptoError(QStringLiteral("Invalid public key format after conversion"));
        try {
            if (CryptoPrimitives::parsePublicKey(key.publicKey) != key.publicKey) throw CryptoError({});
        } catch (const CryptoError&) {
            throw CryptoError(QStringLiteral("Public key format conversion failed"));
        }
    } catch (const CryptoError& e) {
        // Logged here and passed on, so that generateUserKeys stops before anything is written.
        Logger::error(QStringLiteral("In-memory key validation failed"), e.message());
        throw;
    }
}

// Creates, checks, stores and then publishes a key pair, in that order. Storing first means that
// no public key reaches the server whose private half could not be kept. If publishing fails, the
// stored key stays, and ensureUserKeys later finds it missing on the server and publishes it.
void EncryptionService::generateUserKeys(const QString& userId, QObject* context, Answer<bool> done)
{
    Logger::info(QStringLiteral("Generating ECDH key pair for user: %1").arg(userId));
    QPointer<QObject> guard(context);
    const auto fail = [userId, guard, done](const QString& error) {
        Logger::error(QStringLiteral("Failed to generate ECDH keys for user %1").arg(userId), error);
        deliver(guard.data(), done, CryptoOutcome<bool>::failure(error));
    };
    CryptoPrimitives::PrivateKey key;
    try {
        key = CryptoPrimitives::privateKeyFromBytes(CryptoPrimitives::newPrivateKeyBytes());
        validateKeysInMemory(key);
    } catch (const CryptoError& e) {
        return fail(e.message());
    }
    const QString stored = CryptoPrimitives::toBase64(key.stored.toByteArray());
    const QByteArray publicKey = key.publicKey;
    // Replaces whatever private key the store held for this user. ensureUserKeys therefore comes
    // here only when it has read the store and found no real key.
    writeStore(ChatKeyNames::privateKey(userId), stored,
               [this, userId, publicKey, guard, done, fail](bool ok, const QString& error) {
        if (!ok) return fail(error);
        // The receiver of done may destroy the service, so the signal below goes through this
        // pointer and not through a bare this.
        QPointer<EncryptionService> self(this);
        publishPublicKey(userId, publicKey, [self, userId, guard, done, fail](const CryptoOutcome<bool>& published) {
            if (!published.ok()) return fail(published.error);
            Logger::info(QStringLiteral("ECDH key pair generated and uploaded for user: %1").arg(userId));
            deliver(guard.data(), done, CryptoOutcome<bool>::success(true));
            // Group epochs wrapped for the earlier key need the catch-up sweep.
            if (self) emit self->userKeysPublished(userId);
        });
    });
}

void EncryptionService::publishPublicKey(const QString& userId, const QByteArray& publicKey, Answer<bool> done)
{
    // Asks for the highest version among all rows of the user, active or not, so that a number
    // held by a deactivated key is not given out again.
    const RestQuery lookup = RestQuery::from(kKeysTable)
                                 .select(column("key_version"))
                                 .eq(column("user_id"), userId)
                                 .order(column("key_version"), backend::Direction::descending)
                                 .limit(1);
    queries_.query(QStringLiteral("get_current_key_version"), rest_, lookup, 3, 10s, this,
                   [this, userId, publicKey, done](const QueryResult& result) {
        const QJsonObject latest = result.success ? firstRow(result.data) : QJsonObject{};
        // One above the newest row: after version 4 comes 5, and a user without rows starts at 1.
        const int version = latest.isEmpty() ? 1 : latest.value(column("key_version")).toInt() + 1;
        const QJsonObject row{
            {column("key_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {column("user_id"), userId},
            {column("public_key"), CryptoPrimitives::toBase64(publicKey)},
            {column("key_version"), version},
            {column("algorithm"), column("ECDH_P256")},
            {column("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
            {column("is_active"), true},
            {column("key_type"), column("master")}};
        // The key_id is made once, before the request, and is also the conflict column. Sending
        // the same row again therefore overwrites it instead of adding a second key.
        const RestQuery upsert = RestQuery::from(kKeysTable).upsert(QJsonDocument(row), column("key_id"));
        queries_.query(QStringLiteral("upsert_public_key"), rest_, upsert, 3, 15s, this,
                       [this, userId, version, done](const QueryResult& uploaded) {
            if (!uploaded.success)
                return done(CryptoOutcome<bool>::failure(QStringLiteral("Failed to upload public key: %1").arg(uploaded.error)));
            // Older keys are switched off after the new one is in place; the other order would
            // leave a moment in which peers find no active key. The outcome of this step does not
            // change the answer.
            deactivateOlderKeys(userId, version, [done] { done(CryptoOutcome<bool>::success(true)); });
        });
    });
}

// Clears the active flag on rows with any other version, higher ones included, and leaves the rows
// themselves on the server.
void EncryptionService::deactivateOlderKeys(const QString& userId, int version, std::function<void()> done)
{
    const RestQuery deactivate = RestQuery::from(kKeysTable)
                                     .update(QJsonDocument(QJsonObject{{column("is_active"), false}}))
                                     .eq(column("user_id"), userId)
                                     .where(backend::RestFilter::neq(column("key_version"), version));
    // The result is ignored: if an older row stays active, fetchAndCachePublicKey still picks the
    // highest version.
    queries_.query(QStringLiteral("deactivate_old_keys"), rest_, deactivate, 3, 10s, this,
                   [done](const QueryResult&) { done(); });
}

// Makes sure that a usable key is in the store and its public half on the server. A missing key is
// generated, a stored one is published if the server lacks it, and an unreadable or damaged one is
// reported without being replaced.
void EncryptionService::ensureUserKeys(const QString& userId, QObject* context, Answer<bool> done)
{
    QPointer<QObject> guard(context);
    readStore(ChatKeyNames::privateKey(userId), [this, userId, guard, done](std::optional<QString> value,
                                                                            const QString& error) {
        // A store that could not be read says nothing of the key in it: a new
        // pair written over it would make every group epoch wrapped for the
        // stored one unreadable. The caller tries again later.
        if (!error.isEmpty())
            return deliver(guard.data(), done,
                           CryptoOutcome<bool>::failure(QStringLiteral("Device key unreadable, kept as it is: ") + error));
        // An empty entry or the placeholder holds no private key, so nothing is lost by writing a
        // new pair over it.
        if (!value || value->isEmpty() || *value == QLatin1String(kPlaceholder))
            return generateUserKeys(userId, guard.data(), done);
        const std::optional<QByteArray> bytes = CryptoPrimitives::fromBase64(*value);
        std::optional<CryptoPrimitives::PrivateKey> key;
        try {
            if (bytes) key = CryptoPrimitives::privateKeyFromBytes(SecureBytes(*bytes));
        } catch (const CryptoError&) {
        }
        // Reached for text that is not base64 as well as for bytes that make no private key; in
        // both cases key stayed empty.
        if (!key)
            return deliver(guard.data(), done,
                           CryptoOutcome<bool>::failure(
                               QStringLiteral("Stored device key of user %1 is damaged; left in place").arg(userId)));
        const QString mine = CryptoPrimitives::toBase64(key->publicKey);
        // Matches on the public key itself and does not filter on is_active. A key that a later
        // one has superseded thus counts as published and is not put forward again under a higher
        // version.
        const RestQuery own = RestQuery::from(kKeysTable)
                                  .select(column("key_version"))
                                  .eq(column("user_id"), userId)
                                  .eq(column("public_key"), mine)
                                  .limit(1);
        queries_.query(QStringLiteral("check_own_public_key"), rest_, own, 3, 10s, this,
                       [this, userId, mine, guard, done](const QueryResult& found) {
            // A failed lookup does not show that the key is missing; publishing on that ground
            // could add a second row for the same key.
            if (!found.success) return deliver(guard.data(), done, CryptoOutcome<bool>::failure(found.error));
            if (!firstRow(found.data).isEmpty()) return deliver(guard.data(), done, CryptoOutcome<bool>::success(true));
            Logger::info(QStringLiteral("Publishing the stored device key of user %1, not yet on the server").arg(userId));
            const QByteArray publicKey = *CryptoPrimitives::fromBase64(mine);
            publishPublicKey(userId, publicKey, [guard, done](const CryptoOutcome<bool>& published) {
                deliver(guard.data(), done, published);
            });
        });
    });
}

// Answers with the parsed private key or with one of several failures. A read error gets the
// kKeysUnreadable prefix, which sets it apart from a key that is missing or malformed:
// withSecretRetry gives up at once on the former and tries a refresh on the latter.
void EncryptionService::getUserPrivateKey(const QString& userId, Answer<CryptoPrimitives::PrivateKey> done)
{
    using Outcome = CryptoOutcome<CryptoPrimitives::PrivateKey>;
    readStore(ChatKeyNames::privateKey(userId), [userId, done](std::optional<QString> value, const QString& error) {
        if (!error.isEmpty()) return done(Outcome::failure(QLatin1String(kKeysUnreadable) + error));
        if (!value || value->isEmpty() || *value == QLatin1String(kPlaceholder))
            return done(Outcome::failure(
                QStringLiteral("Private key not found for user %1. Call generateUserKeys() first.").arg(userId)));
        const std::optional<QByteArray> bytes = CryptoPrimitives::fromBase64(*value);
        if (!bytes) return done(Outcome::failure(QStringLiteral("Stored private key of user %1 is not base64").arg(userId)));
        try {
            done(Outcome::success(CryptoPrimitives::privateKeyFromBytes(SecureBytes(*bytes))));
        } catch (const CryptoError& e) {
            done(Outcome::failure(e.message()));
        }
    });
}

// --- peer keys ----------------------------------------------------------------

void EncryptionService::getRecipientPublicKey(const QString& userId, Answer<QByteArray> done)
{
    // An expired entry is passed over but not removed, so afterPeerKeyFetched can still compare
    // its version with the fetched one. On a hit, done runs before this method returns.
    const auto cached = publicKeyCache_.constFind(userId);
    if (cached != publicKeyCache_.constEnd() && !cached->isExpired(now_()))
        return done(CryptoOutcome<QByteArray>::success(cached->publicKey));
    fetchAndCachePublicKey(userId, [userId, done](const CryptoOutcome<QByteArray>& key) {
        if (!key.ok()) Logger::error(QStringLiteral("Failed to get public key for %1").arg(userId), key.error);
        done(key);
    });
}

// Tells failures that may pass, such as an unreadable store or a lost connection, from those that
// will not. Errors arrive here as text, often with a sentence put in front by withSecretRetry,
// hence the search inside the string for the exception's name.
bool EncryptionService::mayOpenLater(const QString& error)
{
    return isKeysUnreadable(error) || error.contains(QLatin1String("TransientNetworkException(")) ||
           TransientNetworkException::isOfflineLikeError(error);
}

void EncryptionService::fetchAndCachePublicKey(const QString& userId, Answer<QByteArray> done)
{
    // More than one row can be active for a while during a key change; sorting by version and
    // taking one row picks the newest.
    const RestQuery fetch = RestQuery::from(kKeysTable)
                                .select(column("public_key, key_version"))
                                .eq(column("user_id"), userId)
                                .eq(column("is_active"), true)
                                .order(column("key_version"), backend::Direction::descending)
                                .limit(1);
    queries_.query(QStringLiteral("fetch_recipient_public_key"), rest_, fetch, 3, 10s, this,
                   [this, userId, done](const QueryResult& result) {
        const auto fail = [userId, done](const QString& error) {
            Logger::error(QStringLiteral("Failed to fetch public key for %1").arg(userId), error);
            done(CryptoOutcome<QByteArray>::failure(error));
        };
        if (!result.success) return fail(QStringLiteral("Failed to fetch public key: %1").arg(result.error));
        const QJsonObject row = firstRow(result.data);
        if (row.isEmpty()) return fail(QStringLiteral("No public key found for user %1").arg(userId));
        const QString text = row.value(column("public_key")).toString();
        if (text == QLatin1String(kPlaceholder))
            return fail(QStringLiteral("Recipient has placeholder keys - real device required"));
        QByteArray key;
        try {
            const std::optional<QByteArray> bytes = CryptoPrimitives::fromBase64(text);
            if (!bytes) throw CryptoError(QStringLiteral("Invalid public key format"));
            // Parsed before anything is cached, so a malformed key leaves both the cached entry
            // and the secrets agreed earlier untouched.
            key = CryptoPrimitives::parsePublicKey(*bytes);
        } catch (const CryptoError& e) {
            return fail(e.message());
        }
        // Has to come before done: agreeSecret reads the version of this key from the cache as
        // soon as it gets the answer.
        afterPeerKeyFetched(userId, key, versionOf(row));
        done(CryptoOutcome<QByteArray>::success(key));
    });
}

// Stores the fetched key with a new start time for its expiry, then drops the secrets agreed with
// other versions. A refetch that brings the same version just renews the entry.
void EncryptionService::afterPeerKeyFetched(const QString& userId, const QByteArray& publicKey, int version)
{
    const auto old = publicKeyCache_.constFind(userId);
    const bool changed = old != publicKeyCache_.constEnd() && old->keyVersion != version;
    // Copied out before the insert below, which replaces the entry and may invalidate the
    // iterator.
    const int oldVersion = changed ? old->keyVersion : 0;
    publicKeyCache_.insert(userId, PublicKeyWithExpiry{publicKey, now_(), version});
    if (changed)
        Logger::info(QStringLiteral("Key version changed for %1: %2 → %3, clearing shared secrets")
                         .arg(userId).arg(oldVersion).arg(version));
    // Secrets agreed with another key of this peer are stale, whether or not
    // this instance had the peer cached.
    clearSharedSecretsForUser(userId, version);
}

// Goes by the version recorded with each secret. The cached copies are gone on return, while
// erasing the stored ones may still be under way.
void EncryptionService::clearSharedSecretsForUser(const QString& userId, int currentVersion)
{
    for (const QString& conversation : names_.staleSecretsOf(userId, currentVersion)) {
        dropSecret(conversation, userId, [] {});
    }
}

// Answers true when a newer key was fetched and cached. No active row, a failed request and an
// unchanged version all answer false, so false does not prove that the peer's key is current.
void EncryptionService::checkAndRefreshPublicKeyIfChanged(const QString& userId, QObject* context, Answer<bool> done)
{
    QPointer<QObject> guard(context);
    const RestQuery check = RestQuery::from(kKeysTable)
                                .select(column("key_version"))
                                .eq(column("user_id"), userId)
                                .eq(column("is_active"), true)
                                .limit(1);
    queries_.query(QStringLiteral("check_public_key_version"), rest_, check, 3, 10s, this,
                   [this, userId, guard, done](const QueryResult& result) {
        const QJsonObject row = result.success ? firstRow(result.data) : QJsonObject{};
        if (row.isEmpty()) return deliver(guard.data(), done, CryptoOutcome<bool>::success(false));
        const auto cached = publicKeyCache_.constFind(userId);
        // With version 3 cached, a server row of 3 ends here with false, while a row of 4 leads to
        // a fetch. A peer that is not cached is fetched in any case.
        if (cached != publicKeyCache_.constEnd() && cached->keyVersion >= versionOf(row))
            return deliver(guard.data(), done, CryptoOutcome<bool>::success(false));
        fetchAndCachePublicKey(userId, [guard, done](const CryptoOutcome<QByteArray>& key) {
            deliver(guard.data(), done, CryptoOutcome<bool>::success(key.ok()));
        });
    });
}

// Checks the peers one at a time and answers once with a map from id to "was refreshed". A check
// that fails shows up as false and does not stop the rest. An id listed twice is checked twice,
// and the later result stays in the map.
void EncryptionService::checkAndRefreshMultiplePublicKeys(const QStringList& userIds, QObject* context,
                                                          Answer<QMap<QString, bool>> done)
{
    QPointer<QObject> guard(context);
    auto results = std::make_shared<QMap<QString, bool>>();
    inTurn(int(userIds.size()), [this, userIds, results](int index, std::function<void()> next) {
        // The service is passed as the inner context, so the sweep goes on when the caller's
        // context is gone; that one matters only for the final answer.
        checkAndRefreshPublicKeyIfChanged(userIds.at(index), this,
                                          [userIds, index, results, next](const CryptoOutcome<bool>& changed) {
            results->insert(userIds.at(index), changed.value.value_or(false));
            next();
        });
    }, [results, guard, done] { deliver(guard.data(), done, CryptoOutcome<QMap<QString, bool>>::success(*results)); });
}

// --- direct-conversation secret -------------------------------------------------

void EncryptionService::dropSecret(const QString& conversationId, const QString& peerId, std::function<void()> done)
{
    // Memory goes first: deriveSharedSecret looks there before the store and would otherwise keep
    // handing out the old secret while the erase is pending.
    sharedSecretCache_.remove(conversationId);
    eraseStore(ChatKeyNames::sharedSecret(conversationId), ChatKeyNames::secretRecord(conversationId, peerId),
               std::move(done));
}

// Looks in memory, then in the store, and agrees a new secret if neither has one. The lookup goes
// by conversation alone, so a conversation must belong to one pair of users.
void EncryptionService::deriveSharedSecret(const QString& ownId, const QString& peerId, const QString& conversationId,
                                           Answer<SecureBytes> done)
{
    const auto cached = sharedSecretCache_.constFind(conversationId);
    if (cached != sharedSecretCache_.constEnd()) return done(CryptoOutcome<SecureBytes>::success(*cached));
    readStore(ChatKeyNames::sharedSecret(conversationId),
              [this, ownId, peerId, conversationId, done](std::optional<QString> value, const QString& error) {
        // Without a store there is no private key to agree with either, so the call ends here.
        // Other read errors are only logged, because the secret can be computed again.
        if (error == kNoStore) return done(CryptoOutcome<SecureBytes>::failure(error));
        if (!error.isEmpty()) Logger::warning(QStringLiteral("Failed to restore shared secret from storage: %1").arg(error));
        const std::optional<QByteArray> bytes = value ? CryptoPrimitives::fromBase64(*value) : std::nullopt;
        // Text that is not base64 or has the wrong length is treated like a missing secret, and
        // the new agreement writes over it.
        if (bytes && bytes->size() == CryptoPrimitives::kKeySize) {
            sharedSecretCache_.insert(conversationId, SecureBytes(*bytes));
            return done(CryptoOutcome<SecureBytes>::success(SecureBytes(*bytes)));
        }
        agreeSecret(ownId, peerId, conversationId, done);
    });
}

// Fetches the peer's public key, reads the own private key, computes the secret and keeps it in
// memory, in the records and in the store. An error in the first three ends the call; a failed
// store write does not.
void EncryptionService::agreeSecret(const QString& ownId, const QString& peerId, const QString& conversationId,
                                    Answer<SecureBytes> done)
{
    const auto fail = [conversationId, done](const QString& error) {
        Logger::error(QStringLiteral("Failed to derive shared secret for conversation %1").arg(conversationId), error);
        done(CryptoOutcome<SecureBytes>::failure(error));
    };
    getRecipientPublicKey(peerId, [this, ownId, peerId, conversationId, done, fail](const CryptoOutcome<QByteArray>& peer) {
        if (!peer.ok()) return fail(peer.error);
        // Taken now, together with the peer's key, because reading the private key may take a
        // while and the cache could hold another version by then. A secret recorded under the
        // wrong version would escape clearSharedSecretsForUser.
        const int version = publicKeyCache_.value(peerId).keyVersion;
        getUserPrivateKey(ownId, [this, peer, peerId, version, conversationId, done,
                                  fail](const CryptoOutcome<CryptoPrimitives::PrivateKey>& own) {
            if (!own.ok()) return fail(own.error);
            SecureBytes secret;
            try {
                secret = CryptoPrimitives::agree(*own.value, *peer.value);
            } catch (const CryptoError& e) {
                return fail(e.message());
            }
            sharedSecretCache_.insert(conversationId, secret);
            // Recorded before the write starts, so a secret that reaches the store already has the
            // name by which clearKeys and the stale-secret search find it.
            names_.rememberSecret(conversationId, peerId, version);
            // The answer below does not wait for this write. If it fails, the secret still serves
            // from memory and is agreed again once that copy is gone.
            writeStore(ChatKeyNames::sharedSecret(conversationId), CryptoPrimitives::toBase64(secret.toByteArray()),
                       [](bool ok, const QString& error) {
                if (!ok) Logger::warning(QStringLiteral("Shared secret storage backup failed: %1").arg(error));
            });
            done(CryptoOutcome<SecureBytes>::success(secret));
        });
    });
}

// --- texts ----------------------------------------------------------------------

void EncryptionService::encryptMessage(const QString& text, const QString& senderId, const QString& recipientId,
                                       const QString& conversationId, QObject* context, Answer<EncryptedData> done)
{
    QPointer<QObject> guard(context);
    // Encoded now and captured by value, because text is a reference that may be gone when the
    // secret arrives.
    const QByteArray plain = text.toUtf8();
    deriveSharedSecret(senderId, recipientId, conversationId, [plain, guard, done](const CryptoOutcome<SecureBytes>& key) {
        try {
            // Rethrown as CryptoError so that a missing key and a failed encryption share one
            // handler.
            if (!key.ok()) throw CryptoError(key.error);
            // A new IV for each message: the conversation's secret stays the same, so with a
            // repeated IV equal texts would seal to equal bytes.
            const QByteArray iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();
            const QByteArray sealed = CryptoPrimitives::encrypt(*key.value, iv, plain);
            deliver(guard.data(), done, CryptoOutcome<EncryptedData>::success(
                                            {CryptoPrimitives::toBase64(sealed), CryptoPrimitives::toBase64(iv), {}}));
        } catch (const CryptoError& e) {
            Logger::error(QStringLiteral("Failed to encrypt message"), e.message());
            deliver(guard.data(), done, CryptoOutcome<EncryptedData>::failure(e.message()));
        }
    });
}

namespace {

// Both parts are decoded before decryption starts, so a malformed message is reported by the part
// that is broken. Throws CryptoError, which the step in decryptMessage turns into a failed answer.
QByteArray openSealed(const SecureBytes& key, const EncryptedData& data)
{
    const std::optional<QByteArray> iv = CryptoPrimitives::fromBase64(data.iv);
    const std::optional<QByteArray> sealed = CryptoPrimitives::fromBase64(data.encrypted);
    if (!iv) throw CryptoError(QStringLiteral("IV is not base64"));
    if (!sealed) throw CryptoError(QStringLiteral("Ciphertext is not base64"));
    return CryptoPrimitives::decrypt(key, *iv, *sealed);
}

}  // namespace

void EncryptionService::decryptMessage(const EncryptedData& data, const QString& ownId, const QString& peerId,
                                       const QString& conversationId, QObject* context, Answer<QString> done)
{
    QPointer<QObject> guard(context);
    // Holds its own copy of the data because it may run several times: with the secret at hand,
    // with the refreshed one and with those of the peer's earlier keys. It must answer once per
    // run and must not let a CryptoError escape.
    const Step step = [data](const SecureBytes& key, Answer<QByteArray> answer) {
        try {
            answer(CryptoOutcome<QByteArray>::success(openSealed(key, data)));
        } catch (const CryptoError& e) {
            answer(CryptoOutcome<QByteArray>::failure(e.message()));
        }
    };
    withSecretRetry(ownId, peerId, conversationId, QStringLiteral("Initial decryption failed, attempting key refresh..."),
                    QStringLiteral("Decryption still failed after key refresh"), step,
                    [guard, done](const CryptoOutcome<QByteArray>& plain) {
        if (!plain.ok()) return deliver(guard.data(), done, CryptoOutcome<QString>::failure(plain.error));
        // Malformed UTF-8 becomes U+FFFD rather than a failure.
        deliver(guard.data(), done, CryptoOutcome<QString>::success(QString::fromUtf8(*plain.value)));
    });
}

// Runs step with the conversation's secret and answers with the first result that succeeds. After
// a failure it drops the secret, refreshes the peer's key, derives again and runs step once more;
// if that fails too, the peer's earlier keys are tried. There is one refresh round, since failures
// after it lead to fail and not back to retry.
void EncryptionService::withSecretRetry(const QString& ownId, const QString& peerId, const QString& conversationId,
                                        const QString& warning, const QString& finalError, Step step,
                                        Answer<QByteArray> done)
{
    // The first error is not passed on: what the caller sees is finalError, a colon and the error
    // from after the refresh, for example "Decryption still failed after key refresh: IV is not
    // base64".
    const auto retry = [this, ownId, peerId, conversationId, warning, finalError, step, done](const QString&) {
        Logger::warning(warning);
        // Sealed before the peer's key changed: one of their earlier keys opens it.
        const auto fail = [this, ownId, peerId, step, finalError, done](const QString& error) {
            openWithEarlierPeerKeys(ownId, peerId, step, [finalError, done, error](std::optional<QByteArray> opened) {
                if (opened) return done(CryptoOutcome<QByteArray>::success(*opened));
                Logger::error(finalError, error);
                done(CryptoOutcome<QByteArray>::failure(finalError + QStringLiteral(": ") + error));
            });
        };
        // The secret has to go before deriving again; otherwise deriveSharedSecret would return
        // the very one that just failed.
        dropSecret(conversationId, peerId, [this, ownId, peerId, conversationId, step, done, fail] {
            forceRefreshPublicKey(peerId, [this, ownId, peerId, conversationId, step, done,
                                           fail](const CryptoOutcome<QByteArray>& peer) {
                // Even when the refresh fails, for instance offline, fail still tries the peer's
                // earlier keys before it reports the error.
                if (!peer.ok()) return fail(peer.error);
                deriveSharedSecret(ownId, peerId, conversationId, [step, done, fail](const CryptoOutcome<SecureBytes>& key) {
                    if (!key.ok()) return fail(key.error);
                    step(*key.value, [done, fail](const CryptoOutcome<QByteArray>& second) {
                        if (!second.ok()) return fail(second.error);
                        done(second);
                    });
                });
            });
        });
    };
    deriveSharedSecret(ownId, peerId, conversationId, [step, done, retry](const CryptoOutcome<SecureBytes>& key) {
        // Keys that could not be read are no stale secret: a refresh would mend nothing.
        if (key.error == kNoStore || isKeysUnreadable(key.error)) return done(CryptoOutcome<QByteArray>::failure(key.error));
        // Other failures, such as a peer without a public key, also go through the refresh, which
        // asks the server again.
        if (!key.ok()) return retry(key.error);
        step(*key.value, [done, retry](const CryptoOutcome<QByteArray>& first) {
            if (!first.ok()) return retry(first.error);
            done(first);
        });
    });
}

// Forgets the peer's public key and this conversation's secret, so that the next message fetches
// and agrees anew. Secrets of other conversations with the peer stay until a fetch brings a
// version other than the recorded one.
void EncryptionService::invalidateKeysForRecipient(const QString& recipientId, const QString& conversationId,
                                                   QObject* context, Answer<bool> done)
{
    QPointer<QObject> guard(context);
    publicKeyCache_.remove(recipientId);
    dropSecret(conversationId, recipientId, [recipientId, conversationId, guard, done] {
        Logger::info(QStringLiteral("Invalidated cached keys for recipient %1 in conversation %2").arg(recipientId, conversationId));
        // Answers true even when the store erase failed, because dropSecret does not report that.
        deliver(guard.data(), done, CryptoOutcome<bool>::success(true));
    });
}

}  // namespace orvo::chat
