// What the parts of AuthProvider share: short texts, the account name
// without its server prefix and the version check after a sign-in.
#pragma once

#include "app/core/version_mismatch_exception.h"
#include "app/services/remote/postgres_service.h"

#include <QString>

#include <optional>

namespace orvo::auth_parts {

inline QString s(const char* text) { return QString::fromUtf8(text); }

inline QString withoutPrefix(QString name)
{
    if (name.startsWith(PostgresService::kUserPrefix)) name.remove(0, PostgresService::kUserPrefix.size());
    return name;
}

// The version check of a signed-in account; a mismatch is kept, any other
// failure only noted.
inline void checkVersion(std::optional<VersionMismatchException>& mismatch, QString& error)
{
    try {
        PostgresService::instance().syncAppVersion();
    } catch (const VersionMismatchException& found) {
        mismatch = found;
    } catch (const std::exception& failure) {
        error = PostgresService::redactedError(failure);
    }
}

}  // namespace orvo::auth_parts
