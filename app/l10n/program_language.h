// The program's language as chosen in the settings, for the texts a screen
// gives in both languages. One place for the question every feature's text
// helper asks.
#pragma once

#include "app/l10n/locale_service.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline bool programIsArabic()
{
    return LocaleService::instance().resolvedLocale() == QLatin1String("ar");
}

[[nodiscard]] inline QString inProgramLanguage(const char* english, const char* arabic)
{
    return QString::fromUtf8(programIsArabic() ? arabic : english);
}

}  // namespace orvo
