// The Feedback tab: the public feedback every active employee received, in
// one read, grouped by employee: content, type, category, date and the giver
// unless anonymous. Searched by content, type, category, the employee's name
// and a named giver's name, never an anonymous giver's. Read only. UI
// thread; owned by the shell.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrRecordPage;

[[nodiscard]] HrRecordPage* makeFeedbackPage(const HrServiceContext& context);

}  // namespace orvo
