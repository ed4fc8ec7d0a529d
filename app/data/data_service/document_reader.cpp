/*
 * Joins document, customer, line, delivery and product rows into Invoice models in memory. The
 * three invoice loaders differ in how they pick their rows and what they do on failure; each hands
 * its rows to build, which indexes them by key and runs them through the convert functions. The
 * payment reader stays outside that path and derives its entry from the document row alone.
 */
#include "app/data/data_service/document_reader.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/invoice_queries.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <stdexcept>

namespace orvo {

std::vector<Invoice> DocumentReader::build(const std::vector<std::pair<db::Invoice, db::Contact>>& documents,
                                           const std::vector<db::InvoiceLine>& lineRows,
                                           const std::vector<Product>& catalogue) const
{
    // Holds pointers into lineRows, so the rows must stay in place until the loop below has
    // converted them. Lines keep the order in which the query gave them.
    QHash<qint64, std::vector<const db::InvoiceLine*>> linesByInvoice;
    for (const auto& line : lineRows) linesByInvoice[line.invoiceId].push_back(&line);
    QHash<qint64, db::DeliveryOrder> deliveries;
    // Reads the live delivery rows of all documents, even when building one. If two rows name the
    // same invoice, the later one read replaces the earlier.
    for (auto& d : db_.deliveryOrders().select(QStringLiteral("WHERE deleted_at IS NULL"))) {
        deliveries.insert(d.invoiceId, std::move(d));
    }
    QHash<QString, const Product*> products;
    for (const auto& p : catalogue) products.insert(p.id, &p);

    std::vector<Invoice> result;
    result.reserve(documents.size());
    for (const auto& [row, contactRow] : documents) {
        std::vector<InvoiceLine> lines;
        // A document without lines gets an empty list from value() and is still returned.
        for (const db::InvoiceLine* line : linesByInvoice.value(row.id)) {
            lines.push_back(convert::invoiceLine(*line, products));
        }
        std::optional<DeliveryOrder> delivery;
        if (const auto it = deliveries.constFind(row.id); it != deliveries.cend()) {
            delivery = convert::deliveryOrder(*it);
        }
        result.push_back(convert::invoice(row, convert::contact(contactRow), std::move(lines), std::move(delivery)));
    }
    return result;
}

std::vector<Invoice> DocumentReader::loadInvoices(const std::vector<Product>& catalogue) const
{
    std::vector<std::pair<db::Invoice, db::Contact>> documents;
    try {
        documents = InvoiceQueries(db_).invoicesWithCustomer();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading invoices"), error);
        return {};
    }
    // Outside the try block, so an exception raised here reaches the caller.
    return build(documents, db_.invoiceLines().select(QStringLiteral("WHERE deleted_at IS NULL")), catalogue);
}

std::vector<Invoice> DocumentReader::loadInvoicesOfCustomer(const QString& contactId) const
{
    const auto contact = db_.contacts().findByKey(contactId);
    if (!contact) return {};
    std::vector<std::pair<db::Invoice, db::Contact>> documents;
    for (auto& row : db_.invoices().select(QStringLiteral("WHERE customer_id = ?"), {contactId})) {
        documents.emplace_back(std::move(row), *contact);
    }
    // Leaves before the line query and the loading of the catalogue, which would serve no
    // document.
    if (documents.empty()) return {};
    const auto lines = db_.invoiceLines().select(
        QStringLiteral("WHERE deleted_at IS NULL AND invoice_id IN (SELECT id FROM invoices WHERE customer_id = ?)"),
        {contactId});
    return build(documents, lines, ProductDataService(db_).loadProducts());
}

std::optional<Invoice> DocumentReader::loadInvoiceWithPayments(qint64 id) const
{
    try {
        const auto row = db_.invoices().findByKey(id);
        if (!row) return std::nullopt;
        const auto contact = db_.contacts().findByKey(row->customerId);
        if (!contact) return std::nullopt;
        const auto lines =
            db_.invoiceLines().select(QStringLiteral("WHERE invoice_id = ? AND deleted_at IS NULL"), {id});
        auto built = build({{*row, *contact}}, lines, ProductDataService(db_).loadProducts());
        // build returns one Invoice for each pair it is given, so with one pair front() is valid.
        return built.front();
    } catch (const std::exception&) {
        // A failed read gives the same answer as a missing document.
        return std::nullopt;
    }
}

// The entry is made up from the running total: with 150 paid in two parts of 100 and 50, it is one
// Payment of 150, numbered 1 and dated with the document's own date.
std::vector<Payment> DocumentReader::loadInvoicePayments(qint64 id) const
{
    const auto row = db_.invoices().findByKey(id);
    if (!row) throw std::runtime_error(QStringLiteral("Invoice %1 not found").arg(id).toStdString());
    if (row->amountPaid <= 0) return {};
    Payment p;
    p.id = 1;
    p.invoiceId = id;
    p.amount = row->amountPaid;
    p.date = convert::toQ(row->date);
    p.paymentMethod = row->paymentMethod.value_or(QStringLiteral("Unknown"));
    p.notes = QStringLiteral("Total payment amount");
    return {p};
}

}  // namespace orvo
