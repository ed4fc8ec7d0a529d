/*
 * Converts single values between the server's text, QVariant and the local store's SqlValue, and
 * ranks a local edit against a server row. On the way in, fromRemote turns a field into a QVariant
 * that toLocal can bind; fromLocal and toRemoteParam are the steps of the way out. Date texts pass
 * through parseRemoteDate or directly through parseServerTimestamp, which differ on a text without
 * a zone. The state shared between calls is the replaceable device clock and the measured server
 * offset. That offset is 0 until noteServerClock has run, so before then the stamps of both sides
 * are compared as they stand.
 */
#include "app/services/sync/sync_values.h"

#include <QByteArray>
#include <QMutex>
#include <QTimeZone>

#include <pqxx/binarystring>
#include <pqxx/field>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvo::sync_values {

namespace {

// Guards svDeviceClock; the offset below is atomic and needs no lock.
QMutex svClockMutex;
std::function<qint64()> svDeviceClock;
// Server clock minus device clock: positive when the server is ahead.
std::atomic<qint64> svServerOffsetSeconds{0};

// Type ids of the PostgreSQL catalogue that need more than text.
enum : unsigned {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
    kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

// Numbers read straight from the server's text: a QString and its conversion
// cost a third of a pulled page's reading. Text they do not take whole goes
// the QString way, as before.
template <typename Number>
std::optional<Number> wholeNumber(const char* begin, std::size_t size)
{
    Number value{};
    const auto [end, error] = std::from_chars(begin, begin + size, value);
    // from_chars stops at the first character it can't use and still reports success, so "12abc"
    // would pass as 12 without the check on `end`.
    if (error != std::errc() || end != begin + size) return std::nullopt;
    return value;
}

// The server's text form of a timestamp ("2024-05-01 10:00:00.123456+00"),
// microseconds cut to milliseconds. Read by hand: it runs for every pulled stamp.
std::optional<QDateTime> parseServerTimestamp(const QString& text)
{
    const qsizetype n = text.size();
    // Reads exactly `count` digits at `at`. `out` is written only when all of them are there, so a
    // failed optional part keeps its 0.
    const auto digits = [&](qsizetype at, int count, int* out) {
        if (at + count > n) return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = text[at + i];
            if (!c.isDigit()) return false;
            v = v * 10 + c.digitValue();
        }
        *out = v;
        return true;
    };
    int year, month, day, hour, minute, second;
    // The length test must come first: it is what keeps the fixed positions up to 18 inside the
    // text. It also turns away short words such as "infinity".
    if (n < 19 || !digits(0, 4, &year) || text[4] != QLatin1Char('-') || !digits(5, 2, &month) ||
        text[7] != QLatin1Char('-') || !digits(8, 2, &day) || (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) ||
        !digits(11, 2, &hour) || text[13] != QLatin1Char(':') || !digits(14, 2, &minute) ||
        text[16] != QLatin1Char(':') || !digits(17, 2, &second))
        return std::nullopt;
    qsizetype at = 19;
    int ms = 0;
    if (at < n && text[at] == QLatin1Char('.')) {
        // The first digit counts 100, the next 10, then 1; after that the scale is 0 and further
        // digits are passed over without effect. ".5" gives 500 and ".123456" gives 123.
        int scale = 100;
        for (++at; at < n && text[at].isDigit(); ++at) {
            ms += text[at].digitValue() * scale;
            scale /= 10;
        }
    }
    // A text without a zone keeps offset 0 and so is read as UTC.
    int offset = 0;
    if (at < n && (text[at] == QLatin1Char('+') || text[at] == QLatin1Char('-'))) {
        const int sign = text[at] == QLatin1Char('-') ? -1 : 1;
        int h = 0, m = 0, sec = 0;
        if (!digits(at + 1, 2, &h)) return std::nullopt;
        at += 3;
        // Minutes and seconds of the offset may be absent, and so may their colons: "+00", "+0530"
        // and "+05:30" all pass. "+05:30" gives 5 * 3600 + 30 * 60 = 19800 seconds.
        for (int* part : {&m, &sec}) {
            if (at < n && text[at] == QLatin1Char(':')) ++at;
            if (at < n && digits(at, 2, part)) at += 2;
        }
        offset = sign * (h * 3600 + m * 60 + sec);
    } else if (at < n && text[at] == QLatin1Char('Z')) {
        ++at;
    }
    // Anything left over, such as a trailing " BC", rejects the whole text instead of yielding a
    // wrong date.
    if (at != n) return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The offset is how far the written time is ahead of UTC, hence the minus: 10:00 at +05:30 is
    // 04:30 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

}  // namespace

std::optional<QDateTime> parseRemoteDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime d = value.toDateTime();
        // An invalid date-time becomes nullopt, so callers need only test the optional.
        return d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
    }
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString().trimmed();
    // Qt's reader goes first, and it takes a text without a zone as local time; the server form
    // below is reached only for text Qt refuses.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (parsed.isValid()) return parsed;
    return parseServerTimestamp(text);
}

std::optional<QDateTime> maxDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    // With both missing this returns `b`, which is empty too.
    if (!a) return b;
    if (!b) return a;
    return *a > *b ? a : b;
}

std::optional<QDateTime> changeDate(const QVariantMap& row)
{
    // A column missing from the row yields an invalid QVariant, which parses to nullopt, so a row
    // with one stamp uses that one and a row with neither has no change date.
    return maxDate(parseRemoteDate(row.value(QStringLiteral("updated_at"))),
                   parseRemoteDate(row.value(QStringLiteral("deleted_at"))));
}

QDateTime fromLocalInteger(qint64 value)
{
    // 1714557600 is below the threshold and 1714557600000 above it; both give 2024-05-01 10:00:00
    // UTC. A value equal to the threshold still counts as seconds. Only values within the
    // threshold are multiplied, so the product can't overflow.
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

bool unsentLocalEditWins(const std::optional<QDateTime>& local, const std::optional<QDateTime>& remote)
{
    if (!local) return false;
    // Equal seconds go to the local edit. With an offset of 120, a local stamp of 10:00:05 counts
    // as 10:02:05 and stands against a server stamp of 10:02:05.700, whose milliseconds are
    // dropped.
    return !remote || local->toSecsSinceEpoch() + serverOffsetSeconds() >= remote->toSecsSinceEpoch();
}

qint64 deviceNowMs()
{
    // The function is copied under the lock and called after it is released, so a clock that
    // itself calls setDeviceClockForTesting can't deadlock on the mutex.
    std::function<qint64()> clock;
    {
        QMutexLocker lock(&svClockMutex);
        clock = svDeviceClock;
    }
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void setDeviceClockForTesting(std::function<qint64()> clock)
{
    QMutexLocker lock(&svClockMutex);
    svDeviceClock = std::move(clock);
}

void noteServerClock(qint64 serverNowMs)
{
    // The device clock is read here, so any delay since the server's time was taken lowers the
    // offset by as much. The result is rounded, not cut: a lead of 90,499 ms gives 90 and 90,500
    // ms gives 91.
    const double offset = double(serverNowMs - deviceNowMs()) / 1000.0;
    svServerOffsetSeconds.store(qint64(std::llround(offset)));
}

qint64 serverOffsetSeconds()
{
    return svServerOffsetSeconds.load();
}

QDateTime onServerClock(const QDateTime& deviceStamp)
{
    return deviceStamp.toUTC().addSecs(serverOffsetSeconds());
}

sql::SqlValue toLocal(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    // Milliseconds are lost here: 10:00:00.999 is stored as 10:00:00.
    case QMetaType::QDateTime: return sql::SqlValue(qint64(value.toDateTime().toSecsSinceEpoch()));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return sql::SqlValue(value.toLongLong());
    case QMetaType::Bool: return sql::SqlValue(value.toBool());
    case QMetaType::Double:
    case QMetaType::Float: return sql::SqlValue(value.toDouble());
    case QMetaType::QByteArray: return sql::SqlValue(value.toByteArray());
    // A list is taken as bytes, one number per element: [72, 105] becomes the two bytes of "Hi".
    case QMetaType::QVariantList: {
        QByteArray bytes;
        for (const QVariant& b : value.toList()) bytes.append(char(b.toInt()));
        return sql::SqlValue(bytes);
    }
    default: return sql::SqlValue(value.toString());
    }
}

// The store's types carry no date: a stamp comes back as an integer. Pass it through localDate
// before toRemoteParam, which would otherwise send its bare digits.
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
    const unsigned type = unsigned(field.type());
    // Integer columns of each width come out as 64-bit, so later switches on the type meet
    // LongLong.
    if (type == kInt2 || type == kInt4 || type == kInt8) {
        if (const auto number = wholeNumber<qlonglong>(field.c_str(), field.size())) return QVariant::fromValue(*number);
    } else if (type == kFloat4 || type == kFloat8 || type == kNumeric) {
        // from_chars also accepts "NaN" and "Infinity", so the result may be non-finite;
        // parseNumeric and parseNumericValue filter that out.
        if (const auto number = wholeNumber<double>(field.c_str(), field.size())) return *number;
    }
    const QString text = QString::fromUtf8(field.c_str(), int(field.size()));
    switch (type) {
    case kBool: return text == QLatin1String("t") || text == QLatin1String("true");
    case kInt2:
    case kInt4:
    case kInt8: return QVariant::fromValue(text.toLongLong());
    case kFloat4:
    case kFloat8:
    case kNumeric: return text.toDouble();
    case kTimestamp:
    case kTimestampTz: {
        // Called directly, not through parseRemoteDate, so a column without a zone is read as UTC
        // and not as local time. A stamp that doesn't parse, such as "infinity", is kept as its
        // text.
        const auto parsed = parseServerTimestamp(text);
        return parsed ? QVariant(*parsed) : QVariant(text);
    }
    case kBytea: {
        // Undoes the server's escaped text form. The QByteArray copies the bytes, since `bytes`
        // ends with this block.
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
    case QMetaType::QDateTime: return watermarkChars(value.toDateTime());
    case QMetaType::Bool: return std::string(value.toBool() ? "true" : "false");
    case QMetaType::Double:
    // 17 significant digits bring back the same double when read again; 0.1 goes out as
    // 0.10000000000000001.
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 17).toStdString();
    // The hex input form of bytea: the bytes of "Hi" become \x4869.
    case QMetaType::QByteArray: return ("\\x" + value.toByteArray().toHex()).toStdString();
    default: return value.toString().toStdString();
    }
}

std::string watermarkChars(const QDateTime& value)
{
    // Formatted by hand: it runs for every pushed stamp.
    const QDateTime utc = value.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year(), d.month(),
                                     d.day(), t.hour(), t.minute(), t.second(), t.msec());
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
    // failure; the clamp keeps the read inside `text`. A four-digit year gives 24 characters.
    return std::string(text, std::size_t(std::clamp(length, 0, int(sizeof text) - 1)));
}

QString watermarkText(const QDateTime& value)
{
    return QString::fromStdString(watermarkChars(value));
}

std::optional<QDateTime> parseWatermark(const QString& text, QString* error)
{
    auto parsed = parseRemoteDate(text);
    // `error` is written on failure only; after a success it keeps what it held.
    if (!parsed && error) *error = QStringLiteral("FormatException: Invalid date format %1").arg(text);
    return parsed;
}

double parseNumeric(const QVariant& value)
{
    // A server NUMERIC may hold NaN or Infinity: no local amount or count can, so they read as 0.
    const auto finite = [](double d) { return std::isfinite(d) ? d : 0.0; };
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: return finite(value.toDouble());
    case QMetaType::QString: {
        bool ok = false;
        // Reads with a decimal point whatever the system's locale, so "12,5" isn't a number and
        // gives 0.0.
        const double d = value.toString().trimmed().toDouble(&ok);
        return ok ? finite(d) : 0.0;
    }
    default: return 0.0;
    }
}

std::optional<QVariant> parseNumericValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble())) return std::nullopt;
        return value;
    case QMetaType::Int:
    case QMetaType::LongLong: return value;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole numbers are tried first to stay exact: 9007199254740993 as a double would become
        // 9007199254740992. "12.0" fails here and is returned as a double.
        const qint64 whole = text.toLongLong(&ok);
        if (ok) return QVariant::fromValue(whole);
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

std::optional<QString> nonBlank(const QVariant& value)
{
    // The explicit optional picks the overload below; a bare QString would convert equally well to
    // either parameter type.
    return present(value) ? nonBlank(std::optional<QString>(value.toString())) : std::nullopt;
}

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace orvo::sync_values
