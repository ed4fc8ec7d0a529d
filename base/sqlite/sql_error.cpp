/*
 * Carries SQLite's result codes and the messages of the layer's exceptions.
 */
#include "base/sqlite/sql_error.h"

#include <sqlite3.h>

namespace orvo::sql {

SqlError::SqlError(int code, int extendedCode, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code), extendedCode_(extendedCode)
{
}

bool SqlError::isConstraint() const
{
    // Compares the primary code, so code_ must not hold an extended one: SQLITE_CONSTRAINT_UNIQUE
    // (2067) would not equal SQLITE_CONSTRAINT (19).
    return code_ == SQLITE_CONSTRAINT;
}

bool SqlError::isBusy() const
{
    return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED;
}

InvalidDataError::InvalidDataError(const QString& message) : std::runtime_error(message.toStdString()) {}

MappingError::MappingError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace orvo::sql
