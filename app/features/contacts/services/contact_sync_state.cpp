#include "app/features/contacts/services/contact_sync_state.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/models/contact.h"
#include "base/sqlite/connection.h"

namespace orvo {

ContactSyncState contactSyncState(AppDatabase& db, const Contact& contact)
{
    // A pulled or pushed row is stored with is_pushed set; a local edit clears it.
    if (contact.isPushed) return ContactSyncState::synced;
    if (contact.remoteId) return ContactSyncState::changesNotSent;
    if (!contact.id) return ContactSyncState::notSent;
    try {
        // The sync notes the server's mark of each row it pushed.
        const auto pushed = db.connection().queryValue(
            "SELECT COUNT(*) FROM sync_row_marks WHERE table_name = 'contacts' AND row_id = ?", {*contact.id});
        if (pushed && pushed->integer() > 0) return ContactSyncState::changesNotSent;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the sync state of contact ") + *contact.id,
                     QString::fromUtf8(error.what()));
    }
    return ContactSyncState::notSent;
}

}  // namespace orvo
