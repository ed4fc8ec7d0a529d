// What an employee's row and profile card show beside the employee itself:
// the roles of its contact, its department's name and its current job
// title. Read for a whole list at once (one query for the contacts, one for
// the students, one for the units, one for the job history), never per row. UI thread, over the context's file.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace orvo {

struct EmployeeCardFacts {
    // "Customer", "Vendor", "Student" as the contact is one, then "Employee".
    QStringList roles{QStringLiteral("Employee")};
    QString departmentName;
    // The open job-history record's title (the newest one when every record
    // has ended); empty when the employee has none.
    QString jobTitle;
};

class EmployeeCardFactsService : public HrService {
public:
    using HrService::HrService;

    // By employee id. A failed read leaves the roles at "Employee" and the
    // department at "Department".
    [[nodiscard]] QHash<QString, EmployeeCardFacts> load(const std::vector<Employee>& employees) const;
    [[nodiscard]] EmployeeCardFacts loadOne(const Employee& employee) const;
};

}  // namespace orvo
