// Lays out and paints a link preview card inside a message bubble: a bar at
// the card's leading edge, then the title (semi-bold, at most two lines), the
// description (at most two lines), both cut with an ellipsis, and the picture
// at full width and 140 high, cropped to fill, with rounded corners. Texts are
// laid out with QTextLayout as plain text, never as markup, each in its own
// direction (an Arabic title reads and aligns right to left). Stateless; UI
// thread (it uses fonts).
#pragma once

#include "chat/link_preview/link_preview.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

namespace orvo::chat {

struct LinkPreviewCardStyle {
    QColor textColor = Qt::black;       // title
    QColor secondaryColor = Qt::darkGray;  // description
    QColor accentColor = Qt::gray;      // bar
    QFont font;                         // description; the title is this, semi-bold
    Qt::LayoutDirection direction = Qt::LeftToRight;  // of the bubble: which edge holds the bar
    int barWidth = 3;
    int padding = 8;
    int spacing = 4;
    int pictureHeight = 140;
    int radius = 8;

    // As a text bubble shows it: the title in the bubble's text colour, the
    // description at 70 % of it and the bar at 45 %.
    [[nodiscard]] static LinkPreviewCardStyle forBubble(const QColor& text, const QFont& font,
                                                        Qt::LayoutDirection direction);
};

class LinkPreviewCardPainter {
public:
    // Height of the card at `width`; 0 when it has nothing to show.
    [[nodiscard]] static int heightFor(const LinkPreview& preview, int width, const LinkPreviewCardStyle& style);
    [[nodiscard]] static QSize sizeFor(const LinkPreview& preview, int width, const LinkPreviewCardStyle& style)
    {
        return QSize(width, heightFor(preview, width, style));
    }
    // Paints the card into `rect` (its width as given to heightFor).
    static void paint(QPainter& painter, const QRect& rect, const LinkPreview& preview,
                      const LinkPreviewCardStyle& style);
};

}  // namespace orvo::chat
