/*
 * Both checks hand a fixed switch id to one helper, which logs a failing lookup and answers false.
 */
#include "app/features/nursery/services/feature_detector.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"

namespace orvo {
namespace {

bool isOn(const FeatureDetector::FeatureOn& featureOn, const char* featureId)
{
    // Calling an empty std::function throws, so a missing callback is answered here, before it
    // could be logged as an error.
    if (!featureOn) return false;
    return readOrEmpty(QStringLiteral("Error checking feature %1").arg(QString::fromLatin1(featureId)),
                       [&] { return featureOn(QString::fromLatin1(featureId)); });
}

}  // namespace

bool FeatureDetector::isRecurringInstalled(const FeatureOn& featureOn)
{
    return isOn(featureOn, "recurring_subscriptions");
}

bool FeatureDetector::isNurseryInstalled(const FeatureOn& featureOn) { return isOn(featureOn, "nursery"); }

}  // namespace orvo
