// Errors of the local database layer. All derive from std::runtime_error so a
// service can log and rethrow them like any other failure.
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo::sql {

// A statement SQLite refused or failed: constraint, busy, I/O, syntax.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, int extendedCode, const QString& message);

    [[nodiscard]] int code() const { return code_; }
    [[nodiscard]] int extendedCode() const { return extendedCode_; }
    [[nodiscard]] bool isConstraint() const;
    [[nodiscard]] bool isBusy() const;

private:
    int code_;
    int extendedCode_;
};

// A write refused by a table's insert check before any SQL ran.
class InvalidDataError : public std::runtime_error {
public:
    explicit InvalidDataError(const QString& message);
};

// A result row that cannot become a row object (NULL in a non-null column,
// missing column, unreadable value).
class MappingError : public std::runtime_error {
public:
    explicit MappingError(const QString& message);
};

}  // namespace orvo::sql
