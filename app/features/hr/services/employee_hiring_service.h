// Making an employee of a person of the contacts: which contacts may be
// hired (live, not yet a live employee's), the search over them, and the
// hire itself from what the wizard's second step holds. UI thread, over the
// context's file.
#pragma once

#include "app/data/tables/contacts_tables.h"
#include "app/features/hr/services/employee_service.h"

#include <utility>
#include <vector>

namespace orvo {

// The wizard's second step as typed.
struct HireForm {
    db::Contact contact;
    QString jobTitle;
    std::optional<QString> departmentId;
    std::optional<QString> employmentType;
    std::optional<QString> managerId;
    sql::DateTime startDate;
    QString salaryText;
    // The main currency of the moment, which the salary is typed in.
    QString currency;
};

class EmployeeHiringService : public HrService {
public:
    using HrService::HrService;

    // Live contacts by name whose id no live employee carries; empty on failure.
    [[nodiscard]] std::vector<db::Contact> getHireableContacts() const;
    // Positions in `contacts` whose name, phone or e-mail contains the query,
    // case ignored, blanks kept.
    [[nodiscard]] static std::vector<int> search(const std::vector<db::Contact>& contacts, const QString& query);
    // Each contact's name, phone and e-mail in small letters, one text each,
    // made once so a keystroke compares no capitals.
    [[nodiscard]] static std::vector<QString> searchTexts(const std::vector<db::Contact>& contacts);
    // The indexes of `texts` that contain `lowerQuery`, looked for only among
    // `among` when given (the answer to a query this one contains).
    [[nodiscard]] static std::vector<int> search(const std::vector<QString>& texts, const QString& lowerQuery,
                                                 const std::vector<int>* among = nullptr);
    // First word and the rest, split at single spaces.
    [[nodiscard]] static std::pair<QString, QString> splitName(const QString& name);
    // Throws HrRuleError when a field is missing or the salary is no number;
    // then nothing is stored.
    Employee hire(const HireForm& form);
};

}  // namespace orvo
