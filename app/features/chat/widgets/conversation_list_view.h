// The conversation's message list: bottom-anchored (the newest entry at the
// bottom, where it opens), laying out and painting only the rows near the
// viewport from MessageBubbleLayout, with no widget per message. The reader's
// place is (row, offset): the row at the viewport's bottom edge and how far
// its bottom lies below that edge, so arrivals above or below and rows
// measured late never move what the reader sees. Heights are cached by
// (entry key, revision, width); laid-out rows near the viewport are kept.
// Rows landing at the very bottom (the open's first rows) are laid out in an
// event of their own before the paint, and older rows beyond the top repaint
// nothing. Pointer handling: links, "Read more", SEND, the quoted strip, and the drag
// to the right that replies. UI thread.
#pragma once

#include "app/features/chat/widgets/message_bubble_layout.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <list>
#include <vector>
#include <memory>
#include <optional>

class QPainter;
class QTimer;
class QVariantAnimation;

namespace orvo {

class BubbleFlash;
class ConversationEntriesModel;
class SwipeToReplyTracker;

class ConversationListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ConversationListView(QWidget* parent = nullptr);
    ~ConversationListView() override;

    void setModel(ConversationEntriesModel* model);
    [[nodiscard]] ConversationEntriesModel* model() const { return model_; }
    // What every row is laid out with (the width is the viewport's).
    void setOptions(BubbleOptions options);
    [[nodiscard]] const BubbleOptions& options() const { return options_; }
    void setPalette(const BubblePalette& palette);
    void setHighlightedMessage(const QString& messageId);
    // Pictures for the media bubbles (outlives the view, or is unset first):
    // a picture decoded repaints; one whose size became known lays its row out again.
    void setMediaThumbnails(MediaBubbleThumbnails* thumbnails);
    // Lays out again the rows whose text links to `link` (its card came or changed).
    void relayOutCardLink(const QString& link);
    [[nodiscard]] const QString& highlightedMessage() const { return highlighted_; }
    // The tint over the highlighted bubble, 0 to 1 (it pulses, then fades).
    [[nodiscard]] double flashLevel() const;

    struct Place {
        int row = 0;
        double offset = 0;  // the row's bottom below the viewport's bottom edge, 0 to its height
        bool operator==(const Place&) const = default;
    };
    [[nodiscard]] Place place() const
    {
        ensureSettled();
        return place_;
    }
    [[nodiscard]] bool isAtBottom() const
    {
        ensureSettled();
        return place_.row == 0 && place_.offset <= 0.5;
    }
    void scrollToBottom();
    // Puts the entry's row in the middle of the viewport; false when there is none.
    bool scrollToRow(int row);
    // Scrolls by pixels: positive goes back to older messages.
    void scrollByPixels(double dy);
    // Pixels from the bottom, measured below and estimated beyond.
    [[nodiscard]] double offsetFromBottom() const;

    // The row's cached height at the current width; lays it out when unknown.
    [[nodiscard]] double rowHeight(int row) const;
    // The row's layout (tests, and the hit regions of the screen).
    [[nodiscard]] const MessageBubbleLayout& rowLayout(int row) const;
    // Rows painted in the last frame, bottom first.
    [[nodiscard]] std::pair<int, int> paintedRows() const { return painted_; }
    [[nodiscard]] int layoutsBuilt() const { return layoutsBuilt_; }
    [[nodiscard]] int rowAt(QPoint viewportPos, QPointF* inRow = nullptr) const;

    static constexpr int holdMs = 500;
    // A press is held and may still open the menu.
    [[nodiscard]] bool isHolding() const;
    // Selecting while not empty: taps mark and unmark single-message rows.
    void setSelection(const QSet<QString>& messageIds);
    [[nodiscard]] const QSet<QString>& selection() const { return selection_; }
    // The bubble of the row showing the message, in viewport coordinates; empty when not shown.
    [[nodiscard]] QRectF bubbleRectOf(const QString& messageId) const;
    // Repaints only the bubble showing the message (a voice note's progress).
    void repaintMessage(const QString& messageId);

signals:
    void replyRequested(const QString& messageId);
    void linkActivated(const QString& url);
    void resendRequested(const QString& messageId);
    void quotedTapped(const QString& quotedMessageId);
    void placeChanged();
    // Right click or press-and-hold on a bubble; positions in the window's coordinates.
    void menuRequested(const QString& messageId, QPoint windowPos, const QRectF& bubbleInWindow);
    void reactionTapped(const QString& messageId, const QString& emoji);
    void selectionToggled(const QString& messageId);
    // A media bubble's picture, cell, card or one of its transfer controls.
    void mediaTapped(const orvo::BubbleHit& hit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Cached {
        quint64 revision = 0;
        double width = 0;
        double height = 0;
    };
    struct Laid {
        QString key;
        quint64 revision = 0;
        double width = 0;
        std::unique_ptr<MessageBubbleLayout> layout;
    };
    struct Visible {
        int row;
        double top;
        double height;
    };
    // The rows the viewport shows, top first.
    [[nodiscard]] std::vector<Visible> visibleRows() const;
    [[nodiscard]] MessageBubbleLayout& layoutOf(int row) const;
    void normalize();
    void clampTop();
    // After rows or the width changed: the place normalized at once, or, at
    // the very bottom (which normalizing keeps), the rows laid out in an
    // event of its own posted before the paint; asking for the place first
    // lays them out at once.
    void relayOut();
    [[nodiscard]] bool beyondTheTop(int first) const;
    void settleLater();
    void ensureSettled() const;
    [[nodiscard]] double distanceFromBottom() const;
    void syncScrollBar();
    void forgetAll();
    void onRowsInserted(int first, int last);
    void onRowsRemoved(int first, int last);
    void onDataChanged(int first, int last);
    void onPictureReady(const QString& messageId, bool sizeChanged);
    void finishSwipe(bool cancelled);
    // Seeks the voice note of the row at the pointer; false when it shows none there.
    [[nodiscard]] bool seekVoice(int row, QPointF inRow);
    void requestMenu(int row, QPoint viewportPos);
    void paintSelection(QPainter& painter, const ConversationEntry& entry, const MessageBubbleLayout& layout,
                        double top, double height, bool mark) const;
    [[nodiscard]] double averageHeight() const;

    QPointer<ConversationEntriesModel> model_;
    std::vector<QMetaObject::Connection> connections_;
    QMetaObject::Connection mediaConnection_;
    QSet<QString> resized_;  // rows whose picture's size came, laid out once per turn
    bool relayoutPosted_ = false;
    BubbleOptions options_;
    BubblePalette palette_;
    Place place_;
    QString highlighted_;
    BubbleFlash* flash_ = nullptr;
    mutable QHash<QString, Cached> heights_;
    mutable QHash<QString, QSet<QString>> keysOfCardLink_;  // card link -> entry keys laid out with it
    mutable std::list<Laid> laid_;  // most recently used first
    mutable int layoutsBuilt_ = 0;
    mutable double measuredSum_ = 0;
    mutable int measuredCount_ = 0;
    std::pair<int, int> painted_{-1, -1};
    bool syncingBar_ = false;
    bool unsettled_ = false;  // place_ not normalized since rows or the width changed
    bool settlePosted_ = false;
    // Pointer state.
    std::optional<BubbleHit> pressed_;
    int pressedRow_ = -1;
    // The pressed row's entry: rows move when messages come or go while the
    // button is down, and a hold or release acts on what was pressed.
    QString pressedKey_;
    [[nodiscard]] int pressedRowNow() const;
    QString swipeKey_;
    std::unique_ptr<SwipeToReplyTracker> swipe_;
    double swipeOffset_ = 0;
    QVariantAnimation* swipeReturn_ = nullptr;
    QSet<QString> selection_;
    QTimer* hold_ = nullptr;
    QPoint holdAt_;
    bool voiceSeeking_ = false;  // a press on a voice waveform: moves seek
};

}  // namespace orvo
