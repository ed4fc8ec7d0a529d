// The program's one import broadcaster, as the composition holds it, for the
// tests of the import and of the lists that follow it: never destroyed, since
// a list refresh attached to a window may outlive a test.
#pragma once

#include "app/features/table_export/services/import_result.h"

namespace orvo::test {

[[nodiscard]] inline ImportBroadcaster& programImports()
{
    static auto* broadcaster = new ImportBroadcaster;
    return *broadcaster;
}

}  // namespace orvo::test
