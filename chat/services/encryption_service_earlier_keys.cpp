// A direct text sealed before its sender's key changed (a sign-out and
// sign-in on their side, or a new device) was agreed with the sender's
// earlier public key; this side's key is the same, so the earlier key opens
// it. The server keeps a user's earlier keys (no longer active), which are
// tried, newest first, once the current one failed twice. Their secrets are
// never kept: the conversation goes on under the current key.
#include "chat/services/encryption_service.h"

#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "chat/crypto/crypto_error.h"
#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <chrono>
#include <memory>

namespace orvo::chat {

namespace {

constexpr int kEarlierKeysTried = 5;

// The earlier public keys of a peer as parsed, newest first; unreadable ones left out.
QList<QByteArray> earlierKeysOf(const QJsonValue& data)
{
    QList<QByteArray> keys;
    for (const QJsonValue& value : data.toArray()) {
        const QString text = value.toObject().value(QStringLiteral("public_key")).toString();
        try {
            const std::optional<QByteArray> bytes = CryptoPrimitives::fromBase64(text);
            if (bytes) keys << CryptoPrimitives::parsePublicKey(*bytes);
        } catch (const CryptoError&) {
        }
    }
    return keys;
}

}  // namespace

void EncryptionService::openWithEarlierPeerKeys(const QString& ownId, const QString& peerId, Step step,
                                                std::function<void(std::optional<QByteArray>)> done)
{
    using namespace std::chrono_literals;
    const auto earlier = backend::RestQuery::from(QStringLiteral("user_public_keys"))
                             .select(QStringLiteral("public_key, key_version"))
                             .eq(QStringLiteral("user_id"), peerId)
                             .eq(QStringLiteral("is_active"), false)
                             .order(QStringLiteral("key_version"), backend::Direction::descending)
                             .limit(kEarlierKeysTried);
    queries_.query(QStringLiteral("fetch_earlier_public_keys"), rest_, earlier, 2, 10s, this,
                   [this, ownId, step, done](const backend::QueryResult& result) {
        const QList<QByteArray> keys = result.success ? earlierKeysOf(result.data) : QList<QByteArray>();
        if (keys.isEmpty()) return done(std::nullopt);
        getUserPrivateKey(ownId, [keys, step, done](const CryptoOutcome<CryptoPrimitives::PrivateKey>& own) {
            if (!own.ok()) return done(std::nullopt);
            auto tryKey = std::make_shared<std::function<void(int)>>();
            *tryKey = [keys, own, step, done, weak = std::weak_ptr(tryKey)](int index) {
                if (index >= keys.size()) return done(std::nullopt);
                SecureBytes secret;
                try {
                    secret = CryptoPrimitives::agree(*own.value, keys.at(index));
                } catch (const CryptoError&) {
                    if (auto next = weak.lock()) (*next)(index + 1);
                    return;
                }
                // The chain holds itself only while a step is out.
                step(secret, [done, index, next = weak.lock()](const CryptoOutcome<QByteArray>& opened) {
                    if (opened.ok()) {
                        Logger::info(QStringLiteral("Opened with the sender's earlier key (%1 back)").arg(index + 1));
                        return done(*opened.value);
                    }
                    if (next) (*next)(index + 1);
                });
            };
            (*tryKey)(0);
        });
    });
}

}  // namespace orvo::chat
