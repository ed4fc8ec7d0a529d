// Whether the subscriptions module and the school module are switched on,
// so that attendance screens offer their tabs only then. Answers from the
// module switches it is handed (none answers no); never fails (false on any
// failure). UI thread.
#pragma once

#include <QString>

#include <functional>

namespace orvo {

class FeatureDetector {
public:
    // Whether the module of that switch id is on.
    using FeatureOn = std::function<bool(const QString&)>;

    [[nodiscard]] static bool isRecurringInstalled(const FeatureOn& featureOn);
    [[nodiscard]] static bool isNurseryInstalled(const FeatureOn& featureOn);
};

}  // namespace orvo
