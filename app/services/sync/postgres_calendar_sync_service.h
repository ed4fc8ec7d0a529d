// Calendars between the local `calendars` table (own integer ids, the
// server's id kept in `remote_id`) and `public.calendars`. Every file is
// born with the default calendar; the sync links it to the server's default
// instead of making a second one, keeping the local name and colour. The
// pull keeps a local change not yet pushed when it is as new or newer (a
// deletion counts as a change); the push sends deletions too, and a new
// calendar gets its server id reserved and stored before the insert, so a
// lost acknowledgement re-sends the same row instead of a second one.
// Blocking, on the sync worker; one per run or per single-calendar call.
#pragma once

#include "app/services/sync/hand_written_sync_service.h"

#include <pqxx/connection>

namespace orvo {

class PostgresCalendarSyncService : public HandWrittenSyncService {
    Q_OBJECT
public:
    explicit PostgresCalendarSyncService(AppDatabase& db);

    // Sends one local calendar and stores its server id; leaves `is_pushed` alone.
    void pushSingleCalendar(qint64 localId);
    // Stores one remote calendar by its server id; a missing remote row changes nothing.
    void syncSingleCalendarByRemoteId(qint64 remoteId);

protected:
    void _pull(const ProgressCallback& onProgress) override;
    void _push(const ProgressCallback& onProgress) override;

private:
    // Stores one pulled row (select-list order); false when a newer local change was kept.
    bool _applyRemoteCalendar(const pqxx::row& row);
    // The server id the row has after the write (none: nothing was sent).
    std::optional<qint64> _pushCalendarToRemote(pqxx::connection& remote, const SyncRow& calendar);
};

}  // namespace orvo
