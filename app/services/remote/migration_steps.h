// The numbered steps 71 to 87 that bring account databases of earlier
// releases up to the current remote schema: column additions, the unique
// stock pair, the conversions of integer keys to UUIDs with the stock
// functions they make again, and the one-time rebooking of packages of
// packages onto the product their chain ends at. Stateless.
#pragma once

#include "app/services/remote/migration_step.h"

#include <vector>

namespace orvo {

class MigrationSteps {
public:
    [[nodiscard]] static std::vector<MigrationStep> standard();
};

}  // namespace orvo
