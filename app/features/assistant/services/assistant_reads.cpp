#include "app/features/assistant/services/assistant_reads.h"

#include "app/data/app_database.h"
#include "app/data/queries/stock_queries.h"
#include "base/sqlite/statement.h"

#include <QByteArray>
#include <QHash>

#include <sqlite3.h>

#include <limits>

namespace orvo {

namespace {

std::optional<QString> optionalText(const sql::Statement& st, int i)
{
    return st.isNull(i) ? std::nullopt : std::optional<QString>(st.columnText(i));
}

// A text column's bytes as they lie in the statement, valid until its next step.
QByteArray rawText(const sql::Statement& st, int i)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), i));
    return QByteArray::fromRawData(bytes ? bytes : "", sqlite3_column_bytes(st.handle(), i));
}

// Texts many rows repeat (an order type, a status, a customer's id and name)
// decoded once per read and shared, instead of one copy per row.
class TextPool {
public:
    QString text(const sql::Statement& st, int i)
    {
        const QByteArray key = rawText(st, i);
        auto it = pool_.constFind(key);
        if (it == pool_.constEnd()) it = pool_.insert(QByteArray(key.constData(), key.size()), QString::fromUtf8(key));
        return *it;
    }

private:
    QHash<QByteArray, QString> pool_;
};

}  // namespace

std::vector<AssistantDocument> AssistantReads::documents() const
{
    std::vector<AssistantDocument> rows;
    eachDocument([&rows](const AssistantDocument& d) { rows.push_back(d); });
    return rows;
}

void AssistantReads::eachDocument(const std::function<void(const AssistantDocument&)>& visit) const
{
    // The customers are read once into a map and each document finds its own
    // there: the same rows, in the same order, as joining the two tables, at
    // a fraction of the cost of two index searches per document. A document
    // whose customer is missing (or who has none) is left out, as a join does.
    struct Customer {
        QString id;
        QString name;
    };
    QHash<QByteArray, Customer> customers;
    {
        auto st = db_.connection().prepare("SELECT id, name FROM contacts WHERE id IS NOT NULL");
        while (st->step()) {
            const QByteArray id = rawText(*st, 0);
            customers.insert(QByteArray(id.constData(), id.size()), {QString::fromUtf8(id), st->columnText(1)});
        }
    }
    auto st = db_.connection().prepare(
        "SELECT id, date, total, amount_paid, order_type, payment_status, payment_method, "
        "historical_main_currency, historical_exchange_rate, deleted_at IS NOT NULL, customer_id, order_number "
        // A stock adjustment is the warehouse's own record, not anybody's order.
        "FROM invoices WHERE customer_id IS NOT NULL AND order_type IS NOT 'stockAdjustment' ORDER BY id");
    // One row object, refilled: a search keeps only the few documents it matches.
    AssistantDocument d;
    TextPool pool;
    while (st->step()) {
        const auto customer = customers.constFind(rawText(*st, 10));
        if (customer == customers.constEnd()) continue;
        d.id = st->columnInt64(0);
        d.date = st->requiredSeconds(1, "date");
        d.total = st->columnDouble(2);
        d.amountPaid = st->columnDouble(3);
        d.orderType = pool.text(*st, 4);
        d.paymentStatus = pool.text(*st, 5);
        d.paymentMethod = st->isNull(6) ? std::nullopt : std::optional<QString>(pool.text(*st, 6));
        d.currency = pool.text(*st, 7);
        d.rate = st->columnDouble(8);
        d.deleted = st->columnInt64(9) != 0;
        d.customerId = customer->id;
        d.customerName = customer->name;
        d.orderNumber = st->isNull(11) ? QString() : st->columnText(11);
        visit(d);
    }
}

std::optional<AssistantDocument> AssistantReads::document(qint64 id) const
{
    auto st = db_.connection().prepare(
        "SELECT i.id, i.date, i.total, i.amount_paid, i.order_type, i.payment_status, i.payment_method, "
        "i.historical_main_currency, i.historical_exchange_rate, i.deleted_at IS NOT NULL, c.id, c.name, "
        "i.order_number FROM invoices i JOIN contacts c ON c.id = i.customer_id WHERE i.id = ?");
    st->bind(1, id);
    std::optional<AssistantDocument> found;
    if (st->step()) {
        AssistantDocument d;
        d.id = st->columnInt64(0);
        d.date = st->requiredSeconds(1, "date");
        d.total = st->columnDouble(2);
        d.amountPaid = st->columnDouble(3);
        d.orderType = st->columnText(4);
        d.paymentStatus = st->columnText(5);
        d.paymentMethod = optionalText(*st, 6);
        d.currency = st->columnText(7);
        d.rate = st->columnDouble(8);
        d.deleted = st->columnInt64(9) != 0;
        d.customerId = st->columnText(10);
        d.customerName = st->columnText(11);
        d.orderNumber = st->isNull(12) ? QString() : st->columnText(12);
        found = std::move(d);
    }
    st->reset();
    return found;
}

std::vector<AssistantReads::SaleTotal> AssistantReads::saleTotals(
    std::optional<std::pair<qint64, qint64>> secondsRange) const
{
    // Only the clock's bounds are bound; the order types are the code's own.
    auto st = db_.connection().prepare(
        "SELECT i.total, i.historical_main_currency, i.historical_exchange_rate, i.id FROM invoices i "
        "JOIN contacts c ON c.id = i.customer_id WHERE i.deleted_at IS NULL "
        "AND i.order_type IN ('posOrder', 'salesOrder') AND i.date BETWEEN ? AND ?");
    st->bind(1, secondsRange ? secondsRange->first : std::numeric_limits<qint64>::min());
    st->bind(2, secondsRange ? secondsRange->second : std::numeric_limits<qint64>::max());
    std::vector<SaleTotal> rows;
    TextPool pool;
    while (st->step()) rows.push_back({st->columnDouble(0), pool.text(*st, 1), st->columnDouble(2), st->columnInt64(3)});
    st->reset();
    return rows;
}

std::vector<AssistantProduct> AssistantReads::products() const
{
    auto st = db_.connection().prepare(
        "SELECT id, name, barcode, category_name, subcategory_name, price, display_stock_qty, is_active, is_recurring "
        "FROM products WHERE deleted_at IS NULL");
    std::vector<AssistantProduct> rows;
    TextPool categories;
    while (st->step()) {
        AssistantProduct p;
        p.id = st->columnText(0);
        p.name = st->columnText(1);
        p.barcode = optionalText(*st, 2);
        if (!st->isNull(3)) p.categoryName = categories.text(*st, 3);
        if (!st->isNull(4)) p.subcategoryName = categories.text(*st, 4);
        p.price = st->columnDouble(5);
        p.displayStockQty = st->columnInt64(6);
        p.isActive = st->columnInt64(7) != 0;
        p.isRecurring = st->columnInt64(8) != 0;
        rows.push_back(std::move(p));
    }
    // The stock on hand is the warehouses' counted figure, as everywhere else;
    // the product's own column only stands in where no warehouse counts it.
    const QHash<QString, qint64> counted = StockQueries(db_).productsWithAggregateStock();
    for (AssistantProduct& p : rows) p.displayStockQty = counted.value(p.id, p.displayStockQty);
    return rows;
}

std::vector<AssistantContact> AssistantReads::contacts() const
{
    auto st = db_.connection().prepare(
        "SELECT id, name, phone_number, email, address, is_customer, is_vendor FROM contacts WHERE deleted_at IS NULL");
    std::vector<AssistantContact> rows;
    while (st->step()) {
        rows.push_back({st->columnText(0), st->columnText(1), optionalText(*st, 2), optionalText(*st, 3),
                        optionalText(*st, 4), st->columnInt64(5) != 0, st->columnInt64(6) != 0});
    }
    return rows;
}

std::vector<AssistantStudent> AssistantReads::activeStudents() const
{
    auto st = db_.connection().prepare(
        "SELECT id, student_id, first_name, last_name, date_of_birth, parent_name, parent_phone, enrollment_date, "
        "class_group_id FROM students WHERE deleted_at IS NULL AND status = 'active'");
    std::vector<AssistantStudent> rows;
    while (st->step()) {
        AssistantStudent s;
        s.id = st->columnInt64(0);
        s.studentId = optionalText(*st, 1);
        s.firstName = st->columnText(2);
        s.lastName = st->columnText(3);
        s.dateOfBirth = st->requiredSeconds(4, "date_of_birth");
        s.parentName = st->columnText(5);
        s.parentPhone = st->columnText(6);
        s.enrollmentDate = st->requiredSeconds(7, "enrollment_date");
        if (!st->isNull(8)) s.classGroupId = st->columnInt64(8);
        rows.push_back(std::move(s));
    }
    return rows;
}

}  // namespace orvo
