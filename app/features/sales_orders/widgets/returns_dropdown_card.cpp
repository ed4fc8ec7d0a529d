/*
 * Draws a card that opens a popup list of the return kinds in kEntries. A mouse release toggles
 * the list; a click on a row closes it and emits selected(type). The card does not change its own
 * choice then: selectedType_ changes only through setSelectedType, which also renews the
 * accessible name, size and picture. Both widgets are painted by hand and mirrored for
 * right-to-left, so the widths in sizeHint and the steps in paintEvent have to be kept in
 * agreement.
 */
#include "app/features/sales_orders/widgets/returns_dropdown_card.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// The accent while no return kind is chosen, written as 0xAARRGGBB with full opacity.
constexpr quint32 kReturnsColor = 0xFFE57373;

// Holds both languages, so the label is picked when it is needed rather than fixed at start-up.
struct ReturnEntry {
    OrderType type;
    const char* english;
    const char* arabic;
    char16_t icon;
    quint32 color;
};

// The order here is the order of the rows. ReturnsDropdownCard::isActive names the same types
// itself, so a new entry needs adding there as well.
const ReturnEntry kEntries[] = {
    {OrderType::salesReturn, "Sales Returns", "مرتجعات المبيعات", 0xe860, 0xFFE57373},
    {OrderType::creditNote, "Credit Notes", "إشعارات دائنة", 0xef6e, 0xFF009688},
};

// Asked again at each use, so painted labels follow a change of language.
bool english()
{
    return AppLocalizations::of().localeName() == QLatin1String("en");
}

QString labelOf(const ReturnEntry& entry)
{
    return english() ? QString::fromUtf8(entry.english) : QString::fromUtf8(entry.arabic);
}

QString caption()
{
    return english() ? QStringLiteral("Returns") : QStringLiteral("مرتجعات");
}

// One row of the list, from the reading edge: the chosen row's 4 x 20 marker,
// the entry's icon on a tile, a gap of 10 and the label. The icon, its tile
// and the label light up in the entry's colour while chosen or under the pointer.
class ReturnsDropdownRow final : public QPushButton {
public:
    // `ink` and `quiet` are the card's text and border colours: the program's
    // sheet gives buttons a filled button's colours.
    ReturnsDropdownRow(const ReturnEntry& entry, bool chosen, const QPalette& card, QWidget* parent)
        : QPushButton(labelOf(entry), parent), icon_(entry.icon), color_(QColor::fromRgba(entry.color)),
          ink_(card.color(QPalette::Text)), quiet_(card.color(QPalette::Mid))
    {
        // Brings the HoverEnter and HoverLeave events that event() turns into repaints.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        // The checked state only carries "this is the current choice" to paintEvent.
        setCheckable(true);
        setChecked(chosen);
        // Set on the widget itself, so sizeHint and paintEvent measure the label with the same
        // font.
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(chosen ? QFont::DemiBold : QFont::Medium);
        setFont(font);
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // A label 80 pixels wide gives 12 + 24 + 10 + 80 + 12 = 138 by 44.
        return {kPadding + kTile + kGap + fontMetrics().horizontalAdvance(text()) + kPadding, 10 + kTile + 10};
    }
    // Leaves out the label, which paintEvent shortens with an ellipsis when the row is narrower
    // than its hint.
    [[nodiscard]] QSize minimumSizeHint() const override { return {kPadding + kTile + kPadding, 10 + kTile + 10}; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QPushButton::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const bool hovered = underMouse();
        const bool lit = isChecked() || hovered;
        // The theme's secondary ink: a fixed light-theme grey read 3.4:1 on the dark surface.
        const QColor grey = AppTheme::current().colors.textSecondary;
        // Mirrored in a right-to-left list: x counts from the reading edge.
        const auto at = [&](int x, int w) { return rtl ? width() - x - w : x; };
        if (hovered) {
            QColor wash = color_;
            wash.setAlphaF(0.05);
            p.setPen(Qt::NoPen);
            p.setBrush(wash);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        if (isChecked()) p.fillRect(QRect(at(0, 4), (height() - 20) / 2, 4, 20), color_);
        const QRect tile(at(kPadding, kTile), (height() - kTile) / 2, kTile, kTile);
        QColor tileColor = lit ? color_ : quiet_;
        tileColor.setAlphaF(lit ? 0.1 : 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(tileColor);
        p.drawRoundedRect(tile, 6, 6);
        // The centre of a 24-pixel QRect is at offset 11, so the 14-pixel icon starts at 5 and
        // leaves 5 on each side. The pixmap is made for the screen's pixel ratio to stay sharp.
        p.drawPixmap(QRect(tile.center() - QPoint(6, 6), QSize(14, 14)),
                     MaterialIcons::pixmap(icon_, lit ? color_ : grey, 14, devicePixelRatioF()));
        const int textStart = kPadding + kTile + kGap;
        // Clamped at 0, so a very narrow row does not get a negative text rectangle. A row 190
        // wide leaves 190 - 46 - 12 = 132.
        const int textWidth = std::max(0, width() - textStart - kPadding);
        p.setFont(font());
        p.setPen(lit ? ink_ : grey);
        p.drawText(QRect(at(textStart, textWidth), 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeading,
                   fontMetrics().elidedText(text(), Qt::ElideRight, textWidth));
    }

private:
    static constexpr int kPadding = 12;
    static constexpr int kTile = 24;
    static constexpr int kGap = 10;
    char16_t icon_;
    QColor color_;
    QColor ink_;
    QColor quiet_;
};

}  // namespace

ReturnsDropdownCard::ReturnsDropdownCard(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setToolTip(QString());
    nameForAssistiveTools();
}

// Read as the card shows it: "Returns", or the return kind chosen.
void ReturnsDropdownCard::nameForAssistiveTools()
{
    // Reads selectedType_, so callers must store a new choice before calling this.
    const QString chosen = selectedItemName();
    setAccessibleName(chosen.isEmpty() ? caption() : chosen);
}

void ReturnsDropdownCard::changeEvent(QEvent* event)
{
    // The accessible name is stored text and has to be set again, while the painted labels are
    // looked up at each paint.
    if (event->type() == QEvent::LanguageChange) nameForAssistiveTools();
    QWidget::changeEvent(event);
}

// An empty optional clears the choice. The size is announced again because the chosen kind's name
// is part of the card's width.
void ReturnsDropdownCard::setSelectedType(std::optional<OrderType> type)
{
    selectedType_ = type;
    nameForAssistiveTools();
    updateGeometry();
    update();
}

void ReturnsDropdownCard::setCompact(bool compact)
{
    compact_ = compact;
    // The compact card paints no caption, so the tooltip carries it instead.
    setToolTip(compact ? caption() : QString());
    updateGeometry();
    update();
}

// False for an empty optional and for a document type that is not a return kind of this list; such
// a type leaves the card looking unchosen.
bool ReturnsDropdownCard::isActive() const
{
    return selectedType_ == OrderType::salesReturn || selectedType_ == OrderType::creditNote;
}

QString ReturnsDropdownCard::selectedItemName() const
{
    for (const ReturnEntry& entry : kEntries) {
        if (selectedType_ == entry.type) return labelOf(entry);
    }
    return {};
}

QColor ReturnsDropdownCard::accent() const
{
    // isActive() already implies a value; the second test keeps the dereference plainly guarded.
    if (isActive() && selectedType_) return QColor::fromRgba(orderTypeColor(*selectedType_));
    return QColor::fromRgba(kReturnsColor);
}

QSize ReturnsDropdownCard::sizeHint() const
{
    if (compact_) return {58, 40};
    QFont font = this->font();
    font.setPixelSize(13);
    // Margins of 10 each side, tile, gap, caption, gap and arrow: a 50-pixel caption gives 20 + 24
    // + 8 + 50 + 8 + 16 = 126. An 80-pixel chosen name adds 11 + 80 + 8, for 225.
    int width = 20 + 24 + 8 + QFontMetrics(font).horizontalAdvance(caption()) + 8 + 16;
    if (isActive()) width += 11 + QFontMetrics(font).horizontalAdvance(selectedItemName()) + 8;
    return {width, 40};
}

void ReturnsDropdownCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool open = dropdown_ && dropdown_->isVisible();
    // Two levels of highlight: a chosen or open card gets the base fill and a stronger border,
    // while hovering only lights the colours.
    const bool emphasised = isActive() || open;
    const bool lit = emphasised || hovered_;
    const QColor color = accent();
    const QColor grey = AppTheme::current().colors.textSecondary;
    QColor fill = emphasised ? palette().color(QPalette::Base) : palette().color(QPalette::AlternateBase);
    QColor border = emphasised ? color : (hovered_ ? color : palette().color(QPalette::Mid));
    border.setAlphaF(emphasised ? 0.5 : (hovered_ ? 0.3 : 1.0));
    // Inset by 1 so that the border, at most 1.5 wide and centred on this line, is not cut at the
    // widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(border, emphasised ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 10, 10);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // x is the distance used so far from the reading edge. box() hands out the next strip of width
    // w and moves x on, so the order of the calls is the layout. In a card 126 wide, the tile at x
    // = 10 lands at 10, or at 126 - 10 - 24 = 92 when mirrored.
    int x = compact_ ? 8 : 10;
    const auto box = [&](int w) {
        const QRect r(rtl ? width() - x - w : x, 0, w, height());
        x += w;
        return r;
    };
    if (isActive() && !compact_) {
        const QRect bar = box(3);
        p.fillRect(QRect(bar.left(), height() / 2 - 8, 3, 16), color);
        x += 6;
    }
    // At the hinted height of 40, taking 8 off top and bottom leaves a 24 by 24 square.
    const QRect tile = box(24).adjusted(0, 8, 0, -8);
    QColor tileColor = lit ? color : palette().color(QPalette::Mid);
    tileColor.setAlphaF(lit ? 0.1 : 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(tileColor);
    p.drawRoundedRect(tile, 6, 6);
    p.drawPixmap(QRect(tile.center() - QPoint(6, 6), QSize(14, 14)),
                 MaterialIcons::pixmap(0xe860, lit ? color : grey, 14, devicePixelRatioF()));
    if (!compact_) {
        x += 8;
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(isActive() ? QFont::DemiBold : QFont::Medium);
        p.setFont(font);
        p.setPen(lit ? palette().color(QPalette::Text) : grey);
        const QString text = caption();
        // The strip is 2 wider than the measured text, to keep the last glyph from being cut;
        // sizeHint covers this in its gap of 8 before the arrow.
        p.drawText(box(QFontMetrics(font).horizontalAdvance(text) + 2), Qt::AlignVCenter | Qt::AlignLeading, text);
        const QString name = isActive() ? selectedItemName() : QString();
        // A chosen kind follows the caption as a small dot and its name.
        if (!name.isEmpty()) {
            x += 4;
            QColor dot = color;
            dot.setAlphaF(0.5);
            const QRect d = box(4);
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(QRect(d.left(), height() / 2 - 2, 4, 4));
            x += 4;
            font.setWeight(QFont::Normal);
            p.setFont(font);
            p.setPen(grey);
            p.drawText(box(QFontMetrics(font).horizontalAdvance(name) + 2), Qt::AlignVCenter | Qt::AlignLeading, name);
        }
        x += 6;
    } else {
        // Compact adds up to 8 + 24 + 2 + 16 = 50, which leaves 8 at the far edge of the 58 in
        // sizeHint.
        x += 2;
    }
    const QRect arrow = box(16);
    QTransform turn;
    const QPixmap pixmap = MaterialIcons::pixmap(0xe5cf, lit ? color : grey, 16, devicePixelRatioF());
    // The arrow is turned upside down while the list is open, so opening and closing must both ask
    // for a repaint.
    p.drawPixmap(QRect(arrow.left(), height() / 2 - 8, 16, 16),
                 open ? pixmap.transformed(turn.rotate(180)) : pixmap);
}

void ReturnsDropdownCard::mouseReleaseEvent(QMouseEvent*)
{
    if (dropdown_ && dropdown_->isVisible()) closeDropdown();
    else openDropdown();
}

void ReturnsDropdownCard::enterEvent(QEnterEvent*)
{
    // Kept as a flag because paintEvent needs the hover apart from the open and chosen states.
    hovered_ = true;
    update();
}

void ReturnsDropdownCard::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void ReturnsDropdownCard::openDropdown()
{
    // Drops an earlier list first, so dropdown_ never loses track of one that is still showing.
    closeDropdown();
    // As a popup, the list also closes on a click outside it, without passing through
    // closeDropdown.
    auto* list = new QFrame(this, Qt::Popup);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setObjectName(QStringLiteral("returnsDropdown"));
    list->setFixedWidth(200);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A popup is a window of its own and does not inherit the card's direction.
    list->setLayoutDirection(layoutDirection());
    // The rows draw themselves on the list's surface, not as the program's filled buttons.
    list->setStyleSheet(QStringLiteral("#returnsDropdown{background:palette(base);border:1px solid rgba(229,115,115,51);"
                                       "border-radius:10px;}"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    for (const ReturnEntry& entry : kEntries) {
        auto* row = new ReturnsDropdownRow(entry, selectedType_ == entry.type, palette(), list);
        const OrderType type = entry.type;
        // The list is closed before the signal goes out, so a slot finds the card already shut.
        // Delete-on-close defers the deletion to the event loop, so the row outlives its own click
        // handler.
        connect(row, &QPushButton::clicked, this, [this, type] {
            closeDropdown();
            emit selected(type);
        });
        column->addWidget(row);
    }
    // Covers a list closed from outside: once it is gone the card repaints with its arrow down and
    // the emphasis removed.
    connect(list, &QObject::destroyed, this, [this] { update(); });
    dropdown_ = list;
    list->adjustSize();
    // Sits just under the 40-pixel card, aligned to the reading edge. Mirrored, a card 126 wide
    // puts the 200-wide list at -74, so their right edges meet.
    const QPoint at = mapToGlobal(QPoint(rtl ? width() - list->width() : 0, 40));
    list->move(at);
    list->show();
    update();
}

void ReturnsDropdownCard::closeDropdown()
{
    if (dropdown_) dropdown_->close();
    // Cleared at once, because the frame itself is deleted later and paintEvent must already see
    // the card as closed. With no list open, this is just a repaint.
    dropdown_ = nullptr;
    update();
}

}  // namespace orvo

#include "moc_returns_dropdown_card.cpp"
