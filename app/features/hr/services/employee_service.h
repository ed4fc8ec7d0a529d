// The employees of the signed-in business: lists for every people screen and
// picker, one employee, the primary manager, the current job title and job
// history; an employee made from a contact; job-history records written.
// Reads log a failure and answer empty; writes log it and pass it on.
// Stateless over the context it is given; UI thread.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/models/employee_job_history.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>
#include <vector>

namespace orvo {

// What the add-employee flow hands over when a contact becomes an employee.
struct EmployeeFromContact {
    QString contactId;
    QString firstName;
    QString lastName;
    std::optional<QString> departmentId;
    QString jobTitle;
    std::optional<QString> employmentType;
    std::optional<double> salary;
    // The code the salary was typed in (the main currency of the moment).
    std::optional<QString> currency;
    sql::DateTime startDate;
    std::optional<QString> managerId;
    // The contact's own, so the employee can be reached (and its sign-in found).
    std::optional<QString> email;
    std::optional<QString> phone;
};

class EmployeeService : public HrService {
public:
    static constexpr int recentLimit = 5;

    using HrService::HrService;

    // Not deleted, by last name.
    [[nodiscard]] std::vector<Employee> getAllEmployees() const;
    // Exactly "active" and not deleted, by last name.
    [[nodiscard]] std::vector<Employee> getActiveEmployees() const;
    // Deleted or not.
    [[nodiscard]] std::optional<Employee> getEmployeeById(const QString& id) const;
    // At most five active employees, newest hire first (no hire date last).
    [[nodiscard]] std::vector<Employee> getRecentEmployees() const;
    // The latest current primary link's manager (a deleted manager included).
    [[nodiscard]] std::optional<Employee> getEmployeeManager(const QString& employeeId) const;
    // The newest record still open at this moment, else the newest record.
    [[nodiscard]] std::optional<QString> getCurrentJobTitle(const QString& employeeId) const;
    // Newest effective date first.
    [[nodiscard]] std::vector<EmployeeJobHistory> getEmployeeJobHistory(const QString& employeeId) const;

    // The employee, the manager link and the "hired" event in one
    // transaction, then one sync request: all stored or nothing. The job
    // title lives only in the event.
    Employee createEmployeeFromContact(const EmployeeFromContact& input);
    // Names, e-mail and phone of a live employee, unpushed, then the sync.
    // The e-mail is what links a sign-in to its employee, so an address of
    // the sign-in domain that another live employee holds is refused
    // (HrRuleError), as are empty names and a change the signed-in user has
    // no right to (PeopleRecordRights), which writes nothing. False when no
    // live row has the id.
    bool updateProfile(const QString& id, const EmployeeProfileEdit& edit);
    // Job history is the employment part of the record: only the employee's
    // manager or people-management rights write it (HrRuleError otherwise).
    // Stored under a new id when it has none; returns the id.
    QString createEmployeeJobHistory(const EmployeeJobHistory& record);
    // Writes the record's own columns (the sync's remote id and the creation
    // time stay); false when no stored record has its id.
    bool updateEmployeeJobHistory(const EmployeeJobHistory& record);

private:
    [[nodiscard]] std::vector<Employee> selectEmployees(const QString& tail, const QString& failure) const;
    void insertManagerLink(const QString& employeeId, const QString& managerId);
};

}  // namespace orvo
