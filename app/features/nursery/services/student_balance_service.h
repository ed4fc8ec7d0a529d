// What a student still owes: the open documents of the student's own
// customer contact and the open subscription documents its parent contact
// owes for this student. Each remainder is brought to USD with its own
// document's currency and rate before the sum (docs/money.md). Stateless
// over the database it is given; used on that database's thread.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/models/invoice.h"

#include <QSet>

#include <functional>
#include <vector>

namespace orvo {

class AppDatabase;

struct StudentStatement {
    std::vector<Invoice> direct;
    std::vector<Invoice> subscription;
    double balanceUsd = 0.0;

    // Direct documents first, then the subscription ones: what the document
    // page pages through.
    [[nodiscard]] std::vector<Invoice> all() const;
};

class StudentBalanceService {
public:
    // The ids of the subscriptions that belong to a student (by `students.id`).
    using SubscriptionIdsSource = std::function<QSet<qint64>(qint64 studentId)>;
    using OrdersSource = std::function<std::vector<Invoice>(const QString& contactId)>;

    // Sources default to the subscriptions and documents of `db`.
    explicit StudentBalanceService(AppDatabase& db, SubscriptionIdsSource subscriptions = {}, OrdersSource orders = {});

    // Throws on a failure of a read.
    [[nodiscard]] StudentStatement load(const db::Student& student) const;

    // Total less what was paid, 0 for a paid document or within 0.01 of 0.
    [[nodiscard]] static double outstandingAmount(const Invoice& document);
    [[nodiscard]] static double outstandingUsd(const Invoice& document);
    // The statement from documents already read.
    [[nodiscard]] static StudentStatement collect(const std::vector<Invoice>& ownDocuments,
                                                  const std::vector<Invoice>& parentDocuments,
                                                  const QSet<qint64>& studentSubscriptionIds);

private:
    SubscriptionIdsSource subscriptions_;
    OrdersSource orders_;
};

}  // namespace orvo
