// Reads and writes customers' subscriptions (`subscriptions`): the joined
// list the screens show, creation with its first invoice, renewal, cancel and
// reactivate, and the count of subscriptions due for invoicing in one query.
// Each write is one transaction. Reads never throw: a failure is logged and
// reads as empty. Synchronous over the database it is given; a large read
// belongs on a worker with its own connection.
#pragma once

#include "base/sqlite/sql_value.h"
#include "app/features/recurring/models/subscription.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace orvo {

class AppDatabase;

struct NewSubscription {
    QString customerId;
    QString productId;
    QString recurringPriceId;
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    qint64 quantity = 1;
    std::optional<QString> notes;
    std::optional<qint64> studentId;
    bool isPaid = false;
};

class SubscriptionService {
public:
    explicit SubscriptionService(AppDatabase& db) : db_(db) {}

    // Every row, deleted and cancelled ones too, newest first.
    [[nodiscard]] std::vector<Subscription> getAllSubscriptions() const;
    [[nodiscard]] std::vector<Subscription> getCustomerSubscriptions(const QString& customerId) const;
    [[nodiscard]] std::vector<Subscription> getActiveSubscriptions() const;
    // Flagged active, not cancelled, deleted or expired.
    [[nodiscard]] std::vector<Subscription> getActiveSubscriptionsByProductId(const QString& productId) const;
    // Every subscription, newest first, with customer, product (placeholders
    // when missing or deleted), plan and student. Given lists are where the
    // customer and product are looked up instead of the stored rows.
    [[nodiscard]] std::vector<SubscriptionWithDetails> getSubscriptionsWithDetails(
        const std::optional<std::vector<Contact>>& contacts = std::nullopt,
        const std::optional<std::vector<Product>>& products = std::nullopt) const;
    [[nodiscard]] std::vector<SubscriptionWithDetails> getSubscriptionsDueForInvoicing() const;
    // Subscription::isDueForInvoicing counted by the database. Throws.
    [[nodiscard]] qint64 countDueForInvoicing(const QDateTime& now) const;
    // The subscription a document belongs to: by id, else the newest of the
    // customer and product.
    [[nodiscard]] std::optional<SubscriptionWithDetails> getSubscriptionForInvoice(
        const QString& customerId, const QString& productId, std::optional<qint64> subscriptionId) const;

    // The new subscription's id; row, dates, first invoice and its payment
    // are stored together or not at all. Throws BusinessRuleError.
    qint64 createSubscription(const NewSubscription& request);
    // An unpaid invoice at the subscription's plan price and the next date
    // one period of its own plan from now, together. The invoice id.
    qint64 renewSubscription(qint64 subscriptionId);
    // Last invoice now, next one period of the subscription's own plan (the
    // product's first plan when it names none) from now, or none when the end
    // comes first.
    void markSubscriptionInvoiced(qint64 subscriptionId, const Product& product);
    void cancelSubscription(qint64 subscriptionId);
    void reactivateSubscription(qint64 subscriptionId);
    // Every live subscription of the product cancelled at one moment, in the
    // statement the product archive runs.
    void cancelSubscriptionsByProductId(const QString& productId);

    // Shared with the product archive: (cancelled_at, updated_at, product_id).
    static constexpr const char* kCancelByProductSql =
        "UPDATE subscriptions SET is_active = 0, cancelled_at = ?, updated_at = ?, is_pushed = 0 "
        "WHERE is_active = 1 AND cancelled_at IS NULL AND deleted_at IS NULL AND product_id = ?";

private:
    [[nodiscard]] std::vector<Subscription> readSubscriptions(const std::string& where, const sql::Args& args) const;
    void checkCanSubscribe(const NewSubscription& request, const Product& product, const Contact& customer) const;
    qint64 storeSubscription(const NewSubscription& request, const RecurringPrice& plan, const Product& product,
                             const Contact& customer);
    void markInvoiced(const Subscription& subscription, const std::optional<RecurringPrice>& plan,
                      const Product& product);

    AppDatabase& db_;
};

}  // namespace orvo
