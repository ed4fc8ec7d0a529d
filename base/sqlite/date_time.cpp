/*
 * Converts DateTime to and from QDateTime and text. QDateTime carries whole milliseconds, so
 * toString() appends the microseconds itself while the ISO forms drop them.
 */
#include "base/sqlite/date_time.h"

#include <QTimeZone>

namespace orvo::sql {

DateTime DateTime::fromQDateTime(const QDateTime& value)
{
    return fromMSecsSinceEpoch(value.toMSecsSinceEpoch(), value.timeSpec() == Qt::UTC);
}

DateTime DateTime::currentDateTime()
{
    return fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
}

DateTime DateTime::fromLocal(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime));
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(toMSecsSinceEpoch(), utc_ ? Qt::UTC : Qt::LocalTime);
}

QString DateTime::toString() const
{
    QString text = toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The milliseconds are rounded down, so these digits continue them before the epoch too: -1 µs
    // gives ".999" and then "999".
    if (const int micros = microsOfMilli()) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    if (utc_) text += QLatin1Char('Z');
    return text;
}

QString DateTime::toIsoString() const
{
    return toQDateTime().toString(Qt::ISODateWithMs);
}

DateTime DateTime::fromIsoString(const QString& text, bool* ok)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (ok) *ok = parsed.isValid();
    if (!parsed.isValid()) return {};
    // Only a UTC spec sets the flag: text with an offset such as +02:00 keeps its instant but
    // comes back marked local.
    return fromMSecsSinceEpoch(parsed.toMSecsSinceEpoch(), parsed.timeSpec() == Qt::UTC);
}

}  // namespace orvo::sql
