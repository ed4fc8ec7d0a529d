/*
 * Words a path type in two ways, as a dialog label and as a card chip.
 */
#include "app/features/hr/models/career_path.h"

#include "app/features/hr/models/hr_labels.h"

namespace orvo {

QString CareerPath::typeLabel(const QString& pathType)
{
    return hr_labels::labelOf(pathType, {{"promotion", "Promotion"}, {"lateral", "Lateral Move"},
                               {"demotion", "Demotion"}, {"cross_functional", "Cross-Functional"}},
                              pathType);
}

QString CareerPath::typeChip(const QString& pathType)
{
    // Replacing works in place, hence the copy. "cross_functional" becomes "CROSS FUNCTIONAL",
    // without the label's hyphen.
    return QString(pathType).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

}  // namespace orvo
