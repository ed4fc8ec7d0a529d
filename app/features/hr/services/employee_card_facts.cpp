/*
 * Gathers the roles, department names and job titles for a list of employees in a few batched
 * reads. load collects the distinct contact and department ids, runs the reads, and joins the
 * resulting hashes to the employees in memory. The three reading helpers let errors through and
 * answer an empty id list without a query. load catches each helper's error separately, so one
 * failure leaves the results of the others in use.
 */
#include "app/features/hr/services/employee_card_facts.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QSet>

namespace orvo {

namespace {

// customer and vendor come from the contact's own row; student starts false and is set by a second
// query.
struct ContactFlags {
    bool customer = false;
    bool vendor = false;
    bool student = false;
};

// `?` placeholders for an IN list.
std::string placeholders(qsizetype n)
{
    // Three gives "?,?,?". Zero gives an empty text, a case the callers return before reaching.
    std::string out;
    for (qsizetype i = 0; i < n; ++i) out += i ? ",?" : "?";
    return out;
}

// The contact rows create the entries and the student rows only mark them. An id without a contact
// row gets no entry, and load then keeps the default roles.
QHash<QString, ContactFlags> readContacts(sql::Connection& c, const QStringList& ids)
{
    QHash<QString, ContactFlags> flags;
    if (ids.isEmpty()) return flags;
    sql::Args args(ids.begin(), ids.end());
    const std::string in = "(" + placeholders(ids.size()) + ")";
    // A soft-deleted contact still says what the person is.
    for (const auto& row : c.query("SELECT id, is_customer, is_vendor FROM contacts WHERE id IN " + in, args))
        flags.insert(row.value(QStringLiteral("id")).text(),
                     {row.value(QStringLiteral("is_customer")).integer() != 0,
                      row.value(QStringLiteral("is_vendor")).integer() != 0, false});
    // Any live student naming the contact makes it a student, however many do.
    for (const auto& row : c.query("SELECT DISTINCT contact_id FROM students WHERE deleted_at IS NULL AND contact_id IN " +
                                       in,
                                   args)) {
        // find is used instead of the index operator, which would add an entry for a contact that
        // was not read.
        auto it = flags.find(row.value(QStringLiteral("contact_id")).text());
        if (it != flags.end()) it->student = true;
    }
    return flags;
}

// Deleted units are not filtered out, so their names still show. A NULL name is kept as an empty
// text, which load turns into "Unknown Department".
QHash<QString, QString> readUnitNames(sql::Connection& c, const QStringList& ids)
{
    QHash<QString, QString> names;
    if (ids.isEmpty()) return names;
    for (const auto& row : c.query("SELECT id, name FROM organizational_units WHERE id IN (" +
                                       placeholders(ids.size()) + ")",
                                   sql::Args(ids.begin(), ids.end()))) {
        const auto name = row.value(QStringLiteral("name"));
        names.insert(row.value(QStringLiteral("id")).text(), name.isNull() ? QString() : name.text());
    }
    return names;
}

// Newest first, so the first open record of an employee is its current job
// and, without one, the first record is the latest that ended.
QHash<QString, QString> readJobTitles(sql::Connection& c, const QStringList& ids, qint64 now)
{
    // One pass fills both: latest takes an employee's first row whatever its end, open the first
    // row that has not ended. If the newest record has ended and an older one has no end, the
    // older title wins; if both have ended, the newest does.
    QHash<QString, QString> open;
    QHash<QString, QString> latest;
    if (ids.isEmpty()) return open;
    for (const auto& row : c.query("SELECT employee_id, job_title, end_date FROM employee_job_history "
                                   "WHERE deleted_at IS NULL AND employee_id IN (" +
                                       placeholders(ids.size()) + ") ORDER BY effective_date DESC, rowid DESC",
                                   sql::Args(ids.begin(), ids.end()))) {
        const QString employee = row.value(QStringLiteral("employee_id")).text();
        const QString title = row.value(QStringLiteral("job_title")).text();
        const auto end = row.value(QStringLiteral("end_date"));
        if (!latest.contains(employee)) latest.insert(employee, title);
        // now is in seconds, as the stored end date is compared. An end equal to now counts as
        // ended.
        if (!open.contains(employee) && (end.isNull() || end.integer() > now)) open.insert(employee, title);
    }
    // Employees without an open record fall back to their latest title.
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        if (!open.contains(it.key())) open.insert(it.key(), it.value());
    return open;
}

// The order is fixed, and "Employee" is added last whatever the flags say.
QStringList rolesOf(const ContactFlags& f)
{
    QStringList roles;
    if (f.customer) roles << QStringLiteral("Customer");
    if (f.vendor) roles << QStringLiteral("Vendor");
    if (f.student) roles << QStringLiteral("Student");
    roles << QStringLiteral("Employee");
    return roles;
}

}  // namespace

// The sets bind a department or contact shared by many employees only once. The result has an
// entry for each employee passed in, even when every read failed.
QHash<QString, EmployeeCardFacts> EmployeeCardFactsService::load(const std::vector<Employee>& employees) const
{
    QSet<QString> contactIds;
    QSet<QString> unitIds;
    for (const auto& e : employees) {
        if (e.contactId && !e.contactId->isEmpty()) contactIds.insert(*e.contactId);
        if (e.departmentId && !e.departmentId->isEmpty()) unitIds.insert(*e.departmentId);
    }
    QStringList employeeIds;
    for (const auto& e : employees) employeeIds << e.id;
    QHash<QString, ContactFlags> flags;
    QHash<QString, QString> units;
    QHash<QString, QString> titles;
    // These tell a failed read from one that found nothing. Job titles need no such flag, since
    // both cases give an empty title.
    bool contactsRead = true;
    bool unitsRead = true;
    sql::Connection& c = context_.database().connection();
    try {
        flags = readContacts(c, contactIds.values());
    } catch (const std::exception& error) {
        contactsRead = false;
        AppLogger::e(QStringLiteral("Error getting contact roles"), HrServiceContext::safeErrorText(error));
    }
    try {
        units = readUnitNames(c, unitIds.values());
    } catch (const std::exception& error) {
        unitsRead = false;
        AppLogger::e(QStringLiteral("Error getting department names"), HrServiceContext::safeErrorText(error));
    }
    try {
        titles = readJobTitles(c, employeeIds, context_.now().toSecsSinceEpoch());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting job titles"), HrServiceContext::safeErrorText(error));
    }
    QHash<QString, EmployeeCardFacts> out;
    for (const auto& e : employees) {
        EmployeeCardFacts facts;
        facts.jobTitle = titles.value(e.id);
        if (contactsRead && e.contactId) {
            auto it = flags.constFind(*e.contactId);
            if (it != flags.constEnd()) facts.roles = rolesOf(*it);
        }
        // No department id gives "No Department", a failed read "Department", and an id whose unit
        // is absent or nameless "Unknown Department". The failure is tested before the lookup, or
        // it would pass for an unknown unit.
        if (!e.departmentId || e.departmentId->isEmpty()) facts.departmentName = QStringLiteral("No Department");
        else if (!unitsRead) facts.departmentName = QStringLiteral("Department");
        else {
            const QString name = units.value(*e.departmentId);
            facts.departmentName = name.isEmpty() ? QStringLiteral("Unknown Department") : name;
        }
        out.insert(e.id, facts);
    }
    return out;
}

// Goes through load with a list of one, so a single card and a list row follow the same rules.
EmployeeCardFacts EmployeeCardFactsService::loadOne(const Employee& employee) const
{
    return load({employee}).value(employee.id);
}

}  // namespace orvo
