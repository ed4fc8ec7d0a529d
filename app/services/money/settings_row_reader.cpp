/*
 * Gives the money services one shared way to read the settings row and to log a failure instead of
 * passing it on.
 */
#include "app/services/money/settings_row_reader.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"

namespace orvo {

void SettingsRowReader::withFirstRow(AppDatabase& db, const QString& failure,
                                     const std::function<void(const db::Setting&)>& apply)
{
    try {
        const auto rows = SettingsQueries(db).getSettings();
        // Runs inside the try, so an exception from `apply` is logged as well; whatever it had
        // already changed stays changed.
        if (!rows.empty()) apply(rows.front());
    } catch (const std::exception& error) {
        AppLogger::e(failure, error);
    }
}

void SettingsRowReader::onSignedInFile(void (*initialize)(AppDatabase&), const QString& failure)
{
    try {
        initialize(AppDatabase::getInstance());
    } catch (const std::exception& error) {
        AppLogger::e(failure, error);  // nobody signed in
    }
}

}  // namespace orvo
