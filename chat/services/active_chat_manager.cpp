/*
 * Keeps the open chats in one list, newest last, and finds a change of the active one by comparing
 * the last entry before and after an edit. Each access to the list holds the mutex.
 */
#include "chat/services/active_chat_manager.h"

#include "chat/utils/logger.h"

namespace orvo::chat {

namespace {

QString orNull(const std::optional<QString>& id) { return id ? *id : QStringLiteral("null"); }

}  // namespace

ActiveChatManager& ActiveChatManager::instance()
{
    static ActiveChatManager manager;
    return manager;
}

void ActiveChatManager::pushActive(const QString& conversationId)
{
    {
        QMutexLocker lock(&mutex_);
        const std::optional<QString> before = stack_.isEmpty() ? std::nullopt : std::optional(stack_.last());
        // Removing first keeps ids unique and moves a reopened chat up: [A, B] with A pushed
        // becomes [B, A].
        stack_.removeAll(conversationId);
        stack_.append(conversationId);
        if (before != conversationId)
            Logger::info(QStringLiteral("🎯 ACTIVE CHAT CHANGED: %1 -> %2 (push)").arg(orNull(before), conversationId));
    }
    // Sent after unlocking, since QMutex is not recursive and a directly connected slot asking for
    // currentChatId would deadlock.
    emit opened(conversationId);
}

void ActiveChatManager::popActive(const QString& conversationId)
{
    QMutexLocker lock(&mutex_);
    const std::optional<QString> before = stack_.isEmpty() ? std::nullopt : std::optional(stack_.last());
    // Closing a chat below the top leaves the active one unchanged; an unknown id does nothing.
    if (stack_.removeAll(conversationId) == 0) return;
    const std::optional<QString> after = stack_.isEmpty() ? std::nullopt : std::optional(stack_.last());
    if (before != after)
        Logger::info(QStringLiteral("🎯 ACTIVE CHAT CHANGED: %1 -> %2 (pop %3)").arg(orNull(before), orNull(after), conversationId));
}

void ActiveChatManager::setActiveChatId(const std::optional<QString>& conversationId)
{
    if (conversationId) return pushActive(*conversationId);
    std::optional<QString> top = currentChatId();
    if (top) popActive(*top);
}

std::optional<QString> ActiveChatManager::currentChatId() const
{
    QMutexLocker lock(&mutex_);
    return stack_.isEmpty() ? std::nullopt : std::optional(stack_.last());
}

void ActiveChatManager::clear()
{
    QMutexLocker lock(&mutex_);
    stack_.clear();
}

}  // namespace orvo::chat
