#include "app/l10n/app_localizations_en.h"

#include "app/l10n/plural_rules.h"

namespace orvo {

namespace {
QString n(qint64 count)
{
    return QString::number(count);
}
}  // namespace

QString AppLocalizationsEn::orderDiscountPercent(const QString& percent) const
{
    return QStringLiteral("Order Discount (") + percent + QStringLiteral("%)");
}

QString AppLocalizationsEn::ordersCount(qint64) const
{
    return QStringLiteral("Orders");
}

QString AppLocalizationsEn::orderCount(qint64 count) const
{
    return PluralRules::select(localeName(), count,
                               {.one = QStringLiteral("1 order"), .other = n(count) + QStringLiteral(" orders")});
}

QString AppLocalizationsEn::openTaskCount(qint64 count) const
{
    return PluralRules::select(localeName(), count,
                               {.one = QStringLiteral("1 open task"), .other = n(count) + QStringLiteral(" open tasks")});
}

QString AppLocalizationsEn::eventCountFormat(const QString& label, qint64 count) const
{
    return label + QStringLiteral(" \u2022 ") +
           PluralRules::select(localeName(), count,
                               {.one = QStringLiteral("1 event"), .other = n(count) + QStringLiteral(" events")});
}

}  // namespace orvo
