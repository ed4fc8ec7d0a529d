/*
 * Holds the chosen language and the left-to-right flag in memory, backed by Preferences, and
 * announces changes through changed(). initialize() loads the stored pair at the start, and
 * setLocale() replaces and stores it. The shown language, the layout direction and the choice are
 * worked out from these two fields on each call, so no derived value can go stale.
 */
#include "app/l10n/locale_service.h"

#include "app/core/preferences.h"
#include "app/l10n/app_localizations.h"

#include <QHash>

namespace orvo {

LocaleService& LocaleService::instance()
{
    static LocaleService service;
    return service;
}

QString LocaleService::canonicalLanguageCode(const QString& code)
{
    // Deprecated two-letter language subtags of the IANA registry and their
    // current forms (the only deprecated codes a two-letter choice can meet).
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    // One lookup is enough because no replacement is itself a key; an unlisted code comes back
    // unchanged.
    return replaced.value(code, code);
}

void LocaleService::initialize()
{
    if (initialized_) return;
    if (const auto code = Preferences::getString(QLatin1String(kLocaleKey))) locale_ = *code;
    if (const auto flag = Preferences::getBool(QLatin1String(kForceLtrKey))) forceLtr_ = *flag;
    // Set before the signal, so a listener that calls initialize() again returns at once.
    initialized_ = true;
    emit changed();
}

void LocaleService::setLocale(const QString& languageCode, bool forceLtr)
{
    const QString code = canonicalLanguageCode(languageCode);
    // Both sides are canonical: with "iw" loaded, choosing "he" and the same flag writes nothing.
    if (code == canonicalLanguageCode(locale_) && forceLtr == forceLtr_) return;
    locale_ = code;
    forceLtr_ = forceLtr;
    Preferences::setString(QLatin1String(kLocaleKey), code);
    Preferences::setBool(QLatin1String(kForceLtrKey), forceLtr);
    emit changed();
}

QString LocaleService::resolvedLocale() const
{
    const QString code = canonicalLanguageCode(locale_);
    return AppLocalizations::isSupported(code) ? code : QStringLiteral("en");
}

Qt::LayoutDirection LocaleService::layoutDirection() const
{
    return resolvedLocale() == QLatin1String("ar") && !forceLtr_ ? Qt::RightToLeft : Qt::LeftToRight;
}

QString LocaleService::choice() const
{
    if (resolvedLocale() != QLatin1String("ar")) return QStringLiteral("en");
    return forceLtr_ ? QStringLiteral("ar_ltr") : QStringLiteral("ar");
}

// Resets memory only: the stored preferences stay, and changed() is not emitted.
void LocaleService::resetForTesting()
{
    locale_ = QStringLiteral("en");
    forceLtr_ = false;
    initialized_ = false;
}

}  // namespace orvo

#include "moc_locale_service.cpp"
