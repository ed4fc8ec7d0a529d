#include "app/features/hr/services/organization_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/result_row.h"

#include <QUuid>

namespace orvo {

std::vector<OrganizationalUnit> OrganizationService::selectUnits(const QString& tail, const sql::Args& args,
                                                                 const QString& failure) const
{
    try {
        std::vector<OrganizationalUnit> out;
        for (const auto& row : context_.database().organizationalUnits().select(tail, args))
            out.push_back(OrganizationalUnit::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(failure, HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::vector<OrganizationalUnit> OrganizationService::getOrgChart() const
{
    return selectUnits(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 ORDER BY name"), {},
                       QStringLiteral("Error getting org chart"));
}

std::vector<OrganizationalUnit> OrganizationService::getUnitsByType(const QString& type) const
{
    return selectUnits(QStringLiteral("WHERE type = ? AND deleted_at IS NULL AND is_active = 1 ORDER BY name"),
                       {type}, QStringLiteral("Error getting units by type ") + type);
}

int OrganizationService::getUnitHeadcount(const QString& unitId) const
{
    try {
        const auto value = context_.database().connection().queryValue(
            "SELECT COUNT(*) FROM employees WHERE department_id = ? AND deleted_at IS NULL "
            "AND employment_status = 'active'",
            {unitId});
        return value ? int(value->integer()) : 0;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting headcount for unit ") + unitId,
                     HrServiceContext::safeErrorText(error));
        return 0;
    }
}

QHash<QString, int> OrganizationService::getUnitHeadcounts() const
{
    try {
        QHash<QString, int> counts;
        for (const auto& row : context_.database().connection().query(
                 "SELECT department_id, COUNT(*) FROM employees WHERE department_id IS NOT NULL "
                 "AND deleted_at IS NULL AND employment_status = 'active' GROUP BY department_id"))
            counts.insert(row.valueAt(0).text(), int(row.valueAt(1).integer()));
        return counts;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting unit headcounts"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::optional<OrganizationalUnit> OrganizationService::getUnitById(const QString& id) const
{
    try {
        if (auto row = context_.database().organizationalUnits().selectOne(QStringLiteral("WHERE id = ?"), {id}))
            return OrganizationalUnit::fromData(*row);
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting unit ") + id, HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

QSet<QString> OrganizationService::getDescendantIds(const QString& unitId) const
{
    try {
        QSet<QString> ids;
        // UNION (not UNION ALL) stops at a loop already stored by a sync.
        for (const auto& row : context_.database().connection().query(
                 "WITH RECURSIVE below(id) AS (SELECT id FROM organizational_units WHERE parent_id = ? "
                 "UNION SELECT u.id FROM organizational_units u JOIN below b ON u.parent_id = b.id) "
                 "SELECT id FROM below",
                 {unitId}))
            ids.insert(row.valueAt(0).text());
        ids.remove(unitId);
        return ids;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting units below unit ") + unitId,
                     HrServiceContext::safeErrorText(error));
        return {};
    }
}

QString OrganizationService::createUnit(const OrganizationalUnit& given)
{
    try {
        // The id only: a unit's name is the business's own, but logs stay free of typed text.
        AppLogger::i(QStringLiteral("Creating organizational unit"));
        const OrganizationalUnit unit = given.id && !given.id->isEmpty()
                                            ? given
                                            : given.copyWith(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context_.database().organizationalUnits().insert(unit.toCompanion(context_.now()));
        AppLogger::i(QStringLiteral("Successfully created unit with ID: ") + *unit.id);
        context_.syncAfterWrite();
        return *unit.id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating unit"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool OrganizationService::updateUnit(const OrganizationalUnit& unit)
{
    try {
        if (!unit.id) throw HrRuleError(QStringLiteral("Unit ID is required"));
        AppLogger::i(QStringLiteral("Updating unit ") + *unit.id);
        db::OrganizationalUnitsCompanion row;
        row.name = unit.name;
        row.type = unit.type;
        row.parentId = unit.parentId;
        row.managerId = unit.managerId;
        row.description = unit.description;
        row.updatedAt = context_.now();
        row.isPushed = false;
        const bool replaced = context_.database().organizationalUnits().update(
                                  row, QStringLiteral("id = ? AND deleted_at IS NULL"), {*unit.id}) > 0;
        if (replaced) {
            AppLogger::i(QStringLiteral("Successfully updated unit ") + *unit.id);
            context_.syncAfterWrite();
        }
        return replaced;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating unit"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
