/*
 * Writes the invoice document of a subscription and works out which recurring products fall due
 * soon. createRecurringInvoice takes the number, stores the document and books the payment inside
 * one transaction, so these steps stand or fall together. The due list is built in layers: flagged
 * service products are matched with the plan table, each gets a next date from its last sale and
 * first plan, and the upcoming list sorts that result. calculateNextOccurrence uses no database,
 * just its arguments and the clock. The methods that touch the database log an exception and
 * answer with none or an empty list, so a caller sees a failure as an absence.
 */
#include "app/features/recurring/services/recurring_product_service.h"

#include "app/services/numbering/order_numbers.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "base/sqlite/transaction.h"
#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/models/money_settings.h"
#include "app/services/money/currency_service.h"

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

// Builds the invoice's single line. Tax and currency values come from one reading of the settings
// and are stored on the line itself, so the line carries the rate and currency in force when it
// was made.
InvoiceLine subscriptionLine(const Product& product, qint64 quantity, double unitPrice)
{
    const MoneySettings money = MoneySettings::current();
    InvoiceLine line;
    line.product = InvoiceProduct::fromProduct(product);
    line.quantity = quantity;
    line.receivedQuantity = 0;
    line.price = unitPrice;
    line.taxes = 0;
    line.discountPercent = 0;
    line.historicalTaxPercentage = money.taxPercentage;
    line.historicalTaxIncluded = money.taxIncluded;
    line.historicalMainCurrency = money.mainCurrency;
    line.historicalExchangeRate = money.exchangeRate;
    line.packCount = 0;
    return line;
}

// Live sales and subscription documents; quotations, purchases, returns and
// cancelled ones ("_CANCELLED") are not occurrences of a recurring product.
constexpr const char* kLastOccurrenceSql =
    "SELECT MAX(i.date) FROM invoices i JOIN invoice_lines l ON l.invoice_id = i.id "
    "WHERE l.product_id = ? AND i.deleted_at IS NULL AND l.deleted_at IS NULL AND i.order_type IN "
    "('posOrder', 'salesOrder', 'salesOrder_CONFIRMED', 'deliveryOrder', 'subscriptionOrder')";

}  // namespace

std::optional<qint64> RecurringProductService::createRecurringInvoice(std::optional<double> unitPrice,
                                                                      const Contact& customer, bool isPaid,
                                                                      const Product& product, qint64 quantity,
                                                                      qint64 subscriptionId)
{
    try {
        // Tests whether a price was given, not its value: a plan price of 0 bills 0 and does not
        // fall back to the product's price.
        const double price = unitPrice ? *unitPrice : CurrencyService::convertFromUSD(product.price);
        InvoiceOptions options;
        options.paymentMethod = QStringLiteral("Subscription");
        options.subscriptionId = subscriptionId;
        auto documents = DataService(db_).documents();
        sql::Transaction tx(db_.connection());
        // One reading of the clock serves both the number's day and the invoice date, so a call
        // running across midnight cannot number the document for one day and date it on another.
        const QDateTime at = RecurringClock::now();
        // Taken before the invoice is written and for its own day: counted with
        // the invoice already stored, the day's first was numbered 002.
        const QString number = OrderNumbers(db_).allocate(OrderType::subscriptionOrder, std::nullopt, at.date());
        const qint64 id = documents.addInvoice(at, customer, {subscriptionLine(product, quantity, price)},
                                               OrderType::subscriptionOrder,
                                               isPaid ? PaymentStatus::paid : PaymentStatus::unpaid, options);
        // The number was allocated earlier but can be written only now, because the row's id comes
        // from addInvoice.
        db_.connection().execute("UPDATE invoices SET order_number = ? WHERE id = ?", {number, id});
        if (isPaid) {
            // The total the document stored, tax included whether or not taxes are shown.
            const auto stored = db_.invoices().findByKey(id);
            // Throwing here leaves the block before the commit, so a paid invoice is never kept
            // without its payment.
            if (!stored) throw std::runtime_error("The subscription invoice was not stored");
            documents.addPaymentToInvoice(id, QStringLiteral("Subscription"), stored->total);
        }
        tx.commit();
        // The name and the paid text go into one arg call on purpose: Qt then fills both places in
        // a single pass, and a product name containing "%3" is left as it is.
        AppLogger::i(QStringLiteral("Created recurring invoice ID: %1 for product: %2 (%3)")
                         .arg(id)
                         .arg(product.name, isPaid ? QStringLiteral("paid") : QStringLiteral("unpaid")));
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating recurring invoice"), error);
        return std::nullopt;
    }
}

// The end is compared twice, first as an exact moment against now, then by its local day against
// the new date. With an end of 31 March 18:00, a next date of 31 March 09:00 gives none, while 30
// March 23:00 is returned. With an old `from` the result may already lie in the past; nothing here
// moves it forward to now.
std::optional<QDateTime> RecurringProductService::calculateNextOccurrence(const std::optional<QDateTime>& endDate,
                                                                          const std::optional<QDateTime>& from,
                                                                          const QString& periodUnit,
                                                                          qint64 periodValue)
{
    const QDateTime now = RecurringClock::now();
    if (endDate && now > *endDate) return std::nullopt;
    const QDateTime next = RecurrencePeriod::addPeriod(from ? *from : now, periodValue, periodUnit);
    if (endDate && next >= endDate->toLocalTime().date().startOfDay()) return std::nullopt;
    return next;
}

std::vector<Product> RecurringProductService::getActiveRecurringProducts()
{
    try {
        std::vector<Product> out;
        const RecurringPriceService plans(db_);
        // Read once before the loop, so the filter below needs no plan query for each product.
        const QStringList withPlans = plans.getProductIdsWithRecurringPrices();
        for (Product& product : DataService(db_).products().loadProducts()) {
            if (!product.isRecurring || !product.isActive) continue;
            if (product.type != ProductType::service) {
                AppLogger::w(QStringLiteral("Product \"%1\" is marked as recurring but is not a service type. "
                                            "Skipping.")
                                 .arg(product.name));
                continue;
            }
            // The product is moved out only after its id has been looked up; the loaded list is
            // not used again.
            if (withPlans.contains(product.id)) out.push_back(std::move(product));
        }
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting active recurring products"), error);
        return {};
    }
}

std::optional<QDateTime> RecurringProductService::lastOccurrenceDate(const Product& product)
{
    try {
        const auto value = db_.connection().queryValue(kLastOccurrenceSql, {product.id});
        // MAX over no matching rows still yields one row holding NULL, so a product never sold is
        // recognised by the null test and not by a missing row.
        if (!value || value->isNull()) return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(value->integer());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting last occurrence date"), error);
        return std::nullopt;
    }
}

std::vector<std::pair<Product, QDateTime>> RecurringProductService::getProductsDueForRecurrence()
{
    try {
        std::vector<std::pair<Product, QDateTime>> due;
        const QDateTime now = RecurringClock::now();
        // The LL suffix matters: 30 days are 2,592,000,000 ms, more than a 32-bit int holds.
        const QDateTime horizon = now.addMSecs(30LL * 24 * 60 * 60 * 1000);
        const RecurringPriceService plans(db_);
        for (Product& product : getActiveRecurringProducts()) {
            const auto productPlans = plans.getRecurringPricesForProduct(product.id);
            if (productPlans.empty()) continue;
            // Plans arrive ordered by period value, then unit text, then price list, so the first
            // is the one with the smallest number. The other plans of the product have no effect
            // on its due date.
            const auto& first = productPlans.front();
            // A product without an occurrence counts from now, and so does one whose lookup
            // failed, since both come back as none.
            const QDateTime last = lastOccurrenceDate(product).value_or(now);
            const QDateTime next = RecurrencePeriod::addPeriod(last, first.periodValue, first.periodUnit);
            // The second test widens the horizon to its whole local day. With now at 1 June 10:00
            // and no clock change, the horizon is 1 July 10:00: a date of 1 July 18:00 is still
            // due, 2 July 00:00 is not.
            if (next < horizon || next.toLocalTime().date() == horizon.toLocalTime().date())
                due.emplace_back(std::move(product), next);
        }
        return due;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting products due for recurrence"), error);
        return {};
    }
}

std::vector<RecurringProductEvent> RecurringProductService::getUpcomingRecurrences()
{
    try {
        std::vector<RecurringProductEvent> events;
        for (auto& [product, next] : getProductsDueForRecurrence()) events.push_back({std::move(product), next});
        // A stable sort keeps products with the same date in the order they were loaded.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.nextOccurrence < b.nextOccurrence; });
        return events;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting upcoming recurrences"), error);
        return {};
    }
}

}  // namespace orvo
