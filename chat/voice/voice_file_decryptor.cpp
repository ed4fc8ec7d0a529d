/*
 * Picks the key for a voice note by first asking for the message's epoch: an epoch leads to the
 * group key, none to the direct secret, and a failed look-up to a try with the direct secret. Each
 * step runs in the callback of the one before, and `done` is handed on to the last.
 */
#include "chat/voice/voice_file_decryptor.h"

#include "chat/services/encryption_service.h"
#include "chat/services/group_key_service.h"

#include <QPointer>

namespace orvo::chat {

void EncryptionVoiceFileDecryptor::decrypt(const EncryptedData& data, const VoiceDecryptionRequest& request,
                                           QObject* context, Done done)
{
    // The callbacks hold the services and this guard but not the decryptor itself, so it may go
    // while an answer is due.
    QPointer<QObject> guard(context);
    EncryptionService* encryption = &encryption_;
    GroupKeyService* groupKeys = &groupKeys_;
    groupKeys->fetchMessageEncryptionEpoch(request.messageId, context,
        [guard, encryption, groupKeys, data, request, done](const CryptoOutcome<GroupKeyService::Epoch>& epoch) {
        if (!guard) return;
        if (!epoch.ok()) {
            // Offline, a direct note still plays from its cached secret; a
            // group's waits for the ask to be answered.
            encryption->decryptFileData(data, request.ownId, request.senderId, request.conversationId, guard.data(),
                                        [done, asked = epoch.error](const CryptoOutcome<QByteArray>& direct) {
                // If the direct try fails too, the caller gets the epoch look-up's error, not the
                // direct one.
                done(direct.ok() ? direct : CryptoOutcome<QByteArray>::failure(asked));
            });
            return;
        }
        // The value is itself an optional: a look-up that succeeded but holds no epoch means the
        // direct secret.
        if (!*epoch.value) {
            encryption->decryptFileData(data, request.ownId, request.senderId, request.conversationId, guard.data(),
                                        done);
            return;
        }
        groupKeys->loadOrFetchGroupSymmetricKey(request.conversationId, request.ownId, **epoch.value, guard.data(),
            [guard, encryption, data, done](const CryptoOutcome<SecureBytes>& key) {
            if (!guard) return;
            if (!key.ok()) return done(CryptoOutcome<QByteArray>::failure(key.error));
            encryption->decryptFileDataWithGroupKey(data, *key.value, guard.data(), done);
        });
    });
}

}  // namespace orvo::chat
