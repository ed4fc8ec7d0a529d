// Later changes of a stored chat message: media encryption data, a text
// re-encrypted on the server, a late decryption, an edit from the server and
// forward data. Each runs as one task on the chat database's worker; a text
// patch of the chat's last message refreshes the chat list preview in the
// same transaction. Holds a reference to the database, which must outlive it.
#pragma once

#include "chat/database/chat_database.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace orvo::chat {

struct RewrapPatch {
    QString ciphertext;
    QString iv;
    std::optional<QString> authTag;
    QString plaintext;
    std::optional<QString> replyPreview;
    std::optional<QString> status;
    bool setMessageEdited = false;
    std::optional<sql::DateTime> messageEditedAt;
};

class MessagePatches {
public:
    explicit MessagePatches(ChatDatabase& database) : database_(database) {}

    // IV, the auth tag only when given, and the encrypted flag; failures reach the caller.
    [[nodiscard]] QFuture<void> updateMessageEncryptionMetadata(const QString& messageId, const QString& iv,
                                                                const std::optional<QString>& authTag = std::nullopt);
    // Clears IV, auth tag and the encrypted flag, nothing else.
    [[nodiscard]] QFuture<void> clearMessageEncryptionFieldsForPlaintextMedia(const QString& messageId);
    // A missing row is a warning; other failures are logged and reach the caller.
    [[nodiscard]] QFuture<void> patchTextMessageCryptoAfterServerRewrap(const QString& messageId,
                                                                        const RewrapPatch& patch);
    // Failures are logged only.
    [[nodiscard]] QFuture<void> updateMessagePlaintextAfterDecryption(const QString& messageId,
                                                                      const QString& plaintext);
    [[nodiscard]] QFuture<void> updateMessageAfterPlaintextEditFromServer(const QString& messageId,
                                                                          const QString& text, bool edited,
                                                                          const std::optional<sql::DateTime>& editedAt);
    [[nodiscard]] QFuture<void> updateMessageForwardMetadata(const QString& messageId, bool forwarded,
                                                             const std::optional<QString>& forwardedFrom,
                                                             qint64 forwardCount);

private:
    ChatDatabase& database_;
};

}  // namespace orvo::chat
