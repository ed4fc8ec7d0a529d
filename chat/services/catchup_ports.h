// What catching up after a gap needs from outside the message service's
// thread: bounded backend queries and decryption (through the receive path's
// bridge), the media download service, the status procedure, the local chats
// built from the server's membership, and the key invalidation after a
// recipient could not decrypt. Answers come back on the caller's thread.
// The decryption recovery plugs in at `autoResendAfterDecryptFailure`.
#pragma once

#include "chat/services/incoming_message_ports.h"

#include <functional>

namespace orvo::chat {

struct CatchupPorts {
    decltype(IncomingMessagePorts::query) query;
    decltype(IncomingMessagePorts::decrypt) decrypt;
    decltype(IncomingMessagePorts::startDownload) startDownload;
    StatusBatchSender sendStatuses;
    // Local chats from the server's membership; answers once done (never fails).
    std::function<void(const QString& userId, QObject* context, std::function<void()> done)> syncChatsFromMembership;
    // Drops the cached peer key and the conversation's stored secret; answers once done.
    std::function<void(const QString& recipientId, const QString& conversationId, QObject* context,
                       std::function<void()> done)>
        invalidateKeysForRecipient;
    // Re-encrypts and re-sends an own message a recipient could not decrypt.
    std::function<void(const QString& messageId)> autoResendAfterDecryptFailure;
    // The recipient read it ("delivered" or "read"): its automatic attempts are forgotten.
    std::function<void(const QString& messageId)> autoResendSettled;
    std::function<bool()> moduleInitialized;
};

}  // namespace orvo::chat
