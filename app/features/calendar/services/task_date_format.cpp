/*
 * Writes date-times from a pattern and reads back the bracketed stamp at the head of a history
 * line. The writer is strict about its pattern, the reader loose about blanks, case and month
 * length, and neither keeps state between calls.
 */
#include "app/features/calendar/services/task_date_format.h"

#include <QLocale>
#include <QRegularExpression>

namespace orvo {

QString TaskDateFormat::format(const QDateTime& moment, const QString& ldmlPattern)
{
    QString qt;
    bool quoted = false;
    for (const QChar c : ldmlPattern) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        // Outside quotes "h:mm a" becomes "h:mm AP"; an "a" within quotes stays a letter.
        if (!quoted && c == QLatin1Char('a')) {
            qt += QStringLiteral("AP");
            continue;
        }
        qt += c;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(moment, qt);
}

std::optional<QDateTime> TaskDateFormat::readHistoryStamp(const QString& line)
{
    const QString t = line.trimmed();
    const qsizetype open = t.indexOf(QLatin1Char('['));
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (open != 0 || close < 0) return std::nullopt;
    static const QRegularExpression stamp(QStringLiteral(
        R"(^\s*([A-Za-z]{3,})\.?\s+(\d{1,2})\s*,\s*(?:(\d{4})\s*,\s*)?(\d{1,2})\s*:\s*(\d{1,2})\s*([AaPp])\.?\s*[Mm])"));
    const auto m = stamp.match(t.mid(1, close - 1));
    if (!m.hasMatch()) return std::nullopt;
    static const QStringList months = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // Three letters decide, so "Sept" is found as "sep" and gives 9. An unknown name gives -1 + 1
    // = 0, which the range test below refuses.
    const int month = int(months.indexOf(m.captured(1).left(3).toLower())) + 1;
    const int year = m.captured(3).isEmpty() ? 1970 : m.captured(3).toInt();
    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    if (month == 0 || hour < 1 || hour > 12 || minute > 59) return std::nullopt;
    // The remainder turns 12 into 0 first: 12 AM is 0, 12 PM is 12 and 9 PM is 21.
    hour = hour % 12 + (m.captured(6).toLower() == QLatin1String("p") ? 12 : 0);
    const QDate date(year, month, m.captured(2).toInt());
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(hour, minute));
}

}  // namespace orvo
