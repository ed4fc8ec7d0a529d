#include "app/features/nursery/services/feature_detector.h"

#include "app/core/app_logger.h"
#include "app/features/core/feature_manager.h"

namespace orvo {
namespace {

bool featureOn(const char* featureId)
{
    try {
        return FeatureManager::instance().isFeatureEnabled(QString::fromLatin1(featureId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error checking feature %1").arg(QString::fromLatin1(featureId)), error);
        return false;
    }
}

}  // namespace

bool FeatureDetector::isRecurringInstalled() { return featureOn("recurring_subscriptions"); }

bool FeatureDetector::isNurseryInstalled() { return featureOn("nursery"); }

}  // namespace orvo
