#include "app/data/data_service/settings_data_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo {

namespace {

QVariantMap defaults()
{
    return {{QStringLiteral("companyName"), QStringLiteral("My Company")},
            {QStringLiteral("serverName"), QStringLiteral("Administrator")},
            {QStringLiteral("logoBytes"), QVariant()},
            {QStringLiteral("mainCurrency"), QStringLiteral("USD")},
            {QStringLiteral("exchangeRate"), 1.0},
            {QStringLiteral("taxPercentage"), 10.0},
            {QStringLiteral("showTaxes"), true},
            {QStringLiteral("taxIncluded"), false},
            {QStringLiteral("paymentMethods"), QVariant()},
            {QStringLiteral("enablePosReturns"), false},
            {QStringLiteral("allowUnreferencedReturns"), false},
            {QStringLiteral("requirePosSessionBeforeSelling"), false},
            {QStringLiteral("showCustomerPhoneOnReceipt"), true},
            {QStringLiteral("showProductItemCountOnReceipt"), true}};
}

}  // namespace

QVariantMap SettingsDataService::loadSettings() const
{
    try {
        const auto rows = SettingsQueries(db_).getSettings();
        if (rows.empty()) return defaults();
        const auto& r = rows.front();
        return {{QStringLiteral("companyName"), r.companyName.value_or(QStringLiteral("My Company"))},
                {QStringLiteral("serverName"), r.serverName.value_or(QStringLiteral("Administrator"))},
                {QStringLiteral("logoBytes"), r.logo ? QVariant(*r.logo) : QVariant()},
                {QStringLiteral("mainCurrency"), r.mainCurrency},
                {QStringLiteral("exchangeRate"), r.exchangeRate},
                {QStringLiteral("taxPercentage"), r.taxPercentage},
                {QStringLiteral("showTaxes"), r.showTaxes},
                {QStringLiteral("taxIncluded"), r.taxIncluded},
                {QStringLiteral("paymentMethods"), r.paymentMethods ? QVariant(*r.paymentMethods) : QVariant()},
                {QStringLiteral("enablePosReturns"), r.enablePosReturns},
                {QStringLiteral("allowUnreferencedReturns"), r.allowUnreferencedReturns},
                {QStringLiteral("requirePosSessionBeforeSelling"), r.requirePosSessionBeforeSelling},
                {QStringLiteral("showCustomerPhoneOnReceipt"), r.showCustomerPhoneOnReceipt.value_or(true)},
                {QStringLiteral("showProductItemCountOnReceipt"), r.showProductItemCountOnReceipt.value_or(true)}};
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading settings"), error);
        return defaults();
    }
}

QStringList SettingsDataService::loadPaymentMethods() const
{
    return parsePaymentMethods(loadSettings().value(QStringLiteral("paymentMethods")));
}

QStringList SettingsDataService::parsePaymentMethods(const QVariant& stored)
{
    const QStringList cash{QStringLiteral("Cash")};
    if (!stored.isValid() || stored.isNull()) return cash;
    const QString text = stored.toString().trimmed();
    if (text.isEmpty() || !text.startsWith(QLatin1Char('['))) return cash;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray()) return cash;
    QStringList methods;
    for (const QJsonValue& v : doc.array()) methods << v.toVariant().toString();
    return methods.isEmpty() ? cash : methods;
}

}  // namespace orvo
