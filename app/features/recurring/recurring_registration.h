// Registers what the recurring module gives the main window at start-up: the
// Services page (logical page "recurring"). The due-subscriptions answer
// behind the dot on its entry is bound by the composition root.
#pragma once

#include "app/pages/stock_adjust.h"
#include "app/utils/required.h"

#include <QString>

namespace orvo {

class AppDatabase;

// What the Services page read.
struct RecurringPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // Whether a module switch is on now (the product page's "packaging" and
    // "product_attributes").
    Required<bool(const QString& featureId)> featureOn;
    // "Adjust" in a product's stock dialog: the warehouse's stock adjustment.
    Required<StockAdjustSignature> adjustStock;
};

void registerRecurringFeature(const RecurringPorts& ports);

}  // namespace orvo
