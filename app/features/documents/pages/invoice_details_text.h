// The English or Arabic form of a document details text, by the active
// language, and where a line of the page starts and ends in it.
#pragma once

#include "app/l10n/program_language.h"

#include <QString>
#include <Qt>

namespace orvo {

[[nodiscard]] inline bool detailsIsArabic()
{
    return programIsArabic();
}

[[nodiscard]] inline QString detailsText(const char* english, const char* arabic)
{
    return inProgramLanguage(english, arabic);
}

// A label's own text picks its side otherwise: a Latin name or an amount
// would sit at the left of a right-to-left row. Absolute, so Qt does not
// mirror it back.
[[nodiscard]] inline Qt::Alignment detailsStart(bool rightToLeft)
{
    return (rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute) | Qt::AlignVCenter;
}

[[nodiscard]] inline Qt::Alignment detailsEnd(bool rightToLeft)
{
    return (rightToLeft ? Qt::AlignLeft | Qt::AlignAbsolute : Qt::AlignRight | Qt::AlignAbsolute) | Qt::AlignVCenter;
}

}  // namespace orvo
