// Whether the subscriptions module and the school module are switched on,
// so that attendance screens offer their tabs only then. Answers from the
// process-wide feature registry; never fails (false on any failure). UI thread.
#pragma once

namespace orvo {

class FeatureDetector {
public:
    [[nodiscard]] static bool isRecurringInstalled();
    [[nodiscard]] static bool isNurseryInstalled();
};

}  // namespace orvo
