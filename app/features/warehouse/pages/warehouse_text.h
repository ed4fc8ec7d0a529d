// The English or Arabic form of a warehouse page's text, by the active language.
#pragma once

#include "app/l10n/locale_service.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline QString warehouseText(const char* english, const char* arabic)
{
    return QString::fromUtf8(LocaleService::instance().resolvedLocale() == QLatin1String("ar") ? arabic : english);
}

}  // namespace orvo
