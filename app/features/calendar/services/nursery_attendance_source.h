// The calendar's attendance events from the nursery store on the business
// file, and the nursery's own recurrence rules for their occurrences. The
// events are read on the UI thread; the generator is stateless and runs on
// a load's worker. Owned by the page (shared with its controller).
#pragma once

#include "app/features/calendar/services/calendar_page_controller.h"

namespace orvo {

namespace db {
class AppDatabaseBase;
}

class NurseryAttendanceSource : public CalendarAttendanceSource {
public:
    explicit NurseryAttendanceSource(db::AppDatabaseBase& db) : db_(db) {}

    std::vector<AttendanceEvent> allEvents() override;
    [[nodiscard]] OccurrenceGenerator occurrences() const override;

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
