// "New Purchase Order" on the purchase list, once its vendor is chosen: the
// main window shows the till with a cart tab of its own set to a purchase
// order from that vendor (the cart being rung up stays). UI thread.
#pragma once

namespace orvo {

struct Contact;

void startPurchaseOrderInTill(const Contact& vendor);

}  // namespace orvo
