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
};

}  // namespace orvo
