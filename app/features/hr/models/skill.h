// One skill of the company's catalogue ("skills"). Read only; a value; any
// thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"

#include <QString>

#include <optional>

namespace orvo {

struct Skill {
    QString id;
    std::optional<qint64> remoteId;
    QString name;
    std::optional<QString> category;
    std::optional<QString> description;
    std::optional<QString> proficiencyLevels;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static Skill fromData(const db::Skill& row)
    {
        return Skill{row.id,      row.remoteId,          row.name,      row.category,
                     row.description, row.proficiencyLevels, row.updatedAt, row.deletedAt};
    }
};

}  // namespace orvo
