// One kind of leave ("leave_types") as the people screens name it. Rows come
// from the server through the sync and are never written here. A value; any
// thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>

#include <optional>

namespace orvo {

struct LeaveType {
    QString id;
    std::optional<qint64> remoteId;
    QString code;
    QString name;
    bool isActive = true;
    sql::DateTime updatedAt;
    std::optional<sql::DateTime> deletedAt;

    [[nodiscard]] static LeaveType fromData(const db::LeaveType& row) { return hr_fields::fromRow<LeaveType>(row); }

    // Its own columns as stored, by the same name on the record and the row
    // (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.code, b.code);
        f(a.name, b.name);
        f(a.isActive, b.isActive);
    }
};

}  // namespace orvo
