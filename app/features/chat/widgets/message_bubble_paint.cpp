// The system card and media boxes of MessageBubbleLayout, and its painting
// and hit testing.
#include "app/features/chat/models/chat_bubble_constraints.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/widgets/message_bubble_layout.h"
#include "app/features/chat/widgets/message_bubble_metrics.h"
#include "app/features/chat/widgets/voice_bubble.h"
#include "app/features/chat/widgets/media_bubble_face.h"
#include "app/features/chat/widgets/media_bubble_paint.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "app/widgets/material_icons.h"

#include "chat/services/group_sender_cache.h"
#include "chat/services/group_sentence_names.h"
#include "chat/services/message_preview_texts.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvo {

using namespace bubble_metrics;

namespace {

// Rounded 18 px but the bottom corner at the bubble's own side (4 px).
QPainterPath bubblePath(const QRectF& r, bool atRight)
{
    // The outline runs clockwise from just right of the top-left corner, and each corner is a
    // quadratic curve whose control point is the rectangle's own corner. The last curve ends at
    // the starting point, so the shape is closed. With atRight set, bl is 18 and br is 4. The
    // rectangle has to be at least 36 px wide, or the top edge would run backwards.
    const double big = 18, small = 4;
    const double bl = atRight ? big : small, br = atRight ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + big));
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.topLeft(), QPointF(r.left() + big, r.top()));
    return path;
}

// Reads the stored JSON text, for example {"width":640,"height":360}. Missing or broken JSON, an
// absent key and a side below 1 all give a default QSizeF, which measures -1 by -1, so callers
// must treat a non-positive size as unknown.
QSizeF videoSize(const chat::Message& m)
{
    if (!m.videoDimensions || m.videoDimensions->isEmpty()) return {};
    const QJsonObject o = QJsonDocument::fromJson(m.videoDimensions->toUtf8()).object();
    const int w = o.value(QStringLiteral("width")).toInt(), h = o.value(QStringLiteral("height")).toInt();
    return w >= 1 && h >= 1 ? QSizeF(w, h) : QSizeF();
}

}  // namespace

// Lays the card out from y and moves y to 4 px below it. The text has three fixed slots, a bold
// first line and two softer ones; a fourth line and those after it are dropped. The card is
// centred in the list whichever side the message came from.
void MessageBubbleLayout::layOutSystem(double& y)
{
    QString content = entry_.newest().content.value_or(QString());
    // A group's membership or name change comes as the server's record of it:
    // told as the chat list tells it, with the names the screen knows.
    if (chat::GroupSentenceNames::kindOf(content) != chat::GroupSentenceNames::Kind::none) {
        // Names already in the group's cache win. The screen's senderName is asked just for the
        // ids still without one, so the sentence built below has as many names as either source
        // can give.
        chat::MessagePreviewTexts::Names names = chat::GroupSenderCache::get(entry_.newest().conversationId);
        if (options_.senderName)
            for (const QString& id : chat::GroupSentenceNames::idsNamed(content))
                if (names.value(id).isEmpty()) names.insert(id, options_.senderName(id));
        // An empty user id becomes nullopt, so that "no current user" is not passed on as a user
        // whose id is the empty string.
        const std::optional<QString> me =
            options_.currentUserId.isEmpty() ? std::nullopt : std::optional(options_.currentUserId);
        content = chat::MessagePreviewTexts::previewText(QStringLiteral("system"), content, me, names);
    }
    // Empty content still splits into one empty line, so the loop below adds just its three gaps
    // and the card comes out 60 px tall: 48 above the text and 12 of gaps.
    const QStringList lines = content.split(QLatin1Char('\n'));
    const double inner = maxWidth_ - 2 * padX;
    // Equal margins on both sides: a 400 px list and a 280 px card leave 60.
    const double left = (options_.listWidth - maxWidth_) / 2;
    // Tied to the badge in paintBubble: the card starts at y + 4 and the 32 px circle spans y + 12
    // to y + 44, so text at y + 48 clears it by 4 px. Change both together.
    double at = y + padY + 40;  // the badge above the lines
    for (int i = 0; i < 3; ++i) {
        const QString line = i < lines.size() ? lines[i] : QString();
        if (!line.isEmpty()) {
            QColor color = palette_.onSurface;
            if (i > 0) color.setAlphaF(0.7f);
            at += addPiece(line, font(i == 0 ? 15 : 13, i == 0 ? QFont::Bold : QFont::Normal), color,
                           left + padX, at, inner, MessageText::direction(line), 0, {}, Qt::AlignHCenter);
        }
        at += 4;  // the gaps stay when a line is empty
    }
    // The card is moved down 4 px without losing height. From y = 0 with 50 px of text, at ends at
    // 110, the card covers 4 to 114 and the row goes on at 118.
    bubble_ = QRectF(left, y + 4, maxWidth_, at - y);
    y = bubble_.bottom() + 4;
}

// Works in a fixed order: the kind of message picks the box, the box is placed at the bubble's
// side, the face is built from the finished boxes, and then caption and footer each push the
// bubble's bottom further down. A voice note leaves early, because VoiceBubble decides its own
// rectangle. On return y is the bubble's bottom.
void MessageBubbleLayout::layOutMedia(double& y)
{
    const chat::Message& m = entry_.newest();
    const double W = maxWidth_;
    QSizeF box(W, ChatBubbleConstraints::unknownMediaHeight);
    if (!entry_.isBurst() && (m.type == QLatin1String("voice") || m.type == QLatin1String("audio"))) {
        const double left = atRight_ ? options_.listWidth - side - W : side;
        // A reply's quoted strip stands first, above the play row.
        const double quoted = m.replyPreview
                                  ? layOutQuoted(left + VoiceBubble::padX, y + VoiceBubble::padY, W - 2 * VoiceBubble::padX)
                                  : 0;
        // The quoted strip has to be laid out first, since its height is an argument here. footer_
        // stays unset for a voice note; paint() hands timeText_ to the voice bubble instead.
        voice_ = std::make_unique<VoiceBubble>(m, own_, left, y, W, options_.voice, quoted);
        bubble_ = voice_->rect();
        timeText_ = MessageTimeLabels::bubbleTime(m.createdAt.toQDateTime(), options_.now);
        y = bubble_.bottom();
        return;
    }
    if (entry_.isBurst()) {
        // Up to four items stand in two columns, more in three. Five items at W = 280 give slots
        // of (280 - 8 - 8) / 3 = 88 px, two rows, and a box 2 * 88 + 4 + 8 = 188 px tall. The 8 is
        // a 4 px margin on both sides.
        const int n = int(entry_.messages.size());
        const int columns = n <= 4 ? 2 : 3;
        const double slot = (W - 8 - (columns - 1) * 4) / columns;
        const int rows = (n + columns - 1) / columns;
        box = QSizeF(W, rows * slot + (rows - 1) * 4 + 8);
        const double x0 = atRight_ ? options_.listWidth - side - W : side;
        // Row by row from where a line starts: the right on a right-to-left page.
        for (int i = 0; i < n; ++i) {
            // Just the column is mirrored, the row is not: with three columns, item 3 starts the
            // second row in column 2, the rightmost, on a right-to-left page.
            const int column = options_.rightToLeft ? columns - 1 - i % columns : i % columns;
            mediaBoxes_.emplace_back(x0 + 4 + column * (slot + 4), y + 4 + (i / columns) * (slot + 4), slot, slot);
        }
        mediaLabel_ = chat_text::pick("%1 items", "العناصر: %1").arg(n);
    } else if (MessageText::isViewOnce(m.content) && (m.type == QLatin1String("image") || m.type == QLatin1String("video"))) {
        // Tested ahead of the plain video and image cases because a view-once message has the same
        // type as they do; after them this branch would not be reached.
        box = QSizeF(ChatBubbleConstraints::viewOnceWidth, 56);
        mediaLabel_ = options_.consumedViewOnce.contains(m.id) ? chat_text::pick("Opened", "تم الفتح")
                                                                     : chat_text::pick("View once", "العرض مرة واحدة");
    } else if (m.type == QLatin1String("video")) {
        const QSizeF media = videoSize(m);
        box = ChatBubbleConstraints::mediaBox(W, media.width(), media.height());
        mediaLabel_ = chat_text::pick("Video", "فيديو");
    } else if (m.type == QLatin1String("image")) {
        // Stored dimensions, else the picture's header once read: the box
        // never waits for the decoded picture.
        QSizeF media = MediaBubbleRules::storedSize(m.videoDimensions);
        const QString path = MediaBubbleFace::resolve(m.mediaPath);
        // The thumbnail store is asked only when no usable size is stored and the file is local.
        // If it has no size either, mediaBox gets the empty one.
        if (media.isEmpty() && options_.media && MediaBubbleRules::isLocal(path)) media = options_.media->pictureSize(path);
        box = ChatBubbleConstraints::mediaBox(W, media.width(), media.height());
        mediaLabel_ = chat_text::pick("Photo", "صورة");
    } else if (m.type == QLatin1String("document")) {
        box = QSizeF(W, 92);
        mediaLabel_ = m.originalFilename.value_or(chat_text::pick("Document", "مستند"));
    } else {
        box = QSizeF(std::min(W, options_.listWidth * 0.75), 56);
        mediaLabel_ = chat_text::pick("Voice message", "رسالة صوتية");
    }
    const double x = atRight_ ? options_.listWidth - side - box.width() : side;
    // Only the picture area so far. The face is built against this place, and the caption and
    // footer below extend the bottom.
    bubble_ = QRectF(QPointF(x, y), box);
    // A picture or video fills its box; a document's card sits inside the bubble.
    const bool inset = m.type != QLatin1String("image") && m.type != QLatin1String("video");
    // A burst has already added one box per item, so a whole-bubble box here would count as an
    // extra cell.
    if (!entry_.isBurst()) mediaBoxes_.push_back(inset ? bubble_.adjusted(4, 4, -4, -4) : bubble_);
    media_ = MediaBubbleFace::build(entry_, own_, mediaBoxes_, options_);
    // A borrowed pointer used on later paints, so the store must outlive this layout.
    thumbnails_ = options_.media;
    mediaSending_ = media_ && !entry_.isBurst() && media_->sending;
    y = bubble_.bottom();
    // The caption under the picture, without the view-once mark; a burst's
    // is its earliest message's (the one a multi-item send captions).
    const chat::Message& captioned = entry_.isBurst() ? entry_.earliest() : m;
    // Caption, time and status all come from the same message of a burst. The error mark below and
    // the dot in paintFooter read status_, so this has to come before them.
    if (entry_.isBurst()) status_ = captioned.status;
    const QString caption = MessageText::stripViewOnceMarker(captioned.content.value_or(QString()));
    const bool viewOnceBox = media_ && media_->kind == MediaBubbleFace::Kind::viewOnce;
    if (!viewOnceBox && !caption.isEmpty() && m.type != QLatin1String("voice") && m.type != QLatin1String("audio")) {
        // The caption has 4 px above and below it. With the box ending at 200 and 40 px of text,
        // the text starts at 204, the footer takes 248 to 264 and the bubble ends at 272.
        const double h = addPiece(caption, font(textPixels), bubbleText(), x + padX, y + 4,
                                  box.width() - 2 * padX, MessageText::direction(caption), collapsedLines, {});
        y += h + 8;
        bubble_.setBottom(y);
    }
    timeText_ = MessageTimeLabels::bubbleTime(captioned.createdAt.toQDateTime(), options_.now);
    footer_ = QRectF(x + padX, y, box.width() - 2 * padX, 16);
    // Only the user's own messages get the mark, and "decryption_failed" counts only on a
    // view-once card.
    errorMark_ = own_ && (status_ == QLatin1String("failed") ||
                          (viewOnceBox && status_ == QLatin1String("decryption_failed")));
    // A video's failed send offers SEND after its time, as a text's does; a
    // picture, a group or a view-once card keeps the mark.
    if (errorMark_ && !viewOnceBox && !entry_.isBurst() && m.type == QLatin1String("video") &&
        status_ == QLatin1String("failed")) {
        // The chip replaces the mark, so hasErrorMark() turns false. sendRetriesMedia_ makes
        // hitTest report the chip as retrySend instead of send.
        errorMark_ = false;
        sendRetriesMedia_ = true;
        send_ = QRectF(footer_.right() - 44, footer_.top(), 44, footer_.height());
    }
    y += 16 + padY;
    bubble_.setBottom(y);
}

// Draws backgrounds and media only; text pieces, the voice controls and the footer are laid over
// it by paint(). The system card returns early, as it has neither a side nor a quoted strip.
void MessageBubbleLayout::paintBubble(QPainter& painter) const
{
    if (isSystem_) {
        painter.setPen(QPen(palette_.outline.isValid() ? palette_.outline : QColor(0xC0, 0xC0, 0xC0), 1));
        painter.setBrush(palette_.surface);
        painter.drawRoundedRect(bubble_, 12, 12);
        const QPointF badge(bubble_.center().x(), bubble_.top() + padY + 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(0xFF8B4513));
        painter.drawEllipse(badge, 16, 16);
        painter.setBrush(QColor::fromRgba(0xFFFFB366));  // two people
        painter.drawEllipse(badge + QPointF(-5, -4), 4, 4);
        painter.drawEllipse(badge + QPointF(5, -4), 4, 4);
        // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half turn: the upper half
        // of the ellipse, as shoulders under each head.
        painter.drawChord(QRectF(badge.x() - 12, badge.y() + 1, 14, 12), 0, 180 * 16);
        painter.drawChord(QRectF(badge.x() - 2, badge.y() + 1, 14, 12), 0, 180 * 16);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(bubbleFill());
    painter.drawPath(bubblePath(bubble_, atRight_));
    if (quoted_.isValid()) {
        // On the user's own bubble the strip is a 15 % tint over the fill; on the other side it is
        // the solid surface colour.
        QColor strip = own_ ? palette_.onPrimary : palette_.surface;
        if (own_) strip.setAlphaF(0.15f);
        painter.setBrush(strip);
        painter.drawRoundedRect(quoted_, 6, 6);
        painter.setBrush(own_ ? bubbleText() : palette_.primary);
        painter.drawRect(QRectF(quoted_.left(), quoted_.top() + 6, 4, 32));
        if (quotedThumb_.isValid()) paintQuotedThumbnail(painter);
    }
    if (media_) {
        media_->paint(painter, thumbnails_, bubbleText(), palette_.dark);
        return;
    }
    // Reached without a media face: plain boxes with the label on top, centred over the whole
    // bubble for a burst and over the first box otherwise.
    for (const QRectF& box : mediaBoxes_) {
        painter.setBrush(palette_.dark ? QColor(0x30, 0x33, 0x38) : QColor(0xD8, 0xDC, 0xE2));
        painter.drawRoundedRect(box, 12, 12);
    }
    if (!mediaLabel_.isEmpty()) {
        painter.setPen(bubbleText());
        painter.setFont(font(13, QFont::DemiBold));
        const QRectF first = mediaBoxes_.empty() ? bubble_ : mediaBoxes_.front();
        media_paint::drawLeftToRight(painter, burst_ ? bubble_ : first, Qt::AlignCenter, mediaLabel_);
    }
}

void MessageBubbleLayout::paintQuotedThumbnail(QPainter& painter) const
{
    // A null image means there is nothing to draw yet or at all; the code below tells the two
    // apart by asking the store whether the path failed.
    const QImage image = media_paint::pictureFor(painter, thumbnails_, messageId_, quotedPath_, quotedThumb_);
    if (!image.isNull()) {
        media_paint::drawCover(painter, quotedThumb_, image, 4);
        if (quotedVideo_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 128));
            painter.drawEllipse(quotedThumb_.center(), 8, 8);
            media_paint::drawPlay(painter, quotedThumb_.center() + QPointF(1, 0), 9, Qt::white);
        }
        return;
    }
    QColor square = bubbleText();
    square.setAlphaF(0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(square);
    painter.drawRoundedRect(quotedThumb_, 4, 4);
    // While it decodes the square stays plain; a file that cannot be drawn gets its kind's icon.
    if (thumbnails_ && !thumbnails_->failed(quotedPath_)) return;
    // Also reached when there is no thumbnail store, since no picture could arrive later. Half of
    // the 18 px icon is subtracted to centre it.
    const char16_t icon = quotedVideo_ ? char16_t(0xe04b) : char16_t(0xe3f4);  // videocam, image
    painter.drawPixmap(quotedThumb_.center() - QPointF(9, 9), MaterialIcons::cachedPixmap(icon, bubbleText(), 18));
}

void MessageBubbleLayout::paintFooter(QPainter& painter) const
{
    if (timeText_.isEmpty() || voice_) return;
    QColor text = bubbleText();
    // Softer than the message, still 4.5:1 on the user's own primary bubble.
    QColor soft = text;
    soft.setAlphaF(0.88f);
    painter.setFont(font(11));
    painter.setPen(soft);
    // The edge the time is aligned to. Whatever stands after the time moves it left: from 268, a
    // SEND chip leaves 220, a delivery dot 254 and an error mark 248. Just one of them is drawn,
    // with the chip first.
    double right = footer_.right();
    if (send_.isValid()) {
        // The text's colour with the bubble's own as its label: the label on a
        // 20 % tint of the text read at 3.9:1 on my own bubble's blue.
        QColor label = bubbleFill();
        // The fill is made opaque, because a see-through label would fade into the chip.
        label.setAlphaF(1.0f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(text);
        painter.drawRoundedRect(send_, 8, 8);
        painter.setPen(label);
        painter.setFont(font(10, QFont::Bold));
        media_paint::drawLeftToRight(painter, send_, Qt::AlignCenter, chat_text::pick("SEND", "إرسال"));
        right = send_.left() - 4;
        // The chip changed font and pen, and the time drawn at the end relies on both.
        painter.setFont(font(11));
        painter.setPen(soft);
    } else if (own_ && (status_ == QLatin1String("delivered") || status_ == QLatin1String("read"))) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(status_ == QLatin1String("read") ? QColor::fromRgba(0xFF4AB54B) : soft);
        painter.drawEllipse(QPointF(right - 4, footer_.center().y()), 4, 4);
        right -= 14;
        painter.setPen(soft);
    } else if (errorMark_) {
        // A media message's failed send: its retry is on the picture, the footer keeps the mark.
        // In the full text colour: at 80 % it read at 4.2:1 on my own bubble's blue.
        painter.drawPixmap(QPointF(right - 14, footer_.center().y() - 7),
                           MaterialIcons::cachedPixmap(MaterialIcons::error, text, 14));
        right -= 20;
    }
    const QRectF timeRect(footer_.left(), footer_.top(), right - footer_.left(), footer_.height());
    media_paint::drawLeftToRight(painter, timeRect, Qt::AlignRight | Qt::AlignVCenter, (starred_ ? QStringLiteral("\u2605 ") : QString()) + timeText_);
}

// Everything is stored relative to the row, so moving the painter to origin is enough to place it.
// Order decides what covers what: the bubble goes under the text, and the reactions come last,
// over its edge.
void MessageBubbleLayout::paint(QPainter& painter, QPointF origin) const
{
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (separator_.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette_.dark ? QColor(0x2A, 0x2D, 0x33) : QColor(0xE6, 0xE9, 0xEE));
        painter.drawRoundedRect(separator_, 11, 11);
        painter.setPen(palette_.onSurface);
        painter.setFont(font(12, QFont::DemiBold));
        media_paint::drawLeftToRight(painter, separator_, Qt::AlignCenter, separatorText_);
    }
    paintBubble(painter);
    if (voice_) voice_->paint(painter, bubbleText(), bubbleFill(), timeText_);
    for (const auto& p : pieces_) {
        painter.setPen(p->color);
        for (int i = 0; i < p->lines; ++i) p->layout.lineAt(i).draw(&painter, p->at);
    }
    // The slot is a raw pointer called on each paint, so it must live as long as the layout.
    if (card_.isValid() && cardUrl_ && cardSlot_ && cardSlot_->paint)
        cardSlot_->paint(painter, card_, *cardUrl_, bubbleText());
    paintFooter(painter);
    if (!reactions_.isEmpty())
        reactions_.paint(painter, reactionsAt_, palette_.surface, palette_.onSurface, palette_.primary);
    painter.restore();
}

// The order is the priority: small targets are tried before the areas that contain them, and the
// bubble comes last. Rectangles that were not laid out are null and contain no point, so they need
// no check of their own.
BubbleHit MessageBubbleLayout::hitTest(QPointF at) const
{
    const QString& id = messageId_;
    // chipAt expects a point relative to the reactions' own origin, unlike the tests below, which
    // use the row's coordinates.
    if (const ReactionChip* chip = reactions_.chipAt(at - reactionsAt_)) return {BubbleHitKind::reaction, id, chip->emoji};
    if (send_.contains(at)) return {sendRetriesMedia_ ? BubbleHitKind::retrySend : BubbleHitKind::send, id, {}};
    if (readMore_.contains(at)) return {BubbleHitKind::readMore, id, {}};
    if (quoted_.contains(at)) return {BubbleHitKind::quoted, id, replyTo_};
    for (const auto& [rect, url] : links_) {
        if (rect.contains(at)) return {BubbleHitKind::link, id, url};
    }
    if (card_.contains(at) && cardUrl_) return {BubbleHitKind::link, id, *cardUrl_};
    if (voice_) {
        // A miss inside the voice bubble is not an answer; it falls through and counts as a hit on
        // the bubble.
        if (const VoiceAction action = voice_->actionAt(at); action != VoiceAction::none)
            return {BubbleHitKind::voice, id, VoiceBubble::actionName(action)};
    }
    if (media_) {
        if (const BubbleHit hit = media_->hitTest(at); hit.kind != BubbleHitKind::none) return hit;
    }
    if (bubble_.contains(at)) return {BubbleHitKind::bubble, id, {}};
    return {};
}

QString MessageBubbleLayout::shownText() const
{
    // Joins the full text of each piece, including lines a collapsed text does not draw. Strings
    // painted directly, such as the date separator, the time and SEND, are not pieces and do not
    // appear.
    QStringList parts;
    for (const auto& p : pieces_) parts << p->layout.text();
    return parts.join(QLatin1Char('\n'));
}

}  // namespace orvo
