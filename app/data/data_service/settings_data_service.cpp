/*
 * Turns the stored settings row into a map with fixed keys, and the stored payment methods into a
 * list of names. A missing row or a failed read gives the default map, so callers need no error
 * path. Payment methods pass through the same map as raw text and are parsed last, with cash as
 * the fallback.
 */
#include "app/data/data_service/settings_data_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/settings_queries.h"
#include "app/models/app_settings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orvo {

namespace {

// The map without a row: the same values the settings repository answers,
// taken from one place so the till and the settings pages never disagree.
QVariantMap defaults()
{
    // The values come from a default-constructed AppSettings. The keys must match those in
    // loadSettings; a key added to one map belongs in the other.
    const AppSettings d;
    return {{QStringLiteral("companyName"), d.companyName},
            {QStringLiteral("serverName"), d.serverName},
            {QStringLiteral("logoBytes"), QVariant()},
            {QStringLiteral("mainCurrency"), d.mainCurrency},
            {QStringLiteral("exchangeRate"), d.exchangeRate},
            {QStringLiteral("taxPercentage"), d.taxPercentage},
            {QStringLiteral("showTaxes"), d.showTaxes},
            {QStringLiteral("taxIncluded"), d.taxIncluded},
            {QStringLiteral("paymentMethods"), QVariant()},
            {QStringLiteral("enablePosReturns"), d.enablePosReturns},
            {QStringLiteral("allowUnreferencedReturns"), d.allowUnreferencedReturns},
            {QStringLiteral("requirePosSessionBeforeSelling"), d.requirePosSessionBeforeSelling},
            {QStringLiteral("showCustomerPhoneOnReceipt"), d.showCustomerPhoneOnReceipt},
            {QStringLiteral("showProductItemCountOnReceipt"), d.showProductItemCountOnReceipt}};
}

}  // namespace

QVariantMap SettingsDataService::loadSettings() const
{
    try {
        const auto rows = SettingsQueries(db_).getSettings();
        if (rows.empty()) return defaults();
        // Only the first row is used, should there be more.
        const auto& r = rows.front();
        // Supplies the fallback for single columns that are null in an existing row, such as the
        // company name.
        const AppSettings d;
        return {{QStringLiteral("companyName"), r.companyName.value_or(d.companyName)},
                {QStringLiteral("serverName"), r.serverName.value_or(d.serverName)},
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
                {QStringLiteral("showCustomerPhoneOnReceipt"),
                 r.showCustomerPhoneOnReceipt.value_or(d.showCustomerPhoneOnReceipt)},
                {QStringLiteral("showProductItemCountOnReceipt"),
                 r.showProductItemCountOnReceipt.value_or(d.showProductItemCountOnReceipt)}};
    } catch (const std::exception& error) {
        // The error goes to the log alone; the caller gets the same map as for an empty table.
        AppLogger::e(QStringLiteral("Error loading settings"), error);
        return defaults();
    }
}

QStringList SettingsDataService::loadPaymentMethods() const
{
    // Null in the default map, so without a settings row this ends in the cash fallback.
    return parsePaymentMethods(loadSettings().value(QStringLiteral("paymentMethods")));
}

QStringList SettingsDataService::parsePaymentMethods(const QVariant& stored)
{
    const QStringList cash{QStringLiteral("Cash")};
    if (!stored.isValid() || stored.isNull()) return cash;
    const QString text = stored.toString().trimmed();
    // Plain text such as "Card" is not taken as a method name: without an opening bracket the
    // answer is cash.
    if (text.isEmpty() || !text.startsWith(QLatin1Char('['))) return cash;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Malformed JSON gives a null document, which is no array either, so "[Card" also ends here.
    if (!doc.isArray()) return cash;
    QStringList methods;
    // Elements that are not text are converted: ["Card", 5] gives "Card" and "5".
    for (const QJsonValue& v : doc.array()) methods << v.toVariant().toString();
    // An empty array is valid JSON but would leave the till without a way to pay, so it too gives
    // cash.
    return methods.isEmpty() ? cash : methods;
}

}  // namespace orvo
