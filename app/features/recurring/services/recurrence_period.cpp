#include "app/features/recurring/services/recurrence_period.h"

#include <QStringList>

#include <stdexcept>

namespace orvo {

QString RecurrencePeriod::normalizeUnit(const QString& unit)
{
    static const QStringList units = {QStringLiteral("days"), QStringLiteral("weeks"), QStringLiteral("months"),
                                      QStringLiteral("years")};
    const QString normalised = unit.trimmed().toLower();
    if (!units.contains(normalised))
        throw std::invalid_argument(
            (QStringLiteral("Invalid unit: ") + unit + QStringLiteral(". Must be one of: days, weeks, months, years"))
                .toStdString());
    return normalised;
}

bool RecurrencePeriod::isValidPeriod(qint64 value, const QString& unit)
{
    if (value < 1 || value > 999) return false;
    (void)normalizeUnit(unit);
    return true;
}

QString RecurrencePeriod::formatPeriod(qint64 value, const QString& unit)
{
    QString word = normalizeUnit(unit);
    if (value == 1) word.chop(1);
    return QString::number(value) + QLatin1Char(' ') + word;
}

}  // namespace orvo
