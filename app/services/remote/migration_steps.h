// The numbered steps 71 to 84 that bring account databases of earlier
// releases up to the current remote schema. Steps 72-75 and 80-84 (the
// identifier conversions and the stock functions they re-create) are listed
// without work until they are built. Stateless.
#pragma once

#include "app/services/remote/migration_step.h"

#include <vector>

namespace orvo {

class MigrationSteps {
public:
    [[nodiscard]] static std::vector<MigrationStep> standard();
};

}  // namespace orvo
