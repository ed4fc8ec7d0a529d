// A fresh business file with a recurring service product, a customer, and
// the subscriptions' clock held at a fixed local moment that tests move.
#pragma once

#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/services/subscription_alert_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/features/nursery/local_zone.h"

#include <memory>

namespace orvo::test {

// Builds the common ground for the subscription tests: a time zone, a business file, a clock that
// reads the member now, and one service with a monthly plan and one customer. Tests assign to now
// to move time, build orders with request() and read results back with stored(). Set-up and
// tear-down mirror each other, with the zone set first and restored last, so local times mean the
// same throughout.
class RecurringFixture : public DataServiceFixture {
protected:
    explicit RecurringFixture(const char* zone = "Asia/Beirut") : zone_(zone) {}

    void SetUp() override
    {
        localZone = std::make_unique<LocalZone>(zone_);
        DataServiceFixture::SetUp();
        now = local(2025, 6, 15, 10, 0);
        // The function reads now at each call, so assigning to the member is enough to move the
        // clock. It holds this, so TearDown must remove it before the fixture is gone.
        RecurringClock::setForTesting([this] { return now; });
        // The cache is static and would carry alerts from one test into the next.
        SubscriptionAlertService::clearCache();
        product = recurringProduct(QStringLiteral("Gym"), 20.0);
        monthly = plans().addRecurringPrice(product, 1, QStringLiteral("months"), QStringLiteral("Standard"), 30.0);
        rana = customer(QStringLiteral("Rana"));
    }
    void TearDown() override
    {
        RecurringClock::setForTesting({});
        SubscriptionAlertService::clearCache();
        DataServiceFixture::TearDown();
        localZone.reset();
    }

    static QDateTime local(int y, int m, int d, int h = 0, int min = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
    }

    QString recurringProduct(const QString& name, double usdPrice, const char* type = "service")
    {
        const QString id = addProductRow(name, usdPrice);
        // The added row is turned into a recurring product here; the type is a parameter so that
        // tests can also make kinds that must not be listed.
        db->connection().execute("UPDATE products SET type = ?, is_recurring = 1 WHERE id = ?",
                                 {QString::fromUtf8(type), id});
        return id;
    }

    [[nodiscard]] RecurringPriceService plans() const { return RecurringPriceService(*db); }
    [[nodiscard]] SubscriptionService subscriptions() const { return SubscriptionService(*db); }

    // Only fills in the request and stores nothing. An empty plan means the fixture's monthly one;
    // the customer's id must be set, which SetUp does.
    NewSubscription request(const QDateTime& start, std::optional<QDateTime> end = std::nullopt,
                            const QString& plan = {}) const
    {
        NewSubscription r;
        r.customerId = *rana.id;
        r.productId = product;
        r.recurringPriceId = plan.isEmpty() ? monthly : plan;
        r.startDate = start;
        r.endDate = end;
        return r;
    }

    [[nodiscard]] Subscription stored(qint64 id) const
    {
        for (const auto& s : subscriptions().getAllSubscriptions())
            if (s.id == id) return s;
        // Records the failure and returns an empty subscription, so the test goes on instead of
        // stopping.
        ADD_FAILURE() << "no subscription " << id;
        return {};
    }

    std::unique_ptr<LocalZone> localZone;
    QDateTime now;
    QString product;
    QString monthly;
    Contact rana;

private:
    // Keeps the pointer, not a copy, so the text must outlive the fixture; a string literal does.
    const char* zone_;
};

}  // namespace orvo::test
