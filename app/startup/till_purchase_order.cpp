#include "app/startup/till_purchase_order.h"

#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/models/contact.h"
#include "app/startup/shown_till.h"

namespace orvo {

void startPurchaseOrderInTill(const Contact& vendor)
{
    onShownTill("A purchase order cannot be started", [vendor](TillPage& till) {
        CartTabs& tabs = till.tabs();
        const CartTab active = tabs.active();
        // A tab in use (lines, a table, a customer, a document being edited) is left as it is.
        if (!active || active->holdsSomething() || active->customer || active->isEditTab()) tabs.createNewSession();
        tabs.editActive([&vendor](CartSession& s) {
            s.orderType = OrderType::purchaseOrder;
            s.customer = vendor;
        });
        till.refresh();
        emit till.cartChanged();
    });
}

}  // namespace orvo
