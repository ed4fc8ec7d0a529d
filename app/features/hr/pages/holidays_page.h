// The Holidays tab: the live holidays grouped by year (newest year first,
// dates ascending inside), searched by name and description, past days in
// grey, edited by a tap or the edit button and deleted after a question.
// UI thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeHolidaysPage(const HrServiceContext& context);

}  // namespace orvo
