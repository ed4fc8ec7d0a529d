// Which modules the Apps page shows and how it may switch them: it shows nine
// of the fourteen (the other five are switched in the settings pages), and
// only "pos" and "restaurant" may be switched off there, after a confirmation.
// Plain rules, no state; any thread.
#pragma once

#include <QString>
#include <QStringList>

namespace orvo {

enum class SwitchDecision {
    refused,            // turning this module off is not offered: "<name> cannot be disabled"
    needsConfirmation,  // ask the user first
    allowed,
};

class FeatureSwitchRules {
public:
    // The ids the Apps page shows, in registration order.
    [[nodiscard]] static const QStringList& appsPageFeatureIds();
    [[nodiscard]] static bool isShownOnAppsPage(const QString& featureId);
    // What the Apps page does when the user asks to set `featureId` to `newValue`.
    [[nodiscard]] static SwitchDecision decide(const QString& featureId, bool newValue);
};

}  // namespace orvo
