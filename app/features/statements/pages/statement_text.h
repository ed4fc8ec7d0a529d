// The English or Arabic form of a statement screen's text, by the active language.
#pragma once

#include "app/l10n/program_language.h"

#include <QColor>
#include <QString>

namespace orvo {

[[nodiscard]] inline bool statementScreensAreArabic()
{
    return programIsArabic();
}

[[nodiscard]] inline QString statementText(const char* english, const char* arabic)
{
    return inProgramLanguage(english, arabic);
}

// A colour for a style sheet; `alpha` 0..1 replaces the colour's own.
[[nodiscard]] inline QString statementRgba(const QColor& c, double alpha = -1)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(alpha < 0 ? c.alpha() : int(alpha * 255));
}

}  // namespace orvo
