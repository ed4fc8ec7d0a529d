// The restaurant's switches are standard stored modules of one kind: off until
// switched on, refreshed without a log line, and named in their error lines by
// a subject of their own.
#pragma once

#include "app/features/core/stored_feature.h"

#include <utility>

namespace orvo {

// `marked` is what the failed mark names; by default the subject's schema.
inline StoredFeatureTexts restaurantSwitchTexts(QString featureId, QString displayName, QString className,
                                                const QString& subject, const QString& marked = QString())
{
    return {
        .featureId = std::move(featureId),
        .displayName = std::move(displayName),
        .className = std::move(className),
        .defaultValue = false,
        .logRefreshed = false,
        .enableError = QStringLiteral("Error enabling %1 feature").arg(subject),
        .disableError = QStringLiteral("Error disabling %1 feature").arg(subject),
        .markError = QStringLiteral("Error marking %1 status")
                         .arg(marked.isEmpty() ? subject + QStringLiteral(" schema") : marked),
    };
}

}  // namespace orvo
