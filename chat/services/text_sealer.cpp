/*
 * Encrypts a list of texts for a group or a single recipient and answers once, with all sealed
 * texts in their order or with a kind of failure and its error text. Group texts share one key and
 * are sealed in a single loop; direct texts go one after another, each started by the answer to
 * the one before. A failure midway discards what was already sealed.
 */
#include "chat/services/text_sealer.h"

#include "chat/services/encryption_service.h"
#include "chat/services/group_key_service.h"
#include "chat/services/transient_network_exception.h"

#include <memory>

namespace orvo::chat {

namespace {

SealOutcome failed(const QString& error)
{
    // Tested first, so an error that also looks like a network one is still reported as unreadable
    // keys.
    if (EncryptionService::isKeysUnreadable(error)) return {std::nullopt, SealFailure::keysUnreadable, error};
    const bool unreachable =
        TransientNetworkException::isTransientText(error) || TransientNetworkException::isOfflineLikeError(error);
    return {std::nullopt, unreachable ? SealFailure::unreachable : SealFailure::other, error};
}

}  // namespace

void TextSealer::seal(const SealTarget& target, const QStringList& texts, QObject* context, Done done)
{
    if (target.group) return sealGroup(target, texts, context, std::move(done));
    // sealDirect dereferences the recipient unchecked and relies on this test.
    if (!target.recipient || target.recipient->isEmpty())
        return done({std::nullopt, SealFailure::noRecipient, QStringLiteral("no recipient")});
    sealDirect(target, texts, std::make_shared<SealedTexts>(), context, std::move(done));
}

void TextSealer::sealGroup(const SealTarget& target, const QStringList& texts, QObject* context, Done done)
{
    // The answers may come after this sealer is gone; the services outlive them.
    GroupKeyService* groupKeys = &groupKeys_;
    encryption_.hasUserKeys(target.userId, context, [groupKeys, target, texts, context, done](const CryptoOutcome<bool>& keys) {
        // Only a definite no stops here; if the check itself failed, the key request goes on and
        // its outcome decides.
        if (keys.ok() && !*keys.value)
            return done({std::nullopt, SealFailure::noDeviceKeys, QStringLiteral("no device keys")});
        groupKeys->ensureGroupEncryptionForSend(
            target.userId, target.conversationId, context, [texts, done](const CryptoOutcome<GroupSendKey>& key) {
                if (!key.ok()) return done(failed(key.error));
                SealedTexts sealed;
                sealed.epoch = key.value->epoch;
                // Encryption may throw, and the exception is turned into an answer so that the
                // caller still hears one.
                try {
                    for (const QString& text : texts)
                        sealed.texts.push_back(GroupKeyService::encryptGroupMessage(text, key.value->groupKey));
                } catch (const std::exception& error) {
                    return done(failed(QString::fromUtf8(error.what())));
                }
                done({std::move(sealed), SealFailure::none, {}});
            });
    });
}

void TextSealer::sealDirect(const SealTarget& target, QStringList texts, std::shared_ptr<SealedTexts> sealed,
                            QObject* context, Done done)
{
    // Ends the chain, and also answers an empty list with success.
    if (texts.isEmpty()) return done({std::move(*sealed), SealFailure::none, {}});
    const QString text = texts.takeFirst();
    // The answer may come after this sealer is gone, so the callback keeps a copy to take the next
    // step with.
    auto self = std::make_shared<TextSealer>(*this);
    encryption_.encryptMessage(text, target.userId, *target.recipient, target.conversationId, context,
                               [self, target, texts, sealed, context, done](const CryptoOutcome<EncryptedData>& one) {
                                   if (!one.ok()) return done(failed(one.error));
                                   sealed->texts.push_back(*one.value);
                                   self->sealDirect(target, texts, sealed, context, done);
                               });
}

}  // namespace orvo::chat
