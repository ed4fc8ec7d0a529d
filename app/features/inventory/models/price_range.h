// The price filter's arithmetic: bounds that follow the product list while
// keeping the user's narrowed ends, the slider's step count, and the amounts
// typed in the price sheet. Pure; any thread.
#pragma once

#include "app/features/inventory/models/inventory_filter.h"

#include <QString>

#include <vector>

namespace orvo {

class PriceRange {
public:
    // New bounds from the active products (0..100 without any); the chosen
    // range follows them unless the user narrowed an end, which is kept
    // (clamped). `resetSelection` takes the whole new span.
    static void update(InventoryFilter& filter, const std::vector<Product>& active, bool resetSelection);
    // max - min rounded to the nearest whole number, at least 1.
    [[nodiscard]] static int sliderSteps(double minPrice, double maxPrice);
    // A typed amount: "," reads as ".", text that is no unsigned number
    // gives `fallback`.
    [[nodiscard]] static double parseAmount(const QString& text, double fallback);
    // The sheet's two fields, in US dollars, each clamped into the bounds.
    // A minimum typed above the maximum is swapped with it, so Apply never
    // stores a range that lists nothing by accident.
    [[nodiscard]] static std::pair<double, double> fromFields(double typedLow, double typedHigh, double minPrice,
                                                              double maxPrice);
};

}  // namespace orvo
