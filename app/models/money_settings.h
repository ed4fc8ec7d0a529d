// The money settings of the signed-in user: main currency, exchange rate,
// rounding per currency and tax. They live in the user's session (so a new
// user starts from the start values, never from the previous user's), are
// loaded from the user's file when it is opened, and document writes take
// one snapshot of them. Guarded by a mutex, so any thread may read.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orvo {

// The largest amount a form takes: beyond it a double no longer holds every
// cent, and the figure stored would not be the one typed. Its steps are a
// 64th of a cent up to 2^46 (7e13), but reading the typed text and rounding
// it to the cent each err by up to half a step: 89999999999999.99 came back
// as .98. Below 2^44 (1.76e13) every cent survives both.
inline constexpr double kLargestExactAmount = 1e13;
// The largest amount the server keeps (NUMERIC(18,6): under a million
// million); a larger price or cost is refused by every push of its row.
inline constexpr double kLargestStoredAmount = 999'999'999'999.99;
// The largest figure of a line's or a document's amounts the server keeps
// (NUMERIC(15,2)); a document past it would be refused by every push.
inline constexpr double kLargestStoredTotal = 9'999'999'999'999.99;

struct MoneySettings {
    QString mainCurrency = QStringLiteral("USD");
    double exchangeRate = 1.0;  // LBP per USD
    int usdDecimalPlaces = 2;
    double usdRoundingIncrement = 0.01;
    int lbpDecimalPlaces = 0;
    double lbpRoundingIncrement = 1000.0;
    double taxPercentage = 10.0;
    bool showTaxes = true;
    bool taxIncluded = false;

    // The session's values; the start values above without a session.
    [[nodiscard]] static MoneySettings current();
    // The session's values once they were loaded from its file; nullopt before
    // that and without a session. What a stored document may snapshot.
    [[nodiscard]] static std::optional<MoneySettings> loaded();
    // An amount stored on a document, in USD: unchanged for "USD", else
    // divided by the document's own rate (LBP per USD).
    [[nodiscard]] static double storedAmountToUsd(const QString& currency, double amount, double rate)
    {
        return currency == QLatin1String("USD") ? amount : amount / rate;
    }
    // An amount as it is stored and shown in `currency`: to the currency's
    // rounding step, then its decimal places, halves away from zero
    // (docs/money.md). A document's amounts are rounded once, when made.
    [[nodiscard]] double round(const QString& currency, double amount) const;
    // The same in the main currency.
    [[nodiscard]] double round(double amount) const { return round(mainCurrency, amount); }
    // A line's amount before tax: quantity x price less its discount, rounded once.
    [[nodiscard]] double lineNet(double price, double quantity, double discountPercent) const;
    // Whether a rate between the two currencies was set: the start value 1
    // (or none) converts nothing a customer could use, so no amount is shown
    // in the other currency.
    [[nodiscard]] bool hasExchangeRate() const { return exchangeRate > 0.0 && exchangeRate != 1.0; }
    // Changes the session's values. Throws std::logic_error without a session:
    // there is no user whose settings could change.
    static void update(const std::function<void(MoneySettings&)>& change);
    // Replaces the session's values with those read from its file and marks
    // them loaded. Throws std::logic_error without a session.
    static void load(const MoneySettings& values);
    // Tests only: the session's values back to the start values, not loaded.
    static void resetForTesting();

    bool operator==(const MoneySettings&) const = default;
};

}  // namespace orvo
