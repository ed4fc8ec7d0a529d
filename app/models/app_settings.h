// The business settings: the value of the one `settings` row. The member
// initialisers are the values answered when the table has no row, by the
// settings repository and the data service's settings map alike.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct AppSettings {
    QString companyName = QStringLiteral("My Company");
    QString serverName = QStringLiteral("Administrator");
    std::optional<QByteArray> logo;
    QString mainCurrency = QStringLiteral("USD");
    double exchangeRate = 1.0;  // LBP per USD
    double taxPercentage = 10.0;
    bool showTaxes = true;
    bool taxIncluded = false;
    QStringList paymentMethods = {QStringLiteral("Cash")};
    bool showPriceInLabels = true;
    bool showQrCodeInLabels = true;
    QString labelRatio = QStringLiteral("52:26");
    std::optional<QString> defaultWarehouseId;
    bool enablePosReturns = false;
    bool allowUnreferencedReturns = false;
    bool requirePosSessionBeforeSelling = true;
    int usdDecimalPlaces = 2;
    double usdRoundingIncrement = 0.01;
    int lbpDecimalPlaces = 0;
    double lbpRoundingIncrement = 1000.0;
    bool roundIntermediateValues = true;
    bool showCustomerPhoneOnReceipt = true;
    bool showProductItemCountOnReceipt = true;
    QString productTileStyle = QStringLiteral("classic");
    bool showPriceInGrid = true;
    bool showStockInGrid = true;
    bool slimCartStyle = false;

    bool operator==(const AppSettings&) const = default;
};

}  // namespace orvo
