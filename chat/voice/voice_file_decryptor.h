// Decrypts the bytes of a voice note left encrypted on receipt: the group key
// of the message's epoch when it has one, else the direct conversation's
// secret. `EncryptionVoiceFileDecryptor` asks the encryption services, whose
// look-ups run off the UI thread; answers come back on the caller's thread.
#pragma once

#include "chat/crypto/crypto_outcome.h"
#include "chat/crypto/encrypted_data.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace orvo::chat {

class EncryptionService;
class GroupKeyService;

struct VoiceDecryptionRequest {
    QString messageId;
    QString ownId;
    QString senderId;
    QString conversationId;
};

class VoiceFileDecryptor {
public:
    using Done = std::function<void(const CryptoOutcome<QByteArray>&)>;
    virtual ~VoiceFileDecryptor() = default;
    // `done` runs once, unless `context` is gone first.
    virtual void decrypt(const EncryptedData& data, const VoiceDecryptionRequest& request, QObject* context,
                         Done done) = 0;
};

class EncryptionVoiceFileDecryptor final : public VoiceFileDecryptor {
public:
    // Both must outlive it.
    EncryptionVoiceFileDecryptor(EncryptionService& encryption, GroupKeyService& groupKeys)
        : encryption_(encryption), groupKeys_(groupKeys)
    {
    }
    void decrypt(const EncryptedData& data, const VoiceDecryptionRequest& request, QObject* context,
                 Done done) override;

private:
    EncryptionService& encryption_;
    GroupKeyService& groupKeys_;
};

}  // namespace orvo::chat
