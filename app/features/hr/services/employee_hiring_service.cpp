#include "app/features/hr/services/employee_hiring_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

#include <cmath>

namespace orvo {

std::vector<db::Contact> EmployeeHiringService::getHireableContacts() const
{
    try {
        return context_.database().contacts().select(QStringLiteral(
            "WHERE deleted_at IS NULL AND id NOT IN (SELECT contact_id FROM employees "
            "WHERE deleted_at IS NULL AND contact_id IS NOT NULL) ORDER BY name"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting contacts to hire"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<int> EmployeeHiringService::search(const std::vector<db::Contact>& contacts, const QString& query)
{
    const QString q = query.toLower();
    std::vector<int> out;
    out.reserve(contacts.size());
    for (int i = 0; i < int(contacts.size()); ++i) {
        const auto& c = contacts[i];
        if (q.isEmpty() || c.name.contains(q, Qt::CaseInsensitive) ||
            c.phoneNumber.value_or(QString()).contains(q, Qt::CaseInsensitive) ||
            c.email.value_or(QString()).contains(q, Qt::CaseInsensitive))
            out.push_back(i);
    }
    return out;
}

std::pair<QString, QString> EmployeeHiringService::splitName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char(' '));
    return {parts.first(), parts.mid(1).join(QLatin1Char(' '))};
}

Employee EmployeeHiringService::hire(const HireForm& form)
{
    if (form.jobTitle.isEmpty()) throw HrRuleError(QStringLiteral("Job title is required"));
    if (!form.departmentId || form.departmentId->isEmpty())
        throw HrRuleError(QStringLiteral("Please select a department"));
    EmployeeFromContact input;
    if (!form.salaryText.isEmpty()) {
        bool ok = false;
        const double salary = form.salaryText.trimmed().toDouble(&ok);
        // The typed text is never repeated: it is the person's pay.
        if (!ok || !std::isfinite(salary)) throw HrRuleError(QStringLiteral("Salary is not a number"));
        input.salary = salary;
        input.currency = form.currency;
    }
    const auto [first, last] = splitName(form.contact.name);
    input.contactId = form.contact.id;
    input.firstName = first;
    input.lastName = last;
    input.departmentId = form.departmentId;
    input.jobTitle = form.jobTitle;
    input.employmentType = form.employmentType;
    input.managerId = form.managerId;
    input.startDate = form.startDate;
    return EmployeeService(context_).createEmployeeFromContact(input);
}

}  // namespace orvo
