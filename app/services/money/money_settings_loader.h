// Loads the signed-in user's money settings from the user's file when the file
// is opened: currency, rate, rounding and tax from the first settings row, the
// start values for whatever it lacks or when there is none. Until this ran,
// the session's money settings are not loaded and documents are refused.
// UI thread (a short read on the open file).
#pragma once

#include <QString>

#include <functional>

namespace orvo {

class AppDatabase;
namespace db {
struct Setting;
}

class MoneySettingsLoader {
public:
    // Throws on a read failure or without a session, leaving the settings not loaded.
    static void load(AppDatabase& db);

    // The till's own loads share these: `apply` gets the first settings row
    // (no row: it is not called); a failure is logged with `failure` and
    // changes nothing more.
    static void withFirstRow(AppDatabase& db, const QString& failure,
                             const std::function<void(const db::Setting&)>& apply);
    // Runs `initialize` on the signed-in user's file; nobody signed in is
    // logged with `failure`.
    static void onSignedInFile(void (*initialize)(AppDatabase&), const QString& failure);
};

}  // namespace orvo
