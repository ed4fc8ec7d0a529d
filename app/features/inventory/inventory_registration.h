// Registers the inventory module's pages with the main window at start-up.
#pragma once

#include "app/pages/product_details_options.h"
#include "app/pages/stock_adjust.h"
#include "app/utils/required.h"

#include <QString>

namespace orvo {

class AppDatabase;

// What the inventory pages and the option picker read.
struct InventoryPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // Whether a module switch ("warehouse", "packaging", "product_attributes")
    // is on now; read as a page is made or comes back to the front, and at each
    // sale that asks for options.
    Required<bool(const QString& featureId)> featureOn;
    // "Adjust" in a product's stock dialog: the warehouse's stock adjustment.
    Required<StockAdjustSignature> adjustStock;
};

void registerInventoryPages(const InventoryPorts& ports);

// The product page as another feature's screen embeds it, with the switches
// "packaging" and "product_attributes" as `featureOn` answers now: what their
// `MakeProductPage` port is bound to in the composition root.
[[nodiscard]] QWidget* makeProductDetailsPage(AppDatabase& db, ProductDetailsOptions options,
                                              const std::function<bool(const QString& featureId)>& featureOn);

}  // namespace orvo
