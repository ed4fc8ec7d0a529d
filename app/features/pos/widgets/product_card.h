// One product tile of the till's grid, painted (no widget per tile): image or
// name, price in the main currency, stock, the cart quantity badge and, under
// the pointer, the edit button; the "classic" and "overlay" styles of the
// display settings. Also the tile geometry rule shared by the grid and the
// tests. The tiles draw from the product image cache. UI thread.
#pragma once

#include "app/widgets/product_image_cache.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSizeF>
#include <QFont>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace orvo {

// Columns and tile size for a grid `width` pixels wide.
struct ProductTileGeometry {
    static constexpr int kGap = 8;
    bool compact = false;  // narrower than 600 pixels
    int columns = 1;
    QSizeF tile;

    [[nodiscard]] static ProductTileGeometry forWidth(double width, bool overlayStyle);
    // The tile at `row` (its top-left at 0,0 of the grid's content).
    [[nodiscard]] QRectF tileRect(int row) const;
    [[nodiscard]] double rowPitch() const { return tile.height() + kGap; }
};

class ProductCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProductCardDelegate(ProductImageCache* images, QObject* parent = nullptr);

    // The pointer position the view reports; the edit button shows on the
    // hovered tile and lights up under the pointer.
    void setHover(int row, bool overEdit)
    {
        hoveredRow_ = row;
        editHovered_ = overEdit;
    }
    // The grid is narrower than 600 pixels: smaller badge, button and name.
    void setCompact(bool compact) { compact_ = compact; }
    [[nodiscard]] static QRectF editButtonRect(const QRectF& tile, bool compact);
    // The stock line of a tile within `width`: "Stock: <figure>" in `font`,
    // else in a smaller one down to 8 pixels, else the figure alone (a
    // figure is never cut: a cut one reads as another number).
    struct StockLabel {
        QString text;
        QFont font;
    };
    [[nodiscard]] static StockLabel stockLabel(const QString& figure, const QFont& font, double width);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintSpinner(QPainter* painter, const QRectF& rect) const;

    ProductImageCache* images_;
    int hoveredRow_ = -1;
    bool editHovered_ = false;
    bool compact_ = false;
};

}  // namespace orvo
