// The business's main currency and exchange rate, conversion between USD and
// the main currency, rounding per currency and the text form of amounts: the
// money format of the whole system. Static members over the signed-in user's
// MoneySettings; reads are synchronous and safe on any thread.
#pragma once

#include "app/models/money_settings.h"
#include "app/data/tables/settings_tables.h"

#include <QString>

namespace orvo {

class AppDatabase;
namespace db {
struct Setting;
}

class CurrencyService {
public:
    // The till's own load: currency, rate and rounding from the first settings
    // row; no row changes nothing (the session began with the start values);
    // a failure is logged and the values stay.
    static void initialize(AppDatabase& db);
    static void initialize();
    // The row's currency, rate and rounding into `m`, absent values as the start values.
    static void readRow(const db::Setting& row, MoneySettings& m);
    static void updateSettings(const QString& mainCurrency, double exchangeRate);

    [[nodiscard]] static QString mainCurrency() { return MoneySettings::current().mainCurrency; }
    [[nodiscard]] static double exchangeRate() { return MoneySettings::current().exchangeRate; }
    // "LBP" when the main currency is "USD", else "USD".
    [[nodiscard]] static QString secondaryCurrency();
    // "$", or "LBP " with a trailing blank.
    [[nodiscard]] static QString mainCurrencySymbol();

    [[nodiscard]] static double convertToUSD(double amount);
    [[nodiscard]] static double convertFromUSD(double amount);
    [[nodiscard]] static double convertToSecondary(double amount);

    [[nodiscard]] static int getDecimalPlaces(const QString& currency);
    [[nodiscard]] static double getRoundingIncrement(const QString& currency);
    // Nearest multiple of the currency's increment, halves away from zero.
    [[nodiscard]] static double roundToIncrement(const QString& currency, double amount);
    // The increment first, then the decimal places; never a negative zero.
    [[nodiscard]] static double roundForCurrency(const QString& currency, double amount);
    // "$1,234.50" (below zero "-$1,234.50") for USD; "2,000 LBP" for any other code.
    [[nodiscard]] static QString formatCurrency(const QString& currency, double amount);
    // A people record's amount in the code it was typed in, never converted
    // nor stepped to the till's cash rounding: "USD" and "LBP" to their places
    // as formatCurrency writes them; any other code with two decimals and the
    // code after it ("50,000.00 EUR"); no code reads as USD.
    [[nodiscard]] static QString formatInOwnCurrency(const QString& currency, double amount);
    // The amount to the places formatInOwnCurrency shows, halves away from zero.
    [[nodiscard]] static double roundInOwnCurrency(const QString& currency, double amount);
    [[nodiscard]] static QString formatMainCurrency(double amount);
    [[nodiscard]] static QString formatSecondaryCurrency(double amount);
    // A unit price as formatCurrency, with up to four places where the price
    // has more than the currency ("$2.125"), so a line reads as it multiplies.
    [[nodiscard]] static QString formatUnitPrice(const QString& currency, double amount);
    // Fixed-point with `decimals` digits and a comma before each group of three.
    [[nodiscard]] static QString formatNumber(double amount, int decimals);

    // The rounding values, as the POS settings page assigns them after a save.
    static void setRounding(int usdDecimalPlaces, double usdRoundingIncrement, int lbpDecimalPlaces,
                            double lbpRoundingIncrement);
};

}  // namespace orvo
