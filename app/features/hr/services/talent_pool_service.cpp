#include "app/features/hr/services/talent_pool_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<TalentPool> TalentPoolService::getAllTalentPools() const
{
    try {
        std::vector<TalentPool> out;
        for (const auto& row :
             context_.database().talentPools().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY name")))
            out.push_back(TalentPool::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all talent pools"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

TalentPool TalentPoolService::createTalentPool(const TalentPool& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating talent pool: ") + given.name);
        TalentPool pool =
            given.id && !given.id->isEmpty() ? given : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (!pool.createdAt) pool.createdAt = context_.now();
        context_.database().talentPools().insert(pool.toCompanion(context_.now()));
        AppLogger::i(QStringLiteral("Successfully created talent pool with ID: ") + *pool.id);
        context_.syncAfterWrite();
        return pool;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating talent pool"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool TalentPoolService::updateTalentPool(const TalentPool& pool)
{
    try {
        if (!pool.id || pool.id->isEmpty()) throw HrRuleError(QStringLiteral("Talent pool ID is required"));
        AppLogger::i(QStringLiteral("Updating talent pool ") + *pool.id);
        auto row = pool.toCompanion(context_.now());
        row.id = sql::Value<QString>();
        row.employeeIds = sql::Value<std::optional<QString>>();
        row.deletedAt = sql::Value<std::optional<sql::DateTime>>();
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced = context_.database().talentPools().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*pool.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated talent pool ") + *pool.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating talent pool"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool TalentPoolService::deleteTalentPool(const QString& id)
{
    try {
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE talent_pools SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Deleted talent pool ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting talent pool ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
