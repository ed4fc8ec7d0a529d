// What the "POS & Sales" settings page edits: every point-of-sale field of
// the settings row against the baseline last loaded or saved, so the page
// knows when it holds edits, and the save that checks the values, writes the
// row and the POS warehouse's default flag in one transaction and then hands
// the new values to the money services. No widgets; UI thread, owned by the
// page.
#pragma once

#include "app/models/app_settings.h"
#include "app/utils/required.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo {

class AppDatabase;

// The edited values. The exchange rate and the tax are the texts of their
// fields; everything else is the setting's own value.
struct PosSettingsValues {
    QString mainCurrency = QStringLiteral("USD");
    QString exchangeRateText;
    QString taxText;
    bool showTaxes = true;
    bool taxIncluded = false;
    bool showPriceInLabels = true;
    bool showQrCodeInLabels = true;
    QString labelRatio = QStringLiteral("52:26");
    QStringList paymentMethods = {QStringLiteral("Cash")};
    std::optional<QString> defaultWarehouseId;
    bool enablePosReturns = false;
    bool allowUnreferencedReturns = false;
    bool requirePosSessionBeforeSelling = false;
    int usdDecimalPlaces = 2;
    double usdRoundingIncrement = 0.01;
    int lbpDecimalPlaces = 0;
    double lbpRoundingIncrement = 1000;
    bool roundIntermediateValues = true;
    bool showCustomerPhoneOnReceipt = true;
    bool showProductItemCountOnReceipt = true;
    QString productTileStyle = QStringLiteral("classic");
    bool showPriceInGrid = true;
    bool showStockInGrid = true;
    bool slimCartStyle = false;

    // Numbers compare as numbers (a value that is no number never equals),
    // the texts as texts ("1" is not "1.0"), the methods as one joined text.
    [[nodiscard]] bool sameAs(const PosSettingsValues& other) const;
};

class PosSettingsPageState {
public:
    static constexpr int kMaxDecimalPlaces = 6;

    // The database of each call.
    explicit PosSettingsPageState(Required<AppDatabase&()> database);

    // Reads the settings row into values and baselines; false (values as
    // before) when it cannot be read.
    bool load();

    [[nodiscard]] const PosSettingsValues& values() const { return values_; }
    [[nodiscard]] PosSettingsValues& values() { return values_; }
    [[nodiscard]] const PosSettingsValues& baseline() const { return baseline_; }
    [[nodiscard]] bool hasUnsavedChanges() const { return !values_.sameAs(baseline_); }
    [[nodiscard]] bool isLoaded() const { return loaded_; }

    // For the sample receipt only; this page never writes them.
    [[nodiscard]] const QString& companyName() const { return companyName_; }
    [[nodiscard]] const QString& serverName() const { return serverName_; }
    [[nodiscard]] const std::optional<QByteArray>& logo() const { return logo_; }

    // Turning returns off also turns unreferenced returns off.
    void setEnablePosReturns(bool on);
    // Trims the text; appends it unless a method of any case holds it. False
    // for a blank text (the field keeps it), true when the field is to be cleared.
    bool addPaymentMethod(const QString& text);
    // Removes the first such entry; never cash in any case. True when removed.
    bool removePaymentMethod(const QString& method);

    // Language of the messages validate() and save() give; English by default.
    void setEnglish(bool english) { english_ = english; }

    // Null when every value may be stored, else why not.
    [[nodiscard]] std::optional<QString> validate() const;

    struct SaveOutcome {
        bool saved = false;
        QString message;  // "POS settings saved" or why nothing was stored
        QFuture<void> durable;  // when the saved settings are on the disk
    };
    // Refuses values that do not hold; keeps the stored company fields; writes
    // the row and, for a newly chosen warehouse, the warehouses' default flags
    // in one transaction, then updates the money services and the baselines.
    SaveOutcome save();

    // Shortest text that reads back to the same number, ".0" on whole numbers.
    [[nodiscard]] static QString decimalText(double value);
    // A finite number from a trimmed text (Arabic-Indic digits and "٫" read
    // as their Western forms), else null.
    [[nodiscard]] static std::optional<double> readDecimal(const QString& text);
    // Trimmed, blanks dropped, the first form of each case-insensitive
    // duplicate kept; "Cash" exactly once and first.
    [[nodiscard]] static QStringList sanitizedPaymentMethods(const QStringList& methods);
    [[nodiscard]] static bool isCash(const QString& method);

private:
    [[nodiscard]] static PosSettingsValues valuesOf(const AppSettings& settings);
    // The stored row's values with the fields edited here (those that differ from the baselines) over them.
    [[nodiscard]] PosSettingsValues editsOver(const AppSettings& stored) const;
    [[nodiscard]] static AppSettings toSettings(const AppSettings& stored, const PosSettingsValues& values);
    void updateWarehouseDefaultFlag(AppDatabase& db, const QString& warehouseId);
    void applyToServices() const;
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;
    [[nodiscard]] QString saveError(const QString& why) const;

    Required<AppDatabase&()> database_;
    PosSettingsValues values_;
    PosSettingsValues baseline_;
    QString companyName_ = QStringLiteral("Company Name");
    QString serverName_ = QStringLiteral("Administrator");
    std::optional<QByteArray> logo_;
    bool loaded_ = false;
    bool english_ = true;
};

}  // namespace orvo
