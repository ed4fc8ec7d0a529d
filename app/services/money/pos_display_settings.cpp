#include "app/services/money/pos_display_settings.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"

namespace orvo {

void PosDisplaySettings::initialize()
{
    try {
        initialize(AppDatabase::getInstance());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading POS display settings"), error);  // nobody signed in
    }
}

void PosDisplaySettings::initialize(AppDatabase& db)
{
    // A user without a settings row sees the defaults, not the previous user's look.
    productTileStyle = QStringLiteral("classic");
    showPriceInGrid = showStockInGrid = true;
    slimCartStyle = false;
    try {
        const auto rows = SettingsQueries(db).getSettings();
        if (rows.empty()) return;
        const auto& r = rows.front();
        productTileStyle = r.productTileStyle.value_or(QStringLiteral("classic"));
        showPriceInGrid = r.showPriceInGrid.value_or(true);
        showStockInGrid = r.showStockInGrid.value_or(true);
        slimCartStyle = r.slimCartStyle.value_or(false);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading POS display settings"), error);
    }
}

}  // namespace orvo
