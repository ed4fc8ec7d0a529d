// One prepared SQLite statement: bind by index (from 1), step, read columns
// (from 0). Owned by its Connection (cached) or by a StatementHandle (one-off);
// used on the connection's thread only.
#pragma once

#include "base/sqlite/date_time.h"
#include "base/sqlite/sql_value.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <optional>

namespace orvo::sql {

class Connection;

class Statement {
public:
    Statement(Connection& connection, sqlite3_stmt* stmt);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bindNull(int index) { check(sqlite3_bind_null(stmt_, index)); }
    void bind(int index, int value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bind(int index, qint64 value) { check(sqlite3_bind_int64(stmt_, index, value)); }
    void bind(int index, bool value) { check(sqlite3_bind_int(stmt_, index, value ? 1 : 0)); }
    void bind(int index, double value) { check(sqlite3_bind_double(stmt_, index, value)); }
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& value);
    void bind(int index, const SqlValue& value);
    template <typename T>
    void bind(int index, const std::optional<T>& value)
    {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    }
    // Date-times as whole Unix seconds, the fraction dropped toward zero.
    void bindSeconds(int index, const DateTime& value) { bind(index, value.toSecsSinceEpoch()); }
    void bindSeconds(int index, const std::optional<DateTime>& value)
    {
        if (value)
            bindSeconds(index, *value);
        else
            bindNull(index);
    }
    // Date-times as ISO 8601 text in UTC, for databases that keep them as text.
    void bindIsoText(int index, const DateTime& value) { bind(index, value.toUtc().toIsoString()); }
    void bindIsoText(int index, const std::optional<DateTime>& value)
    {
        if (value)
            bindIsoText(index, *value);
        else
            bindNull(index);
    }
    // Binds all of `args` from `firstIndex`; the statement must take exactly that many.
    void bindAll(const Args& args, int firstIndex = 1);

    // One step: true while a row is ready, false when done. Throws SqlError.
    bool step();
    // Steps to the end; returns the number of rows changed.
    int run();
    void reset();

    [[nodiscard]] int columnCount() const { return sqlite3_column_count(stmt_); }
    [[nodiscard]] QString columnName(int column) const;
    [[nodiscard]] int columnType(int column) const { return sqlite3_column_type(stmt_, column); }
    [[nodiscard]] bool isNull(int column) const { return columnType(column) == SQLITE_NULL; }
    [[nodiscard]] qint64 columnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }
    [[nodiscard]] double columnDouble(int column) const { return sqlite3_column_double(stmt_, column); }
    [[nodiscard]] QString columnText(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
    }
    [[nodiscard]] QByteArray columnBlob(int column) const;
    // The stored bytes in place (a text as UTF-8), valid until the next step
    // or reset: for readers that copy them straight out.
    [[nodiscard]] QByteArrayView columnUtf8(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return {text, sqlite3_column_bytes(stmt_, column)};
    }
    [[nodiscard]] QByteArrayView columnBytes(int column) const
    {
        const void* data = sqlite3_column_blob(stmt_, column);
        return {static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column)};
    }
    [[nodiscard]] SqlValue columnValue(int column) const;

    // Readers of the row classes: convert the stored value to the column's kind.
    // `required` readers throw MappingError naming `column` on NULL.
    [[nodiscard]] qint64 requiredInt(int i, const char* column) const
    {
        if (columnType(i) == SQLITE_INTEGER) return columnInt64(i);
        return convertInt(i, column);
    }
    [[nodiscard]] std::optional<qint64> optionalInt(int i, const char* column) const
    {
        const int type = columnType(i);
        if (type == SQLITE_INTEGER) return columnInt64(i);
        if (type == SQLITE_NULL) return std::nullopt;
        return convertInt(i, column);
    }
    [[nodiscard]] double requiredReal(int i, const char* column) const
    {
        const int type = columnType(i);
        if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) return columnDouble(i);
        return convertReal(i, column);
    }
    [[nodiscard]] std::optional<double> optionalReal(int i, const char* column) const
    {
        if (isNull(i)) return std::nullopt;
        return requiredReal(i, column);
    }
    [[nodiscard]] QString requiredText(int i, const char* column) const
    {
        if (isNull(i)) failNull(column);
        return columnText(i);
    }
    [[nodiscard]] std::optional<QString> optionalText(int i, const char*) const
    {
        if (isNull(i)) return std::nullopt;
        return columnText(i);
    }
    [[nodiscard]] QByteArray requiredBytes(int i, const char* column) const
    {
        if (isNull(i)) failNull(column);
        return columnBlob(i);
    }
    [[nodiscard]] std::optional<QByteArray> optionalBytes(int i, const char*) const
    {
        if (isNull(i)) return std::nullopt;
        return columnBlob(i);
    }
    [[nodiscard]] bool requiredBool(int i, const char* column) const
    {
        if (columnType(i) == SQLITE_INTEGER) return columnInt64(i) != 0;
        return convertReal(i, column) != 0.0;
    }
    [[nodiscard]] std::optional<bool> optionalBool(int i, const char* column) const
    {
        if (isNull(i)) return std::nullopt;
        return requiredBool(i, column);
    }
    // Date-times kept as whole Unix seconds, read back as local time.
    [[nodiscard]] DateTime requiredSeconds(int i, const char* column) const
    {
        return fromStoredSeconds(requiredInt(i, column), column);
    }
    [[nodiscard]] std::optional<DateTime> optionalSeconds(int i, const char* column) const
    {
        if (isNull(i)) return std::nullopt;
        return requiredSeconds(i, column);
    }
    // Date-times kept as ISO 8601 text, read back as local time.
    [[nodiscard]] DateTime requiredIsoText(int i, const char* column) const;
    [[nodiscard]] std::optional<DateTime> optionalIsoText(int i, const char* column) const
    {
        if (isNull(i)) return std::nullopt;
        return requiredIsoText(i, column);
    }

    [[nodiscard]] QString sql() const { return QString::fromUtf8(sqlite3_sql(stmt_)); }
    [[nodiscard]] sqlite3_stmt* handle() const { return stmt_; }
    [[nodiscard]] Connection& connection() const { return *connection_; }

private:
    friend class StatementHandle;
    friend class Connection;

    void check(int rc) const;
    [[noreturn]] static void failNull(const char* column);
    [[nodiscard]] qint64 convertInt(int i, const char* column) const;
    [[nodiscard]] static DateTime fromStoredSeconds(qint64 seconds, const char* column);
    [[nodiscard]] double convertReal(int i, const char* column) const;

    Connection* connection_;
    sqlite3_stmt* stmt_;
    bool inUse_ = false;
};

// A statement on loan: reset when the handle goes away so SQLite ends any read
// it holds; a cached statement goes back to its connection's cache.
class StatementHandle {
public:
    StatementHandle(Statement* statement, bool owned);
    StatementHandle(StatementHandle&& other) noexcept;
    StatementHandle& operator=(StatementHandle&&) = delete;
    ~StatementHandle();

    Statement* operator->() const { return statement_; }
    Statement& operator*() const { return *statement_; }

private:
    Statement* statement_;
    bool owned_;
};

}  // namespace orvo::sql
