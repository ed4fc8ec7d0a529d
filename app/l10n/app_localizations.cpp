#include "app/l10n/app_localizations.h"

#include "app/l10n/app_localizations_ar.h"
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/sync_texts.h"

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

const QStringList& AppLocalizations::supportedLocales()
{
    static const QStringList list{QStringLiteral("en"), QStringLiteral("ar")};
    return list;
}

const SyncTexts& AppLocalizations::sync() const
{
    static const SyncTexts english(false);
    static const SyncTexts arabic(true);
    return localeName_ == QLatin1String("ar") ? arabic : english;
}

bool AppLocalizations::isSupported(const QString& languageCode)
{
    return supportedLocales().contains(languageCode);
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
