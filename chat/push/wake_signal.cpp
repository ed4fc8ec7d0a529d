/*
 * Turns the text map of a wake push into typed fields, refusing one without a conversation or
 * sender and filling in defaults for the rest.
 */
#include "chat/push/wake_signal.h"

#include <stdexcept>

namespace orvo::chat {

WakeSignal WakeSignal::read(const PushData& data)
{
    WakeSignal s;
    s.conversationId = data.value(QStringLiteral("conversationId"));
    s.senderId = data.value(QStringLiteral("senderId"));
    if (s.conversationId.isEmpty()) throw std::invalid_argument("wake signal without conversationId");
    if (s.senderId.isEmpty()) throw std::invalid_argument("wake signal without senderId");
    s.senderName = data.value(QStringLiteral("senderName"));
    if (s.senderName.isEmpty()) s.senderName = QStringLiteral("Someone");
    s.messageType = data.value(QStringLiteral("messageType"), QStringLiteral("text"));
    // The default above covers only a missing key; this covers a key that is present with an empty
    // text.
    if (s.messageType.isEmpty()) s.messageType = QStringLiteral("text");
    // An empty id is left unset, so later code can test for presence alone.
    if (data.contains(QStringLiteral("messageId")) && !data.value(QStringLiteral("messageId")).isEmpty())
        s.messageId = data.value(QStringLiteral("messageId"));
    s.messageEvent = data.value(QStringLiteral("messageEvent"));
    s.editedAt = data.value(QStringLiteral("editedAt"));
    s.batch = data.value(QStringLiteral("type")) == QLatin1String("notification_trigger_batch");
    bool ok = false;
    const int size = data.value(QStringLiteral("batchSize")).toInt(&ok);
    // "12" gives 12, while a missing or unreadable text such as "many" gives 1.
    s.batchSize = ok ? size : 1;
    return s;
}

}  // namespace orvo::chat
