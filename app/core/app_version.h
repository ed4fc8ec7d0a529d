// The running program's own version ("1.0.19"), as the build sets it.
#pragma once

#include <QString>

namespace orvo {

class AppVersion {
public:
    [[nodiscard]] static QString current();
};

}  // namespace orvo
