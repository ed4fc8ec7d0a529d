/*
 * Gathers the page's data in a fixed order: the products come first, since both the recurring
 * products and the subscription details are worked out from that list, then the subscriptions,
 * then the document lines that give them prices. A failure on the products or the subscriptions
 * ends the load, while the other two parts are logged and left empty. Selecting products and
 * matching prices work on plain lists and touch no database.
 */
#include "app/features/recurring/services/recurring_page_data.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/tables/school_tables.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "base/workers/worker_pool.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <map>

namespace orvo {

// A live plan alone is not enough: the product must also be marked recurring and be a service.
std::vector<Product> RecurringPageLoader::recurringProductsAmong(const std::vector<Product>& products,
                                                                 const QStringList& idsWithPlans)
{
    if (idsWithPlans.isEmpty()) return {};
    const QSet<QString> ids(idsWithPlans.begin(), idsWithPlans.end());
    std::vector<Product> out;
    for (const Product& p : products)
        if (p.isRecurring && p.type == ProductType::service && ids.contains(p.id)) out.push_back(p);
    return out;
}

// Lines of one document must come out together and in id order, because subscriptionPrices notices
// a new document by the change of invoice id and keeps the first line it meets.
std::vector<SoldPriceLine> RecurringPageLoader::readSoldPriceLines(AppDatabase& db)
{
    // Documents in their stored order, as the document list reads them; one
    // whose customer is gone is not in that list either.
    auto st = db.connection().prepare(
        "SELECT i.id, i.subscription_id, i.customer_id, l.product_id, l.price FROM invoices i "
        "JOIN contacts c ON c.id = i.customer_id "
        "JOIN invoice_lines l ON l.invoice_id = i.id AND l.deleted_at IS NULL "
        "WHERE i.payment_method = 'Subscription' ORDER BY i.id, l.id");
    std::vector<SoldPriceLine> out;
    while (st->step()) {
        SoldPriceLine line;
        line.invoiceId = st->columnInt64(0);
        if (!st->isNull(1)) line.subscriptionId = st->columnInt64(1);
        line.customerId = st->columnText(2);
        line.productId = st->columnText(3);
        line.price = st->columnDouble(4);
        out.push_back(std::move(line));
    }
    return out;
}

// Example: document 5 names no subscription and sells p1 to customer c1 at 30, then again at 25;
// document 8 names subscription 7 and sells p1 at 40. Subscription 7 gets 40, and another p1
// subscription of c1 gets 30.
QHash<qint64, double> RecurringPageLoader::subscriptionPrices(const std::vector<SubscriptionWithDetails>& subs,
                                                              const std::vector<SoldPriceLine>& lines)
{
    // First line of each product on each document, first document first.
    QHash<qint64, double> bySubscription;                   // subscription id -> price
    std::map<std::pair<QString, QString>, double> byOwner;  // (customer, product) of unnamed documents
    QSet<QString> seenOnDocument;
    qint64 document = -1;
    for (const SoldPriceLine& line : lines) {
        if (line.invoiceId != document) {
            document = line.invoiceId;
            seenOnDocument.clear();
        }
        if (seenOnDocument.contains(line.productId)) continue;
        seenOnDocument.insert(line.productId);
        if (line.subscriptionId) {
            // Only a line of the subscription's own product prices it; checked below.
            continue;
        }
        // emplace leaves an existing key alone, so the earliest document keeps its price;
        // overwriting would give the latest one.
        byOwner.emplace(std::make_pair(line.customerId, line.productId), line.price);
    }
    // Named documents: the first of each subscription with a line of its product.
    QHash<qint64, QString> productOf;
    for (const auto& d : subs) productOf.insert(d.subscription.id, d.product.id);
    seenOnDocument.clear();
    document = -1;
    for (const SoldPriceLine& line : lines) {
        if (!line.subscriptionId) continue;
        if (line.invoiceId != document) {
            document = line.invoiceId;
            seenOnDocument.clear();
        }
        if (seenOnDocument.contains(line.productId)) continue;
        seenOnDocument.insert(line.productId);
        const auto it = productOf.constFind(*line.subscriptionId);
        // A document that names a subscription can hold other products too, and their lines say
        // nothing about its price. A subscription that is not in `subs` is skipped here as well.
        if (it == productOf.cend() || *it != line.productId) continue;
        if (!bySubscription.contains(*line.subscriptionId)) bySubscription.insert(*line.subscriptionId, line.price);
    }
    QHash<qint64, double> out;
    for (const auto& d : subs) {
        const qint64 id = d.subscription.id;
        // A document naming the subscription goes before one matched by customer and product. With
        // neither, the subscription gets no entry, which is not the same as a price of 0.
        if (const auto it = bySubscription.constFind(id); it != bySubscription.cend()) {
            out.insert(id, *it);
        } else if (d.customer.id) {
            const auto owner = byOwner.find({*d.customer.id, d.product.id});
            if (owner != byOwner.end()) out.insert(id, owner->second);
        }
    }
    return out;
}

std::vector<Student> RecurringPageLoader::studentsOf(AppDatabase& db, const QString& contactId)
{
    std::vector<Student> out;
    try {
        for (const auto& row : db.students().select(
                 QStringLiteral("WHERE deleted_at IS NULL AND parent_contact_id = ? ORDER BY id"), {contactId})) {
            Student s;
            s.id = row.id;
            // A student without a number is given one made from the row id: row 12 becomes STU-12.
            s.studentId = row.studentId.value_or(QStringLiteral("STU-%1").arg(row.id));
            s.firstName = row.firstName;
            s.lastName = row.lastName;
            s.parentContactId = row.parentContactId;
            out.push_back(std::move(s));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting students by parent contact ID"), error);
        return {};
    }
    return out;
}

RecurringPageData RecurringPageLoader::load(AppDatabase& db)
{
    RecurringPageData data;
    const DataService service(db);
    data.products = service.products().loadProducts();
    try {
        data.recurringProducts = recurringProductsAmong(
            data.products, RecurringPriceService(db).getProductIdsWithRecurringPrices());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all recurring products"), error);
    }
    data.subscriptions = SubscriptionService(db).getSubscriptionsWithDetails(std::nullopt, data.products);
    try {
        data.subscriptionPrices = subscriptionPrices(data.subscriptions, readSoldPriceLines(db));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading subscription prices from invoices"), error);
    }
    return data;
}

QFuture<RecurringPageData> RecurringPageLoader::loadOnWorker(const QString& databasePath)
{
    // The path is captured by value because the task runs after this call returns. The connection
    // is opened, used and closed inside the task, so it never crosses threads; an exception from
    // the load travels through the future.
    return QtConcurrent::run(orvo::workerPool(), [databasePath] {
        const auto db = AppDatabase::open(databasePath);
        RecurringPageData data = load(*db);
        db->connection().close();
        return data;
    });
}

}  // namespace orvo
