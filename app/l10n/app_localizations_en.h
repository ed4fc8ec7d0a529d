// The English texts.
#pragma once

#include "app/l10n/app_localizations.h"

namespace orvo {

// Supplies the interface's texts in English, which is also the language the program starts with:
// AppLocalizations::of() returns the process-wide English instance until setActiveLocale("ar")
// switches it. Short fixed texts are returned inline here, while the counted texts and those of
// the Apps page are only declared and have their bodies in the source file. The class adds no data
// members, so one const instance can serve many callers, and a returned QString stays valid on its
// own.
class AppLocalizationsEn final : public AppLocalizations {
public:
    // The calendar helpers take their English branch only when localeName() equals "en" and write
    // Arabic otherwise. The code handed to the base class must therefore keep this exact spelling,
    // which setActiveLocale() and lookupAppLocalizations() match as well.
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en")) {}

    QString stockQty() const override { return QStringLiteral("Stock Qty"); }
    QString price() const override { return QStringLiteral("Price"); }
    QString productNotFound() const override { return QStringLiteral("Product not found"); }
    QString lastName() const override { return QStringLiteral("Last Name"); }
    QString type() const override { return QStringLiteral("Type"); }
    QString remove() const override { return QStringLiteral("Remove"); }
    QString capacity() const override { return QStringLiteral("Capacity"); }
    QString firstName() const override { return QStringLiteral("First Name"); }
    QString name() const override { return QStringLiteral("Name"); }
    QString cost() const override { return QStringLiteral("Cost"); }
    QString notes() const override { return QStringLiteral("Notes"); }
    QString customer() const override { return QStringLiteral("Customer"); }
    QString id() const override { return QStringLiteral("ID"); }
    QString status() const override { return QStringLiteral("Status"); }
    QString barcode() const override { return QStringLiteral("Barcode"); }
    QString remoteId() const override { return QStringLiteral("Remote ID"); }
    QString quantity() const override { return QStringLiteral("Quantity"); }
    QString orderDiscountPercent(const QString& percent) const override;
    // The English wording makes no use of the count, but the parameter has to stay for the
    // override to match the interface.
    QString ordersCount(qint64 count) const override;
    QString orderCount(qint64 count) const override;
    QString openTaskCount(qint64 count) const override;
    QString eventCountFormat(const QString& label, qint64 count) const override;

    QString signInToYourAccount() const override { return QStringLiteral("Sign in to your account"); }
    QString username() const override { return QStringLiteral("Username"); }
    QString password() const override { return QStringLiteral("Password"); }
    QString signIn() const override { return QStringLiteral("Sign In"); }
    QString noInternetConnection() const override
    {
        return QStringLiteral("No internet connection. Please check your network and try again.");
    }
    // Both values go in with one arg() call, which fills the two places in a single pass. A path
    // that itself contains "%2" is then kept as it is; with two chained calls the reason would
    // land inside the path.
    QString settingsFileUnreadable(const QString& path, const QString& reason) const override
    {
        return QStringLiteral("Cannot read the settings file %1 (%2). Ask your administrator to let you read it.")
            .arg(path, reason);
    }
    QString serverCertificateNotVerified() const override
    {
        return QStringLiteral("The server's certificate could not be verified");
    }
    QString pleaseEnterYourUsername() const override { return QStringLiteral("Please enter your username"); }
    // The minimum of 3 is part of the wording and not a parameter, so this sentence has to be
    // edited whenever the length rule changes.
    QString usernameMinLength() const override { return QStringLiteral("Username must be at least 3 characters"); }
    QString pleaseEnterYourPassword() const override { return QStringLiteral("Please enter your password"); }
    // The number is fixed in the wording here too: by this text 5 characters are too few and 6 are
    // enough.
    QString newPasswordMinLength() const override
    {
        return QStringLiteral("New password must be at least 6 characters long");
    }
    QString loginInProgressLongWait() const override
    {
        return QStringLiteral("Log in in progress. This may take a long time. Please do not close the app.");
    }
    QString loginFailedPleaseTryAgain() const override { return QStringLiteral("Login failed. Please try again."); }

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
