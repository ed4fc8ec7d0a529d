// A named group of employees singled out for development ("talent_pools").
// Members arrive only through sync, as the JSON text of an id array that this
// program reads and never writes. A value; any thread.
#pragma once

#include "app/data/tables/people_talent_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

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

    [[nodiscard]] static TalentPool fromData(const db::TalentPool& row) { return hr_fields::fromRow<TalentPool>(row); }
    // Every column; `createdAt` is `now` when the model has none.
    [[nodiscard]] db::TalentPoolsCompanion toCompanion(const sql::DateTime& now) const
    {
        return hr_fields::toCompanion<db::TalentPoolsCompanion>(*this, now);
    }
    [[nodiscard]] TalentPool copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // The members' ids; none for text that is absent, not JSON or not an array.
    [[nodiscard]] QStringList employeeIdsList() const;
    [[nodiscard]] int employeeCount() const { return int(employeeIdsList().size()); }

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.name, b.name);
        f(a.description, b.description);
        f(a.criteria, b.criteria);
        f(a.employeeIds, b.employeeIds);
    }
};

}  // namespace orvo
