// Registers the purchase documents list as the main window's logical page "purchase".
#pragma once

namespace orvo {

void registerPurchasePages();

}  // namespace orvo
