/*
 * Lists, creates, updates and soft-deletes talent pools by way of the hr_records helpers. Creation
 * passes on the members the given pool carries, whereas an update clears them from the row first,
 * so the stored list is not overwritten by an older copy.
 */
#include "app/features/hr/services/talent_pool_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

namespace {
const QString kTalentPool = QStringLiteral("talent pool");
}

std::vector<TalentPool> TalentPoolService::getAllTalentPools() const
{
    return hr_records::read<TalentPool>(context_.database().talentPools(),
                                        QStringLiteral("WHERE deleted_at IS NULL ORDER BY name"), {},
                                        QStringLiteral("all talent pools"));
}

TalentPool TalentPoolService::createTalentPool(const TalentPool& given)
{
    TalentPool pool = given;
    // Only a missing creation time is filled in; one that came with the pool is kept.
    if (!pool.createdAt) pool.createdAt = context_.now();
    const auto toRow = [this](const TalentPool& p) { return p.toCompanion(context_.now()); };
    return hr_records::createNew(context_, context_.database().talentPools(), pool, toRow, kTalentPool);
}

bool TalentPoolService::updateTalentPool(const TalentPool& pool)
{
    // The row starts out with every field of the pool, so the member column has to be reset after
    // this conversion and before the update.
    auto row = pool.toCompanion(context_.now());
    row.employeeIds = decltype(row.employeeIds){};  // members come only through sync
    return hr_records::update(context_, context_.database().talentPools(), row, pool.id, kTalentPool,
                              QStringLiteral("Talent pool ID is required"));
}

bool TalentPoolService::deleteTalentPool(const QString& id)
{
    return hr_records::softDelete(context_, context_.database().talentPools(), id, kTalentPool);
}

}  // namespace orvo
