// Registers the kitchen board as the named route "/kitchen_display": the page
// pushed inside the main window when the kitchen display process cannot be
// started. It reads the signed-in user's open file through the main
// connection and goes back with its back arrow. UI thread.
#pragma once

namespace orvo {

inline constexpr char kKitchenDisplayRoute[] = "/kitchen_display";

void registerKitchenDisplayPage();

}  // namespace orvo
