// A link preview card as a widget of its own, for places that show one card
// outside the conversation's delegate (and for looking at the card). It
// follows one message's card in the provider, takes no space until there is
// a card, and a click hands over the normalised link (the conversation then
// asks before opening it). UI thread.
#pragma once

#include "chat/link_preview/link_preview.h"
#include "chat/link_preview/link_preview_card_painter.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace orvo::chat {

class LinkPreviewProvider;

class LinkPreviewCardView : public QWidget {
    Q_OBJECT
public:
    LinkPreviewCardView(LinkPreviewProvider* provider, QString messageId, QString text, QWidget* parent = nullptr);

    void setStyle(const LinkPreviewCardStyle& style);
    [[nodiscard]] const std::optional<LinkPreview>& preview() const { return preview_; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void linkActivated(const QString& normalizedLink);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    QPointer<LinkPreviewProvider> provider_;
    QString messageId_;
    QString text_;
    LinkPreviewCardStyle style_;
    std::optional<LinkPreview> preview_;
};

}  // namespace orvo::chat
