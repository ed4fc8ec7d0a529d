/*
 * Finds or makes the report cache attached to the current user session, and builds the text key
 * that tells whether a kept report answers a given set of filters.
 */
#include "app/features/reports/widgets/sales_report_cache.h"

#include "app/core/user_session.h"

#include <QStringList>

namespace orvo {

std::shared_ptr<SalesReportCache> SalesReportCache::forCurrentUser()
{
    const auto session = UserSession::current();
    if (!session) return nullptr;
    auto cache = session->part<SalesReportCache>();
    if (!cache) {
        cache = std::make_shared<SalesReportCache>();
        session->setPart(cache);
    }
    return cache;
}

QString SalesReportCache::keyOf(const SalesReportFilters& f)
{
    // A missing date is written as 0, so the key keeps its six fields: with no dates and both
    // flags off it starts "0_0_" and ends "_false_false".
    const auto ms = [](const std::optional<QDateTime>& d) { return d ? d->toMSecsSinceEpoch() : qint64(0); };
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringList{QString::number(ms(f.startDate)), QString::number(ms(f.endDate)), reportPeriodName(f.period),
                       reportGroupByName(f.groupBy), flag(f.includeCancelledOrders), flag(f.includeUnpaidOrders)}
        .join(QLatin1Char('_'));
}

}  // namespace orvo
