/*
 * Turns one typed line into titled groups of results. The parser sorts the line into a type, and
 * that type decides which sources are asked: the action providers, the question providers, the
 * calculator or the record search. Groups are shown in the order they are appended, so the order
 * of calls in each branch is the order of the answer. The methods change no member, and an
 * exception from a source passes through to the caller.
 */
#include "app/features/assistant/services/zibbo_engine.h"

#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/query_parser.h"

#include <QElapsedTimer>

#include <algorithm>
#include <stdexcept>

namespace orvo {

namespace {

// Takes matches already sorted best first. Only the actions are copied, without their scores, so
// their order is all that remains of the ranking. Callers check for an empty list first, since it
// would give a heading with nothing under it.
ZibboResultGroup actionGroup(const QString& title, const std::vector<ZibboActionMatch>& matches, std::size_t limit,
                             bool arabic)
{
    ZibboResultGroup group{assistant::groupTitle(title, arabic), {}};
    for (std::size_t i = 0; i < matches.size() && i < limit; ++i) {
        group.results.emplace_back(ZibboActionResult{assistant::shownAction(matches[i].action, arabic)});
    }
    return group;
}

}  // namespace

ZibboResponse ZibboEngine::process(const QString& query, const SearchContext& context) const
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    const QString q = query.trimmed();
    if (q.isEmpty()) return ZibboResponse::empty();

    const ParsedQuery parsed = QueryParser::parse(q);
    std::vector<ZibboResultGroup> groups;
    switch (parsed.type) {
    case ZibboQueryType::navigation:
        // Opens a page by keyword alone and searches no records; an unknown route leaves the
        // response without groups.
        if (const auto action = findNavigationAction(parsed.values.value(QStringLiteral("route")).toString())) {
            groups.push_back({assistant::groupTitle(QStringLiteral("Navigate"), context.arabic),
                              {ZibboActionResult{assistant::shownAction(*action, context.arabic)}}});
        }
        break;
    case ZibboQueryType::action:
        if (const auto matches = findMatchingActions(q); !matches.empty()) {
            // The limit is the full count, so a line read as an action lists every match, where an
            // ordinary search shows three.
            groups.push_back(actionGroup(QStringLiteral("Actions"), matches, matches.size(), context.arabic));
        }
        addSearchGroups(q, context, groups);
        break;
    case ZibboQueryType::naturalLanguage:
        // Without a confident answer the line still gets its records and actions below.
        if (auto answer = processNaturalLanguageQuery(q, context)) {
            groups.push_back({assistant::groupTitle(QStringLiteral("Answer"), context.arabic),
                              {ZibboQueryResult{std::move(*answer)}}});
        }
        // "sales" is a question word, and also the orders page's keyword.
        addSearchAndActionGroups(q, context, groups);
        break;
    case ZibboQueryType::calculation:
        if (auto answer = CalculatorEngine(context.money.exchangeRate, context.arabic).calculate(q)) {
            groups.push_back({assistant::groupTitle(QStringLiteral("Calculation"), context.arabic),
                              {ZibboCalculationResult{std::move(*answer)}}});
        }
        addSearchGroups(q, context, groups);
        break;
    case ZibboQueryType::search:
        addSearchAndActionGroups(q, context, groups);
        break;
    }

    ZibboResponse response;
    // Counted before the groups are moved into the response, which leaves the local list unusable.
    for (const auto& group : groups) response.totalCount += int(group.results.size());
    response.groups = std::move(groups);
    response.elapsedMilliseconds = stopwatch.elapsed();
    return response;
}

std::optional<ZibboAction> ZibboEngine::findNavigationAction(const QString& route) const
{
    const QString key = route.toLower();
    for (const auto& provider : actionProviders_) {
        for (const ZibboAction& action : provider->actions()) {
            // Matches a whole keyword, not a part of one. Keywords are in lower case, hence the
            // lowered route; the first action in provider order wins.
            if (action.keywords.contains(key)) return action;
        }
    }
    return std::nullopt;
}

std::vector<ZibboActionMatch> ZibboEngine::findMatchingActions(const QString& query) const
{
    std::vector<ZibboActionMatch> matches;
    for (const auto& provider : actionProviders_) {
        if (auto match = provider->matchQuery(query)) matches.push_back(std::move(*match));
    }
    // Each provider gives at most one match; the stable sort leaves equal scores in provider
    // order.
    std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    return matches;
}

std::optional<QueryResult> ZibboEngine::processNaturalLanguageQuery(const QString& query, const SearchContext& context) const
{
    const QueryProvider* best = nullptr;
    double bestConfidence = 0;
    for (const auto& provider : queryProviders_) {
        const double confidence = provider->getConfidence(query);
        // Strictly greater, so on a tie the earlier provider stays.
        if (confidence > 0.3 && confidence > bestConfidence) {
            best = provider.get();
            bestConfidence = confidence;
        }
    }
    // The winner must be above 0.5: a confidence of exactly 0.5 is turned down, 0.8 is accepted.
    // Even then the provider may return no answer.
    if (!best || bestConfidence <= 0.5) return std::nullopt;
    return best->executeQuery(query, context);
}

// The records, then the actions, except where the line is a page's own name
// ("pos", "sales"): then that page leads, so Enter opens it and not a
// record that only mentions the word (a "POS Order").
void ZibboEngine::addSearchAndActionGroups(const QString& query, const SearchContext& context,
                                           std::vector<ZibboResultGroup>& groups) const
{
    const auto matches = findMatchingActions(query);
    // Only the best-scored match is looked at; a page named by the line but ranked lower does not
    // lead.
    const bool leads = !matches.empty() && matches.front().namesAction;
    if (leads) groups.push_back(actionGroup(QStringLiteral("Actions"), matches, 3, context.arabic));
    addSearchGroups(query, context, groups);
    if (!leads && !matches.empty()) groups.push_back(actionGroup(QStringLiteral("Actions"), matches, 3, context.arabic));
}

void ZibboEngine::addSearchGroups(const QString& query, const SearchContext& context,
                                  std::vector<ZibboResultGroup>& groups) const
{
    // Buckets in the order their kinds first appear, so the best result's kind leads.
    std::vector<std::pair<QString, ZibboResultGroup>> buckets;
    // Results arrive sorted by score over all kinds, so each bucket stays best first. Scores of
    // student 1.4, invoice 0.9, student 0.8 give a student group of two, then an invoice group of
    // one.
    for (SearchResult& result : searchEngine_.search(query, context)) {
        auto it = std::find_if(buckets.begin(), buckets.end(), [&](const auto& b) { return b.first == result.entityType; });
        if (it == buckets.end()) {
            const auto& adapters = searchEngine_.searchables();
            const auto adapter = std::find_if(adapters.begin(), adapters.end(),
                                              [&](const auto& a) { return a->entityType() == result.entityType; });
            // The heading comes from the adapter registered for the kind, so an adapter must put
            // its own entity type on its results; any other type fails the whole query here.
            if (adapter == adapters.end()) {
                throw std::logic_error(("Unknown entity type: " + result.entityType).toStdString());
            }
            const QString title = assistant::groupTitle((*adapter)->entityTypeDisplayName(), context.arabic);
            buckets.push_back({result.entityType, ZibboResultGroup{title, {}}});
            // Fetched again because push_back may move the buckets and leave the old iterator
            // invalid.
            it = std::prev(buckets.end());
        }
        // The move comes last, as the entity type is read above to find or create the bucket.
        it->second.results.emplace_back(ZibboSearchResult{std::move(result)});
    }
    for (auto& [type, group] : buckets) groups.push_back(std::move(group));
}

}  // namespace orvo
