#include "app/features/nursery/services/feature_detector.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/features/core/feature_manager.h"

namespace orvo {
namespace {

bool featureOn(const char* featureId)
{
    return readOrEmpty(QStringLiteral("Error checking feature %1").arg(QString::fromLatin1(featureId)),
                       [&] { return FeatureManager::instance().isFeatureEnabled(QString::fromLatin1(featureId)); });
}

}  // namespace

bool FeatureDetector::isRecurringInstalled() { return featureOn("recurring_subscriptions"); }

bool FeatureDetector::isNurseryInstalled() { return featureOn("nursery"); }

}  // namespace orvo
