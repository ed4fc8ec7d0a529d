// The engine on a real file with every adapter and answer source: which
// groups a line gives, in which order, and its counts and time.
#include "app/features/assistant/services/zibbo_engine.h"

#include "app/features/assistant/services/contact_searchable.h"
#include "app/features/assistant/services/expense_searchable.h"
#include "app/features/assistant/services/invoice_searchable.h"
#include "app/features/assistant/services/product_searchable.h"
#include "app/features/assistant/services/student_searchable.h"
#include "tests/features/assistant/assistant_fixture.h"

namespace orvo {
namespace {

// Sends typed lines through the whole engine, with five record adapters, the navigation actions
// and the sales answers registered anew for each test. A test first stores the records it needs,
// then processes a line against the fixture's context and looks at the order of the groups or at
// the first result. Records are often chosen to compete with the expected winner, so that a
// leading group shows a real preference. The last test builds an engine of its own to provoke a
// failure.
class ZibboEngineTest : public test::AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        engine.registerSearchable(std::make_shared<ProductSearchable>());
        engine.registerSearchable(std::make_shared<ContactSearchable>());
        engine.registerSearchable(std::make_shared<InvoiceSearchable>());
        engine.registerSearchable(std::make_shared<StudentSearchable>());
        engine.registerSearchable(std::make_shared<ExpenseSearchable>());
        engine.addActionProvider(std::make_shared<NavigationActionProvider>());
        engine.addQueryProvider(std::make_shared<SalesQueryProvider>());
    }

    // Keeps the groups' order and drops their results. The list is empty when the line gives no
    // groups, which is why callers read the first title with value(0): it yields an empty string
    // there, while an index would be out of range.
    [[nodiscard]] QStringList titles(const QString& query) const
    {
        QStringList list;
        for (const auto& group : engine.process(query, context()).groups) list << group.title;
        return list;
    }

    ZibboEngine engine;
};

TEST_F(ZibboEngineTest, BlanksGiveAnEmptyAnswerInNoTime)
{
    const ZibboResponse response = engine.process("   ", context());
    EXPECT_TRUE(response.groups.empty());
    EXPECT_EQ(response.totalCount, 0);
    // Exactly zero, not merely small: a blank line reports no time at all.
    EXPECT_EQ(response.elapsedMilliseconds, 0);
    EXPECT_FALSE(response.isNotEmpty());
}

TEST_F(ZibboEngineTest, ARouteGivesOnlyItsPage)
{
    // The product's name holds the word "pos", so a route that also searched the records would
    // show a second group.
    addProduct({"p1", "pos paper"});
    for (const char* route : {"/pos", "/POS"}) {
        SCOPED_TRACE(route);
        const ZibboResponse response = engine.process(route, context());
        ASSERT_EQ(response.groups.size(), 1u);
        EXPECT_EQ(response.groups[0].title, "Navigate");
        ASSERT_EQ(response.totalCount, 1);
        EXPECT_EQ(std::get<ZibboActionResult>(response.groups[0].results[0]).action.id, "nav_pos");
    }
    // One letter decides here: "sales" leads to the orders page and "sale" to the point of sale.
    // The results are dereferenced unchecked, so these words must keep finding a page.
    EXPECT_EQ(engine.findNavigationAction("sales")->id, "nav_orders");
    EXPECT_EQ(engine.findNavigationAction("sale")->id, "nav_pos");
    EXPECT_EQ(engine.findNavigationAction("config")->id, "nav_settings");
    EXPECT_FALSE(engine.findNavigationAction("student"));
    // An unknown route does not fall back to a record search or an error; it counts zero results.
    EXPECT_EQ(engine.process("/student", context()).totalCount, 0);
}

TEST_F(ZibboEngineTest, GroupsComeInTheOrderOfTheLinesKind)
{
    // Each record matches one of the lines below, so the groups expected in front have a rival:
    // "Sales today banner" must come after the answer to "sales today".
    addProduct({"p1", "New product line"});
    addProduct({"p2", "Sales today banner"});
    addProduct({"p3", "abc"});
    addContact({"c1", "Client 23"});
    // Scattered letters give most records a small score, so only the leading groups are fixed.
    EXPECT_EQ(titles("new product").mid(0, 2), QStringList({"Actions", "Products"}));
    EXPECT_EQ(titles("2+3").value(0), "Calculation");
    EXPECT_EQ(titles("sales today").mid(0, 2), QStringList({"Answer", "Products"}));
    EXPECT_TRUE(titles("what are today's sales").contains("Answer")) << "the question holds a phrase whole";
    EXPECT_FALSE(titles("sales figures for this month").contains("Answer")) << "a loose phrase match is not enough";
    const QStringList plain = titles("abc");
    // The same engine puts records first once the line is neither a command, a sum nor a question.
    EXPECT_EQ(plain.value(0), "Products");
    EXPECT_FALSE(plain.contains("Actions"));
    EXPECT_EQ(titles("inv").constLast(), "Actions") << "a plain search lists its actions last";
    const ZibboResponse calc = engine.process("2+3", context());
    // std::get throws if the first result is of another kind, so this checks the kind as well as
    // the text, which is "5" without decimals.
    EXPECT_EQ(std::get<ZibboCalculationResult>(calc.groups[0].results[0]).calculation.displayValue, "5");
}

TEST_F(ZibboEngineTest, EveryPhraseTheSalesQuestionsKnowIsAnswered)
{
    // Each phrase is a question the answers know; none may be taken for a
    // plain search and answered "no results".
    const char* phrases[] = {
        "sales today", "today's sales", "daily sales", "sold today", "sales this week", "weekly sales",
        "sales this month", "monthly sales", "revenue today", "income today", "weekly revenue", "monthly revenue",
        "orders today", "how many orders today", "total orders", "order count", "how many orders",
        "pending orders", "unpaid orders", "orders pending", "top customers", "best customers", "biggest customers",
        "top products", "best selling", "best sellers", "top sellers", "most sold", "best products",
        "popular products", "most sold today", "popular products this week",
        "مبيعات اليوم", "مبيعات الأسبوع", "إيرادات الشهر", "الأكثر مبيعاً", "الأكثر مبيعا", "أفضل المنتجات",
        "المنتجات الأكثر مبيعاً",
    };
    // The test stores no orders, customers or products, so a question must be answered even when
    // there is nothing to report.
    for (const char* phrase : phrases) {
        SCOPED_TRACE(phrase);
        EXPECT_EQ(titles(QString::fromUtf8(phrase)).value(0), "Answer");
    }
}

TEST_F(ZibboEngineTest, TheKindHoldingTheBestResultLeadsAndCountsAddUp)
{
    // Three product names begin with the line, while the contact's name equals it. The single
    // better match has to put its kind in front of the larger group.
    for (int i = 0; i < 3; ++i) addProduct({QStringLiteral("p%1").arg(i), QStringLiteral("Coffee beans %1").arg(i)});
    addContact({"c1", "Coffee", std::nullopt, std::nullopt, "coffee street"});
    const ZibboResponse response = engine.process("coffee", context());
    ASSERT_EQ(response.groups.size(), 2u);
    EXPECT_EQ(response.groups[0].title, "Contacts");
    EXPECT_EQ(response.groups[1].title, "Products");
    // One contact and three products: the total counts results, not the two groups.
    EXPECT_EQ(response.totalCount, 4);
    EXPECT_TRUE(response.isNotEmpty());
    const auto& products = response.groups[1].results;
    // Compares neighbours, so equal scores are allowed but a rising one is not.
    for (std::size_t i = 1; i < products.size(); ++i) {
        EXPECT_GE(std::get<ZibboSearchResult>(products[i - 1]).searchResult.score,
                  std::get<ZibboSearchResult>(products[i]).searchResult.score);
    }
}

// What Enter takes first: a line that is a page's own name (a whole word of
// its title, or one of its keywords) opens that page before any record that
// merely mentions the word; other lines keep the records first. "POS" led
// with the POS order, and "sales" (a question word) found no page at all.
TEST_F(ZibboEngineTest, APageNamedByTheLineLeadsTheRecordsThatMentionIt)
{
    // Documents 12 and 13 differ in their order type, which lets "pos order" and "sales order"
    // each name one of them. Both compete with the pages that "pos" and "sales" open.
    addContact({"c1", "Walk-in Customer"});
    addDocument({.customerId = "c1", .id = 12});
    addDocument({.customerId = "c1", .orderType = "salesOrder", .id = 13});
    addProduct({"p1", "Coffee beans"});
    addProduct({"p2", "Invicta watch"});
    // Boils the first result down to one comparable text: an action's id, a record as kind and id
    // such as "invoice:12", or "an answer" for the remaining kinds. An empty answer gives
    // "nothing" instead of reading past the end.
    const auto first = [this](const char* query) -> QString {
        const ZibboResponse response = engine.process(QString::fromUtf8(query), context());
        if (response.groups.empty() || response.groups[0].results.empty()) return QStringLiteral("nothing");
        const ZibboResult& result = response.groups[0].results[0];
        if (const auto* action = std::get_if<ZibboActionResult>(&result)) return action->action.id;
        if (const auto* found = std::get_if<ZibboSearchResult>(&result))
            return found->searchResult.entityType + ':' + found->searchResult.id;
        return QStringLiteral("an answer");
    };
    // Letter case and outer blanks make no difference, so "POS", "pos" and "  Pos " share a
    // result. Adding a word does: "pos" opens a page, while "pos order" takes document 12.
    const struct {
        const char* query;
        const char* first;
    } cases[] = {
        {"POS", "nav_pos"},
        {"pos", "nav_pos"},
        {"  Pos ", "nav_pos"},
        {"Sales", "nav_orders"},
        {"sale", "nav_pos"},
        {"stock", "nav_inventory"},
        {"settings", "nav_settings"},
        {"calendar", "nav_calendar"},
        {"/pos", "nav_pos"},
        {"pos order", "invoice:12"},    // names the record's kind, not a page
        {"sales order", "invoice:13"},
        {"12", "invoice:12"},
        {"coffee", "product:p1"},
        {"inv", "product:p2"},          // part of a word: a plain search
        {"sales today", "an answer"},
    };
    for (const auto& c : cases) EXPECT_EQ(first(c.query), QString::fromUtf8(c.first)) << c.query;
    EXPECT_EQ(titles("inv").constLast(), "Actions") << "a plain search lists its actions last";
}

TEST_F(ZibboEngineTest, AResultOfAKindWithoutAdapterFailsTheWholeQuery)
{
    // Registers under the kind "student" but answers with the kind "ghost", so the engine finds no
    // adapter for the result it was given.
    struct Stray : Searchable {
        QString entityType() const override { return "student"; }
        QString entityTypeDisplayName() const override { return "Stray"; }
        QString entityIcon() const override { return {}; }
        int searchPriority() const override { return 1; }
        std::vector<SearchResult> search(const QString&, int, const SearchContext&) const override
        {
            SearchResult r;
            r.entityType = "ghost";
            r.score = 1;
            return {r};
        }
    };
    // A separate engine with this one adapter and no action or question providers, so nothing else
    // can shape the outcome.
    ZibboEngine lone;
    lone.registerSearchable(std::make_shared<Stray>());
    // Caught by hand because the message is checked too, which EXPECT_THROW would not do.
    try {
        (void)lone.process("anything", context());
        // Reached when process() returns normally; FAIL() then ends the test.
        FAIL() << "no failure";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Unknown entity type: ghost");
    }
}

}  // namespace
}  // namespace orvo
