// The fuzzy score's bands, and the engine's adapter list: priority order,
// first registration of a kind wins, unavailable adapters are not asked, at
// most ten answers per adapter, merged best first; adapters reading beside
// one another on connections of their own.
#include "app/features/assistant/services/search_adapter_support.h"
#include "app/features/assistant/services/search_engine.h"
#include "tests/features/assistant/assistant_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>

namespace orvo {
namespace {

// Checks how queries score against names, which typed lines could be part of a day's text, and how
// the engine gathers answers from its adapters. The engine tests use fake adapters whose answers
// depend on their constructor arguments and not on the query, so every order and count seen comes
// from the engine. A second fake also records the connection it was handed in a set shared by all
// its instances, which has to be emptied before each search that is to be measured.
TEST(SearchEngineTest, FuzzyScoreBands)
{
    // In both 0.25 rows half of the query's letters occur in the target: the a of "xa" in
    // "banana", and the e and a of "bean" in "tea" once lowered.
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

// The date pre-check may skip a record's date only for lines no day text holds.
TEST(SearchEngineTest, EveryPieceOfEveryDayTextMayBeInADayText)
{
    // Misses are counted and checked once at the end, so a broken pre-check gives one failure
    // instead of thousands.
    int missed = 0;
    // 2024 is a leap year, so the loop covers 366 days including 29 February.
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        const QString text = assistant::dayText(sql::DateTime::fromQDateTime(QDateTime(day, QTime(12, 0)))).toLower();
        for (qsizetype from = 0; from < text.size(); ++from) {
            // Takes every run of letters starting at this position; a text of 12 characters gives
            // 12 + 11 + ... + 1 = 78 pieces.
            for (qsizetype size = 1; from + size <= text.size(); ++size) {
                if (!assistant::mayBeInDayText(text.mid(from, size))) ++missed;
            }
        }
    }
    EXPECT_EQ(missed, 0);
    // The other half of the rule: a pre-check that said yes to everything would pass the loop
    // above but fail here.
    for (const char* line : {"coffee", "june", "70-1", "12.5", "jun 18,2025!"}) {
        EXPECT_FALSE(assistant::mayBeInDayText(QString::fromUtf8(line))) << line;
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
        // Stops at the smaller of the two bounds, so an adapter of 25 answers asked with a limit
        // of 10 gives 10.
        for (int i = 0; i < count_ && i < limit; ++i) {
            SearchResult r;
            r.id = QString::number(i);
            r.entityType = type_;
            // Scores rise with i: priority 10 gives 0.100, 0.101, 0.102. The adapter therefore
            // answers worst first, and a best-first list proves that the engine sorted it.
            r.score = priority_ / 100.0 + i / 1000.0;
            results.push_back(r);
        }
        return results;
    }
    // Mutable because search() is const, yet the tests need to know whether the adapter was asked.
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
    // Registered first although its priority number is higher, so the order checked below cannot
    // come from the order of registration.
    engine.registerSearchable(late);
    engine.registerSearchable(early);
    // Its 5 would put it in front of both others if it were kept or replaced the earlier product
    // adapter.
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
    // Contacts score 0.900 and 0.901 and products at most 0.109, so a contact leads although the
    // product adapter was registered first.
    ASSERT_EQ(results.size(), 12u) << "ten of the product adapter, two contacts";
    EXPECT_EQ(results.front().entityType, "contact");
    for (std::size_t i = 1; i < results.size(); ++i) EXPECT_GE(results[i - 1].score, results[i].score);
}

// Answers like FixedAdapter, notes the connection it read on, and may fail.
class ConnectionNotingAdapter : public FixedAdapter {
public:
    ConnectionNotingAdapter(QString type, int priority, int count, bool beside, bool fails = false)
        : FixedAdapter(std::move(type), priority, count), beside_(beside), fails_(fails)
    {
    }
    bool readsBeside() const override { return beside_; }
    std::vector<SearchResult> search(const QString& q, int limit, const SearchContext& context) const override
    {
        ++searches;
        {
            // Adapters reading beside one another may insert at the same time, which std::set does
            // not allow. The block ends before the search itself, so the lock does not force the
            // searches to run in turn.
            const std::lock_guard lock(mutex_);
            seen.insert(context.db);
        }
        // Thrown after the counter and the connection are noted, so a failed search still counts
        // as one.
        if (fails_) throw std::runtime_error("unreadable");
        return FixedAdapter::search(q, limit, context);
    }
    static inline std::mutex mutex_;
    static inline std::set<const AppDatabase*> seen;
    mutable std::atomic<int> searches = 0;

private:
    bool beside_;
    bool fails_;
};

class SearchBesideTest : public test::AssistantFixture {};

TEST_F(SearchBesideTest, BigReadersReadOnConnectionsOfTheirOwnAndMergeAsOneAfterAnother)
{
    SearchEngine engine;
    for (int i = 0; i < 4; ++i) {
        // Kinds 1 and 3 read beside. Priorities 10, 17, 24 and 31 with at most seven answers each
        // keep the score ranges apart (0.100 to 0.103, then 0.170 to 0.174), so no ties can blur
        // the order compared below.
        engine.registerSearchable(
            std::make_shared<ConnectionNotingAdapter>(QString("kind%1").arg(i), 10 + i * 7, 4 + i, i % 2 == 1));
    }
    const auto ids = [](const std::vector<SearchResult>& results) {
        QStringList list;
        for (const auto& r : results) list << r.entityType + "/" + r.id;
        return list;
    };
    ConnectionNotingAdapter::seen.clear();
    const QStringList alone = ids(engine.search("x", context()));
    EXPECT_EQ(ConnectionNotingAdapter::seen, std::set<const AppDatabase*>{&db()});

    SearchContext beside = context();
    std::atomic<int> opened = 0;
    beside.openReader = [&] {
        // The counter is atomic because readers may be opened from more than one thread.
        ++opened;
        return std::shared_ptr<AppDatabase>(AppDatabase::open(db().connection().path()));
    };
    ConnectionNotingAdapter::seen.clear();
    EXPECT_EQ(ids(engine.search("x", beside)), alone);
    EXPECT_EQ(opened, 2);
    // The set holds addresses, so three entries mean the caller's connection and two different
    // others.
    EXPECT_EQ(ConnectionNotingAdapter::seen.size(), 3u) << "two on the caller's, two on their own";
    EXPECT_EQ(ConnectionNotingAdapter::seen.count(&db()), 1u);
}

TEST_F(SearchBesideTest, AFailureOfOneAdapterFailsTheWholeSearch)
{
    SearchEngine engine;
    auto failing = std::make_shared<ConnectionNotingAdapter>("bad", 20, 1, true, true);
    // Their priorities lie on both sides of the failing adapter's 20, and one reads on the
    // caller's connection while the other reads beside.
    auto others = {std::make_shared<ConnectionNotingAdapter>("first", 10, 3, false),
                   std::make_shared<ConnectionNotingAdapter>("late", 30, 3, true)};
    engine.registerSearchable(failing);
    for (const auto& other : others) engine.registerSearchable(other);
    SearchContext beside = context();
    beside.openReader = [] { return std::shared_ptr<AppDatabase>(AppDatabase::open(db().connection().path())); };
    EXPECT_THROW((void)engine.search("x", beside), std::runtime_error);
    EXPECT_EQ(failing->searches, 1);
    // The failure reaches the caller, yet the adapters before and after the failing one have each
    // run once.
    for (const auto& other : others) EXPECT_EQ(other->searches, 1);
}

}  // namespace
}  // namespace orvo
