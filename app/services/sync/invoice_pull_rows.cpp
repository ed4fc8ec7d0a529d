/*
 * Builds the SQL texts for pulling invoices and their lines, and turns the rows read into local
 * values. Nothing is looked up by name at read time: the constructor fixes the local column order,
 * documentColumns() and lineSelect() fix the server's, and documentValues() and line() rely on
 * both. A change to one list therefore needs the same change in its partner. The set of columns
 * the server has, given at construction, decides which optional ones take part.
 */
#include "app/services/sync/invoice_pull_rows.h"

#include "app/services/sync/invoice_sync_columns.h"
#include "app/services/sync/sync_values.h"

namespace orvo {

namespace {

namespace ic = invoice_columns;

// Must equal the number of columns before the shared ones in documentColumns(); another column put
// there shifts every later position.
constexpr int kInvoiceShared = 5;
constexpr int kLineShared = 4;

// Dates are stored as whole seconds since the epoch, and a missing date as null.
sql::SqlValue stamp(const std::optional<QDateTime>& at)
{
    return at ? sql::SqlValue(qint64(at->toSecsSinceEpoch())) : sql::SqlValue();
}

sql::SqlValue text(const std::optional<QString>& value)
{
    return value ? sql::SqlValue(*value) : sql::SqlValue();
}

}  // namespace

InvoicePullRows::InvoicePullRows(const child_tables::ChildTable& lines, QSet<QString> have) : have_(std::move(have))
{
    // documentValues() returns its values in exactly this order, optional columns last, so the two
    // must change together.
    names_ = QStringList{QStringLiteral("customer_id"), QStringLiteral("warehouse_id"), QStringLiteral("original_invoice_id"),
                         QStringLiteral("confirmed_sales_order_id"), QStringLiteral("subscription_id"),
                         QStringLiteral("updated_at")};
    for (const auto& column : ic::invoiceColumns()) names_ << QString::fromLatin1(column.name);
    if (have_.contains(QStringLiteral("invoices.order_number"))) names_ << QStringLiteral("order_number");
    if (have_.contains(QStringLiteral("invoices.renewal_period"))) names_ << QStringLiteral("renewal_period");
    // There is one placeholder more than there are names, for remote_id: 10 names give 11.
    // is_pushed is the literal 1, as a row fresh from the server has nothing to send.
    insert_ = ("INSERT INTO invoices (" + names_.join(QStringLiteral(", ")) + ", remote_id, is_pushed) VALUES (" +
               QStringList(names_.size() + 1, QStringLiteral("?")).join(QStringLiteral(", ")) + ", 1)")
                  .toStdString();
    QStringList lineNames{QStringLiteral("product_id"), QStringLiteral("warehouse_id"), QStringLiteral("updated_at")};
    lineColumns_ = ic::lineColumns(have_);
    for (std::size_t i = 0; i < lineColumns_.size(); ++i) {
        lineNames << QString::fromLatin1(lineColumns_[i].name);
        // Remembers the position within the line columns only; line() adds the three values that
        // stand before them.
        if (std::string(lineColumns_[i].name) == "received_quantity") receivedAt_ = int(i);
    }
    lines_ = child_tables::pullStatements(lines, std::move(lineNames));
}

QString InvoicePullRows::documentColumns() const
{
    const bool subscription = have_.contains(QStringLiteral("invoices.subscription_id"));
    const bool number = have_.contains(QStringLiteral("invoices.order_number"));
    const bool renewal = have_.contains(QStringLiteral("invoices.renewal_period"));
    // A column the server lacks is selected as a typed null, so later positions do not move. With
    // 20 shared columns the change mark is at 25, the order number at 28, sync_edits at 29 and the
    // renewal period at 30.
    return QStringLiteral("id, customer_id::text, warehouse_id::text, original_invoice_id, updated_at, %1, sync_xid, "
                          "confirmed_sales_order_id, %2, %3, sync_edits::text, %4")
        .arg(ic::names(ic::invoiceColumns()).join(QStringLiteral(", ")),
             subscription ? QStringLiteral("subscription_id") : QStringLiteral("NULL::bigint"),
             number ? QStringLiteral("order_number") : QStringLiteral("NULL::text"),
             renewal ? QStringLiteral("renewal_period") : QStringLiteral("NULL::timestamptz"));
}

QString InvoicePullRows::lineSelect() const
{
    // One array parameter fetches the lines of many documents at once. invoice_id comes last so
    // that each line can be given back to its document.
    return QStringLiteral("SELECT id, product_id::text, warehouse_id::text, updated_at, %1, invoice_id FROM "
                          "public.invoice_lines WHERE invoice_id = ANY($1::bigint[]) ORDER BY id")
        .arg(ic::names(lineColumns_).join(QStringLiteral(", ")));
}

int InvoicePullRows::markColumn() const
{
    return kInvoiceShared + int(ic::invoiceColumns().size());
}

int InvoicePullRows::lineDocumentColumn() const
{
    return kLineShared + int(lineColumns_.size());
}

sql::Args InvoicePullRows::documentValues(const pqxx::row& r, const QString& customer, const std::optional<QString>& warehouse,
                                          const sql::SqlValue& original, const sql::SqlValue& confirmed,
                                          const sql::SqlValue& subscription, const std::optional<QDateTime>& updated) const
{
    // The references come from the caller and not from the row, so they must already be the values
    // to store locally.
    sql::Args values{sql::SqlValue(customer), text(warehouse), original, confirmed, subscription, stamp(updated)};
    // The extra place leaves room for the remote_id that the insert expects after these values.
    values.reserve(std::size_t(names_.size()) + 1);
    for (std::size_t i = 0; i < ic::invoiceColumns().size(); ++i)
        values.push_back(ic::toLocal(r[kInvoiceShared + int(i)], ic::invoiceColumns()[i]));
    // A server without the column keeps the number this device holds.
    const int number = markColumn() + 3;
    // A null on the server is stored as null. A missing column adds no value at all, just as
    // names_ then has no such name.
    if (have_.contains(QStringLiteral("invoices.order_number")))
        values.push_back(r[number].is_null() ? sql::SqlValue() : sql::SqlValue(QString::fromUtf8(r[number].c_str())));
    if (have_.contains(QStringLiteral("invoices.renewal_period")))
        values.push_back(stamp(sync_values::parseRemoteDate(sync_values::fromRemote(r[renewalColumn()]))));
    return values;
}

QSet<QString> InvoicePullRows::keptHere() const
{
    // The pulled null is then only a filler and must not replace the subscription this device
    // holds.
    if (have_.contains(QStringLiteral("invoices.subscription_id"))) return {};
    return {QStringLiteral("subscription_id")};
}

child_tables::PulledChild InvoicePullRows::line(const pqxx::row& l, const std::optional<QString>& product,
                                                const std::optional<QString>& warehouse, std::optional<qint64> received) const
{
    const auto updated = sync_values::parseRemoteDate(sync_values::fromRemote(l[3]));
    // keepsUnsent is set only when the caller passes a received quantity and the column takes
    // part, so the replacement below has a place to write to.
    child_tables::PulledChild child{l[0].as<long long>(), {text(product), text(warehouse), stamp(updated)},
                                    received.has_value() && hasReceived()};
    child.values.reserve(lineColumns_.size() + 5);
    // All values are first taken from the server. An unsent received quantity then replaces its
    // own: with receivedAt_ 2 that is values[5].
    for (std::size_t i = 0; i < lineColumns_.size(); ++i) child.values.push_back(ic::toLocal(l[kLineShared + int(i)], lineColumns_[i]));
    // The line's columns follow its product, warehouse and updated_at.
    if (child.keepsUnsent) child.values[3 + std::size_t(receivedAt_)] = sql::SqlValue(*received);
    return child;
}

}  // namespace orvo
