/*
 * Works out what is left to pay on an order from its total, its paid amount and the credit its
 * returns give. The stillOwed overloads end in the one that takes three numbers, which holds the
 * rounding rule; the others differ in where the credit comes from, a query for one order or the
 * map from creditsByOriginal. Both queries share one sum and one filter, so a list and a single
 * order count the same returns.
 */
#include "app/features/documents/services/order_balance.h"

#include "app/data/app_database.h"
#include "base/sqlite/connection.h"

#include <algorithm>

namespace orvo {

namespace {

constexpr double kOwedCent = 0.01;

// A return's credit: what of its total it did not hand back in cash. Only
// returns and credit notes take off their original; a cancelled one none.
constexpr const char* kCredit = "COALESCE(SUM(MAX(total - amount_paid, 0)), 0.0)";
// The escaped underscore is matched literally; unescaped it would stand for any character. LIKE
// ignores ASCII letter case in SQLite by default, so the last condition also drops types ending in
// upper-case CANCELLED. The trailing space lets callers append their own clause.
constexpr const char* kReturnsWhere =
    " FROM invoices WHERE original_invoice_id IS NOT NULL AND deleted_at IS NULL "
    "AND (order_type IN ('salesReturn', 'purchaseReturn', 'creditNote') "
    "OR order_type LIKE 'salesReturn\\_%' ESCAPE '\\' OR order_type LIKE 'purchaseReturn\\_%' ESCAPE '\\' "
    "OR order_type LIKE 'creditNote\\_%' ESCAPE '\\') "
    "AND order_type NOT LIKE '%cancelled%' ";

double storedAmount(const sql::SqlValue& v)
{
    if (v.isNull()) return 0.0;
    return v.type() == sql::SqlValue::Type::integer ? double(v.integer()) : v.real();
}

}  // namespace

double OrderBalance::stillOwed(double total, double amountPaid, double credited)
{
    // A negative credit counts as zero, so it cannot raise the debt. With total 100, paid 30 and
    // credited 50, 20 is owed; credited 80 gives -10, which reads as 0.
    const double owed = total - amountPaid - std::max(0.0, credited);
    return owed <= kOwedCent ? 0.0 : owed;
}

double OrderBalance::stillOwed(const Invoice& order, const CreditByOriginal& credits)
{
    return stillOwed(order.total, order.amountPaid, order.id ? credits.value(*order.id) : 0.0);
}

double OrderBalance::creditedByReturns(AppDatabase& db, qint64 originalId)
{
    const auto value = db.connection().queryValue(
        std::string("SELECT ") + kCredit + kReturnsWhere + "AND original_invoice_id = ?", {originalId});
    return value ? storedAmount(*value) : 0.0;
}

double OrderBalance::stillOwed(AppDatabase& db, const Invoice& order)
{
    return stillOwed(order.total, order.amountPaid, order.id ? creditedByReturns(db, *order.id) : 0.0);
}

OrderBalance::CreditByOriginal OrderBalance::creditsByOriginal(AppDatabase& db)
{
    CreditByOriginal credits;
    const auto rows = db.connection().query(std::string("SELECT original_invoice_id, ") + kCredit + kReturnsWhere +
                                            "GROUP BY original_invoice_id");
    for (const auto& row : rows) credits.insert(row.valueAt(0).integer(), storedAmount(row.valueAt(1)));
    return credits;
}

bool OrderBalance::settledByReturns(const Invoice& order, double owed)
{
    // The last test asks that payments alone leave a gap: total 100, paid 40 and credit 60 is
    // settled by returns, while total 100 and paid 100 is not.
    return owed <= 0.0 && order.paymentStatus != PaymentStatus::paid && order.total - order.amountPaid > kOwedCent;
}

}  // namespace orvo
