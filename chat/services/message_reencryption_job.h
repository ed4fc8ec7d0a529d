// One re-encryption of an own message, shared by its text and media steps.
#pragma once

#include "chat/crypto/encrypted_data.h"
#include "chat/database/tables/messages_tables.h"

#include <QPromise>

#include <memory>

namespace orvo::chat {

struct MessageReencryptionJob {
    QString id;
    bool media = false;
    QString prefix;  // of the log lines
    Message message;
    bool group = false;
    QString recipient;
    EncryptedData sealed;
    // Media: the file, its object and the temporary ciphertext.
    QString input;
    QString storagePath;
    QString output;
    QByteArray previousObject;  // the stored object before the upload, when it could be read
    bool hasPreviousObject = false;
    bool prepared = false;   // the local row holds the new IV
    bool committed = false;  // the server row is rewritten
    std::shared_ptr<QPromise<bool>> promise;
    bool finished = false;
};

}  // namespace orvo::chat
