// A 200 ms cross-fade for a theme change: a picture of `root` as it looked is
// laid over it and fades out while the new theme shows through. UI thread.
#pragma once

#include <functional>

class QWidget;

namespace orvo {

class ThemeCrossFade {
public:
    static constexpr int kDurationMs = 200;

    // Runs `apply` at once; fades from the old look when `root` is visible.
    static void run(QWidget* root, const std::function<void()>& apply);
};

}  // namespace orvo
