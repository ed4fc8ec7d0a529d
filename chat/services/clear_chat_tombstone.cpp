/*
 * Keeps one clear time per conversation in the settings and tells whether a message is old enough
 * to be hidden by it. Writing and reading both hold the shared preferences lock, and the
 * comparison works on milliseconds since the epoch, so time zones play no part.
 */
#include "chat/services/clear_chat_tombstone.h"

#include "chat/services/message_sequence.h"

#include <QMutexLocker>
#include <QSettings>

namespace orvo::chat {

QString ClearChatTombstone::keyFor(const QString& conversationId) { return QStringLiteral("cleared_at_") + conversationId; }

void ClearChatTombstone::record(const QString& conversationId, const QDateTime& at, QSettings* preferences)
{
    if (conversationId.isEmpty()) return;
    QMutexLocker lock(&MessageSequence::preferencesLock());
    QSettings own;
    QSettings& store = preferences ? *preferences : own;
    store.setValue(keyFor(conversationId), at.toUTC().toString(Qt::ISODateWithMs));
    // Written out while the lock is still held, not at a later moment of QSettings' choosing.
    store.sync();
}

std::optional<QDateTime> ClearChatTombstone::clearedAt(const QString& conversationId, QSettings* preferences)
{
    if (conversationId.isEmpty()) return std::nullopt;
    QString text;
    {
        // The lock covers the settings access and is released before the text is parsed.
        QMutexLocker lock(&MessageSequence::preferencesLock());
        QSettings own;
        text = (preferences ? *preferences : own).value(keyFor(conversationId)).toString();
    }
    if (text.isEmpty()) return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) return std::nullopt;
    return at;
}

bool ClearChatTombstone::hides(const QString& conversationId, const QDateTime& createdAt, QSettings* preferences)
{
    // An invalid time hides nothing, so the settings need not be read.
    if (!createdAt.isValid()) return false;
    return hides(clearedAt(conversationId, preferences), createdAt);
}

bool ClearChatTombstone::hides(const std::optional<QDateTime>& cleared, const QDateTime& createdAt)
{
    // Strictly earlier: with a clear at 100000 ms, a message of 94999 is hidden and one of 95000
    // stays.
    return createdAt.isValid() && cleared && createdAt.toMSecsSinceEpoch() < cleared->toMSecsSinceEpoch() - kGraceMs;
}

}  // namespace orvo::chat
