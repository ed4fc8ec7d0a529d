/*
 * Hands the accrual rules table, the row conversion and the log wording to the shared hr_records
 * helpers, one call per method. Deletion is a mark on the row, so the list has to filter on
 * deleted_at.
 */
#include "app/features/hr/services/accrual_rule_service.h"

#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"

namespace orvo {

namespace {
const QString kAccrualRule = QStringLiteral("accrual rule");
}

std::vector<AccrualRule> AccrualRuleService::getAllAccrualRules() const
{
    return hr_records::read<AccrualRule>(context_.database().accrualRules(),
                                         QStringLiteral("WHERE deleted_at IS NULL ORDER BY effective_date DESC"), {},
                                         QStringLiteral("accrual rules"));
}

AccrualRule AccrualRuleService::createAccrualRule(const AccrualRule& given)
{
    // The conversion is passed as a function, not as a finished row, because a rule without an id
    // gets one before it is stored.
    return hr_records::createNew(context_, context_.database().accrualRules(), given, &AccrualRule::toCompanion,
                                 kAccrualRule, QStringLiteral(" for leave type: ") + given.leaveTypeId);
}

bool AccrualRuleService::updateAccrualRule(const AccrualRule& rule)
{
    // Here the row can be converted at once, as the rule must already carry its id.
    return hr_records::update(context_, context_.database().accrualRules(), rule.toCompanion(), rule.id, kAccrualRule,
                              QStringLiteral("AccrualRule ID is required"));
}

bool AccrualRuleService::toggleAccrualRuleActive(const QString& id, bool isActive)
{
    // Only the flag is bound; the column assignment is fixed text, and the wording follows the new
    // state.
    return hr_records::set(context_, context_.database().accrualRules(), id, QStringLiteral("is_active = ?"),
                           {isActive},
                           isActive ? QStringLiteral("Activated accrual rule") : QStringLiteral("Deactivated accrual rule"));
}

bool AccrualRuleService::deleteAccrualRule(const QString& id)
{
    return hr_records::softDelete(context_, context_.database().accrualRules(), id, kAccrualRule);
}

}  // namespace orvo
