// The sync step that publishes the school data under the signed-in backend
// user: skipped (logged) without a business or backend session, or while
// the backend does not answer. Runs on the sync worker.
#pragma once

#include "app/services/publish/nursery_publisher.h"
#include "app/services/sync/sync_step.h"

#include <memory>

namespace orvo {

[[nodiscard]] std::unique_ptr<SyncStep> nurseryPublishStep(NurseryPublisher::SyncRequest requestSync);

}  // namespace orvo
