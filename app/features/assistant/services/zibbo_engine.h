// Answers one typed line: classifies it, hands it to the calculator, the
// sales questions or the actions, and runs the record search. process() runs
// on a worker inside the caller's read transaction; the engine is filled on
// the UI thread at start-up and only read afterwards, so queries may overlap.
#pragma once

#include "app/features/assistant/services/zibbo_response.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvo {

class ZibboEngine {
public:
    void registerSearchable(std::shared_ptr<const Searchable> adapter) { searchEngine_.registerSearchable(std::move(adapter)); }
    void addActionProvider(std::shared_ptr<const ActionProvider> provider) { actionProviders_.push_back(std::move(provider)); }
    void addQueryProvider(std::shared_ptr<const QueryProvider> provider) { queryProviders_.push_back(std::move(provider)); }

    [[nodiscard]] const SearchEngine& searchEngine() const { return searchEngine_; }

    // Throws when a read fails or a record kind has no adapter: no partial answer.
    [[nodiscard]] ZibboResponse process(const QString& query, const SearchContext& context) const;

    // The action whose keywords hold the lower-cased route as a whole element.
    [[nodiscard]] std::optional<ZibboAction> findNavigationAction(const QString& route) const;
    // Every provider's match, best first.
    [[nodiscard]] std::vector<ZibboActionMatch> findMatchingActions(const QString& query) const;

private:
    [[nodiscard]] std::optional<QueryResult> processNaturalLanguageQuery(const QString& query,
                                                                         const SearchContext& context) const;
    void addSearchGroups(const QString& query, const SearchContext& context, std::vector<ZibboResultGroup>& groups) const;
    void addSearchAndActionGroups(const QString& query, const SearchContext& context,
                                  std::vector<ZibboResultGroup>& groups) const;

    SearchEngine searchEngine_;
    std::vector<std::shared_ptr<const ActionProvider>> actionProviders_;
    std::vector<std::shared_ptr<const QueryProvider>> queryProviders_;
};

}  // namespace orvo
