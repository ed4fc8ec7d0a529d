// Finds live products by name, barcode and category. Stateless; runs on the
// query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

namespace orvo {

class ProductSearchable : public Searchable {
public:
    [[nodiscard]] QString entityType() const override { return QStringLiteral("product"); }
    [[nodiscard]] QString entityTypeDisplayName() const override { return QStringLiteral("Products"); }
    [[nodiscard]] QString entityIcon() const override { return QStringLiteral("inventory_2"); }
    [[nodiscard]] int searchPriority() const override { return 10; }
    [[nodiscard]] std::vector<SearchResult> search(const QString& query, int limit,
                                                   const SearchContext& context) const override;
};

}  // namespace orvo
