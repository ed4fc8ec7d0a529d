#include "app/l10n/app_localizations.h"

#include "app/l10n/sync_texts.h"

namespace orvo {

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

}  // namespace orvo
