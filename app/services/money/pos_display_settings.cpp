/*
 * Fills the static display choices from the first settings row. The overload without a database
 * finds the signed-in user's file and passes it to the other one.
 */
#include "app/services/money/pos_display_settings.h"

#include "app/data/tables/settings_tables.h"
#include "app/services/money/settings_row_reader.h"

namespace orvo {

void PosDisplaySettings::initialize()
{
    // If no file can be had, the overload below is not reached and the choices stay as they were.
    SettingsRowReader::onSignedInFile(&PosDisplaySettings::initialize,
                                        QStringLiteral("Error loading POS display settings"));
}

void PosDisplaySettings::initialize(AppDatabase& db)
{
    // A user without a settings row sees the defaults, not the previous user's look.
    productTileStyle = QStringLiteral("classic");
    showPriceInGrid = showStockInGrid = true;
    slimCartStyle = false;
    const auto read = [](const db::Setting& r) {
        productTileStyle = r.productTileStyle.value_or(QStringLiteral("classic"));
        showPriceInGrid = r.showPriceInGrid.value_or(true);
        showStockInGrid = r.showStockInGrid.value_or(true);
        slimCartStyle = r.slimCartStyle.value_or(false);
    };
    // The defaults are already set at this point, so a failed read ends with them too; an empty
    // column falls back to the same values.
    SettingsRowReader::withFirstRow(db, QStringLiteral("Error loading POS display settings"), read);
}

}  // namespace orvo
