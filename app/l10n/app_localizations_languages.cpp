// The languages the program speaks: the one table that knows each
// language's texts, so the texts' interface does not depend on them.
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_ar.h"
#include "app/l10n/app_localizations_en.h"

namespace orvo {

namespace {

// Both languages live for the process, so a reference handed out by of()
// stays valid across a language change.
const AppLocalizationsEn kEnglish;
const AppLocalizationsAr kArabic;

const AppLocalizations*& active()
{
    static const AppLocalizations* instance = &kEnglish;
    return instance;
}

}  // namespace

const AppLocalizations& AppLocalizations::of(const QWidget*)
{
    return *active();
}

void AppLocalizations::setActiveLocale(const QString& languageCode)
{
    if (languageCode == QLatin1String("ar"))
        active() = &kArabic;
    else if (languageCode == QLatin1String("en"))
        active() = &kEnglish;
    else
        (void)lookupAppLocalizations(languageCode);  // throws: not a supported language
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& languageCode)
{
    if (languageCode == QLatin1String("ar")) return std::make_unique<AppLocalizationsAr>();
    if (languageCode == QLatin1String("en")) return std::make_unique<AppLocalizationsEn>();
    throw UnsupportedLocaleError(
        "AppLocalizations.delegate failed to load unsupported locale \"" + languageCode.toStdString() +
        "\". This is likely an issue with the localizations generation tool; the supported locales are \"en\" "
        "and \"ar\".");
}

}  // namespace orvo
