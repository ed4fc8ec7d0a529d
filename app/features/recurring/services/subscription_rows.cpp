/*
 * Builds the select that puts a subscription beside its customer, product and student, and turns
 * each result row back into models. The select lays the four tables out as consecutive blocks of
 * columns, and the joined column functions work out where each block begins from the same table
 * descriptions. details reads each block from its start, so the order of blocks in the select and
 * in those functions has to change together.
 */
#include "app/features/recurring/services/subscription_rows.h"

#include "app/data/data_service/model_conversions.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/school_tables.h"

namespace orvo::subscription_rows {

namespace {

// readRow finds columns by position from a starting index, so the list has to keep the order of
// info.columns.
std::string columnsOf(const sql::TableInfo& info, const char* alias)
{
    std::string out;
    for (const auto& column : info.columns) {
        if (!out.empty()) out += ", ";
        out += std::string(alias) + "." + column.name;
    }
    return out;
}

int countOf(const sql::TableInfo& info) { return int(info.columns.size()); }

// The offset is looked up for the value's own moment, not for today, so summer and winter values
// each get theirs. With an offset of 7200 seconds, ms = 0 comes back as 02:00 on 1 January 1970,
// still the same instant.
QDateTime inZone(const sql::DateTime& value, const QTimeZone& zone)
{
    const qint64 ms = value.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC,
                                          zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)));
}

std::optional<QDateTime> optionalTime(const std::optional<sql::DateTime>& value, const QTimeZone& zone)
{
    if (!value) return std::nullopt;
    return inZone(*value, zone);
}

// The data service's contact conversion, with its moments read in the read's zone.
Contact contactOf(const db::Contact& row, const QTimeZone& zone)
{
    Contact c;
    c.id = row.id;
    c.remoteId = row.remoteId;
    c.name = row.name;
    c.username = row.username;
    c.phoneNumber = row.phoneNumber;
    c.address = row.address;
    c.type = row.type;
    c.businessType = row.businessType;
    c.email = row.email;
    c.company = row.company;
    c.position = row.position;
    c.image = row.avatar;
    c.groupId = row.groupId;
    c.createdAt = inZone(row.createdAt, zone);
    c.updatedAt = inZone(row.updatedAt, zone);
    c.deletedAt = optionalTime(row.deletedAt, zone);
    c.isPushed = row.isPushed;
    c.isCustomer = row.isCustomer;
    c.isVendor = row.isVendor;
    return c;
}

Student studentOf(const db::Student& row, const QTimeZone& zone)
{
    Student s;
    s.id = row.id;
    s.remoteId = row.remoteId;
    // A missing and an empty student number are treated alike: row 42 then shows as STU-42.
    s.studentId = row.studentId && !row.studentId->isEmpty() ? *row.studentId
                                                             : QStringLiteral("STU-%1").arg(row.id);
    s.firstName = row.firstName;
    s.lastName = row.lastName;
    s.parentContactId = row.parentContactId;
    s.deletedAt = optionalTime(row.deletedAt, zone);
    return s;
}

}  // namespace

std::string subscriptionColumns() { return columnsOf(db::SubscriptionsTable::info(), "s"); }

std::string joinedSelect()
{
    // The deleted_at tests sit in the ON clauses. In a WHERE clause they would drop the whole
    // subscription when its customer or product is deleted, instead of leaving that block NULL.
    return "SELECT " + subscriptionColumns() + ", " + columnsOf(db::ContactsTable::info(), "c") + ", " +
           columnsOf(db::ProductsTable::info(), "p") + ", " + columnsOf(db::StudentsTable::info(), "st") +
           " FROM subscriptions s"
           " LEFT JOIN contacts c ON c.id = s.customer_id AND c.deleted_at IS NULL"
           " LEFT JOIN products p ON p.id = s.product_id AND p.deleted_at IS NULL"
           " LEFT JOIN students st ON st.id = s.student_id";
}

int joinedCustomerColumn() { return countOf(db::SubscriptionsTable::info()); }
// Each start is the previous start plus that table's width: if subscriptions had 20 columns and
// contacts 18, products would begin at 38.
int joinedProductColumn() { return joinedCustomerColumn() + countOf(db::ContactsTable::info()); }
int joinedStudentColumn() { return joinedProductColumn() + countOf(db::ProductsTable::info()); }

// With first at 0 this reads both the plain select and the joined one, because the subscription
// block leads in each.
Subscription subscription(const sql::Statement& st, const QTimeZone& zone, int first)
{
    const db::Subscription row = db::SubscriptionsTable::readRow(st, first);
    Subscription s;
    s.id = row.id;
    s.remoteId = row.remoteId;
    s.customerId = row.customerId;
    s.productId = row.productId;
    s.recurringPriceId = row.recurringPriceId;
    s.studentId = row.studentId;
    s.startDate = inZone(row.startDate, zone);
    s.endDate = optionalTime(row.endDate, zone);
    s.isActive = row.isActive;
    s.pausedAt = optionalTime(row.pausedAt, zone);
    s.cancelledAt = optionalTime(row.cancelledAt, zone);
    s.lastInvoiceDate = optionalTime(row.lastInvoiceDate, zone);
    s.nextInvoiceDate = optionalTime(row.nextInvoiceDate, zone);
    s.quantity = row.quantity;
    s.notes = row.notes;
    s.sessionLimitOverride = row.sessionLimitOverride;
    s.createdAt = inZone(row.createdAt, zone);
    s.updatedAt = inZone(row.updatedAt, zone);
    s.deletedAt = optionalTime(row.deletedAt, zone);
    return s;
}

SubscriptionWithDetails details(const sql::Statement& st, const QTimeZone& zone)
{
    SubscriptionWithDetails d;
    d.subscription = subscription(st, zone);
    const int c = joinedCustomerColumn();
    const int p = joinedProductColumn();
    const int s = joinedStudentColumn();
    // A NULL in the first column of a block is taken to mean that the join found nothing, so that
    // column must be one that a real row always fills. The student has no placeholder and stays
    // empty.
    d.customer = st.isNull(c) ? customerPlaceholder(d.subscription.customerId)
                              : contactOf(db::ContactsTable::readRow(st, c), zone);
    d.product = st.isNull(p) ? productPlaceholder(d.subscription.productId)
                             : convert::product(db::ProductsTable::readRow(st, p), {});
    if (!st.isNull(s)) d.student = studentOf(db::StudentsTable::readRow(st, s), zone);
    return d;
}

// The placeholder keeps the subscription's customer id, so a lookup by customer still matches when
// the contact is gone.
Contact customerPlaceholder(const QString& id)
{
    Contact c;
    c.id = id;
    c.name = QStringLiteral("Unknown Customer");
    c.type = QStringLiteral("individual");
    return c;
}

Product productPlaceholder(const QString& id)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Unknown Product");
    return p;
}

}  // namespace orvo::subscription_rows
