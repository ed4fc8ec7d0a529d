// What the settings pages read and change, handed over by the settings
// module: the signed-in user's file, the module switches, the account
// server, the printers, the restaurant's table numbering, the language and
// what a sign-out sends the unsent rows with first.
// Every field is required, so a page cannot be made without one. The objects
// outlive the pages. UI thread.
#pragma once

#include "app/pages/sign_out_sync_dialog.h"
#include "app/utils/required.h"

namespace orvo {

class AppDatabase;
class FeatureManager;
class LocaleService;
class PostgresService;
class PrinterService;
class RestaurantTableSettingsService;

struct SettingsServices {
    Required<AppDatabase&()> database;  // the open per-user file, asked at each use
    FeatureManager& features;
    PostgresService& account;
    PrinterService& printers;
    RestaurantTableSettingsService& tables;
    LocaleService& locale;
    SignOutSyncServices signOutSync;
};

}  // namespace orvo
