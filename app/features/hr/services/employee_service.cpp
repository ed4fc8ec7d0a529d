/*
 * Reads and writes employees, their manager links and their job history. Reads log a failure and
 * answer empty or none, while the public writes let exceptions reach the caller. Creating an
 * employee stores the person, an optional manager link, the first job record and an event in one
 * transaction. Profile and job-history changes first ask PeopleRecordRights and throw HrRuleError
 * when it refuses. Current-title lookups depend on the newest-first order of the history read.
 */
#include "app/features/hr/services/employee_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "app/features/hr/services/hr_event_service.h"
#include "app/features/hr/services/people_record_rights.h"

#include <QUuid>

namespace orvo {

namespace {

// Serves as the key for new employees, manager links and job records, so an id is known before its
// row is inserted and later rows can refer to it.
QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Local time without a zone, milliseconds always: what the event payload keeps.
QString localIsoText(const sql::DateTime& value)
{
    return value.toLocal().toQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void logReadFailure(const QString& message, const std::exception& error)
{
    AppLogger::e(message, HrServiceContext::safeErrorText(error));
}

}  // namespace

// tail goes into the query as it stands, with no bound values, so it must be built from fixed text
// as the callers here do; values from outside belong in a bound argument. An exception at any row
// gives an empty list, not a partial one.
std::vector<Employee> EmployeeService::selectEmployees(const QString& tail, const QString& failure) const
{
    try {
        std::vector<Employee> out;
        for (const auto& row : context_.database().employees().select(tail)) out.push_back(Employee::fromData(row));
        return out;
    } catch (const std::exception& error) {
        logReadFailure(failure, error);
        return {};
    }
}

// Keeps every employment status; only deleted rows are left out.
std::vector<Employee> EmployeeService::getAllEmployees() const
{
    return selectEmployees(QStringLiteral("WHERE deleted_at IS NULL ORDER BY last_name"),
                           QStringLiteral("Error getting all employees"));
}

// Matches the exact status text that createEmployeeFromContact writes; changing one without the
// other would hide new employees from this list.
std::vector<Employee> EmployeeService::getActiveEmployees() const
{
    return selectEmployees(
        QStringLiteral("WHERE employment_status = 'active' AND deleted_at IS NULL ORDER BY last_name"),
        QStringLiteral("Error getting active employees"));
}

// "hire_date IS NULL" is 0 for a dated row and 1 for an undated one, so employees without a hire
// date come last and only fill places the dated ones leave under the limit.
std::vector<Employee> EmployeeService::getRecentEmployees() const
{
    // Equal hire dates: the later stored first.
    return selectEmployees(QStringLiteral("WHERE employment_status = 'active' AND deleted_at IS NULL "
                                          "ORDER BY hire_date IS NULL, hire_date DESC, rowid DESC LIMIT %1")
                               .arg(recentLimit),
                           QStringLiteral("Error getting recent employees"));
}

// There is no filter on deleted_at: a deleted employee is returned too, and a caller that needs a
// live one must check deletedAt, as updateProfile does. None means either no such row or a failed
// read.
std::optional<Employee> EmployeeService::getEmployeeById(const QString& id) const
{
    try {
        if (auto row = context_.database().employees().selectOne(QStringLiteral("WHERE id = ?"), {id}))
            return Employee::fromData(*row);
        return std::nullopt;
    } catch (const std::exception& error) {
        logReadFailure(QStringLiteral("Error getting employee ") + id, error);
        return std::nullopt;
    }
}

// Of the live primary links that have not ended, the one with the latest effective date wins. An
// end date equal to now still counts as running. The manager is then read by id, so the answer is
// also none when that employee cannot be read.
std::optional<Employee> EmployeeService::getEmployeeManager(const QString& employeeId) const
{
    try {
        const auto link = context_.database().employeeManagers().selectOne(
            QStringLiteral("WHERE employee_id = ? AND is_primary = 1 AND deleted_at IS NULL "
                           "AND (end_date IS NULL OR end_date >= ?) ORDER BY effective_date DESC LIMIT 1"),
            {employeeId, context_.now().toSecsSinceEpoch()});
        if (!link) return std::nullopt;
        return getEmployeeById(link->managerId);
    } catch (const std::exception& error) {
        logReadFailure(QStringLiteral("Error getting manager for employee ") + employeeId, error);
        return std::nullopt;
    }
}

// Newest first is a promise to getCurrentJobTitle, which takes the first fitting record and falls
// back to the front one.
std::vector<EmployeeJobHistory> EmployeeService::getEmployeeJobHistory(const QString& employeeId) const
{
    try {
        std::vector<EmployeeJobHistory> out;
        for (const auto& row : context_.database().employeeJobHistory().select(
                 QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY effective_date DESC"), {employeeId}))
            out.push_back(EmployeeJobHistory::fromData(row));
        return out;
    } catch (const std::exception& error) {
        logReadFailure(QStringLiteral("Error getting job history for employee ") + employeeId, error);
        return {};
    }
}

// Returns the title of the newest record that has no end or ends after now. If the newest ended
// yesterday and an older one is open, the older title is returned; if all have ended, the newest
// title is. None means an empty history, which is also what a failed read looks like.
std::optional<QString> EmployeeService::getCurrentJobTitle(const QString& employeeId) const
{
    const auto history = getEmployeeJobHistory(employeeId);
    if (history.empty()) return std::nullopt;
    // Taken once, so every record is measured against the same instant.
    const sql::DateTime now = context_.now();
    for (const auto& record : history)
        if (!record.endDate || record.endDate->toMSecsSinceEpoch() > now.toMSecsSinceEpoch()) return record.jobTitle;
    return history.front().jobTitle;
}

// Called within createEmployeeFromContact's open transaction and without a try block of its own,
// so an error here stops the whole creation before its commit.
void EmployeeService::insertManagerLink(const QString& employeeId, const QString& managerId)
{
    auto link = db::EmployeeManagersCompanion::insert(newUuid(), employeeId, managerId, context_.now());
    link.relationshipType = QStringLiteral("line_manager");
    // The primary mark and the NULL end date below are what getEmployeeManager looks for; without
    // the mark it would not find this link.
    link.isPrimary = true;
    link.endDate = std::optional<sql::DateTime>();
    context_.database().employeeManagers().insert(link);
}

// False means there is no live employee with this id; a broken rule throws instead. The rights are
// checked before the fields, so a person who may not edit learns that first. All four fields are
// written each time, so a blank e-mail or phone replaces the stored one with none.
bool EmployeeService::updateProfile(const QString& id, const EmployeeProfileEdit& edit)
{
    const QString first = edit.firstName.trimmed(), last = edit.lastName.trimmed();
    const auto kept = [](const std::optional<QString>& text) {
        return text && !text->trimmed().isEmpty() ? std::optional<QString>(text->trimmed()) : std::nullopt;
    };
    const auto email = kept(edit.email), phone = kept(edit.phone);
    const auto before = getEmployeeById(id);
    if (!before || before->deletedAt) return false;
    if (const auto refusal = PeopleRecordRights(context_).profileRefusal(*before, edit)) {
        AppLogger::i(QStringLiteral("Refused a profile change of employee ") + id);
        throw HrRuleError(*refusal);
    }
    if (first.isEmpty()) throw HrRuleError(QStringLiteral("First name is required"));
    auto& connection = context_.database().connection();
    if (email) {
        // signedInEmail is a callback that may be unset. Without it, without an answer from it, or
        // with an address that has no domain part, the domain stays empty and the duplicate check
        // below is skipped.
        const auto signedIn = context_.signedInEmail ? context_.signedInEmail() : std::nullopt;
        const QString domain = signedIn ? signedIn->section(QLatin1Char('@'), 1).toLower() : QString();
        // Only an e-mail on the signed-in account's own domain must be unique among live
        // employees; on other domains two employees may share one. Addresses are compared trimmed
        // and in lower case, so a difference in capitals still clashes. The query leaves out the
        // employee being edited, who may keep the present address.
        if (!domain.isEmpty() && email->section(QLatin1Char('@'), 1).toLower() == domain)
            for (const auto& row : connection.query(
                     "SELECT id, first_name, last_name, email FROM employees WHERE deleted_at IS NULL AND id <> ?",
                     {id}))
                if (row.value(QStringLiteral("email")).isNull() == false &&
                    row.value(QStringLiteral("email")).text().trimmed().toLower() == email->toLower())
                    throw HrRuleError(QStringLiteral("This sign-in is already linked to ") +
                                      row.value(QStringLiteral("first_name")).text() + QLatin1Char(' ') +
                                      row.value(QStringLiteral("last_name")).text());
    }
    try {
        // Clearing is_pushed marks the row as changed since the last push. The live condition is
        // repeated here, so a row deleted after the read above is left alone and the answer is
        // false.
        const int changed = connection.execute(
            "UPDATE employees SET first_name = ?, last_name = ?, email = ?, phone = ?, updated_at = ?, is_pushed = 0 "
            "WHERE id = ? AND deleted_at IS NULL",
            {first, last, sql::SqlValue(email), sql::SqlValue(phone), context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Updated the profile of employee ") + id);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating employee ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

// The caller must have checked the form, as EmployeeHiringService::hire does: title, department
// and salary are taken here as given. An exception is logged and passed on, so a returned employee
// means the commit went through.
Employee EmployeeService::createEmployeeFromContact(const EmployeeFromContact& input)
{
    try {
        AppLogger::i(QStringLiteral("Creating employee from contact ") + input.contactId);
        Employee employee;
        employee.id = newUuid();
        employee.contactId = input.contactId;
        employee.firstName = input.firstName;
        employee.lastName = input.lastName;
        employee.employmentStatus = QStringLiteral("active");
        employee.hireDate = input.startDate;
        employee.rehireEligible = false;
        employee.employmentType = input.employmentType;
        employee.baseSalary = input.salary;
        // A currency is stored only beside a salary; without one both stay none.
        employee.currency = input.salary ? input.currency : std::nullopt;
        employee.departmentId = input.departmentId;
        employee.email = input.email;
        employee.phone = input.phone;
        employee.isPushed = false;

        AppDatabase& db = context_.database();
        // Opened before the first insert and committed after the last, so employee, manager link,
        // job record and event are kept together.
        sql::Transaction transaction(db.connection());
        // The update time is set on this row alone; the employee handed back does not carry it.
        auto row = employee.toCompanion();
        row.updatedAt = context_.now();
        db.employees().insert(row);
        if (input.managerId) insertManagerLink(employee.id, *input.managerId);
        // The typed title is the employee's first job-history record, so it
        // is shown and travels to the other devices (the event alone kept it
        // nowhere anyone reads).
        EmployeeJobHistory job;
        // No end date is set on this record, which makes it the open one that getCurrentJobTitle
        // picks. Its title is trimmed, while the event below keeps the text as typed.
        job.id = newUuid();
        job.employeeId = employee.id;
        job.departmentId = input.departmentId;
        job.jobTitle = input.jobTitle.trimmed();
        job.effectiveDate = input.startDate;
        job.createdAt = context_.now();
        job.updatedAt = job.createdAt;
        db.employeeJobHistory().insert(job.toCompanion());
        // A missing department becomes a JSON null, so the payload keeps the same three keys
        // either way.
        const QJsonValue department = input.departmentId ? QJsonValue(*input.departmentId) : QJsonValue();
        HrEventService(context_).insertEvent(employee.id, {{QStringLiteral("jobTitle"), input.jobTitle},
                                                           {QStringLiteral("departmentId"), department},
                                                           {QStringLiteral("startDate"), localIsoText(input.startDate)}});
        transaction.commit();
        AppLogger::i(QStringLiteral("Successfully created employee with ID: ") + employee.id);
        return employee;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating employee from contact"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

// The rights check comes before the insert. An id supplied by the caller is kept, and a missing or
// empty one is replaced by a new one; the returned id is the one stored, so the caller need not
// know which case applied.
QString EmployeeService::createEmployeeJobHistory(const EmployeeJobHistory& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating job history for employee ") + given.employeeId);
        if (const auto refusal = PeopleRecordRights(context_).recordRefusal(given.employeeId)) throw HrRuleError(*refusal);
        const EmployeeJobHistory record =
            given.id && !given.id->isEmpty() ? given : given.copyWith(newUuid());
        context_.database().employeeJobHistory().insert(record.toCompanion());
        AppLogger::i(QStringLiteral("Successfully created job history with ID: ") + *record.id);
        return *record.id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating employee job history"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

// False means that no stored record has the id; a missing id or a refusal throws. The rights are
// settled before the row is built, so a refused change writes nothing.
bool EmployeeService::updateEmployeeJobHistory(const EmployeeJobHistory& record)
{
    try {
        if (!record.id || record.id->isEmpty()) throw HrRuleError(QStringLiteral("Job history ID is required"));
        AppLogger::i(QStringLiteral("Updating job history ") + *record.id);
        // The stored record's employee decides, not the one the caller hands in.
        const auto stored = context_.database().employeeJobHistory().selectOne(QStringLiteral("WHERE id = ?"), {*record.id});
        if (!stored) return false;
        const PeopleRecordRights rights(context_);
        // Both the present and the new owner are checked, so a record can be moved neither away
        // from nor over to an employee whose records this user may not change.
        for (const QString& owner : {stored->employeeId, record.employeeId})
            if (const auto refusal = rights.recordRefusal(owner)) throw HrRuleError(*refusal);
        // The remote id belongs to the sync and the creation time to the first
        // write; a record read before a sync run must not undo them.
        auto row = record.toCompanion();
        // A default-made Value leaves its column out of the update. That differs from a Value
        // holding none, which insertManagerLink uses to write an explicit NULL.
        row.remoteId = sql::Value<std::optional<qint64>>();
        row.createdAt = sql::Value<sql::DateTime>();
        row.updatedAt = context_.now();
        // Set whatever the caller's record says: a copy read while the row counted as pushed would
        // otherwise hide this change from the next push.
        row.isPushed = false;
        const bool replaced = context_.database().employeeJobHistory().updateByKey(row) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated job history ") + *record.id);
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating employee job history"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
