/*
 * Tracks whether row 0, the newest message, is on screen, and moves the attached view to it by a
 * jump or by a glide of its vertical scroll bar. The view is held weakly, so scrolling does
 * nothing once it is destroyed.
 */
#include "chat/state/chat_scroll.h"

#include "chat/state/provider_memory_manager.h"

#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>

namespace orvo::chat {

ChatScroll::ChatScroll(QString chatKey, ProviderMemoryManager& bookkeeping, QObject* parent)
    : QObject(parent), chatKey_(std::move(chatKey)), bookkeeping_(bookkeeping)
{
    bookkeeping_.registerProvider(QStringLiteral("chat_scroll:") + chatKey_);
}

ChatScroll::~ChatScroll() { bookkeeping_.unregisterProvider(QStringLiteral("chat_scroll:") + chatKey_); }

void ChatScroll::attach(QAbstractItemView* view) { view_ = view; }

void ChatScroll::updateVisibleIndexes(const QList<int>& indexes)
{
    if (indexes.isEmpty()) return;
    const bool visible = indexes.contains(0);
    if (visible == newestVisible_) return;
    newestVisible_ = visible;
    emit newestVisibleChanged(visible);
}

void ChatScroll::scrollToBottom(bool animated)
{
    if (!view_ || !view_->model() || view_->model()->rowCount() == 0) return;
    const QModelIndex newest = view_->model()->index(0, 0);
    QScrollBar* bar = view_->verticalScrollBar();
    if (!animated || !bar) {
        view_->scrollTo(newest);
        return;
    }
    // Where the jump would land, then glide there from here.
    const int from = bar->value();
    // This jump only measures; the bar is put back before the glide. From 900, with row 0 landing
    // at 200, the animation runs from 900 to 200.
    view_->scrollTo(newest);
    const int to = bar->value();
    bar->setValue(from);
    // Two glides running at once would both write the bar's value.
    if (animation_) animation_->stop();
    animation_ = new QPropertyAnimation(bar, "value", this);
    animation_->setDuration(animationMs);
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    animation_->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace orvo::chat
