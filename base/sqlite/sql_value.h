// One value as SQLite stores it: NULL, integer, real, text or bytes. Used for
// bound parameters of hand-written SQL, column maps and result rows.
#pragma once

#include "base/sqlite/date_time.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace orvo::sql {

class SqlValue {
public:
    enum class Type { null, integer, real, text, bytes };

    SqlValue() = default;
    SqlValue(std::nullopt_t) {}
    SqlValue(int v) : v_(qint64(v)) {}
    SqlValue(unsigned v) : v_(qint64(v)) {}
    SqlValue(long v) : v_(qint64(v)) {}
    SqlValue(long long v) : v_(qint64(v)) {}
    SqlValue(unsigned long v) : v_(qint64(v)) {}
    SqlValue(bool v) : v_(qint64(v ? 1 : 0)) {}
    SqlValue(double v) : v_(v) {}
    SqlValue(const QString& v) : v_(v) {}
    SqlValue(QString&& v) : v_(std::move(v)) {}
    SqlValue(const char* v) : v_(QString::fromUtf8(v)) {}
    SqlValue(const QByteArray& v) : v_(v) {}
    // A date-time as whole seconds, as the business database stores it.
    SqlValue(const DateTime& v) : v_(v.toSecsSinceEpoch()) {}
    template <typename T>
    SqlValue(const std::optional<T>& v)
    {
        if (v) *this = SqlValue(*v);
    }

    [[nodiscard]] Type type() const { return static_cast<Type>(v_.index()); }
    [[nodiscard]] bool isNull() const { return v_.index() == 0; }
    [[nodiscard]] qint64 integer() const { return std::get<qint64>(v_); }
    [[nodiscard]] double real() const { return std::get<double>(v_); }
    [[nodiscard]] const QString& text() const { return std::get<QString>(v_); }
    [[nodiscard]] const QByteArray& bytes() const { return std::get<QByteArray>(v_); }

    // Readable form for messages and column maps: null, 12, 1.5, 'text', x'0a0b'.
    [[nodiscard]] QString toDebugString() const;

    bool operator==(const SqlValue&) const = default;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> v_;
};

using Args = std::vector<SqlValue>;

// A column name with its value, as toColumns() gives them, in column order.
struct ColumnValue {
    QString name;
    SqlValue value;
    bool operator==(const ColumnValue&) const = default;
};
using ColumnValues = std::vector<ColumnValue>;

}  // namespace orvo::sql
