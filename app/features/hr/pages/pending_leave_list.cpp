/*
 * Paints leave requests as cards in a list view and turns clicks, keys and assistive presses into
 * two signals that carry the row. setCards fills the model, and both the delegate and the list
 * read the cards straight from it, not through item roles. One geometry type lays a card out;
 * painting, mouse hits and button rectangles build it afresh from the card, fonts and direction,
 * so what is drawn and what can be pressed agree. A row number holds until the next setCards,
 * while the request id carries the current card across it.
 */
#include "app/features/hr/pages/pending_leave_list.h"

#include "app/theme/app_theme.h"
#include "app/features/hr/pages/hr_page_words.h"
#include "app/features/hr/widgets/employee_avatar.h"

#include <QAbstractListModel>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

namespace orvo {

namespace {

constexpr int kCardGap = 4;  // above and below each card
constexpr int kCardPad = 12;
constexpr int kCardAvatar = 36;
constexpr int kCardLine = 18;
constexpr int kCardButtonHeight = 30;
constexpr int kTopBlock = 3 * kCardLine;  // name and two lines of detail, beside the avatar
// The card's fixed words in the language shown.
struct CardWords {
    QString pending, reject, approve, othersDecide, yoursToDecide, requestOf;
    // Built anew at each use and not kept, so the words follow whatever language HrPageWords gives
    // at that moment.
    static CardWords now()
    {
        const HrPageWords w;
        return {w("Pending", "معلق"), w("Reject", "رفض"), w("Approve", "موافقة"),
                w("Waiting for a manager's decision", "بانتظار قرار المدير"), w("For you to decide", "بانتظار قرارك"),
                w("Leave request from %1", "طلب إجازة من %1")};
    }
    [[nodiscard]] QString othersFor(const PendingLeaveCard& card) const
    {
        return card.decidedBy.isEmpty() ? othersDecide : card.decidedBy;
    }
};

// The card as a reader hears it: whose, what and when, and who decides.
QString spokenCard(const PendingLeaveCard& card)
{
    // The optional parts are skipped when empty, so no stray commas are read. A card without half
    // days or reason gives "Leave request from <name>: <detail>, Pending, For you to decide".
    const CardWords words = CardWords::now();
    QStringList parts{words.requestOf.arg(card.employeeName) + QStringLiteral(": ") + card.detail};
    if (!card.halfDays.isEmpty()) parts << card.halfDays;
    if (!card.reason.isEmpty()) parts << card.reason;
    parts << words.pending << (card.mayDecide ? words.yoursToDecide : words.othersFor(card));
    return parts.join(QStringLiteral(", "));
}

// Flat list that owns the cards. The delegate and the list cast to this type to reach cards(), so
// placing a proxy model in between would break those casts.
class PendingLeaveModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setCards(std::vector<PendingLeaveCard> cards)
    {
        // The reset tells the view that old indexes are void, which also drops its current index;
        // PendingLeaveList::setCards puts that back.
        beginResetModel();
        cards_ = std::move(cards);
        endResetModel();
    }
    [[nodiscard]] const std::vector<PendingLeaveCard>& cards() const { return cards_; }
    [[nodiscard]] int rowCount(const QModelIndex& parent) const override
    {
        // A valid parent is a card, and cards have no children.
        return parent.isValid() ? 0 : int(cards_.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            const auto& card = cards_[size_t(index.row())];
            return QString(card.employeeName + QLatin1Char('\n') + card.detail);
        }
        if (role == Qt::AccessibleTextRole) return spokenCard(cards_[size_t(index.row())]);
        return {};
    }

private:
    std::vector<PendingLeaveCard> cards_;
};

// Where the parts of a card sit, left to right; mirrored for right to left.
struct PendingCardGeometry {
    QRect card, avatar, name, detail, halfDays, badge, reason, reject, approve;

    // Lays out left to right first and mirrors at the end, so the sums below need to handle one
    // direction only. The half-day and reason rectangles stay null when the card lacks those
    // lines.
    PendingCardGeometry(const QRect& row, const PendingLeaveCard& shown, const QFontMetrics& small,
                        const QFontMetrics& body, Qt::LayoutDirection direction)
    {
        const bool hasReason = !shown.reason.isEmpty();
        card = row.adjusted(0, kCardGap, -1, -kCardGap);
        const QRect inner = card.adjusted(kCardPad, kCardPad, -kCardPad, -kCardPad);
        avatar = QRect(inner.left(), inner.top(), kCardAvatar, kCardAvatar);
        const CardWords words = CardWords::now();
        const int badgeWidth = small.horizontalAdvance(words.pending) + 16;
        // QRect::right() is the last pixel inside, hence the + 1 here and below to end flush with
        // the inner edge. The extra 16 in the width leaves 8 on either side of the word.
        badge = QRect(inner.right() - badgeWidth + 1, inner.top(), badgeWidth, small.height() + 4);
        // An avatar at 12 with width 36 ends on pixel 47, so text starts at 58 and leaves 10 clear
        // pixels.
        const int textLeft = avatar.right() + 11;
        name = QRect(textLeft, inner.top(), badge.left() - 8 - textLeft, kCardLine);
        // Type, dates and days wrap onto a second line in a narrow pane.
        detail = QRect(textLeft, inner.top() + kCardLine, inner.right() - textLeft + 1, 2 * kCardLine);
        // y runs down the card below the fixed top block; each optional line pushes the buttons
        // lower. height() adds up the same steps and must change together with them.
        int y = inner.top() + kTopBlock + 8;
        if (!shown.halfDays.isEmpty()) {
            halfDays = QRect(textLeft, inner.top() + kTopBlock, detail.width(), kCardLine);
            y += kCardLine;
        }
        if (hasReason) {
            reason = QRect(inner.left(), y, inner.width(), 2 * kCardLine);
            y += 2 * kCardLine + 8;
        }
        const int approveWidth = body.horizontalAdvance(words.approve) + 28;
        const int rejectWidth = body.horizontalAdvance(words.reject) + 28;
        approve = QRect(inner.right() - approveWidth + 1, y, approveWidth, kCardButtonHeight);
        reject = QRect(approve.left() - 8 - rejectWidth, y, rejectWidth, kCardButtonHeight);
        // Mirrors about the card's middle: on a card from 0 to 399 the avatar at 12 to 47 moves to
        // 352 to 387, again 12 from the edge. Null rectangles are skipped so they stay null.
        if (direction == Qt::RightToLeft)
            for (QRect* r : {&avatar, &name, &detail, &halfDays, &badge, &reason, &reject, &approve})
                if (!r->isNull()) *r = QRect(card.left() + card.right() - r->right(), r->top(), r->width(), r->height());
    }

    // Plain card: 8 + 24 + 54 + 8 + 30 = 124. Half days add 18 and a reason 44, so a card with
    // both is 186. Text is not measured, which makes the height the same at any width.
    [[nodiscard]] static int height(const PendingLeaveCard& shown)
    {
        return 2 * kCardGap + 2 * kCardPad + kTopBlock + 8 + (shown.halfDays.isEmpty() ? 0 : kCardLine) +
               (shown.reason.isEmpty() ? 0 : 2 * kCardLine + 8) + kCardButtonHeight;
    }
};

QFont pendingBadgeFont(const QFont& font)
{
    QFont f = font;
    // pixelSize() is -1 for a font set in points, so that case shrinks by two points instead, held
    // at 1 because a point size must stay above zero.
    if (f.pixelSize() > 0) f.setPixelSize(11);
    else f.setPointSizeF(std::max(1.0, f.pointSizeF() - 2));
    return f;
}

// Draws the cards and takes their clicks. The buttons are paint, not widgets, so editorEvent
// rebuilds the rectangles paint used and tests the mouse position against them.
class PendingLeaveDelegate : public QStyledItemDelegate {
public:
    explicit PendingLeaveDelegate(PendingLeaveList* list) : QStyledItemDelegate(list), list_(list) {}

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {0, PendingCardGeometry::height(cardAt(index))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& card = cardAt(index);
        const CardWords words = CardWords::now();
        const QFont small = pendingBadgeFont(option.font);
        const PendingCardGeometry g(option.rect, card, QFontMetrics(small), option.fontMetrics, option.direction);
        // Paired with a restore on both ways out, the early return for undecidable cards and the
        // end; the view uses the same painter for the next card.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The card the keyboard is on wears the highlight as its edge.
        const bool keyed = (option.state & QStyle::State_HasFocus) && list_->hasFocus();
        // Greys that read on the card in either theme.
        const bool dark = option.palette.color(QPalette::Base).lightness() < 128;
        const QColor quiet = dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80);
        const QColor edge = dark ? QColor(0x4B, 0x55, 0x63) : QColor(0xE5, 0xE7, 0xEB);
        painter->setPen(keyed ? QPen(option.palette.highlight().color(), 2) : QPen(edge));
        painter->setBrush(option.palette.base());
        // The focus pen is 2 wide and straddles its path, so pulling in by 1 keeps it inside the
        // card.
        painter->drawRoundedRect(QRectF(g.card).adjusted(1, 1, -1, -1), 10, 10);
        painter->drawPixmap(g.avatar, avatar(card.initials, painter->device()->devicePixelRatioF()));

        // Absolute: the painter mirrors a plain right alignment back to the left in a right-to-left view.
        const Qt::Alignment lead = Qt::AlignAbsolute | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment align = Qt::AlignVCenter | lead;
        const int wrapped = int(Qt::AlignTop | lead) | Qt::TextWordWrap;
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        painter->setFont(bold);
        // The theme's title colour: a list's own text colour is the muted one of data rows.
        painter->setPen(AppTheme::current().text.titleMedium.color);
        // Elided to one line, since the name's rectangle stops 8 pixels before the badge.
        painter->drawText(g.name, align, QFontMetrics(bold).elidedText(card.employeeName, Qt::ElideRight, g.name.width()));
        painter->setFont(option.font);
        painter->setPen(quiet);
        // Receives the area the text really took, which places the half-day line below.
        QRect detailUsed;
        painter->drawText(g.detail, wrapped, card.detail, &detailUsed);
        if (!card.halfDays.isEmpty()) {
            // Right under the detail, which may have needed one line of its two.
            QRect half = g.halfDays;
            // One line of detail 15 high, starting 18 down, ends at 32, so the half days move up
            // from 54 to 33. The minimum stops longer detail from pushing them below their
            // reserved place.
            half.moveTop(std::min(half.top(), detailUsed.bottom() + 1));
            painter->drawText(half, align, option.fontMetrics.elidedText(card.halfDays, Qt::ElideRight, half.width()));
        }
        if (!card.reason.isEmpty()) {
            painter->setPen(option.palette.text().color());
            painter->drawText(g.reason, wrapped, card.reason);
        }

        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xFF, 0xED, 0xD5));
        painter->drawRoundedRect(g.badge, 8, 8);
        painter->setFont(small);
        painter->setPen(QColor(0xC2, 0x41, 0x0C));
        painter->drawText(g.badge, Qt::AlignCenter, words.pending);

        painter->setFont(option.font);
        if (!card.mayDecide) {
            painter->setPen(quiet);
            // Takes the button row's place across the card's inner width, so cards with and
            // without buttons share one height.
            const QRect note(g.card.left() + kCardPad, g.approve.top(), g.card.width() - 2 * kCardPad, g.approve.height());
            painter->drawText(note, align | Qt::TextWordWrap, words.othersFor(card));
            painter->restore();
            return;
        }
        painter->setPen(dark ? edge : QColor(0xD1, 0xD5, 0xDB));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset centres a one-pixel outline on whole pixels, which keeps it sharp
        // under antialiasing.
        painter->drawRoundedRect(QRectF(g.reject).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter->setPen(option.palette.text().color());
        painter->drawText(g.reject, Qt::AlignCenter, words.reject);
        painter->setPen(Qt::NoPen);
        // The accent deep enough for its white word.
        painter->setBrush(QColor(0x7C, 0x3A, 0xED));
        painter->drawRoundedRect(g.approve, 6, 6);
        painter->setPen(Qt::white);
        painter->drawText(g.approve, Qt::AlignCenter, words.approve);
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Acts on the release of the left button; other events return false, which leaves them to
        // the view.
        if (event->type() != QEvent::MouseButtonRelease) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const auto& card = cardAt(index);
        if (!card.mayDecide) return false;
        const PendingCardGeometry g(option.rect, card, QFontMetrics(pendingBadgeFont(option.font)), option.fontMetrics,
                                    option.direction);
        // The position and option.rect are both in viewport pixels, so no mapping is needed.
        // Nothing reads card after the signals below, because a slot that calls setCards would
        // free it.
        const QPoint pos = mouse->position().toPoint();
        if (g.approve.contains(pos)) emit list_->approveClicked(index.row());
        else if (g.reject.contains(pos)) emit list_->rejectClicked(index.row());
        else return false;
        return true;
    }

private:
    [[nodiscard]] const PendingLeaveCard& cardAt(const QModelIndex& index) const
    {
        // Needs a valid index from PendingLeaveModel; neither the row nor the model type is
        // checked. The reference lasts until the cards are next replaced.
        return static_cast<const PendingLeaveModel*>(index.model())->cards()[size_t(index.row())];
    }
    // One avatar per initials and pixel ratio: many cards share them.
    [[nodiscard]] const QPixmap& avatar(const QString& initials, qreal dpr) const
    {
        // The ratio is part of the key, as in "AB/2", so moving to a screen with another scale
        // renders a new pixmap and does not stretch the old one. The returned reference is for
        // immediate use: a later insert may move the entries.
        const QString key = initials + QLatin1Char('/') + QString::number(dpr);
        auto it = avatars_.find(key);
        if (it == avatars_.end()) it = avatars_.insert(key, EmployeeAvatar::render({}, initials, kCardAvatar, dpr));
        return *it;
    }

    PendingLeaveList* list_;
    // Mutable because paint is const yet fills the cache on first use.
    mutable QHash<QString, QPixmap> avatars_;
};

}  // namespace

// Repeats the delegate's layout with the list's own font and direction in place of the option's.
// It starts from visualRect, so the answer shifts with scrolling and should be asked for when
// needed, not stored.
QRect PendingLeaveList::buttonRect(int row, bool approve) const
{
    if (row < 0 || row >= int(cards().size()) || !cards()[size_t(row)].mayDecide) return {};
    const QModelIndex index = model()->index(row, 0);
    const PendingCardGeometry g(visualRect(index), cards()[size_t(row)], QFontMetrics(pendingBadgeFont(font())),
                                fontMetrics(), layoutDirection());
    return approve ? g.approve : g.reject;
}

PendingLeaveList::PendingLeaveList(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("pendingLeaveList"));
    setModel(new PendingLeaveModel(this));
    setItemDelegate(new PendingLeaveDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Nothing is ever selected, but the current index still moves with the keys; that index is
    // what the focus edge and Return go by.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    const HrPageWords w;
    setAccessibleName(w("Pending requests", "الطلبات المعلقة"));
    setMouseTracking(true);
    // Card heights differ with their optional lines, so the view has to ask for each size and not
    // reuse the first.
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
}

void PendingLeaveList::setCards(std::vector<PendingLeaveCard> cards)
{
    // A quiet reload (a sync's pull) keeps the request the keys stand on:
    // the reset left no current row, and Return then offered no decision.
    const QModelIndex was = currentIndex();
    // The id has to be read before the model lets go of the old cards. The this-> is needed
    // because the parameter hides cards().
    const QString id = was.isValid() && was.row() < int(this->cards().size()) ? this->cards()[size_t(was.row())].requestId
                                                                              : QString();
    static_cast<PendingLeaveModel*>(model())->setCards(std::move(cards));
    if (id.isEmpty()) return;
    const auto& now = this->cards();
    // Finds the request by id, as its row may have changed: B at row 1 of A, B, C goes to row 2 of
    // D, A, B. If it is gone, no card is current.
    for (size_t row = 0; row < now.size(); ++row)
        if (now[row].requestId == id) return setCurrentIndex(model()->index(int(row), 0));
}

const std::vector<PendingLeaveCard>& PendingLeaveList::cards() const
{
    // The cast holds because the constructor installs this model. The reference is good until the
    // next setCards.
    return static_cast<const PendingLeaveModel*>(model())->cards();
}

QString PendingLeaveList::accessibleCardName(int row) const
{
    return row >= 0 && row < int(cards().size()) ? spokenCard(cards()[size_t(row)]) : QString();
}

QList<AccessibleParts::Part> PendingLeaveList::accessibleRowParts(int row) const
{
    if (row < 0 || row >= int(cards().size()) || !cards()[size_t(row)].mayDecide) return {};
    const CardWords words = CardWords::now();
    // In the order they are read: the way the card shows them, Reject first.
    return {{words.reject, buttonRect(row, false)}, {words.approve, buttonRect(row, true)}};
}

// Index 0 is Reject and 1 is Approve, matching the order accessibleRowParts lists them. A row that
// is out of range or not the user's to decide has no parts, so a press there does nothing.
void PendingLeaveList::pressAccessibleRowPart(int row, int index)
{
    if (accessibleRowParts(row).size() <= index) return;
    if (index == 0) emit rejectClicked(row);
    else emit approveClicked(row);
}

bool PendingLeaveList::offerDecision(int row)
{
    if (row < 0 || row >= int(cards().size()) || !cards()[size_t(row)].mayDecide) return false;
    const CardWords words = CardWords::now();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("leaveDecisionMenu"));
    QAction* approve = menu.addAction(words.approve);
    QAction* reject = menu.addAction(words.reject);
    // Approve starts out active, so pressing Enter again approves without an arrow key.
    menu.setActiveAction(approve);
    const QRect at = buttonRect(row, true);
    // Blocks until the menu closes and gives null when it is dismissed, in which case neither
    // signal goes out. The result is still true, because it reports that a choice was offered.
    QAction* chosen = menu.exec(viewport()->mapToGlobal(at.bottomLeft()));
    if (chosen == approve) emit approveClicked(row);
    else if (chosen == reject) emit rejectClicked(row);
    return true;
}

void PendingLeaveList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Menu:
        if (currentIndex().isValid()) {
            (void)offerDecision(currentIndex().row());
            // Accepted even where no menu opens, so these keys on a current card never reach
            // QListView's own handling. With no current card they fall through to it.
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QListView::keyPressEvent(event);
}

void PendingLeaveList::focusInEvent(QFocusEvent* event)
{
    // Arriving by Tab lands on the first card, so a reader hears one at once.
    if (!currentIndex().isValid() && model()->rowCount() > 0) setCurrentIndex(model()->index(0, 0));
    QListView::focusInEvent(event);
}

// Follows the same conditions as paint, so a line added to the card there belongs here too. The
// badge word comes after the reason, although it is painted at the top.
std::vector<QStringList> PendingLeaveList::cardTexts() const
{
    std::vector<QStringList> texts;
    const CardWords words = CardWords::now();
    for (const auto& card : cards()) {
        QStringList lines{card.employeeName, card.detail};
        if (!card.halfDays.isEmpty()) lines << card.halfDays;
        if (!card.reason.isEmpty()) lines << card.reason;
        lines << words.pending;
        if (card.mayDecide) lines << words.reject << words.approve;
        else lines << words.othersFor(card);
        texts.push_back(lines);
    }
    return texts;
}

}  // namespace orvo

#include "moc_pending_leave_list.cpp"
