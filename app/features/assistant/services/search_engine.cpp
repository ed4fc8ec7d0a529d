#include "app/features/assistant/services/search_engine.h"

#include "app/data/app_database.h"
#include "base/sqlite/transaction.h"
#include "base/workers/worker_pool.h"

#include <QException>
#include <QFuture>
#include <QStringView>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

#include <algorithm>
#include <vector>

namespace orvo {

std::vector<SearchResult> KindSearchable::search(const QString& query, int, const SearchContext& context) const
{
    if (query.trimmed().isEmpty() || !isAvailable(context)) return {};
    return find_(query.toLower(), context);
}

namespace {

// The words of a text split at every run of white space, as views into it; a
// leading or trailing run gives an empty word. Fills `words` (kept by the
// caller so a long search reuses its storage).
void splitWords(QStringView text, std::vector<QStringView>& words)
{
    words.clear();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!text.at(i).isSpace()) {
            ++i;
            continue;
        }
        words.push_back(text.mid(start, i - start));
        while (i < text.size() && text.at(i).isSpace()) ++i;
        start = i;
    }
    words.push_back(text.mid(start));
}

// The target in lower case. Plain ASCII is lowered into the thread's buffer
// (no allocation once it is large enough); other text goes through toLower.
QStringView lowered(const QString& target, QString& buffer)
{
    bool upper = false;
    for (const QChar c : target) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            buffer = target.toLower();
            return buffer;
        }
        upper = upper || (u >= 'A' && u <= 'Z');
    }
    if (!upper) return target;
    buffer.resize(target.size());
    QChar* out = buffer.data();
    for (qsizetype i = 0; i < target.size(); ++i) {
        const char16_t u = target.at(i).unicode();
        out[i] = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u);
    }
    return QStringView(buffer);
}

// Whether `q` occurs in `t` right after or right before a space.
bool atWordEdge(QStringView t, QStringView q, qsizetype first)
{
    for (qsizetype at = first; at >= 0; at = t.indexOf(q, at + 1)) {
        if ((at > 0 && t.at(at - 1) == QLatin1Char(' ')) ||
            (at + q.size() < t.size() && t.at(at + q.size()) == QLatin1Char(' '))) {
            return true;
        }
    }
    return false;
}

double characterScore(QStringView query, QStringView target)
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
    std::vector<std::shared_ptr<const Searchable>> asked;
    for (const auto& adapter : searchables_) {
        if (adapter->isAvailable(context)) asked.push_back(adapter);
    }
    if (asked.empty()) return all;

    // The adapters read different tables: the biggest readers start beside
    // this thread on connections of their own, then the others run here. A
    // pool thread waiting on a task not yet started runs it itself, so a busy
    // pool cannot deadlock. (One connection per adapter costs more than it
    // saves: each reads its pages cold and parses the schema again.)
    std::vector<std::optional<QFuture<std::vector<SearchResult>>>> beside(asked.size());
    if (context.openReader) {
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (!asked[i]->readsBeside()) continue;
            beside[i] = QtConcurrent::run(orvo::workerPool(), [adapter = asked[i], query, context] {
                const std::shared_ptr<AppDatabase> db = context.openReader();
                sql::Transaction read(db->connection(), sql::Transaction::Mode::deferred);
                SearchContext own = context;
                own.db = db.get();
                return adapter->search(query, kMaxResults, own);
            });
        }
    }
    std::vector<std::vector<SearchResult>> answers(asked.size());
    std::exception_ptr failure;
    const auto noteFailure = [&failure] {
        if (!failure) failure = std::current_exception();
    };
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (beside[i]) continue;
        try {
            answers[i] = asked[i]->search(query, kMaxResults, context);
        } catch (...) {
            noteFailure();
        }
    }
    // Every task is awaited, even after a failure: none may outlive this call.
    for (std::size_t i = 0; i < asked.size(); ++i) {
        if (!beside[i]) continue;
        try {
            answers[i] = beside[i]->result();
        } catch (const QUnhandledException& wrapped) {
            // The pool wraps what an adapter threw: hand on the adapter's own error.
            if (!failure) failure = wrapped.exception() ? wrapped.exception() : std::current_exception();
        } catch (...) {
            noteFailure();
        }
    }
    if (failure) std::rethrow_exception(failure);
    for (auto& found : answers) std::move(found.begin(), found.end(), std::back_inserter(all));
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
    // Called for every field of every record: no allocation on the common path.
    thread_local QString buffer;
    thread_local std::vector<QStringView> queryWords;
    thread_local std::vector<QStringView> targetWords;
    const QStringView t = lowered(target, buffer);
    if (t == q) return 1.0;
    if (t.startsWith(q)) return 0.9;
    const qsizetype first = t.indexOf(q);
    if (first >= 0) return atWordEdge(t, q, first) ? 0.8 : 0.7;

    splitWords(q, queryWords);
    splitWords(t, targetWords);
    int matched = 0;
    for (const QStringView w : queryWords) {
        const bool found = std::any_of(targetWords.begin(), targetWords.end(),
                                       [&](QStringView tw) { return tw.contains(w) || w.contains(tw); });
        if (found) ++matched;
    }
    if (matched > 0) return 0.5 + 0.3 * matched / double(queryWords.size());
    return 0.5 * characterScore(q, t);
}

double SearchEngine::matchScoreOfLower(const QString& q, const QString& target)
{
    const double score = fuzzyScoreOfLower(q, target);
    return score >= kMinimumScore ? score : 0.0;
}

double SearchEngine::characterFuzzyScore(const QString& query, const QString& target)
{
    return characterScore(query, target);
}

}  // namespace orvo
