#include "app/features/assistant/services/search_engine.h"

#include <QStringList>

#include <algorithm>

namespace orvo {

namespace {

// Split at every run of white space; a leading or trailing run gives an empty word.
QStringList splitWords(const QString& text)
{
    QStringList words;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text.at(i).isSpace()) {
            ++i;
            continue;
        }
        words << text.mid(start, i - start);
        while (i < text.size() && text.at(i).isSpace()) ++i;
        start = i;
    }
    words << text.mid(start);
    return words;
}

}  // namespace

void SearchEngine::registerSearchable(std::shared_ptr<const Searchable> adapter)
{
    const QString type = adapter->entityType();
    const bool known = std::any_of(searchables_.begin(), searchables_.end(),
                                   [&](const auto& existing) { return existing->entityType() == type; });
    if (known) return;
    searchables_.push_back(std::move(adapter));
    std::stable_sort(searchables_.begin(), searchables_.end(),
                     [](const auto& a, const auto& b) { return a->searchPriority() < b->searchPriority(); });
}

std::vector<SearchResult> SearchEngine::search(const QString& query, const SearchContext& context) const
{
    std::vector<SearchResult> all;
    if (query.trimmed().isEmpty()) return all;
    for (const auto& adapter : searchables_) {
        if (!adapter->isAvailable(context)) continue;
        auto found = adapter->search(query, kMaxResults, context);
        std::move(found.begin(), found.end(), std::back_inserter(all));
    }
    std::stable_sort(all.begin(), all.end(), [](const SearchResult& a, const SearchResult& b) { return a.score > b.score; });
    return all;
}

double SearchEngine::fuzzyScore(const QString& query, const QString& target)
{
    return fuzzyScoreOfLower(query.toLower(), target);
}

double SearchEngine::fuzzyScoreOfLower(const QString& q, const QString& target)
{
    if (q.isEmpty() || target.isEmpty()) return 0;
    const QString t = target.toLower();
    if (t == q) return 1.0;
    if (t.startsWith(q)) return 0.9;
    if (t.contains(QLatin1Char(' ') + q) || t.contains(q + QLatin1Char(' '))) return 0.8;
    if (t.contains(q)) return 0.7;

    const QStringList queryWords = splitWords(q);
    const QStringList targetWords = splitWords(t);
    int matched = 0;
    for (const QString& w : queryWords) {
        const bool found = std::any_of(targetWords.begin(), targetWords.end(),
                                       [&](const QString& tw) { return tw.contains(w) || w.contains(tw); });
        if (found) ++matched;
    }
    if (matched > 0) return 0.5 + 0.3 * matched / double(queryWords.size());
    return 0.5 * characterFuzzyScore(q, t);
}

double SearchEngine::characterFuzzyScore(const QString& query, const QString& target)
{
    if (query.isEmpty()) return 0;
    int found = 0;
    qsizetype cursor = 0;
    for (qsizetype i = 0; i < query.size() && cursor < target.size(); ++i) {
        const qsizetype at = target.indexOf(query.at(i), cursor);
        if (at >= 0) {
            ++found;
            cursor = at + 1;
        }
    }
    return double(found) / double(query.size());
}

}  // namespace orvo
