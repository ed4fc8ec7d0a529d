#include "app/features/hr/services/succession_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

namespace {
const QString kSuccessionPlan = QStringLiteral("succession plan");
}

std::vector<SuccessionPlan> SuccessionService::getAllSuccessionPlans() const
{
    return hr_records::read<SuccessionPlan>(context_.database().successionPlans(),
                                            QStringLiteral("WHERE deleted_at IS NULL ORDER BY position_id, rowid"), {},
                                            QStringLiteral("all succession plans"));
}

SuccessionPlan SuccessionService::createSuccessionPlan(const SuccessionPlan& given)
{
    SuccessionPlan plan = given;
    if (!plan.createdAt) plan.createdAt = context_.now();
    const auto toRow = [this](const SuccessionPlan& p) { return p.toCompanion(context_.now()); };
    return hr_records::createNew(context_, context_.database().successionPlans(), plan, toRow, kSuccessionPlan,
                                 QStringLiteral(" for position ") + plan.positionId);
}

bool SuccessionService::updateSuccessionPlan(const SuccessionPlan& plan)
{
    return hr_records::update(context_, context_.database().successionPlans(), plan.toCompanion(context_.now()), plan.id,
                              kSuccessionPlan, QStringLiteral("Succession plan ID is required"));
}

bool SuccessionService::deleteSuccessionPlan(const QString& id)
{
    return hr_records::softDelete(context_, context_.database().successionPlans(), id, kSuccessionPlan);
}

}  // namespace orvo
