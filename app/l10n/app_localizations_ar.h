// The Arabic texts.
#pragma once

#include "app/l10n/app_localizations.h"

namespace orvo {

// Supplies the interface's texts in Arabic through overrides that keep no state of their own. One
// const instance lives for the process: AppLocalizations::setActiveLocale("ar") makes
// AppLocalizations::of() return it, so a caller gets Arabic through the base type without naming
// this class. lookupAppLocalizations("ar") builds a separate object that the caller owns. Fixed
// wordings take no argument, while texts built around a name, a path or a number take it as a
// parameter. The override keyword ties the signatures to the interface: a parameter changed there
// stops the build here.
class AppLocalizationsAr final : public AppLocalizations {
public:
    // The code goes to the base class. "ar" is the exact spelling that setActiveLocale(),
    // lookupAppLocalizations() and the Arabic branch of PluralRules::category() compare with, so
    // another form such as "ar_AE" would match none of them.
    AppLocalizationsAr() : AppLocalizations(QStringLiteral("ar")) {}

    QString stockQty() const override;
    QString price() const override;
    QString productNotFound() const override;
    QString lastName() const override;
    QString type() const override;
    QString remove() const override;
    QString capacity() const override;
    QString firstName() const override;
    QString name() const override;
    QString cost() const override;
    QString notes() const override;
    QString customer() const override;
    QString id() const override;
    QString status() const override;
    QString barcode() const override;
    QString remoteId() const override;
    QString quantity() const override;
    // Takes the percentage as text, so its decimals and digits are settled before the call.
    QString orderDiscountPercent(const QString& percent) const override;
    QString ordersCount(qint64 count) const override;
    QString orderCount(qint64 count) const override;
    QString openTaskCount(qint64 count) const override;
    QString eventCountFormat(const QString& label, qint64 count) const override;

    QString signInToYourAccount() const override;
    QString username() const override;
    QString password() const override;
    QString signIn() const override;
    QString noInternetConnection() const override;
    QString serverCertificateNotVerified() const override;
    QString settingsFileUnreadable(const QString& path, const QString& reason) const override;
    QString pleaseEnterYourUsername() const override;
    QString usernameMinLength() const override;
    QString pleaseEnterYourPassword() const override;
    QString newPasswordMinLength() const override;
    QString loginInProgressLongWait() const override;
    QString loginFailedPleaseTryAgain() const override;

    // Apps page.
    QString apps() const override;
    QString searchApps() const override;
    QString noAppsFoundFor(const QString& query) const override;
    QString allApps() const override;
    QString comingSoon() const override;
    QString soon() const override;
    QString mainFunctions() const override;
    QString close() const override;
    QString cancel() const override;
    QString ok() const override;
    QString disable() const override;
    QString error() const override;
    QString appCannotBeDisabled(const QString& name) const override;
    QString appEnabledSuccessfully(const QString& name) const override;
    QString restaurantNextStep() const override;
    QString appDisabledSuccessfully(const QString& name) const override;
    QString failedToEnableApp(const QString& name) const override;
    QString failedToDisableApp(const QString& name) const override;
    QString disableAppTitle(const QString& name) const override;
    QString disableAppWarning() const override;
};

}  // namespace orvo
