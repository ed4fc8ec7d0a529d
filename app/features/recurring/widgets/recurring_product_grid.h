// The products tab's grid of square service cards: a list model of the shown
// products and their plans, painted by a delegate (picture from the till's
// image cache, name, and the first plan's price and period with "+n" for the
// others; "No pricing configured" without plans). The column count follows
// RecurringPageFilters::gridColumns. A tap on the plan chip asks for the
// price plans, anywhere else for the product. UI thread; a child of the page.
#pragma once

#include "app/features/recurring/services/recurring_price.h"
#include "app/models/product.h"

#include <QHash>
#include <QListView>

#include <vector>

namespace orvo {

class ProductImageCache;

class RecurringProductGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int kInset = 24;

    explicit RecurringProductGrid(ProductImageCache* images, QWidget* parent = nullptr);
    ~RecurringProductGrid() override;

    void setProducts(std::vector<Product> products, QHash<QString, std::vector<RecurringPrice>> plans);
    [[nodiscard]] const std::vector<Product>& products() const;
    [[nodiscard]] std::vector<RecurringPrice> plansOf(int row) const;
    [[nodiscard]] int columnCount() const { return columns_; }
    // "$25.00 / 1 month" and the "+2" badge text of a row ("" for one plan).
    [[nodiscard]] QString chipText(int row) const;
    [[nodiscard]] QString badgeText(int row) const;
    // Where the plan chip of a row is drawn, in viewport coordinates.
    [[nodiscard]] QRect chipRect(int row) const;

signals:
    void pricesRequested(int row);
    void productRequested(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutCards();

    class Model;
    class Delegate;
    Model* model_;
    int columns_ = 1;
};

}  // namespace orvo
