/*
 * Takes job requisitions from draft through approval to open and then to filled or cancelled. Each
 * step first calls checkFrom, which refuses it when the stored status isn't one the step starts
 * from, and then writeStatus, which updates the row and marks it unpushed. Approval adds
 * checkApprover between the two. A refusal is thrown as HrRuleError, while an id without a row
 * passes the checks and comes back as false from the write. Creation stands apart, with its own
 * transaction and number search.
 */
#include "app/features/hr/services/requisition_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "app/features/hr/services/recruiting_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

const char* const RequisitionService::kMovedOn =
    "This requisition's status has changed meanwhile: it no longer takes this step";

std::vector<JobRequisition> RequisitionService::getAllRequisitions() const
{
    return hr_records::read<JobRequisition>(context_.database().jobRequisitions(),
                                            QStringLiteral("WHERE deleted_at IS NULL ORDER BY created_at DESC"), {},
                                            QStringLiteral("requisitions"));
}

std::vector<JobRequisition> RequisitionService::getOpenRequisitions() const
{
    return hr_records::read<JobRequisition>(
        context_.database().jobRequisitions(),
        QStringLiteral("WHERE status = 'open' AND deleted_at IS NULL ORDER BY open_date DESC"), {},
        QStringLiteral("open requisitions"));
}

std::optional<JobRequisition> RequisitionService::getRequisitionById(const QString& id) const
{
    return hr_records::byId<JobRequisition>(context_.database().jobRequisitions(), id, QStringLiteral("requisition"),
                                            hr_records::Rows::live);
}

// The remainder keeps the suffix at four digits, so callers may count past 9999: on 12 March 2025
// a suffix of 10007 gives REQ-250312-0007.
QString RequisitionService::numberAt(const sql::DateTime& when, int suffix)
{
    return QStringLiteral("REQ-") + when.toQDateTime().toString(QStringLiteral("yyMMdd")) + QLatin1Char('-') +
           QStringLiteral("%1").arg(suffix % 10000, 4, 10, QLatin1Char('0'));
}

JobRequisition RequisitionService::createRequisition(const QString& positionId, const QString& hiringManagerId,
                                                     const std::optional<QString>& notes)
{
    try {
        const sql::DateTime now = context_.now();
        auto& connection = context_.database().connection();
        // Finding a free number and storing it share one transaction, so no other connection can
        // take the number in between.
        sql::Transaction transaction(connection);
        // The four digits repeat every 10 s: a number already taken gives way
        // to the next free one of the day.
        const int first = int(now.toMSecsSinceEpoch() % 10000);
        QString number;
        // Starting at 9998, the candidates run 9998, 9999, 0000, 0001 and so on. Ten thousand
        // steps try each suffix of the day once.
        for (int step = 0; step < 10000 && number.isEmpty(); ++step) {
            const QString candidate = numberAt(now, first + step);
            // The query doesn't look at deleted_at, so a deleted requisition still holds its
            // number.
            if (!connection.queryValue("SELECT 1 FROM job_requisitions WHERE requisition_number = ?", {candidate}))
                number = candidate;
        }
        // Thrown inside the try, so this refusal is logged before it reaches the caller.
        if (number.isEmpty()) throw HrRuleError(QStringLiteral("No requisition number is free today"));
        auto row = db::JobRequisitionsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), positionId,
                                                        hiringManagerId);
        row.requisitionNumber = std::optional<QString>(number);
        row.status = QStringLiteral("draft");
        row.notes = recruiting::trimmedOrNone(notes);
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        context_.database().jobRequisitions().insert(row);
        transaction.commit();
        // Reading the row back gives the caller what the table really holds, including columns not
        // set above.
        const auto stored = context_.database().jobRequisitions().selectOne(QStringLiteral("WHERE id = ?"),
                                                                            {row.id.value()});
        AppLogger::i(QStringLiteral("Created requisition ") + row.id.value());
        return JobRequisition::fromData(*stored);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating requisition"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool RequisitionService::updateRequisition(const QString& id, const QString& hiringManagerId,
                                           const std::optional<QString>& notes)
{
    // Blank notes are bound as NULL, so emptying the field erases the stored text. The values
    // follow the order of the placeholders, and writeStatus adds its own after them.
    return writeStatus(id, QStringLiteral("hiring_manager_id = ?, notes = ?"),
                       {hiringManagerId, recruiting::orNull(recruiting::trimmedOrNone(notes))}, QStringLiteral("Updated requisition ") + id,
                       QStringLiteral("Error updating requisition"));
}

// Compares the stored status with those the step may start from. An open requisition checked
// against "draft" throws; a draft returns quietly. The callers run this before writeStatus, so a
// refusal leaves the row untouched.
void RequisitionService::checkFrom(const QString& id, std::initializer_list<const char*> from) const
{
    const auto status = context_.database().connection().queryValue("SELECT status FROM job_requisitions WHERE id = ?",
                                                                    {id});
    if (!status) return;  // the write finds no row and says so
    // A NULL status becomes an empty text, which matches none of the listed ones, so the step is
    // refused.
    const QString now = status->isNull() ? QString() : status->text();
    for (const char* allowed : from)
        if (now == QLatin1String(allowed)) return;
    throw HrRuleError(QString::fromLatin1(kMovedOn));
}

bool RequisitionService::submitForApproval(const QString& id)
{
    checkFrom(id, {"draft"});
    return writeStatus(id, QStringLiteral("status = 'pending_approval'"), {},
                       QStringLiteral("Submitted requisition ") + id + QStringLiteral(" for approval"),
                       QStringLiteral("Error submitting requisition for approval"));
}

// Collects the employees who may approve, then refuses in a fixed order: nobody qualifies, the
// user has no employee, the user isn't among them. A requisition that nobody can approve is
// therefore reported as such to everyone, whoever is signed in.
void RequisitionService::checkApprover(const QString& id, const std::optional<QString>& approver) const
{
    sql::Connection& c = context_.database().connection();
    // The test for a deleted position sits in the join condition, not in WHERE. A requisition
    // whose position is gone thus still gives a row, with no budget owner, and can be approved
    // through the hiring manager's manager.
    const auto rows = c.query("SELECT r.hiring_manager_id, p.budget_owner_id FROM job_requisitions r "
                              "LEFT JOIN positions p ON p.id = r.position_id AND p.deleted_at IS NULL "
                              "WHERE r.id = ? AND r.deleted_at IS NULL",
                              {id});
    if (rows.empty()) return;  // the write finds no row and says so
    // With budget owner E1 and a hiring manager E2 who reports to E3, the list becomes E1 and E3.
    // E2 is refused unless she owns the budget too.
    QStringList allowed;
    const auto owner = rows.front().value(QStringLiteral("budget_owner_id"));
    if (!owner.isNull() && !owner.text().isEmpty()) allowed << owner.text();
    const auto manager = rows.front().value(QStringLiteral("hiring_manager_id"));
    if (!manager.isNull()) {
        // Several managers may be current at once, and each of them is added.
        for (const auto& row : c.query("SELECT manager_id FROM employee_managers WHERE employee_id = ? "
                                       "AND deleted_at IS NULL AND (end_date IS NULL OR end_date > ?)",
                                       {manager.text(), context_.now()}))
            allowed << row.value(QStringLiteral("manager_id")).text();
    }
    if (allowed.isEmpty())
        throw HrRuleError(QStringLiteral("Nobody may approve this requisition yet: give its position a budget owner "
                                         "or its hiring manager a manager"));
    if (!approver)
        throw HrRuleError(QStringLiteral("Your sign-in is linked to no employee, so it cannot approve requisitions"));
    if (!allowed.contains(*approver))
        throw HrRuleError(QStringLiteral("Only the position's budget owner or the hiring manager's manager can "
                                         "approve this requisition"));
}

bool RequisitionService::approveRequisition(const QString& id)
{
    // A draft may be approved at once; nothing that is open or closed.
    checkFrom(id, {"draft", "pending_approval", "approved"});
    const auto approver = SignedInEmployee(context_).employeeId();
    // The right to approve: the person who owns the position's budget, or
    // who manages the one hiring; the signed-in user must be that employee.
    checkApprover(id, approver);
    // One reading makes the approval time and the opening date identical.
    const sql::DateTime now = context_.now();
    // Approval opens at once; one write, so no requisition is left approved
    // but not open.
    return writeStatus(id, QStringLiteral("status = 'open', approved_by_id = ?, approved_at = ?, open_date = ?"),
                       {recruiting::orNull(approver), now, now}, QStringLiteral("Approved requisition ") + id,
                       QStringLiteral("Error approving requisition"));
}

bool RequisitionService::openRequisition(const QString& id)
{
    // approveRequisition stores "open" directly, so this step applies only to a row that already
    // stands at "approved".
    checkFrom(id, {"approved"});
    return writeStatus(id, QStringLiteral("status = 'open', open_date = ?"), {context_.now()},
                       QStringLiteral("Opened requisition ") + id, QStringLiteral("Error opening requisition"));
}

bool RequisitionService::closeRequisition(const QString& id, const QString& status)
{
    // The status is bound as given, so without this test any word could end up in the column.
    if (status != QLatin1String("filled") && status != QLatin1String("cancelled"))
        throw HrRuleError(QStringLiteral("A requisition closes as filled or cancelled"));
    checkFrom(id, {"open"});
    return writeStatus(id, QStringLiteral("status = ?, close_date = ?"), {status, context_.now()},
                       QStringLiteral("Closed requisition ") + id + QStringLiteral(" with status ") + status,
                       QStringLiteral("Error closing requisition"));
}

// Completes the caller's SET fragment into one UPDATE, so the new values, the change time and the
// unpushed mark are stored together or not at all. The fragment becomes part of the SQL text;
// values belong in `args`.
bool RequisitionService::writeStatus(const QString& id, const QString& setSql, const sql::Args& args,
                                     const QString& done, const QString& failed)
{
    try {
        sql::Args all = args;
        // Order matters: the fragment's placeholders come first in the statement, then updated_at,
        // then the id. Closing as filled binds "filled", the close date, the change time and the
        // id.
        all.push_back(context_.now());
        all.push_back(id);
        const QString statement = QStringLiteral("UPDATE job_requisitions SET ") + setSql +
                                  QStringLiteral(", updated_at = ?, is_pushed = 0 WHERE id = ?");
        // No row changed means the id is unknown; the caller gets false and nothing is logged as
        // done.
        if (context_.database().connection().execute(statement.toStdString(), all) == 0) return false;
        AppLogger::i(done);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(failed, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
