/*
 * Holds its own copy of one message's preview and asks the provider for it in refresh(): once at
 * construction and again at each previewReady() for its message. The first ask also starts the
 * read when the link is new. Size, cursor, painting and clicks all follow that copy.
 */
#include "chat/link_preview/link_preview_card_view.h"

#include "chat/link_preview/link_preview_provider.h"

#include <QMouseEvent>
#include <QPainter>

namespace orvo::chat {

namespace {
constexpr int kDefaultWidth = 280;
}

LinkPreviewCardView::LinkPreviewCardView(LinkPreviewProvider* provider, QString messageId, QString text,
                                         QWidget* parent)
    : QWidget(parent), provider_(provider), messageId_(std::move(messageId)), text_(std::move(text))
{
    style_.font = font();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (provider_) {
        connect(provider_, &LinkPreviewProvider::previewReady, this, [this](const QString& messageId) {
            if (messageId == messageId_)
                refresh();
        });
    }
    refresh();
}

void LinkPreviewCardView::setStyle(const LinkPreviewCardStyle& style)
{
    style_ = style;
    updateGeometry();
    update();
}

void LinkPreviewCardView::refresh()
{
    // provider_ is a QPointer, so a provider deleted earlier reads as null and the card goes away
    // at the next refresh.
    preview_ = provider_ ? provider_->previewFor(messageId_, text_) : std::nullopt;
    setCursor(preview_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

int LinkPreviewCardView::heightForWidth(int width) const
{
    return preview_ ? LinkPreviewCardPainter::heightFor(*preview_, width, style_) : 0;
}

QSize LinkPreviewCardView::sizeHint() const { return QSize(kDefaultWidth, heightForWidth(kDefaultWidth)); }

void LinkPreviewCardView::paintEvent(QPaintEvent*)
{
    if (!preview_)
        return;
    QPainter painter(this);
    LinkPreviewCardPainter::paint(painter, rect(), *preview_, style_);
}

void LinkPreviewCardView::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget can be given more height than the card needs; a release in the empty part below
    // the card opens nothing.
    if (preview_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && event->position().y() < heightForWidth(width()))
        emit linkActivated(preview_->url);
    QWidget::mouseReleaseEvent(event);
}

}  // namespace orvo::chat

#include "moc_link_preview_card_view.cpp"
