// The program version an account must run, recorded as `app_version` of the
// newest live row of `public.settings` in the account database: an older
// program is stopped with VersionMismatchException, a newer one raises the
// record, and an account without a record gets the running version. Static,
// stateless; every call that reaches the server blocks, so callers run it
// off the UI thread.
#pragma once

#include "app/core/version_mismatch_exception.h"

#include <QString>

#include <pqxx/connection>

#include <optional>

namespace orvo {

class VersionService {
public:
    // The running program's version (the part before any "+"); "0.0.0" when unknown.
    [[nodiscard]] static QString getCurrentAppVersion();

    // The record of the signed-in account; nothing when signed out, when
    // there is none, or when the read fails (logged).
    [[nodiscard]] static std::optional<QString> getVersionFromPostgres();
    // Writes `version` into the record row, or a new row when there is none.
    // Logs and rethrows a failure; does nothing when signed out.
    static void setVersionInPostgres(const QString& version);

    // -1 when a is lower, 1 when higher, 0 when equal or not comparable.
    [[nodiscard]] static int compareVersions(const QString& a, const QString& b);

    // The check: throws VersionMismatchException when the running version is
    // older than the record, rethrows any other failure after logging it. The
    // read, the comparison and the write are one transaction, so a failed
    // read writes nothing.
    static void syncVersionWithPostgres();
    static void syncVersionWithPostgres(const QString& currentVersion);
    // The same on a connection of the caller's to the account database (a sync
    // run's own), so the check opens none of its own.
    static void syncVersionWithPostgres(pqxx::connection& connection, const QString& currentVersion);
};

}  // namespace orvo
