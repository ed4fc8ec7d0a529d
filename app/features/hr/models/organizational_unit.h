// One unit of the business's structure ("organizational_units"): company,
// division, department or team, with its parent and manager. A value; any
// thread.
#pragma once

#include "app/data/tables/people_core_tables.h"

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

    [[nodiscard]] static OrganizationalUnit fromData(const db::OrganizationalUnit& row);
    // Every column present (id only when the unit has one); updatedAt is
    // `now` when the unit has none.
    [[nodiscard]] db::OrganizationalUnitsCompanion toCompanion(sql::DateTime now) const;
    [[nodiscard]] OrganizationalUnit copyWith(const QString& newId) const;
};

}  // namespace orvo
