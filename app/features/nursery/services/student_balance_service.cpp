/*
 * Builds a student's statement from two lists of documents. load reads those of the student's
 * contact and of the parent's contact, plus the student's subscription ids, through two
 * replaceable sources, and hands them to collect, which filters both lists and adds up the
 * remainders in USD. The remainder helpers and collect are static, so they also work on documents
 * read elsewhere.
 */
#include "app/features/nursery/services/student_balance_service.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/services/money/historical_currency_service.h"

#include <cmath>

namespace orvo {

namespace {

bool isQuotation(const QString& type)
{
    return type == QLatin1String("quotation") || type.startsWith(QLatin1String("quotation_"));
}

}  // namespace

std::vector<Invoice> StudentStatement::all() const
{
    std::vector<Invoice> list = direct;
    list.insert(list.end(), subscription.begin(), subscription.end());
    return list;
}

StudentBalanceService::StudentBalanceService(AppDatabase& db, SubscriptionIdsSource subscriptions, OrdersSource orders)
    : subscriptions_(std::move(subscriptions)), orders_(std::move(orders))
{
    // The default sources capture `db` by reference, so it has to outlive the service.
    if (!subscriptions_) {
        subscriptions_ = [&db](qint64 studentId) {
            QSet<qint64> ids;
            for (const auto& s : SubscriptionService(db).getSubscriptionsWithDetails()) {
                if (s.subscription.studentId == studentId) ids.insert(s.subscription.id);
            }
            return ids;
        };
    }
    if (!orders_) {
        orders_ = [&db](const QString& contactId) { return ContactDataService(db).getContactOrders(contactId); };
    }
}

double StudentBalanceService::outstandingAmount(const Invoice& document)
{
    const double open = document.total - document.amountPaid;
    // The paid status wins over the amounts. An overpaid document not marked paid keeps its
    // negative remainder: 100 less 120 gives -20.
    if (std::abs(open) <= 0.01 || document.paymentStatus == PaymentStatus::paid) return 0.0;
    return open;
}

double StudentBalanceService::outstandingUsd(const Invoice& document)
{
    return HistoricalCurrencyService::convertToUSD(document.historicalMainCurrency, outstandingAmount(document),
                                                   document.historicalExchangeRate);
}

StudentStatement StudentBalanceService::collect(const std::vector<Invoice>& ownDocuments,
                                                const std::vector<Invoice>& parentDocuments,
                                                const QSet<qint64>& studentSubscriptionIds)
{
    StudentStatement s;
    // A deleted document is no debt any more.
    for (const Invoice& d : ownDocuments) {
        if (d.deletedAt || d.isCancelled() || isQuotation(d.rawOrderType)) continue;
        // A negative remainder is dropped too, so an overpayment on one document doesn't lower
        // what is owed on the others.
        if (outstandingAmount(d) <= 0) continue;
        s.direct.push_back(d);
        s.balanceUsd += outstandingUsd(d);
    }
    for (const Invoice& d : parentDocuments) {
        // Parent documents without a subscription, or with one that isn't this student's, stay out
        // of the statement.
        if (!d.subscriptionId || !studentSubscriptionIds.contains(*d.subscriptionId)) continue;
        if (d.deletedAt || d.isCancelled()) continue;
        if (outstandingAmount(d) <= 0) continue;
        s.subscription.push_back(d);
        s.balanceUsd += outstandingUsd(d);
    }
    return s;
}

StudentStatement StudentBalanceService::load(const db::Student& student) const
{
    std::vector<Invoice> own, parent;
    QSet<qint64> ids;
    if (student.contactId && !student.contactId->isEmpty()) own = orders_(*student.contactId);
    if (student.parentContactId && !student.parentContactId->isEmpty()) {
        parent = orders_(*student.parentContactId);
        // The default source fetches subscriptions and filters them by student, so it is asked
        // only when the parent has documents to match.
        if (!parent.empty()) ids = subscriptions_(student.id);
    }
    return collect(own, parent, ids);
}

}  // namespace orvo
