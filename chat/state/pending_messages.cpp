#include "chat/state/pending_messages.h"

#include "chat/utils/logger.h"

#include <QMetaObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace orvo::chat {

namespace {

bool sameContent(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b) return !a && !b;
    return a->trimmed() == b->trimmed();
}

}  // namespace

template <class Change>
void PendingMessages::changeEach(const QString& messageId, Change change)
{
    for (Message& entry : messages_) {
        if (entry.id == messageId) change(entry);
    }
    emit messagesChanged();
}

void PendingMessages::addPendingMessage(const Message& message)
{
    messages_.push_back(message);
    emit messagesChanged();
}

void PendingMessages::updateMessageStatus(const QString& messageId)
{
    changeEach(messageId, [](Message& m) { m.status = QStringLiteral("sent"); });
    Logger::info(QStringLiteral("Updated status for message %1 to sent").arg(messageId));
}

void PendingMessages::markAsFailed(const QString& messageId, const QString& reason)
{
    changeEach(messageId, [&reason](Message& m) {
        m.status = QStringLiteral("failed");
        m.failureReason = reason;
    });
    Logger::error(QStringLiteral("Message %1 marked as failed: %2").arg(messageId, reason));
}

void PendingMessages::updateMessageConversationId(const QString& messageId, const QString& conversationId)
{
    changeEach(messageId, [&conversationId](Message& m) { m.conversationId = conversationId; });
    Logger::info(QStringLiteral("Updated conversation ID for message %1 to %2").arg(messageId, conversationId));
}

QStringList PendingMessages::getConfirmedPendingIds(const std::vector<Message>& stored) const
{
    QSet<QString> storedIds;
    for (const Message& row : stored) storedIds.insert(row.id);
    // A row carrying an entry's own id is that entry's; a row confirms one entry only.
    QSet<QString> taken;
    for (const Message& entry : messages_) taken.insert(entry.id);
    QStringList confirmed;
    for (const Message& entry : messages_) {
        if (storedIds.contains(entry.id)) {
            Logger::debug(QStringLiteral("Pending message confirmed by ID match: %1").arg(entry.id));
            confirmed << entry.id;
            continue;
        }
        const qint64 at = entry.createdAt.toMSecsSinceEpoch();
        const auto row = std::find_if(stored.begin(), stored.end(), [&](const Message& row) {
            return !taken.contains(row.id) && confirmedBy_.value(row.id, entry.id) == entry.id &&
                   row.senderId == entry.senderId && sameContent(row.content, entry.content) &&
                   std::abs(row.createdAt.toMSecsSinceEpoch() - at) < contentMatchWindowMs;
        });
        const bool matched = row != stored.end();
        if (matched) {
            taken.insert(row->id);
            confirmedBy_.insert(row->id, entry.id);
            // The id only: the text is end-to-end encrypted and the log is a plain file.
            Logger::debug(QStringLiteral("Pending message confirmed by content match: %1").arg(entry.id));
            confirmed << entry.id;
        }
    }
    return confirmed;
}

void PendingMessages::removePendingMessages(const QStringList& ids)
{
    const QSet<QString> gone(ids.begin(), ids.end());
    std::erase_if(messages_, [&gone](const Message& m) { return gone.contains(m.id); });
    emit messagesChanged();
}

std::vector<Message> PendingMessages::combineWithDbMessages(const std::vector<Message>& stored)
{
    std::vector<Message> result = stored;
    const QStringList confirmed = getConfirmedPendingIds(stored);
    const QSet<QString> confirmedSet(confirmed.begin(), confirmed.end());
    for (const Message& entry : messages_) {
        if (!confirmedSet.contains(entry.id)) result.push_back(entry);
    }
    if (!confirmed.isEmpty()) {
        // After the build that is reading the list.
        QMetaObject::invokeMethod(
            this, [self = QPointer<PendingMessages>(this), confirmed] {
                if (self) self->removePendingMessages(confirmed);
            },
            Qt::QueuedConnection);
    }
    return result;
}

void PendingMessages::clearAll()
{
    messages_.clear();
    confirmedBy_.clear();
    emit messagesChanged();
}

}  // namespace orvo::chat
