// Finds active students by name, school code, parent name and parent phone;
// offered only while the nursery module is on. Stateless; runs on the
// query's worker connection.
#pragma once

#include "app/features/assistant/services/search_engine.h"

#include <QDate>

namespace orvo {

class StudentSearchable : public Searchable {
public:
    [[nodiscard]] QString entityType() const override { return QStringLiteral("student"); }
    [[nodiscard]] QString entityTypeDisplayName() const override { return QStringLiteral("Students"); }
    [[nodiscard]] QString entityIcon() const override { return QStringLiteral("school"); }
    [[nodiscard]] int searchPriority() const override { return 40; }
    [[nodiscard]] bool isAvailable(const SearchContext& context) const override { return context.nurseryEnabled; }
    [[nodiscard]] std::vector<SearchResult> search(const QString& query, int limit,
                                                   const SearchContext& context) const override;

    // Whole years from the birth date to `today`.
    [[nodiscard]] static int calculateAge(const QDate& birth, const QDate& today);
};

}  // namespace orvo
