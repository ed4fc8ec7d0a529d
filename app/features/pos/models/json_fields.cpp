/*
 * Reads typed values out of a QJsonObject and turns optional values back into JSON. The required
 * id, integer and number reads run the matching optional read and pass its result through
 * present(), so a wrong type fails in the optional read and an absent member fails in present().
 * Failed checks leave as a JsonTypeError, and nothing is kept between calls.
 */
#include "app/features/pos/models/json_fields.h"

#include <QCborValue>

#include <cmath>

namespace orvo {

namespace {

[[noreturn]] void wrongType(const QString& key, const char* expected, const QJsonValue& value)
{
    // The names stand in the order of QJsonValue::Type, from Null as 0 to Object as 5. Undefined
    // lies far outside that range, so it is tested first and reported as "missing".
    static const char* const names[] = {"null", "bool", "number", "string", "array", "object"};
    const int t = static_cast<int>(value.type());
    const char* got = value.isUndefined() ? "missing" : (t >= 0 && t < 6 ? names[t] : "unknown");
    throw JsonTypeError(QStringLiteral("\"%1\" must be %2, not %3").arg(key, QLatin1String(expected),
                                                                          QLatin1String(got)));
}

template <class T>
T present(const std::optional<T>& value, const QString& key, const char* owner)
{
    // The owner tells which record was incomplete: a null "price" read for "a product" gives the
    // message "price" of a product is missing.
    if (!value) throw JsonTypeError(QStringLiteral("\"%1\" of %2 is missing").arg(key, QLatin1String(owner)));
    return *value;
}

}  // namespace

QString JsonFields::requiredId(const QJsonObject& object, const QString& key, const char* owner)
{
    return present(optionalId(object, key), key, owner);
}

qint64 JsonFields::requiredInteger(const QJsonObject& object, const QString& key, const char* owner)
{
    return present(optionalInteger(object, key), key, owner);
}

double JsonFields::requiredNumber(const QJsonObject& object, const QString& key, const char* owner)
{
    return present(optionalNumber(object, key), key, owner);
}

bool JsonFields::isAbsent(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isUndefined() || v.isNull();
}

// Missing and null fail here as wrong types, through the same message as a number or a list would.
// An empty text passes.
QString JsonFields::requiredString(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    if (!v.isString()) wrongType(key, "text", v);
    return v.toString();
}

std::optional<QString> JsonFields::optionalString(const QJsonObject& object, const QString& key)
{
    if (isAbsent(object, key)) return std::nullopt;
    return requiredString(object, key);
}

// A stored 42 and a stored "42" both give "42", so ids compare equal however they were written.
// Text is returned as it stands, even when empty.
std::optional<QString> JsonFields::optionalId(const QJsonObject& object, const QString& key)
{
    if (isAbsent(object, key)) return std::nullopt;
    const QJsonValue v = object.value(key);
    if (v.isString()) return v.toString();
    if (const auto n = optionalInteger(object, key)) return QString::number(*n);
    wrongType(key, "text or an integer", v);
}

std::optional<qint64> JsonFields::optionalInteger(const QJsonObject& object, const QString& key)
{
    if (isAbsent(object, key)) return std::nullopt;
    const QJsonValue v = object.value(key);
    // Qt keeps a whole number as an integer whether it was written 2 or 2.0.
    if (!v.isDouble() || !QCborValue::fromJsonValue(v).isInteger()) wrongType(key, "an integer", v);
    // The check above has to come first: for 2.5, toInteger() would quietly answer its default of
    // 0.
    return v.toInteger();
}

std::optional<double> JsonFields::optionalNumber(const QJsonObject& object, const QString& key)
{
    if (isAbsent(object, key)) return std::nullopt;
    const QJsonValue v = object.value(key);
    if (!v.isDouble()) wrongType(key, "a number", v);
    return v.toDouble();
}

std::optional<bool> JsonFields::optionalBool(const QJsonObject& object, const QString& key)
{
    if (isAbsent(object, key)) return std::nullopt;
    const QJsonValue v = object.value(key);
    if (!v.isBool()) wrongType(key, "true or false", v);
    return v.toBool();
}

std::optional<QDateTime> JsonFields::optionalDateTime(const QJsonObject& object, const QString& key)
{
    const auto text = optionalString(object, key);
    if (!text) return std::nullopt;
    // The form with milliseconds is tried first, as dateTimeText writes it; plain ISO is the
    // second try. An empty text counts as present, so it ends in the throw.
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(*text, Qt::ISODate);
    if (!parsed.isValid()) throw JsonTypeError(QStringLiteral("\"%1\" is not an ISO-8601 date-time: %2").arg(key, *text));
    return parsed;
}

QString JsonFields::dateTimeText(const QDateTime& value)
{
    const QString text = value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // A text without a zone mark is read back as local time, so the "Z" is what keeps a UTC moment
    // the same after a round trip.
    return value.timeSpec() == Qt::UTC ? text + QLatin1Char('Z') : text;
}

// The orNull overloads write null instead of dropping the key. isAbsent treats null as absent, so
// the optional reads turn it back into an empty optional.
QJsonValue JsonFields::orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue JsonFields::orNull(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue JsonFields::orNull(const std::optional<qint64>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue JsonFields::orNull(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(dateTimeText(*value)) : QJsonValue(QJsonValue::Null);
}

}  // namespace orvo
