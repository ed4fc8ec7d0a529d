/*
 * Draws each row from the model's roles, with the row kind choosing both its height and its
 * painter. Positions are worked out as if the row ran left to right, and each finished rectangle
 * is then mirrored for the row's direction, so the arithmetic exists once. Text is flattened to
 * one line and elided before it is drawn. The delegate keeps no state per row; it holds just the
 * callback that supplies avatar pictures.
 */
#include "app/features/chat/widgets/chat_list_delegate.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/chat_list_model.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/models/sender_colors.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

namespace orvo {

namespace {

using Kind = ChatListModel::Kind;

// The base grey. For text it goes through readableTone with the background it will stand on, while
// the delivery dot uses it directly.
QColor muted() { return QColor(0x70, 0x75, 0x7d); }

// `r` is laid out left to right; the row's direction mirrors it.
QRect place(const QStyleOptionViewItem& option, const QRect& r)
{
    // In a right-to-left row 300 wide starting at 0, a rectangle at x 16 and 48 wide moves to 300
    // - 16 - 48 = 236. Call it once per rectangle, as a second call would mirror it back.
    return QStyle::visualRect(option.direction, option.rect, r);
}

// Expects a rectangle that has already been mirrored. The row's direction picks the edge the text
// starts from, and the text's own direction is set apart from it, so an Arabic title in a
// left-to-right row still starts at the left. AlignAbsolute is needed because Qt would otherwise
// swap left and right for right-to-left text.
void drawLine(QPainter* p, const QRect& r, const QString& text, const QFont& font, const QColor& color,
              Qt::LayoutDirection rowDirection)
{
    p->setFont(font);
    p->setPen(color);
    // simplified() turns line breaks and runs of spaces into single spaces, so a message of
    // several lines fits on one.
    const QString shown = QFontMetrics(font).elidedText(text.simplified(), Qt::ElideRight, r.width());
    const Qt::LayoutDirection own = MessageText::direction(shown);
    // Every text starts at the row's leading edge; its own direction orders its letters.
    QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute |
                       (rowDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(own);
    option.setWrapMode(QTextOption::NoWrap);
    p->drawText(r, shown, option);
}

// Declared ahead because drawHighlighted uses it before its definition.
QFont sized(int px, QFont::Weight weight);

// The hit's text on one line with every match of the typed query marked.
void drawHighlighted(QPainter* p, const QRect& r, const QString& text, const QString& query,
                     const QStyleOptionViewItem& row)
{
    const QFont font = sized(13, QFont::Normal);
    // The text is cut before the query is looked for, so the marks index the string that is laid
    // out; a match lost to the ellipsis gets no mark.
    const QString shown = QFontMetrics(font).elidedText(text.simplified(), Qt::ElideRight, r.width());
    QList<QTextLayout::FormatRange> marks;
    int at = 0;
    for (const HighlightPiece& piece : MessageText::highlightPieces(shown, query)) {
        if (piece.highlighted) {
            QTextCharFormat mark;
            QColor tint = AppTheme::current().scheme.primary;
            tint.setAlphaF(0.25f);
            mark.setBackground(tint);
            mark.setFontWeight(QFont::Bold);
            // The start is the summed length of the pieces before it, so the pieces must cover the
            // shown text in order and without gaps. For "see you soon" and the query "you", the
            // pieces "see ", "you" and " soon" give a mark at 4 of length 3.
            marks.append({at, int(piece.text.size()), mark});
        }
        at += int(piece.text.size());
    }
    QTextLayout layout(shown, font);
    QTextOption option(Qt::AlignAbsolute | (row.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(MessageText::direction(shown));
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(marks);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The width is what the alignment works against; without it, right-aligned text would have no
    // edge to reach.
    if (line.isValid()) line.setLineWidth(r.width());
    layout.endLayout();
    // The marks set a background and a weight but no text colour, so this pen colours the matches
    // as well.
    p->setPen(row.palette.color(QPalette::Text));
    layout.draw(p, QPointF(r.left(), r.top() + (r.height() - layout.boundingRect().height()) / 2));
}

QFont initialFont(int circleHeight)
{
    QFont f = QApplication::font();
    // Integer arithmetic: a circle 48 high gives 96 / 5 = 19 px.
    f.setPixelSize(circleHeight * 2 / 5);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The seed picks the colours and the name gives the letter, so renaming a chat leaves its colour
// alone.
void drawInitial(QPainter* p, const QRect& circle, const QString& seed, const QString& name)
{
    const AvatarColorScheme colors = SenderColors::avatarColors(seed);
    p->setPen(Qt::NoPen);
    p->setBrush(colors.background);
    p->drawEllipse(circle);
    p->setFont(initialFont(circle.height()));
    p->setPen(colors.foreground);
    p->drawText(circle, Qt::AlignCenter, SenderColors::initialOf(name));
}

QFont sized(int px, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

}  // namespace

// Heights depend on the kind alone, not on the text or its font. A loading row has a chat's
// height, so the list does not shift when the chat arrives.
QSize ChatListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (Kind(index.data(ChatListModel::KindRole).toInt())) {
    case Kind::header: return {option.rect.width(), headerHeight};
    case Kind::searching: return {option.rect.width(), 48};
    case Kind::hit: return {option.rect.width(), hitHeight};
    case Kind::loading: break;  // as tall as the row it becomes
    case Kind::chat: break;
    }
    return {option.rect.width(), chatHeight};
}

// Repeats by hand the sizes and weights used by the painting code below. A font added or changed
// there has to be changed here too, or its first paint is not warmed up.
QList<QFont> ChatListDelegate::paintedFonts()
{
    return {sized(15, QFont::DemiBold), sized(13, QFont::Normal),   sized(13, QFont::Medium),
            sized(12, QFont::Normal),   sized(12, QFont::DemiBold), sized(12, QFont::Bold),
            initialFont(avatarRadius * 2), sized(13, QFont::DemiBold), sized(14, QFont::Normal),
            sized(14, QFont::DemiBold), sized(16, QFont::Bold),     sized(11, QFont::Normal)};
}

void ChatListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The helpers leave their own pen, brush and font behind; the restore at the end keeps these
    // from reaching the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const ThemeData& theme = AppTheme::current();
    const QRect r = option.rect;
    // Filled before the contents, at an alpha of 20 out of 255, so it tints the row without
    // covering its text.
    if (option.state & QStyle::State_MouseOver) painter->fillRect(r, QColor(127, 127, 127, 20));
    switch (Kind(index.data(ChatListModel::KindRole).toInt())) {
    case Kind::chat: paintChat(painter, option, index); break;
    case Kind::hit: paintHit(painter, option, index); break;
    case Kind::header:
        drawLine(painter, place(option, r.adjusted(16, 8, -16, 0)), chat_text::pick("Messages", "الرسائل"),
                 sized(13, QFont::DemiBold), theme.scheme.primary, option.direction);
        break;
    case Kind::searching:
        drawLine(painter, place(option, r.adjusted(16, 0, -16, 0)), QStringLiteral("…"), sized(16, QFont::Bold),
                 theme.scheme.primary, option.direction);
        break;
    case Kind::loading:
        drawLine(painter, place(option, r.adjusted(72, 0, -16, 0)), chat_text::pick("Loading...", "جارٍ التحميل..."),
                 sized(14, QFont::Normal), readableTone(muted(), option.palette.color(QPalette::Base)), option.direction);
        break;
    }
    painter->restore();
}

void ChatListDelegate::paintChat(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ThemeData& theme = AppTheme::current();
    const QRect r = option.rect;
    QColor rowBack = option.palette.color(QPalette::Base);
    if (index.data(ChatListModel::SelectedRole).toBool()) {
        QColor tint = theme.scheme.primary;
        // Comes to 0.15, a light wash over the list's base colour.
        tint.setAlphaF(0.3f * 0.5f);
        p->fillRect(r, tint);
        // The tint is blended with the base here to get the colour the eye sees, which the grey
        // below is then adjusted against.
        rowBack = toneOver(tint, rowBack);
    }
    // The grey of the time and the preview, darkened where the chosen row's tint would swallow it.
    const QColor soft = readableTone(muted(), rowBack);
    const int unread = index.data(ChatListModel::UnreadRole).toInt();
    const QString badge = ChatListModel::badgeText(unread);
    const int d = avatarRadius * 2;
    // With a diameter of 48 in a row 72 high, the circle sits 12 px from the top and bottom.
    const QRect circle = place(option, QRect(r.left() + 16, r.top() + (r.height() - d) / 2, d, d));
    const QString avatarId = index.data(ChatListModel::AvatarIdRole).toString();
    // Runs on each paint of the row, so the callback must answer quickly. Without a callback the
    // image is null and the initial is drawn.
    const QImage picture = pictures_ ? pictures_(avatarId) : QImage();
    if (picture.isNull()) {
        drawInitial(p, circle, avatarId, index.data(ChatListModel::AvatarNameRole).toString());
    } else {
        QPainterPath round;
        round.addEllipse(QRectF(circle));
        // A save of its own, so the round clip ends with the picture; otherwise the title, time
        // and badge would be clipped to the circle.
        p->save();
        p->setClipPath(round);
        p->drawImage(QRectF(circle), picture);
        p->restore();
    }

    const QFont timeFont = sized(12, unread > 0 ? QFont::DemiBold : QFont::Normal);
    const QString time = index.data(ChatListModel::TimeRole).toString();
    // The 2 px to spare keep drawLine from eliding a time that fits exactly.
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time) + 2;
    const int textLeft = r.left() + 16 + d + 12;
    // QRect::right() is the last pixel inside, so a row 300 wide at 0 gives 299 - 16 = 283. The
    // text starts at 16 + 48 + 12 = 76. A time 32 wide then begins at 251, which leaves the title
    // 251 - 8 - 76 = 167 px.
    const int right = r.right() - 16;
    const QRect timeRect(right - timeWidth, r.top() + 14, timeWidth, 20);
    drawLine(p, place(option, timeRect), time, timeFont, unread > 0 ? theme.scheme.primary : soft, option.direction);
    drawLine(p, place(option, QRect(textLeft, r.top() + 12, timeRect.left() - 8 - textLeft, 24)),
             index.data(ChatListModel::TitleRole).toString(), sized(15, QFont::DemiBold), option.palette.color(QPalette::Text),
             option.direction);

    int previewRight = right;
    if (!badge.isEmpty()) {
        const QFont badgeFont = sized(12, QFont::Bold);
        // At least as wide as it is high, so one digit sits in a full circle: 7 px of text gives
        // 17, raised to 18. Text 22 px wide gives a pill of 32.
        const int w = std::max(18, QFontMetrics(badgeFont).horizontalAdvance(badge) + 10);
        const QRect pill = place(option, QRect(right - w, r.top() + 40, w, 18));
        p->setPen(Qt::NoPen);
        p->setBrush(theme.scheme.primary);
        p->drawRoundedRect(pill, 9, 9);
        p->setFont(badgeFont);
        p->setPen(theme.scheme.onPrimary);
        QTextOption centred(Qt::AlignCenter);
        centred.setTextDirection(Qt::LeftToRight);  // "99+", never "+99"
        p->drawText(pill, badge, centred);
        // The preview stops 8 px before the badge: with right at 283 and a pill of 32, at 243.
        previewRight = right - w - 8;
    }
    const auto mark = ChatListModel::Mark(index.data(ChatListModel::MarkRole).toInt());
    // Covers the 6 px step and the 8 px dot. It is taken off the preview's limit before eliding,
    // so a long preview cannot push the dot into the badge.
    const int markSpace = mark == ChatListModel::Mark::none ? 0 : 14;
    const QFont previewFont = sized(13, unread > 0 ? QFont::Medium : QFont::Normal);
    const QString preview = index.data(ChatListModel::PreviewRole).toString();
    // The mark follows the preview's end, 6 px away, however short the preview.
    const int previewWidth = std::min(previewRight - markSpace - textLeft,
                                      QFontMetrics(previewFont).horizontalAdvance(preview.simplified()) + 2);
    const QRect previewRect(textLeft, r.top() + 38, previewWidth, 22);
    drawLine(p, place(option, previewRect), preview, previewFont,
             unread > 0 ? option.palette.color(QPalette::Text) : soft, option.direction);
    if (markSpace) {
        // Green for read, the grey at 70 % for delivered, and the full grey for any other mark.
        QColor dot = mark == ChatListModel::Mark::read ? QColor(0xFF4AB54B) : muted();
        if (mark == ChatListModel::Mark::delivered) dot.setAlphaF(0.7f);
        p->setPen(Qt::NoPen);
        p->setBrush(dot);
        // Built from the unmirrored preview rectangle and mirrored once here, so in a
        // right-to-left row the dot lands on the preview's left.
        p->drawEllipse(place(option, QRect(previewRect.right() + 6, previewRect.center().y() - 4, 8, 8)));
    }
}

void ChatListDelegate::paintHit(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ThemeData& theme = AppTheme::current();
    const QRect r = option.rect;
    const QRect circle = place(option, QRect(r.left() + 16, r.top() + 12, 40, 40));
    QColor container = theme.scheme.primary;
    container.setAlphaF(0.15f);
    p->setPen(Qt::NoPen);
    p->setBrush(container);
    p->drawEllipse(circle);
    // A file icon for a document, a chat bubble for any other message.
    const bool document = index.data(ChatListModel::HitTypeRole).toString() == QLatin1String("document");
    const QPixmap& icon = MaterialIcons::cachedPixmap(document ? char16_t(0xe24d) /* insert_drive_file */
                                                               : char16_t(0xe0cb) /* chat_bubble_outline */,
                                                      theme.scheme.primary, 20);
    // The size in logical pixels; the pixmap's own size would draw the icon too large on a
    // high-density screen.
    const QSize iconSize = icon.deviceIndependentSize().toSize();
    // QRect::center() rounds down for an even width, which the - 1 makes up for. In a circle 40
    // wide the centre is 19 px in, and 19 - (10 - 1) leaves 10 px on both sides of a 20 px icon.
    p->drawPixmap(QRect(circle.center() - QPoint(iconSize.width() / 2 - 1, iconSize.height() / 2 - 1), iconSize), icon);

    const int left = r.left() + 16 + 40 + 12;
    const int right = r.right() - 16;
    // The grey of the time and the chat's name in a shade that reads on the list, dark theme too.
    const QColor soft = readableTone(muted(), option.palette.color(QPalette::Base));
    const QString time = index.data(ChatListModel::TimeRole).toString();
    const QFont small = sized(11, QFont::Normal);
    // The same 2 px to spare as in a chat row, against eliding the time.
    const int tw = QFontMetrics(small).horizontalAdvance(time) + 2;
    drawLine(p, place(option, QRect(right - tw, r.top() + 6, tw, 20)), time, small, soft, option.direction);
    // The title gives way to the time and ends 8 px before it, while the two lines below use the
    // full width.
    drawLine(p, place(option, QRect(left, r.top() + 6, right - tw - 8 - left, 20)),
             index.data(ChatListModel::TitleRole).toString(), sized(14, QFont::DemiBold), option.palette.color(QPalette::Text),
             option.direction);
    drawLine(p, place(option, QRect(left, r.top() + 27, right - left, 18)),
             index.data(ChatListModel::HitChatRole).toString(), small, soft, option.direction);
    // The query comes with the row's data, so the delegate need not be told when the search
    // changes. This third line ends 69 px down, inside the 78 of a hit row.
    drawHighlighted(p, place(option, QRect(left, r.top() + 47, right - left, 22)),
                    index.data(ChatListModel::PreviewRole).toString(), index.data(ChatListModel::QueryRole).toString(),
                    option);
}

}  // namespace orvo
