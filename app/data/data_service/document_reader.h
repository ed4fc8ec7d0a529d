// Reads stored documents back as Invoice models: every reader goes through
// the same row-to-model conversion, so a document reads the same wherever it
// is listed. Stateless over the database it is given.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/models/invoice.h"
#include "app/models/payment.h"
#include "app/models/product.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class DocumentReader {
public:
    explicit DocumentReader(AppDatabase& db) : db_(db) {}

    // Every document whose customer exists, with lines resolved against
    // `catalogue` and the live delivery details of delivery orders. Three
    // queries in all. A failing document query is logged and gives none.
    [[nodiscard]] std::vector<Invoice> loadInvoices(const std::vector<Product>& catalogue) const;
    // The documents of one customer (none for an unknown contact).
    [[nodiscard]] std::vector<Invoice> loadInvoicesOfCustomer(const QString& contactId) const;
    // One document; none when it, or its customer, is missing.
    [[nodiscard]] std::optional<Invoice> loadInvoiceWithPayments(qint64 id) const;
    // The accumulated payment as one entry, none when nothing is paid.
    // Throws when the document does not exist.
    [[nodiscard]] std::vector<Payment> loadInvoicePayments(qint64 id) const;

private:
    [[nodiscard]] std::vector<Invoice> build(const std::vector<std::pair<db::Invoice, db::Contact>>& documents,
                                             const std::vector<db::InvoiceLine>& lineRows,
                                             const std::vector<Product>& catalogue) const;

    AppDatabase& db_;
};

}  // namespace orvo
