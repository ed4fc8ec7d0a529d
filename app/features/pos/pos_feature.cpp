#include "app/features/pos/pos_feature.h"

namespace orvo {

PosFeature::PosFeature()
    : StoredFeature({
        .featureId = QStringLiteral("pos"),
        .displayName = QStringLiteral("Point of Sale"),
        .className = QStringLiteral("PosFeature"),
        .defaultValue = true,
        .syncOnEnable = false,
        .logRefreshed = true,
        .enabledLine = QStringLiteral("POS feature enabled (UI visibility)"),
        .disabledLine = QStringLiteral("POS feature disabled (UI visibility)"),
        .markError = QStringLiteral("Error marking POS feature status")
    })
{
}

}  // namespace orvo
