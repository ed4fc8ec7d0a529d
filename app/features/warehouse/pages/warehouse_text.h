// The English or Arabic form of a warehouse page's text, by the active language.
#pragma once

#include "app/l10n/program_language.h"

#include <QString>

namespace orvo {

[[nodiscard]] inline QString warehouseText(const char* english, const char* arabic)
{
    return inProgramLanguage(english, arabic);
}

}  // namespace orvo
