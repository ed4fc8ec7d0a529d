/*
 * Holds the names in one hash of hashes, conversation first and user second, behind a single
 * mutex. The public methods take the lock before they touch the hash, and no reference to it
 * leaves them.
 */
#include "chat/services/group_sender_cache.h"

#include <QMutex>
#include <QMutexLocker>

namespace orvo::chat {

namespace {

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, GroupSenderCache::Names>& data()
{
    static QHash<QString, GroupSenderCache::Names> names;
    return names;
}

}  // namespace

GroupSenderCache::Names GroupSenderCache::get(const QString& conversationId)
{
    QMutexLocker locked(&lock());
    // value() and not operator[], so that asking about an unknown conversation does not add an
    // empty entry.
    return data().value(conversationId);
}

void GroupSenderCache::put(const QString& conversationId, const QString& userId, const QString& name)
{
    if (name.isEmpty()) return;
    QMutexLocker locked(&lock());
    data()[conversationId].insert(userId, name);
}

void GroupSenderCache::putAll(const QString& conversationId, const Names& names)
{
    if (names.isEmpty()) return;
    QMutexLocker locked(&lock());
    Names& known = data()[conversationId];
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (!it.value().isEmpty()) known.insert(it.key(), it.value());
}

void GroupSenderCache::clear()
{
    QMutexLocker locked(&lock());
    data().clear();
}

}  // namespace orvo::chat
