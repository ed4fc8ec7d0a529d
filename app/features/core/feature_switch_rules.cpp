#include "app/features/core/feature_switch_rules.h"

namespace orvo {

const QStringList& FeatureSwitchRules::appsPageFeatureIds()
{
    static const QStringList ids = {
        QStringLiteral("nursery"),    QStringLiteral("expenses"), QStringLiteral("recurring_subscriptions"),
        QStringLiteral("pos"),        QStringLiteral("ecommerce"), QStringLiteral("warehouse"),
        QStringLiteral("restaurant"), QStringLiteral("hr"),        QStringLiteral("zibbo"),
    };
    return ids;
}

bool FeatureSwitchRules::isShownOnAppsPage(const QString& featureId)
{
    return appsPageFeatureIds().contains(featureId);
}

SwitchDecision FeatureSwitchRules::decide(const QString& featureId, bool newValue)
{
    if (newValue) return SwitchDecision::allowed;
    if (featureId == QLatin1String("pos") || featureId == QLatin1String("restaurant")) {
        return SwitchDecision::needsConfirmation;
    }
    return SwitchDecision::refused;
}

}  // namespace orvo
