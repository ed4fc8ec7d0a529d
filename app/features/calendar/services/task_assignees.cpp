/*
 * Reads contacts, students and the nursery switch, and decides which entries match a picker's
 * search. Nothing is cached, so each call queries the database again. Failed list reads reach the
 * caller as exceptions, while a failed switch read counts as off. The matchers touch no database
 * and expect search text that is already lowered.
 */
#include "app/features/calendar/services/task_assignees.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/queries/planning_queries.h"
#include "app/data/queries/school_queries.h"
#include "app/features/core/feature_row_store.h"
#include "app/utils/search_text.h"

namespace orvo {

namespace {

// An unset field matches nothing, not even an empty search, so callers must settle the empty case
// themselves.
bool holds(const std::optional<QString>& field, const QString& lowered)
{
    return field && searchTextContains(*field, lowered);
}

}  // namespace

Contact TaskAssignees::taskContact(const db::Contact& row)
{
    // The general conversion runs first and the fields below are then taken back; anything else it
    // sets reaches the task.
    Contact c = convert::contact(row);
    c.isCustomer = false;
    c.isVendor = false;
    c.remoteId.reset();
    c.groupId.reset();
    c.createdAt.reset();
    return c;
}

std::vector<Contact> TaskAssignees::allContacts() const
{
    std::vector<Contact> contacts;
    for (const auto& row : db_.contacts().select()) contacts.push_back(taskContact(row));
    return contacts;
}

std::vector<db::Student> TaskAssignees::allStudents() const
{
    return SchoolQueries(db_).getAllStudents();
}

std::vector<db::Student> TaskAssignees::activeStudents() const
{
    std::vector<db::Student> active;
    // The loop owns the list allStudents() returns, so matching students can be moved out instead
    // of copied. The status must be exactly "active", in lower case.
    for (auto& s : allStudents())
        if (s.status == QLatin1String("active") && !s.deletedAt) active.push_back(std::move(s));
    return active;
}

std::optional<db::Student> TaskAssignees::student(qint64 id) const
{
    return SchoolQueries(db_).getStudentById(id);
}

void TaskAssignees::clearStudent(qint64 taskId)
{
    try {
        PlanningQueries(db_).clearTaskStudentId(taskId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error clearing task student"), error);
        // Passed on after logging so that the caller learns the student was not cleared;
        // nurseryEnabled() swallows its error instead.
        throw;
    }
}

bool TaskAssignees::nurseryEnabled() const
{
    try {
        const auto row = FeatureRowStore::read(db_, switches::nursery.name());
        // A missing row counts as off, the same answer as a failed read.
        return row && row->isEnabled;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the nursery switch"), error);
        return false;
    }
}

QString TaskAssignees::displayName(const db::Student& student)
{
    return student.firstName + QLatin1Char(' ') + student.lastName;
}

QString TaskAssignees::initial(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("?") : text.left(1).toUpper();
}

bool TaskAssignees::pickerMatches(const Contact& contact, const QString& lowered)
{
    return lowered.isEmpty() || searchTextContains(contact.name, lowered) || holds(contact.email, lowered);
}

bool TaskAssignees::managerMatches(const Contact& contact, const QString& lowered)
{
    // pickerMatches() has already accepted an empty search, so the extra fields only widen a real
    // one.
    return pickerMatches(contact, lowered) || holds(contact.position, lowered) || holds(contact.company, lowered);
}

bool TaskAssignees::studentMatches(const db::Student& student, const QString& lowered)
{
    // Searching the joined name lets a text match across the space between first and last name.
    return searchTextContains(displayName(student), lowered);
}

}  // namespace orvo
