// Registers what the recurring module gives the main window at start-up: the
// Services page (logical page "recurring"). The due-subscriptions answer
// behind the dot on its entry is bound by the composition root.
#pragma once

#include "app/pages/product_details_options.h"
#include "app/utils/required.h"

#include <QString>

namespace orvo {

class AppDatabase;

// What the Services page read.
struct RecurringPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
    // The product page (the inventory's) for a card or a new service.
    Required<MakeProductPage> productPage;
};

void registerRecurringFeature(const RecurringPorts& ports);

}  // namespace orvo
