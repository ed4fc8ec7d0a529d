/*
 * Loads, changes and applies the tax values held in MoneySettings. Both formulas read the
 * percentage when called, so a change counts from the next calculation.
 */
#include "app/services/money/tax_service.h"

#include "app/services/money/settings_row_reader.h"
#include "app/models/money_settings.h"
#include "app/data/tables/settings_tables.h"

namespace orvo {

void TaxService::initialize()
{
    SettingsRowReader::onSignedInFile(&TaxService::initialize, QStringLiteral("Error loading tax settings"));
}

void TaxService::initialize(AppDatabase& db)
{
    SettingsRowReader::withFirstRow(db, QStringLiteral("Error loading tax settings"), [](const db::Setting& row) {
        // The update starts from the values in force and readRow sets the tax fields alone, so
        // currency and rounding are kept.
        MoneySettings::update([&](MoneySettings& m) { readRow(row, m); });
    });
}

void TaxService::readRow(const db::Setting& r, MoneySettings& m)
{
    m.taxPercentage = r.taxPercentage;
    m.showTaxes = r.showTaxes;
    m.taxIncluded = r.taxIncluded;
}

void TaxService::updateTaxPercentage(double percentage)
{
    MoneySettings::update([&](MoneySettings& m) { m.taxPercentage = percentage; });
}

void TaxService::updateShowTaxes(bool show)
{
    MoneySettings::update([&](MoneySettings& m) { m.showTaxes = show; });
}

void TaxService::updateTaxIncluded(bool included)
{
    MoneySettings::update([&](MoneySettings& m) { m.taxIncluded = included; });
}

double TaxService::taxPercentage()
{
    return MoneySettings::current().taxPercentage;
}

bool TaxService::showTaxes()
{
    return MoneySettings::current().showTaxes;
}

bool TaxService::taxIncluded()
{
    return MoneySettings::current().taxIncluded;
}

double TaxService::calculateTotalWithTax(double amount)
{
    // The amount is net: at 10 percent, 200 gives 200 + 0.1 * 200 = 220.
    return amount + (taxPercentage() / 100.0) * amount;
}

double TaxService::calculateTaxFromTaxIncluded(double amount)
{
    // The amount is gross, so the net part is found by division first: at 10 percent, 220 / 1.1 is
    // 200 and the tax 20. Taking 10 percent of 220 would give 22.
    return amount - amount / (1 + taxPercentage() / 100.0);
}

}  // namespace orvo
