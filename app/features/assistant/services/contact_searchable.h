// Finds live contacts by name, phone (blanks, hyphens and parentheses
// ignored), e-mail and address. Stateless; runs on the query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

namespace orvo {

class ContactSearchable : public Searchable {
public:
    [[nodiscard]] QString entityType() const override { return QStringLiteral("contact"); }
    [[nodiscard]] QString entityTypeDisplayName() const override { return QStringLiteral("Contacts"); }
    [[nodiscard]] QString entityIcon() const override { return QStringLiteral("people"); }
    [[nodiscard]] int searchPriority() const override { return 20; }
    [[nodiscard]] std::vector<SearchResult> search(const QString& query, int limit,
                                                   const SearchContext& context) const override;
};

}  // namespace orvo
