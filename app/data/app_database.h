// The signed-in user's business database: one SQLite file per user in the
// program's local data folder, opened lazily, created at schema version 174 in
// one transaction, refused untouched when its version is not this program's.
// One process-wide instance on the UI thread; workers open their own object.
#pragma once

#include "app/data/tables/app_database_base.h"

#include <QString>

#include <memory>
#include <optional>

namespace orvo {

class AppDatabase : public db::AppDatabaseBase {
public:
    static constexpr int schemaVersion = 174;
    // The default calendar's colour: opaque blue 0xFF2196F3 as an unsigned ARGB value.
    static constexpr qint64 defaultCalendarColor = 4280391411;

    // The open instance whatever user it belongs to; without one, a new
    // instance for `username` (the file "app.db" when there is none).
    static AppDatabase& instance(const std::optional<QString>& username = std::nullopt);
    // The open instance; without one, reopens the last user's file with a warning.
    static AppDatabase& getInstance();
    // Closes the open instance and makes one for `username`, opened at its first
    // statement. Throws InvalidUserNameError, changing nothing, for a bad name.
    static void reinitializeForUser(const QString& username);
    // Closes and drops the open instance; the last user name is kept.
    static void closeDatabase();
    [[nodiscard]] static bool hasInstance();
    [[nodiscard]] static std::optional<QString> currentUsername();

    // "app_<user>.db", or "app.db" without a user. Throws InvalidUserNameError.
    [[nodiscard]] static QString fileNameFor(const std::optional<QString>& username);
    // The folder "Orvo" under the local application data, created when missing;
    // the documents folder when that cannot be resolved or created.
    [[nodiscard]] static QString folder();
    [[nodiscard]] static QString pathFor(const std::optional<QString>& username);

    // A database object of its own over `path`: a worker thread's connection,
    // another process, tests. Opened at its first statement.
    [[nodiscard]] static std::unique_ptr<AppDatabase> open(const QString& path);
    // A worker thread's own database object on the current user's file.
    [[nodiscard]] static std::unique_ptr<AppDatabase> openForWorker();

    // The start-up repair of the products, contacts and settings columns.
    void ensureProductsTableSchema();
    void ensureContactsTableSchema();
    void ensureSettingsTableSchema();

private:
    explicit AppDatabase(const QString& path);
    static void prepareFile(sql::Connection& connection);
    static void insertDefaultCalendar(sql::Connection& connection);
};

}  // namespace orvo
