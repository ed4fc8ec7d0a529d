// Loading, wrapping and publishing group epoch keys.
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "chat/crypto/crypto_error.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/crypto/group_key_derivation.h"
#include "chat/services/group_key_service.h"
#include "chat/services/transient_network_exception.h"
#include "chat/utils/logger.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <memory>
#include <vector>

namespace orvo::chat {
namespace {

using backend::QueryResult;
using backend::RestQuery;
using namespace std::chrono_literals;
using PrivateKey = CryptoPrimitives::PrivateKey;

// Latin-1 is enough, because the table and column names passed here are plain ASCII literals.
QString field(const char* name) { return QString::fromLatin1(name); }

// Keeps the first occurrence of an id and the order of the input, and drops empty ids: {a, "", b,
// a} becomes {a, b}.
QStringList uniqueIds(const QStringList& ids)
{
    QStringList out;
    for (const QString& id : ids)
        if (!id.isEmpty() && !out.contains(id)) out << id;
    return out;
}

// Name of an epoch's key in the store: conversation "c1" at epoch 3 gives the prefix followed by
// "c1_3". Loading and saving both build it here, so a change of the format would leave keys
// already saved unfound.
QString storageKey(const QString& conversationId, int epoch)
{
    return QLatin1String(ChatKeyNames::kGroupKeyPrefix) + conversationId + QLatin1Char('_') + QString::number(epoch);
}

// Waits for one answer per member of a wrap derivation.
struct WrapRound {
    QStringList members;
    // Same length and order as members; a slot still empty at the end marks a member whose wrap
    // could not be made.
    std::vector<std::optional<QJsonObject>> rows;
    // Answers still to come; the one that brings it to zero finishes the round.
    int pending = 0;
    QString keysUnreadable;  // a derivation failed because the device key could not be read
};

// A device key that could not be read is not a missing one: the caller hears
// why, and may try again once it reads.
QString selfWrapFailure(const QString& readError)
{
    // The unreadable case passes through unchanged, so that isKeysUnreadable still recognises it
    // in deriveWrapsInMemory; any other error becomes the fixed text.
    return EncryptionService::isKeysUnreadable(readError) ? readError : QStringLiteral("Private key not found for self-wrap");
}

}  // namespace

// --- the key of one epoch ---------------------------------------------------------

void GroupKeyService::loadOrFetchGroupSymmetricKey(const QString& conversationId, const QString& ownId, int epoch,
                                                   QObject* context, Answer<SecureBytes> done)
{
    auto answer = guarded(context, done);
    // Checked before the cache, so an unusable salt fails the call even when the key is already in
    // memory.
    if (!saltUsable()) return answer(CryptoOutcome<SecureBytes>::failure(saltError_));
    const auto cached = groupKeyCache_.constFind(memKey(conversationId, epoch));
    if (cached != groupKeyCache_.constEnd()) return answer(CryptoOutcome<SecureBytes>::success(*cached));
    if (!store_) return unwrapFromBackend(conversationId, ownId, epoch, answer);
    // The store may answer after the service is gone, hence the weak pointer; in that case nothing
    // is answered.
    QPointer<GroupKeyService> self(this);
    store_->load(storageKey(conversationId, epoch), [self, conversationId, ownId, epoch,
                                                     answer](std::optional<QString> value, const QString&) {
        if (!self) return;
        // No value, text that does not decode and a key of the wrong length all count as not
        // stored. The backend is asked instead, and keepGroupKey then saves its key under the same
        // name.
        const std::optional<QByteArray> bytes = value ? CryptoPrimitives::fromBase64(*value) : std::nullopt;
        if (bytes && bytes->size() == CryptoPrimitives::kKeySize) {
            // Only the cache is filled here, since the store already holds this value.
            self->groupKeyCache_.insert(memKey(conversationId, epoch), SecureBytes(*bytes));
            return answer(CryptoOutcome<SecureBytes>::success(SecureBytes(*bytes)));
        }
        self->unwrapFromBackend(conversationId, ownId, epoch, answer);
    });
}

// Asks first who created the epoch, because that decides which keys can open the wrap, and then
// for the wrap addressed to this user. openWrap does the rest, including caching and saving the
// key.
void GroupKeyService::unwrapFromBackend(const QString& conversationId, const QString& ownId, int epoch,
                                        Answer<SecureBytes> done)
{
    fetchEpochCreatedBy(conversationId, epoch, [this, conversationId, ownId, epoch, done](const CryptoOutcome<QString>& creator) {
        // Out of reach or refused is not missing: the message waits for its key
        // instead of being reported to its sender as one that does not open.
        if (!creator.ok() && TransientNetworkException::isTransientText(creator.error))
            return done(CryptoOutcome<SecureBytes>::failure(creator.error));
        // Any other failed lookup is reported as a missing epoch row, and its own error text is
        // dropped.
        if (!creator.ok())
            return done(CryptoOutcome<SecureBytes>::failure(
                QStringLiteral("No group epoch row for %1 epoch %2").arg(conversationId).arg(epoch)));
        const RestQuery query = RestQuery::from(field("group_key_wraps"))
                                    .select(field("ciphertext, iv, auth_tag"))
                                    .eq(field("conversation_id"), conversationId)
                                    .eq(field("epoch"), epoch)
                                    .eq(field("target_user_id"), ownId)
                                    .limit(1);
        const QString creatorId = *creator.value;
        const QString label = QStringLiteral("fetch_own_group_key_wrap");
        queries_.query(label, rest_, query, 3, 12s, this, [this, label, conversationId, ownId, epoch, creatorId, done](const QueryResult& r) {
            // Worded with the label and the query's error, so that a failed request stays distinct
            // from the answer below for a wrap that does not exist.
            if (!r.success)
                return done(CryptoOutcome<SecureBytes>::failure(TransientNetworkException(label, r.error).toString()));
            // A reply that is not an array counts as no rows.
            const QJsonArray rows = r.data.isArray() ? r.data.toArray() : QJsonArray();
            if (rows.isEmpty())
                return done(CryptoOutcome<SecureBytes>::failure(
                    QStringLiteral("No group key wrap for you in %1 epoch %2").arg(conversationId).arg(epoch)));
            const QJsonObject row = rows.first().toObject();
            // The tag is left empty, in line with deriveWrapsInMemory, which writes auth_tag as
            // null.
            const EncryptedData wrapped{row.value(field("ciphertext")).toString(), row.value(field("iv")).toString(),
                                        std::nullopt};
            openWrap({conversationId, ownId, creatorId, epoch, wrapped}, false, done);
        });
    });
}

// Opens a wrap in up to three stages when another member made it: with the creator's public key at
// hand, with that key fetched again, and then with the creator's earlier keys. A wrap this user
// made gets a single try, since it depends on the own private key and not on a peer key that may
// have changed.
void GroupKeyService::openWrap(const WrapToOpen& wrap, bool peerKeyRefetched, Answer<SecureBytes> done)
{
    unwrapCandidates(wrap.conversationId, wrap.ownId, wrap.epoch, wrap.creatorId, peerKeyRefetched,
                     [this, wrap, peerKeyRefetched, done](const CryptoOutcome<QList<SecureBytes>>& keys) {
        // Failing to get the candidates ends the attempt at once; only an unwrap that throws leads
        // on to the next stage.
        if (!keys.ok()) return done(CryptoOutcome<SecureBytes>::failure(keys.error));
        GroupKeyDerivation::Unwrapped opened;
        try {
            opened = GroupKeyDerivation::unwrap(*keys.value, wrap.wrapped, wrap.conversationId, wrap.epoch);
        } catch (const CryptoError& e) {
            if (wrap.creatorId == wrap.ownId) return done(CryptoOutcome<SecureBytes>::failure(e.message()));
            // The creator's key held here may be one it has since replaced (a
            // new device key): its later wraps open with the key it publishes
            // now, those made before with one of its earlier keys.
            if (!peerKeyRefetched) return openWrap(wrap, true, done);
            // The message of the failed unwrap goes along, to be the answer if no earlier key
            // helps either.
            return openWithEarlierCreatorKeys(wrap, e.message(), done);
        }
        // An index above 0 means that a candidate other than the first opened the wrap. The key is
        // just as usable, so this is logged and not treated as a failure.
        if (opened.candidate > 0)
            Logger::warning(QStringLiteral("Group key unwrap used legacy compatibility path for %1 epoch %2")
                                .arg(wrap.conversationId)
                                .arg(wrap.epoch));
        const SecureBytes key = opened.groupKey;
        // The caller is answered after the key is cached and the save has ended; a failed save
        // does not turn the opened key into a failure.
        keepGroupKey(wrap.conversationId, wrap.epoch, key, [done, key] { done(CryptoOutcome<SecureBytes>::success(key)); });
    });
}

// Last stage of openWrap. keys_ is given a step to run on a secret agreed with an earlier key of
// the creator; the step derives the member candidates from that secret and tries them on the wrap.
void GroupKeyService::openWithEarlierCreatorKeys(const WrapToOpen& wrap, const QString& error, Answer<SecureBytes> done)
{
    // Copied so that the step works without a pointer to this service.
    const QByteArray salt = salt_;
    const auto step = [salt, wrap](const SecureBytes& agreed, EncryptionService::Answer<QByteArray> answer) {
        try {
            const QList<SecureBytes> candidates = GroupKeyDerivation::memberCandidates(salt, agreed, wrap.conversationId);
            answer(CryptoOutcome<QByteArray>::success(
                GroupKeyDerivation::unwrap(candidates, wrap.wrapped, wrap.conversationId, wrap.epoch).groupKey.toByteArray()));
        } catch (const CryptoError& e) {
            // The exception becomes a failed outcome here, so that a key that does not fit is an
            // ordinary answer to whoever runs the step.
            answer(CryptoOutcome<QByteArray>::failure(e.message()));
        }
    };
    keys_.openWithEarlierPeerKeys(wrap.ownId, wrap.creatorId, step, [this, wrap, error, done](std::optional<QByteArray> opened) {
        // Anything that is not a whole group key is refused before it can be cached. The caller
        // then hears the error handed in by openWrap, not the one from an old key.
        if (!opened || opened->size() != CryptoPrimitives::kKeySize) return done(CryptoOutcome<SecureBytes>::failure(error));
        const SecureBytes key(*opened);
        keepGroupKey(wrap.conversationId, wrap.epoch, key, [done, key] { done(CryptoOutcome<SecureBytes>::success(key)); });
    });
}

// Finds the keys that may open a wrap. For an epoch this user created they come from the own
// stored private key, the conversation and the epoch. For another member's epoch they come from
// the agreement between the own private key and the creator's public key, and the epoch takes no
// part.
void GroupKeyService::unwrapCandidates(const QString& conversationId, const QString& ownId, int epoch,
                                       const QString& creatorId, bool refetchPeerKey, Answer<QList<SecureBytes>> done)
{
    using Outcome = CryptoOutcome<QList<SecureBytes>>;
    if (ownId == creatorId) {
        keys_.getUserPrivateKey(ownId, [this, conversationId, epoch, done](const CryptoOutcome<PrivateKey>& own) {
            if (!own.ok()) return done(Outcome::failure(selfWrapFailure(own.error)));
            done(Outcome::success(GroupKeyDerivation::creatorCandidates(salt_, own.value->stored, conversationId, epoch)));
        });
        return;
    }
    // The creator's public key is resolved first, so that when it cannot be had the private key is
    // not read at all.
    auto withPeer = [this, conversationId, ownId, done](const CryptoOutcome<QByteArray>& peer) {
        if (!peer.ok()) return done(Outcome::failure(peer.error));
        keys_.getUserPrivateKey(ownId, [this, conversationId, peer, done](const CryptoOutcome<PrivateKey>& own) {
            if (!own.ok()) return done(Outcome::failure(own.error));
            try {
                const SecureBytes x = CryptoPrimitives::agree(*own.value, *peer.value);
                done(Outcome::success(GroupKeyDerivation::memberCandidates(salt_, x, conversationId)));
            } catch (const CryptoError&) {
                // The cause is not passed on: an agreement or derivation that throws is told with
                // this fixed text.
                done(Outcome::failure(QStringLiteral("Group wrap ECDH failed")));
            }
        });
    };
    if (refetchPeerKey) return keys_.forceRefreshPublicKey(creatorId, withPeer);
    keys_.getRecipientPublicKey(creatorId, withPeer);
}

// Caches the key, saves it if there is a store, and then calls then, whether or not the save
// succeeded. A failed save is only logged, because the key works from memory and its wrap can be
// fetched from the backend again.
void GroupKeyService::keepGroupKey(const QString& conversationId, int epoch, const SecureBytes& key,
                                   std::function<void()> then)
{
    // Comes before the save, so that other requests find the key while the store is still writing.
    groupKeyCache_.insert(memKey(conversationId, epoch), key);
    if (!store_) return then();
    const QString name = storageKey(conversationId, epoch);
    QPointer<GroupKeyService> self(this);
    store_->save(name, CryptoPrimitives::toBase64(key.toByteArray()), [self, name, then](bool ok, const QString& error) {
        if (!self) return;
        // Only a name that was really written is remembered.
        if (ok) self->names_.remember(name);
        else Logger::warning(QStringLiteral("Failed to store group key %1: %2").arg(name, error));
        then();
    });
}

// Drops a conversation's keys from memory and leaves those in the store. The prefix ends in a
// colon so that "c1" does not also match the keys of "c10"; memKey has to build its keys in the
// same form.
void GroupKeyService::evictConversation(const QString& conversationId)
{
    const QString prefix = conversationId + QLatin1Char(':');
    for (auto it = groupKeyCache_.begin(); it != groupKeyCache_.end();) {
        // erase returns the next entry, so the iterator is advanced by hand only when nothing was
        // removed.
        if (it.key().startsWith(prefix)) it = groupKeyCache_.erase(it);
        else ++it;
    }
}

// Loads the key of the given epoch ahead of need, after emptying the conversation's cache. A
// failure is only logged, since a later call of loadOrFetchGroupSymmetricKey tries again.
void GroupKeyService::onRemoteGroupEpochInserted(const QString& conversationId, const QString& ownId, int epoch)
{
    evictConversation(conversationId);
    loadOrFetchGroupSymmetricKey(conversationId, ownId, epoch, this, [epoch](const CryptoOutcome<SecureBytes>& key) {
        if (!key.ok())
            Logger::info(QStringLiteral("onRemoteGroupEpochInserted: could not load epoch %1 yet: %2").arg(epoch).arg(key.error));
    });
}

// --- wrapping a new key -------------------------------------------------------------

void GroupKeyService::pairwiseWrapSecret(const QString& ownId, const QString& peerId, const QString& conversationId,
                                         bool forceRefreshPeerKey, Answer<SecureBytes> done)
{
    // Same order as in unwrapCandidates, peer key first and own key second, but the result is the
    // one key to wrap with and not a list of candidates to try.
    auto withPeer = [this, ownId, conversationId, done](const CryptoOutcome<QByteArray>& peer) {
        if (!peer.ok()) return done(CryptoOutcome<SecureBytes>::failure(peer.error));
        keys_.getUserPrivateKey(ownId, [this, conversationId, peer, done](const CryptoOutcome<PrivateKey>& own) {
            if (!own.ok()) return done(CryptoOutcome<SecureBytes>::failure(own.error));
            try {
                const SecureBytes x = CryptoPrimitives::agree(*own.value, *peer.value);
                done(CryptoOutcome<SecureBytes>::success(GroupKeyDerivation::pairwiseWrapKey(salt_, x, conversationId)));
            } catch (const CryptoError&) {
                done(CryptoOutcome<SecureBytes>::failure(QStringLiteral("Group wrap ECDH failed")));
            }
        });
    };
    if (forceRefreshPeerKey) keys_.forceRefreshPublicKey(peerId, withPeer);
    else keys_.getRecipientPublicKey(peerId, withPeer);
}

// Wraps groupKey for the members and answers once, when the last of them has settled. Nothing is
// written to the backend or the store here. A member whose wrap fails lands in skipped, and the
// round still succeeds as long as the creator's own wrap was made.
void GroupKeyService::deriveWrapsInMemory(const QString& conversationId, int epoch, const SecureBytes& groupKey,
                                          const QStringList& memberIds, const QString& creatorId,
                                          Answer<GroupWraps> done)
{
    // Shared with the callbacks, which may run after this method has returned.
    auto round = std::make_shared<WrapRound>();
    round->members = memberIds;
    // Sized up front so that a callback writes to its own index: answers may come in any order,
    // and the wraps still follow the order of the members.
    round->rows.resize(std::size_t(memberIds.size()));
    // Holds the full count before the first request goes out. If it were counted up in the loop, a
    // request answered at once would bring it back to zero and finish the round with the other
    // members missing.
    round->pending = int(memberIds.size());
    const auto finish = [round, conversationId, epoch, creatorId, done] {
        GroupWraps out;
        bool creatorWrapped = false;
        for (int i = 0; i < round->members.size(); ++i) {
            if (round->rows[std::size_t(i)]) {
                out.wraps.append(*round->rows[std::size_t(i)]);
                creatorWrapped = creatorWrapped || round->members.at(i) == creatorId;
            } else {
                // With three members of whom one has no public key, the result is two wraps and
                // one id here.
                out.skipped << round->members.at(i);
            }
        }
        // Without the own key nothing can be wrapped: not the members' fault.
        if (!creatorWrapped && !round->keysUnreadable.isEmpty())
            return done(CryptoOutcome<GroupWraps>::failure(round->keysUnreadable));
        if (out.wraps.isEmpty())
            return done(CryptoOutcome<GroupWraps>::failure(
                QStringLiteral("No group key wraps could be created for epoch %1 (all %2 members failed derivation)")
                    .arg(epoch)
                    .arg(round->members.size())));
        // Also reached when memberIds does not contain the creator. The other members' wraps are
        // not enough: the creator could not get the key back from the backend once the local
        // copies are gone.
        if (!creatorWrapped)
            return done(CryptoOutcome<GroupWraps>::failure(
                QStringLiteral("Group key self-wrap missing for creator %1 at epoch %2").arg(creatorId).arg(epoch)));
        if (!out.skipped.isEmpty())
            Logger::info(QStringLiteral("Group epoch %1: derived %2/%3 key wraps; skipped (no public key yet): %4")
                             .arg(epoch)
                             .arg(out.wraps.size())
                             .arg(round->members.size())
                             .arg(out.skipped.join(QStringLiteral(", "))));
        done(CryptoOutcome<GroupWraps>::success(out));
    };
    // Without members no callback would ever finish the round, so it is finished directly and ends
    // in the failure for no wraps.
    if (memberIds.isEmpty()) return finish();
    for (int i = 0; i < memberIds.size(); ++i) {
        const QString member = memberIds.at(i);
        const auto settle = [round, i, member, groupKey, conversationId, epoch, finish](const CryptoOutcome<SecureBytes>& key) {
            try {
                // Thrown so that a missing key and a failed wrap share one path: note the error,
                // leave the row empty, count down.
                if (!key.ok()) throw CryptoError(key.error);
                // The pairwise key is derived without the epoch, so the same key can wrap the
                // group keys of several epochs. A fresh IV for each wrap keeps key and IV from
                // repeating together.
                const QByteArray iv = CryptoPrimitives::randomBytes(CryptoPrimitives::kIvSize).toByteArray();
                const EncryptedData wrapped = GroupKeyDerivation::wrap(*key.value, groupKey, iv);
                round->rows[std::size_t(i)] = QJsonObject{{QStringLiteral("target_user_id"), member},
                                                          {QStringLiteral("ciphertext"), wrapped.encrypted},
                                                          {QStringLiteral("iv"), wrapped.iv},
                                                          {QStringLiteral("auth_tag"), QJsonValue::Null}};
            } catch (const CryptoError& e) {
                // Can come from the other members' wraps too, because pairwiseWrapSecret reads the
                // creator's private key for them.
                if (EncryptionService::isKeysUnreadable(e.message())) round->keysUnreadable = e.message();
                Logger::warning(QStringLiteral("Group key wrap derivation skipped for %1 (conv=%2 epoch=%3): %4")
                                    .arg(member, conversationId)
                                    .arg(epoch)
                                    .arg(e.message()));
            }
            // Runs after success and failure alike; a path that skipped it would leave the round
            // waiting for good.
            if (--round->pending == 0) finish();
        };
        // The creator's wrap needs no peer key. It is derived from the stored private key, the
        // conversation and the epoch, the same inputs unwrapCandidates uses to open it again.
        if (member == creatorId) {
            keys_.getUserPrivateKey(member, [this, conversationId, epoch, settle](const CryptoOutcome<PrivateKey>& own) {
                if (!own.ok()) return settle(CryptoOutcome<SecureBytes>::failure(selfWrapFailure(own.error)));
                settle(CryptoOutcome<SecureBytes>::success(
                    GroupKeyDerivation::selfWrapKey(salt_, own.value->stored, conversationId, epoch)));
            });
        } else {
            // The refresh is forced so that the wrap is made for the key the member publishes now,
            // not for one held here that has since been replaced.
            pairwiseWrapSecret(creatorId, member, conversationId, true, settle);
        }
    }
}

// Sends the epoch and its wraps in one call. done gets an error text and a duplicate flag: empty
// and false for success, the message and true when the backend reports a unique violation, a text
// and false for any other failure.
void GroupKeyService::callAtomicRotateRpc(const QString& conversationId, const QString& creatorId, int epoch,
                                          const QString& reason, const QJsonArray& wraps,
                                          std::function<void(QString, bool)> done)
{
    const QJsonObject args{{QStringLiteral("p_conversation_id"), conversationId},
                           {QStringLiteral("p_epoch"), epoch},
                           {QStringLiteral("p_creator_id"), creatorId},
                           {QStringLiteral("p_reason"), reason},
                           {QStringLiteral("p_wraps"), wraps}};
    queries_.query(QStringLiteral("rotate_group_epoch_atomic"), rest_,
                   RestQuery::rpc(QStringLiteral("rotate_group_epoch_atomic"), QJsonDocument(args)), 2, 15s, this,
                   [done](const QueryResult& r) {
        // Tested before the general failure, because the callers treat it differently: they look
        // up the latest epoch instead of giving up.
        if (r.thrown && r.thrown->isUniqueViolation()) return done(r.thrown->message, true);
        if (r.success) return done({}, false);
        // The text must not be empty here, since the callers take an empty text without the flag
        // for success.
        done(r.error.isEmpty() ? QStringLiteral("rotate_group_epoch_atomic failed") : r.error, false);
    });
}

// --- new epochs ---------------------------------------------------------------------

void GroupKeyService::bootstrapGroupEpochOneIfAbsent(const QString& conversationId, const QString& creatorId,
                                                     const QStringList& memberIds, QObject* context,
                                                     Answer<QStringList> done)
{
    using Outcome = CryptoOutcome<QStringList>;
    auto answer = guarded(context, done);
    if (!saltUsable()) return answer(Outcome::failure(saltError_));
    QStringList ids = uniqueIds(memberIds);
    // deriveWrapsInMemory fails without a wrap for the creator, so the creator is added when the
    // list lacks one.
    if (!ids.contains(creatorId)) ids << creatorId;
    // Another member's epoch: read it and make nothing.
    const auto adopt = [this, conversationId, creatorId, answer](int epoch) {
        loadOrFetchGroupSymmetricKey(conversationId, creatorId, epoch, this, [answer](const CryptoOutcome<SecureBytes>& key) {
            // The list of skipped members is empty because no wraps were made here.
            answer(key.ok() ? Outcome::success({}) : Outcome::failure(key.error));
        });
    };
    fetchLatestGroupEpoch(conversationId, this, [this, conversationId, creatorId, ids, answer, adopt](const CryptoOutcome<Epoch>& latest) {
        if (!latest.ok()) return answer(Outcome::failure(latest.error));
        // The outcome holds an optional: the first star reaches the optional, the second the epoch
        // number. An empty optional means that the conversation has no epoch yet.
        if (*latest.value) return adopt(**latest.value);
        // Until the backend accepts the epoch, this key lives only in the callbacks below. Caching
        // it earlier could leave this device encrypting with a key that nobody else can get.
        const SecureBytes key = CryptoPrimitives::randomBytes(CryptoPrimitives::kKeySize);
        deriveWrapsInMemory(conversationId, 1, key, ids, creatorId,
                            [this, conversationId, creatorId, key, answer, adopt](const CryptoOutcome<GroupWraps>& made) {
            if (!made.ok()) return answer(Outcome::failure(made.error));
            const QStringList skipped = made.value->skipped;
            callAtomicRotateRpc(conversationId, creatorId, 1, QStringLiteral("create"), made.value->wraps,
                                [this, conversationId, key, skipped, answer, adopt](const QString& error, bool duplicate) {
                // An epoch 1 appeared after the lookup above. The key made here is dropped and the
                // existing epoch is used.
                if (duplicate) {
                    return fetchLatestGroupEpoch(conversationId, this, [answer, adopt, error](const CryptoOutcome<Epoch>& again) {
                        if (again.ok() && *again.value) return adopt(**again.value);
                        // When the second lookup works but shows no epoch, the duplicate's own
                        // error is reported; otherwise the lookup's.
                        answer(Outcome::failure(again.ok() ? error : again.error));
                    });
                }
                if (!error.isEmpty()) return answer(Outcome::failure(error));
                keepGroupKey(conversationId, 1, key, [answer, skipped] { answer(Outcome::success(skipped)); });
            });
        });
    });
}

// Moves the conversation to a new key. If it has an epoch, rotateFrom builds the next one; if not,
// a first epoch is bootstrapped, and that is the result unless the reason is a removal.
void GroupKeyService::rotateGroupEncryptionEpoch(const QStringList& memberIds, const QString& creatorId,
                                                 const QString& conversationId, const QString& reason,
                                                 QObject* context, Answer<GroupEpochRotationOutcome> done)
{
    using Outcome = CryptoOutcome<GroupEpochRotationOutcome>;
    auto answer = guarded(context, done);
    if (!saltUsable()) return answer(Outcome::failure(saltError_));
    // The creator is not added here as in bootstrapGroupEpochOneIfAbsent. When an epoch already
    // exists, the list must contain the creator, or the derivation ends with the failure for a
    // missing self-wrap.
    const QStringList ids = uniqueIds(memberIds);
    if (ids.isEmpty()) return answer(Outcome::failure(QStringLiteral("Cannot rotate group key with no active members")));
    fetchLatestGroupEpoch(conversationId, this, [this, ids, creatorId, conversationId, reason, answer](const CryptoOutcome<Epoch>& latest) {
        if (!latest.ok()) return answer(Outcome::failure(latest.error));
        if (*latest.value) return rotateFrom(**latest.value, ids, creatorId, conversationId, reason, answer);
        bootstrapGroupEpochOneIfAbsent(conversationId, creatorId, ids, this,
                                       [this, ids, creatorId, conversationId, reason, answer](const CryptoOutcome<QStringList>& made) {
            if (!made.ok()) return answer(Outcome::failure(made.error));
            // The bootstrap answers with the skipped members and not with a number, and it may
            // have adopted an epoch made elsewhere, so the latest epoch is read again.
            fetchLatestGroupEpoch(conversationId, this, [this, ids, creatorId, conversationId, reason, answer, made](const CryptoOutcome<Epoch>& now) {
                if (!now.ok()) return answer(Outcome::failure(now.error));
                if (!*now.value)
                    return answer(Outcome::failure(QStringLiteral("Group E2EE bootstrap failed for %1").arg(conversationId)));
                // The first epoch may be another member's, made before the removal and
                // wrapped for the removed member too: a removal rotates past it.
                if (reason == QLatin1String("member_remove"))
                    return rotateFrom(**now.value, ids, creatorId, conversationId, reason, answer);
                answer(Outcome::success({**now.value, *made.value}));
            });
        });
    });
}

// Makes epoch latest + 1 with a fresh key and publishes it. attemptsLeft matters only for removals
// and counts the current attempt: called with 3, a removal that keeps losing the race is tried
// three times and then fails.
void GroupKeyService::rotateFrom(int latest, const QStringList& ids, const QString& creatorId,
                                 const QString& conversationId, const QString& reason,
                                 Answer<GroupEpochRotationOutcome> done, int attemptsLeft)
{
    using Outcome = CryptoOutcome<GroupEpochRotationOutcome>;
    // Only memory is emptied, so keys of older epochs can still be loaded from the store or the
    // backend when an old message needs them.
    evictConversation(conversationId);
    const SecureBytes key = CryptoPrimitives::randomBytes(CryptoPrimitives::kKeySize);
    const int next = latest + 1;
    deriveWrapsInMemory(conversationId, next, key, ids, creatorId,
                        [this, latest, next, key, ids, creatorId, conversationId, reason, attemptsLeft, done](const CryptoOutcome<GroupWraps>& made) {
        if (!made.ok()) return done(Outcome::failure(made.error));
        const QStringList skipped = made.value->skipped;
        callAtomicRotateRpc(conversationId, creatorId, next, reason, made.value->wraps,
                            [this, latest, next, key, skipped, ids, creatorId, conversationId, reason, attemptsLeft, done](
                                const QString& error, bool duplicate) {
            if (duplicate) {
                return fetchLatestGroupEpoch(conversationId, this,
                                             [this, latest, error, ids, creatorId, conversationId, reason, attemptsLeft,
                                              done](const CryptoOutcome<Epoch>& again) {
                    // The duplicate makes sense only if an epoch beyond latest now exists. With
                    // latest 4, finding 4 or nothing ends in the backend's error, which also keeps
                    // a removal from repeating the same number.
                    if (!again.ok() || !*again.value || **again.value <= latest)
                        return done(Outcome::failure(again.ok() ? error : again.error));
                    // Example: latest is 4 and another member publishes 5 first. The winner is
                    // then 5; a removal goes on to make 6, any other reason takes over 5.
                    const int winner = **again.value;
                    // A removal must not adopt an epoch made without it (it may still be
                    // wrapped for the member removed): it rotates again on top of it.
                    if (reason == QLatin1String("member_remove")) {
                        if (attemptsLeft <= 1) return done(Outcome::failure(error));
                        return rotateFrom(winner, ids, creatorId, conversationId, reason, done, attemptsLeft - 1);
                    }
                    // Another member rotated first: its newer epoch is ours too.
                    loadOrFetchGroupSymmetricKey(conversationId, creatorId, winner, this,
                                                 [winner, done](const CryptoOutcome<SecureBytes>& k) {
                        // Nobody is listed as skipped, since the wraps of this epoch were made
                        // elsewhere.
                        done(k.ok() ? Outcome::success({winner, {}}) : Outcome::failure(k.error));
                    });
                });
            }
            if (!error.isEmpty()) return done(Outcome::failure(error));
            // Kept only after the backend has accepted the epoch, so a key that lost the race
            // never enters the cache or the store.
            keepGroupKey(conversationId, next, key, [next, skipped, done] { done(Outcome::success({next, skipped})); });
        });
    });
}

}  // namespace orvo::chat
