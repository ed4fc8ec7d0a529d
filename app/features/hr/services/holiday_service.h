// The company's holiday calendar: the live holidays by date, and the create,
// update and soft delete of the holidays page. Reads log a failure and
// answer empty; writes log it and pass it on. Stateless over its context;
// UI thread.
#pragma once

#include "app/features/hr/models/holiday.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class HolidayService : public HrService {
public:
    using HrService::HrService;

    // Not deleted, by date.
    [[nodiscard]] std::vector<Holiday> getAllHolidays() const;
    // Stored under a new id when it has none; returns it with its id.
    Holiday createHoliday(const Holiday& holiday);
    // Writes what the dialog edits and marks the row unpushed; false when no
    // live holiday has the id.
    bool updateHoliday(const Holiday& holiday);
    // Marks it deleted and unpushed; false when no row has the id.
    bool deleteHoliday(const QString& id);
};

}  // namespace orvo
