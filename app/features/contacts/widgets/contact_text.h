// The English or Arabic form of a contact screen's text, by the active language.
#pragma once

#include "app/l10n/locale_service.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline bool contactScreensAreArabic()
{
    return LocaleService::instance().resolvedLocale() == QLatin1String("ar");
}

[[nodiscard]] inline QString contactText(const char* english, const char* arabic)
{
    return QString::fromUtf8(contactScreensAreArabic() ? arabic : english);
}

}  // namespace orvo
