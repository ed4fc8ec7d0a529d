// The English or Arabic form of a contact screen's text, by the active language.
#pragma once

#include "app/l10n/program_language.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline bool contactScreensAreArabic()
{
    return programIsArabic();
}

[[nodiscard]] inline QString contactText(const char* english, const char* arabic)
{
    return inProgramLanguage(english, arabic);
}

}  // namespace orvo
