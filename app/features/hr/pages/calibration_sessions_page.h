// The Calibration Sessions tab: sessions newest date first with their cycle,
// filtered by exact status, searched by name, description and the cycle's
// name; edited by a tap, deleted after a question, and marked complete by a
// green check (a failure is reported, and the list shows the stored status).
// UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeCalibrationSessionsPage(const HrServiceContext& context);

}  // namespace orvo
