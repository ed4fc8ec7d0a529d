/*
 * Reads and writes small lists, times and flags in QSettings, so what one wake recorded is found
 * by the next. A wake is turned into a list name and a key, that key is tested before the work,
 * and the same key is added once the work succeeded. List additions go through append, and each
 * write is followed by sync() to reach permanent storage without waiting for the event loop.
 */
#include "chat/push/wake_sync_records.h"

#include <QSettings>

namespace orvo::chat {

WakeSyncRecords::WakeKey WakeSyncRecords::keyOf(const QString& messageId, const QString& messageEvent,
                                                const QString& editedAt)
{
    // The edit time is part of the key so that two edits of one message count separately: "m1"
    // edited at T1 and T2 gives "m1|T1" and "m1|T2".
    if (messageEvent == QLatin1String("edited") && !editedAt.isEmpty())
        return {kProcessedEdits, messageId + QLatin1Char('|') + editedAt};
    if (messageEvent == QLatin1String("rewrapped")) return {kProcessedRewraps, messageId};
    return {kProcessedMessages, messageId};
}

QStringList WakeSyncRecords::list(const char* key) const
{
    const QVariant value = store_.value(QLatin1String(key));
    // QSettings reads a one-entry list back as a plain text.
    if (value.typeId() == QMetaType::QString) return value.toString().isEmpty() ? QStringList() : QStringList{value.toString()};
    return value.toStringList();
}

bool WakeSyncRecords::append(const char* key, const QString& value, int keep)
{
    QStringList entries = list(key);
    // A repeated value keeps its old place, so seeing it again does not delay its removal.
    if (entries.contains(value)) return false;
    entries << value;
    // With keep 100 and 101 entries, mid(1) drops the oldest one; keep 0 means no limit.
    if (keep > 0 && entries.size() > keep) entries = entries.mid(entries.size() - keep);
    store_.setValue(QLatin1String(key), entries);
    store_.sync();
    return true;
}

bool WakeSyncRecords::isProcessed(const WakeKey& key) const { return list(key.list).contains(key.key); }

void WakeSyncRecords::markProcessed(const WakeKey& key) { append(key.list, key.key, kProcessedKept); }

bool WakeSyncRecords::addPendingConversation(const QString& conversationId)
{
    return append(kPendingConversations, conversationId, 0);
}

QStringList WakeSyncRecords::pendingConversations() const { return list(kPendingConversations); }

int WakeSyncRecords::addFailedInsert(const QString& conversationId, const QString& messageId)
{
    append(kFailedInserts, conversationId + QLatin1Char('|') + messageId, kFailedInsertsKept);
    return int(list(kFailedInserts).size());
}

void WakeSyncRecords::recordSuccess(const QDateTime& at)
{
    store_.setValue(QLatin1String(kLastSync), at.toMSecsSinceEpoch());
    store_.sync();
}

void WakeSyncRecords::recordFailure(const QString& error, const QDateTime& at)
{
    // Both values go into one arg() call, so a "%2" inside the error text is not taken for the
    // time's placeholder.
    store_.setValue(QLatin1String(kLastError),
                    QStringLiteral("Error: %1 at %2").arg(error, at.toLocalTime().toString(Qt::ISODateWithMs)));
    store_.sync();
}

bool WakeSyncRecords::clearForegroundSyncFlag()
{
    if (!store_.value(QLatin1String(kSyncInProgress), false).toBool()) return false;
    store_.setValue(QLatin1String(kSyncInProgress), false);
    store_.remove(QLatin1String(kSyncStartedAt));
    store_.sync();
    return true;
}

}  // namespace orvo::chat
