/*
 * Works out what the signed-in user may do with employee records, then answers from that snapshot.
 * The constructor collects three facts: the user's own employee id, whether she has
 * people-management rights, and whom she manages now. Later checks touch no database, so a changed
 * reporting line counts only in a newly built object. A fact that can't be read grants nothing.
 */
#include "app/features/hr/services/people_record_rights.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "base/sqlite/connection.h"

namespace orvo {

const char* const PeopleRecordRights::kNotYours =
    "Only the employee, her manager or a user with people-management rights can change this record";
const char* const PeopleRecordRights::kEmploymentOnly =
    "Only the employee's manager or a user with people-management rights can change this";
const char* const PeopleRecordRights::kSignInLink =
    "Only a user with people-management rights can change an employee's e-mail, which links a sign-in";

namespace {

QString trimmedOrEmpty(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

}  // namespace

PeopleRecordRights::PeopleRecordRights(HrServiceContext context)
{
    self_ = SignedInEmployee(context).employeeId();
    try {
        // An unset callback counts as no, and if it throws, the flag keeps its initial false.
        peopleRights_ = context.isMainUser && context.isMainUser();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error asking whether the user is the main user"),
                     HrServiceContext::safeErrorText(error));
    }
    // Comes after the main-user question, so a main user linked to no employee still keeps her
    // rights.
    if (!self_) return;
    try {
        // A line counts from its effective date and stops at its end date: one ending exactly now
        // is already over, one starting now is in force.
        for (const auto& row : context.database().connection().query(
                 "SELECT employee_id FROM employee_managers WHERE manager_id = ? AND deleted_at IS NULL "
                 "AND effective_date <= ? AND (end_date IS NULL OR end_date > ?)",
                 {*self_, context.now(), context.now()}))
            reports_.insert(row.value(QStringLiteral("employee_id")).text());
    } catch (const std::exception& error) {
        // No reporting lines read: no right from them, never a wrong one.
        AppLogger::e(QStringLiteral("Error reading the signed-in employee's reports"),
                     HrServiceContext::safeErrorText(error));
    }
    reports_.remove(*self_);  // a line to oneself gives no right over oneself
}

std::optional<QString> PeopleRecordRights::profileRefusal(const Employee& before, const EmployeeProfileEdit& edit) const
{
    if (!mayEditPersonal(before.id)) return QString::fromLatin1(kNotYours);
    // A missing and a blank e-mail are equal here, and so are two that differ only in case or
    // outer spaces. Clearing a stored e-mail is a change and needs the right.
    const bool emailChanged =
        trimmedOrEmpty(before.email).compare(trimmedOrEmpty(edit.email), Qt::CaseInsensitive) != 0;
    if (emailChanged && !mayLinkSignIn()) return QString::fromLatin1(kSignInLink);
    return std::nullopt;
}

std::optional<QString> PeopleRecordRights::recordRefusal(const QString& employeeId) const
{
    if (mayEditRecord(employeeId)) return std::nullopt;
    return QString::fromLatin1(kEmploymentOnly);
}

}  // namespace orvo
