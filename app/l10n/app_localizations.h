// The bilingual texts: one member per text, a getter for a fixed text and a
// method for a text built from values. English and Arabic implement it; the
// root view installs the one of the active locale, which screens reach with
// of(). Instances are immutable; UI thread.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QWidget;

namespace orvo {

class SyncTexts;

class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "en" or "ar"; passed to the plural rules.
    [[nodiscard]] const QString& localeName() const { return localeName_; }

    // The texts of the active localisation scope; English until the root view
    // installed one. `context` names the asking view.
    [[nodiscard]] static const AppLocalizations& of(const QWidget* context = nullptr);
    // Installs the texts of a supported language code as the active scope.
    static void setActiveLocale(const QString& languageCode);

    [[nodiscard]] static const QStringList& supportedLocales();  // "en", "ar"
    [[nodiscard]] static bool isSupported(const QString& languageCode);

    // The sync's status, result and sign-out texts in this language.
    [[nodiscard]] const SyncTexts& sync() const;

    [[nodiscard]] virtual QString stockQty() const = 0;
    [[nodiscard]] virtual QString price() const = 0;
    [[nodiscard]] virtual QString productNotFound() const = 0;
    [[nodiscard]] virtual QString lastName() const = 0;
    [[nodiscard]] virtual QString type() const = 0;
    [[nodiscard]] virtual QString remove() const = 0;
    [[nodiscard]] virtual QString capacity() const = 0;
    [[nodiscard]] virtual QString firstName() const = 0;
    [[nodiscard]] virtual QString name() const = 0;
    [[nodiscard]] virtual QString cost() const = 0;
    [[nodiscard]] virtual QString notes() const = 0;
    [[nodiscard]] virtual QString customer() const = 0;
    [[nodiscard]] virtual QString id() const = 0;
    [[nodiscard]] virtual QString status() const = 0;
    [[nodiscard]] virtual QString barcode() const = 0;
    [[nodiscard]] virtual QString remoteId() const = 0;
    [[nodiscard]] virtual QString quantity() const = 0;
    [[nodiscard]] virtual QString orderDiscountPercent(const QString& percent) const = 0;
    [[nodiscard]] virtual QString ordersCount(qint64 count) const = 0;
    [[nodiscard]] virtual QString orderCount(qint64 count) const = 0;
    [[nodiscard]] virtual QString openTaskCount(qint64 count) const = 0;
    [[nodiscard]] virtual QString eventCountFormat(const QString& label, qint64 count) const = 0;

    // Apps page.
    [[nodiscard]] virtual QString apps() const = 0;
    [[nodiscard]] virtual QString searchApps() const = 0;
    [[nodiscard]] virtual QString noAppsFoundFor(const QString& query) const = 0;
    [[nodiscard]] virtual QString allApps() const = 0;
    [[nodiscard]] virtual QString comingSoon() const = 0;
    [[nodiscard]] virtual QString soon() const = 0;
    [[nodiscard]] virtual QString mainFunctions() const = 0;
    [[nodiscard]] virtual QString close() const = 0;
    [[nodiscard]] virtual QString cancel() const = 0;
    // The one word of every OK button, the toolkit's standard ones too.
    [[nodiscard]] virtual QString ok() const = 0;
    [[nodiscard]] virtual QString disable() const = 0;
    [[nodiscard]] virtual QString error() const = 0;
    [[nodiscard]] virtual QString appCannotBeDisabled(const QString& name) const = 0;
    [[nodiscard]] virtual QString appEnabledSuccessfully(const QString& name) const = 0;
    // What the restaurant module needs next: its tables and kitchen display have their own switches.
    [[nodiscard]] virtual QString restaurantNextStep() const = 0;
    [[nodiscard]] virtual QString appDisabledSuccessfully(const QString& name) const = 0;
    [[nodiscard]] virtual QString failedToEnableApp(const QString& name) const = 0;
    [[nodiscard]] virtual QString failedToDisableApp(const QString& name) const = 0;
    [[nodiscard]] virtual QString disableAppTitle(const QString& name) const = 0;
    [[nodiscard]] virtual QString disableAppWarning() const = 0;

    // Login page.
    [[nodiscard]] virtual QString signInToYourAccount() const = 0;
    [[nodiscard]] virtual QString username() const = 0;
    [[nodiscard]] virtual QString password() const = 0;
    [[nodiscard]] virtual QString signIn() const = 0;
    [[nodiscard]] virtual QString noInternetConnection() const = 0;
    // The server answered but its certificate was refused.
    [[nodiscard]] virtual QString serverCertificateNotVerified() const = 0;
    // The deployment's settings file is there but this user cannot read it.
    [[nodiscard]] virtual QString settingsFileUnreadable(const QString& path, const QString& reason) const = 0;
    [[nodiscard]] virtual QString pleaseEnterYourUsername() const = 0;
    [[nodiscard]] virtual QString usernameMinLength() const = 0;
    [[nodiscard]] virtual QString pleaseEnterYourPassword() const = 0;
    [[nodiscard]] virtual QString newPasswordMinLength() const = 0;
    [[nodiscard]] virtual QString loginInProgressLongWait() const = 0;
    [[nodiscard]] virtual QString loginFailedPleaseTryAgain() const = 0;

protected:
    explicit AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}

private:
    QString localeName_;
};

// A language code the texts do not exist for.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The implementation for a canonical language code: "ar" or "en"; any other
// code throws UnsupportedLocaleError.
[[nodiscard]] std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& languageCode);

}  // namespace orvo
