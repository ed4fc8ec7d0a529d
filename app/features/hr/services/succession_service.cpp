/*
 * Keeps succession plans through the hr_records helpers and guards the two writes that can name a
 * candidate. Create and update first ask the positions table whether the candidate already holds
 * the position, and only then build the row, so a refused plan writes nothing. Deleting skips that
 * check.
 */
#include "app/features/hr/services/succession_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"
#include "base/sqlite/connection.h"

namespace orvo {

const char* const SuccessionService::kHolderNamed = "This employee holds the position now: choose someone who could take it over";

namespace {
const QString kSuccessionPlan = QStringLiteral("succession plan");
}

// Any matching live position means a refusal. A position that is missing, deleted or held by
// someone else lets the plan through.
void SuccessionService::checkCandidate(const SuccessionPlan& plan) const
{
    if (context_.database().connection().queryValue(
            "SELECT 1 FROM positions WHERE id = ? AND current_employee_id = ? AND deleted_at IS NULL",
            {plan.positionId, plan.candidateId}))
        throw HrRuleError(QString::fromLatin1(kHolderNamed));
}

std::vector<SuccessionPlan> SuccessionService::getAllSuccessionPlans() const
{
    return hr_records::read<SuccessionPlan>(context_.database().successionPlans(),
                                            QStringLiteral("WHERE deleted_at IS NULL ORDER BY position_id, rowid"), {},
                                            QStringLiteral("all succession plans"));
}

SuccessionPlan SuccessionService::createSuccessionPlan(const SuccessionPlan& given)
{
    checkCandidate(given);
    SuccessionPlan plan = given;
    // A creation time the caller supplies is kept; only a missing one is filled in.
    if (!plan.createdAt) plan.createdAt = context_.now();
    const auto toRow = [this](const SuccessionPlan& p) { return p.toCompanion(context_.now()); };
    return hr_records::createNew(context_, context_.database().successionPlans(), plan, toRow, kSuccessionPlan,
                                 QStringLiteral(" for position ") + plan.positionId);
}

// The check looks at today's holder, so a plan whose candidate has since taken the position is
// refused even when only other fields changed.
bool SuccessionService::updateSuccessionPlan(const SuccessionPlan& plan)
{
    checkCandidate(plan);
    return hr_records::update(context_, context_.database().successionPlans(), plan.toCompanion(context_.now()), plan.id,
                              kSuccessionPlan, QStringLiteral("Succession plan ID is required"));
}

bool SuccessionService::deleteSuccessionPlan(const QString& id)
{
    return hr_records::softDelete(context_, context_.database().successionPlans(), id, kSuccessionPlan);
}

}  // namespace orvo
