#include "app/features/nursery/services/feature_detector.h"

#include "app/core/app_logger.h"

namespace orvo {
namespace {

bool isOn(const FeatureDetector::FeatureOn& featureOn, const char* featureId)
{
    if (!featureOn) return false;
    try {
        return featureOn(QString::fromLatin1(featureId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error checking feature %1").arg(QString::fromLatin1(featureId)), error);
        return false;
    }
}

}  // namespace

bool FeatureDetector::isRecurringInstalled(const FeatureOn& featureOn)
{
    return isOn(featureOn, "recurring_subscriptions");
}

bool FeatureDetector::isNurseryInstalled(const FeatureOn& featureOn) { return isOn(featureOn, "nursery"); }

}  // namespace orvo
