// Registers the kitchen board as the route routes::kitchenDisplay: the page
// pushed inside the main window when the kitchen display process cannot be
// started. It reads the signed-in user's open file through the main
// connection and goes back with its back arrow. UI thread.
#pragma once

namespace orvo {

void registerKitchenDisplayPage();

}  // namespace orvo
