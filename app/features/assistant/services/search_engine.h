// The record search: the registered adapters, one after the other in the
// caller's read transaction, except those that read the most rows, which read
// beside them on the worker pool (in a read transaction of their own
// connection) when the context can open one; their answers merged by relevance; and the fuzzy score every adapter uses. Owned by the
// engine; adapters are only added.
#pragma once

#include "app/features/assistant/services/search_context.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvo {

struct SearchResultAction {
    QString id;
    QString label;
    QString icon;
    bool isPrimary = false;
};

// One found record; built by an adapter and never changed afterwards.
struct SearchResult {
    QString id;
    QString entityType;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> preview;
    double score = 0;
    QString icon;
    std::vector<SearchResultAction> actions;
};

// A search adapter: one kind of record.
class Searchable {
public:
    virtual ~Searchable() = default;
    [[nodiscard]] virtual QString entityType() const = 0;
    [[nodiscard]] virtual QString entityTypeDisplayName() const = 0;
    [[nodiscard]] virtual QString entityIcon() const = 0;
    [[nodiscard]] virtual int searchPriority() const = 0;
    [[nodiscard]] virtual bool isAvailable(const SearchContext&) const { return true; }
    // Reads enough rows to be worth a connection of its own beside the others.
    [[nodiscard]] virtual bool readsBeside() const { return false; }
    // At most kMaxResults, best first; throws on a failed read.
    [[nodiscard]] virtual std::vector<SearchResult> search(const QString& query, int limit,
                                                           const SearchContext& context) const = 0;
};

// What sets one record adapter apart from the others besides its finder.
struct SearchableKind {
    QString type;
    QString displayName;
    QString icon;
    int priority = 0;
    bool readsBeside = false;
    // The module switch it is offered under; always offered when null.
    bool SearchContext::*switchedOn = nullptr;
};

// A record adapter: its kind and the finder given the lower-case query. An
// empty query, or one while the kind is switched off, finds nothing unread.
class KindSearchable : public Searchable {
public:
    using Finder = std::function<std::vector<SearchResult>(const QString& lowerQuery, const SearchContext&)>;

    KindSearchable(SearchableKind kind, Finder finder) : kind_(std::move(kind)), find_(std::move(finder)) {}

    [[nodiscard]] QString entityType() const override { return kind_.type; }
    [[nodiscard]] QString entityTypeDisplayName() const override { return kind_.displayName; }
    [[nodiscard]] QString entityIcon() const override { return kind_.icon; }
    [[nodiscard]] int searchPriority() const override { return kind_.priority; }
    [[nodiscard]] bool isAvailable(const SearchContext& context) const override {
        return kind_.switchedOn == nullptr || context.*kind_.switchedOn;
    }
    [[nodiscard]] bool readsBeside() const override { return kind_.readsBeside; }
    [[nodiscard]] std::vector<SearchResult> search(const QString& query, int limit,
                                                   const SearchContext& context) const override;

private:
    SearchableKind kind_;
    Finder find_;
};

class SearchEngine {
public:
    static constexpr int kMaxResults = 10;
    // Some letters of a query turn up in nearly every text: a field's fuzzy
    // score counts only from this on (a word, a part, or all the query's
    // letters in order), so typing narrows the answers.
    static constexpr double kMinimumScore = 0.5;

    // Dropped when an adapter of the same kind is there; kept in priority order.
    void registerSearchable(std::shared_ptr<const Searchable> adapter);
    [[nodiscard]] const std::vector<std::shared_ptr<const Searchable>>& searchables() const { return searchables_; }
    // Every available adapter's answers, best first; an adapter's failure fails it all.
    [[nodiscard]] std::vector<SearchResult> search(const QString& query, const SearchContext& context) const;

    // 0 to 1: equal, prefix, word start or end, contained, word overlap, then scattered characters.
    [[nodiscard]] static double fuzzyScore(const QString& query, const QString& target);
    // The same for a query already in lower case (the adapters lower it once per search).
    [[nodiscard]] static double fuzzyScoreOfLower(const QString& lowerQuery, const QString& target);
    // What a field adds to a record's score: its fuzzy score, or 0 when that
    // is only scattered letters. A record is kept when its sum is above 0, so
    // a match in any one field (a parent's name, a category) finds it.
    [[nodiscard]] static double matchScoreOfLower(const QString& lowerQuery, const QString& target);

private:
    [[nodiscard]] static double characterFuzzyScore(const QString& query, const QString& target);

    std::vector<std::shared_ptr<const Searchable>> searchables_;
};

}  // namespace orvo
