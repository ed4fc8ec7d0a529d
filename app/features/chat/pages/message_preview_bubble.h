// One message drawn by the conversation's own bubble layout, outside the
// list: the message info screen's picture and each entry of the starred
// list. No width limit is published here, so the bubble keeps the fallback
// limit. Clickable (clicked) or a picture only. UI thread.
#pragma once

#include "chat/database/tables/messages_tables.h"

#include <QWidget>

#include <memory>

namespace orvo {

class MessageBubbleLayout;
struct BubbleOptions;
struct ConversationEntry;

class MessagePreviewBubble : public QWidget {
    Q_OBJECT
public:
    MessagePreviewBubble(const chat::Message& message, bool own, bool isGroup, const QString& currentUserId,
                         bool clickable, QWidget* parent = nullptr);
    ~MessagePreviewBubble() override;

    [[nodiscard]] const QString& messageId() const { return message_.id; }
    [[nodiscard]] bool isOwn() const { return own_; }
    // The bubble's rectangle in this widget (tests).
    [[nodiscard]] QRectF bubbleRect() const;
    [[nodiscard]] QString shownText() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void clicked(const QString& messageId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut(int width) const;

    chat::Message message_;
    bool own_;
    bool isGroup_;
    QString currentUserId_;
    bool clickable_;
    std::unique_ptr<ConversationEntry> entry_;
    std::unique_ptr<BubbleOptions> options_;
    mutable std::unique_ptr<MessageBubbleLayout> layout_;
    mutable int laidOutWidth_ = -1;
};

}  // namespace orvo
