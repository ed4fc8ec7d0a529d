/*
 * Converts employees between stored row and companion, and derives the names and initials shown
 * for them. A model made from a row is flagged as having an update time, and the companion later
 * relies on that flag to keep the stored time instead of stamping a new one. The id-to-name map
 * reuses the full name rule.
 */
#include "app/features/hr/models/employee.h"

namespace orvo {

Employee Employee::fromData(const db::Employee& row)
{
    Employee employee;
    // Assigns the whole base part at once, so columns added to the row type are carried along
    // here, whereas toCompanion lists each one.
    static_cast<db::Employee&>(employee) = row;
    employee.hasUpdatedAt = true;
    return employee;
}

db::EmployeesCompanion Employee::toCompanion() const
{
    auto c = db::EmployeesCompanion::insert(id, firstName, lastName);
    c.remoteId = remoteId;
    c.employeeNumber = employeeNumber;
    c.contactId = contactId;
    c.middleName = middleName;
    c.preferredName = preferredName;
    c.dateOfBirth = dateOfBirth;
    c.nationality = nationality;
    c.photo = photo;
    c.email = email;
    c.phone = phone;
    c.address = address;
    c.emergencyContactName = emergencyContactName;
    c.emergencyContactPhone = emergencyContactPhone;
    c.employmentStatus = employmentStatus;
    c.hireDate = hireDate;
    c.terminationDate = terminationDate;
    c.terminationReason = terminationReason;
    c.rehireEligible = rehireEligible;
    c.workSchedule = workSchedule;
    c.employmentType = employmentType;
    c.baseSalary = baseSalary;
    c.currency = currency;
    c.payGroup = payGroup;
    c.workLocationId = workLocationId;
    c.legalEntityId = legalEntityId;
    c.costCenter = costCenter;
    c.departmentId = departmentId;
    // Without the flag, the default `updatedAt` of a new model would be written as if it were
    // real.
    c.updatedAt = hasUpdatedAt ? updatedAt : sql::DateTime::currentDateTime();
    c.deletedAt = deletedAt;
    c.isPushed = isPushed;
    return c;
}

QString Employee::fullName() const
{
    const QString blank = QStringLiteral(" ");
    // "Samuel James Lee" with preferred name "Sam" gives "Sam Lee"; an empty preferred name counts
    // as none.
    if (preferredName && !preferredName->isEmpty()) return *preferredName + blank + lastName;
    if (middleName && !middleName->isEmpty()) return firstName + blank + *middleName + blank + lastName;
    return firstName + blank + lastName;
}

namespace {

// A name's first letter: signs typed before it ("<b>Omar</b>", "(Sam)") are
// no initial. A letter outside the basic plane counts whole.
QString firstLetter(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        // The bounds check comes before the look at the next unit, so a high surrogate at the end
        // is treated as a single unit.
        const bool pair = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1)) : name.at(i).unicode();
        if (QChar::isLetter(code)) return name.mid(i, pair ? 2 : 1).toUpper();
        // Steps over the low half, which was already judged with its pair.
        if (pair) ++i;
    }
    return {};
}

}  // namespace

// A name without a letter adds nothing, so the result may be shorter than two letters or empty.
QString Employee::initials() const { return firstLetter(firstName) + firstLetter(lastName); }

QHash<QString, QString> Employee::namesById(const std::vector<Employee>& employees)
{
    QHash<QString, QString> names;
    // With duplicate ids the later employee's name wins.
    for (const Employee& e : employees) names.insert(e.id, e.fullName());
    return names;
}

}  // namespace orvo
