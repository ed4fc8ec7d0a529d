// The English or Arabic form of a till text, by the active language.
#pragma once

#include "app/l10n/program_language.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline bool tillIsArabic()
{
    return programIsArabic();
}

[[nodiscard]] inline QString tillText(const char* english, const char* arabic)
{
    return inProgramLanguage(english, arabic);
}

}  // namespace orvo
