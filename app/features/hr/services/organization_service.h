// The business's organisational units: the active structure, the active
// departments with their head counts, one unit, the units under a unit, and
// the two writes of the department dialog. Reads log a failure and answer
// empty; writes log it and pass it on. Stateless over its context; UI thread.
#pragma once

#include "app/features/hr/models/organizational_unit.h"
#include "app/features/hr/services/hr_service_context.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace orvo {

class OrganizationService : public HrService {
public:
    using HrService::HrService;

    // Active, not deleted units of every type, by name.
    [[nodiscard]] std::vector<OrganizationalUnit> getOrgChart() const;
    // Active, not deleted units of one type, by name.
    [[nodiscard]] std::vector<OrganizationalUnit> getUnitsByType(const QString& type) const;
    // Active, not deleted employees of the unit itself (not of its children).
    [[nodiscard]] int getUnitHeadcount(const QString& unitId) const;
    // The same for every unit at once, in one read; units without one are absent.
    [[nodiscard]] QHash<QString, int> getUnitHeadcounts() const;
    // Whatever its state.
    [[nodiscard]] std::optional<OrganizationalUnit> getUnitById(const QString& id) const;
    // Every unit below the unit, at any depth, through units of any state: a
    // unit cannot be put under one of these without making a loop.
    [[nodiscard]] QSet<QString> getDescendantIds(const QString& unitId) const;

    // Stored under a new id when it has none; returns the id.
    QString createUnit(const OrganizationalUnit& unit);
    // Writes what the dialog edits (name, type, parent, manager, description)
    // and marks the row unpushed; a unit's sync columns and active flag stay.
    // False when no live unit has the id (missing or deleted meanwhile).
    bool updateUnit(const OrganizationalUnit& unit);

private:
    [[nodiscard]] std::vector<OrganizationalUnit> selectUnits(const QString& tail, const sql::Args& args,
                                                              const QString& what) const;
};

}  // namespace orvo
