/*
 * Makes the details page in two ways. The page registry's factory loads the document by its id and
 * leaves the page without a list, while the direct function takes options the caller has filled
 * in.
 */
#include "app/features/documents/documents_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service/document_reader.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerDocumentPages(const DocumentPorts& ports)
{
    PageRegistry::registerPage(routes::invoiceDetails, [ports](const routes::InvoiceDetailsArgs& arguments) -> QWidget* {
        const qint64 id = arguments.invoiceId;
        // No page is made for an id of zero or less, nor below when the reader finds no document.
        if (id <= 0) return nullptr;
        AppDatabase& db = ports.database();
        auto invoice = DocumentReader(db).loadInvoiceWithPayments(id);
        if (!invoice) return nullptr;
        InvoiceDetailsOptions options;
        options.invoice = std::move(*invoice);
        options.onEditQuotation = ports.editQuotation.function();
        return new InvoiceDetailsPage(db, std::move(options));
    });
}

QWidget* makeDocumentDetailsPage(AppDatabase& db, InvoiceDetailsOptions options, QWidget* parent)
{
    return new InvoiceDetailsPage(db, std::move(options), parent);
}

}  // namespace orvo
