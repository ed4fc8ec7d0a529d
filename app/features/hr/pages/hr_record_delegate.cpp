/*
 * Draws the rows of an HrRecordListModel as cards and tells which part of a card a point falls on.
 * Painting and hit testing take button places from the same functions, so a button is hit where it
 * is drawn. sizeHint adds height for the optional rows that paintTexts, paintLines and paintBars
 * later fill, so the two sides have to change together. Button places are worked out left to right
 * and mirrored once at the end for a right-to-left page. Glyphs, card frames and laid-out texts
 * sit in one cache shared by the delegates.
 */
#include "app/features/hr/pages/hr_record_delegate.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/widgets/card_frame_cache.h"
#include "app/widgets/text_layout_cache.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/cards_on_page.h"
#include "app/widgets/focus_ring.h"

#include <QCoreApplication>
#include <QPointer>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>

namespace orvo {

namespace {

// Kept free on all four sides of a row, so two neighbouring cards stand 12 pixels apart. sizeHint
// adds it twice to the card's height.
constexpr int kMargin = 6;
constexpr int kPad = 14;
// Side of the square at the reading start that holds the circle, the date box or the leading tick.
// The icon sizes in paint() follow from it: 42 less 10 on each side leaves the 22 pixel icon, and
// less 7 on each side the 28 pixel tick.
constexpr int kCircle = 42;
constexpr char16_t kEditIcon = 0xe3c9;
constexpr char16_t kDeleteIcon = 0xe872;
constexpr char16_t kCompleteIcon = 0xe86c;
// The extra height sizeHint gives a row with bars; paintBars puts them at the bottom of the text
// area, so this room keeps them off the texts.
constexpr int kBarRow = 14;
constexpr int kAlertRow = 20;
// A gap of 6 plus a pill of 22 pixels, as paintTexts draws them; a taller pill needs a larger
// value here.
constexpr int kChipRow = 28;

// A coloured text on a faint tint of its colour: a shade darker on a light
// card, a mix towards white on a dark one (a darker shade there all but
// vanished into the card). Judged by the card's own fill: the list under the
// cards is see-through, so its palette's base says nothing of the card.
QColor onTint(const QColor& color, int darker = 130)
{
    // Lightness runs from 0 to 255, so 128 is the middle. On a light card the factor 130 divides
    // the colour's brightness by 1.3.
    if (cardFill().lightness() >= 128) return color.darker(darker);
    // Halves the distance to white in each channel: 0.2 becomes 0.6, and 1.0 stays 1.0.
    const auto towardsWhite = [](float part) { return part + (1.0f - part) * 0.5f; };
    return QColor::fromRgbF(towardsWhite(color.redF()), towardsWhite(color.greenF()), towardsWhite(color.blueF()));
}

// The font `factor` times as large, whether it is sized in points or pixels
// (the theme sizes its fonts in pixels).
QFont scaled(const QFont& font, qreal factor)
{
    // A font sized in pixels reports a point size of -1, so the point size is tried first and the
    // pixel size second. Pixels are whole numbers: 14 times 1.2 is 16.8 and becomes 17. A font
    // with neither size comes back unchanged.
    QFont f = font;
    if (font.pointSizeF() > 0) f.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0) f.setPixelSize(qRound(font.pixelSize() * factor));
    return f;
}

// `r` mirrored inside `outer` for right-to-left layouts.
QRect mirrored(const QRect& r, const QRect& outer, Qt::LayoutDirection direction)
{
    if (direction == Qt::LeftToRight) return r;
    // QRect's right edge is the last pixel inside, so the sum needs no correction. In an outer
    // rectangle from 0 to 99, one from 10 to 29 moves to 70 to 89 and keeps its distance of 10
    // from the edge. Mirroring twice gives the first place back, so a rectangle must pass through
    // here only once.
    return QRect(outer.left() + outer.right() - r.right(), r.top(), r.width(), r.height());
}

// Icons, frames and texts shared by every page's delegate, since each page is made
// anew when its tab opens; owned by the application, so they go before the
// window system does.
struct SharedCardPaint : QObject {
    QHash<QString, QPixmap> icons;
    CardFrameCache frames;
    TextLayoutCache texts;
};

// Makes the caches at the first call. The QPointer turns null when the application deletes them,
// so a later call under a new application makes fresh ones instead of using a dead object.
SharedCardPaint& sharedCardPaint()
{
    static QPointer<SharedCardPaint> shared;
    if (!shared) shared = new SharedCardPaint;
    // Repeated at each call so that caches made before the application object existed are taken
    // over by it as soon as there is one.
    shared->setParent(QCoreApplication::instance());
    return *shared;
}

}  // namespace

// Keeps a Latin text in order on a right-to-left card. One without any Hebrew or Arabic letter is
// wrapped in a first-strong isolate and its closing mark, so that its end punctuation, as in
// "Sales (2)", is not moved to the other side. A text that has such a letter is left to the normal
// rules, and an empty one stays empty, without marks.
QString HrRecordDelegate::shownInCard(const QString& text, bool rightToLeft)
{
    if (!rightToLeft || text.isEmpty()) return text;
    for (const QChar c : text)
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) return text;
    return QChar(0x2068) + text + QChar(0x2069);
}

HrRecordDelegate::HrRecordDelegate(bool canEdit, bool canDelete, QObject* parent)
    : QStyledItemDelegate(parent), canEdit_(canEdit), canDelete_(canDelete)
{
    // The icon font has to be there before the first glyph is drawn, because icon() keeps what it
    // draws and would not draw it again.
    MaterialIcons::ensureLoaded();
}

// The returned reference points into the shared hash, and a later insertion can move its entries.
// Use it in the same drawing call, as paint() does, and do not hold it across another call of
// icon(). The key contains the colour with its alpha, so one glyph in two colours makes two
// entries.
const QPixmap& HrRecordDelegate::icon(char16_t codePoint, const QColor& color, int size) const
{
    // Drawing a glyph costs more than a whole card; each is drawn once.
    const QString key = QStringLiteral("%1/%2/%3").arg(int(codePoint)).arg(color.rgba()).arg(size);
    // A reference on purpose: with a copy the new glyph would go into the copy and be drawn again
    // next time.
    auto& icons = sharedCardPaint().icons;
    auto it = icons.find(key);
    if (it == icons.end()) it = icons.insert(key, MaterialIcons::pixmap(codePoint, color, size));
    return *it;
}

QSize HrRecordDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // No width of its own: the list stretches every row to its viewport, while
    // a width taken from the layout's bounds outlives a narrower viewport (the
    // vertical bar showing up, a smaller window) as a sideways scroll.
    Q_UNUSED(option);
    // A height set by the model wins over the sum below. Its width is dropped, for the reason
    // given above.
    const QVariant fixed = index.data(Qt::SizeHintRole);
    if (fixed.isValid()) return {0, fixed.toSize().height()};
    const auto* model = qobject_cast<const HrRecordListModel*>(index.model());
    // With another kind of model, or a row past its end, cardAt is not asked and the row gets the
    // plain card height.
    const bool known = model && index.row() < model->rowCount();
    const bool bars = known && !model->cardAt(index.row()).bars.empty();
    const bool alert = known && !model->cardAt(index.row()).alert.isEmpty();
    const bool chipLine = known && model->cardAt(index.row()).chipsBelowSubtitle && !model->cardAt(index.row()).chips.isEmpty();
    const int lines = known ? int(model->cardAt(index.row()).lines.size()) : 0;
    // The first detail line stands in the subtitle's place, so only the further ones add height. A
    // card with bars, an alert and three lines gets cardHeight + 12 + 14 + 20 + 2 * lineRow.
    // Whatever paintTexts shifts downwards has to be counted here, or it runs out of the card.
    return {0, cardHeight + 2 * kMargin + (bars ? kBarRow : 0) + (alert ? kAlertRow : 0) + (chipLine ? kChipRow : 0) +
                   std::max(0, lines - 1) * lineRow};
}

// The room the texts leave free at the trailing end. It follows from the delegate's switches and
// not from the single card, so the texts of all rows end at the same place, even on a card whose
// tick is not shown. A leading tick takes the circle's place and so costs nothing here.
int HrRecordDelegate::trailingWidth() const
{
    return (canEdit_ ? buttonSize : 0) + (canDelete_ ? buttonSize : 0) + (canComplete_ && !completeLeads_ ? buttonSize : 0) +
           (actionsShown_ ? actionsWidth + 8 : 0);
}

// Fills the trailing end inwards: delete outermost, then edit, then complete, then the actions.
// `right` is the last free pixel and moves in by a button's width for each one present, so a
// missing button leaves no gap. The same buttons have to be counted in trailingWidth.
QRect HrRecordDelegate::buttonRect(const QRect& rect, HrCardAction action, Qt::LayoutDirection direction) const
{
    const QRect card = rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    int right = card.right() - kPad;
    QRect edit, remove;
    if (canDelete_) {
        // The + 1 is there because `right` is itself inside the button: the rectangle then ends
        // exactly on it.
        remove = QRect(right - buttonSize + 1, card.center().y() - buttonSize / 2, buttonSize, buttonSize);
        right -= buttonSize;
    }
    if (canEdit_) {
        edit = QRect(right - buttonSize + 1, card.center().y() - buttonSize / 2, buttonSize, buttonSize);
        right -= buttonSize;
    }
    QRect complete;
    if (canComplete_ && completeLeads_) {
        // Returned at once because leadingRect has mirrored it already; going on to the last line
        // would mirror it back.
        if (action == HrCardAction::complete) return leadingRect(rect, direction);
    } else if (canComplete_) {
        complete = QRect(right - buttonSize + 1, card.center().y() - buttonSize / 2, buttonSize, buttonSize);
        right -= buttonSize;
    }
    QRect actions;
    // Four pixels stay free on each side of the pill, which is the 8 that trailingWidth adds. It
    // is 30 high, centred on the card.
    if (actionsShown_) actions = QRect(right - 4 - actionsWidth + 1, card.center().y() - 15, actionsWidth, 30);
    const QRect r = action == HrCardAction::edit       ? edit
                    : action == HrCardAction::remove   ? remove
                    : action == HrCardAction::complete ? complete
                    : action == HrCardAction::actions  ? actions
                                                       : QRect();
    // An absent button gives a null rectangle, which contains no point, so a hit test on it fails
    // without a check of its own.
    return r.isNull() ? r : mirrored(r, rect, direction);
}

// One place for the circle, the date box and the leading tick, used for drawing and, through
// buttonRect, for hits.
QRect HrRecordDelegate::leadingRect(const QRect& rect, Qt::LayoutDirection direction) const
{
    const QRect card = rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    return mirrored(QRect(card.left() + kPad, card.center().y() - kCircle / 2, kCircle, kCircle), rect, direction);
}

// Index 0 lies outermost and the following ones go inwards, each a button wide. Without a list of
// moves, or with an index outside it, the rectangle is empty. The list is asked for again at each
// call.
QRect HrRecordDelegate::inlineMoveRect(const QRect& rect, int row, int index, Qt::LayoutDirection direction) const
{
    if (!inlineMoves_ || index < 0 || index >= int(inlineMoves_(row).size())) return {};
    // Inside the "Actions" button's room, from its trailing end.
    const QRect room = buttonRect(rect, HrCardAction::actions, Qt::LeftToRight);
    // The room was asked for in left-to-right form so that the single mirroring below is enough.
    const QRect r(room.right() - (index + 1) * buttonSize + 1, rect.center().y() - buttonSize / 2, buttonSize,
                  buttonSize);
    return mirrored(r, rect, direction);
}

// Gives the index in the list inlineMoves_ returns for this row now, or -1 when the point is on
// none or the row shows no actions. It tries the rectangles paint() draws into.
int HrRecordDelegate::inlineMoveAt(const QRect& rect, int row, const QPoint& pos, Qt::LayoutDirection direction) const
{
    if (!inlineMoves_ || !showsActions(row)) return -1;
    const int count = int(inlineMoves_(row).size());
    for (int i = 0; i < count; ++i)
        if (inlineMoveRect(rect, row, i, direction).contains(pos)) return i;
    return -1;
}

// The two flags are the caller's word that this card really has a tick or actions; the delegate's
// own switches only say that the list has them. What hits no button counts as open, the margin
// around the card included.
HrCardAction HrRecordDelegate::hitTest(const QRect& rect, const QPoint& pos, Qt::LayoutDirection direction,
                                       bool withComplete, bool withActions) const
{
    // Where the moves lie open on the card there is no menu button, and inlineMoveAt has to be
    // asked instead.
    if (withActions && actionsShown_ && !inlineMoves_ && buttonRect(rect, HrCardAction::actions, direction).contains(pos))
        return HrCardAction::actions;
    if (withComplete && canComplete_ && buttonRect(rect, HrCardAction::complete, direction).contains(pos))
        return HrCardAction::complete;
    // Placed after the first two checks: on an inert list the actions and the tick still answer,
    // while a press on the greyed edit or delete button counts as one on the card.
    if (inert_) return HrCardAction::open;
    if (canEdit_ && buttonRect(rect, HrCardAction::edit, direction).contains(pos)) return HrCardAction::edit;
    if (canDelete_ && buttonRect(rect, HrCardAction::remove, direction).contains(pos)) return HrCardAction::remove;
    return HrCardAction::open;
}

// Layers go from back to front: frame, leading mark, texts, bars, buttons, focus ring. A heading
// row has none of these and is handed on before anything is drawn.
void HrRecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const HrRecordListModel*>(index.model());
    // The cards come from this model's cardAt and not from item roles, so a row of another model
    // is left blank.
    if (!model) return;
    const HrCard& card = model->cardAt(index.row());
    if (card.heading) {
        paintHeading(painter, option, card);
        return;
    }
    const Qt::LayoutDirection direction = option.direction;
    const QRect box = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QPalette& pal = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The half pixel puts the one-pixel border on pixel centres, where antialiasing leaves it
    // sharp.
    sharedCardPaint().frames.paint(painter, QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 12,
                  hovered ? cardHoverFill(pal) : cardFill(), pal.color(QPalette::Mid));

    // Date boxes of days to come are green, other icons the module's violet.
    const QColor accent = card.muted              ? QColor(0x9C, 0xA3, 0xAF)
                          : card.accent.isValid() ? card.accent
                          : card.boxDay.isEmpty() ? QColor(0x8B, 0x5C, 0xF6)
                                                  : QColor(0x16, 0xA3, 0x4A);
    const QRect circle = leadingRect(option.rect, direction);
    QColor tint = accent;
    tint.setAlpha(36);
    painter->setPen(Qt::NoPen);
    // This brush and the missing pen are still set when paintDateBox draws its box, so the steps
    // in between must not change them.
    painter->setBrush(tint);
    if (completeLeads_) {
        // The tick box alone, where the icon circle would be.
        if (canComplete_ && card.canComplete)
            painter->drawPixmap(circle.adjusted(7, 7, -7, -7), icon(card.completeIcon ? card.completeIcon : kCompleteIcon,
                                                                  card.completeIcon ? card.completeColor
                                                                                    : QColor(0x16, 0xA3, 0x4A),
                                                                  28));
    } else if (card.boxDay.isEmpty()) {
        painter->drawEllipse(circle);
        // A letter goes before an icon when a card has both; with neither, the bare circle stays.
        if (!card.letter.isEmpty()) {
            QFont bold = scaled(option.font, 1.2);
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(accent);
            painter->drawText(circle, Qt::AlignCenter, card.letter);
            painter->setFont(option.font);
            painter->setPen(Qt::NoPen);
        } else if (card.icon)
            painter->drawPixmap(circle.adjusted(10, 10, -10, -10), icon(card.icon, accent, 22));
    } else {
        paintDateBox(painter, option, circle, card, accent);
    }

    // The texts start 14 + 42 + 12 = 68 pixels inside the card, whatever stands in the leading
    // square, so they line up from row to row.
    const int textLeft = box.left() + kPad + kCircle + 12;
    const QRect textArea = mirrored(QRect(textLeft, box.top() + 10, box.right() - kPad - trailingWidth() - 8 - textLeft,
                                          box.height() - 20),
                                    option.rect, direction);
    paintTexts(painter, textArea, card, option);
    // The check is needed: paintBars divides by the number of bars.
    if (!card.bars.empty()) paintBars(painter, textArea, card, option);

    // Inert buttons are there but greyed out, as a disabled button is.
    const QColor disabled = pal.color(QPalette::Disabled, QPalette::ButtonText).lighter(130);
    const QColor iconColor = inert_ ? disabled : pal.color(QPalette::PlaceholderText);
    if (canEdit_)
        painter->drawPixmap(buttonRect(option.rect, HrCardAction::edit, direction).adjusted(6, 6, -6, -6),
                            icon(kEditIcon, iconColor, 20));
    if (canDelete_)
        painter->drawPixmap(buttonRect(option.rect, HrCardAction::remove, direction).adjusted(6, 6, -6, -6),
                            icon(kDeleteIcon, inert_ ? disabled : QColor(0xEF, 0x44, 0x44), 20));
    // Both the list and the card have to allow it. On a card that cannot be completed the button's
    // place stays empty and the other buttons keep theirs.
    if (canComplete_ && card.canComplete && !completeLeads_)
        painter->drawPixmap(buttonRect(option.rect, HrCardAction::complete, direction).adjusted(6, 6, -6, -6),
                            card.completeIcon ? icon(card.completeIcon, card.completeColor, 24)
                                              : icon(kCompleteIcon, QColor(0x16, 0xA3, 0x4A), 20));
    if (showsActions(index.row()) && inlineMoves_) {
        // inlineMoveRect asks for this list again for each index, so the function has to give the
        // same answer throughout one drawing.
        const auto moves = inlineMoves_(index.row());
        for (int i = 0; i < int(moves.size()); ++i)
            painter->drawPixmap(inlineMoveRect(option.rect, index.row(), i, direction).adjusted(5, 5, -5, -5),
                                icon(moves[std::size_t(i)].icon, moves[std::size_t(i)].color, 22));
    } else if (showsActions(index.row())) {
        paintActionsButton(painter, buttonRect(option.rect, HrCardAction::actions, direction), option);
    }
    // The card the keys stand on (the view sets this only while it has the keys).
    if (option.state & QStyle::State_HasFocus)
        FocusRing::paintCurrentItem(*painter, box, {cardFill(), pal.color(QPalette::Window), accent});
    painter->restore();
}

// A bordered pill with the word and a down arrow: the menu of the card's moves.
void HrRecordDelegate::paintActionsButton(QPainter* painter, const QRect& r, const QStyleOptionViewItem& option) const
{
    const QPalette& pal = option.palette;
    painter->save();
    painter->setPen(QPen(pal.color(QPalette::Mid), 1));
    painter->setBrush(pal.color(QPalette::Button));
    painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->setPen(pal.color(QPalette::ButtonText));
    painter->setFont(option.font);
    // Read at each drawing, so the word follows the language without a new delegate.
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    painter->drawText(r, Qt::AlignCenter, english ? QStringLiteral("Actions \u25BE") : QStringLiteral("إجراءات \u25BE"));
    painter->restore();
}

void HrRecordDelegate::paintHeading(QPainter* painter, const QStyleOptionViewItem& option, const HrCard& card) const
{
    painter->save();
    QFont font = scaled(option.font, 1.15);
    font.setBold(true);
    painter->setFont(font);
    // Only the sides are drawn in, by 10 pixels; the title stands on the row's bottom edge, next
    // to the cards it heads.
    QRect r = option.rect.adjusted(kMargin + 4, 0, -kMargin - 4, 0);
    if (!card.letter.isEmpty()) {
        // The module's violet letter on its light tint, on the reading side.
        constexpr int size = 26;
        const QRect circle = mirrored(QRect(r.left(), r.bottom() - size, size, size), option.rect, option.direction);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xED, 0xE9, 0xFE));
        painter->drawEllipse(circle);
        painter->setPen(QColor(0x6D, 0x28, 0xD9));
        painter->drawText(circle, Qt::AlignCenter, card.letter);
        // The title starts 36 pixels in from the reading edge, the circle's 26 and a gap of 10.
        r = option.direction == Qt::RightToLeft ? r.adjusted(0, 0, -(size + 10), 0) : r.adjusted(size + 10, 0, 0, 0);
    }
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(r, (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignBottom, card.title);
    painter->restore();
}

// Draws with the pen and brush paint() has set, then changes pen and font; paintTexts sets its own
// afterwards. The box is 2 pixels wider on each side and 4 higher at top and bottom than the
// circle, so 46 by 50. The day sits at the foot of the upper half and the month at the head of the
// lower, which keeps them together.
void HrRecordDelegate::paintDateBox(QPainter* painter, const QStyleOptionViewItem& option, const QRect& box,
                                    const HrCard& card, const QColor& accent) const
{
    painter->drawRoundedRect(box.adjusted(-2, -4, 2, 4), 8, 8);
    QFont big = scaled(option.font, 1.2);
    big.setBold(true);
    painter->setFont(big);
    painter->setPen(onTint(accent, 120));
    painter->drawText(QRect(box.left(), box.top() - 2, box.width(), box.height() / 2 + 4), Qt::AlignHCenter | Qt::AlignBottom,
                      card.boxDay);
    const QFont small = scaled(option.font, 0.85);
    painter->setFont(small);
    painter->drawText(QRect(box.left(), box.center().y() + 2, box.width(), box.height() / 2), Qt::AlignHCenter | Qt::AlignTop,
                      card.boxMonth);
}

// Shares the width evenly among the bars, with 12 pixels between them. In an area of 300, three
// bars get (300 - 24) / 3 = 92 each. There has to be at least one bar.
void HrRecordDelegate::paintBars(QPainter* painter, const QRect& area, const HrCard& card,
                                 const QStyleOptionViewItem& option) const
{
    const int gap = 12;
    const int count = int(card.bars.size());
    const int width = (area.width() - gap * (count - 1)) / count;
    const int top = area.bottom() - 6;
    for (int i = 0; i < count; ++i) {
        const auto& [share, color] = card.bars[std::size_t(i)];
        QRect track(area.left() + i * (width + gap), top, width, 6);
        // Mirrored within the text area, so that the first bar stands at the right on a
        // right-to-left card.
        if (option.direction == Qt::RightToLeft) track.moveLeft(area.left() + area.right() - track.right());
        QColor back = color;
        back.setAlpha(40);
        painter->setPen(Qt::NoPen);
        painter->setBrush(back);
        painter->drawRoundedRect(track, 3, 3);
        // A share outside 0 to 1 is drawn as an empty or a full bar: 1.4 fills all 92 pixels, 0.5
        // fills 46.
        const int filled = qRound(track.width() * std::clamp(share, 0.0, 1.0));
        // A share that rounds to no pixel, such as 0.004 of 92, leaves just the faint track.
        if (filled <= 0) continue;
        QRect fill = track;
        fill.setWidth(filled);
        if (option.direction == Qt::RightToLeft) fill.moveRight(track.right());
        painter->setBrush(color);
        painter->drawRoundedRect(fill, 3, 3);
    }
}

// Badge and chips at the trailing end are drawn first because `trailing` then tells how much of
// the line is left for the title. Below come the subtitle or detail lines, the chip line if there
// is one, and the alert, each moved down by what stands above it.
void HrRecordDelegate::paintTexts(QPainter* painter, const QRect& area, const HrCard& card,
                                  const QStyleOptionViewItem& option) const
{
    const bool rtl = option.direction == Qt::RightToLeft;
    // Absolute: the drawing mirrors a relative side again on a right-to-left painter.
    const Qt::Alignment lead = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    QFont bold = scaled(option.font, 1.05);
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(option.font);

    // Chip and badge take the trailing end of the title line.
    int trailing = 0;
    // Measures a pill before it is drawn, with the same 20 pixels of padding that pill() adds.
    const auto pillWidth = [&](const QString& text) {
        painter->setFont(option.font);
        return QFontMetrics(option.font).horizontalAdvance(text) + 20;
    };
    // `leadEdge`: where a pill beside the title starts (its left, or its
    // right edge on a right-to-left card); none: at the trailing end.
    auto pill = [&](const QString& text, const QColor& color, int top, std::optional<int> leadEdge = std::nullopt) {
        // An empty badge takes no room either, since `trailing` stays as it was.
        if (text.isEmpty()) return;
        painter->setFont(option.font);
        // A chip reads in its own text's direction: "1 employee" stays so on an Arabic page.
        const Qt::LayoutDirection pageDirection = painter->layoutDirection();
        // Set before the text is laid out, because laidOut is given the painter; the page's
        // direction is put back after the drawing.
        painter->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        const auto& laid = sharedCardPaint().texts.laidOut(painter, text);
        const int width = laid.advance + 20;
        const int x = leadEdge ? (rtl ? *leadEdge - width : *leadEdge)
                      : rtl    ? area.left() + trailing
                               : area.right() - trailing - width;
        const QRect r(x, top, width, 22);
        QColor fill = color;
        fill.setAlpha(30);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(r, 11, 11);
        painter->setPen(onTint(color));
        TextLayoutCache::draw(painter, r, laid.text, Qt::AlignCenter);
        painter->setLayoutDirection(pageDirection);
        // Only pills at the trailing end push the next one inwards. After one of 60 pixels the
        // next starts 68 from the edge.
        if (!leadEdge) trailing += width + 8;
    };
    const QColor badgeColor = card.badgeColor.isValid() ? card.badgeColor : QColor(0x64, 0x74, 0x8B);
    // Drawn before the chips, so it is the outermost pill.
    if (!card.badgeBesideTitle) pill(card.badge, badgeColor, area.top());
    const auto chipColour = [&card](qsizetype i) {
        // The list of colours may be shorter than the list of chips. A chip without a valid colour
        // of its own takes the card's chip colour, and failing that the blue.
        const QColor own = size_t(i) < card.chipColors.size() ? card.chipColors[size_t(i)] : QColor();
        return own.isValid() ? own : card.chipColor.isValid() ? card.chipColor : QColor(0x3B, 0x82, 0xF6);
    };
    // Laid from the trailing end inwards, so the last chip goes first to read in order.
    if (!card.chipsBelowSubtitle)
        for (qsizetype i = card.chips.size() - 1; i >= 0; --i) pill(card.chips[i], chipColour(i), area.top());

    // The theme's title colour: the list's own text colour is the muted one of data rows.
    const QColor text = card.muted ? option.palette.color(QPalette::PlaceholderText)
                                   : AppTheme::current().text.titleMedium.color;
    // A badge beside the title keeps its room; the title is cut before it.
    const int besideRoom = card.badgeBesideTitle && !card.badge.isEmpty() ? pillWidth(card.badge) + 8 : 0;
    // In an area of 400 with a 70 pixel badge at the end, the title gets 400 - 78 = 322.
    QRect titleRect(area.left(), area.top(), area.width() - trailing - besideRoom, boldMetrics.height());
    if (rtl) titleRect.moveLeft(area.left() + trailing + besideRoom);
    QFont titleFont = bold;
    titleFont.setStrikeOut(card.struck);
    painter->setFont(titleFont);
    painter->setPen(text);
    // When the pills leave no room, the title is not drawn, nor is a badge that would stand beside
    // it.
    if (titleRect.width() > 0) {
        const auto& laidTitle =
            sharedCardPaint().texts.laidOut(painter, shownInCard(card.title, rtl), titleRect.width());
        TextLayoutCache::draw(painter, titleRect, laidTitle.text, lead);
        // The badge follows the end of the text and not the end of its room, so a short title has
        // it close by, 8 pixels on.
        const int shown = std::min(laidTitle.advance, titleRect.width());
        if (besideRoom > 0) {
            pill(card.badge, badgeColor, area.top(), rtl ? titleRect.right() + 1 - shown - 8 : titleRect.left() + shown + 8);
        }
    }
    // Uses the whole width of the area again, as the pills stand only on the title's line.
    const QRect subRect(area.left(), area.top() + boldMetrics.height() + 6, area.width(), metrics.height());
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    // Detail lines replace the subtitle; a card that has both shows the lines.
    if (!card.lines.empty()) paintLines(painter, subRect, card, option);
    else if (subRect.width() > 0)
        TextLayoutCache::draw(painter, subRect,
                              sharedCardPaint().texts.laidOut(painter, shownInCard(card.subtitle, rtl), subRect.width()).text,
                              lead);
    // What follows stands under the last detail line.
    const int below = std::max(0, int(card.lines.size()) - 1) * lineRow;
    // The chips on a line of their own under the subtitle, from the reading start.
    const bool chipLine = card.chipsBelowSubtitle && !card.chips.isEmpty();
    if (chipLine) {
        int offset = 0;
        for (qsizetype i = 0; i < card.chips.size(); ++i) {
            const int width = pillWidth(card.chips[i]);
            // The pills go in reading order here, each with a start edge given, so `trailing`
            // plays no part. The 6 above them and their height of 22 make up kChipRow.
            pill(card.chips[i], chipColour(i), subRect.bottom() + 1 + 6 + below,
                 rtl ? area.right() + 1 - offset : area.left() + offset);
            offset += width + 8;
        }
    }
    if (!card.alert.isEmpty() && subRect.width() > 0) {
        painter->setPen(QColor(0xDC, 0x26, 0x26));
        // Stands under all that came before: with three detail lines and a chip line it moves down
        // by a further 2 * lineRow + 28.
        const QRect alertRect = subRect.translated(0, metrics.height() + 4 + below + (chipLine ? kChipRow : 0));
        TextLayoutCache::draw(painter, alertRect,
                              sharedCardPaint().texts.laidOut(painter, card.alert, alertRect.width()).text, lead);
    }
}

// Draws each line's items one after another from the reading start. `first` is the subtitle's
// place, and line n lies n * lineRow below it, the same step sizeHint counts with.
void HrRecordDelegate::paintLines(QPainter* painter, const QRect& first, const HrCard& card,
                                  const QStyleOptionViewItem& option) const
{
    constexpr int kIcon = 15, kIconGap = 5, kItemGap = 16;
    const bool rtl = option.direction == Qt::RightToLeft;
    const Qt::Alignment lead = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    const QColor quiet = option.palette.color(QPalette::PlaceholderText);
    painter->setFont(option.font);
    for (std::size_t n = 0; n < card.lines.size(); ++n) {
        const QRect line = first.translated(0, int(n) * lineRow);
        // From the reading start; the item that runs out of room is cut with an ellipsis.
        int used = 0;
        for (const HrCardItem& item : card.lines[n]) {
            // An item's own colour keeps its hue but reads on the card of either theme.
            const QColor ink = item.color.isValid() ? readableTone(item.color, cardFill()) : quiet;
            // An item without an icon keeps no room for one, so its text starts right at `used`.
            const int leadRoom = item.icon ? kIcon + kIconGap : 0;
            const int room = line.width() - used - leadRoom;
            // Once a line is full its remaining items are left out; the next line starts afresh.
            if (room <= 0) break;
            if (item.icon) {
                const int x = rtl ? line.right() + 1 - used - kIcon : line.left() + used;
                painter->drawPixmap(QRect(x, line.center().y() - kIcon / 2, kIcon, kIcon), icon(item.icon, ink, kIcon));
            }
            const auto& laid = sharedCardPaint().texts.laidOut(painter, item.text, room);
            // Never wider than the room that is left, so a cut text cannot push past the line's
            // end.
            const int width = std::min(laid.advance, room);
            const int textStart = used + leadRoom;
            const QRect text(rtl ? line.right() + 1 - textStart - width : line.left() + textStart, line.top(), width,
                             line.height());
            painter->setPen(ink);
            TextLayoutCache::draw(painter, text, laid.text, lead);
            // An item with an icon and 80 pixels of text at the start of the line ends at 15 + 5 +
            // 80 = 100, and the next begins at 116.
            used = textStart + width + kItemGap;
        }
    }
}

}  // namespace orvo

#include "moc_hr_record_delegate.cpp"
