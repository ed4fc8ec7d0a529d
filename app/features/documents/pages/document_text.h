// The English or Arabic form of a document page's text, by the active language.
#pragma once

#include "app/l10n/locale_service.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline bool documentIsArabic()
{
    return LocaleService::instance().resolvedLocale() == QLatin1String("ar");
}

[[nodiscard]] inline QString documentText(const char* english, const char* arabic)
{
    return QString::fromUtf8(documentIsArabic() ? arabic : english);
}

}  // namespace orvo
