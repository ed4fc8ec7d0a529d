// One employee as the people-management screens and services hand it around:
// the stored row of "employees" plus the names every screen shows. A value;
// any thread.
#pragma once

#include "app/data/tables/people_core_tables.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct Employee : db::Employee {
    // A model not yet stored has no update time; toCompanion stamps it.
    bool hasUpdatedAt = false;

    [[nodiscard]] static Employee fromData(const db::Employee& row);
    // Every column present; updatedAt is now when the model has none.
    [[nodiscard]] db::EmployeesCompanion toCompanion() const;

    // Preferred name over first and middle; nothing trimmed.
    [[nodiscard]] QString fullName() const;
    // Full names by employee id.
    [[nodiscard]] static QHash<QString, QString> namesById(const std::vector<Employee>& employees);
    [[nodiscard]] QString initials() const;
    // Exactly "active"; stored case counts.
    [[nodiscard]] bool isActive() const { return employmentStatus == QLatin1String("active"); }
};

// What "Edit Profile" changes on an employee.
struct EmployeeProfileEdit {
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
};

}  // namespace orvo
