/*
 * Turns a rule's stored values into display text and answers questions about it for the page and
 * the form. The description is built from the rate text and the lowered type label. The form
 * checks return a message, where an empty string means the input passes.
 */
#include "app/features/hr/models/accrual_rule.h"

#include "app/features/hr/models/hr_labels.h"
#include "app/utils/search_text.h"

#include <cmath>

namespace orvo {

QString AccrualRule::accrualTypeLabel(const QString& type)
{
    return hr_labels::labelOf(type, {{"monthly", "Monthly"}, {"quarterly", "Quarterly"}, {"annually", "Annually"},
                               {"on_hire", "On Hire"}, {"custom", "Custom"}},
                              type);
}

QString AccrualRule::rateText(double rate)
{
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    // Shortest form can give an exponent, "inf" or "nan"; ".0" is appended to none of these, so 15
    // gives "15.0" but 1e+06 stays as it is.
    if (std::isfinite(rate) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString AccrualRule::accrualDescription() const
{
    QString schedule;
    // The frequency is ignored for a hire-date rule.
    if (accrualType == QLatin1String("on_hire")) schedule = QStringLiteral("on hire date");
    else {
        if (accrualFrequency >= 2) schedule = QStringLiteral("every %1 ").arg(accrualFrequency);
        schedule += accrualTypeLabel().toLower();
    }
    return rateText(accrualRate) + QStringLiteral(" days ") + schedule;
}

bool AccrualRule::isExpiredAt(const sql::DateTime& now) const
{
    if (!endDate) return false;
    // Dates are compared after both go to local time, so an end at 09:00 today has not expired at
    // 18:00.
    return endDate->toLocal().toQDateTime().date() < now.toLocal().toQDateTime().date();
}

bool AccrualRule::matches(const QString& q, const QString& typeName, const QString& typeCode) const
{
    // `q` must arrive in lower case, since just the stored side is lowered here.
    if (q.isEmpty()) return true;
    if (!typeName.isEmpty() || !typeCode.isEmpty())
        if (typeName.toLower().contains(q) || typeCode.toLower().contains(q)) return true;
    return accrualType.toLower().contains(q);
}

QString AccrualRule::rateError(const QString& text)
{
    const QString trimmed = latinNumberText(text.trimmed());
    if (trimmed.isEmpty()) return QStringLiteral("Required");
    bool ok = false;
    const double rate = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0) return QStringLiteral("Invalid rate");
    return {};
}

QString AccrualRule::frequencyError(const QString& text)
{
    const QString trimmed = latinNumberText(text.trimmed());
    if (trimmed.isEmpty()) return QStringLiteral("Required");
    bool ok = false;
    const qint64 frequency = trimmed.toLongLong(&ok);
    // Fractions such as "1.5" and values beyond 64 bits fail the parse and get the same message as
    // 0.
    if (!ok || frequency < 1) return QStringLiteral("Min 1");
    return {};
}

}  // namespace orvo
