// The Applications tab: applications newest first with their candidate,
// requisition number and stage date, searched by candidate, number and
// notes, filtered by stage; a tap opens the edit dialog, the right-click menu
// moves an application to any other stage. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeApplicationsPage(const HrServiceContext& context);

}  // namespace orvo
