// Helpers the search adapters share: the phone-style stripping, the English
// date texts, and keeping an adapter's best ten.
#pragma once

#include "app/features/assistant/services/search_engine.h"
#include "base/sqlite/date_time.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace orvo::assistant {

// Without white space, hyphens and parentheses: "(70) 12" and "70-123456" compare as digits.
// A line of only such characters strips to nothing and matches no phone.
inline QString stripped(const QString& text)
{
    const auto dropped = [](QChar c) {
        return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')');
    };
    if (std::none_of(text.begin(), text.end(), dropped)) return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!dropped(c)) kept.append(c);
    }
    return kept;
}

inline QString dayText(const sql::DateTime& when)
{
    return QLocale::c().toString(when.toQDateTime().date(), QStringLiteral("MMM d, yyyy"));
}

inline QString monthText(const sql::DateTime& when)
{
    return QLocale::c().toString(when.toQDateTime().date(), QStringLiteral("MMM yyyy"));
}

// Whether a lower-case line can occur in a day text ("jun 18, 2025"): only
// letters in runs of at most three, digits, spaces and commas. Spares working
// out the date of every record for lines that cannot match one.
inline bool mayBeInDayText(const QString& lowerQuery)
{
    int letters = 0;
    for (const QChar c : lowerQuery) {
        const bool letter = c >= QLatin1Char('a') && c <= QLatin1Char('z');
        letters = letter ? letters + 1 : 0;
        if (letters > 3) return false;
        if (!letter && !c.isDigit() && c != QLatin1Char(' ') && c != QLatin1Char(',')) return false;
    }
    return true;
}

inline bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The best `limit` of the records scored above 0, best first.
template <typename T>
std::vector<std::pair<T, double>> keepBest(std::vector<std::pair<T, double>> scored, std::size_t limit)
{
    const auto byScore = [](const auto& a, const auto& b) { return a.second > b.second; };
    if (scored.size() > limit) {
        std::partial_sort(scored.begin(), scored.begin() + qsizetype(limit), scored.end(), byScore);
        scored.resize(limit);
    } else {
        std::sort(scored.begin(), scored.end(), byScore);
    }
    return scored;
}

// The results of the best of `records`, scored by `score` (kept above 0) and
// each made a result by `toResult`.
template <typename Record, typename Score, typename ToResult>
std::vector<SearchResult> bestResults(std::vector<Record> records, const Score& score, const ToResult& toResult)
{
    std::vector<std::pair<Record, double>> scored;
    for (Record& record : records) {
        const double value = score(record);
        if (value > 0) scored.emplace_back(std::move(record), value);
    }
    std::vector<SearchResult> results;
    for (const auto& [record, value] : keepBest(std::move(scored), SearchEngine::kMaxResults)) {
        results.push_back(toResult(record, value));
    }
    return results;
}

}  // namespace orvo::assistant
