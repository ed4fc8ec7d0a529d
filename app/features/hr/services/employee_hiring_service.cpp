/*
 * Offers the contacts that may be hired, filters them by typed text and turns the completed form
 * into an employee. The searches answer with positions, which hold only for the list they were
 * computed from. hire checks the form before anything is written and leaves the storing to
 * EmployeeService.
 */
#include "app/features/hr/services/employee_hiring_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/utils/search_text.h"

#include <cmath>

namespace orvo {

// The inner query must drop NULL contact ids: NOT IN over a list holding NULL is never true, so
// one employee without a contact would empty the result. A deleted employee's contact is offered
// again.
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

// Rebuilds every text on each call; for repeated searches, prepare the texts once and use the
// other overload.
std::vector<int> EmployeeHiringService::search(const std::vector<db::Contact>& contacts, const QString& query)
{
    return search(searchTexts(contacts), query.toLower());
}

// Text i belongs to contact i, so positions found in one hold for the other.
std::vector<QString> EmployeeHiringService::searchTexts(const std::vector<db::Contact>& contacts)
{
    std::vector<QString> texts;
    texts.reserve(contacts.size());
    // A line break between the fields: no query matches across two of them.
    for (const auto& c : contacts)
        texts.push_back((c.name + QLatin1Char('\n') + c.phoneNumber.value_or(QString()) + QLatin1Char('\n') +
                         c.email.value_or(QString()))
                            .toLower());
    return texts;
}

// Positions in among must be valid for texts; they are not checked. Whatever contains "ali" also
// contains "al", so the answer for "al" may be narrowed to "ali", but not the other way round. An
// empty query keeps every candidate, in order.
std::vector<int> EmployeeHiringService::search(const std::vector<QString>& texts, const QString& lowerQuery,
                                               const std::vector<int>* among)
{
    std::vector<int> out;
    const auto keep = [&](int i) {
        if (lowerQuery.isEmpty() || texts[size_t(i)].contains(lowerQuery)) out.push_back(i);
    };
    if (among) {
        out.reserve(among->size());
        for (int i : *among) keep(i);
    } else {
        out.reserve(texts.size());
        for (int i = 0; i < int(texts.size()); ++i) keep(i);
    }
    return out;
}

// "A B C" gives "A" and "B C"; a single word gives an empty second part. Splitting an empty name
// still yields one empty part, so first() is valid.
std::pair<QString, QString> EmployeeHiringService::splitName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char(' '));
    return {parts.first(), parts.mid(1).join(QLatin1Char(' '))};
}

Employee EmployeeHiringService::hire(const HireForm& form)
{
    if (form.jobTitle.trimmed().isEmpty()) throw HrRuleError(QStringLiteral("Job title is required"));
    if (!form.departmentId || form.departmentId->isEmpty())
        throw HrRuleError(QStringLiteral("Please select a department"));
    EmployeeFromContact input;
    // An empty text means no salary, and then no currency is set either. Blanks alone are not
    // empty here and are refused as not a number.
    if (!form.salaryText.isEmpty()) {
        bool ok = false;
        // An Arabic keyboard's digits and decimal mark are the same figure.
        const double salary = latinNumberText(form.salaryText.trimmed()).toDouble(&ok);
        // The typed text is never repeated: it is the person's pay.
        if (!ok || !std::isfinite(salary)) throw HrRuleError(QStringLiteral("Salary is not a number"));
        if (salary < 0) throw HrRuleError(QStringLiteral("Salary cannot be negative"));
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
    // Blank contact details become none instead of an empty text.
    const auto kept = [](const std::optional<QString>& text) {
        return text && !text->trimmed().isEmpty() ? std::optional<QString>(text->trimmed()) : std::nullopt;
    };
    input.email = kept(form.contact.email);
    input.phone = kept(form.contact.phoneNumber);
    return EmployeeService(context_).createEmployeeFromContact(input);
}

}  // namespace orvo
