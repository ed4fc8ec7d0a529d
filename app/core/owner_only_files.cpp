/*
 * Passes both owner-only requests to the platform layer and returns its answers unchanged.
 */
#include "app/core/owner_only_files.h"

#include "host/platform/private_files.h"

namespace orvo {

bool makeOwnerOnlyFolder(const QString& folder)
{
    return platform::makePrivateFolder(folder);
}

bool restrictToOwner(const QString& file)
{
    return platform::restrictToOwner(file);
}

}  // namespace orvo
