// Where a contact stands with the server, as its profile badge says: its
// stored version came from the server or went up to it (synced); the server
// has it, yet this file holds changes not sent (the sync pushed it before,
// or it carries the server's own id); or nothing of it reached the server
// yet. Read from the file alone; UI thread, over the page's file.
#pragma once

#include <QString>

namespace orvo {

class AppDatabase;
struct Contact;

enum class ContactSyncState { synced, changesNotSent, notSent };

[[nodiscard]] ContactSyncState contactSyncState(AppDatabase& db, const Contact& contact);

}  // namespace orvo
