/*
 * Writes an invoice with its lines as one unit, and reads invoices paired with their customers.
 * The watcher reruns that same joined read whenever one of its two tables changes, so each
 * emission is a complete list rather than a difference.
 */
#include "app/data/queries/invoice_queries.h"

#include "app/core/app_logger.h"
#include "base/sqlite/transaction.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

namespace orvo {

qint64 InvoiceQueries::addInvoice(const db::InvoicesCompanion& invoice,
                                  const std::vector<db::InvoiceLinesCompanion>& lines)
{
    sql::Transaction tx(db_.connection());
    db::InvoicesCompanion head = invoice;
    // Any id the caller set is dropped so that the database assigns one; the lines' ids are
    // cleared for the same reason.
    head.id = sql::Value<qint64>::absent();
    const qint64 id = db_.invoices().insert(head);
    for (db::InvoiceLinesCompanion line : lines) {
        line.invoiceId = id;
        line.id = sql::Value<qint64>::absent();
        db_.invoiceLines().insert(line);
    }
    tx.commit();
    return id;
}

std::vector<InvoiceQueries::InvoiceWithCustomer> InvoiceQueries::invoicesWithCustomer() const
{
    std::vector<InvoiceWithCustomer> result;
    const auto rows = db_.connection().query(
        "SELECT invoices.*, contacts.id AS contact_present, contacts.* FROM invoices "
        "LEFT OUTER JOIN contacts ON contacts.id = invoices.customer_id");
    for (const auto& row : rows) {
        // Both tables have columns of the same names: read each by its position.
        sql::ResultRow invoiceRow;
        sql::ResultRow contactRow;
        int i = 0;
        // Columns before the contact_present marker belong to the invoice, those after it to the
        // contact. Keyed by name in a single row, the two id columns would collide.
        for (; i < row.size() && row.nameAt(i) != QLatin1String("contact_present"); ++i) {
            invoiceRow.insert(row.nameAt(i), row.valueAt(i));
        }
        // The marker is the joined contact's id, so NULL means that the outer join found no
        // customer.
        const bool hasContact = i < row.size() && !row.valueAt(i).isNull();
        for (++i; i < row.size(); ++i) contactRow.insert(row.nameAt(i), row.valueAt(i));
        db::Invoice invoice = db_.invoices().map(invoiceRow);
        if (!hasContact) {
            AppLogger::w(QStringLiteral("Invoice %1 has customer_id %2 but no associated contact found - skipping "
                                        "invoice")
                             .arg(invoice.id)
                             .arg(invoice.customerId));
            continue;
        }
        result.emplace_back(std::move(invoice), db_.contacts().map(contactRow));
    }
    return result;
}

sql::ChangeSubscription InvoiceQueries::watchInvoicesWithCustomer(
    std::function<void(const std::vector<InvoiceWithCustomer>&)> onList) const
{
    // The first list is delivered before this method returns, so the callback must be ready by
    // then.
    onList(invoicesWithCustomer());
    // Captures the database pointer instead of this, so the query object may go away while the
    // subscription lives; the database may not.
    return db_.connection().subscribe([db = &db_, onList](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("invoices")) || tables.contains(QStringLiteral("contacts"))) {
            onList(InvoiceQueries(*db).invoicesWithCustomer());
        }
    });
}

}  // namespace orvo
