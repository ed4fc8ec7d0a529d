// What typing does to the assistant's record search on a real business file:
// only records that match the typed text stay, the stock shown is the stock
// the warehouses count, and the warehouse's own stock adjustments are no orders.
#include "app/data/queries/stock_queries.h"
#include "app/features/assistant/services/contact_searchable.h"
#include "app/features/assistant/services/expense_searchable.h"
#include "app/features/assistant/services/invoice_searchable.h"
#include "app/features/assistant/services/product_searchable.h"
#include "app/features/assistant/services/student_searchable.h"
#include "app/features/expenses/services/expense_service.h"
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

// A match in any one field finds the record, even when that field's weight
// alone is small: scattered letters elsewhere add nothing and lift nothing.
TEST_F(AssistantNarrowingTest, AMatchInAnyFieldFindsTheRecord)
{
    addProduct({"p1", "Jasmine Blend", 5, std::nullopt, QString("Herbal Teas")});
    addProduct({"p2", "Ceramic Mug"});
    addContact({"c1", "Rana Haddad", std::nullopt, QString("rana@mailbox.example"), QString("Hamra Street, Beirut")});
    addContact({"c2", "Samir Farah"});
    addDocument({"c2", 100, kNow, "posOrder", "unpaid"});
    addDocument({"c2", 25, kNow.addDays(-30), "posOrder", "paid"});
    auto row = db::StudentsCompanion::insert("Lina", "Nasr", sql::DateTime::fromLocal(2015, 6, 20), "Omar Khoury",
                                             "71 222 333", "Omar", "71 222 333");
    row.status = QStringLiteral("active");
    (void)db().students().insert(row);
    Expense fuel;
    fuel.title = "Fuel";
    fuel.description = "For the delivery van";
    fuel.amount = 40;
    fuel.category = "Transport";
    fuel.dateTime = kNow.addDays(-60);
    (void)ExpenseService::addExpense(db(), fuel);

    struct Case {
        const char* query;
        QStringList found;
    };
    const std::vector<Case> cases{
        {"herbal", {"Jasmine Blend"}},         // the category (0.3 of its score)
        {"beirut", {"Rana Haddad"}},           // the address (0.3)
        {"mailbox", {"Rana Haddad"}},          // the e-mail (0.5)
        {"khoury", {"Lina Nasr"}},             // the parent's name (0.4)
        {"unpaid", {"POS Order #1 - Samir Farah"}},  // the payment status (0.4)
        {"jun 18", {"POS Order #1 - Samir Farah"}},  // the day (0.3)
        {"delivery", {"Fuel"}},                // the expense's description (0.6)
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList found = titles<ProductSearchable>(c.query) + titles<ContactSearchable>(c.query) +
                            titles<InvoiceSearchable>(c.query) + titles<StudentSearchable>(c.query) +
                            titles<ExpenseSearchable>(c.query);
        EXPECT_EQ(found, c.found);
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
