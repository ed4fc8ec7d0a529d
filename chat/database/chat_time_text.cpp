#include "chat/database/chat_time_text.h"

#include "base/sqlite/sql_error.h"

#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <QDateTime>

namespace orvo::chat {

namespace {

// "YYYY-MM-DDTHH:MM:SS.mmm", "uuu" after it when there are microseconds, then
// " +01:00" for a zone `zoneMinutes` east of UTC or "Z" for UTC, without
// QDateTime's format parser: every bound date-time of the chat tables passes here.
QString clockText(const QDate& d, const QTime& t, int micros, std::optional<int> zoneMinutes)
{
    if (d.year() < 0 || d.year() > 9999) {
        char buffer[64];
        int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                              t.hour(), t.minute(), t.second(), t.msec());
        if (micros) n += std::snprintf(buffer + n, sizeof buffer - n, "%03d", micros);
        if (!zoneMinutes) std::snprintf(buffer + n, sizeof buffer - n, "Z");
        else
            std::snprintf(buffer + n, sizeof buffer - n, " %c%02d:%02d", *zoneMinutes < 0 ? '-' : '+',
                          std::abs(*zoneMinutes) / 60, std::abs(*zoneMinutes) % 60);
        return QString::fromLatin1(buffer);
    }
    // A page of rows binds several of these each: digits by hand cost a tenth of snprintf.
    char16_t text[40];  // "2024-01-15T10:30:00.000007 +01:00" is 33
    char16_t* at = text;
    const auto digits = [&at](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = char16_t(u'0' + value % 10);
        at += width;
    };
    const auto mark = [&at](char16_t c) { *at++ = c; };
    digits(d.year(), 4), mark(u'-'), digits(d.month(), 2), mark(u'-'), digits(d.day(), 2), mark(u'T');
    digits(t.hour(), 2), mark(u':'), digits(t.minute(), 2), mark(u':'), digits(t.second(), 2), mark(u'.');
    digits(t.msec(), 3);
    if (micros) digits(micros, 3);
    if (!zoneMinutes) {
        mark(u'Z');
    } else {
        mark(u' '), mark(*zoneMinutes < 0 ? u'-' : u'+');
        digits(std::abs(*zoneMinutes) / 60, 2), mark(u':'), digits(std::abs(*zoneMinutes) % 60, 2);
    }
    return QString(reinterpret_cast<const QChar*>(text), at - text);
}

}  // namespace

QString ChatTimeText::write(const sql::DateTime& value)
{
    const qint64 ms = value.toMSecsSinceEpoch();
    const int micros = value.microsOfMilli();
    if (value.isUtc()) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        return clockText(t.date(), t.time(), micros, std::nullopt);
    }
    // One look-up of the zone's offset at that instant; the wall clock is then
    // plain arithmetic. A local QDateTime looked the zone up once more for its
    // offset, at every bound time of a page's rows.
    const time_t seconds = time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm local{};
    tzset();  // as Qt does before each conversion: a changed TZ is followed
    const int offset = localtime_r(&seconds, &local) ? int(local.tm_gmtoff)
                                                     : QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
    if (offset % 60 != 0) {
        throw std::invalid_argument(
            QStringLiteral("Cannot be mapped to SQL: Invalid UTC offset %1 s").arg(offset).toStdString());
    }
    const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms + qint64(offset) * 1000, Qt::UTC);
    return clockText(wall.date(), wall.time(), micros, offset / 60);
}

std::optional<sql::DateTime> ChatTimeText::read(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(Z| ?([+-])(\d{2})(?::?(\d{2}))?)?$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction to the microsecond; digits beyond it are dropped.
    const int micros =
        m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(6, QLatin1Char('0')).left(6).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), micros / 1000);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const auto at = [micros](const QDateTime& t, bool utc) {
        return sql::DateTime::fromMicrosSinceEpoch(t.toMSecsSinceEpoch() * 1000 + micros % 1000, utc);
    };
    if (m.captured(9).isEmpty()) return at(QDateTime(date, time, Qt::UTC), true);
    const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
    const int offset = sign * (m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60);
    return at(QDateTime(date, time, Qt::OffsetFromUTC, offset), false);
}

sql::DateTime ChatTimeText::required(const std::optional<QString>& text, const char* column)
{
    const auto value = optional(text, column);
    if (!value) {
        throw sql::MappingError(
            QStringLiteral("Column %1 is NULL or missing but is not nullable").arg(QLatin1String(column)));
    }
    return *value;
}

std::optional<sql::DateTime> ChatTimeText::optional(const std::optional<QString>& text, const char* column)
{
    if (!text) return std::nullopt;
    const auto value = read(*text);
    if (!value) {
        throw sql::MappingError(QStringLiteral("Column %1 holds no date-time: %2").arg(QLatin1String(column), *text));
    }
    return value;
}

}  // namespace orvo::chat
