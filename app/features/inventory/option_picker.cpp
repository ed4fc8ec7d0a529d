/*
 * Asks for a product's options before it is sold, if it has any. The return value and the callback
 * share the work: false means nothing was opened and done is not called, while true means the
 * answer comes through done.
 */
#include "app/features/inventory/option_picker.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/features/inventory/services/product_attribute_service.h"
#include "app/features/inventory/widgets/attribute_selection_dialog.h"

namespace orvo {

bool openOptionPicker(AppDatabase& db, const std::function<bool(const QString& featureId)>& featureOn,
                      QWidget* context, const Product& product, const QString& title, OptionPickDone done)
{
    // Tested first, so a switched-off feature costs no database read.
    if (!featureOn(switches::productAttributes.name())) return false;
    std::vector<ProductAttributeGroupWithOptions> groups;
    try {
        groups = ProductAttributeService(db)
                     .getAttributeGroupsForProduct(product.id, product.categoryName);
    } catch (const std::exception& error) {
        // The sale goes on without options rather than not at all.
        AppLogger::e(QStringLiteral("Could not read the options of a product"), error);
        return false;
    }
    if (groups.empty()) return false;
    // Both the groups and done are moved into the dialog call, so neither may be used after it.
    AttributeSelectionDialog::showProductAttributeSelectionDialog(
        context, std::move(groups), title,
        [done = std::move(done)](const std::optional<AttributeSelectionResult>& result) {
            // A dialog closed without a result is passed on as an empty optional, which differs
            // from a pick holding no options.
            if (!result) {
                done(std::nullopt);
                return;
            }
            OptionPick pick;
            pick.quantity = result->quantity;
            for (const ProductAttributeOption& option : result->selectedOptions)
                pick.options.push_back(SelectedAttributeOption{option.id, option.name, option.priceAdjustment});
            done(std::move(pick));
        });
    return true;
}

}  // namespace orvo
