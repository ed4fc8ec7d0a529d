// One day off of the company's holiday calendar ("holidays"): named, dated,
// recurring or not, paid or not. A value; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>

#include <optional>

namespace orvo {

struct Holiday {
    std::optional<QString> id;  // none until created
    std::optional<qint64> remoteId;
    QString name;
    sql::DateTime date;
    bool isRecurring = false;
    std::optional<QString> description;
    bool isPaid = true;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static Holiday fromData(const db::Holiday& row) { return hr_fields::fromRow<Holiday>(row); }
    [[nodiscard]] db::HolidaysCompanion toCompanion() const
    {
        return hr_fields::toCompanion<db::HolidaysCompanion>(*this);
    }
    [[nodiscard]] Holiday copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.name, b.name);
        f(a.date, b.date);
        f(a.isRecurring, b.isRecurring);
        f(a.description, b.description);
        f(a.isPaid, b.isPaid);
    }
};

}  // namespace orvo
