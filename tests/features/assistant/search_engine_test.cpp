// The fuzzy score's bands, and the engine's adapter list: priority order,
// first registration of a kind wins, unavailable adapters are not asked, at
// most ten answers per adapter, merged best first.
#include "app/features/assistant/services/search_engine.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(SearchEngineTest, FuzzyScoreBands)
{
    const std::tuple<const char*, const char*, double> cases[] = {
        {"coffee", "Coffee", 1.0},
        {"cof", "coffee beans", 0.9},
        {"coffee", "coffee beans", 0.9},
        {"beans", "coffee beans", 0.8},
        {"fee", "coffee", 0.7},
        {"black coffee", "coffee beans", 0.65},
        {"xa", "banana", 0.25},
        {"zzz", " leading blank", 0.8},
        {"", "coffee", 0.0},
        {"coffee", "", 0.0},
        {"qqq", "banana", 0.0},
        // Only a later occurrence stands at a word's edge.
        {"cof", "xcofx cof", 0.8},
        {"cof", "xcofx", 0.7},
        // Letters beyond ASCII are lowered too.
        {"café", "CAFÉ Noir", 0.9},
        {"émile", "Chez ÉMILE", 0.8},
        // A long upper-case name after a short one: nothing of the first is left over.
        {"bean", "COFFEE BEANS FROM THE HILLS", 0.8},
        {"bean", "TEA", 0.25},
    };
    for (const auto& [query, target, expected] : cases) {
        SCOPED_TRACE(std::string(query) + " / " + target);
        EXPECT_NEAR(SearchEngine::fuzzyScore(query, target), expected, 1e-9);
    }
}

class FixedAdapter : public Searchable {
public:
    FixedAdapter(QString type, int priority, int count, bool available = true)
        : type_(std::move(type)), priority_(priority), count_(count), available_(available)
    {
    }
    QString entityType() const override { return type_; }
    QString entityTypeDisplayName() const override { return type_ + "s"; }
    QString entityIcon() const override { return {}; }
    int searchPriority() const override { return priority_; }
    bool isAvailable(const SearchContext&) const override { return available_; }
    std::vector<SearchResult> search(const QString&, int limit, const SearchContext&) const override
    {
        ++asked;
        std::vector<SearchResult> results;
        for (int i = 0; i < count_ && i < limit; ++i) {
            SearchResult r;
            r.id = QString::number(i);
            r.entityType = type_;
            r.score = priority_ / 100.0 + i / 1000.0;
            results.push_back(r);
        }
        return results;
    }
    mutable int asked = 0;

private:
    QString type_;
    int priority_;
    int count_;
    bool available_;
};

TEST(SearchEngineTest, AdaptersAreKeptByPriorityAndTheFirstOfAKindWins)
{
    SearchEngine engine;
    auto late = std::make_shared<FixedAdapter>("contact", 30, 1);
    auto early = std::make_shared<FixedAdapter>("product", 10, 1);
    engine.registerSearchable(late);
    engine.registerSearchable(early);
    engine.registerSearchable(std::make_shared<FixedAdapter>("product", 5, 1));
    ASSERT_EQ(engine.searchables().size(), 2u);
    EXPECT_EQ(engine.searchables()[0], early);
    EXPECT_EQ(engine.searchables()[1], late);
}

TEST(SearchEngineTest, SearchAsksOnlyAvailableAdaptersAndMergesBestFirst)
{
    SearchEngine engine;
    auto many = std::make_shared<FixedAdapter>("product", 10, 25);
    auto better = std::make_shared<FixedAdapter>("contact", 90, 2);
    auto off = std::make_shared<FixedAdapter>("expense", 50, 3, false);
    engine.registerSearchable(many);
    engine.registerSearchable(better);
    engine.registerSearchable(off);

    EXPECT_TRUE(engine.search("   ", {}).empty());
    EXPECT_EQ(many->asked, 0) << "blanks ask nobody";

    const auto results = engine.search("x", {});
    EXPECT_EQ(off->asked, 0);
    ASSERT_EQ(results.size(), 12u) << "ten of the product adapter, two contacts";
    EXPECT_EQ(results.front().entityType, "contact");
    for (std::size_t i = 1; i < results.size(); ++i) EXPECT_GE(results[i - 1].score, results[i].score);
}

}  // namespace
}  // namespace orvo
