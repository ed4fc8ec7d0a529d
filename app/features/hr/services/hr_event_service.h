// Records people-management events in "hr_events". Stateless over the
// context it is given; UI thread.
#pragma once

#include "app/features/hr/models/hr_event.h"
#include "app/features/hr/services/hr_service_context.h"

namespace orvo {

class HrEventService : public HrService {
public:
    using HrService::HrService;

    // Stores a "hired" event and asks for a sync. Throws on failure (logged).
    void publishEvent(const QString& employeeId, const HrEventPayload& payload);
    // The same inside the caller's transaction: no sync asked, failures
    // passed on unlogged so the caller reports its write once.
    void insertEvent(const QString& employeeId, const HrEventPayload& payload);
};

}  // namespace orvo
