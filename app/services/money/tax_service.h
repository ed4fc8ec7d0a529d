// The business's tax percentage, whether taxes are shown and whether prices
// include tax, with the two tax formulas. Static members over the signed-in
// user's MoneySettings; reads are synchronous and safe on any thread.
#pragma once
#include "app/data/tables/settings_tables.h"

namespace orvo {

class AppDatabase;
struct MoneySettings;
namespace db {
struct Setting;
}

class TaxService {
public:
    // The till's own load: the three values from the first settings row; no
    // row changes nothing (the session began with the start values); a
    // failure is logged and the values stay.
    static void initialize(AppDatabase& db);
    static void initialize();
    // The row's three tax values into `m`.
    static void readRow(const db::Setting& row, MoneySettings& m);
    static void updateTaxPercentage(double percentage);
    static void updateShowTaxes(bool show);
    static void updateTaxIncluded(bool included);

    [[nodiscard]] static double taxPercentage();
    [[nodiscard]] static bool showTaxes();
    [[nodiscard]] static bool taxIncluded();

    // amount + percentage of it; no rounding.
    [[nodiscard]] static double calculateTotalWithTax(double amount);
    // The tax inside an amount that includes it; no rounding.
    [[nodiscard]] static double calculateTaxFromTaxIncluded(double amount);
};

}  // namespace orvo
