// Registers the kitchen board as the route routes::kitchenDisplay: the page
// pushed inside the main window when the kitchen display process cannot be
// started. It reads the signed-in user's open file through the main
// connection and goes back with its back arrow. UI thread.
#pragma once

#include "app/utils/required.h"

namespace orvo {

class AppDatabase;

// What the kitchen board read.
struct KitchenDisplayPorts {
    // The signed-in user's file, open by the time a page is made.
    Required<AppDatabase&()> database;
};

void registerKitchenDisplayPage(const KitchenDisplayPorts& ports);

}  // namespace orvo
