#include "app/services/money/money_settings_loader.h"

#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/tax_service.h"

namespace orvo {

void MoneySettingsLoader::load(AppDatabase& db)
{
    const auto rows = SettingsQueries(db).getSettings();
    MoneySettings values;  // a file without a settings row: the start values, never the previous user's
    if (!rows.empty()) {
        CurrencyService::readRow(rows.front(), values);
        TaxService::readRow(rows.front(), values);
    }
    MoneySettings::load(values);
}

}  // namespace orvo
