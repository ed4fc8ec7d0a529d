// Brings an amount stored on a document back to USD with the currency code
// and exchange rate stored on that same document (docs/money.md).
#pragma once

#include "app/models/money_settings.h"

#include <QString>

namespace orvo {

class HistoricalCurrencyService {
public:
    // The amount for "USD"; amount / rate for any other code (LBP per USD).
    [[nodiscard]] static double convertToUSD(const QString& currency, double amount, double exchangeRate)
    {
        return MoneySettings::storedAmountToUsd(currency, amount, exchangeRate);
    }
};

}  // namespace orvo
