// Paints the inventory's products: a square card per product in the grid, a
// 52-pixel row per product in the list, each with hover, the selection mark,
// the archived look and its restore control; also the list's column layout,
// shared by the header so header and rows line up, and the hit test of the
// restore control. No widget per product. UI thread; owned by the grid view.
#pragma once

#include "app/features/inventory/models/inventory_product_model.h"

#include <QRectF>
#include <QSet>
#include <QStyledItemDelegate>

#include <vector>

namespace orvo {

class ProductImageCache;

enum class InventoryViewMode { grid, list };
enum class ListViewColumn { category, subcategory, type, barcode, price, cost, stock };

// The optional list columns in menu order, with their labels.
[[nodiscard]] const std::vector<std::pair<ListViewColumn, QString>>& listViewColumns();

// One cell of the list: a column (nullopt for the product name) and its box.
struct ListCell {
    enum Kind { selection, image, name, extra, restore } kind;
    ListViewColumn column = ListViewColumn::category;
    QRectF box;
};

[[nodiscard]] std::vector<ListCell> listCells(double width, double height, const QSet<ListViewColumn>& columns,
                                             bool multiSelect);

class InventoryCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit InventoryCardDelegate(ProductImageCache* images, QObject* parent = nullptr);

    void setMode(InventoryViewMode mode) { mode_ = mode; }
    void setColumns(QSet<ListViewColumn> columns) { columns_ = std::move(columns); }
    void setCellWidth(double width) { cellWidth_ = width; }
    void setHover(int row, bool overRestore)
    {
        hoveredRow_ = row;
        restoreHovered_ = overRestore;
    }
    // The restore bar of a card or the restore button of a row.
    // Right to left, a row's cells are mirrored, its restore button with them.
    [[nodiscard]] QRectF restoreRect(const QRectF& item, bool rtl = false) const;
    // The card itself inside its grid slot (the slot holds the gap too).
    [[nodiscard]] QRectF cardRect(const QRect& slot) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintCard(QPainter* p, const QRectF& card, const QModelIndex& index, const Product& product, bool rtl) const;
    void paintCardPanel(QPainter* p, const QRectF& card, const QModelIndex& index, const Product& product,
                        bool hasImage, bool rtl) const;
    // What the face of a card without a picture shows besides the name.
    struct CardFace {
        bool archived = false;
        QString stock;  // "Stock: 12"; empty for a service or an archived product
        QString price;  // the badge's text: the price, or a plan's amount
        bool plan = false;  // a service's plan price, in its own tone
        QString period;     // a plan's "/1 month"
        int morePlans = 0;  // the "+N" pill of a service with more plans
        bool rtl = false;   // strip and badge start from the right
    };
    [[nodiscard]] CardFace cardFaceOf(const QModelIndex& index, const Product& product, bool rtl) const;
    // The name, stock strip and price badge of a card without a picture; the
    // strip stays inside a border of `borderWidth`.
    void paintCardFace(QPainter* p, const QRectF& card, const CardFace& face, const Product& product,
                       double borderWidth) const;
    void paintRow(QPainter* p, const QRectF& row, const QModelIndex& index, const Product& product, bool rtl) const;
    void paintMark(QPainter* p, const QPointF& centre, bool selected) const;

    ProductImageCache* images_;
    InventoryViewMode mode_ = InventoryViewMode::grid;
    QSet<ListViewColumn> columns_;
    double cellWidth_ = 142;
    int hoveredRow_ = -1;
    bool restoreHovered_ = false;
};

}  // namespace orvo
