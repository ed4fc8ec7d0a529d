// Finds live documents that have a customer: by number, customer name, order
// type, payment status, date and total. Amounts are shown in the document's
// own currency. Stateless; runs on the query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

namespace orvo {

class InvoiceSearchable : public Searchable {
public:
    [[nodiscard]] QString entityType() const override { return QStringLiteral("invoice"); }
    [[nodiscard]] QString entityTypeDisplayName() const override { return QStringLiteral("Orders"); }
    [[nodiscard]] QString entityIcon() const override { return QStringLiteral("receipt_long"); }
    [[nodiscard]] int searchPriority() const override { return 30; }
    [[nodiscard]] bool readsBeside() const override { return true; }
    [[nodiscard]] std::vector<SearchResult> search(const QString& query, int limit,
                                                   const SearchContext& context) const override;

    [[nodiscard]] static QString orderTypeDisplay(const QString& orderType);
    [[nodiscard]] static QString iconForOrderType(const QString& orderType);
    [[nodiscard]] static QString paymentStatusDisplay(const QString& status);
};

}  // namespace orvo
