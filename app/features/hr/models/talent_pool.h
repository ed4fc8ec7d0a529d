// A named group of employees singled out for development ("talent_pools").
// Members arrive only through sync, as the JSON text of an id array that this
// program reads and never writes. A value; any thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

struct TalentPool {
    std::optional<QString> id;  // none until created
    std::optional<qint64> remoteId;
    QString name;
    std::optional<QString> description;
    std::optional<QString> criteria;
    std::optional<QString> employeeIds;  // as stored, never re-encoded
    std::optional<sql::DateTime> createdAt;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static TalentPool fromData(const db::TalentPool& row);
    // Every column; `createdAt` is `now` when the model has none.
    [[nodiscard]] db::TalentPoolsCompanion toCompanion(const sql::DateTime& now) const;
    [[nodiscard]] TalentPool copyWith(const QString& newId) const;

    // The members' ids; none for text that is absent, not JSON or not an array.
    [[nodiscard]] QStringList employeeIdsList() const;
    [[nodiscard]] int employeeCount() const { return int(employeeIdsList().size()); }
};

}  // namespace orvo
