// The product grid's items: the first `displayedCount` products of the list
// it is handed (100 at first, 50 more per load), a spinner cell while a load
// is under way, and each product's quantity in the active cart tab, merged
// over all lines of the same product key ("barcode:<code>", else "id:<id>").
// The merged quantities are rebuilt only when the cart's fingerprint changes.
// UI thread; owned by ProductGrid.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/services/till_catalogue.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>

namespace orvo {

class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kFirstCount = 100;
    static constexpr int kStep = 50;
    static constexpr int kLoadDelayMs = 100;

    enum Role {
        // const Product* (valid until the list changes); absent on the spinner cell
        ProductRole = Qt::UserRole + 1,
        CartQuantityRole,
        SpinnerRole,
        PriceTextRole,
        StockTextRole,
    };

    explicit ProductGridModel(QObject* parent = nullptr);

    // A list of another length starts again at 100 products.
    void setProducts(ProductList products);
    [[nodiscard]] const ProductList& products() const { return products_; }
    void setCart(const CartLines& cart);

    [[nodiscard]] int displayedCount() const { return displayed_; }
    [[nodiscard]] int productCount() const { return products_ ? static_cast<int>(products_->size()) : 0; }
    [[nodiscard]] int remaining() const { return productCount() - displayed_; }
    [[nodiscard]] bool isLoadingMore() const { return loading_; }
    // Starts one load of 50 more (shown 100 ms later) unless one is under way
    // or every product is shown.
    void loadMoreIfNeeded();

    [[nodiscard]] const Product* productAt(int row) const;
    // The merged cart quantity of the product's key, 0 when not in the cart.
    [[nodiscard]] int cartQuantity(const Product& product) const;

    [[nodiscard]] static QString productKey(const Product& product);
    // Number of lines, then per line its product id, quantity and option count.
    [[nodiscard]] static quint64 cartFingerprint(const CartLines& cart);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

signals:
    void loadingChanged(bool loading);

private:
    [[nodiscard]] const QString& priceText(const Product& product) const;

    ProductList products_;
    int displayed_ = kFirstCount;
    bool loading_ = false;
    quint64 cartHash_ = 0;
    bool hasCartCache_ = false;
    QHash<QString, int> cartQuantities_;
    // Formatted once per product and list; a new list formats again.
    mutable QHash<QString, QString> priceTexts_;
};

}  // namespace orvo
