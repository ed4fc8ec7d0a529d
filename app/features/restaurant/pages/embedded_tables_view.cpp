/*
 * Turns the caller's inputs into TablesManagementOptions and returns a newly allocated content
 * widget, handing it the parent; without a parent, the caller has to see to its deletion.
 */
#include "app/features/restaurant/pages/embedded_tables_view.h"

#include "app/features/restaurant/pages/tables_management_content.h"

namespace orvo {

QWidget* makeEmbeddedTablesView(AppDatabase& db, const RestaurantTableSettingsService& settings,
                                const EmbeddedTablesViewInputs& inputs, QWidget* parent)
{
    TablesManagementOptions options;
    options.embedded = true;
    options.isExpanded = false;
    options.openInTill = inputs.openInTill;
    options.onClose = inputs.onClose;
    return new TablesManagementContent(db, settings, std::move(options), parent);
}

}  // namespace orvo
