// One unit of the business's structure ("organizational_units"): company,
// division, department or team, with its parent and manager. A value; any
// thread.
#pragma once

#include "app/data/tables/people_core_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct OrganizationalUnit {
    static inline const QStringList types = {QStringLiteral("company"), QStringLiteral("division"),
                                             QStringLiteral("department"), QStringLiteral("team")};

    std::optional<QString> id;  // none until first saved
    std::optional<qint64> remoteId;
    QString name;
    QString type;
    std::optional<QString> parentId;
    std::optional<QString> managerId;
    std::optional<QString> description;
    bool isActive = true;
    std::optional<sql::DateTime> updatedAt;  // none on a unit a form just built
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static OrganizationalUnit fromData(const db::OrganizationalUnit& row)
    {
        return hr_fields::fromRow<OrganizationalUnit>(row);
    }
    // Every column present (id only when the unit has one); updatedAt is
    // `now` when the unit has none.
    [[nodiscard]] db::OrganizationalUnitsCompanion toCompanion(sql::DateTime now) const
    {
        return hr_fields::toCompanion<db::OrganizationalUnitsCompanion>(*this, now);
    }
    [[nodiscard]] OrganizationalUnit copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.name, b.name);
        f(a.type, b.type);
        f(a.parentId, b.parentId);
        f(a.managerId, b.managerId);
        f(a.description, b.description);
        f(a.isActive, b.isActive);
    }
};

}  // namespace orvo
