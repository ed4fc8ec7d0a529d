/*
 * Shows stock as a table with one row per product and one column per warehouse, followed by a
 * total. A cell delegate paints the picture and name in column 0 and tinted figures elsewhere,
 * while a header class adds a badge to the default warehouse; both read what they need through
 * model roles. relayoutColumns() sets the column widths and has to run again whenever the width or
 * the set of columns changes. The view covers the width through resizeEvent(), and the page calls
 * it after a model reset.
 */
#include "app/features/warehouse/pages/warehouse_stock_matrix_view.h"

#include "app/features/warehouse/models/warehouse_stock_matrix_model.h"
#include "app/features/warehouse/pages/warehouse_stock_card_delegate.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/product_image_cache.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

namespace orvo {

namespace {

// Paints a cell by its column: 0 is the product, the others are a figure in a rounded box. The
// cell's text comes from the model, its tint from the same stockColour() the cards' delegate
// offers.
class MatrixCellDelegate : public QStyledItemDelegate {
public:
    MatrixCellDelegate(ProductImageCache* images, QObject* parent) : QStyledItemDelegate(parent), images_(images) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The painter is shared by the cells of one paint pass, so the pen, brush, font and render
        // hint set here are put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.column() == 0) {
            paintProduct(painter, option, index);
        } else {
            const qint64 value = index.data(WarehouseStockMatrixModel::StockRole).toLongLong();
            const bool total = index.data(WarehouseStockMatrixModel::IsTotalRole).toBool();
            const QColor tone = WarehouseStockCardDelegate::stockColour(value);
            QColor fill = tone;
            // One tone serves the fill, border and figure at different strengths, and the total
            // stands out by a stronger fill, a border and a bold weight.
            fill.setAlphaF(total ? 0.25 : 0.15);
            // The inset makes the gaps between boxes, as the grid is off: a cell of 50 by 44 gets
            // a box of 44 by 36.
            const QRect cell = option.rect.adjusted(3, 4, -3, -4);
            if (total) {
                QColor border = tone;
                border.setAlphaF(0.4);
                painter->setPen(QPen(border, 1));
            } else {
                painter->setPen(Qt::NoPen);
            }
            painter->setBrush(fill);
            painter->drawRoundedRect(cell, 6, 6);
            QFont f = option.font;
            f.setWeight(total ? QFont::Bold : QFont::DemiBold);
            painter->setFont(f);
            painter->setPen(tone);
            // A figure reads left to right in either language ("-2", not "2-").
            QTextOption centred(Qt::AlignCenter);
            centred.setTextDirection(Qt::LeftToRight);
            painter->drawText(QRectF(cell), QString::number(value), centred);
        }
        painter->restore();
    }

private:
    // Lays out picture and name from the reading side. Left to right, a column of 120 at x 0 gives
    // an inner area from 4 with width 112, the picture at 4 to 35, and the name from 44 with width
    // 72.
    void paintProduct(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect r = option.rect.adjusted(4, 0, -4, 0);
        QRect pic(rtl ? r.right() - 32 : r.left(), r.center().y() - 16, 32, 32);
        const QString id = index.data(WarehouseStockMatrixModel::ProductIdRole).toString();
        // A null cache and a picture not at hand both end in a null pixmap and a plain square. The
        // page repaints the viewport on imagesArrived, and that pass asks for the picture again.
        const QPixmap image = images_ ? images_->image(id, std::nullopt) : QPixmap();
        if (!image.isNull()) painter->drawPixmap(pic, image.scaled(pic.size(), Qt::KeepAspectRatioByExpanding));
        else painter->fillRect(pic, appColors().surfaceVariant);
        const QRect text = rtl ? QRect(r.left(), r.top(), r.width() - 40, r.height())
                               : QRect(r.left() + 40, r.top(), r.width() - 40, r.height());
        painter->setPen(option.palette.color(QPalette::Text));
        // Absolute, in the cell's direction: a painter right to left mirrored
        // the alignment and parted a Latin name from its picture.
        QTextOption placed((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        placed.setTextDirection(option.direction);
        placed.setWrapMode(QTextOption::NoWrap);
        painter->drawText(QRectF(text), option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()), placed);
    }

    // Borrowed, not owned; may be null.
    ProductImageCache* images_;
};

// The default warehouse's column heading: its name with a small "Default"
// badge under it.
class MatrixHeader : public QHeaderView {
public:
    MatrixHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // Asks the model by role, so the badge follows the warehouse and not a fixed column.
        const bool isDefault =
            model() && model()->headerData(logicalIndex, Qt::Horizontal, WarehouseStockMatrixModel::IsDefaultWarehouseRole).toBool();
        if (!isDefault) return QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->save();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // CE_HeaderSection draws the section's background without its label, which leaves the name
        // and badge to be placed by hand below.
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        QFont badgeFont = font();
        badgeFont.setPixelSize(9);
        const QFontMetrics badgeMetrics(badgeFont);
        const QString badgeText = AppLocalizations::of().localeName() == QLatin1String("en") ? QStringLiteral("Default")
                                                                                             : QStringLiteral("افتراضي");
        const int badgeHeight = badgeMetrics.height() + 2;
        const QFontMetrics metrics(font());
        // Centres name, gap and badge as one block. With a section 44 high at y 0, a name height
        // of 16 and a badge height of 13, the block is 31 and top is 21 - 15 = 6.
        const int top = rect.center().y() - (metrics.height() + 2 + badgeHeight) / 2;
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        const QRect nameRect(rect.left() + 2, top, rect.width() - 4, metrics.height());
        painter->drawText(nameRect, Qt::AlignCenter,
                          metrics.elidedText(model()->headerData(logicalIndex, Qt::Horizontal).toString(), Qt::ElideRight,
                                             nameRect.width()));
        const int badgeWidth = std::min(rect.width() - 4, badgeMetrics.horizontalAdvance(badgeText) + 8);
        // bottom() is the name's last pixel row, so adding 3 leaves the two free rows counted in
        // the block's height.
        const QRect badge(rect.center().x() - badgeWidth / 2, nameRect.bottom() + 3, badgeWidth, badgeHeight);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE3, 0xF2, 0xFD));
        painter->drawRoundedRect(badge, 4, 4);
        painter->setFont(badgeFont);
        painter->setPen(QColor(0x0D, 0x47, 0xA1));
        painter->drawText(badge, Qt::AlignCenter, badgeText);
        painter->restore();
    }
};

}  // namespace

WarehouseStockMatrixView::WarehouseStockMatrixView(ProductImageCache* images, QWidget* parent) : QTableView(parent)
{
    // Has to come before the other header settings, since horizontalHeader() returns the new
    // header from here on.
    setHorizontalHeader(new MatrixHeader(this));
    // The view does not own its item delegate; the parent given here is what deletes it.
    setItemDelegate(new MatrixCellDelegate(images, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(44);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumHeight(44);
    QFont bold = horizontalHeader()->font();
    bold.setBold(true);
    horizontalHeader()->setFont(bold);
}

// Chooses between fixed and shared widths. Product and total account for two columns, so a model
// with fewer is left alone. With 3 warehouses needed is 4 x 50 + 120 = 320, and a view narrower
// than 336 gets fixed widths.
void WarehouseStockMatrixView::relayoutColumns()
{
    if (!model()) return;
    const int columns = model()->columnCount();
    if (columns < 2) return;
    const int warehouses = columns - 2;
    const int needed = (warehouses + 1) * 50 + 120;
    auto* header = horizontalHeader();
    // Measured on width(), which includes the scroll bars, so a bar coming or going does not
    // change the choice.
    fixedColumns_ = needed > width() - 16;
    if (fixedColumns_) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setStretchLastSection(false);
        header->resizeSection(0, 120);
        for (int c = 1; c < columns; ++c) header->resizeSection(c, 50);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        // Weights 4 for the product, 1 for every other column.
        header->setSectionResizeMode(QHeaderView::Fixed);
        const int available = viewport()->width();
        const int unit = std::max(1, available / (columns - 1 + 4));
        // The product column takes what the division leaves over, so the columns fill the viewport
        // exactly. At 805 pixels and 5 columns unit is 805 / 8 = 100 and the product gets 405.
        header->resizeSection(0, available - unit * (columns - 1));
        for (int c = 1; c < columns; ++c) header->resizeSection(c, unit);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void WarehouseStockMatrixView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    relayoutColumns();
}

void WarehouseStockMatrixView::verticalScrollbarValueChanged(int value)
{
    QTableView::verticalScrollbarValueChanged(value);
    // Repeats on each change within the last 200 pixels; the page's loadMoreProducts() returns
    // early while a load is running.
    if (value >= verticalScrollBar()->maximum() - 200) emit nearEnd();
}

}  // namespace orvo

#include "moc_warehouse_stock_matrix_view.cpp"
