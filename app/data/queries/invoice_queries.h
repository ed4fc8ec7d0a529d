// The invoice write transaction and the invoices-with-customer feed.
#pragma once

#include "base/sqlite/connection.h"
#include "app/data/tables/app_database_base.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/sales_tables.h"

#include <functional>
#include <utility>
#include <vector>

namespace orvo {

class InvoiceQueries {
public:
    using InvoiceWithCustomer = std::pair<db::Invoice, db::Contact>;

    explicit InvoiceQueries(db::AppDatabaseBase& db) : db_(db) {}

    // Stores the document and its lines (each given the new id) in one
    // transaction, a savepoint inside the caller's; answers the new id.
    qint64 addInvoice(const db::InvoicesCompanion& invoice, const std::vector<db::InvoiceLinesCompanion>& lines);

    // Every invoice joined to its customer; an invoice whose customer row is
    // missing is left out with a warning. Soft-deleted rows are kept.
    [[nodiscard]] std::vector<InvoiceWithCustomer> invoicesWithCustomer() const;
    // Emits the list now and again after every committed change of invoices or
    // contacts, until the subscription goes.
    [[nodiscard]] sql::ChangeSubscription watchInvoicesWithCustomer(
        std::function<void(const std::vector<InvoiceWithCustomer>&)> onList) const;

private:
    db::AppDatabaseBase& db_;
};

}  // namespace orvo
