/*
 * Finds the epoch and key a group message is sent with, and reads the epochs, members and wraps
 * this depends on from the backend. ensureGroupEncryptionForSend is the entry for sending: without
 * an epoch it bootstraps one, with one it goes through sendWithLatest, which rotates first if a
 * departed member holds a wrap, and both paths end in loadForSend. Each step runs in the answer of
 * the one before, and an error is passed straight to the caller's answer. The reads differ in what
 * a refused query means, and the callers rely on that difference.
 */
#include "chat/services/group_key_service.h"

#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "chat/crypto/crypto_error.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/crypto/group_key_derivation.h"
#include "chat/services/transient_network_exception.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

namespace orvo::chat {
namespace {

using backend::QueryResult;
using backend::RestQuery;
using namespace std::chrono_literals;
using PrivateKey = CryptoPrimitives::PrivateKey;

QString col(const char* name) { return QString::fromLatin1(name); }

// Brings an answer to one shape: an array stays as it is, a single object becomes an array of one,
// and null or a plain value gives no rows.
QJsonArray rowsOf(const QJsonValue& data)
{
    if (data.isArray()) return data.toArray();
    if (data.isObject()) return QJsonArray{data};
    return {};
}

template <class T>
CryptoOutcome<T> fail(const QString& error)
{
    return CryptoOutcome<T>::failure(error);
}

}  // namespace

// A bad salt does not make construction throw: its message is kept in saltError_, where
// configurationError() and saltUsable() find it. The key service, query service and client are
// held by reference and the store by plain pointer, so they have to outlive this object.
GroupKeyService::GroupKeyService(EncryptionService& keys, backend::SupabaseQueryService& queries,
                                 backend::RestClient& rest, backend::TokenStore* store, const QString& salt,
                                 ChatKeyNames keyNames, QObject* parent)
    : QObject(parent), keys_(keys), queries_(queries), rest_(rest), store_(store), names_(std::move(keyNames))
{
    try {
        salt_ = GroupKeyDerivation::checkedSalt(salt);
    } catch (const CryptoError& e) {
        saltError_ = e.message();
    }
}

// Logs the salt error on the first refusal only, so repeated sends do not fill the log; later
// calls still return false.
bool GroupKeyService::saltUsable()
{
    if (saltError_.isEmpty()) return true;
    if (!saltErrorLogged_) {
        saltErrorLogged_ = true;
        Logger::error(QStringLiteral("Group encryption is off: %1").arg(saltError_));
    }
    return false;
}

// --- message text ---------------------------------------------------------------

EncryptedData GroupKeyService::encryptGroupMessage(const QString& text, const SecureBytes& groupKey)
{
    // Each message gets its own random iv, stored beside the ciphertext because decryption needs
    // the same one. Reusing an iv under the same group key would weaken the encryption.
    const QByteArray iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();
    const QByteArray sealed = CryptoPrimitives::encrypt(groupKey, iv, text.toUtf8());
    return {CryptoPrimitives::toBase64(sealed), CryptoPrimitives::toBase64(iv), std::nullopt};
}

QString GroupKeyService::decryptGroupMessage(const EncryptedData& data, const SecureBytes& groupKey)
{
    const std::optional<QByteArray> iv = CryptoPrimitives::fromBase64(data.iv);
    const std::optional<QByteArray> sealed = CryptoPrimitives::fromBase64(data.encrypted);
    // Bad base64 is reported with the same exception type as a failed decryption, so a caller
    // needs one handler for both.
    if (!iv || !sealed) throw CryptoError(QStringLiteral("Encrypted group message is not base64"));
    return QString::fromUtf8(CryptoPrimitives::decrypt(groupKey, *iv, *sealed));
}

// --- backend reads ----------------------------------------------------------------

void GroupKeyService::fetchLatestGroupEpoch(const QString& conversationId, QObject* context, Answer<Epoch> done)
{
    const QString label = QStringLiteral("fetch_latest_group_epoch");
    const RestQuery query = RestQuery::from(col("group_encryption_epochs"))
                                .select(col("epoch"))
                                .eq(col("conversation_id"), conversationId)
                                .order(col("epoch"), backend::Direction::descending)
                                .limit(1);
    // The context guard is wrapped around the answer here, while the query itself is bound to this
    // service: the answer is dropped if either of them has gone.
    queries_.query(label, rest_, query, 3, 12s, this, [label, conversationId, done = guarded(context, done)](const QueryResult& r) {
        if (!r.success) {
            // Offline and refused are kept apart. An offline-like error fails the call, while
            // another error is logged and answered as no epoch, just as an empty result is.
            if (TransientNetworkException::isOfflineLikeError(r.error))
                return done(fail<Epoch>(TransientNetworkException(label, r.error).toString()));
            Logger::warning(QStringLiteral("%1 failed: %2").arg(label, r.error));
            return done(CryptoOutcome<Epoch>::success(std::nullopt));
        }
        const QJsonArray rows = rowsOf(r.data);
        const QJsonValue epoch = rows.isEmpty() ? QJsonValue() : rows.first().toObject().value(col("epoch"));
        if (epoch.isUndefined() || epoch.isNull()) return done(CryptoOutcome<Epoch>::success(std::nullopt));
        // Another member wrote it: an epoch with no successor (or none at all)
        // would stop every rotation, a removal's too, or overflow the next number.
        const double value = epoch.toDouble();
        // Accepts whole numbers from 1 to 2147483646, so that epoch + 1 still fits an int. 7
        // passes; 0, 2.5, 2147483647 and the text "7" are refused. The tests come before the cast
        // to int, which is undefined for a double out of range.
        if (!epoch.isDouble() || value != std::trunc(value) || value < 1 ||
            value >= double(std::numeric_limits<int>::max()))
            return done(fail<Epoch>(QStringLiteral("Group %1 has an epoch out of range: %2")
                                        .arg(conversationId, QString::fromUtf8(QJsonDocument(QJsonArray{epoch}).toJson(QJsonDocument::Compact)))));
        done(CryptoOutcome<Epoch>::success(Epoch(int(value))));
    });
}

// The answer is not guarded by a context here, so a caller has to pass one that may still be run
// when the reply comes.
void GroupKeyService::fetchEpochCreatedBy(const QString& conversationId, int epoch, Answer<QString> done)
{
    // Asks for two rows although one is expected: with a limit of 1 a duplicate epoch row would
    // look like a single one. Zero rows, two rows or an empty creator all answer with the same
    // error.
    const RestQuery query = RestQuery::from(col("group_encryption_epochs"))
                                .select(col("created_by"))
                                .eq(col("conversation_id"), conversationId)
                                .eq(col("epoch"), epoch)
                                .limit(2);
    const QString label = QStringLiteral("fetch_group_epoch_created_by");
    queries_.query(label, rest_, query, 3, 12s, this, [label, done](const QueryResult& r) {
        // Unanswered (offline) or refused (403, 500): only an answer tells the epoch is missing.
        if (!r.success) return done(fail<QString>(TransientNetworkException(label, r.error).toString()));
        const QJsonArray rows = rowsOf(r.data);
        const QString creator = rows.size() == 1 ? rows.first().toObject().value(col("created_by")).toString() : QString();
        if (creator.isEmpty()) return done(fail<QString>(QStringLiteral("no epoch row")));
        done(CryptoOutcome<QString>::success(creator));
    });
}

void GroupKeyService::fetchActiveParticipantUserIds(const QString& conversationId, QObject* context,
                                                    Answer<QStringList> done)
{
    const QString label = QStringLiteral("fetch_group_participants");
    const RestQuery query = RestQuery::from(col("participants"))
                                .select(col("user_id, left_at, invite_status"))
                                .eq(col("conversation_id"), conversationId);
    queries_.query(label, rest_, query, 3, 12s, this, [label, done = guarded(context, done)](const QueryResult& r) {
        if (!r.success) {
            if (TransientNetworkException::isOfflineLikeError(r.error))
                return done(fail<QStringList>(TransientNetworkException(label, r.error).toString()));
            // A refused read answers with an empty list, not an error, so callers have to treat
            // empty as unknown. sendWithLatest then skips the check for departed members, and
            // ensureGroupEncryptionForSend refuses to bootstrap.
            Logger::warning(QStringLiteral("%1 failed: %2").arg(label, r.error));
            return done(CryptoOutcome<QStringList>::success({}));
        }
        QStringList ids;
        for (const QJsonValue& value : rowsOf(r.data)) {
            const QJsonObject row = value.toObject();
            const QString invite = row.value(col("invite_status")).toString();
            // Pending or declined invitees must not receive the group key.
            const bool accepted = invite.isEmpty() || invite == QLatin1String("accepted");
            // A null or absent left_at reads as an empty string and means still in the group. A
            // row without an invite status counts as accepted, so only a status other than
            // "accepted" keeps a present member out.
            if (row.value(col("left_at")).toString().isEmpty() && accepted)
                ids << row.value(col("user_id")).toString();
        }
        done(CryptoOutcome<QStringList>::success(ids));
    });
}

void GroupKeyService::fetchMessageEncryptionEpoch(const QString& messageId, QObject* context, Answer<Epoch> done)
{
    const RestQuery query =
        RestQuery::from(col("messages")).select(col("encryption_epoch")).eq(col("id"), messageId).limit(1);
    const QString label = QStringLiteral("fetch_message_encryption_epoch");
    queries_.query(label, rest_, query, 2, 12s, this, [label, done = guarded(context, done)](const QueryResult& r) {
        // Unanswered is not "direct": opened with the direct secret, a group's
        // file fails, and its sender is told to seal it again for nothing.
        if (!r.success) return done(fail<Epoch>(TransientNetworkException(label, r.error).toString()));
        const QJsonArray rows = rowsOf(r.data);
        const QJsonValue epoch = rows.isEmpty() ? QJsonValue() : rows.first().toObject().value(col("encryption_epoch"));
        // A fraction is cut off, so 2.9 gives 2. Null, text or no row becomes NaN, which the
        // finite test below turns into no epoch, and the range test keeps the cast to int defined.
        const double whole = epoch.isDouble() ? std::trunc(epoch.toDouble()) : std::nan("");
        // The sender wrote it: a value no int holds is no epoch.
        if (!std::isfinite(whole) || std::fabs(whole) > double(std::numeric_limits<int>::max()))
            return done(CryptoOutcome<Epoch>::success(std::nullopt));
        done(CryptoOutcome<Epoch>::success(Epoch(int(whole))));
    });
}

// The members holding a wrap of an epoch.
void GroupKeyService::fetchWrapTargets(const QString& conversationId, int epoch, Answer<QStringList> done)
{
    const QString label = QStringLiteral("fetch_group_key_wrap_targets");
    const RestQuery query = RestQuery::from(col("group_key_wraps"))
                                .select(col("target_user_id"))
                                .eq(col("conversation_id"), conversationId)
                                .eq(col("epoch"), epoch);
    queries_.query(label, rest_, query, 3, 12s, this, [label, done](const QueryResult& r) {
        if (!r.success) {
            if (TransientNetworkException::isOfflineLikeError(r.error))
                return done(fail<QStringList>(TransientNetworkException(label, r.error).toString()));
            // A refused read has to fail here, unlike in fetchActiveParticipantUserIds: an empty
            // list would mean that no departed member holds a wrap, and sendWithLatest would go on
            // with the old epoch.
            return done(fail<QStringList>(r.error));
        }
        QStringList ids;
        for (const QJsonValue& value : rowsOf(r.data)) ids << value.toObject().value(col("target_user_id")).toString();
        done(CryptoOutcome<QStringList>::success(ids));
    });
}

// --- sending ------------------------------------------------------------------------

void GroupKeyService::ensureGroupEncryptionForSend(const QString& ownId, const QString& conversationId,
                                                   QObject* context, Answer<GroupSendKey> done)
{
    // The caller's context is guarded once, here, and the inner calls take this service as theirs.
    // If the caller goes away the steps still run to their end, but the result is dropped.
    auto answer = guarded(context, done);
    // Tested before the first query, so a bad salt costs no network call and creates no epoch.
    if (!saltUsable()) return answer(fail<GroupSendKey>(saltError_));
    fetchLatestGroupEpoch(conversationId, this, [this, ownId, conversationId, answer](const CryptoOutcome<Epoch>& latest) {
        if (!latest.ok()) return answer(fail<GroupSendKey>(latest.error));
        if (*latest.value) return sendWithLatest(ownId, conversationId, **latest.value, answer);
        fetchActiveParticipantUserIds(conversationId, this, [this, ownId, conversationId, answer](const CryptoOutcome<QStringList>& members) {
            if (!members.ok()) return answer(fail<GroupSendKey>(members.error));
            // An epoch needs members to wrap its key for. Since a refused read also looks empty,
            // stopping here avoids publishing an epoch on the strength of a failed lookup.
            if (members.value->isEmpty())
                return answer(fail<GroupSendKey>(QStringLiteral("No active members for group %1").arg(conversationId)));
            bootstrapGroupEpochOneIfAbsent(conversationId, ownId, *members.value, this,
                                           [this, ownId, conversationId, answer](const CryptoOutcome<QStringList>& made) {
                if (!made.ok()) return answer(fail<GroupSendKey>(made.error));
                // The epoch is read again instead of being taken as 1, because another member may
                // have published first, or rotated since. The key loaded next then belongs to what
                // the backend holds now.
                fetchLatestGroupEpoch(conversationId, this, [this, ownId, conversationId, answer](const CryptoOutcome<Epoch>& now) {
                    if (!now.ok()) return answer(fail<GroupSendKey>(now.error));
                    if (!*now.value)
                        return answer(fail<GroupSendKey>(QStringLiteral("Group E2EE bootstrap failed for %1").arg(conversationId)));
                    loadForSend(ownId, conversationId, **now.value, answer);
                });
            });
        });
    });
}

// Leaving a group starts no rotation and an admin's removal rotates only at
// best, so a member who left may still hold a wrap of the latest epoch: when
// a holder of one is no longer an active member, rotate before sending.
void GroupKeyService::sendWithLatest(const QString& ownId, const QString& conversationId, int latest,
                                     Answer<GroupSendKey> done)
{
    fetchActiveParticipantUserIds(conversationId, this, [this, ownId, conversationId, latest, done](const CryptoOutcome<QStringList>& active) {
        if (!active.ok()) return done(fail<GroupSendKey>(active.error));
        // No member list (a refused read) tells nothing about departures.
        if (active.value->isEmpty()) return loadForSend(ownId, conversationId, latest, done);
        const QStringList members = *active.value;
        fetchWrapTargets(conversationId, latest, [this, ownId, conversationId, latest, members, done](const CryptoOutcome<QStringList>& holders) {
            if (!holders.ok()) return done(fail<GroupSendKey>(holders.error));
            // With active members A and B and wraps held by A, B and C, departed is C and a
            // rotation follows. The reverse case, an active member without a wrap, starts none
            // here.
            QStringList departed;
            for (const QString& holder : *holders.value)
                if (!members.contains(holder)) departed << holder;
            if (departed.isEmpty()) return loadForSend(ownId, conversationId, latest, done);
            Logger::info(QStringLiteral("Group %1 epoch %2 is still readable by departed member(s) %3: rotating")
                             .arg(conversationId)
                             .arg(latest)
                             .arg(departed.join(QStringLiteral(", "))));
            rotateGroupEncryptionEpoch(members, ownId, conversationId, QStringLiteral("member_remove"), this,
                                       [this, ownId, conversationId, done](const CryptoOutcome<GroupEpochRotationOutcome>& rotated) {
                // A failed rotation fails the send. Falling back to the old epoch would seal the
                // message with a key the departed member can still open.
                if (!rotated.ok()) return done(fail<GroupSendKey>(rotated.error));
                // Takes the epoch from the outcome, not latest + 1, because the rotation may have
                // adopted one that another member published.
                loadForSend(ownId, conversationId, rotated.value->epoch, done);
            });
        });
    });
}

// Hands out the epoch together with its key, so the number sent with a message matches the key
// that sealed it.
void GroupKeyService::loadForSend(const QString& ownId, const QString& conversationId, int epoch, Answer<GroupSendKey> done)
{
    loadOrFetchGroupSymmetricKey(conversationId, ownId, epoch, this, [epoch, done](const CryptoOutcome<SecureBytes>& key) {
        if (!key.ok()) return done(fail<GroupSendKey>(key.error));
        done(CryptoOutcome<GroupSendKey>::success({epoch, *key.value}));
    });
}

void GroupKeyService::isUserUnableToUnwrapLatestEpoch(const QString& conversationId, const QString& userId,
                                                      QObject* context, Answer<bool> done)
{
    auto answer = guarded(context, done);
    fetchLatestGroupEpoch(conversationId, this, [this, conversationId, userId, answer](const CryptoOutcome<Epoch>& latest) {
        if (!latest.ok()) return answer(fail<bool>(latest.error));
        // No epoch means there is nothing to open, so the answer is false and the catch-up sweep
        // leaves the group alone. A refused epoch lookup arrives the same way.
        if (!*latest.value) return answer(CryptoOutcome<bool>::success(false));
        loadOrFetchGroupSymmetricKey(conversationId, userId, **latest.value, this, [answer](const CryptoOutcome<SecureBytes>& key) {
            // Unanswered tells nothing: no rotation for a key that may well open.
            if (!key.ok() && TransientNetworkException::isTransientText(key.error)) return answer(fail<bool>(key.error));
            // What remains is either a loaded key, answered false, or a lasting failure such as a
            // wrap that does not open, answered true. The catch-up sweep rotates on true, so an
            // error that may pass has to be sorted out before this line.
            answer(CryptoOutcome<bool>::success(!key.ok()));
        });
    });
}

}  // namespace orvo::chat
