/*
 * Ties employees to attendance through the employee's contact: finds or makes the contact's own
 * subject, lists the events linked to it and turns the work-schedule text into a weekly event.
 * Each path goes from employee id to contact id to subject id, so an employee without a contact id
 * gets no subject and no events. createWorkScheduleEvent secures the subject before it looks at
 * the schedule, then stores the event and links the two. Exceptions caught here are logged and
 * become an empty or none answer.
 */
#include "app/features/hr/services/employee_attendance_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/services/work_schedule.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "base/sqlite/connection.h"

namespace orvo {

// When several rows qualify, the lowest id wins, so repeated calls settle on the same subject.
// Errors are not caught here; both callers call it inside their own try block.
std::optional<qint64> EmployeeAttendanceService::findOwnSubject(const QString& contactId) const
{
    // A contact may also stand in subjects for its children and its
    // subscriptions; the employee's is the one tied to nothing else.
    const auto value = context_.database().connection().queryValue(
        "SELECT id FROM attendance_subjects WHERE individual_contact_id = ? AND student_id IS NULL "
        "AND subscription_id IS NULL AND group_id IS NULL AND student_group_id IS NULL AND deleted_at IS NULL "
        "ORDER BY id LIMIT 1",
        {contactId});
    // No row and a NULL id both count as no subject, so integer() is read only from a real value.
    if (!value || value->isNull()) return std::nullopt;
    return value->integer();
}

// Only reads: a missing subject is not created here, unlike in ensureEmployeeAttendanceSubject.
// The empty list stands alike for no employee, no contact, no subject, no events and a failed
// read; only the failure writes a log line here.
std::vector<AttendanceEvent> EmployeeAttendanceService::getEmployeeAttendanceEvents(const QString& employeeId) const
{
    try {
        const auto employee = EmployeeService(context_).getEmployeeById(employeeId);
        if (!employee || !employee->contactId || employee->contactId->isEmpty()) return {};
        const auto subject = findOwnSubject(*employee->contactId);
        if (!subject) return {};
        // DISTINCT is needed because two live links may join the same subject to the same event;
        // without it that event would be listed twice. The link and the event must both be live.
        const auto rows = context_.database().connection().query(
            "SELECT DISTINCT e.id AS id FROM event_subject_links l JOIN attendance_events e ON e.id = l.event_id "
            "WHERE l.subject_id = ? AND l.deleted_at IS NULL AND e.deleted_at IS NULL ORDER BY e.id",
            {*subject});
        AttendanceEventService events(context_.database());
        std::vector<AttendanceEvent> out;
        // Each id is loaded separately through the event service, and one that yields no event is
        // skipped, so the result can be shorter than the rows.
        for (const auto& row : rows)
            if (auto event = events.getEventById(row.value(QStringLiteral("id")).integer())) out.push_back(*event);
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting attendance events for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

// Finds before it creates, so a new subject is made only when the lookup gives none. A none answer
// means either no usable contact or a caught failure; createWorkScheduleEvent tells the two apart
// by looking at the contact id itself.
std::optional<qint64> EmployeeAttendanceService::ensureEmployeeAttendanceSubject(const QString& employeeId)
{
    try {
        const auto employee = EmployeeService(context_).getEmployeeById(employeeId);
        if (!employee || !employee->contactId || employee->contactId->isEmpty()) {
            AppLogger::w(QStringLiteral("Employee ") + employeeId + QStringLiteral(" not found or has no contactId"));
            return std::nullopt;
        }
        if (const auto existing = findOwnSubject(*employee->contactId)) {
            AppLogger::i(QStringLiteral("Attendance subject already exists for employee %1 (subject ID: %2)")
                             .arg(employeeId)
                             .arg(*existing));
            return existing;
        }
        const qint64 id = AttendanceSubjectService(context_.database()).createIndividualSubject(*employee->contactId);
        AppLogger::i(QStringLiteral("Created attendance subject %1 for employee %2").arg(id).arg(employeeId));
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error ensuring attendance subject for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

namespace {

// Only fills in the values; the caller stores them. A schedule such as Mon-Fri 9:00-17:00 becomes
// a weekly pattern on those days, with the two hours kept as times of day in the time constraint.
AttendanceEventValues scheduleEvent(const Employee& employee, const WorkSchedule& schedule, const QDateTime& start)
{
    AttendanceEventValues v;
    v.name = QStringLiteral("Work Schedule - ") + employee.fullName();
    v.description = QStringLiteral("Regular work schedule for ") + employee.fullName();
    v.eventType = EventType::recurring;
    RecurrencePattern pattern;
    pattern.frequency = RecurrenceFrequency::weekly;
    pattern.daysOfWeek = schedule.days;
    v.recurrencePattern = pattern;
    TimeConstraint hours;
    hours.startTime = TimeConstraint::timeOfDay(schedule.start);
    hours.endTime = TimeConstraint::timeOfDay(schedule.end);
    v.timeConstraint = hours;
    // The start date bounds only the beginning of the recurrence; no end is set here. The daily
    // hours come from the constraint above, not from this value.
    v.recurrenceStartDate = start;
    return v;
}

}  // namespace

// The texts are UTF-8 literals, so they go through fromUtf8 to keep the Arabic intact. The switch
// has no default: an enumerator added without a case here would fall through to the empty text at
// the end, which is also the answer for none.
QString EmployeeAttendanceService::problemText(WorkScheduleProblem problem, bool arabic)
{
    const auto pick = [arabic](const char* english, const char* inArabic) {
        return QString::fromUtf8(arabic ? inArabic : english);
    };
    switch (problem) {
    case WorkScheduleProblem::none: return {};
    case WorkScheduleProblem::noEmployee: return pick("This employee no longer exists", "هذا الموظف لم يعد موجوداً");
    case WorkScheduleProblem::noContact:
        return pick("No work schedule event was made: the employee has no linked contact",
                    "لم يتم إنشاء حدث جدول العمل: الموظف غير مرتبط بجهة اتصال");
    case WorkScheduleProblem::noSchedule:
        return pick("No work schedule event was made: the employee has no work schedule",
                    "لم يتم إنشاء حدث جدول العمل: لا يوجد جدول عمل للموظف");
    case WorkScheduleProblem::unreadableSchedule:
        return pick("No work schedule event was made: the work schedule could not be read (e.g., Mon-Fri 9:00-17:00)",
                    "لم يتم إنشاء حدث جدول العمل: تعذّرت قراءة جدول العمل (مثال: Mon-Fri 9:00-17:00)");
    case WorkScheduleProblem::notSaved:
        return pick("The work schedule event could not be saved", "تعذّر حفظ حدث جدول العمل");
    }
    return {};
}

// Checks run in a fixed order: employee, subject, schedule text, parsing, storing. The first that
// fails decides the reported problem, so an employee with neither contact nor schedule is reported
// as noContact. Because the subject comes before the schedule, it can exist afterwards even when
// the schedule is refused.
std::optional<AttendanceEvent> EmployeeAttendanceService::createWorkScheduleEvent(const QString& employeeId,
                                                                                const sql::DateTime& startDate,
                                                                                WorkScheduleProblem* problemOut)
{
    // Reports the reason and gives the none answer in one step; the out pointer may be null, and
    // then only the log tells why.
    const auto refuse = [problemOut](WorkScheduleProblem problem) -> std::optional<AttendanceEvent> {
        if (problemOut) *problemOut = problem;
        return std::nullopt;
    };
    // Reset before the first check, so a reason left in the caller's variable by an earlier call
    // does not outlast it.
    if (problemOut) *problemOut = WorkScheduleProblem::none;
    const auto employee = EmployeeService(context_).getEmployeeById(employeeId);
    if (!employee) {
        AppLogger::w(QStringLiteral("Employee ") + employeeId + QStringLiteral(" not found"));
        return refuse(WorkScheduleProblem::noEmployee);
    }
    const auto subject = ensureEmployeeAttendanceSubject(employeeId);
    if (!subject) {
        AppLogger::w(QStringLiteral("Could not create attendance subject for employee ") + employeeId);
        // The subject call answers none for two causes. With a contact id present the cause was a
        // failure, hence notSaved; without one there was nothing to attach a subject to, hence
        // noContact.
        return refuse(employee->contactId && !employee->contactId->isEmpty() ? WorkScheduleProblem::notSaved
                                                                             : WorkScheduleProblem::noContact);
    }
    if (!employee->workSchedule || employee->workSchedule->trimmed().isEmpty()) {
        AppLogger::w(QStringLiteral("Employee ") + employeeId + QStringLiteral(" has no work schedule defined"));
        return refuse(WorkScheduleProblem::noSchedule);
    }
    QString problem;
    const auto schedule = WorkSchedule::parse(*employee->workSchedule, &problem);
    if (!schedule) {
        // The schedule text itself is the person's data: only the reason is logged.
        AppLogger::w(QStringLiteral("Work schedule of employee ") + employeeId + QStringLiteral(" not read: ") +
                     problem);
        return refuse(WorkScheduleProblem::unreadableSchedule);
    }
    try {
        // One local start serves both the recurrence and the subject link, so the two agree.
        const QDateTime start = startDate.toLocal().toQDateTime();
        const qint64 eventId =
            AttendanceEventService(context_.database()).createEvent(scheduleEvent(*employee, *schedule, start));
        // The event must be stored first, since the link needs its id. It is then read back by
        // that id, so the caller gets the event as stored and not the values sent in.
        AttendanceSubjectService(context_.database()).linkSubjectToEvent(eventId, *subject, start);
        auto event = AttendanceEventService(context_.database()).getEventById(eventId);
        AppLogger::i(QStringLiteral("Created work schedule event for employee %1 (event ID: %2)")
                         .arg(employeeId)
                         .arg(eventId));
        return event;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating work schedule event for employee ") + employeeId,
                     HrServiceContext::safeErrorText(error));
        return refuse(WorkScheduleProblem::notSaved);
    }
}

}  // namespace orvo
