// The process-wide money settings of the moment: main currency, exchange
// rate, rounding per currency and tax. The money services keep them; document
// writes take one snapshot of them. Guarded by a mutex, so any thread may read.
#pragma once

#include <QString>

#include <functional>

namespace orvo {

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

    [[nodiscard]] static MoneySettings current();
    // An amount stored on a document, in USD: unchanged for "USD", else
    // divided by the document's own rate (LBP per USD).
    [[nodiscard]] static double storedAmountToUsd(const QString& currency, double amount, double rate)
    {
        return currency == QLatin1String("USD") ? amount : amount / rate;
    }
    static void update(const std::function<void(MoneySettings&)>& change);
    // Tests only: back to the start values above.
    static void resetForTesting();

    bool operator==(const MoneySettings&) const = default;
};

}  // namespace orvo
