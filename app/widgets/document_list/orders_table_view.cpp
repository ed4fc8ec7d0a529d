/*
 * Draws the document table and turns mouse input into two signals, one for a tapped row and one
 * for a chosen menu entry. The view keeps the hovered row and the delegate reads it back while
 * painting, so a whole row lights up together. The menu mark, the tap on it and the menu itself go
 * through entriesOf(), which keeps them in agreement. Documents come from an OrdersProxyModel set
 * directly as the view's model; with another model cells stay blank and menus empty.
 */
#include "app/widgets/document_list/orders_table_view.h"

#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_rules.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace orvo {

namespace {

QColor colorOf(quint32 value, int alphaPercent = 100)
{
    QColor c = QColor::fromRgba(value);
    // Replaces the alpha held in the value: 100 gives 255, 50 gives 127.
    c.setAlpha(alphaPercent * 255 / 100);
    return c;
}

char16_t entryIcon(const QString& value)
{
    static const std::pair<const char*, char16_t> icons[] = {
        {"edit", 0xe3c9}, {"confirm", 0xe86c},        {"cancel", 0xe5c9},          {"print", 0xe8ad},
        {"addPayment", 0xe870}, {"markAsPaid", 0xef63}, {"receiveProducts", 0xe179}, {"viewSalesOrder", 0xe89e}};
    for (const auto& [name, icon] : icons) {
        if (value == QLatin1String(name)) return icon;
    }
    // An unlisted value gets the same glyph as the menu mark in the actions cell, so a new entry
    // still shows an icon.
    return 0xe5d4;
}

// Paints the badge cells, the reference, the menu mark and the dimmed
// cancelled rows.
class OrdersTableDelegate : public QStyledItemDelegate {
public:
    explicit OrdersTableDelegate(OrdersTableView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* proxy = qobject_cast<const OrdersProxyModel*>(index.model());
        const Invoice* invoice = proxy ? proxy->invoiceAt(index.row()) : nullptr;
        // A row without a document, such as a group header, is left unpainted.
        if (!invoice) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool cancelled = OrderCardRules::isCancelled(*invoice);
        // Dark or light is judged from the palette's base colour, so the cells follow the palette
        // they are painted with.
        const bool dark = option.palette.color(QPalette::Base).lightness() < 128;
        const QColor subtle = dark ? option.palette.color(QPalette::AlternateBase) : colorOf(order_colors::subtleBackground);
        // Hover wins over the cancelled tint, which is the same colour at about half strength.
        if (view_->hoveredRow() == index.row()) painter->fillRect(option.rect, subtle);
        else if (cancelled) painter->fillRect(option.rect, QColor(subtle.red(), subtle.green(), subtle.blue(), 128));
        painter->setPen(dark ? option.palette.color(QPalette::Mid) : colorOf(order_colors::borderGrey));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        // Set after the background and the bottom line, so only the cell's content fades;
        // restore() below ends it.
        if (cancelled) painter->setOpacity(0.6);
        const QRect cell = option.rect.adjusted(8, 0, -8, 0);
        const QString text = index.data().toString();
        QFont font = option.font;
        font.setPixelSize(13);
        switch (index.column()) {
        case OrdersProxyModel::TypeColumn: {
            const QColor color = invoice->orderType == OrderType::posOrder && dark ? colorOf(0xFF9E9E9E)
                                                                                   : colorOf(orderTypeColor(invoice->orderType));
            badge(painter, option, cell, text, color, true, dark);
            break;
        }
        case OrdersProxyModel::StatusColumn: {
            const auto status = OrdersTableRules::statusBadge(*invoice);
            badge(painter, option, cell, status.text, colorOf(status.color), false, dark);
            break;
        }
        case OrdersProxyModel::ActionsColumn:
            // Runs at each paint of this cell and asks callbacksOf_ again, so that function should
            // stay cheap.
            if (!view_->entriesOf(index.row()).empty()) {
                const bool hovered = option.state & QStyle::State_MouseOver;  // the button itself
                const QColor mark = colorOf(hovered ? order_colors::secondaryGrey : order_colors::mutedGrey);
                const QPixmap dots = MaterialIcons::pixmap(0xe5d4, mark, 20, painter->device()->devicePixelRatioF());
                painter->drawPixmap(QRect(option.rect.center() - QPoint(9, 9), QSize(20, 20)), dots);
            }
            break;
        default: {
            QColor color = option.palette.color(QPalette::Text);
            if (index.column() == OrdersProxyModel::RefColumn) {
                color = option.palette.color(QPalette::Highlight);
                font.setWeight(QFont::Medium);
            } else if (index.column() == OrdersProxyModel::DateColumn || index.column() == OrdersProxyModel::ItemsColumn) {
                color = colorOf(order_colors::secondaryGrey);
            } else if (index.column() == OrdersProxyModel::TotalColumn) {
                font.setWeight(QFont::DemiBold);
            }
            painter->setFont(font);
            painter->setPen(color);
            const Qt::Alignment align = index.column() == OrdersProxyModel::TotalColumn ? Qt::AlignTrailing : Qt::AlignLeading;
            // Shortened to the cell before figureInLine() handles the text, so the cut falls on
            // the plain text.
            QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, cell.width());
            // A date with its time, or an amount with its currency code, read left to right
            // in an Arabic table too ("09:07 06/25/2025" and "LBP 1,500,000" otherwise).
            if (index.column() != OrdersProxyModel::CustomerColumn)
                shown = figureInLine(shown, option.direction == Qt::RightToLeft);
            painter->drawText(cell, align | Qt::AlignVCenter, shown);
        }
        }
        painter->restore();
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The same 48 pixels as the vertical header's default section size; change both together.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 48};
    }

private:
    OrdersTableView* view_;

    static void badge(QPainter* painter, const QStyleOptionViewItem& option, const QRect& cell, const QString& text,
                      const QColor& color, bool outlined, bool dark)
    {
        QFont font = option.font;
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        // The text plus 8 pixels on either side.
        const int w = QFontMetrics(font).horizontalAdvance(text) + 16;
        const bool end = !outlined;  // the status badge sits at the end of its cell
        const bool rtl = option.direction == Qt::RightToLeft;
        // The outlined type badge sits at the leading edge and the status badge at the trailing
        // one. Left to right, the status goes right (true != false); right to left, it goes left
        // (true != true).
        const bool right = end != rtl;
        const QRect r(right ? cell.right() - w : cell.left(), cell.center().y() - 11, w, 22);
        QColor fill = color;
        // Only an outlined badge on a dark base gets the stronger fill, 20 percent or alpha 51;
        // the others get 10 percent, alpha 25.
        fill.setAlpha((outlined && dark ? 20 : 10) * 255 / 100);
        QColor line = color;
        line.setAlpha((dark ? 50 : 30) * 255 / 100);
        painter->setBrush(fill);
        painter->setPen(outlined ? QPen(line, 1) : Qt::NoPen);
        // The half-pixel inset puts the one-pixel outline on whole pixels. A radius of 11 on a
        // height of 22 rounds the status badge's ends fully, while 6 leaves the type badge a box
        // with soft corners.
        painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), outlined ? 6 : 11, outlined ? 6 : 11);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(r, Qt::AlignCenter, text);
    }
};

}  // namespace

OrdersTableView::OrdersTableView(CallbacksOf callbacksOf, QWidget* parent)
    : QTableView(parent), callbacksOf_(std::move(callbacksOf))
{
    // The view does not take ownership of a delegate; the parent passed to its constructor is what
    // deletes it.
    setItemDelegate(new OrdersTableDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held, and the hovered row would
    // not follow the pointer.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(48);
    horizontalHeader()->setHighlightSections(false);
    // Widths are set in resizeEvent(), so the user cannot drag them.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    // Captions small and muted above the rows: the program's table style
    // draws them large in the text colour, as loud as the rows.
    ThemeChange::follow(horizontalHeader(), [header = horizontalHeader()] {
        header->setStyleSheet(QStringLiteral("QHeaderView::section { color: %1; font-size: 12px; font-weight: 600; }")
                                  .arg(AppTheme::current().colors.textSecondary.name()));
    });
}

// Repaints the whole viewport because the tint spans all columns of the old and the new row. The
// early return spares that for moves within one row.
void OrdersTableView::setHoveredRow(int row)
{
    if (row == hoveredRow_) return;
    hoveredRow_ = row;
    viewport()->update();
}

void OrdersTableView::mouseMoveEvent(QMouseEvent* event)
{
    // Below the last row indexAt() gives an invalid index, whose row is -1, and that clears the
    // hover.
    setHoveredRow(indexAt(event->position().toPoint()).row());
    QTableView::mouseMoveEvent(event);
}

bool OrdersTableView::viewportEvent(QEvent* event)
{
    // No move event follows once the pointer has left, so the last row would otherwise stay lit.
    if (event->type() == QEvent::Leave) setHoveredRow(-1);
    return QTableView::viewportEvent(event);
}

std::vector<OrdersTableEntry> OrdersTableView::entriesOf(int row) const
{
    const auto* proxy = qobject_cast<const OrdersProxyModel*>(model());
    const Invoice* invoice = proxy ? proxy->invoiceAt(row) : nullptr;
    if (!invoice) return {};
    return OrdersTableRules::menuEntries(*invoice, callbacksOf_(*invoice));
}

// Reports the choice and does nothing else; the row is the proxy's, not the source's.
void OrdersTableView::chooseEntry(int row, const QString& value)
{
    emit entryChosen(row, value);
}

// Shares the width left beside the 48-pixel actions column out in fifteenths. A viewport of 1000
// leaves 952: the columns get 126, 126, 190, 190, 63 and 126, and the seventh takes the remaining
// 131, so rounding leaves no gap at the end.
void OrdersTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    static const int shares[] = {2, 2, 3, 3, 1, 2, 2};
    // Keeps the widths from going negative when the viewport is narrower than the actions column.
    const int room = std::max(0, viewport()->width() - 48);
    int used = 0;
    for (int c = 0; c < 7; ++c) {
        const int w = c == 6 ? room - used : room * shares[c] / 15;
        setColumnWidth(c, w);
        used += w;
    }
    setColumnWidth(OrdersProxyModel::ActionsColumn, 48);
}

// Left-button releases on a cell are handled here without the base class, so listeners should use
// rowTapped rather than the view's own clicked signal.
void OrdersTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    if (index.column() == OrdersProxyModel::ActionsColumn) {
        // The cell's rectangle is in viewport coordinates, so the viewport does the mapping. With
        // no entries the tap ends here and does not open the row.
        if (!entriesOf(index.row()).empty()) openMenu(index.row(), viewport()->mapToGlobal(visualRect(index).bottomLeft()));
        return;
    }
    emit rowTapped(index.row());
}

void OrdersTableView::openMenu(int row, const QPoint& at)
{
    QMenu menu(this);
    for (const OrdersTableEntry& entry : entriesOf(row)) {
        QAction* action = menu.addAction(MaterialIcons::icon(entryIcon(entry.value), colorOf(entry.color), 18),
                                         entry.caption);
        // The value travels with the action, so the choice does not depend on the caption, and two
        // captions may share one value.
        action->setData(entry.value);
    }
    // exec() blocks until the menu closes and gives null when it is dismissed, in which case
    // nothing is emitted.
    if (QAction* chosen = menu.exec(at)) chooseEntry(row, chosen->data().toString());
}

}  // namespace orvo

#include "moc_orders_table_view.cpp"
