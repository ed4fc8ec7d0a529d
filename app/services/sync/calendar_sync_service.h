// Calendars through the one engine (local ids here, the server's integer ids
// in `remote_id`, mapped by integer_server_ids): guarded push, per-field
// merge with conflict records, the unsent fields kept over a pull. Every file
// is born with the default calendar: it is the business's default calendar
// on the server (matched by its name, description and default mark), so a
// second device links its own to that row instead of making another.
// Blocking, on the sync worker; one per run or per single-calendar call.
#pragma once

#include "app/services/sync/base_sync_service.h"

namespace orvo {

class CalendarSyncService : public BaseSyncService {
    Q_OBJECT
public:
    explicit CalendarSyncService(AppDatabase& db);

    // Sends one local calendar (a task's, before the task).
    void pushSingleCalendar(qint64 localId);
    // Stores one server calendar by its server id; a missing server row changes
    // nothing. Throws when the server has it but it cannot be stored here yet.
    void syncSingleCalendarByRemoteId(qint64 remoteId);
};

}  // namespace orvo
