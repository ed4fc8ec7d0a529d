// The Job Requisitions tab: requisitions newest first with their position,
// hiring manager and opening date, searched by number, position code,
// manager and notes, filtered by status; a tap opens the edit dialog, the
// right-click menu moves a requisition from draft to approval, open, filled
// or cancelled. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeJobRequisitionsPage(const HrServiceContext& context);

}  // namespace orvo
