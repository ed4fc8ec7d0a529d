// The signed-in user's business database: one SQLite file per user in the
// program's local data folder, opened lazily, created at schema version 176 in
// one transaction, upgraded step by step when an earlier release made it,
// refused untouched when a newer one did.
// The UI thread's instance belongs to the user's session (UserSession): made
// when the user's file is opened at sign-in, gone with the session at
// sign-out, so no accessor ever reaches another user's file or "app.db".
// Workers open their own object.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "base/sqlite/connection.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace orvo {

// Asking for the business file while nobody is signed in.
class NoOpenDatabaseError : public std::runtime_error {
public:
    NoOpenDatabaseError() : std::runtime_error("No user is signed in: no business file is open") {}
};

class AppDatabase : public db::AppDatabaseBase {
public:
    static constexpr int schemaVersion = 187;
    // The default calendar's colour: opaque blue 0xFF2196F3 as an unsigned ARGB value.
    static constexpr qint64 defaultCalendarColor = 4280391411;

    // The signed-in user's file. Throws NoOpenDatabaseError without one
    // (before sign-in, after sign-out): nothing reopens a file by itself.
    static AppDatabase& getInstance();
    // Begins `username`'s session (ending another user's, which closes that
    // file) with the user's file, opened at its first statement; the same
    // user's open file is kept. Throws InvalidUserNameError, changing nothing,
    // for a bad name.
    static void reinitializeForUser(const QString& username);
    // Closes the open file and ends the session it belongs to: "no file".
    static void closeDatabase();
    [[nodiscard]] static bool hasInstance();
    // The signed-in user's name; nullopt without a session.
    [[nodiscard]] static std::optional<QString> currentUsername();

    // "app_<user>.db", or "app.db" without a user. Throws InvalidUserNameError.
    [[nodiscard]] static QString fileNameFor(const std::optional<QString>& username);
    // The folder "Orvo" under the local application data, created when missing;
    // the documents folder when that cannot be resolved or created.
    [[nodiscard]] static QString folder();
    [[nodiscard]] static QString pathFor(const std::optional<QString>& username);

    // A database object of its own over `path`: a worker thread's connection,
    // another process, tests. Opened at its first statement. `flushOffThread`:
    // as the UI thread's file, see sql::ConnectionOptions.
    [[nodiscard]] static std::unique_ptr<AppDatabase> open(const QString& path, bool flushOffThread = false);
    // A worker thread's own database object on the signed-in user's file.
    // Throws NoOpenDatabaseError without a session.
    [[nodiscard]] static std::unique_ptr<AppDatabase> openForWorker();

    // Every object reports its commits to SyncTriggers, which asks for a sync
    // of a write to the signed-in file. A sync run's object stops that: what
    // it writes came from the server (its own relay announces it to the views).
    void stopReportingWrites() { writeReports_.reset(); }

    // The start-up repair of the products, contacts and settings columns.
    void ensureProductsTableSchema();
    void ensureContactsTableSchema();
    void ensureSettingsTableSchema();

private:
    explicit AppDatabase(const QString& path, bool flushOffThread = false);
    static void prepareFile(sql::Connection& connection);
    [[noreturn]] static void refuseUntouched(sql::Connection& connection, const QString& message);
    // Whether the file's tables and indexes are exactly those of a new file.
    [[nodiscard]] static bool holdsCurrentSchema(sql::Connection& connection);
    static void insertDefaultCalendar(sql::Connection& connection);

    sql::ChangeSubscription writeReports_;
};

}  // namespace orvo
