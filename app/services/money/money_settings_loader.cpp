#include "app/services/money/money_settings_loader.h"

#include "app/core/app_logger.h"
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

void MoneySettingsLoader::withFirstRow(AppDatabase& db, const QString& failure,
                                       const std::function<void(const db::Setting&)>& apply)
{
    try {
        const auto rows = SettingsQueries(db).getSettings();
        if (!rows.empty()) apply(rows.front());
    } catch (const std::exception& error) {
        AppLogger::e(failure, error);
    }
}

void MoneySettingsLoader::onSignedInFile(void (*initialize)(AppDatabase&), const QString& failure)
{
    try {
        initialize(AppDatabase::getInstance());
    } catch (const std::exception& error) {
        AppLogger::e(failure, error);  // nobody signed in
    }
}

}  // namespace orvo
