// The end of an add/edit dialog's save: an edit of the stored record when it
// has an id, else a new one stored. UI thread.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QString>

#include <type_traits>

namespace orvo {

// Stores `record`, stamped now and marked unsent, through the service that
// `update` and `create` belong to: `update` when it has an id (throwing
// `gone` when no live record has it any more), else `create`; answers the
// success message of the one it did. A record whose update time may be
// missing (a unit) keeps none: its store stamps it.
template <class Service, class Record, class Created>
QString saveRecord(const HrServiceContext& context, Record record, bool (Service::*update)(const Record&),
                   Created (Service::*create)(const Record&), const QString& updated, const QString& created,
                   const QString& gone = QStringLiteral("it no longer exists"))
{
    if constexpr (std::is_same_v<decltype(record.updatedAt), sql::DateTime>) record.updatedAt = context.now();
    record.isPushed = false;
    Service service(context);
    if (record.id) {
        if (!(service.*update)(record)) throw HrRuleError(gone);
        return updated;
    }
    (void)(service.*create)(record);
    return created;
}

}  // namespace orvo
