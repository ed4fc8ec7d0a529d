// The assistant's answers to one typed line: titled groups of four kinds of
// answer (a found record, a calculation, an action, a sales answer). Values,
// handed from the worker to the UI thread.
#pragma once

#include "app/features/assistant/services/calculator_engine.h"
#include "app/features/assistant/services/navigation_action_provider.h"
#include "app/features/assistant/services/sales_query_provider.h"
#include "app/features/assistant/services/search_engine.h"

#include <QMetaType>
#include <QString>

#include <variant>
#include <vector>

namespace orvo {

struct ZibboSearchResult {
    SearchResult searchResult;
};
struct ZibboCalculationResult {
    CalculationResult calculation;
};
struct ZibboActionResult {
    ZibboAction action;
};
struct ZibboQueryResult {
    QueryResult queryResult;
};

using ZibboResult = std::variant<ZibboSearchResult, ZibboCalculationResult, ZibboActionResult, ZibboQueryResult>;

struct ZibboResultGroup {
    QString title;
    std::vector<ZibboResult> results;
};

struct ZibboResponse {
    std::vector<ZibboResultGroup> groups;
    int totalCount = 0;
    qint64 elapsedMilliseconds = 0;

    [[nodiscard]] static ZibboResponse empty() { return {}; }
    [[nodiscard]] bool isNotEmpty() const { return totalCount > 0; }
};

}  // namespace orvo

Q_DECLARE_METATYPE(orvo::ZibboResponse)
