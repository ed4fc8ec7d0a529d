// Paints the stock page's rows: a product card (picture, name, SKU, stock
// and value boxes, the "Quick Transfer" and "Adjust Stock" buttons), a group
// header (chevron, category, count, stock and value pills) and the
// loading-more row. Mirrors in right-to-left layouts. UI thread.
#pragma once

#include "app/widgets/card_frame_cache.h"

#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <functional>

namespace orvo {

class ProductImageCache;
class WarehouseStockListModel;

class WarehouseStockCardDelegate : public QStyledItemDelegate {
public:
    static constexpr int kCardHeight = 80;
    static constexpr int kHeaderHeight = 52;
    enum class Hit { none, quickTransfer, adjustStock, header };

    WarehouseStockCardDelegate(const WarehouseStockListModel& model, ProductImageCache* images,
                               std::function<QString(double usd)> money, QObject* parent = nullptr);

    void setArabic(bool arabic) { arabic_ = arabic; }
    void setQuickTransferShown(bool shown) { quickTransferShown_ = shown; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintGroupHeader(QPainter* painter, const QStyleOptionViewItem& option, int group) const;
    // What a point inside a row's rect falls on.
    [[nodiscard]] Hit hitTest(const QRect& rowRect, const QPoint& point, int row, Qt::LayoutDirection direction) const;
    [[nodiscard]] static QColor stockColour(qint64 value);

    static constexpr int kTurnMs = 200;
    // A group header's chevron turns over kTurnMs when its group folds or
    // opens; `repaint` redraws the list while it turns.
    void setRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }
    void startTurn(const QString& key);
    // The chevron's turn in degrees: 0 open, a quarter turn back folded, between while it turns.
    [[nodiscard]] double chevronTurn(const QString& key, Qt::LayoutDirection direction) const;

private:
    void paintProduct(QPainter* painter, const QStyleOptionViewItem& option, int productIndex) const;
    [[nodiscard]] QRect buttonRect(const QRect& card, int slot, bool rtl) const;

    const WarehouseStockListModel& model_;
    ProductImageCache* images_;
    std::function<QString(double)> money_;
    bool arabic_ = false;
    bool quickTransferShown_ = false;
    // The cards' and buttons' rounded outlines, drawn once per look.
    mutable CardFrameCache frames_;
    QVariantAnimation* turn_;
    QString turning_;
    double turnStep_ = 1;
    std::function<void()> repaint_;
};

}  // namespace orvo
