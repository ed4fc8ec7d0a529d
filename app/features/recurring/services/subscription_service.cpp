/*
 * Carries a subscription from its first invoice through renewals to cancellation, and answers
 * which ones are due. List reads share two selects, a plain one and a joined one, and most
 * filtering is done in memory on their rows, while the due count is worked out in SQL. Creation
 * checks the request, then stores row and invoice in one transaction; renewal makes an invoice,
 * stamps the period it bills and moves the dates through markInvoiced. List reads log a failure
 * and return nothing, whereas the count and the writes throw, so callers must handle both.
 */
#include "app/features/recurring/services/subscription_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/services/recurring_product_service.h"
#include "app/features/recurring/services/subscription_rows.h"
#include "app/models/business_rule_error.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

sql::DateTime stored(const QDateTime& value) { return sql::DateTime::fromQDateTime(value); }

QString logTime(const std::optional<QDateTime>& value)
{
    return value ? value->toString(Qt::ISODate) : QStringLiteral("null");
}

}  // namespace

// The where text is appended unchanged after FROM, so it may be a bare ORDER BY, has to use the
// alias s, and must leave values to the ? placeholders that args fills in order. Failures throw
// from here; each caller decides whether to swallow or rethrow them.
std::vector<Subscription> SubscriptionService::readSubscriptions(const std::string& where,
                                                                 const sql::Args& args) const
{
    auto st = db_.connection().prepare("SELECT " + subscription_rows::subscriptionColumns() +
                                       " FROM subscriptions s " + where);
    st->bindAll(args);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::vector<Subscription> out;
    while (st->step()) out.push_back(subscription_rows::subscription(*st, zone));
    return out;
}

std::vector<Subscription> SubscriptionService::getAllSubscriptions() const
{
    try {
        return readSubscriptions("ORDER BY s.created_at DESC, s.id DESC", {});
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading subscriptions"), error);
        return {};
    }
}

std::vector<Subscription> SubscriptionService::getCustomerSubscriptions(const QString& customerId) const
{
    try {
        return readSubscriptions("WHERE s.customer_id = ? ORDER BY s.id", {customerId});
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading customer subscriptions"), error);
        return {};
    }
}

std::vector<Subscription> SubscriptionService::getActiveSubscriptions() const
{
    // One moment serves the whole list, so all rows are judged against the same now. No try block
    // is needed around the read, as getAllSubscriptions turns a failure into an empty list.
    const QDateTime now = RecurringClock::now();
    std::vector<Subscription> out;
    for (auto& s : getAllSubscriptions())
        if (s.isCurrentlyActive(now)) out.push_back(std::move(s));
    return out;
}

std::vector<Subscription> SubscriptionService::getActiveSubscriptionsByProductId(const QString& productId) const
{
    try {
        const QDateTime now = RecurringClock::now();
        std::vector<Subscription> out;
        // Neither pausedAt nor startDate is tested in the condition below, so a paused
        // subscription can be among the results.
        for (auto& s : readSubscriptions("WHERE s.product_id = ? ORDER BY s.created_at DESC, s.id DESC", {productId}))
            if (s.isActive && !s.cancelledAt && !s.deletedAt && !s.isExpired(now)) out.push_back(std::move(s));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting active subscriptions for product"), error);
        return {};
    }
}

std::vector<SubscriptionWithDetails> SubscriptionService::getSubscriptionsWithDetails(
    const std::optional<std::vector<Contact>>& contacts, const std::optional<std::vector<Product>>& products) const
{
    try {
        // The maps hold pointers into the caller's lists, which outlive this call. Of two entries
        // with one id the first is kept, and a contact without an id is passed over.
        QHash<QString, const Contact*> contactById;
        if (contacts)
            for (const Contact& c : *contacts)
                if (c.id && !contactById.contains(*c.id)) contactById.insert(*c.id, &c);
        QHash<QString, const Product*> productById;
        if (products)
            for (const Product& p : *products)
                if (!productById.contains(p.id)) productById.insert(p.id, &p);

        std::vector<SubscriptionWithDetails> out;
        if (const auto rows = db_.connection().queryValue("SELECT COUNT(*) FROM subscriptions"))
            out.reserve(std::size_t(rows->integer()));
        const QTimeZone zone = QTimeZone::systemTimeZone();
        QSet<QString> planIds;
        auto st = db_.connection().prepare(subscription_rows::joinedSelect() +
                                           " ORDER BY s.created_at DESC, s.id DESC");
        while (st->step()) {
            auto d = subscription_rows::details(*st, zone);
            const Subscription& s = d.subscription;
            // A given list overrides what the join found: an id it lacks gives a null pointer and
            // so a placeholder, even if the stored contact exists. An empty list is still a given
            // one and makes every customer a placeholder; only nullopt keeps the joined data.
            if (contacts) {
                const auto* c = contactById.value(s.customerId);
                d.customer = c ? *c : subscription_rows::customerPlaceholder(s.customerId);
            }
            if (products) {
                const auto* p = productById.value(s.productId);
                d.product = p ? *p : subscription_rows::productPlaceholder(s.productId);
            }
            if (s.studentId && !d.student)
                AppLogger::w(QStringLiteral("Student not found for subscription %1: %2").arg(s.id).arg(*s.studentId));
            if (s.recurringPriceId) planIds.insert(*s.recurringPriceId);
            out.push_back(std::move(d));
        }
        // Plans are fetched after the loop, once for the distinct ids: 200 subscriptions on 3
        // plans ask for 3. Until this second pass recurringPrice is empty in every entry, and it
        // stays empty when the plan isn't found.
        const auto plans = RecurringPriceService(db_).getRecurringPricesByIds(planIds.values());
        for (auto& d : out) {
            const auto& planId = d.subscription.recurringPriceId;
            if (!planId) continue;
            const auto found = plans.constFind(*planId);
            if (found != plans.constEnd()) {
                d.recurringPrice = *found;
            } else {
                AppLogger::w(QStringLiteral("Price plan not found for subscription %1: %2")
                                 .arg(d.subscription.id)
                                 .arg(*planId));
            }
        }
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading subscriptions with details"), error);
        return {};
    }
}

// Applies the model's isDueForInvoicing to loaded rows, while countDueForInvoicing spells the rule
// out in SQL. A change to one has to be made in the other, or this list and the badge count drift
// apart.
std::vector<SubscriptionWithDetails> SubscriptionService::getSubscriptionsDueForInvoicing() const
{
    const QDateTime now = RecurringClock::now();
    std::vector<SubscriptionWithDetails> out;
    for (auto& d : getSubscriptionsWithDetails())
        if (d.subscription.isDueForInvoicing(now)) out.push_back(std::move(d));
    return out;
}

qint64 SubscriptionService::countDueForInvoicing(const QDateTime& now) const
{
    // Whole stored seconds against now: start <= now and next <= now compare
    // with now rounded down, end >= now with now rounded up.
    const qint64 ms = now.toMSecsSinceEpoch();
    // At ms = 10500 the bounds are 10 and 11: a start of 10 has begun and one of 11 hasn't, while
    // an end of 10 is past and one of 11 isn't. At 10000 both are 10, so an end exactly at now
    // still counts.
    const qint64 floorSecs = qint64(std::floor(double(ms) / 1000.0));
    const qint64 ceilSecs = qint64(std::ceil(double(ms) / 1000.0));
    // In the last condition, a row with neither date has never been invoiced and counts as due.
    // One with a last date but no next date has no further invoice coming and doesn't count.
    const auto value = db_.connection().queryValue(
        "SELECT COUNT(*) FROM subscriptions WHERE is_active = 1 AND cancelled_at IS NULL AND deleted_at IS NULL "
        "AND paused_at IS NULL AND start_date <= ?1 AND (end_date IS NULL OR end_date >= ?2) "
        "AND (next_invoice_date <= ?1 OR (next_invoice_date IS NULL AND last_invoice_date IS NULL))",
        {floorSecs, ceilSecs});
    return value ? value->integer() : 0;
}

std::optional<SubscriptionWithDetails> SubscriptionService::getSubscriptionForInvoice(
    const QString& customerId, const QString& productId, std::optional<qint64> subscriptionId) const
{
    try {
        // The list is newest first, so the first match on the pair is the newest, cancelled and
        // deleted subscriptions included. An id that matches nothing falls through to that search.
        // Comparing d.customer.id also works for a deleted customer, because the placeholder
        // carries the id.
        const auto all = getSubscriptionsWithDetails();
        if (subscriptionId) {
            for (const auto& d : all)
                if (d.subscription.id == *subscriptionId) return d;
            AppLogger::w(QStringLiteral("Subscription %1 not found, falling back to customer/product lookup")
                             .arg(*subscriptionId));
        }
        for (const auto& d : all)
            if (d.customer.id == customerId && d.product.id == productId) return d;
        return std::nullopt;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting subscription for invoice"), error);
        return std::nullopt;
    }
}

void SubscriptionService::checkCanSubscribe(const NewSubscription& request, const Product& product,
                                            const Contact& customer) const
{
    // A clash needs the same customer, product and student. Two empty student ids are equal, so a
    // customer can hold the product once without a student and once for each student. Only
    // cancelled or deleted subscriptions free the place; a paused or expired one still blocks it.
    for (const Subscription& s : getCustomerSubscriptions(request.customerId)) {
        if (s.productId != request.productId || s.studentId != request.studentId) continue;
        if (s.deletedAt || s.cancelledAt) continue;
        throw BusinessRuleError(QStringLiteral("%1 is already subscribed to \"%2\"%3")
                                    .arg(customer.name, product.name,
                                         request.studentId ? QStringLiteral(" for this student") : QString()));
    }
}

qint64 SubscriptionService::createSubscription(const NewSubscription& request)
{
    try {
        const auto products = DataService(db_).products().loadProducts();
        const auto product = std::find_if(products.begin(), products.end(),
                                          [&](const Product& p) { return p.id == request.productId; });
        if (product == products.end()) throw BusinessRuleError(QStringLiteral("Product not found: ") + request.productId);
        if (!product->isRecurring)
            throw BusinessRuleError(QStringLiteral("Product must be a recurring product to create a subscription"));
        if (product->type != ProductType::service)
            throw BusinessRuleError(QStringLiteral("Only service type products can be recurring. Product \"%1\" is "
                                                   "of type \"%2\".")
                                        .arg(product->name, productTypeName(product->type)));
        const auto plans = RecurringPriceService(db_).getRecurringPricesForProduct(product->id);
        if (plans.empty()) throw BusinessRuleError(QStringLiteral("Product must have recurring prices configured"));
        const auto customer = DataService(db_).contacts().loadContact(request.customerId);
        if (!customer || customer->deletedAt) throw BusinessRuleError(QStringLiteral("Customer not found"));
        checkCanSubscribe(request, *product, *customer);
        // The plan is looked for among this product's plans only, so the id of another product's
        // plan is refused. Nothing has been written up to here, so a failed check leaves no trace
        // in the subscriptions.
        const auto plan = std::find_if(plans.begin(), plans.end(),
                                       [&](const RecurringPrice& p) { return p.id == request.recurringPriceId; });
        if (plan == plans.end()) throw BusinessRuleError(QStringLiteral("Selected price plan not found"));
        return storeSubscription(request, *plan, *product, *customer);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating subscription"), error);
        throw;
    }
}

qint64 SubscriptionService::storeSubscription(const NewSubscription& request, const RecurringPrice& plan,
                                              const Product& product, const Contact& customer)
{
    const QDateTime now = RecurringClock::now();
    // The first date is counted from the start date, which may lie in the past. If it comes out as
    // 1 February and now is 10 March, 10 March is stored, so the missed time doesn't leave an old
    // due date behind. An end date that comes first leaves no next date at all.
    std::optional<QDateTime> next = RecurringProductService::calculateNextOccurrence(
        request.endDate, request.startDate, plan.periodUnit, plan.periodValue);
    if (!next) {
        AppLogger::w(QStringLiteral("Subscription end date is before start date + period"));
    } else if (*next <= now) {
        AppLogger::i(QStringLiteral("Subscription first invoice date (%1) has passed, setting next invoice to "
                                    "today: %2")
                         .arg(logTime(next), logTime(now)));
        next = now;
    } else {
        AppLogger::i(QStringLiteral("Subscription first invoice date is in the future: ") + logTime(next));
    }
    sql::Transaction tx(db_.connection());
    auto row = db::SubscriptionsCompanion::insert(request.customerId, request.productId, stored(request.startDate));
    row.recurringPriceId = std::optional<QString>(request.recurringPriceId);
    row.studentId = request.studentId;
    row.endDate = request.endDate ? std::optional<sql::DateTime>(stored(*request.endDate)) : std::nullopt;
    row.quantity = request.quantity;
    row.notes = request.notes;
    row.isActive = true;
    // The first invoice is made in this same transaction, hence a last date of now. It also
    // matters when next is empty: with both dates NULL, countDueForInvoicing would count the
    // subscription as never invoiced.
    row.lastInvoiceDate = std::optional<sql::DateTime>(stored(now));
    row.nextInvoiceDate = next ? std::optional<sql::DateTime>(stored(*next)) : std::nullopt;
    row.createdAt = stored(now);
    row.updatedAt = stored(now);
    row.isPushed = false;
    // The row goes in first because the invoice needs its id. A throw from the invoice step leaves
    // before commit, so no subscription stays behind without its first invoice.
    const qint64 id = db_.subscriptions().insert(row);
    const auto invoiceId =
        RecurringProductService(db_).createRecurringInvoice(plan.price, customer, request.isPaid, product,
                                                            request.quantity, id);
    if (!invoiceId) throw BusinessRuleError(QStringLiteral("Failed to create initial POS invoice for subscription"));
    tx.commit();
    AppLogger::i(QStringLiteral("Created initial POS invoice #%1 for subscription #%2").arg(*invoiceId).arg(id));
    AppLogger::i(QStringLiteral("Created subscription #%1 for customer #%2 to product #%3 with initial invoice #%4")
                     .arg(id)
                     .arg(request.customerId, request.productId)
                     .arg(*invoiceId));
    return id;
}

qint64 SubscriptionService::renewSubscription(qint64 subscriptionId)
{
    try {
        // The entry is loaded through a read that turns failure into an empty list, so a failed
        // load also ends in the not found error. Customer and product may be placeholders here if
        // they were deleted.
        std::optional<SubscriptionWithDetails> entry;
        for (auto& d : getSubscriptionsWithDetails())
            if (d.subscription.id == subscriptionId) entry = std::move(d);
        if (!entry) throw BusinessRuleError(QStringLiteral("Subscription not found"));
        sql::Transaction tx(db_.connection());
        const std::optional<double> price =
            entry->recurringPrice ? std::optional<double>(entry->recurringPrice->price) : std::nullopt;
        const auto invoiceId = RecurringProductService(db_).createRecurringInvoice(
            price, entry->customer, false, entry->product, entry->subscription.quantity, subscriptionId);
        if (!invoiceId) throw BusinessRuleError(QStringLiteral("Failed to create invoice"));
        // The period it bills, as every device that holds the subscription sees it
        // due: two devices renewing it apart make one renewal of one period, and
        // the server keeps the first that went up.
        const Subscription& due = entry->subscription;
        // With a next date of 1 May, a renewal made on 9 May still records 1 May. The dates come
        // from the entry loaded before markInvoiced overwrites them in the row; taking them
        // afterwards would record the following period instead.
        const QDateTime period = due.nextInvoiceDate ? *due.nextInvoiceDate
                                 : due.lastInvoiceDate ? *due.lastInvoiceDate
                                                       : due.startDate;
        db_.connection().execute("UPDATE invoices SET renewal_period = ? WHERE id = ?", {stored(period), *invoiceId});
        AppLogger::i(QStringLiteral("Created renewal invoice #%1 for subscription #%2").arg(*invoiceId).arg(subscriptionId));
        // Runs before commit, so the invoice and the moved dates are stored together. An invoice
        // without the new dates would leave the subscription due and billed again.
        markInvoiced(entry->subscription, entry->recurringPrice, entry->product);
        tx.commit();
        return *invoiceId;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error renewing subscription"), error);
        throw;
    }
}

void SubscriptionService::markSubscriptionInvoiced(qint64 subscriptionId, const Product& product)
{
    try {
        auto rows = readSubscriptions("WHERE s.id = ?", {subscriptionId});
        if (rows.empty()) throw BusinessRuleError(QStringLiteral("Subscription not found"));
        std::optional<RecurringPrice> plan;
        if (rows.front().recurringPriceId)
            plan = RecurringPriceService(db_).getRecurringPriceById(*rows.front().recurringPriceId);
        markInvoiced(rows.front(), plan, product);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error marking subscription as invoiced"), error);
        throw;
    }
}

void SubscriptionService::markInvoiced(const Subscription& subscription, const std::optional<RecurringPrice>& plan,
                                       const Product& product)
{
    // The subscription's own plan sets its period; the product's first plan
    // only stands in for a subscription that names none.
    std::optional<RecurringPrice> period = plan;
    if (!period) {
        const auto plans = RecurringPriceService(db_).getRecurringPricesForProduct(product.id);
        if (plans.empty()) throw BusinessRuleError(QStringLiteral("Product has no recurring prices configured"));
        period = plans.front();
    }
    // The next date counts from now, not from the date that was due: a subscription due on 1 March
    // but invoiced on 11 March has its next period counted from 11 March. With an end date before
    // that, next is empty and the subscription is no longer due.
    const QDateTime now = RecurringClock::now();
    const auto next = RecurringProductService::calculateNextOccurrence(subscription.endDate, now,
                                                                       period->periodUnit, period->periodValue);
    db::SubscriptionsCompanion change;
    change.id = subscription.id;
    change.lastInvoiceDate = std::optional<sql::DateTime>(stored(now));
    change.nextInvoiceDate = next ? std::optional<sql::DateTime>(stored(*next)) : std::nullopt;
    change.updatedAt = stored(now);
    change.isPushed = false;
    db_.subscriptions().updateByKey(change);
    AppLogger::i(QStringLiteral("Marked subscription #%1 as invoiced, next invoice: %2")
                     .arg(subscription.id)
                     .arg(logTime(next)));
}

void SubscriptionService::cancelSubscription(qint64 subscriptionId)
{
    try {
        // One moment is bound to both columns, so cancelled_at equals updated_at. An id without a
        // row changes nothing and doesn't throw.
        const sql::DateTime now = stored(RecurringClock::now());
        db_.connection().execute("UPDATE subscriptions SET is_active = 0, cancelled_at = ?, updated_at = ?, "
                                 "is_pushed = 0 WHERE id = ?",
                                 {now, now, subscriptionId});
        AppLogger::i(QStringLiteral("Cancelled subscription #%1").arg(subscriptionId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error cancelling subscription"), error);
        throw;
    }
}

void SubscriptionService::reactivateSubscription(qint64 subscriptionId)
{
    try {
        // Only the active flag and cancelled_at are undone. The invoice dates stay as they were,
        // so a subscription whose next date passed while it was cancelled can be due at once, and
        // paused_at and end_date still apply.
        db_.connection().execute("UPDATE subscriptions SET is_active = 1, cancelled_at = NULL, updated_at = ?, "
                                 "is_pushed = 0 WHERE id = ?",
                                 {stored(RecurringClock::now()), subscriptionId});
        AppLogger::i(QStringLiteral("Reactivated subscription #%1").arg(subscriptionId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reactivating subscription"), error);
        throw;
    }
}

void SubscriptionService::cancelSubscriptionsByProductId(const QString& productId)
{
    AppLogger::i(QStringLiteral("Cancelling subscriptions for product: ") + productId);
    try {
        const sql::DateTime now = stored(RecurringClock::now());
        // The arguments follow the statement's order: cancelled_at, updated_at, product_id. Its
        // WHERE clause skips subscriptions cancelled earlier, so they keep their own cancellation
        // time and a second run finds nothing left to change.
        const int count = db_.connection().execute(kCancelByProductSql, {now, now, productId});
        AppLogger::i(QStringLiteral("Cancelled %1 subscriptions for product %2").arg(count).arg(productId));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error cancelling subscriptions for product ") + productId, error);
        throw;
    }
}

}  // namespace orvo
