#include "app/features/hr/services/accrual_rule_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <QUuid>

namespace orvo {

std::vector<AccrualRule> AccrualRuleService::getAllAccrualRules() const
{
    try {
        std::vector<AccrualRule> out;
        for (const auto& row : context_.database().accrualRules().select(
                 QStringLiteral("WHERE deleted_at IS NULL ORDER BY effective_date DESC")))
            out.push_back(AccrualRule::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting accrual rules"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

AccrualRule AccrualRuleService::createAccrualRule(const AccrualRule& given)
{
    try {
        AppLogger::i(QStringLiteral("Creating accrual rule for leave type: ") + given.leaveTypeId);
        const AccrualRule rule = given.id && !given.id->isEmpty()
                                     ? given
                                     : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context_.database().accrualRules().insert(rule.toCompanion());
        AppLogger::i(QStringLiteral("Successfully created accrual rule with ID: ") + *rule.id);
        context_.syncAfterWrite();
        return rule;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating accrual rule"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool AccrualRuleService::updateAccrualRule(const AccrualRule& rule)
{
    try {
        if (!rule.id || rule.id->isEmpty()) throw HrRuleError(QStringLiteral("AccrualRule ID is required"));
        AppLogger::i(QStringLiteral("Updating accrual rule ") + *rule.id);
        auto row = rule.toCompanion();
        row.id = sql::Value<QString>();  // the key is the WHERE, not a column to write
        row.deletedAt = sql::Value<std::optional<sql::DateTime>>();
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced = context_.database().accrualRules().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*rule.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated accrual rule ") + *rule.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating accrual rule"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool AccrualRuleService::toggleAccrualRuleActive(const QString& id, bool isActive)
{
    try {
        const int changed = context_.database().connection().execute(
            "UPDATE accrual_rules SET is_active = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
            {isActive, context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i((isActive ? QStringLiteral("Activated") : QStringLiteral("Deactivated")) +
                     QStringLiteral(" accrual rule ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error toggling accrual rule ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool AccrualRuleService::deleteAccrualRule(const QString& id)
{
    try {
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE accrual_rules SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {now, now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Deleted accrual rule ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting accrual rule ") + id, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
