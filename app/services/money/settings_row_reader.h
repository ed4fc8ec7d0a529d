// The first business settings row, read for the money services' own loads
// (currency, tax, the till's display choices).
#pragma once

#include <QString>

#include <functional>

namespace orvo {

class AppDatabase;
namespace db {
struct Setting;
}

class SettingsRowReader {
public:
    // `apply` gets the first settings row (no row: it is not called); a
    // failure is logged with `failure` and changes nothing more.
    static void withFirstRow(AppDatabase& db, const QString& failure,
                             const std::function<void(const db::Setting&)>& apply);
    // Runs `initialize` on the signed-in user's file; nobody signed in is
    // logged with `failure`.
    static void onSignedInFile(void (*initialize)(AppDatabase&), const QString& failure);
};

}  // namespace orvo
