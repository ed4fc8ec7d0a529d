// What a conversation row's layout is given and answers: the bubble colours,
// the link preview card's slot, the options of one layout and a hit. Shared
// by the row layout and the faces it lays out. UI thread.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace orvo {

class VoiceBubbleHost;
class MediaBubbleThumbnails;

struct BubblePalette {
    QColor primary, onPrimary, surface, onSurface, container, outline, error, page;
    bool dark = false;
    [[nodiscard]] static BubblePalette fromCurrentTheme();
};

// The link preview card, built elsewhere: how tall it is for a link at a
// width (0: no card), and how it paints itself.
struct LinkPreviewCardSlot {
    std::function<double(const QString& url, double width)> height;
    std::function<void(QPainter& painter, const QRectF& rect, const QString& url, const QColor& text)> paint;
};

struct BubbleOptions {
    double listWidth = 400;
    QDateTime now;
    bool isGroup = false;
    // Right-to-left screens mirror the sides: own bubbles at the left.
    bool rightToLeft = false;
    QString chatName;  // the other party, named in the quoted strip of a reply to them
    QString currentUserId;          // frames the user's own reactions
    QString searchQuery;            // only for rows among the search results
    QSet<QString> searchIds;        // the results; empty: every row gets the query
    QSet<QString> expanded;         // message ids whose long text is open
    QSet<QString> consumedViewOnce; // opened on this screen
    std::function<QString(const QString& userId)> senderName;  // group sender labels; empty: none
    // Who wrote a quoted message, by its id: "You", the member's or the other
    // party's name; none while that message is not known here. Without it
    // the strip guesses from the reply's own side.
    std::function<std::optional<QString>(const QString& messageId)> quotedAuthor;
    const LinkPreviewCardSlot* card = nullptr;
    VoiceBubbleHost* voice = nullptr;  // playback of voice bubbles; none: shown idle
    MediaBubbleThumbnails* media = nullptr;  // pictures of media bubbles; none: boxes only
};

enum class BubbleHitKind {
    none, bubble, link, readMore, send, quoted, reaction,
    // Media bubbles: the picture, cell, video or card; their transfer controls.
    media, cancelTransfer, retryDownload, retrySend, saveDocument,
    // A voice note's play control, waveform, speed chip or transfer ring.
    voice
};

struct BubbleHit {
    BubbleHitKind kind = BubbleHitKind::none;
    QString messageId;
    QString target;  // the link, the quoted message id, the reaction's emoji, or the voice action
};

}  // namespace orvo
