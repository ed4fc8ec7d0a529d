// What typing does to the assistant's record search on a real business file:
// only records that match the typed text stay, the stock shown is the stock
// the warehouses count, and the warehouse's own stock adjustments are no orders.
#include "app/data/queries/stock_queries.h"
#include "app/features/assistant/services/contact_searchable.h"
#include "app/features/assistant/services/invoice_searchable.h"
#include "app/features/assistant/services/product_searchable.h"
#include "tests/features/assistant/assistant_fixture.h"

namespace orvo {
namespace {

class AssistantNarrowingTest : public test::AssistantFixture {
protected:
    template <typename Adapter>
    static QStringList titles(const QString& query)
    {
        QStringList found;
        for (const SearchResult& r : Adapter().search(query, 10, context())) found << r.title;
        found.sort();
        return found;
    }
};

TEST_F(AssistantNarrowingTest, TypingNarrowsTheAnswers)
{
    addProduct({"p1", "Saffron Tea"});
    addProduct({"p2", "Green Tea"});
    addProduct({"p3", "Cardamom Pods"});
    addContact({"c1", "Rana Haddad"});
    addContact({"c2", "Samir Farah"});
    struct Case {
        const char* query;
        QStringList products;
        QStringList contacts;
    };
    const std::vector<Case> cases{
        {"saffron", {"Saffron Tea"}, {}},
        {"tea", {"Green Tea", "Saffron Tea"}, {}},
        {"sfrn", {"Saffron Tea"}, {}},  // every letter, in order
        {"rana", {}, {"Rana Haddad"}},
        {"zzz", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(titles<ProductSearchable>(c.query), c.products);
        EXPECT_EQ(titles<ContactSearchable>(c.query), c.contacts);
    }
}

TEST_F(AssistantNarrowingTest, TheStockShownIsTheCountedStock)
{
    addProduct({"p1", "Saffron Tea", 5, std::nullopt, std::nullopt, 3, 3});
    // The counted figure: a warehouse's row, not the product's own column.
    (void)db().connection().execute(
        "INSERT INTO warehouses (id, name, code, is_default, created_at, updated_at) VALUES ('shop', 'Shop', 'SHOP', 0, 0, 0)");
    StockQueries(db()).setFigures("p1", "shop", 12, 12);
    const auto found = ProductSearchable().search("saffron", 10, context());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].preview, "Price: $5.00 | Stock: 12");
}

TEST_F(AssistantNarrowingTest, StockAdjustmentsAreNotListedAsOrders)
{
    addContact({"c1", "Walk-in Customer"});
    addDocument({"c1", 10, kNow, "stockAdjustment", "unpaid"});
    const qint64 sale = addDocument({"c1", 10, kNow, "posOrder", "paid"});
    const auto found = InvoiceSearchable().search("walk-in", 10, context());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, QString::number(sale));
}

}  // namespace
}  // namespace orvo
