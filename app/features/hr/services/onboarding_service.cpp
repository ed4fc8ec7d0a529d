/*
 * Keeps onboarding checklists and tasks and lists an employee's onboarding documents. Each write
 * stamps updated_at from the context's clock and clears the pushed flag, so a new write path here
 * has to do both. Deletions only set deleted_at, and the lists filter on it, so the rows
 * themselves stay in the tables. Creations return the row as read back from the database; updates
 * and deletions report through the changed row count whether the id matched.
 */
#include "app/features/hr/services/onboarding_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "app/features/hr/services/recruiting_values.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<OnboardingDocument> OnboardingService::getEmployeeDocuments(const QString& employeeId) const
{
    // rowid settles ties: two documents with the same created_at come out in a steady order,
    // normally that of their insertion.
    return hr_records::read<OnboardingDocument>(
        context_.database().onboardingDocuments(),
        QStringLiteral("WHERE employee_id = ? AND deleted_at IS NULL ORDER BY created_at, rowid"), {employeeId},
        QStringLiteral("documents for employee ") + employeeId);
}

// The filter has three settings: none lists active and inactive checklists, true the active ones,
// false the inactive ones.
std::vector<OnboardingChecklist> OnboardingService::getAllChecklists(std::optional<bool> isActive) const
{
    try {
        std::vector<OnboardingChecklist> out;
        // The condition asks whether a filter was given, not what it says. A given false therefore
        // still takes the first branch and binds false to is_active.
        const auto rows =
            isActive ? context_.database().onboardingChecklists().select(
                           QStringLiteral("WHERE deleted_at IS NULL AND is_active = ? ORDER BY name"), {*isActive})
                     : context_.database().onboardingChecklists().select(
                           QStringLiteral("WHERE deleted_at IS NULL ORDER BY name"));
        for (const auto& row : rows) out.push_back(OnboardingChecklist::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all checklists"), HrServiceContext::safeErrorText(error));
        // A failure looks the same to the caller as having no checklists; the log alone tells them
        // apart.
        return {};
    }
}

OnboardingChecklist OnboardingService::createChecklist(const OnboardingChecklist& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating onboarding checklist: ") + given.name.trimmed());
        const sql::DateTime now = context_.now();
        // An id brought by the caller is kept, and an empty one is replaced by a new UUID without
        // braces. The name is stored trimmed.
        auto row = db::OnboardingChecklistsCompanion::insert(given.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : given.id,
                                                             given.name.trimmed());
        row.remoteId = given.remoteId;
        // Role and description become none when blank, so a field of spaces is not stored as text.
        row.role = recruiting::trimmedOrNone(given.role);
        row.description = recruiting::trimmedOrNone(given.description);
        row.isActive = given.isActive;
        // Both times come from the one `now` taken above, so they are equal on a new row; times
        // carried by `given` are not used.
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        context_.database().onboardingChecklists().insert(row);
        AppLogger::i(QStringLiteral("Successfully created onboarding checklist with ID: ") + row.id.value());
        return OnboardingChecklist::fromData(
            *context_.database().onboardingChecklists().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()}));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating onboarding checklist"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

// Overwrites name, role, description and active flag together, so `c` must hold the full intended
// state: a blank description clears the stored one. The remote id and the creation time are left
// as they are.
bool OnboardingService::updateChecklist(const OnboardingChecklist& c)
{
    try {
        // An empty id is a caller's mistake and throws, whereas an id that matches no live
        // checklist just answers false.
        if (c.id.isEmpty()) throw HrRuleError(QStringLiteral("Checklist ID is required"));
        AppLogger::i(QStringLiteral("Updating onboarding checklist ") + c.id);
        const int changed = context_.database().connection().execute(
            "UPDATE onboarding_checklists SET name = ?, role = ?, description = ?, is_active = ?, updated_at = ?, "
            "is_pushed = 0 WHERE id = ? AND deleted_at IS NULL",
            {c.name.trimmed(), recruiting::orNull(recruiting::trimmedOrNone(c.role)), recruiting::orNull(recruiting::trimmedOrNone(c.description)), c.isActive,
             context_.now(), c.id});
        // Zero rows means the id is unknown or the checklist is deleted, as the WHERE clause
        // demands both a match and no deleted_at.
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Successfully updated onboarding checklist ") + c.id);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating onboarding checklist"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

// Marks the checklist alone; tasks that refer to it through their checklist id are not changed
// here.
bool OnboardingService::deleteChecklist(const QString& id)
{
    try {
        AppLogger::i(QStringLiteral("Deleting onboarding checklist ") + id);
        const sql::DateTime now = context_.now();
        // The mark counts as a change like any other: is_pushed goes back to 0 so that the
        // deletion is left waiting to be pushed.
        const int changed = context_.database().connection().execute(
            "UPDATE onboarding_checklists SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
            {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Successfully deleted onboarding checklist ") + id);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting onboarding checklist ") + id,
                     HrServiceContext::safeErrorText(error));
        throw;
    }
}

std::vector<OnboardingTask> OnboardingService::getAllTasks() const
{
    // Groups each employee's tasks together and puts them in their sort_order within the group, so
    // a caller can split the list wherever employee_id changes.
    return hr_records::read<OnboardingTask>(
        context_.database().onboardingTasks(),
        QStringLiteral("WHERE deleted_at IS NULL ORDER BY employee_id, sort_order"), {},
        QStringLiteral("all onboarding tasks"));
}

OnboardingTask OnboardingService::createTask(const OnboardingTask& t)
{
    try {
        AppLogger::i(QStringLiteral("Creating onboarding task: ") + t.title.trimmed());
        const sql::DateTime now = context_.now();
        // The same id rule as for checklists: the caller's id if there is one, else a fresh UUID.
        // The employee and checklist ids are passed on as given, without a check here that they
        // are filled.
        auto row = db::OnboardingTasksCompanion::insert(t.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : t.id, t.employeeId, t.checklistId,
                                                        t.title.trimmed());
        row.description = recruiting::trimmedOrNone(t.description);
        row.category = t.category;
        // An empty status starts the task as "pending"; any other text is stored unchanged,
        // without a check against a list of known values.
        row.status = t.status.isEmpty() ? QStringLiteral("pending") : t.status;
        row.dueDate = t.dueDate;
        row.sortOrder = t.sortOrder;
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        context_.database().onboardingTasks().insert(row);
        AppLogger::i(QStringLiteral("Successfully created onboarding task with ID: ") + row.id.value());
        // The row was inserted just above under this id, which is why the result is dereferenced
        // without a test.
        return OnboardingTask::fromData(
            *context_.database().onboardingTasks().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()}));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating onboarding task"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

// Keeps the completion columns in line with the status: they are filled for "completed" and
// cleared for any other value.
bool OnboardingService::updateTaskStatus(const QString& id, const QString& status)
{
    try {
        const sql::DateTime now = context_.now();
        // The match is exact and case-sensitive, so "Completed" would be stored as a status but
        // leave the completion columns empty.
        const bool done = status == QLatin1String("completed");
        // The signed-in employee is looked up only for a completion. A user without an employee
        // still completes the task, with completed_by_id null.
        const auto by = done ? SignedInEmployee(context_).employeeId() : std::nullopt;
        // Writes both completion columns every time. A task set to "completed" and then back to
        // "pending" loses its time and its person, so no stale completion remains. On completion,
        // completed_at and updated_at hold the same time.
        const int changed = context_.database().connection().execute(
            "UPDATE onboarding_tasks SET status = ?, completed_at = ?, completed_by_id = ?, updated_at = ?, "
            "is_pushed = 0 WHERE id = ?",
            {status, done ? sql::SqlValue(now) : sql::SqlValue(), recruiting::orNull(by), now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Updated task ") + id + QStringLiteral(" status to ") + status);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating task status"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

// The row stays with deleted_at set, which takes the task out of getAllTasks.
bool OnboardingService::deleteTask(const QString& id)
{
    try {
        AppLogger::i(QStringLiteral("Deleting onboarding task ") + id);
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE onboarding_tasks SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, id});
        // No row with this id is an ordinary outcome and answers false; exceptions are kept for
        // failures of the write itself.
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Successfully deleted onboarding task ") + id);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting onboarding task ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
