#include "app/features/hr/services/succession_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<SuccessionPlan> SuccessionService::getAllSuccessionPlans() const
{
    try {
        std::vector<SuccessionPlan> out;
        for (const auto& row :
             context_.database().successionPlans().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY position_id, rowid")))
            out.push_back(SuccessionPlan::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all succession plans"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

SuccessionPlan SuccessionService::createSuccessionPlan(const SuccessionPlan& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating succession plan for position ") + given.positionId);
        SuccessionPlan plan =
            given.id && !given.id->isEmpty() ? given : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (!plan.createdAt) plan.createdAt = context_.now();
        context_.database().successionPlans().insert(plan.toCompanion(context_.now()));
        AppLogger::i(QStringLiteral("Successfully created succession plan with ID: ") + *plan.id);
        context_.syncAfterWrite();
        return plan;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating succession plan"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool SuccessionService::updateSuccessionPlan(const SuccessionPlan& plan)
{
    try {
        if (!plan.id || plan.id->isEmpty()) throw HrRuleError(QStringLiteral("Succession plan ID is required"));
        AppLogger::i(QStringLiteral("Updating succession plan ") + *plan.id);
        auto row = plan.toCompanion(context_.now());
        row.id = sql::Value<QString>();
        row.deletedAt = sql::Value<std::optional<sql::DateTime>>();
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced = context_.database().successionPlans().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*plan.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated succession plan ") + *plan.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating succession plan"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool SuccessionService::deleteSuccessionPlan(const QString& id)
{
    try {
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE succession_plans SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Deleted succession plan ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting succession plan ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
