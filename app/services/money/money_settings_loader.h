// Loads the signed-in user's money settings from the user's file when the file
// is opened: currency, rate, rounding and tax from the first settings row, the
// start values for whatever it lacks or when there is none. Until this ran,
// the session's money settings are not loaded and documents are refused.
// UI thread (a short read on the open file).
#pragma once

namespace orvo {

class AppDatabase;

class MoneySettingsLoader {
public:
    // Throws on a read failure or without a session, leaving the settings not loaded.
    static void load(AppDatabase& db);
    // load, and again after every committed change of the file's settings row
    // for as long as the session lasts: the row another device's till saved,
    // or the first pull of a new device, comes in by sync, and a till reading
    // the start values would sell at another tax than the business's.
    static void loadAndFollow(AppDatabase& db);
};

}  // namespace orvo
