/*
 * Converts amounts between USD and the main currency, rounds them and writes them as text, with
 * the values held in MoneySettings. Loads and setters write through MoneySettings::update; the
 * calculations read MoneySettings::current() when called, so a changed setting counts from the
 * next call. Two ways of formatting stand side by side: formatCurrency rounds to the cash
 * increment and knows USD and LBP, while the functions for an own currency round to decimal places
 * only and keep other codes.
 */
#include "app/services/money/currency_service.h"

#include "app/core/app_logger.h"
#include "app/models/round_half_away.h"
#include "app/services/money/settings_row_reader.h"
#include "app/data/tables/settings_tables.h"

#include <cmath>

namespace orvo {

namespace {

// The most decimals a currency is shown with (the settings page's limit too).
constexpr qint64 kMostDecimalPlaces = 6;

// Exact and case-sensitive. Whatever fails this test gets the LBP places, increment and suffix in
// the functions below, which is why codes from people records pass through ownCode first.
bool isUsd(const QString& code)
{
    return code == QLatin1String("USD");
}

// The formatted number with its currency: "$2.00", "-$2.00" (the minus before
// the symbol, as people write it), "2,000 LBP".
QString withCurrency(const QString& currency, const QString& number)
{
    if (!isUsd(currency)) return number + QStringLiteral(" LBP");
    if (number.startsWith(QLatin1Char('-'))) return QStringLiteral("-$") + number.mid(1);
    return QLatin1Char('$') + number;
}

}  // namespace

void CurrencyService::initialize()
{
    // The name is overloaded; the parameter type of onSignedInFile selects the version that takes
    // a database.
    SettingsRowReader::onSignedInFile(&CurrencyService::initialize, QStringLiteral("Error loading currency settings"));
}

void CurrencyService::initialize(AppDatabase& db)
{
    SettingsRowReader::withFirstRow(db, QStringLiteral("Error loading currency settings"), [](const db::Setting& row) {
        MoneySettings::update([&](MoneySettings& m) { readRow(row, m); });
    });
}

void CurrencyService::readRow(const db::Setting& r, MoneySettings& m)
{
    // A row from another device, an import or an older release may hold a
    // figure no amount can be converted or rounded by: it is not taken, and
    // the value held before stays.
    const auto take = [](auto& field, const auto& value, bool usable, const char* column) {
        // Judged column by column: one unusable figure is logged and left out while the rest of
        // the row is still taken.
        if (usable) {
            field = value;
            return;
        }
        AppLogger::w(QStringLiteral("The settings row's %1 cannot be used; kept the value before")
                         .arg(QString::fromLatin1(column)));
    };
    const auto places = [](qint64 value) { return value >= 0 && value <= kMostDecimalPlaces; };
    // Zero, negative, infinite and NaN values are refused because the rate and the increments are
    // used as divisors.
    const auto positive = [](double value) { return std::isfinite(value) && value > 0; };
    take(m.mainCurrency, r.mainCurrency, isUsd(r.mainCurrency) || r.mainCurrency == QLatin1String("LBP"),
         "main_currency");
    take(m.exchangeRate, r.exchangeRate, positive(r.exchangeRate), "exchange_rate");
    // An empty column becomes the start value and passes the check, so it replaces the value held
    // before; only an unusable figure leaves that value in place.
    const qint64 usdPlaces = r.usdDecimalPlaces.value_or(2);
    const qint64 lbpPlaces = r.lbpDecimalPlaces.value_or(0);
    // The range is checked on the 64-bit value, not on the int: 4294967298 would shrink to 2 and
    // look valid, but places() refuses it.
    take(m.usdDecimalPlaces, int(usdPlaces), places(usdPlaces), "usd_decimal_places");
    take(m.lbpDecimalPlaces, int(lbpPlaces), places(lbpPlaces), "lbp_decimal_places");
    const double usdStep = r.usdRoundingIncrement.value_or(0.01);
    const double lbpStep = r.lbpRoundingIncrement.value_or(1000.0);
    take(m.usdRoundingIncrement, usdStep, positive(usdStep), "usd_rounding_increment");
    take(m.lbpRoundingIncrement, lbpStep, positive(lbpStep), "lbp_rounding_increment");
}

void CurrencyService::updateSettings(const QString& mainCurrency, double exchangeRate)
{
    MoneySettings::update([&](MoneySettings& m) {
        m.mainCurrency = mainCurrency;
        m.exchangeRate = exchangeRate;
    });
}

void CurrencyService::setRounding(int usdDecimalPlaces, double usdRoundingIncrement, int lbpDecimalPlaces,
                                  double lbpRoundingIncrement)
{
    MoneySettings::update([&](MoneySettings& m) {
        m.usdDecimalPlaces = usdDecimalPlaces;
        m.usdRoundingIncrement = usdRoundingIncrement;
        m.lbpDecimalPlaces = lbpDecimalPlaces;
        m.lbpRoundingIncrement = lbpRoundingIncrement;
    });
}

QString CurrencyService::secondaryCurrency()
{
    return isUsd(mainCurrency()) ? QStringLiteral("LBP") : QStringLiteral("USD");
}

QString CurrencyService::mainCurrencySymbol()
{
    return isUsd(mainCurrency()) ? QStringLiteral("$") : QStringLiteral("LBP ");
}

double CurrencyService::convertToUSD(double amount)
{
    // Currency and rate come from the same snapshot, so a settings change during the call cannot
    // pair one currency with the other's rate. The rate is LBP per USD: with LBP as main currency
    // and a rate of 90,000, 180,000 gives 2.
    const MoneySettings m = MoneySettings::current();
    return isUsd(m.mainCurrency) ? amount : amount / m.exchangeRate;
}

double CurrencyService::convertFromUSD(double amount)
{
    const MoneySettings m = MoneySettings::current();
    return isUsd(m.mainCurrency) ? amount : amount * m.exchangeRate;
}

double CurrencyService::convertToSecondary(double amount)
{
    const MoneySettings m = MoneySettings::current();
    // The direction follows the main currency: at 90,000, 2 becomes 180,000 when USD is main, and
    // 180,000 becomes 2 when LBP is main.
    return isUsd(m.mainCurrency) ? amount * m.exchangeRate : amount / m.exchangeRate;
}

int CurrencyService::getDecimalPlaces(const QString& currency)
{
    const MoneySettings m = MoneySettings::current();
    return isUsd(currency) ? m.usdDecimalPlaces : m.lbpDecimalPlaces;
}

double CurrencyService::getRoundingIncrement(const QString& currency)
{
    const MoneySettings m = MoneySettings::current();
    return isUsd(currency) ? m.usdRoundingIncrement : m.lbpRoundingIncrement;
}

double CurrencyService::roundToIncrement(const QString& currency, double amount)
{
    const double increment = getRoundingIncrement(currency);
    // Without a positive increment there is no step to round to, and zero would divide by zero;
    // the amount goes back as it came. With a step of 1,000, 12,500 is 12.5 steps, rounds to 13
    // and gives 13,000.
    if (increment <= 0) return amount;
    return roundHalfAway(amount / increment) * increment;
}

double CurrencyService::roundForCurrency(const QString& currency, double amount)
{
    return MoneySettings::current().round(currency, amount);
}

QString CurrencyService::formatNumber(double amount, int decimals)
{
    // QString::number ignores the user's locale: the decimal mark is a point and no grouping is
    // present, which the search and the comma loop below depend on.
    const QString fixed = QString::number(amount, 'f', decimals);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? fixed : fixed.left(dot);
    const QString fraction = dot < 0 ? QString() : fixed.mid(dot + 1);
    const bool negative = integer.startsWith(QLatin1Char('-'));
    // The minus is set aside while grouping; left in, "-123456" would turn into "-,123,456".
    QString digits = negative ? integer.mid(1) : integer;
    // Works from the right, so an inserted comma does not shift the positions still to come:
    // "1234567" becomes "1234,567", then "1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    integer = negative ? QLatin1Char('-') + digits : digits;
    if (decimals > 0 && !fraction.isEmpty()) return integer + QLatin1Char('.') + fraction;
    return integer;
}

QString CurrencyService::formatCurrency(const QString& currency, double amount)
{
    return withCurrency(currency, formatNumber(roundForCurrency(currency, amount), getDecimalPlaces(currency)));
}

QString CurrencyService::formatUnitPrice(const QString& currency, double amount)
{
    constexpr int kMostPlaces = 4;
    const int own = getDecimalPlaces(currency);
    int places = own;
    // Rounded to six decimals to drop binary noise, which would otherwise make a plain price seem
    // to need more places.
    const double exact = std::round(amount * 1e6) / 1e6;
    // Looks for the fewest places that show the price in full. For 2.125 with two places, 2.13 is
    // off by 0.005, three places match and the loop ends. A price that needs more stops at four:
    // 0.123456 is written as 0.1235.
    while (places < kMostPlaces) {
        const double scale = std::pow(10.0, places);
        if (std::abs(std::round(exact * scale) / scale - exact) < 1e-9) break;
        ++places;
    }
    // A price that fits the currency's own places takes the normal way, cash increment included; a
    // longer one is written without that step, which would remove the very digits searched for.
    if (places == own) return formatCurrency(currency, amount);
    return withCurrency(currency, formatNumber(exact, places));
}

namespace {

// A people record's code as stored ("lbp", "" for none) as the code it reads in.
QString ownCode(const QString& currency)
{
    const QString code = currency.trimmed().toUpper();
    return code.isEmpty() ? QStringLiteral("USD") : code;
}

int ownPlaces(const QString& code)
{
    // Other codes get a fixed two places, since getDecimalPlaces would answer with those of LBP.
    return isUsd(code) || code == QLatin1String("LBP") ? CurrencyService::getDecimalPlaces(code) : 2;
}

}  // namespace

double CurrencyService::roundInOwnCurrency(const QString& currency, double amount)
{
    // What was paid or agreed, to the currency's places only: the till's cash
    // step is for takings (a paid 2,345,500 LBP read 2,346,000).
    const double factor = std::pow(10.0, ownPlaces(ownCode(currency)));
    // Adding 0.0 turns a negative zero into a plain one, so that -0.001 at two places is not
    // written as "-0.00".
    return roundHalfAway(amount * factor) / factor + 0.0;
}

QString CurrencyService::formatInOwnCurrency(const QString& currency, double amount)
{
    const QString code = ownCode(currency);
    const QString number = formatNumber(roundInOwnCurrency(code, amount), ownPlaces(code));
    // withCurrency writes "LBP" after everything but USD, so another code has to be appended here.
    return isUsd(code) || code == QLatin1String("LBP") ? withCurrency(code, number) : number + QLatin1Char(' ') + code;
}

QString CurrencyService::formatMainCurrency(double amount)
{
    return formatCurrency(mainCurrency(), amount);
}

QString CurrencyService::formatSecondaryCurrency(double amount)
{
    return formatCurrency(secondaryCurrency(), amount);
}

}  // namespace orvo
