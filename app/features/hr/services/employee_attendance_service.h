// The bridge from an employee to the attendance engine: the employee takes
// part through the contact's own attendance subject (not a student's or a
// subscription's), and the free-text work schedule becomes a weekly event
// linked to it. Every call logs its failure and answers empty or none. UI
// thread, over the context's file.
#pragma once

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/nursery/models/attendance_event.h"

#include <optional>
#include <vector>

namespace orvo {

// Why no work-schedule event was made.
enum class WorkScheduleProblem { none, noEmployee, noContact, noSchedule, unreadableSchedule, notSaved };

class EmployeeAttendanceService : public HrService {
public:
    using HrService::HrService;

    // Live events linked to the employee's subject by a live link.
    [[nodiscard]] std::vector<AttendanceEvent> getEmployeeAttendanceEvents(const QString& employeeId) const;
    // The contact's own subject, made when missing; none without a contact.
    std::optional<qint64> ensureEmployeeAttendanceSubject(const QString& employeeId);
    // A weekly event from the work schedule, starting at `startDate`; none
    // (with a warning) when the employee has no contact, no schedule, or one
    // that cannot be read; `problem`, when given, says which.
    std::optional<AttendanceEvent> createWorkScheduleEvent(const QString& employeeId, const sql::DateTime& startDate,
                                                          WorkScheduleProblem* problem = nullptr);
    // The problem as the person who pressed the button reads it.
    [[nodiscard]] static QString problemText(WorkScheduleProblem problem, bool arabic);

private:
    [[nodiscard]] std::optional<qint64> findOwnSubject(const QString& contactId) const;
};

}  // namespace orvo
