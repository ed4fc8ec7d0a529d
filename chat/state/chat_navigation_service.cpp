#include "chat/state/chat_navigation_service.h"

#include <QMetaObject>

namespace orvo::chat {

ChatNavigationService& ChatNavigationService::instance()
{
    static auto* service = new ChatNavigationService();  // never closed: lives for the process
    return *service;
}

void ChatNavigationService::navigateToChat(const QString& conversationId, const QString& chatName)
{
    ChatNavigationRequest request{conversationId, chatName};
    // Queued: the publisher (a notification's handler) returns before anyone acts.
    QMetaObject::invokeMethod(this, [this, request] { emit navigationRequested(request); }, Qt::QueuedConnection);
}

}  // namespace orvo::chat
