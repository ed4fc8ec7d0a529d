// Start-up wiring of the sync screens: the clash dialogs the sync resolvers
// show over the main window, the "Sync & Data" page (route "/sync_settings",
// and the main window's "settings" page while no settings hub claims it),
// and the export and import the page calls. UI thread.
#pragma once

#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/features/sync_screens/services/sync_screen_services.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/utils/required.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace orvo {

class TableTransfer;
struct SyncClashDialogs;

// What the "Sync & Data" page reads of the signed-in file.
struct SyncScreensPorts {
    // Its conflict records, newest first; none without a signed-in file.
    Required<std::vector<SyncConflict>()> conflicts;
    // Marks one seen.
    Required<void(const QString& id)> markConflictSeen;
    // Its rows from the server that could not be stored yet; none without a signed-in file.
    Required<std::vector<ParkedRow>()> parked;
    // The sync and the account server the page shows and drives.
    SyncScreenServices services;
};

void registerSyncScreens(const SyncScreensPorts& ports);

// The clash questions the sync resolvers ask over the main window, shown
// without waiting; a contact's user names are looked up in `users`.
[[nodiscard]] SyncClashDialogs syncClashDialogs(SupabaseUserService users);

// The export and import every new sync settings page uses; none until the
// program has one.
void setTableTransfer(std::shared_ptr<TableTransfer> transfer);
[[nodiscard]] std::shared_ptr<TableTransfer> tableTransfer();

// The window a clash dialog opens over: the active window, else the first
// visible top-level window; null when there is none.
[[nodiscard]] QWidget* clashDialogWindow();

}  // namespace orvo
