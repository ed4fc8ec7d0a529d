/*
 * Picks the key for a media file by asking for the message's epoch, then chains the asynchronous
 * calls that end in `done`. An epoch leads to the group key, no epoch to the direct secret, and a
 * failed ask to a try with the direct secret.
 */
#include "chat/media/media_file_decryptor.h"

#include "chat/services/encryption_service.h"
#include "chat/services/group_key_service.h"

#include <QPointer>

namespace orvo::chat {

void EncryptionMediaFileDecryptor::decryptToFile(const QString& input, const QString& output,
                                                 const MediaDecryptionRequest& request, QObject* context, Done done)
{
    // The callbacks hold the services by pointer and never `this`, so this object may go while a
    // request runs; the services and `context` are what count. Once `context` is gone the chain
    // stops without calling `done`.
    QPointer<QObject> guard(context);
    EncryptionService* encryption = &encryption_;
    GroupKeyService* groupKeys = &groupKeys_;
    groupKeys->fetchMessageEncryptionEpoch(request.messageId, context,
        [guard, encryption, groupKeys, input, output, request, done](const CryptoOutcome<GroupKeyService::Epoch>& epoch) {
        if (!guard) return;
        if (!epoch.ok()) {
            // Unanswered, the file may still be a direct one; when the direct
            // secret does not open it, what stands is the unanswered ask, not a
            // fault of the file.
            encryption->decryptFileToFile(request.conversationId, request.ownId, input, request.iv, output,
                                          request.senderId, guard.data(), [done, asked = epoch.error](const CryptoOutcome<bool>& direct) {
                done(direct.ok() ? direct : CryptoOutcome<bool>::failure(asked));
            });
            return;
        }
        // The ask was answered, but the message has no epoch: it is a direct one, and its own
        // decryption error is passed on.
        if (!*epoch.value) {
            encryption->decryptFileToFile(request.conversationId, request.ownId, input, request.iv, output,
                                          request.senderId, guard.data(), done);
            return;
        }
        groupKeys->loadOrFetchGroupSymmetricKey(request.conversationId, request.ownId, **epoch.value, guard.data(),
            [guard, encryption, input, output, request, done](const CryptoOutcome<SecureBytes>& key) {
            if (!guard) return;
            // The epoch is known here, so a missing group key ends the attempt; the direct secret
            // is not tried.
            if (!key.ok()) return done(CryptoOutcome<bool>::failure(key.error));
            encryption->decryptFileToFileWithGroupKey(input, *key.value, request.iv, output, guard.data(), done);
        });
    });
}

}  // namespace orvo::chat
