// Decrypts a downloaded media file into a file: the group key of the
// message's epoch when it has one, else the direct conversation's secret.
// The output appears under its name only once the tag checked out.
// `EncryptionMediaFileDecryptor` asks the session's encryption services;
// answers come back on the caller's thread.
#pragma once

#include "chat/crypto/crypto_outcome.h"

#include <QString>

#include <functional>

class QObject;

namespace orvo::chat {

class EncryptionService;
class GroupKeyService;

struct MediaDecryptionRequest {
    QString messageId;
    QString conversationId;
    QString ownId;
    QString senderId;
    QString iv;
};

class MediaFileDecryptor {
public:
    using Done = std::function<void(const CryptoOutcome<bool>&)>;
    virtual ~MediaFileDecryptor() = default;
    // `done` runs once, unless `context` is gone first.
    virtual void decryptToFile(const QString& input, const QString& output, const MediaDecryptionRequest& request,
                               QObject* context, Done done) = 0;
};

class EncryptionMediaFileDecryptor final : public MediaFileDecryptor {
public:
    // Both must outlive it.
    EncryptionMediaFileDecryptor(EncryptionService& encryption, GroupKeyService& groupKeys)
        : encryption_(encryption), groupKeys_(groupKeys)
    {
    }
    void decryptToFile(const QString& input, const QString& output, const MediaDecryptionRequest& request,
                       QObject* context, Done done) override;

private:
    EncryptionService& encryption_;
    GroupKeyService& groupKeys_;
};

}  // namespace orvo::chat
