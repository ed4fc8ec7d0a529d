// The end of an add/edit dialog's save: an edit of the stored record when it
// has an id, else a new one stored. UI thread.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QString>

#include <functional>

namespace orvo {

// Stores `record` through `service`, marked unsent (a dialog's save is a
// local change for the sync to push): `update` when it has an id (throwing
// `gone` when no live record has it any more), else `create`; answers the
// success message of the one it did.
template <class Service, class Record, class Update, class Create>
QString saveRecord(Service service, Record record, Update update, Create create, const QString& updated,
                   const QString& created, const QString& gone = QStringLiteral("it no longer exists"))
{
    record.isPushed = false;
    if (record.id) {
        if (!std::invoke(update, service, record)) throw HrRuleError(gone);
        return updated;
    }
    (void)std::invoke(create, service, record);
    return created;
}

}  // namespace orvo
