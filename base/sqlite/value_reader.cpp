/*
 * Turns loosely typed SQLite values into the C++ types that rows hold, or throws a MappingError
 * naming the column. The required readers do the work: each rejects a null pointer and SQL NULL
 * alike, directly or through the reader it calls, then converts by the stored type. The optional
 * ones give nullopt for those two cases and hand anything else to their required twin, so a
 * malformed value in a nullable column still throws. The bytes, bool and date-time readers build
 * on the int, real and text ones.
 */
#include "base/sqlite/value_reader.h"

#include "base/sqlite/sql_error.h"
#include "base/sqlite/stored_number.h"

namespace orvo::sql {

namespace {

[[noreturn]] void failNull(const char* column)
{
    throw MappingError(QStringLiteral("Column %1 is NULL or missing but is not nullable").arg(QLatin1String(column)));
}

[[noreturn]] void failKind(const char* column, const char* what)
{
    throw MappingError(QStringLiteral("Column %1 does not hold %2").arg(QLatin1String(column), QLatin1String(what)));
}

}  // namespace

qint64 ValueReader::requiredInt(const SqlValue* v, const char* column)
{
    if (absent(v)) failNull(column);
    switch (v->type()) {
    case SqlValue::Type::integer:
        return v->integer();
    case SqlValue::Type::real:
        // A real passes only when wholeNumber() yields a value; otherwise it falls through to
        // failKind() rather than being rounded here.
        if (const auto whole = StoredNumber::wholeNumber(v->real())) return *whole;
        break;
    case SqlValue::Type::text: {
        bool ok = false;
        // Text must be a whole decimal number once trimmed: " 42 " gives 42, while "4.5" leaves ok
        // false and throws.
        const qint64 n = v->text().trimmed().toLongLong(&ok);
        if (ok) return n;
        break;
    }
    default:
        break;
    }
    failKind(column, "a whole number");
}

std::optional<qint64> ValueReader::optionalInt(const SqlValue* v, const char* column)
{
    if (absent(v)) return std::nullopt;
    return requiredInt(v, column);
}

double ValueReader::requiredReal(const SqlValue* v, const char* column)
{
    if (absent(v)) failNull(column);
    switch (v->type()) {
    case SqlValue::Type::integer:
        // Beyond 2^53 in magnitude a double cannot hold every integer, so large values may be
        // rounded.
        return double(v->integer());
    case SqlValue::Type::real:
        return v->real();
    case SqlValue::Type::text: {
        bool ok = false;
        const double n = v->text().trimmed().toDouble(&ok);
        if (ok) return n;
        break;
    }
    default:
        break;
    }
    failKind(column, "a number");
}

std::optional<double> ValueReader::optionalReal(const SqlValue* v, const char* column)
{
    if (absent(v)) return std::nullopt;
    return requiredReal(v, column);
}

QString ValueReader::requiredText(const SqlValue* v, const char* column)
{
    if (absent(v)) failNull(column);
    switch (v->type()) {
    case SqlValue::Type::text:
        return v->text();
    case SqlValue::Type::integer:
        return QString::number(v->integer());
    case SqlValue::Type::real:
        // Fifteen significant digits print 0.1 as "0.1"; seventeen would print
        // 0.10000000000000001.
        return QString::number(v->real(), 'g', 15);
    case SqlValue::Type::bytes:
        return QString::fromUtf8(v->bytes());
    default:
        failNull(column);
    }
}

std::optional<QString> ValueReader::optionalText(const SqlValue* v, const char* column)
{
    if (absent(v)) return std::nullopt;
    return requiredText(v, column);
}

QByteArray ValueReader::requiredBytes(const SqlValue* v, const char* column)
{
    if (absent(v)) failNull(column);
    if (v->type() == SqlValue::Type::bytes) return v->bytes();
    // Numbers become the bytes of their text form: the integer 7 gives the single character "7".
    return requiredText(v, column).toUtf8();
}

std::optional<QByteArray> ValueReader::optionalBytes(const SqlValue* v, const char* column)
{
    if (absent(v)) return std::nullopt;
    return requiredBytes(v, column);
}

bool ValueReader::requiredBool(const SqlValue* v, const char* column)
{
    if (absent(v)) failNull(column);
    if (v->type() == SqlValue::Type::integer) return v->integer() != 0;
    // Reals and text follow the number rules: "0" is false, "0.5" is true, and the word "true"
    // throws.
    return requiredReal(v, column) != 0.0;
}

std::optional<bool> ValueReader::optionalBool(const SqlValue* v, const char* column)
{
    if (absent(v)) return std::nullopt;
    return requiredBool(v, column);
}

DateTime ValueReader::requiredSeconds(const SqlValue* v, const char* column)
{
    const qint64 seconds = requiredInt(v, column);
    // Checked before the conversion, so a count out of range becomes a MappingError and never
    // reaches DateTime.
    if (!StoredNumber::fitsDateTime(seconds)) failKind(column, "a date-time");
    return DateTime::fromSecsSinceEpoch(seconds);
}

std::optional<DateTime> ValueReader::optionalSeconds(const SqlValue* v, const char* column)
{
    if (absent(v)) return std::nullopt;
    return requiredSeconds(v, column);
}

DateTime ValueReader::requiredIsoText(const SqlValue* v, const char* column)
{
    bool ok = false;
    const DateTime value = DateTime::fromIsoString(requiredText(v, column), &ok);
    if (!ok) failKind(column, "a date-time");
    return value.toLocal();
}

std::optional<DateTime> ValueReader::optionalIsoText(const SqlValue* v, const char* column)
{
    if (absent(v)) return std::nullopt;
    return requiredIsoText(v, column);
}

}  // namespace orvo::sql
