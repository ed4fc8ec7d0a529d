// One kind of leave ("leave_types") as the people screens name it. Rows come
// from the server through the sync and are never written here. A value; any
// thread.
#pragma once

#include "app/data/tables/people_time_tables.h"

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

    [[nodiscard]] static LeaveType fromData(const db::LeaveType& row);
};

}  // namespace orvo
