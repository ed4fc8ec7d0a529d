// Who may change and read an employee's record, worked out once from the
// signed-in user: the employee herself changes her own personal fields
// (names and phone); her current line manager and the users with
// people-management rights (the business's main user) change the rest; only
// those rights change the e-mail, which links a sign-in to the record. Leave
// reasons and pay are read by the employee, her manager and those rights.
// Any thread with a context over its own connection.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QSet>
#include <QString>

#include <optional>

namespace orvo {

struct Employee;
struct EmployeeProfileEdit;

class PeopleRecordRights {
public:
    explicit PeopleRecordRights(HrServiceContext context);

    // The English text that refuses the signed-in user `edit` of `before`;
    // none when she may store it.
    [[nodiscard]] std::optional<QString> profileRefusal(const Employee& before, const EmployeeProfileEdit& edit) const;
    // The refusal of a change to the employment part of the record (job
    // history, manager lines); none when allowed.
    [[nodiscard]] std::optional<QString> recordRefusal(const QString& employeeId) const;

    [[nodiscard]] bool mayEditPersonal(const QString& employeeId) const { return isSelf(employeeId) || mayEditRecord(employeeId); }
    [[nodiscard]] bool mayEditRecord(const QString& employeeId) const { return peopleRights_ || manages(employeeId); }
    [[nodiscard]] bool mayLinkSignIn() const { return peopleRights_; }
    // Leave reasons, pay and benefits.
    [[nodiscard]] bool maySeePrivate(const QString& employeeId) const { return isSelf(employeeId) || mayEditRecord(employeeId); }

    [[nodiscard]] bool hasPeopleRights() const { return peopleRights_; }
    [[nodiscard]] bool isSelf(const QString& employeeId) const { return self_ && *self_ == employeeId; }
    [[nodiscard]] bool manages(const QString& employeeId) const { return reports_.contains(employeeId); }
    [[nodiscard]] const std::optional<QString>& signedInEmployee() const { return self_; }

    static const char* const kNotYours;
    static const char* const kEmploymentOnly;
    static const char* const kSignInLink;

private:
    std::optional<QString> self_;
    bool peopleRights_ = false;
    QSet<QString> reports_;  // employees the signed-in employee manages now
};

}  // namespace orvo
