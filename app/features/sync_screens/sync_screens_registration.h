// Start-up wiring of the sync screens: the clash dialogs the sync resolvers
// show over the main window, the "Sync & Data" page (route "/sync_settings",
// and the main window's "settings" page while no settings hub claims it),
// and the export and import the page calls. UI thread.
#pragma once

#include <memory>

class QWidget;

namespace orvo {

class TableTransfer;

void registerSyncScreens();

// The export and import every new sync settings page uses; none until the
// program has one.
void setTableTransfer(std::shared_ptr<TableTransfer> transfer);
[[nodiscard]] std::shared_ptr<TableTransfer> tableTransfer();

// The window a clash dialog opens over: the active window, else the first
// visible top-level window; null when there is none.
[[nodiscard]] QWidget* clashDialogWindow();

}  // namespace orvo
