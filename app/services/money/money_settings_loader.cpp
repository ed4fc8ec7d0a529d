#include "app/services/money/money_settings_loader.h"

#include "app/core/app_logger.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/tax_service.h"
#include "base/sqlite/connection.h"

#include <QSet>

#include <memory>

namespace orvo {

namespace {

// The session's watch of its file's settings row; ends with the session.
struct MoneySettingsFollower {
    sql::ChangeSubscription changes;
};

}  // namespace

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

void MoneySettingsLoader::loadAndFollow(AppDatabase& db)
{
    load(db);
    const auto session = UserSession::current();
    auto follower = std::make_shared<MoneySettingsFollower>();
    // The connection's own notifier calls back; it is gone with the file, so `db` outlives every call.
    follower->changes = db.connection().subscribe([&db](const QSet<QString>& tables) {
        if (!tables.contains(QStringLiteral("settings"))) return;
        try {
            load(db);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error reloading money settings after a settings change"), error);
        }
    });
    session->setPart(std::move(follower));
}

}  // namespace orvo
