/*
 * Shows one chat message by wrapping it in a single-message entry and handing that to the layout
 * class that measures and paints it. Painting, sizing and the text and rectangle queries share one
 * cached layout, built by layOut for one width. On a resize the widget fixes its height to what
 * that layout reports.
 */
#include "app/features/chat/pages/message_preview_bubble.h"

#include "app/features/chat/widgets/message_bubble_layout.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvo {

MessagePreviewBubble::MessagePreviewBubble(const chat::Message& message, bool own, bool isGroup,
                                           const QString& currentUserId, bool clickable, QWidget* parent)
    : QWidget(parent), message_(message), own_(own), isGroup_(isGroup), currentUserId_(currentUserId),
      clickable_(clickable), entry_(std::make_unique<ConversationEntry>()), options_(std::make_unique<BubbleOptions>())
{
    setObjectName(QStringLiteral("previewBubble"));
    entry_->key = message_.id;
    // Points at the widget's own copy, so the caller's message may go; message_ is declared before
    // entry_ and so is destroyed after it.
    entry_->messages = {&message_};
    entry_->own = own_;
    entry_->date = message_.createdAt.toQDateTime().toLocalTime().date();
    options_->now = QDateTime::currentDateTime();
    options_->isGroup = isGroup_;
    options_->currentUserId = currentUserId_;
    if (clickable_) setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

MessagePreviewBubble::~MessagePreviewBubble() = default;

void MessagePreviewBubble::layOut(int width) const
{
    // Only the last width is cached: heightForWidth(300) on a 400 wide widget replaces the layout,
    // and the next paint builds the 400 one again.
    if (layout_ && laidOutWidth_ == width) return;
    options_->listWidth = std::max(width, 1);
    options_->rightToLeft = layoutDirection() == Qt::RightToLeft;
    layout_ = std::make_unique<MessageBubbleLayout>(*entry_, *options_, BubblePalette::fromCurrentTheme());
    laidOutWidth_ = width;
}

int MessagePreviewBubble::heightForWidth(int width) const
{
    layOut(width);
    return int(std::ceil(layout_->height()));
}

QSize MessagePreviewBubble::sizeHint() const
{
    const int w = width() > 1 ? width() : 400;
    return {w, heightForWidth(w)};
}

QRectF MessagePreviewBubble::bubbleRect() const
{
    layOut(width());
    return layout_->bubbleRect();
}

QString MessagePreviewBubble::shownText() const
{
    layOut(width());
    return layout_->shownText();
}

void MessagePreviewBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut(width());
    const int h = int(std::ceil(layout_->height()));
    // Fixing the height resizes the widget again at the same width; the height then matches and
    // the recursion ends. A layout height of 83.2 gives 84, so no part row is cut.
    if (minimumHeight() != h) setFixedHeight(h);
}

void MessagePreviewBubble::paintEvent(QPaintEvent*)
{
    layOut(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    layout_->paint(painter, QPointF(0, 0));
}

void MessagePreviewBubble::mouseReleaseEvent(QMouseEvent* event)
{
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(message_.id);
}

}  // namespace orvo
