// The settings as the till and the printouts read them: a map of the row with
// fallbacks, and the payment method names. Never fails. Stateless over the
// database it is given; used on that database's thread.
#pragma once

#include <QStringList>
#include <QVariantMap>

namespace orvo {

class AppDatabase;

class SettingsDataService {
public:
    explicit SettingsDataService(AppDatabase& db) : db_(db) {}

    // Keys "companyName", "serverName", "logoBytes", "mainCurrency",
    // "exchangeRate", "taxPercentage", "showTaxes", "taxIncluded",
    // "paymentMethods" (the stored JSON text or null), "enablePosReturns",
    // "allowUnreferencedReturns", "requirePosSessionBeforeSelling",
    // "showCustomerPhoneOnReceipt", "showProductItemCountOnReceipt".
    [[nodiscard]] QVariantMap loadSettings() const;
    // Never empty: ["Cash"] when nothing usable is stored.
    [[nodiscard]] QStringList loadPaymentMethods() const;

    // The names of a stored JSON array text; ["Cash"] for anything else.
    [[nodiscard]] static QStringList parsePaymentMethods(const QVariant& stored);

private:
    AppDatabase& db_;
};

}  // namespace orvo
