// What the details page of one stored document is opened with, and the
// maker of that page a document list or panel is handed: the page is the
// documents feature's, so a list of another feature reaches it through this
// port, bound in the composition root. UI thread.
#pragma once

#include "app/models/invoice.h"

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvo {

class AppDatabase;

struct InvoiceDetailsOptions {
    Invoice invoice;
    // Takes an open quotation into the till; without it the page offers no
    // "Edit Quotation" (a purchase or a table's order is never one).
    std::function<void(const Invoice&)> onEditQuotation;
    std::optional<std::vector<Invoice>> invoices;
    std::optional<int> initialIndex;
    bool isEmbedded = false;
    std::function<void()> onClose;
    std::function<void(const Invoice&)> onInvoiceChanged;
};

// Makes the details page over `db` as a child of `parent`.
using MakeDocumentDetails = QWidget*(AppDatabase& db, InvoiceDetailsOptions options, QWidget* parent);

}  // namespace orvo
