/*
 * Holds the header's visibility and text as one state, replaced whole before `stateChanged` goes
 * out, so a slot that reads `state()` sees both new values together.
 */
#include "chat/state/chat_ui.h"

#include "chat/state/provider_memory_manager.h"

namespace orvo::chat {

ChatUI::ChatUI(ProviderMemoryManager& bookkeeping, QObject* parent) : QObject(parent), bookkeeping_(bookkeeping)
{
    bookkeeping_.registerProvider(QStringLiteral("chat_ui"));
}

ChatUI::~ChatUI() { bookkeeping_.unregisterProvider(QStringLiteral("chat_ui")); }

void ChatUI::updateFloatingHeaderDirect(bool visible, const QString& text)
{
    if (visible == state_.headerVisible && text == state_.headerText) return;
    state_ = ChatUIState{visible, text};
    emit stateChanged();
}

}  // namespace orvo::chat
