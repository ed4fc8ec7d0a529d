#include "chat/database/chat_time_text.h"

#include "base/sqlite/sql_error.h"

#include <QRegularExpression>

#include <cstdio>
#include <stdexcept>
#include <QDateTime>

namespace orvo::chat {

namespace {

// "YYYY-MM-DDTHH:MM:SS.mmm", and "uuu" after it when there are microseconds,
// without QDateTime's format parser: every bound date-time of the chat tables passes here.
QString clockText(const QDate& d, const QTime& t, int micros)
{
    char buffer[40];
    const int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(),
                                d.day(), t.hour(), t.minute(), t.second(), t.msec());
    if (micros) std::snprintf(buffer + n, sizeof buffer - n, "%03d", micros);
    return QString::fromLatin1(buffer);
}

}  // namespace

QString ChatTimeText::write(const sql::DateTime& value)
{
    const QDateTime t = value.toQDateTime();
    const int micros = value.microsOfMilli();
    if (value.isUtc()) return clockText(t.date(), t.time(), micros) + QLatin1Char('Z');
    const int offset = t.offsetFromUtc();
    if (offset % 60 != 0) {
        throw std::invalid_argument(
            QStringLiteral("Cannot be mapped to SQL: Invalid UTC offset %1 s").arg(offset).toStdString());
    }
    const int minutes = std::abs(offset) / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, " %c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return clockText(t.date(), t.time(), micros) + QLatin1String(zone);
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
