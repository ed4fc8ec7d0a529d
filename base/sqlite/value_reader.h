// Converts the values of a ResultRow to the kinds of the row classes, with the
// same rules as the positional readers of Statement: NULL or a missing column
// in a non-null field is a MappingError naming the column.
#pragma once

#include "base/sqlite/date_time.h"
#include "base/sqlite/sql_value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvo::sql {

class ValueReader {
public:
    [[nodiscard]] static qint64 requiredInt(const SqlValue* v, const char* column);
    [[nodiscard]] static std::optional<qint64> optionalInt(const SqlValue* v, const char* column);
    [[nodiscard]] static double requiredReal(const SqlValue* v, const char* column);
    [[nodiscard]] static std::optional<double> optionalReal(const SqlValue* v, const char* column);
    [[nodiscard]] static QString requiredText(const SqlValue* v, const char* column);
    [[nodiscard]] static std::optional<QString> optionalText(const SqlValue* v, const char* column);
    [[nodiscard]] static QByteArray requiredBytes(const SqlValue* v, const char* column);
    [[nodiscard]] static std::optional<QByteArray> optionalBytes(const SqlValue* v, const char* column);
    [[nodiscard]] static bool requiredBool(const SqlValue* v, const char* column);
    [[nodiscard]] static std::optional<bool> optionalBool(const SqlValue* v, const char* column);
    [[nodiscard]] static DateTime requiredSeconds(const SqlValue* v, const char* column);
    [[nodiscard]] static std::optional<DateTime> optionalSeconds(const SqlValue* v, const char* column);
    [[nodiscard]] static DateTime requiredIsoText(const SqlValue* v, const char* column);
    [[nodiscard]] static std::optional<DateTime> optionalIsoText(const SqlValue* v, const char* column);

private:
    [[nodiscard]] static bool absent(const SqlValue* v) { return !v || v->isNull(); }
};

}  // namespace orvo::sql
