/*
 * Paints subscriptions as cards, optionally under foldable group headers, in a single list without
 * a widget per row. setGroups flattens the groups into rows, the model stores them and the
 * delegate paints them; mouse handling maps positions back to rows with the same rectangle helpers
 * and emits signals. Rows point at the caller's entries, so those must stay alive and in place
 * until setGroups replaces them. The view never folds a group by itself: it reports the tap, and
 * the fold shows once setGroups is called with a changed collapsed set. While a group's header is
 * scrolled off the top, paintEvent draws a pinned copy over the list.
 */
#include "app/features/recurring/widgets/subscription_list_view.h"

#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QAbstractListModel>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVariantAnimation>

namespace orvo {

namespace {

constexpr char16_t kRepeat = 0xe040;
constexpr char16_t kCancel = 0xe5c9;
constexpr char16_t kPlay = 0xe037;
constexpr char16_t kPause = 0xe034;
constexpr char16_t kArrowDown = 0xe5cf;

// One line of the flattened list. A header has `header` set, a count and no entry; a card has an
// entry, which is not owned, and repeats its group's key. Code must test `header` before touching
// `entry`, because it is null on headers.
struct ListRow {
    bool header = false;
    QString key;
    int count = 0;
    bool folded = false;
    const SubscriptionWithDetails* entry = nullptr;
};

// The card inside its row: 16 px in from each side, with the gap to the next card cut off the
// bottom. In a row 400 px wide starting at 0, the card covers x 16 to 383.
QRect cardRectOf(const QRect& cell) { return cell.adjusted(16, 0, -16, -SubscriptionListView::kCardGap); }

// Shared by painting, clicks, tooltips and cursor, so the spot that reacts is the spot that is
// drawn. For that same 400 px row the button starts at 383 - 12 - 36 = 335, or at 16 + 12 = 28
// when right to left.
QRect buttonIn(const QRect& cell, Qt::LayoutDirection direction)
{
    const QRect card = cardRectOf(cell);
    const int x = direction == Qt::RightToLeft ? card.left() + 12 : card.right() - 12 - 36;
    return QRect(x, card.center().y() - 18, 36, 36);
}

// English month names in either language of the view, matching the fixed "Next:" beside them.
QString dateText(const QDateTime& d) { return QLocale(QLocale::English).toString(d, QStringLiteral("MMM dd, yyyy")); }

}  // namespace

// Flat model whose rows the view and delegate read directly; data() supplies just the plain text
// of a row, and painting does not go through it.
class SubscriptionListView::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Rows have no children, so a valid parent has to report zero.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        const ListRow& row = rows[size_t(index.row())];
        return row.header ? row.key : row.entry->customer.name;
    }
    // The swap has to happen between the begin and end calls: they tell the view to drop the
    // indexes and layout it keeps for the old rows.
    void reset(std::vector<ListRow> list)
    {
        beginResetModel();
        rows = std::move(list);
        endResetModel();
    }
    // Starts at `row` itself, so a header is its own answer. An ungrouped list has no headers and
    // gives -1.
    int headerAbove(int row) const
    {
        for (int r = row; r >= 0; --r)
            if (rows[size_t(r)].header) return r;
        return -1;
    }
    std::vector<ListRow> rows;
    std::optional<qint64> selected;
    bool english = true;
};

class SubscriptionListView::Delegate : public QStyledItemDelegate {
public:
    Delegate(SubscriptionListView* view, Model* model) : QStyledItemDelegate(view), view_(view), model_(model) {}

    // The width of 100 is nominal, since the list stretches its rows to the viewport. The height
    // of a card row includes the gap that cardRectOf takes off again.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const ListRow& row = model_->rows[size_t(index.row())];
        if (row.header) return {100, kHeaderHeight};
        return {100, kCardHeight + kCardGap};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ListRow& row = model_->rows[size_t(index.row())];
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (row.header)
            paintHeader(p, option.rect, row);
        else
            paintCard(p, option.rect, *row.entry);
        p->restore();
    }

    // Takes a bare rectangle and row because it has two callers: paint() for headers in the list
    // and the view's paintEvent for the pinned copy.
    void paintHeader(QPainter* p, const QRect& cell, const ListRow& row) const
    {
        const auto& theme = AppTheme::current();
        const QRect bar = cell.adjusted(16, 6, -16, 0);
        QColor tint = theme.scheme.primary;
        tint.setAlpha(24);
        QPainterPath path;
        path.addRoundedRect(bar, 8, 8);
        // An opaque layer goes under the translucent tint, so cards scrolling beneath the pinned
        // copy do not show through the bar.
        p->fillPath(path, theme.pageBackground);
        p->fillPath(path, tint);
        const bool rtl = view_->layoutDirection() == Qt::RightToLeft;
        const QRect inner = bar.adjusted(12, 8, -12, -8);
        const QRect arrowBox(rtl ? inner.right() - 20 : inner.left(), inner.center().y() - 10, 20, 20);
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // Turns the arrow about its own centre: the origin moves there, rotates and moves back.
        // The save and restore around it keep the title from being turned as well.
        p->translate(QRectF(arrowBox).center());
        p->rotate(view_->arrowTurn(row.key));
        p->translate(-QRectF(arrowBox).center());
        p->drawPixmap(arrowBox, MaterialIcons::pixmap(kArrowDown, theme.scheme.primary, 20));
        p->restore();
        QFont title = view_->font();
        title.setPixelSize(14);
        title.setWeight(QFont::DemiBold);
        p->setFont(title);
        const QString count = QStringLiteral("(%1)").arg(row.count);
        QFont countFont = title;
        countFont.setWeight(QFont::Normal);
        // Measured before the title, so a long key is elided to leave room for its count; the 8 px
        // are the gap between them.
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count) + 8;
        // The 28 px are the 20 px arrow and an 8 px gap. With 300 px inside the bar and a
        // countWidth of 30, the key gets 300 - 28 - 30 = 242 px.
        QRect text = inner.adjusted(rtl ? countWidth : 28, 0, rtl ? -28 : -countWidth, 0);
        p->setPen(view_->palette().color(QPalette::Text));
        const QString key = QFontMetrics(title).elidedText(row.key, Qt::ElideRight, text.width());
        const int keyWidth = QFontMetrics(title).horizontalAdvance(key);
        p->drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, textInLine(key, rtl));
        p->setFont(countFont);
        p->setPen(theme.colors.textSecondary);
        // Placed by the width of the elided key, so the count follows the text directly instead of
        // sitting at the far end of the bar.
        const QRect countBox = rtl ? QRect(text.right() - keyWidth - countWidth, inner.top(), countWidth, inner.height())
                                   : QRect(text.left() + keyWidth + 8, inner.top(), countWidth, inner.height());
        p->drawText(countBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, count);
    }

    // `room` is both input and output: each badge takes the near end and shrinks it by its own
    // width and a 6 px gap, so successive calls line up outward from the name. The painter's font
    // and pen are left changed.
    void paintBadge(QPainter* p, QRect& room, const QString& text, const QColor& fg, const QColor& bg, bool rtl) const
    {
        QFont font = view_->font();
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        p->setFont(font);
        const int w = QFontMetrics(font).horizontalAdvance(text) + 12;
        const QRect box(rtl ? room.right() - w : room.left(), room.center().y() - 9, w, 18);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        p->fillPath(path, bg);
        // The tints are light: the badge's text keeps its hue at a shade that reads on them.
        p->setPen(readableTone(fg, toneOver(bg, view_->palette().color(QPalette::Base))));
        p->drawText(box, Qt::AlignCenter, text);
        if (rtl)
            room.setRight(box.left() - 6);
        else
            room.setLeft(box.right() + 6);
    }

    // Lays a card out from its edges inward: avatar at the reading start, action button at the far
    // end, and two lines of text in what remains. Each position has a mirrored form for right to
    // left.
    void paintCard(QPainter* p, const QRect& cell, const SubscriptionWithDetails& d) const
    {
        const auto& theme = AppTheme::current();
        const auto& colors = theme.colors;
        const Subscription& s = d.subscription;
        const bool rtl = view_->layoutDirection() == Qt::RightToLeft;
        const QRect card = cardRectOf(cell);
        // Selection is an id kept in the model, not Qt's own selection, which the constructor
        // turns off. It therefore survives a rebuild of the rows.
        const bool selected = model_->selected && *model_->selected == s.id;
        QPainterPath shape;
        // A pen is centred on its path; the half pixel inset puts a 1 px border on whole pixels,
        // where antialiasing would otherwise smear it over two.
        shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QColor border = theme.scheme.primary;
        border.setAlphaF(0.5);
        QColor fill = theme.scheme.primary;
        fill.setAlpha(18);
        p->fillPath(shape, theme.cardColor);
        if (selected) p->fillPath(shape, fill);
        p->setPen(QPen(selected ? border : colors.border, selected ? 1.5 : 1.0));
        p->drawPath(shape);

        const QRect inner = card.adjusted(12, 10, -12, -10);
        const QRect avatar(rtl ? inner.right() - 40 : inner.left(), inner.center().y() - 20, 40, 40);
        paintAvatar(p, avatar, d);
        const QRect button = buttonIn(cell, view_->layoutDirection());
        paintButton(p, button, s.isActive);
        // In a 400 px row, left to right, the avatar ends at x 67 and the button starts at 335, so
        // the text starts at 79 and is 335 - 12 - 67 - 12 = 244 px wide.
        QRect text = rtl ? QRect(button.right() + 12, inner.top(), avatar.left() - 12 - button.right() - 12, inner.height())
                         : QRect(avatar.right() + 12, inner.top(), button.left() - 12 - avatar.right() - 12, inner.height());
        QRect line1(text.left(), text.top() + 2, text.width(), 24);
        QFont name = view_->font();
        name.setPixelSize(14);
        name.setWeight(QFont::DemiBold);
        QString title = d.customer.name;
        if (d.student) title += QStringLiteral(" • ") + RecurringPageFilters::studentName(d);
        // Badges first, from the far end of the name's room.
        const bool due = s.isDueForInvoicing();
        QFont badgeFont = name;
        badgeFont.setPixelSize(10);
        const QString status = s.isActive ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
        // The 18 px are paintBadge's 12 px of padding plus its 6 px gap. Font and texts here must
        // match those painted below, or the space reserved is wrong.
        int badges = QFontMetrics(badgeFont).horizontalAdvance(status) + 18;
        if (due) badges += QFontMetrics(badgeFont).horizontalAdvance(QStringLiteral("DUE NOW")) + 18;
        p->setFont(name);
        p->setPen(view_->palette().color(QPalette::Text));
        // The floor of 20 keeps the width positive on a very narrow card. With 244 px of line and
        // 120 px of badges, the name is elided to 124 px.
        const QString shown = QFontMetrics(name).elidedText(title, Qt::ElideRight, std::max(20, line1.width() - badges));
        const int nameWidth = QFontMetrics(name).horizontalAdvance(shown);
        // A stored name in its own direction: right to left, a Latin name
        // opening with a sign ("<", "(", "+") showed that sign at its far end.
        p->drawText(line1, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                    textInLine(shown, rtl));
        // What is left of the line starts 8 px past the name as shown, so badges sit next to a
        // short name rather than at the card's far end.
        QRect room = rtl ? line1.adjusted(0, 0, -(nameWidth + 8), 0) : line1.adjusted(nameWidth + 8, 0, 0, 0);
        paintBadge(p, room, status, s.isActive ? colors.success : colors.textSecondary,
                   s.isActive ? colors.successBackground : colors.surfaceVariant, rtl);
        if (due) paintBadge(p, room, QStringLiteral("DUE NOW"), colors.warningDark, colors.warningBackground, rtl);

        // paintBadge left its own font and pen on the painter, so both are set anew for the second
        // line.
        QFont second = view_->font();
        second.setPixelSize(12);
        p->setFont(second);
        p->setPen(colors.textSecondary);
        QString detail = d.product.name;
        if (s.nextInvoiceDate) detail += QStringLiteral(" • Next: ") + dateText(*s.nextInvoiceDate);
        const QRect line2(text.left(), line1.bottom() + 4, text.width(), 20);
        p->drawText(line2, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                    textInLine(QFontMetrics(second).elidedText(detail, Qt::ElideRight, line2.width()), rtl));
    }

    void paintAvatar(QPainter* p, const QRect& box, const SubscriptionWithDetails& d) const
    {
        const auto& theme = AppTheme::current();
        QPainterPath circle;
        circle.addEllipse(box);
        QPixmap image;
        // Missing, empty or undecodable image data all leave the pixmap null and lead to the
        // tinted circle with a glyph.
        if (d.customer.image && !d.customer.image->isEmpty()) image.loadFromData(*d.customer.image);
        if (!image.isNull()) {
            // The circular clip has to end with the picture, or the rest of the card would be cut
            // to it.
            p->save();
            p->setClipPath(circle);
            p->drawPixmap(box, image.scaled(box.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            p->restore();
            return;
        }
        QColor tint = theme.scheme.primary;
        tint.setAlpha(30);
        p->fillPath(circle, tint);
        const bool active = d.subscription.isActive;
        p->drawPixmap(box.adjusted(10, 10, -10, -10),
                      MaterialIcons::pixmap(active ? kRepeat : kCancel,
                                            active ? theme.scheme.primary : theme.colors.textSecondary, 20));
    }

    // Shows what a press will do, not the present state: an active subscription gets the pause
    // glyph in the error colour, an inactive one the play glyph in the success colour.
    void paintButton(QPainter* p, const QRect& box, bool active) const
    {
        const auto& colors = AppTheme::current().colors;
        const QColor tone = active ? colors.error : colors.success;
        QColor fill = tone;
        fill.setAlpha(26);
        QPainterPath circle;
        // Inset by half of the 1.5 px pen, so the ring stays within its box.
        circle.addEllipse(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75));
        p->fillPath(circle, fill);
        p->setPen(QPen(tone, 1.5));
        p->drawPath(circle);
        p->drawPixmap(box.adjusted(9, 9, -9, -9), MaterialIcons::pixmap(active ? kPause : kPlay, tone, 18));
    }

private:
    SubscriptionListView* view_;
    Model* model_;
};

SubscriptionListView::SubscriptionListView(QWidget* parent)
    : QListView(parent), model_(new Model(this)), turn_(new QVariantAnimation(this))
{
    turn_->setDuration(kTurnMs);
    turn_->setStartValue(0.0);
    turn_->setEndValue(1.0);
    // The animation changes no layout; it moves turnStep_ from 0 to 1 and repaints, and arrowTurn
    // derives the angle from it.
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        turnStep_ = value.toDouble();
        viewport()->update();
    });
    // Reached when a turn runs to its end, not when stop() cuts it short. Clearing the key leaves
    // each arrow at its resting angle.
    connect(turn_, &QVariantAnimation::finished, this, [this] {
        turnStep_ = 1;
        turning_.clear();
        viewport()->update();
    });
    setObjectName(QStringLiteral("subscriptionList"));
    delegate_ = new Delegate(this, model_);
    setModel(model_);
    setItemDelegate(delegate_);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive just while a button is held, and viewportEvent could not
    // update the cursor on hover.
    setMouseTracking(true);
    // Headers and cards differ in height, so the view must ask for the size of each row instead of
    // reusing the first.
    setUniformItemSizes(false);
    setViewportMargins(0, 8, 0, 8);
    viewport()->setAttribute(Qt::WA_Hover);
    verticalScrollBar()->setSingleStep(24);
}

SubscriptionListView::~SubscriptionListView() = default;

void SubscriptionListView::setGroups(std::vector<SubscriptionGroup> groups, bool grouped,
                                     const QSet<QString>& collapsed, std::optional<qint64> selectedId, bool english)
{
    // One header tapped under the same grouping: its arrow turns.
    if (grouped && grouped_) {
        // Keys found in one set but not the other. From {A} to {A, B} this is {B}, a single tap,
        // and B's arrow turns; if several groups fold at once, no new turn starts.
        const QSet<QString> changed = (collapsed - collapsed_) + (collapsed_ - collapsed);
        if (changed.size() == 1) {
            // start() does nothing on a running animation, so an unfinished turn is stopped first
            // and the new one begins at 0.
            turn_->stop();
            turning_ = *changed.begin();
            turnStep_ = 0;
            turn_->start();
        }
    }
    // Replaced after the comparison above, which needs the previous state; from here on arrowTurn
    // sees the new one.
    collapsed_ = collapsed;
    grouped_ = grouped;
    std::vector<ListRow> rows;
    for (const auto& group : groups) {
        // Folding counts just in a grouped list: ungrouped, no header would be there to open the
        // group again. A folded group still adds its header, with the full number of entries.
        const bool folded = grouped && collapsed.contains(group.key);
        if (grouped) rows.push_back({true, group.key, int(group.entries.size()), folded, nullptr});
        if (folded) continue;
        for (const auto* entry : group.entries) rows.push_back({false, group.key, 0, false, entry});
    }
    model_->selected = selectedId;
    model_->english = english;
    // The reset discards the view's layout, so the position is read before it and put back at the
    // end. The scroll bar clamps a value beyond its range if the list has become shorter.
    const int scroll = verticalScrollBar()->value();
    model_->reset(std::move(rows));
    // No top margin when grouped, so the pinned header sits flush with the view's upper edge.
    setViewportMargins(0, grouped ? 0 : 8, 0, grouped ? 16 : 8);
    // A grouped list always scrolls, so its pinned header has room to move.
    setVerticalScrollBarPolicy(grouped ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setValue(scroll);
}

// Angle in degrees: 0 when open, a quarter turn towards the reading start when folded. collapsed_
// already holds the new state, so a turning arrow starts from the opposite angle. Left to right, a
// group just folded goes from 0 to -90 and stands at -45 when turnStep_ is 0.5.
double SubscriptionListView::arrowTurn(const QString& key) const
{
    const double folded = layoutDirection() == Qt::RightToLeft ? 90 : -90;
    const double target = collapsed_.contains(key) ? folded : 0;
    if (key != turning_ || turnStep_ >= 1) return target;
    const double from = target == 0 ? folded : 0;
    return from + (target - from) * turnStep_;
}

int SubscriptionListView::rowCountShown() const { return int(model_->rows.size()); }

// Gives -1 for an unknown id and also for a subscription in a folded group, which has no row.
int SubscriptionListView::rowOfSubscription(qint64 id) const
{
    for (size_t i = 0; i < model_->rows.size(); ++i)
        if (!model_->rows[i].header && model_->rows[i].entry->subscription.id == id) return int(i);
    return -1;
}

int SubscriptionListView::rowOfGroup(const QString& key) const
{
    for (size_t i = 0; i < model_->rows.size(); ++i)
        if (model_->rows[i].header && model_->rows[i].key == key) return int(i);
    return -1;
}

// In viewport coordinates, so it moves with scrolling. It does not check the row's kind; callers
// have to rule out headers.
QRect SubscriptionListView::actionButtonRect(int row) const
{
    return buttonIn(visualRect(model_->index(row, 0)), layoutDirection());
}

QString SubscriptionListView::actionTooltip(int row) const
{
    // Headers have no action. Their empty text makes QToolTip::showText hide the tip instead of
    // showing one.
    if (row < 0 || row >= rowCountShown() || model_->rows[size_t(row)].header) return {};
    const bool active = model_->rows[size_t(row)].entry->subscription.isActive;
    if (model_->english) return active ? QStringLiteral("Deactivate") : QStringLiteral("Reactivate");
    return active ? QStringLiteral("إلغاء التنشيط") : QStringLiteral("إعادة التنشيط");
}

// The header whose group fills the top of the view, or -1 if no copy is needed. A header at top 0
// or lower is fully in view and serves itself; at -5 it is partly gone and gets pinned.
int SubscriptionListView::pinnedHeaderRow() const
{
    const QModelIndex top = indexAt(QPoint(20, 1));
    if (!top.isValid()) return -1;
    const int header = model_->headerAbove(top.row());
    if (header < 0) return -1;
    return visualRect(model_->index(header, 0)).top() >= 0 ? -1 : header;
}

void SubscriptionListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    const int header = pinnedHeaderRow();
    if (header < 0) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // The next group's header pushes the pinned one away.
    int offset = 0;
    // The nearest following header is the one that matters, hence the break. With its top at 10,
    // the offset is 10 - kHeaderHeight, so the lowest 10 px of the pinned copy remain in view.
    for (int r = header + 1; r < rowCountShown(); ++r) {
        if (!model_->rows[size_t(r)].header) continue;
        const int top = visualRect(model_->index(r, 0)).top();
        if (top < kHeaderHeight) offset = top - kHeaderHeight;
        break;
    }
    const QRect rect(0, offset, viewport()->width(), kHeaderHeight);
    // Covers the whole strip, as paintHeader leaves 16 px at the sides and 6 px on top unpainted,
    // where cards would show.
    painter.fillRect(rect, palette().color(QPalette::Base));
    delegate_->paintHeader(&painter, rect, model_->rows[size_t(header)]);
}

void SubscriptionListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const int pinned = pinnedHeaderRow();
    // Tested before indexAt, which knows nothing of the painted copy and would report the card
    // hidden beneath it.
    if (pinned >= 0 && at.y() < kHeaderHeight) {
        emit groupTapped(model_->rows[size_t(pinned)].key);
        return;
    }
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return QListView::mouseReleaseEvent(event);
    const ListRow& row = model_->rows[size_t(index.row())];
    // The button lies inside the card, so it is tested first; otherwise pressing it would open the
    // subscription. The margins and the gap between cards belong to neither and do nothing.
    if (row.header) {
        emit groupTapped(row.key);
    } else if (actionButtonRect(index.row()).contains(at)) {
        emit toggleRequested(row.entry->subscription.id);
    } else if (cardRectOf(visualRect(index)).contains(at)) {
        emit subscriptionTapped(row.entry->subscription.id);
    }
}

bool SubscriptionListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && actionButtonRect(index.row()).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), actionTooltip(index.row()), viewport());
            return true;
        }
        // Moving off a button removes its tip; returning true ends the event here, without the
        // item view's own tooltip handling.
        QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        const QModelIndex index = indexAt(move->position().toPoint());
        // The hand appears over the places that react to a click other than the card's body: an
        // action button, a header in the list and the pinned copy.
        const bool pointing = (index.isValid() && !model_->rows[size_t(index.row())].header &&
                               actionButtonRect(index.row()).contains(move->position().toPoint())) ||
                              (index.isValid() && model_->rows[size_t(index.row())].header) ||
                              (pinnedHeaderRow() >= 0 && move->position().y() < kHeaderHeight);
        viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Mouse moves are passed on as well, so the base class keeps its own hover handling.
    return QListView::viewportEvent(event);
}

}  // namespace orvo

#include "moc_subscription_list_view.cpp"
