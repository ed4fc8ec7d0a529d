/*
 * Brings up the till, loads a copy of the quotation into its cart tabs, then refreshes the page
 * and announces the changed cart.
 */
#include "app/startup/till_quotation_editing.h"

#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/models/invoice.h"
#include "app/startup/shown_till.h"
#include "app/widgets/enhanced_snack_bar.h"

namespace orvo {

void editQuotationInTill(const Invoice& quotation)
{
    onShownTill("A quotation cannot be edited", [quotation](TillPage& till) {
        const QString message = InvoiceEditing::openForEditing(till.tabs(), quotation, till.catalogue().products());
        till.refresh();
        emit till.cartChanged();
        // Shown last, over the refreshed page; an empty message means there is nothing to tell.
        if (!message.isEmpty()) EnhancedSnackBar::showInfo(&till, message);
    });
}

}  // namespace orvo
