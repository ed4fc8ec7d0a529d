/*
 * Holds the values edited on the POS settings page and moves them between the stored settings, the
 * page and the running services. load() fills both the working values and a baseline; the
 * difference between the two is what counts as the user's edits. save() validates, reads the
 * stored row again, lays the edits over it, writes the result in one transaction, and then makes
 * it the new values and baseline before passing it to the services. Exchange rate and tax stay as
 * text while edited and become numbers through readDecimal().
 */
#include "app/features/settings/pages/pos_settings_page_state.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/repositories/local_settings_repository.h"
#include "app/domain/load_settings.h"
#include "app/domain/save_settings.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/pos_display_settings.h"
#include "app/services/money/tax_service.h"
#include "app/utils/search_text.h"
#include "base/sqlite/transaction.h"

#include <QLocale>

#include <algorithm>

#include <cmath>
#include <memory>

namespace orvo {

namespace {

// A NaN increment therefore makes sameAs() report a difference even between a value set and its
// own copy.
bool sameNumber(double a, double b)
{
    return a == b;  // NaN never equals
}

// Calls `copy` with each pair of members that hold one value alike in the
// stored settings and in the page's values. The numbers typed as text and the
// payment methods are read and written on their own.
template <typename Copy>
void forEachKeptField(Copy&& copy)
{
    // valuesOf() and toSettings() both run through this list, so a pair added here is read and
    // written at once. sameAs() and editsOver() name their fields themselves and need the new one
    // too: without it in editsOver(), the user's change to that field would be dropped on saving.
    copy(&AppSettings::mainCurrency, &PosSettingsValues::mainCurrency);
    copy(&AppSettings::showTaxes, &PosSettingsValues::showTaxes);
    copy(&AppSettings::taxIncluded, &PosSettingsValues::taxIncluded);
    copy(&AppSettings::showPriceInLabels, &PosSettingsValues::showPriceInLabels);
    copy(&AppSettings::showQrCodeInLabels, &PosSettingsValues::showQrCodeInLabels);
    copy(&AppSettings::labelRatio, &PosSettingsValues::labelRatio);
    copy(&AppSettings::defaultWarehouseId, &PosSettingsValues::defaultWarehouseId);
    copy(&AppSettings::enablePosReturns, &PosSettingsValues::enablePosReturns);
    copy(&AppSettings::allowUnreferencedReturns, &PosSettingsValues::allowUnreferencedReturns);
    copy(&AppSettings::requirePosSessionBeforeSelling, &PosSettingsValues::requirePosSessionBeforeSelling);
    copy(&AppSettings::usdDecimalPlaces, &PosSettingsValues::usdDecimalPlaces);
    copy(&AppSettings::usdRoundingIncrement, &PosSettingsValues::usdRoundingIncrement);
    copy(&AppSettings::lbpDecimalPlaces, &PosSettingsValues::lbpDecimalPlaces);
    copy(&AppSettings::lbpRoundingIncrement, &PosSettingsValues::lbpRoundingIncrement);
    copy(&AppSettings::roundIntermediateValues, &PosSettingsValues::roundIntermediateValues);
    copy(&AppSettings::showCustomerPhoneOnReceipt, &PosSettingsValues::showCustomerPhoneOnReceipt);
    copy(&AppSettings::showProductItemCountOnReceipt, &PosSettingsValues::showProductItemCountOnReceipt);
    copy(&AppSettings::productTileStyle, &PosSettingsValues::productTileStyle);
    copy(&AppSettings::showPriceInGrid, &PosSettingsValues::showPriceInGrid);
    copy(&AppSettings::showStockInGrid, &PosSettingsValues::showStockInGrid);
    copy(&AppSettings::slimCartStyle, &PosSettingsValues::slimCartStyle);
}

}  // namespace

QString PosSettingsPageState::tr2(const char* english, const char* arabic) const
{
    return QString::fromUtf8(english_ ? english : arabic);
}

QString PosSettingsPageState::saveError(const QString& why) const
{
    return tr2("Error saving settings: ", "خطأ في حفظ الإعدادات: ") + why;
}

// Rate and tax are compared as text, so "11" and "11.0" count as different. The order of the
// payment methods counts as well.
bool PosSettingsValues::sameAs(const PosSettingsValues& o) const
{
    return mainCurrency == o.mainCurrency && exchangeRateText == o.exchangeRateText && taxText == o.taxText &&
           showTaxes == o.showTaxes && taxIncluded == o.taxIncluded && showPriceInLabels == o.showPriceInLabels &&
           showQrCodeInLabels == o.showQrCodeInLabels && labelRatio == o.labelRatio &&
           defaultWarehouseId == o.defaultWarehouseId &&
           paymentMethods.join(QLatin1Char(',')) == o.paymentMethods.join(QLatin1Char(',')) &&
           enablePosReturns == o.enablePosReturns && allowUnreferencedReturns == o.allowUnreferencedReturns &&
           requirePosSessionBeforeSelling == o.requirePosSessionBeforeSelling &&
           usdDecimalPlaces == o.usdDecimalPlaces && sameNumber(usdRoundingIncrement, o.usdRoundingIncrement) &&
           lbpDecimalPlaces == o.lbpDecimalPlaces && sameNumber(lbpRoundingIncrement, o.lbpRoundingIncrement) &&
           roundIntermediateValues == o.roundIntermediateValues &&
           showCustomerPhoneOnReceipt == o.showCustomerPhoneOnReceipt &&
           showProductItemCountOnReceipt == o.showProductItemCountOnReceipt && productTileStyle == o.productTileStyle &&
           showPriceInGrid == o.showPriceInGrid && showStockInGrid == o.showStockInGrid &&
           slimCartStyle == o.slimCartStyle;
}

// Keeps the function rather than a database reference, so load() and save() each ask for the
// database at the moment they run.
PosSettingsPageState::PosSettingsPageState(Required<AppDatabase&()> database) : database_(std::move(database)) {}

// On failure it returns before touching any member, so earlier values and the loaded flag stay as
// they were.
bool PosSettingsPageState::load()
{
    const Result<AppSettings> result = LoadSettings(std::make_shared<LocalSettingsRepository>(database_.function())).call();
    if (result.isErr()) return false;
    const AppSettings& s = result.value();
    values_ = valuesOf(s);
    // Both copies start equal, so nothing counts as edited until values_ changes.
    baseline_ = values_;
    companyName_ = s.companyName;
    serverName_ = s.serverName;
    logo_ = s.logo;
    loaded_ = true;
    return true;
}

// Builds the page's form of a settings row. load() uses it for the starting values and editsOver()
// for the row as it stands at saving time, so both write a number as the same text and an
// untouched one compares equal.
PosSettingsValues PosSettingsPageState::valuesOf(const AppSettings& s)
{
    PosSettingsValues v;
    forEachKeptField([&](auto stored, auto edited) { v.*edited = s.*stored; });
    v.exchangeRateText = decimalText(s.exchangeRate);
    v.taxText = decimalText(s.taxPercentage);
    v.paymentMethods = s.paymentMethods;
    return v;
}

// Unreferenced returns depend on returns being enabled. Turning returns back on does not restore
// the cleared flag.
void PosSettingsPageState::setEnablePosReturns(bool on)
{
    values_.enablePosReturns = on;
    if (!on) values_.allowUnreferencedReturns = false;
}

// False means blank input. A method already listed, whatever its case, returns true without being
// added again: with "Visa" present, " visa " leaves the list unchanged.
bool PosSettingsPageState::addPaymentMethod(const QString& text)
{
    const QString method = text.trimmed();
    if (method.isEmpty()) return false;
    const bool known = std::any_of(values_.paymentMethods.cbegin(), values_.paymentMethods.cend(),
                                   [&](const QString& m) { return m.compare(method, Qt::CaseInsensitive) == 0; });
    if (!known) values_.paymentMethods.append(method);
    return true;
}

// Cash in any letter case is refused. Other methods must match the entry exactly, and false also
// means that no such entry was found.
bool PosSettingsPageState::removePaymentMethod(const QString& method)
{
    if (isCash(method)) return false;
    return values_.paymentMethods.removeOne(method);
}

bool PosSettingsPageState::isCash(const QString& method)
{
    return method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}

// Brings the list to its stored form: trimmed, without blanks or repeats, and with "Cash" first.
// The first spelling of a method wins, so {" Visa", "visa", "", "CASH"} becomes {"Cash", "Visa"}.
QStringList PosSettingsPageState::sanitizedPaymentMethods(const QStringList& methods)
{
    QStringList kept;
    for (const QString& entry : methods) {
        const QString method = entry.trimmed();
        if (method.isEmpty()) continue;
        const bool seen = std::any_of(kept.cbegin(), kept.cend(),
                                      [&](const QString& k) { return k.compare(method, Qt::CaseInsensitive) == 0; });
        // Cash is skipped here in every spelling because one fixed entry is put in front after the
        // loop. An empty input thus still gives a list with "Cash" in it.
        if (!seen && !isCash(method)) kept.append(method);
    }
    kept.prepend(QStringLiteral("Cash"));
    return kept;
}

// Writes the fewest digits that read back as the same double, without an exponent, and with at
// least one decimal: 11 becomes "11.0" and 0.5 stays "0.5". Infinity and NaN leave early so that
// ".0" is not attached to them.
QString PosSettingsPageState::decimalText(double value)
{
    if (!std::isfinite(value)) return QString::number(value);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

std::optional<double> PosSettingsPageState::readDecimal(const QString& text)
{
    // Digits typed on an Arabic or Persian keyboard are the same figures.
    bool ok = false;
    const double value = latinNumberText(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Returns the message for the first rule broken, or nullopt when the values may be saved. It looks
// at the page's own values, before they are merged with the stored row.
std::optional<QString> PosSettingsPageState::validate() const
{
    // Amounts are divided by the rate and rounded by the increments: a zero or
    // a negative one would corrupt every total.
    const std::optional<double> rate = readDecimal(values_.exchangeRateText);
    if (!rate || *rate <= 0) return tr2("Exchange rate must be a number greater than 0", "يجب أن يكون سعر الصرف رقماً أكبر من 0");
    const std::optional<double> tax = readDecimal(values_.taxText);
    // Both ends are allowed: 0 and 100 pass, 100.5 does not. The empty case is tested first
    // because the comparisons dereference the result.
    if (!tax || *tax < 0 || *tax > 100) return tr2("Tax percentage must be a number from 0 to 100",
                                             "يجب أن تكون نسبة الضريبة رقماً من 0 إلى 100");
    const auto decimalsOk = [](int places) { return places >= 0 && places <= kMaxDecimalPlaces; };
    if (!decimalsOk(values_.usdDecimalPlaces) || !decimalsOk(values_.lbpDecimalPlaces)) {
        return tr2("Decimal places must be from 0 to %1", "يجب أن تكون الخانات العشرية من 0 إلى %1")
            .arg(kMaxDecimalPlaces);
    }
    // Infinity would pass the comparison with 0 alone, so finiteness is tested as well.
    const auto incrementOk = [](double step) { return std::isfinite(step) && step > 0; };
    if (!incrementOk(values_.usdRoundingIncrement) || !incrementOk(values_.lbpRoundingIncrement)) {
        return tr2("Rounding increment must be greater than 0", "يجب أن يكون مقدار التقريب أكبر من 0");
    }
    return std::nullopt;
}

// Compares three states field by field: stored now, edited and baseline. With a baseline tax of
// "11.0" and a stored tax that has since become 12, an untouched field yields "12.0", while a
// typed "10" yields "10".
PosSettingsValues PosSettingsPageState::editsOver(const AppSettings& stored) const
{
    // Only what the user changed here goes over the row as stored now: a value
    // a sync brought while the page was open is not written back stale.
    PosSettingsValues out = valuesOf(stored);
    const PosSettingsValues& v = values_;
    const PosSettingsValues& was = baseline_;
    const auto take = [](auto& field, const auto& edited, const auto& before) {
        // The test is against the baseline, not the stored row. Retyping "11.0" as "11" counts as
        // an edit, so it replaces a tax changed in storage meanwhile.
        if (!(edited == before)) field = edited;
    };
    take(out.mainCurrency, v.mainCurrency, was.mainCurrency);
    take(out.exchangeRateText, v.exchangeRateText, was.exchangeRateText);
    take(out.taxText, v.taxText, was.taxText);
    take(out.showTaxes, v.showTaxes, was.showTaxes);
    take(out.taxIncluded, v.taxIncluded, was.taxIncluded);
    take(out.showPriceInLabels, v.showPriceInLabels, was.showPriceInLabels);
    take(out.showQrCodeInLabels, v.showQrCodeInLabels, was.showQrCodeInLabels);
    take(out.labelRatio, v.labelRatio, was.labelRatio);
    // The list is taken as one value: a single added or removed method puts the page's whole list
    // in place of the stored one.
    take(out.paymentMethods, v.paymentMethods, was.paymentMethods);
    take(out.defaultWarehouseId, v.defaultWarehouseId, was.defaultWarehouseId);
    take(out.enablePosReturns, v.enablePosReturns, was.enablePosReturns);
    take(out.allowUnreferencedReturns, v.allowUnreferencedReturns, was.allowUnreferencedReturns);
    take(out.requirePosSessionBeforeSelling, v.requirePosSessionBeforeSelling, was.requirePosSessionBeforeSelling);
    take(out.usdDecimalPlaces, v.usdDecimalPlaces, was.usdDecimalPlaces);
    take(out.usdRoundingIncrement, v.usdRoundingIncrement, was.usdRoundingIncrement);
    take(out.lbpDecimalPlaces, v.lbpDecimalPlaces, was.lbpDecimalPlaces);
    take(out.lbpRoundingIncrement, v.lbpRoundingIncrement, was.lbpRoundingIncrement);
    take(out.roundIntermediateValues, v.roundIntermediateValues, was.roundIntermediateValues);
    take(out.showCustomerPhoneOnReceipt, v.showCustomerPhoneOnReceipt, was.showCustomerPhoneOnReceipt);
    take(out.showProductItemCountOnReceipt, v.showProductItemCountOnReceipt, was.showProductItemCountOnReceipt);
    take(out.productTileStyle, v.productTileStyle, was.productTileStyle);
    take(out.showPriceInGrid, v.showPriceInGrid, was.showPriceInGrid);
    take(out.showStockInGrid, v.showStockInGrid, was.showStockInGrid);
    take(out.slimCartStyle, v.slimCartStyle, was.slimCartStyle);
    return out;
}

// Starts from the stored row so that settings this page does not handle pass through unchanged.
// Rate or tax text that cannot be read leaves the stored number in place.
AppSettings PosSettingsPageState::toSettings(const AppSettings& stored, const PosSettingsValues& v)
{
    AppSettings s = stored;  // company name, server name and logo stay as stored
    forEachKeptField([&](auto kept, auto edited) { s.*kept = v.*edited; });
    s.exchangeRate = readDecimal(v.exchangeRateText).value_or(stored.exchangeRate);
    s.taxPercentage = readDecimal(v.taxText).value_or(stored.taxPercentage);
    s.paymentMethods = sanitizedPaymentMethods(v.paymentMethods);
    return s;
}

// Moves the default mark to one warehouse. Other active warehouses that carry it are cleared
// first, and those without it are not written, which avoids needless pushes. save() calls this
// inside its transaction, so the marks change together with the setting.
void PosSettingsPageState::updateWarehouseDefaultFlag(AppDatabase& db, const QString& warehouseId)
{
    WarehouseService warehouses(db);
    const auto flagged = [&](const QString& id, bool isDefault) {
        db::WarehousesCompanion change;
        change.id = id;
        change.isDefault = isDefault;
        change.updatedAt = sql::DateTime::currentDateTime();
        warehouses.updateWarehouse(change);  // leaves the row to be pushed
    };
    for (const db::Warehouse& w : warehouses.getActiveWarehouses()) {
        if (w.isDefault && w.id != warehouseId) flagged(w.id, false);
    }
    flagged(warehouseId, true);
}

// A refusal or failure returns before values_ and baseline_ are replaced, so the user's edits
// remain on the page and can be saved again.
PosSettingsPageState::SaveOutcome PosSettingsPageState::save()
{
    if (const std::optional<QString> refused = validate()) return {false, *refused};
    auto repository = std::make_shared<LocalSettingsRepository>(database_.function());
    // Without the stored row the company fields would be overwritten by
    // stand-ins: store nothing instead.
    const Result<AppSettings> stored = LoadSettings(repository).call();
    if (stored.isErr()) return {false, saveError(stored.failure().message)};
    const PosSettingsValues merged = editsOver(stored.value());
    const AppSettings next = toSettings(stored.value(), merged);
    // Compared with the baseline, so a default brought by a sync does not rewrite the marks here;
    // only the user's own choice does. Having no warehouse selected leaves the marks alone too.
    const bool warehouseChanged = values_.defaultWarehouseId && values_.defaultWarehouseId != baseline_.defaultWarehouseId;
    QFuture<void> durable;
    try {
        AppDatabase& db = database_();
        // The settings row and the warehouse marks share this transaction. Commit is reached after
        // both are written; a failed settings write returns before it.
        sql::Transaction tx(db.connection());
        const Result<void> written = SaveSettings(repository).call(next);
        if (written.isErr()) return {false, saveError(written.failure().message)};
        if (warehouseChanged) updateWarehouseDefaultFlag(db, *values_.defaultWarehouseId);
        tx.commit();
        // Requested after the commit and not waited for here: the future goes to the caller in the
        // outcome, and the success message does not mean that it has finished.
        durable = db.connection().whenDurable();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Failed to save POS settings"), error);
        return {false, saveError(QString::fromUtf8(error.what()))};
    }
    // The page now holds the row as stored, the values brought by a sync included.
    values_ = merged;
    // Moving the baseline makes the next save treat only later changes as edits. Left at the old
    // one, values saved now would be written again over newer stored ones.
    baseline_ = values_;
    applyToServices();
    return {true, tr2("POS settings saved", "تم حفظ إعدادات نقطة البيع"), durable};
}

// Passes the saved values on to settings held statically, outside this object. save() calls it
// after values_ has taken the merged row, so changes that came from storage are applied along with
// the user's; load() does not call it.
void PosSettingsPageState::applyToServices() const
{
    const PosSettingsValues& v = values_;
    // The dereference has no fallback: taxText must be text that readDecimal() can read by the
    // time this runs.
    TaxService::updateTaxPercentage(*readDecimal(v.taxText));
    TaxService::updateShowTaxes(v.showTaxes);
    TaxService::updateTaxIncluded(v.taxIncluded);
    PosDisplaySettings::productTileStyle = v.productTileStyle;
    PosDisplaySettings::showPriceInGrid = v.showPriceInGrid;
    PosDisplaySettings::showStockInGrid = v.showStockInGrid;
    PosDisplaySettings::slimCartStyle = v.slimCartStyle;
    CurrencyService::setRounding(v.usdDecimalPlaces, v.usdRoundingIncrement, v.lbpDecimalPlaces,
                                 v.lbpRoundingIncrement);
}

}  // namespace orvo
