#include "chat/services/group_sender_cache.h"

namespace orvo::chat {

namespace {

QHash<QString, GroupSenderCache::Names>& data()
{
    thread_local QHash<QString, GroupSenderCache::Names> names;
    return names;
}

}  // namespace

GroupSenderCache::Names GroupSenderCache::get(const QString& conversationId)
{
    return data().value(conversationId);
}

void GroupSenderCache::put(const QString& conversationId, const QString& userId, const QString& name)
{
    if (name.isEmpty()) return;
    data()[conversationId].insert(userId, name);
}

void GroupSenderCache::putAll(const QString& conversationId, const Names& names)
{
    if (names.isEmpty()) return;
    Names& known = data()[conversationId];
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (!it.value().isEmpty()) known.insert(it.key(), it.value());
}

void GroupSenderCache::clear() { data().clear(); }

}  // namespace orvo::chat
