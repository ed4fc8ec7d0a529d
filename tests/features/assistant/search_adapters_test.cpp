// The five adapters on a real business file: what each finds and leaves out,
// the texts of its answers, its cap of ten, its switch, and typed text that
// looks like SQL or a LIKE pattern answering normally without changing the file.
#include "app/features/assistant/services/contact_searchable.h"
#include "app/features/assistant/services/expense_searchable.h"
#include "app/features/assistant/services/invoice_searchable.h"
#include "app/features/assistant/services/product_searchable.h"
#include "app/features/assistant/services/student_searchable.h"
#include "app/features/expenses/services/expense_service.h"
#include "tests/features/assistant/assistant_fixture.h"

#include "base/sqlite/connection.h"

namespace orvo {
namespace {

// Runs the product, contact, document, student and expense adapters against rows written to a real
// database, and checks which rows they return and how these are worded. The find helper creates an
// adapter and searches with a limit of ten and a context that tests can change, for instance to
// move the date or switch a feature off. Results are a ranked list, so tests read the first item
// when rank matters and use byId when it does not. Rows are added before the search within each
// test, and each search reads what is stored at that moment.
class SearchAdaptersTest : public test::AssistantFixture {
protected:
    template <typename Adapter>
    static std::vector<SearchResult> find(const QString& query, const SearchContext& c = context())
    {
        return Adapter().search(query, 10, c);
    }
    // Returns a copy, or nothing when the id is absent, so a test can also assert that a row was
    // left out.
    static std::optional<SearchResult> byId(const std::vector<SearchResult>& results, const QString& id)
    {
        for (const auto& r : results)
            if (r.id == id) return r;
        return std::nullopt;
    }
};

TEST_F(SearchAdaptersTest, ProductsByNameBarcodeAndCategory)
{
    // The three rows differ in their flags: p1 is active, p2 is inactive through the false at its
    // end, and p3 is deleted through its final true.
    addProduct({"p1", "Coffee beans", 4.5, "12345", "Drinks", 50, 42});
    addProduct({"p2", "12345 mugs", 9, std::nullopt, std::nullopt, 0, 3, false});
    addProduct({"p3", "Coffee filter", 2, std::nullopt, std::nullopt, 0, 0, true, true});

    const auto byBarcode = find<ProductSearchable>("12345");
    ASSERT_EQ(byBarcode.size(), 2u);
    EXPECT_EQ(byBarcode[0].id, "p1") << "an equal barcode outranks a name that starts with it";
    EXPECT_GE(byBarcode[0].score, 1.0);

    const auto coffee = find<ProductSearchable>("coffee");
    ASSERT_EQ(coffee.size(), 1u) << "the deleted product is not found";
    const SearchResult& beans = coffee[0];
    EXPECT_EQ(beans.entityType, "product");
    EXPECT_EQ(beans.title, "Coffee beans");
    // The subtitle joins category and barcode. A product with neither has no subtitle at all, as
    // the mugs show below.
    EXPECT_EQ(beans.subtitle, QString::fromUtf16(u"Drinks \u2022 #12345"));
    EXPECT_EQ(beans.preview, "Price: $4.50 | Stock: 42");
    EXPECT_EQ(beans.actions.size(), 3u);
    EXPECT_TRUE(beans.actions[0].isPrimary);
    EXPECT_EQ(beans.actions[0].id, "open");

    const auto mugs = byId(find<ProductSearchable>("mugs"), "p2");
    ASSERT_TRUE(mugs);
    EXPECT_FALSE(mugs->subtitle);
    // An inactive product is still found, but marked; deletion alone hides a product.
    EXPECT_EQ(mugs->preview, "Price: $9.00 | Stock: 3 | (Inactive)");
}

TEST_F(SearchAdaptersTest, EachAdapterAnswersAtMostTen)
{
    // Fifteen matches for each adapter, so a list of exactly ten shows the limit at work.
    for (int i = 0; i < 15; ++i) {
        addProduct({QStringLiteral("t%1").arg(i), QStringLiteral("Tea %1").arg(i)});
        addContact({QStringLiteral("c%1").arg(i), QStringLiteral("Tea buyer %1").arg(i)});
    }
    EXPECT_EQ(find<ProductSearchable>("e").size(), 10u) << "one letter of many names still gives ten";
    EXPECT_EQ(find<ContactSearchable>("tea").size(), 10u);
}

TEST_F(SearchAdaptersTest, ContactsByPhoneFragmentRoleAndAddress)
{
    addContact({"c1", "Rami Haddad", "70-123456", "rami@example.com", QString(60, QLatin1Char('a')), true, true});
    addContact({"c2", "Rana Haddad", "03 999 888", std::nullopt, std::nullopt, false, true, true});

    // Phones are compared by digits alone: "(70) 12" becomes 7012, which is found in 70123456.
    const auto byPhone = find<ContactSearchable>("(70) 12");
    ASSERT_EQ(byPhone.size(), 1u);
    EXPECT_GE(byPhone[0].score, 0.8);
    EXPECT_EQ(byPhone[0].subtitle, QString::fromUtf16(u"Customer & Vendor \u2022 70-123456"));
    EXPECT_EQ(byPhone[0].icon, "business");
    // The address has sixty letters and is cut to fifty, with dots added.
    EXPECT_EQ(byPhone[0].preview, "rami@example.com | " + QString(50, QLatin1Char('a')) + "...");

    // With the punctuation removed nothing is left to look for, and an empty text is contained in
    // any phone. Such a line must therefore not earn the 0.8 of a phone match.
    for (const char* typed : {"-", "( )", "--"}) {
        SCOPED_TRACE(typed);
        for (const auto& r : find<ContactSearchable>(typed)) EXPECT_LT(r.score, 0.8) << "no phone holds nothing";
    }

    // Both contacts share this surname, so only the deletion of c2 can explain the single result.
    const auto haddad = find<ContactSearchable>("haddad");
    ASSERT_EQ(haddad.size(), 1u) << "the deleted contact is never found";
    EXPECT_EQ(haddad[0].id, "c1");
}

TEST_F(SearchAdaptersTest, DocumentsByNumberWithTitlesStatusesAndAmountsInTheirCurrency)
{
    addContact({"c1", "Maya Khoury"});
    // The last two numbers are the amount paid and the document's id, here 30 and 12; a further
    // true, as on the last row, marks a deletion.
    addDocument({"c1", 100, kNow, "posOrder", "partiallyPaid", "USD", 89500, 30, 12});
    addDocument({"c1", 50, kNow, "quotation", "unpaid", "USD", 89500, 0, 20});
    addDocument({"c1", 895000, kNow, "salesOrder_CANCELLED", "paid", "LBP", 89500, 895000, 21});
    addDocument({"c1", 70, kNow, "posOrder", "paid", "USD", 89500, 0, 22, true});

    const auto twelve = find<InvoiceSearchable>("12");
    ASSERT_FALSE(twelve.empty());
    EXPECT_EQ(twelve[0].id, "12");
    EXPECT_GE(twelve[0].score, 1.0);
    EXPECT_EQ(twelve[0].title, "POS Order #12 - Maya Khoury");
    EXPECT_EQ(twelve[0].subtitle, QString::fromUtf16(u"POS Order \u2022 Jun 18, 2025 \u2022 Partial"));
    // The paid part appears because 30 of 100 is paid. Amounts here have the code in front and no
    // thousands commas, unlike the assistant's sales totals.
    EXPECT_EQ(twelve[0].preview, "Total: USD 100.00 | Paid: USD 30.00");
    EXPECT_EQ(twelve[0].icon, "point_of_sale");

    const auto all = find<InvoiceSearchable>("maya");
    EXPECT_EQ(all.size(), 3u) << "the deleted document is left out";
    const auto quote = byId(all, "20");
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->title, "Quote #20 - Maya Khoury");
    EXPECT_EQ(quote->icon, "request_quote");
    const auto cancelled = byId(all, "21");
    ASSERT_TRUE(cancelled);
    // A type without a display name of its own is shown as stored and gets the general receipt
    // icon. Cancelled documents can thus still be found, although sales totals leave them out.
    EXPECT_EQ(cancelled->title, "salesOrder_CANCELLED #21 - Maya Khoury");
    EXPECT_EQ(cancelled->icon, "receipt");
    EXPECT_EQ(cancelled->preview, "Total: LBP 895000.00") << "fully paid: no paid part";

    // A till's document is named and found by the number it was sold under, as its receipt shows it.
    db().connection().execute("UPDATE invoices SET order_number = '0EBB-S01-006' WHERE id = 12");
    // The number matches in lower case and also without its first part. Once an order number is
    // set, the title shows it in place of the id, but the result still carries id 12.
    for (const char* typed : {"0ebb-s01-006", "S01-006"}) {
        SCOPED_TRACE(typed);
        const auto sold = find<InvoiceSearchable>(QString::fromLatin1(typed));
        ASSERT_FALSE(sold.empty());
        EXPECT_EQ(sold[0].id, "12") << "opened by its id";
        EXPECT_EQ(sold[0].title, "POS Order #0EBB-S01-006 - Maya Khoury");
    }
}

TEST_F(SearchAdaptersTest, DocumentsOfADeletedCustomerStayThoseOfAMissingOneDoNot)
{
    // The final true marks this customer as deleted. The row still exists, so its name can be
    // found and shown on the document.
    addContact({"c1", "Rami Saad", {}, {}, {}, true, false, true});
    addContact({"c2", "Rami Haddad"});
    addDocument({"c2", 10, kNow, "posOrder", "paid", "USD", 89500, 0, 40});
    addDocument({"c1", 10, kNow, "posOrder", "paid", "USD", 89500, 0, 41});
    // SQLite would refuse a document whose customer does not exist while foreign keys are
    // enforced. Enforcement is off for this one insert and on again before the searches.
    db().connection().execute("PRAGMA foreign_keys = OFF");
    addDocument({"gone", 10, kNow, "posOrder", "paid", "USD", 89500, 0, 42});
    db().connection().execute("PRAGMA foreign_keys = ON");

    const auto found = find<InvoiceSearchable>("rami");
    ASSERT_EQ(found.size(), 2u);
    const auto saad = byId(found, "41");
    ASSERT_TRUE(saad);
    EXPECT_EQ(saad->title, "POS Order #41 - Rami Saad");
    EXPECT_FALSE(byId(found, "42"));
    // Searching by its own number does not bring the document back either, so the missing customer
    // decides, not the typed text.
    EXPECT_TRUE(find<InvoiceSearchable>("42").empty()) << "a document without its customer is not listed";
}

TEST_F(SearchAdaptersTest, StudentsActiveOnlyWithTheirAgeAndTheSwitch)
{
    // Students made here differ in name, status and deletion alone. All share the surname Nasr,
    // the birthday 20 June 2015 and the parent's phone, so a search for "nasr" would meet all
    // three if the filters did not hold.
    auto student = [](const QString& first, const QString& status, bool deleted) {
        auto row = db::StudentsCompanion::insert(first, "Nasr", sql::DateTime::fromLocal(2015, 6, 20), "Omar Nasr",
                                                 "71 222 333", "Omar", "71 222 333");
        row.studentId = QStringLiteral("S-") + first;
        row.status = status;
        row.enrollmentDate = sql::DateTime::fromLocal(2024, 9, 2);
        if (deleted) row.deletedAt = sql::DateTime::currentDateTime();
        (void)db().students().insert(row);
    };
    student("Lina", "active", false);
    student("Karim", "inactive", false);
    student("Sami", "active", true);

    // Age is counted from the context's date, not the clock. The day before the birthday gives 9
    // years, and midnight of the day itself, tested below, already gives 10.
    const auto before = find<StudentSearchable>("nasr", context(QDateTime(QDate(2025, 6, 19), QTime(12, 0))));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].title, "Lina Nasr");
    EXPECT_EQ(before[0].subtitle, QString::fromUtf16(u"ID: S-Lina \u2022 9 years"));
    EXPECT_EQ(before[0].preview, "Parent: Omar Nasr | 71 222 333 | Enrolled: Sep 2024");
    const auto birthday = find<StudentSearchable>("nasr", context(QDateTime(QDate(2025, 6, 20), QTime(0, 0))));
    EXPECT_EQ(birthday[0].subtitle, QString::fromUtf16(u"ID: S-Lina \u2022 10 years"));
    EXPECT_FALSE(find<StudentSearchable>("222333").empty()) << "the parent's phone, blanks ignored";

    SearchContext off = context();
    off.nurseryEnabled = false;
    EXPECT_FALSE(StudentSearchable().isAvailable(off));
    // The adapter checks the switch inside search as well, so calling it without asking
    // isAvailable first still returns nothing.
    EXPECT_TRUE(find<StudentSearchable>("nasr", off).empty());
}

TEST_F(SearchAdaptersTest, ExpensesInTheMainCurrencyAndTheSwitch)
{
    // Set before the expense is added and searched, so 895000 is shown as pounds in the preview
    // and not as dollars.
    CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
    Expense taxi;
    taxi.title = "Taxi";
    // One letter over the preview's limit of forty, the shortest text that must be cut.
    taxi.description = QString(41, QLatin1Char('d'));
    taxi.amount = 895000;
    taxi.category = "Transport";
    taxi.dateTime = QDateTime(QDate(2025, 1, 5), QTime(9, 0));
    (void)ExpenseService::addExpense(db(), taxi);

    const auto found = find<ExpenseSearchable>("taxi");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].subtitle, QString::fromUtf16(u"Transport \u2022 Jan 5, 2025"));
    EXPECT_EQ(found[0].preview, "Amount: 895,000 LBP | " + QString(40, QLatin1Char('d')) + "...");
    // The date can be searched in the form it is shown in, "Jan 5, 2025", whatever the letter
    // case.
    EXPECT_FALSE(find<ExpenseSearchable>("jan 5").empty());

    SearchContext off = context();
    off.expensesEnabled = false;
    EXPECT_TRUE(find<ExpenseSearchable>("taxi", off).empty());
}

TEST_F(SearchAdaptersTest, TypedSqlAndPatternCharactersAreOnlyText)
{
    // The name holds both LIKE wildcards, the percent sign and the underscore, as ordinary
    // characters; the contact below brings the quote that would end an SQL string.
    addProduct({"p1", "50% off_sale"});
    addContact({"c1", "O'Brien"});
    addDocument({"c1"});
    // A table name cannot be bound as a parameter, so it is joined into the statement; the names
    // come from the literals below. COUNT(*) yields a row even for an empty table, so there is a
    // value to dereference.
    const auto count = [](const std::string& table) {
        return db().connection().queryValue("SELECT COUNT(*) FROM " + table)->integer();
    };
    const qint64 products = count("products");
    const qint64 contacts = count("contacts");
    const qint64 documents = count("invoices");

    // The results are dropped on purpose: each line has to run without upsetting the adapters, and
    // the counts taken before are compared afterwards.
    for (const char* typed : {"'; DROP TABLE products; --", "%", "_", "o'brien"}) {
        SCOPED_TRACE(typed);
        (void)find<ProductSearchable>(typed);
        (void)find<ContactSearchable>(typed);
        (void)find<InvoiceSearchable>(typed);
    }
    EXPECT_EQ(find<ProductSearchable>("%").at(0).id, "p1") << "a percent sign is matched as itself";
    // An equal name scores 1.0 despite the different case and the quote within it. Using at makes
    // an empty list throw instead of reading past its end.
    EXPECT_EQ(find<ContactSearchable>("o'brien").at(0).score, 1.0);
    EXPECT_EQ(count("products"), products);
    EXPECT_EQ(count("contacts"), contacts);
    EXPECT_EQ(count("invoices"), documents);
    EXPECT_EQ(db().connection().queryValue("PRAGMA integrity_check")->text(), "ok");
}

}  // namespace
}  // namespace orvo
