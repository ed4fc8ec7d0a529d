/*
 * Answers questions about organisational units and stores new and edited ones. The list reads
 * share selectUnits, which takes only the tail of the SQL statement and leaves mapping and failure
 * handling to hr_records. Head counts and the walk down the tree don't fit that shape, so they
 * query the connection directly and catch their own errors. Head counts are taken from the
 * employees table through department_id. Writes turn a unit into a companion row first, and the
 * update leaves one column unset on purpose.
 */
#include "app/features/hr/services/organization_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/hr_records.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/result_row.h"


namespace orvo {

namespace {
const QString kUnit = QStringLiteral("unit");
}

std::vector<OrganizationalUnit> OrganizationService::selectUnits(const QString& tail, const sql::Args& args,
                                                                 const QString& what) const
{
    return hr_records::read<OrganizationalUnit>(context_.database().organizationalUnits(), tail, args, what);
}

std::vector<OrganizationalUnit> OrganizationService::getOrgChart() const
{
    return selectUnits(QStringLiteral("WHERE deleted_at IS NULL AND is_active = 1 ORDER BY name"), {},
                       QStringLiteral("org chart"));
}

std::vector<OrganizationalUnit> OrganizationService::getUnitsByType(const QString& type) const
{
    return selectUnits(QStringLiteral("WHERE type = ? AND deleted_at IS NULL AND is_active = 1 ORDER BY name"),
                       {type}, QStringLiteral("units by type ") + type);
}

int OrganizationService::getUnitHeadcount(const QString& unitId) const
{
    try {
        // COUNT(*) yields a row even when nothing matches, so an unknown unit and one without
        // active employees both give 0.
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
        // GROUP BY gives one row per department, so no insert overwrites another. The IS NOT NULL
        // test keeps employees without a department from forming a group of their own.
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
    return hr_records::byId<OrganizationalUnit>(context_.database().organizationalUnits(), id, kUnit);
}

// Starts with the direct children and joins their children until a round adds nothing new. With B
// under A and C under B, a call for A finds B first, then C, and returns both.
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
        // In a stored loop such as A above B above A, the walk comes back to A. Taking it out
        // keeps a unit from being listed below itself.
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
    // The clock is read when the lambda runs, not here, so the row's time is that of its
    // conversion.
    const auto toRow = [this](const OrganizationalUnit& unit) { return unit.toCompanion(context_.now()); };
    const OrganizationalUnit unit = hr_records::createNew(context_, context_.database().organizationalUnits(), given,
                                                          toRow, QStringLiteral("organizational unit"));
    // Relies on createNew handing back a unit with its id filled in, also when `given` had none.
    return *unit.id;
}

bool OrganizationService::updateUnit(const OrganizationalUnit& unit)
{
    // What the dialog edits: whether the unit is active stays as stored.
    auto row = hr_fields::ownColumns<db::OrganizationalUnitsCompanion>(unit);
    // A default-constructed value marks the column as not given, so the update skips it. Without
    // this line the flag copied from `unit` would replace the stored one.
    row.isActive = decltype(row.isActive){};
    return hr_records::update(context_, context_.database().organizationalUnits(), row, unit.id, kUnit,
                              QStringLiteral("Unit ID is required"));
}

}  // namespace orvo
