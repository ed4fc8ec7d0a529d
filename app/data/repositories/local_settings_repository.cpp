/*
 * Translates between the settings row and AppSettings, and turns database exceptions into error
 * results. Loading passes the first row that SettingsQueries returns through fromRow; saving
 * builds a row with toRow and hands it to the upsert. No settings are cached, and the database is
 * asked for anew on each load or save. The two converters mirror each other, so a setting added to
 * one needs its line in the other to survive a load and save.
 */
#include "app/data/repositories/local_settings_repository.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/data_service/settings_data_service.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/tables/settings_tables.h"

namespace orvo {

namespace {

// Starts from a default-constructed AppSettings, so a NULL in a column read with value_or leaves
// that default standing. The columns assigned directly take whatever the row holds.
AppSettings fromRow(const db::Setting& r)
{
    AppSettings s;
    s.companyName = r.companyName.value_or(s.companyName);
    s.serverName = r.serverName.value_or(s.serverName);
    s.logo = r.logo;
    s.mainCurrency = r.mainCurrency;
    s.exchangeRate = r.exchangeRate;
    s.taxPercentage = r.taxPercentage;
    s.showTaxes = r.showTaxes;
    s.taxIncluded = r.taxIncluded;
    // A NULL column goes in as an invalid QVariant, so the parser also decides what a missing list
    // means.
    s.paymentMethods = SettingsDataService::parsePaymentMethods(r.paymentMethods ? QVariant(*r.paymentMethods)
                                                                                 : QVariant());
    s.showPriceInLabels = r.showPriceInLabels;
    s.showQrCodeInLabels = r.showQrCodeInLabels;
    s.labelRatio = r.labelRatio.value_or(s.labelRatio);
    s.defaultWarehouseId = r.defaultWarehouseId;
    s.enablePosReturns = r.enablePosReturns;
    s.allowUnreferencedReturns = r.allowUnreferencedReturns;
    s.requirePosSessionBeforeSelling = r.requirePosSessionBeforeSelling;
    s.usdDecimalPlaces = int(r.usdDecimalPlaces.value_or(s.usdDecimalPlaces));
    s.usdRoundingIncrement = r.usdRoundingIncrement.value_or(s.usdRoundingIncrement);
    s.lbpDecimalPlaces = int(r.lbpDecimalPlaces.value_or(s.lbpDecimalPlaces));
    s.lbpRoundingIncrement = r.lbpRoundingIncrement.value_or(s.lbpRoundingIncrement);
    s.roundIntermediateValues = r.roundIntermediateValues.value_or(s.roundIntermediateValues);
    s.showCustomerPhoneOnReceipt = r.showCustomerPhoneOnReceipt.value_or(s.showCustomerPhoneOnReceipt);
    s.showProductItemCountOnReceipt = r.showProductItemCountOnReceipt.value_or(s.showProductItemCountOnReceipt);
    s.productTileStyle = r.productTileStyle.value_or(s.productTileStyle);
    s.showPriceInGrid = r.showPriceInGrid.value_or(s.showPriceInGrid);
    s.showStockInGrid = r.showStockInGrid.value_or(s.showStockInGrid);
    s.slimCartStyle = r.slimCartStyle.value_or(s.slimCartStyle);
    return s;
}

// Stores the defaults that fromRow filled in as real values: a row whose label ratio is NULL loads
// with the default ratio, and the next save writes that ratio. From then on a changed default in
// AppSettings no longer reaches the row.
db::SettingsCompanion toRow(const AppSettings& s)
{
    db::SettingsCompanion c;
    // The fixed id makes each save address the same row.
    c.id = 1;
    c.companyName = std::optional<QString>(s.companyName);
    c.serverName = std::optional<QString>(s.serverName);
    c.logo = s.logo;
    c.mainCurrency = s.mainCurrency;
    c.exchangeRate = s.exchangeRate;
    c.taxPercentage = s.taxPercentage;
    c.showTaxes = s.showTaxes;
    c.taxIncluded = s.taxIncluded;
    c.paymentMethods = std::optional<QString>(convert::toJsonTextList(s.paymentMethods));
    c.showPriceInLabels = s.showPriceInLabels;
    c.showQrCodeInLabels = s.showQrCodeInLabels;
    c.labelRatio = std::optional<QString>(s.labelRatio);
    c.defaultWarehouseId = s.defaultWarehouseId;
    c.enablePosReturns = s.enablePosReturns;
    c.allowUnreferencedReturns = s.allowUnreferencedReturns;
    c.requirePosSessionBeforeSelling = s.requirePosSessionBeforeSelling;
    c.usdDecimalPlaces = std::optional<qint64>(s.usdDecimalPlaces);
    c.usdRoundingIncrement = std::optional<double>(s.usdRoundingIncrement);
    c.lbpDecimalPlaces = std::optional<qint64>(s.lbpDecimalPlaces);
    c.lbpRoundingIncrement = std::optional<double>(s.lbpRoundingIncrement);
    c.roundIntermediateValues = std::optional<bool>(s.roundIntermediateValues);
    c.showCustomerPhoneOnReceipt = std::optional<bool>(s.showCustomerPhoneOnReceipt);
    c.showProductItemCountOnReceipt = std::optional<bool>(s.showProductItemCountOnReceipt);
    c.productTileStyle = std::optional<QString>(s.productTileStyle);
    c.showPriceInGrid = std::optional<bool>(s.showPriceInGrid);
    c.showStockInGrid = std::optional<bool>(s.showStockInGrid);
    c.slimCartStyle = std::optional<bool>(s.slimCartStyle);
    c.updatedAt = sql::DateTime::currentDateTime();
    c.deletedAt = std::optional<sql::DateTime>();  // a saved row is the live one
    // Even a save that changes no setting marks the row as waiting for sync.
    c.isPushed = false;
    return c;
}

}  // namespace

// Calling an empty std::function throws, so an empty argument is replaced here. The condition is
// evaluated before the move, so the argument is still intact when tested.
LocalSettingsRepository::LocalSettingsRepository(std::function<AppDatabase&()> database)
    : database_(database ? std::move(database) : std::function<AppDatabase&()>([]() -> AppDatabase& {
          // Runs at each call and not at construction, so the repository can be built before the
          // database is first needed.
          return AppDatabase::getInstance();
      }))
{
}

// The accessor is called inside the try, so a failure to get the database comes back as an error
// result, like a failed query.
Result<AppSettings> LocalSettingsRepository::load()
{
    try {
        const auto rows = SettingsQueries(database_()).getSettings();
        // A table without a row is no error: the caller gets the defaults and nothing is written.
        if (rows.empty()) return Ok<AppSettings>{AppSettings{}};
        return Ok<AppSettings>{fromRow(rows.front())};
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to load settings"), error);
        return Err<AppSettings>{{QStringLiteral("Load settings failed")}};
    }
}

Result<void> LocalSettingsRepository::save(const AppSettings& settings)
{
    // Both values go into one arg() call, which fills the places in a single pass, so a percent
    // sign in the currency text is not taken for a placeholder.
    AppLogger::i(QStringLiteral("Saving settings: mainCurrency=%1, showCustomerPhoneOnReceipt=%2")
                     .arg(settings.mainCurrency, settings.showCustomerPhoneOnReceipt ? QStringLiteral("true")
                                                                                     : QStringLiteral("false")));
    try {
        // Fields the caller left at their defaults overwrite the stored ones. To change one
        // setting, start from a loaded AppSettings.
        SettingsQueries(database_()).upsertSettings(toRow(settings));
        AppLogger::i(QStringLiteral("Settings saved successfully to local database"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to save settings"), error);
        return Err<void>{{QStringLiteral("Save settings failed")}};
    }
    return Ok<void>{};
}

}  // namespace orvo
