// One row of the conversation list laid out once: its size, everything it
// paints (date separator, sender name, bubble by kind, text, footer) and the
// regions a pointer can hit (links, "Read more", "SEND", the quoted strip).
// Painting and hit testing read the same layout, so what is drawn is what
// reacts. Text is laid out with QTextLayout in the direction of its first
// strong letter and is never read as markup. A link preview card gets a slot
// in text bubbles: a size the layout reserves and a paint callback. UI thread.
#pragma once

#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/widgets/message_bubble_options.h"
#include "app/features/chat/widgets/reactions_row.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace orvo {

class VoiceBubble;
struct MediaBubbleFace;
struct MessageBubblePiece;

class MessageBubbleLayout {
public:
    static constexpr int collapsedLines = 12;
    static constexpr double textPixels = 16;
    static constexpr double emojiPixels = 48;

    MessageBubbleLayout(const ConversationEntry& entry, const BubbleOptions& options, const BubblePalette& palette);
    ~MessageBubbleLayout();
    MessageBubbleLayout(const MessageBubbleLayout&) = delete;
    MessageBubbleLayout& operator=(const MessageBubbleLayout&) = delete;

    [[nodiscard]] double height() const { return height_; }
    [[nodiscard]] const QRectF& bubbleRect() const { return bubble_; }
    // Where the message starts below the row's date separator (0 without one).
    [[nodiscard]] double messageTop() const;
    // Of the row laid out at (0, 0).
    [[nodiscard]] BubbleHit hitTest(QPointF at) const;
    void paint(QPainter& painter, QPointF origin) const;

    // What the laid-out text says (tests and accessibility).
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] Qt::LayoutDirection textDirection() const { return direction_; }
    [[nodiscard]] double textPixelSize() const { return textFont_.pixelSize(); }
    [[nodiscard]] bool hasReadMore() const { return readMore_.isValid(); }
    [[nodiscard]] bool hasSendChip() const { return send_.isValid(); }
    // The error mark after a media bubble's time (a failed send, or a view-once
    // card that could not be decrypted).
    [[nodiscard]] bool hasErrorMark() const { return errorMark_; }
    // The quoted strip of a reply, in the row's coordinates; invalid: none.
    [[nodiscard]] const QRectF& quotedRect() const { return quoted_; }
    // The name over the quoted strip (empty: not known).
    [[nodiscard]] const QString& quotedAuthor() const { return quotedName_; }
    // The quoted picture's or video's thumbnail in the strip; invalid: none.
    [[nodiscard]] const QRectF& quotedThumbnailRect() const { return quotedThumb_; }
    [[nodiscard]] std::optional<QString> cardUrl() const { return cardUrl_; }
    // The reaction chips, in the row's coordinates.
    [[nodiscard]] const ReactionsRow& reactions() const { return reactions_; }
    [[nodiscard]] QPointF reactionsOrigin() const { return reactionsAt_; }
    // The link the card slot was asked about, card or not (empty: none).
    [[nodiscard]] const QString& cardLink() const { return cardLink_; }
    // A voice note's bubble; none for other kinds.
    [[nodiscard]] const VoiceBubble* voice() const { return voice_.get(); }
    // What a picture, burst, video or document bubble shows; none for other kinds.
    [[nodiscard]] const MediaBubbleFace* mediaFace() const { return media_.get(); }

    // Loads the fonts of Latin, Arabic and emoji text and the local time
    // zone on a worker, then the bubbles' fonts on the UI thread one a turn,
    // so the first conversation opened does not pay for them in one turn.
    // Called once at start-up.
    static void warmUp();
    // Whether the UI thread's part has run.
    [[nodiscard]] static bool isWarm();

    // Links of a text: http(s)://, www. and bare domains of known endings.
    struct LinkSpan {
        int start = 0;
        int length = 0;
        QString url;
    };
    [[nodiscard]] static std::vector<LinkSpan> findLinks(const QString& text);

private:
    using Piece = MessageBubblePiece;  // one laid-out text run with its place
    void layOutSeparator(double& y);
    void layOutSenderName(double& y);
    void layOutText(double& y);
    void layOutSystem(double& y);
    void layOutMedia(double& y);
    double layOutBody(double top, double innerWidth);
    double layOutQuoted(double x, double y, double innerWidth);
    double addPiece(const QString& text, const QFont& font, const QColor& color, double x, double y, double width,
                    Qt::LayoutDirection direction, int maxLines, const std::vector<QTextLayout::FormatRange>& formats,
                    Qt::Alignment align = Qt::AlignLeading);
    [[nodiscard]] QColor bubbleFill() const;
    [[nodiscard]] QColor bubbleText() const;
    [[nodiscard]] QColor linkColor() const;
    void paintBubble(QPainter& painter) const;
    void paintFooter(QPainter& painter) const;
    void paintQuotedThumbnail(QPainter& painter) const;

    // Valid while the constructor lays out; painting reads the copies below.
    const ConversationEntry& entry_;
    const BubbleOptions& options_;
    BubblePalette palette_;
    const LinkPreviewCardSlot* cardSlot_ = nullptr;
    bool own_ = false;
    bool atRight_ = true;  // the bubble's side
    bool burst_ = false;
    bool starred_ = false;
    QString messageId_;
    QString status_;
    QString replyTo_;
    double maxWidth_ = 280;
    double height_ = 0;
    QRectF bubble_;
    QFont textFont_;
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::vector<std::pair<QRectF, QString>> links_;
    QRectF separator_;
    QString separatorText_;
    QRectF quoted_;
    QString quotedName_;
    QRectF quotedThumb_;
    QString quotedPath_;  // resolved local path of the quoted picture or video
    bool quotedVideo_ = false;
    QRectF readMore_;
    QRectF send_;
    bool sendRetriesMedia_ = false;  // a video's chip: its send again, as its picture's retry
    QRectF footer_;
    QString timeText_;
    QRectF card_;
    std::optional<QString> cardUrl_;
    QString cardLink_;
    std::vector<QRectF> mediaBoxes_;
    QString mediaLabel_;
    bool isSystem_ = false;
    ReactionsRow reactions_;
    QPointF reactionsAt_;
    std::unique_ptr<VoiceBubble> voice_;
    std::unique_ptr<MediaBubbleFace> media_;
    bool mediaSending_ = false;  // grey until the upload is through
    bool errorMark_ = false;
    MediaBubbleThumbnails* thumbnails_ = nullptr;
};

}  // namespace orvo
