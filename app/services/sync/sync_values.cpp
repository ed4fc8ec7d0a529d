#include "app/services/sync/sync_values.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <pqxx/binarystring>
#include <pqxx/field>

#include <cmath>

namespace orvo::sync_values {

namespace {

// Type ids of the PostgreSQL catalogue that need more than text.
enum : unsigned {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
    kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

// The server's text form of a timestamp ("2024-05-01 10:00:00.123456+00"),
// microseconds cut to milliseconds.
std::optional<QDateTime> parseServerTimestamp(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2}:\d{2})(?:\.(\d+))?(?:([+-])(\d{2})(?::?(\d{2}))?(?::?(\d{2}))?)?$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    QTime time = QTime::fromString(m.captured(2), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QString fraction = (m.captured(3) + QStringLiteral("000")).left(3);
    time = time.addMSecs(fraction.toInt());
    int offset = 0;
    if (!m.captured(4).isEmpty()) {
        offset = m.captured(5).toInt() * 3600 + m.captured(6).toInt() * 60 + m.captured(7).toInt();
        if (m.captured(4) == QLatin1String("-")) offset = -offset;
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

}  // namespace

std::optional<QDateTime> parseRemoteDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime d = value.toDateTime();
        return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
    }
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString().trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (parsed.isValid()) return parsed;
    return parseServerTimestamp(text);
}

std::optional<QDateTime> maxDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    if (!a) return b;
    if (!b) return a;
    return *a > *b ? a : b;
}

std::optional<QDateTime> changeDate(const QVariantMap& row)
{
    return maxDate(parseRemoteDate(row.value(QStringLiteral("updated_at"))),
                   parseRemoteDate(row.value(QStringLiteral("deleted_at"))));
}

QDateTime fromLocalInteger(qint64 value)
{
    const bool millis = value > kMillisecondThreshold || value < -kMillisecondThreshold;
    return QDateTime::fromMSecsSinceEpoch(millis ? value : value * 1000, Qt::UTC);
}

std::optional<QDateTime> localDate(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return fromLocalInteger(value.toLongLong());
    case QMetaType::QDateTime:
    case QMetaType::QString: return parseRemoteDate(value);
    default: return std::nullopt;
    }
}

sql::SqlValue toLocal(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: return sql::SqlValue(qint64(value.toDateTime().toSecsSinceEpoch()));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return sql::SqlValue(value.toLongLong());
    case QMetaType::Bool: return sql::SqlValue(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float: return sql::SqlValue(value.toDouble());
    case QMetaType::QByteArray: return sql::SqlValue(value.toByteArray());
    case QMetaType::QVariantList: {
        QByteArray bytes;
        for (const QVariant& b : value.toList()) bytes.append(char(b.toInt()));
        return sql::SqlValue(bytes);
    }
    default: return sql::SqlValue(value.toString());
    }
}

QVariant fromLocal(const sql::SqlValue& value)
{
    switch (value.type()) {
    case sql::SqlValue::Type::null: return {};
    case sql::SqlValue::Type::integer: return QVariant::fromValue(value.integer());
    case sql::SqlValue::Type::real: return value.real();
    case sql::SqlValue::Type::text: return value.text();
    case sql::SqlValue::Type::bytes: return value.bytes();
    }
    return {};
}

QVariant fromRemote(const pqxx::field& field)
{
    if (field.is_null()) return {};
    const QString text = QString::fromUtf8(field.c_str(), int(field.size()));
    switch (unsigned(field.type())) {
    case kBool: return text == QLatin1String("t") || text == QLatin1String("true");
    case kInt2:
    case kInt4:
    case kInt8: return QVariant::fromValue(text.toLongLong());
    case kFloat4:
    case kFloat8:
    case kNumeric: return text.toDouble();
    case kTimestamp:
    case kTimestampTz: {
        const auto parsed = parseServerTimestamp(text);
        return parsed ? QVariant(*parsed) : QVariant(text);
    }
    case kBytea: {
        const pqxx::binarystring bytes(field);
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    }
    default: return text;
    }
}

std::optional<std::string> toRemoteParam(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QDateTime: return watermarkText(value.toDateTime()).toStdString();
    case QMetaType::Bool: return std::string(value.toBool() ? "true" : "false");
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 17).toStdString();
    case QMetaType::QByteArray: return ("\\x" + value.toByteArray().toHex()).toStdString();
    default: return value.toString().toStdString();
    }
}

QString watermarkText(const QDateTime& value)
{
    return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

std::optional<QDateTime> parseWatermark(const QString& text, QString* error)
{
    auto parsed = parseRemoteDate(text);
    if (!parsed && error) *error = QStringLiteral("FormatException: Invalid date format %1").arg(text);
    return parsed;
}

double parseNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? d : 0.0;
    }
    default: return 0.0;
    }
}

std::optional<QVariant> parseNumericValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: return value;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok) return QVariant::fromValue(whole);
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace orvo::sync_values
