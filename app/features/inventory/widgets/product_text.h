// The English or Arabic form of a product page text, by the active language.
#pragma once

#include "app/l10n/program_language.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline bool productPageIsArabic()
{
    return programIsArabic();
}

[[nodiscard]] inline QString productText(const char* english, const char* arabic)
{
    return inProgramLanguage(english, arabic);
}

}  // namespace orvo
