// What the product page is opened with, and the maker of that page another
// feature's screen is handed (the Services page's cards and new service): the
// page is the inventory's, so the other feature reaches it through this
// port, bound in the composition root. UI thread.
#pragma once

#include "app/models/product.h"
#include "app/pages/stock_adjust.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

class AppDatabase;

struct ProductDetailsOptions {
    bool startInEditMode = false;
    Product product;
    QStringList categories;
    std::optional<std::vector<Product>> products;
    std::optional<int> productIndex;
    std::function<void(const Product&)> onProductSaved;
    // Leaving the page; the saved product when it closes after a save.
    std::function<void(const std::optional<Product>&)> onClose;
    bool packagingEnabled = false;
    bool attributesEnabled = false;
    // "Adjust" in the stock dialog; left out, the dialog offers no adjustment.
    StockAdjust adjustStock;
};

// Makes the product page over `db`, with the module switches it shows read now.
using MakeProductPage = QWidget*(AppDatabase& db, ProductDetailsOptions options);

}  // namespace orvo
