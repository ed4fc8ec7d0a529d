// Finds live documents that have a customer: by number, customer name, order
// type, payment status, date and total. Amounts are shown in the document's
// own currency. Stateless; runs on the query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

namespace orvo {

class InvoiceSearchable : public KindSearchable {
public:
    InvoiceSearchable();

    [[nodiscard]] static QString orderTypeDisplay(const QString& orderType);
    [[nodiscard]] static QString iconForOrderType(const QString& orderType);
    [[nodiscard]] static QString paymentStatusDisplay(const QString& status);
};

}  // namespace orvo
