/*
 * Looks up one subscription, by its id or by customer and product, and copies the joined row into
 * a DocumentSubscription. forInvoice takes the search keys from an invoice and hands them to find,
 * which adds a condition to the shared select text and lets readOne step the statement once.
 * readOne addresses columns by position, so a change to the select list has to be made in both
 * places.
 */
#include "app/features/documents/services/document_subscription_reader.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"

namespace orvo {
namespace {

// A plan or student that cannot be joined reads as absent, as in the list of
// subscriptions with details; deleted subscriptions are part of that list.
constexpr const char* kSelect =
    "SELECT s.id, st.first_name, st.last_name, rp.period_value, rp.period_unit, rp.price_list"
    " FROM subscriptions s"
    " LEFT JOIN students st ON st.id = s.student_id"
    " LEFT JOIN recurring_prices rp ON rp.id = s.recurring_price_id";

std::optional<DocumentSubscription> readOne(sql::Statement& st)
{
    if (!st.step()) return std::nullopt;
    DocumentSubscription out;
    out.id = st.columnInt64(0);
    // One stored name is enough to count as a student: with only a last name, studentFirstName is
    // still assigned, so hasStudent() holds.
    if (!st.isNull(1) || !st.isNull(2)) {
        out.studentFirstName = st.columnText(1);
        out.studentLastName = st.columnText(2);
    }
    // The period value alone decides whether there is a plan; when it is null, the unit and price
    // list stay empty even if the join found a row.
    if (!st.isNull(3)) {
        out.periodValue = st.columnInt64(3);
        out.periodUnit = st.columnText(4);
        out.priceList = st.columnText(5);
    }
    return out;
}

}  // namespace

std::optional<DocumentSubscription> DocumentSubscriptionReader::find(AppDatabase& db, const QString& customerId,
                                                                     const QString& productId,
                                                                     std::optional<qint64> subscriptionId)
{
    try {
        if (subscriptionId) {
            auto st = db.connection().prepare(std::string(kSelect).append(" WHERE s.id = ?1"));
            st->bind(1, *subscriptionId);
            // An id that matches no row goes on to the second lookup, so the result may carry
            // another id than the one asked for.
            if (auto found = readOne(*st)) return found;
            AppLogger::w(QStringLiteral("Subscription %1 not found, falling back to customer/product lookup")
                             .arg(*subscriptionId));
        }
        // The id breaks ties between rows created at the same moment, so repeated calls pick the
        // same one.
        auto st = db.connection().prepare(std::string(kSelect).append(" WHERE s.customer_id = ?1 AND s.product_id = ?2"
                                                                      " ORDER BY s.created_at DESC, s.id DESC LIMIT 1"));
        st->bind(1, customerId);
        st->bind(2, productId);
        return readOne(*st);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting subscription for invoice"), error);
        return std::nullopt;
    }
}

std::optional<DocumentSubscription> DocumentSubscriptionReader::forInvoice(AppDatabase& db, const Invoice& invoice)
{
    if (!invoice.subscriptionId && invoice.lines.empty()) return std::nullopt;
    // Checked even when a subscription id is present, so such a document does not reach the lookup
    // by id either.
    if (!invoice.customer.id || invoice.customer.id->isEmpty()) return std::nullopt;
    const QString productId = invoice.lines.empty() ? QString() : invoice.lines.front().product.id;
    return find(db, *invoice.customer.id, productId, invoice.subscriptionId);
}

}  // namespace orvo
