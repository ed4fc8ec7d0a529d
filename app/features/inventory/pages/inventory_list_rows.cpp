// The list of the inventory: its columns, their cells and the painting of a
// product's row.
#include "app/features/inventory/pages/inventory_card_delegate.h"
#include "app/features/inventory/pages/inventory_card_delegate_parts.h"

#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/product_image_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace orvo {

namespace {

using inventory_paint::drawIcon;
using inventory_paint::drawText;

// One optional column of a row: its text in grey, the price in the info
// tone, the stock with a dot in the tone of what is left.
void paintExtraCell(QPainter* p, const QRectF& box, ListViewColumn column, const QModelIndex& index,
                    const Product& product, bool rtl)
{
    // The cells are mirrored right to left; so is where their texts stand.
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = rtl ? Qt::AlignLeft : Qt::AlignRight;
    const ThemeData& theme = AppTheme::current();
    const QColor grey = theme.colors.textSecondary;
    // Absent and empty values both come out as a dash, so the cell is never left blank for them.
    const auto valueOr = [](const std::optional<QString>& v) { return v && !v->isEmpty() ? *v : QStringLiteral("-"); };
    switch (column) {
    case ListViewColumn::category: drawText(p, box, valueOr(product.categoryName), grey, 13, QFont::Normal, start, 2); break;
    case ListViewColumn::subcategory: drawText(p, box, valueOr(product.subcategoryName), grey, 13, QFont::Normal, start, 2); break;
    case ListViewColumn::type: drawText(p, box, productTypeName(product.type), grey, 13, QFont::Normal, start); break;
    case ListViewColumn::barcode: drawText(p, box, valueOr(product.barcode), grey, 13, QFont::Normal, start); break;
    case ListViewColumn::price:
        drawText(p, box, index.data(InventoryProductModel::PriceTextRole).toString(), theme.colors.info, 13,
                 QFont::DemiBold, end);
        break;
    case ListViewColumn::cost:
        drawText(p, box, index.data(InventoryProductModel::CostTextRole).toString(), grey, 13, QFont::Normal,
                 end);
        break;
    case ListViewColumn::stock: {
        // A service shows a dash and leaves here, before its quantity is looked at; otherwise a
        // quantity of 0 would paint it in the error tone.
        if (product.type == ProductType::service) {
            drawText(p, box, QStringLiteral("-"), grey, 13, QFont::Normal, end);
            break;
        }
        const QColor colour = product.displayStockQuantity <= 0 ? theme.colors.error : theme.colors.success;
        const QString text = index.data(InventoryProductModel::StockTextRole).toString();
        QFont font = p->font();
        font.setPixelSize(13);
        const double tw = inventory_paint::textWidth(font, text);
        p->setPen(Qt::NoPen);
        p->setBrush(colour);
        // The text stands at the end edge, so the dot is placed from that edge by the measured
        // width: in a box from 0 to 60 with a text 20 wide, the centre falls at 30, the dot covers
        // 26 to 34 and the text starts at 40. Right to left, the sum runs from the left edge.
        p->drawEllipse(QPointF(rtl ? box.left() + tw + 10 : box.right() - tw - 10, box.center().y()), 4, 4);
        drawText(p, box, text, colour, 13, QFont::DemiBold, end);
        break;
    }
    }
}

}  // namespace

// Built on the first call and kept for the program's life, so the reference handed out stays
// valid. The order matches the one in which listCells lays the columns out; a column added here
// also needs a place there and a case in paintExtraCell.
const std::vector<std::pair<ListViewColumn, QString>>& listViewColumns()
{
    static const std::vector<std::pair<ListViewColumn, QString>> kColumns{
        {ListViewColumn::category, QStringLiteral("Category")},   {ListViewColumn::subcategory, QStringLiteral("Subcategory")},
        {ListViewColumn::type, QStringLiteral("Type")},           {ListViewColumn::barcode, QStringLiteral("Barcode")},
        {ListViewColumn::price, QStringLiteral("Price")},         {ListViewColumn::cost, QStringLiteral("Cost")},
        {ListViewColumn::stock, QStringLiteral("Stock")},
    };
    return kColumns;
}

// Works in two passes: the first sums the fixed widths and gaps, the second places the cells. With
// width 754, category and price on and no selection, the fixed parts take 64 + 158 + 32 = 254 and
// leave 500: the name gets 300, the category 200, and the restore cell runs from 722 to 754.
// Positions run left to right from 0; paintRow shifts and mirrors them.
std::vector<ListCell> listCells(double width, double height, const QSet<ListViewColumn>& columns, bool multiSelect)
{
    // Fixed parts first; what is left is shared by weight (name 3, category and subcategory 2).
    struct Slot {
        ListCell::Kind kind;
        ListViewColumn column;
        double fixed;
        int weight;
        double after;
    };
    std::vector<Slot> parts;
    if (multiSelect) parts.push_back({ListCell::selection, {}, 38, 0, 0});
    parts.push_back({ListCell::image, {}, 52, 0, 12});
    parts.push_back({ListCell::name, {}, 0, 3, 0});
    const auto has = [&](ListViewColumn c) { return columns.contains(c); };
    // A QSet has no order of its own, so these tests, not the set, decide the order of the
    // columns.
    if (has(ListViewColumn::category)) parts.push_back({ListCell::extra, ListViewColumn::category, 0, 2, 0});
    if (has(ListViewColumn::subcategory)) parts.push_back({ListCell::extra, ListViewColumn::subcategory, 0, 2, 0});
    if (has(ListViewColumn::type)) parts.push_back({ListCell::extra, ListViewColumn::type, 80, 0, 0});
    if (has(ListViewColumn::barcode)) parts.push_back({ListCell::extra, ListViewColumn::barcode, 100, 0, 0});
    if (has(ListViewColumn::price)) parts.push_back({ListCell::extra, ListViewColumn::price, 130, 0, 16});
    if (has(ListViewColumn::cost)) parts.push_back({ListCell::extra, ListViewColumn::cost, 130, 0, 16});
    if (has(ListViewColumn::stock)) parts.push_back({ListCell::extra, ListViewColumn::stock, 60, 0, 0});
    // The gap before the restore cell goes to whichever part is last so far, on top of its own: 16
    // becomes 28 after cost, 0 becomes 12 after the name when no column is on.
    parts.back().after += 12;
    parts.push_back({ListCell::restore, {}, 32, 0, 0});
    double fixedTotal = 0;
    int weights = 0;
    for (const Slot& s : parts) {
        fixedTotal += s.fixed + s.after;
        weights += s.weight;
    }
    // When the fixed parts alone are wider than the row, the weighted cells shrink to zero width
    // instead of a negative one, and the cells run past the row's end.
    const double flexible = std::max(0.0, width - fixedTotal);
    std::vector<ListCell> cells;
    double x = 0;
    for (const Slot& s : parts) {
        const double w = s.weight ? flexible * s.weight / weights : s.fixed;
        cells.push_back({s.kind, s.column, QRectF(x, 0, w, height)});
        x += w + s.after;
    }
    return cells;
}

void InventoryCardDelegate::paintRow(QPainter* p, const QRectF& row, const QModelIndex& index,
                                     const Product& product, bool rtl) const
{
    const ThemeData& theme = AppTheme::current();
    const bool archived = index.data(InventoryProductModel::ArchivedRole).toBool();
    const bool selected = index.data(InventoryProductModel::SelectedRole).toBool();
    QColor background = theme.scheme.surface;
    // Selection wins over hover. Its tint is the primary colour at 28 of 255, about 11 percent,
    // laid over whatever is already painted there.
    if (selected) {
        background = theme.scheme.primary;
        background.setAlpha(28);
    } else if (hoveredRow_ == index.row()) {
        background = theme.colors.surfaceVariant;
    }
    p->fillRect(row, background);
    p->fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), selected ? theme.scheme.primary : theme.colors.border);
    const bool multi = inventory_paint::isMultiSelect(index);
    for (const ListCell& cell : listCells(row.width() - 16, row.height(), columns_, multi)) {
        // The cells were laid out 16 narrower than the row, which leaves 8 free at both ends.
        // Mirroring swaps a box's distances to the two edges: in a row from 0 to 400, a box from 8
        // to 60 moves to 340 to 392.
        QRectF box = cell.box.translated(row.left() + 8, row.top());
        // Right to left: the same cells, mirrored.
        if (rtl) box.moveLeft(row.left() + row.right() - box.right());
        // Set anew for each cell, since the painter keeps its opacity: an archived row fades, but
        // its restore button stays at full strength.
        p->setOpacity(archived && cell.kind != ListCell::restore ? 0.6 : 1.0);
        switch (cell.kind) {
        case ListCell::selection: paintMark(p, box.center(), selected); break;
        case ListCell::image: {
            const QRectF thumb(rtl ? box.right() - 40 : box.left(), box.center().y() - 20, 40, 40);
            const QPixmap image = images_ ? images_->image(product.id, product.image) : QPixmap();
            QPainterPath clip;
            clip.addRoundedRect(thumb, 6, 6);
            // The rounded clip must end with the picture, or the cells after it would be cut to
            // the thumbnail.
            p->save();
            p->setClipPath(clip);
            p->fillRect(thumb, theme.colors.surfaceVariant);
            if (!image.isNull()) p->drawPixmap(thumb, image, QRectF(image.rect()));
            else drawIcon(p, 0xe3f4, theme.colors.iconMuted, thumb.adjusted(10, 10, -10, -10));
            p->restore();
            break;
        }
        case ListCell::name:
            drawText(p, box, product.name, theme.scheme.onSurface, 14, QFont::Medium, rtl ? Qt::AlignRight : Qt::AlignLeft);
            break;
        case ListCell::restore:
            // The cell's width is reserved in rows that are not archived too, so the columns keep
            // the same places in both.
            if (archived) {
                const QRectF button = box.adjusted(0, 10, 0, -10);
                p->setPen(Qt::NoPen);
                p->setBrush(theme.colors.success);
                p->drawRoundedRect(button, 6, 6);
                drawIcon(p, 0xe169, Qt::white, button.adjusted(7, 7, -7, -7));
            }
            break;
        case ListCell::extra: paintExtraCell(p, box, cell.column, index, product, rtl); break;
        }
    }
    p->setOpacity(1.0);
}

}  // namespace orvo
