#include "app/features/chat/models/chat_texts.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/plural_rules.h"

namespace orvo::chat_text {

namespace {

// Arabic counts take their own forms: one and two have no numeral.
QString arabicAgo(qint64 n, const char* one, const char* two, const char* few, const char* other)
{
    const QString unit = PluralRules::select(
        QStringLiteral("ar"), n,
        PluralForms{QString::fromUtf8(one), QString::fromUtf8(two), QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(few),
                    QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(other),
                    QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(other)});
    return QStringLiteral("منذ ") + unit;
}

}  // namespace

bool arabic() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

QString pick(const char* en, const char* ar) { return QString::fromUtf8(arabic() ? ar : en); }

QString minutesAgo(qint64 n)
{
    if (!arabic()) return QStringLiteral("%1m ago").arg(n);
    return arabicAgo(n, "دقيقة", "دقيقتين", "دقائق", "دقيقة");
}

QString hoursAgo(qint64 n)
{
    if (!arabic()) return QStringLiteral("%1h ago").arg(n);
    return arabicAgo(n, "ساعة", "ساعتين", "ساعات", "ساعة");
}

QString daysAgo(qint64 n)
{
    if (!arabic()) return QStringLiteral("%1d ago").arg(n);
    return arabicAgo(n, "يوم", "يومين", "أيام", "يوم");
}

}  // namespace orvo::chat_text
