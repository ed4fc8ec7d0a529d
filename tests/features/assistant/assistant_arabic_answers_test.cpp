// The answers' words when the program speaks Arabic: group headings, record
// lines, calculations, sales answers and actions; matching keeps the English
// words and also finds a document by the kind it reads as.
#include "app/features/assistant/services/contact_searchable.h"
#include "app/features/assistant/services/expense_searchable.h"
#include "app/features/assistant/services/invoice_searchable.h"
#include "app/features/assistant/services/product_searchable.h"
#include "app/features/assistant/services/student_searchable.h"
#include "app/features/assistant/services/zibbo_engine.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/l10n/app_localizations.h"
#include "base/workers/worker_pool.h"
#include "tests/features/assistant/assistant_fixture.h"
#include "tests/support/signed_in_assistant.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace orvo {
namespace {

// Arabic words, then a phone number or amount kept left to right.
QString ltr(const char* words, const char* leftToRight)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so a number such as 70-123456
    // keeps its order inside right-to-left text. Both characters are invisible but take part in
    // the comparison: an answer without them fails.
    return QString::fromUtf8(words) + QChar(0x2066) + QString::fromUtf8(leftToRight) + QChar(0x2069);
}

class AssistantArabicAnswersTest : public test::AssistantFixture {
protected:
    // The engine is a plain member and gtest builds a new fixture object for each test, so these
    // registrations start from an empty engine every time.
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
    // The language travels in the context: tests using this helper get Arabic answers without
    // switching the active locale.
    static SearchContext arabic()
    {
        SearchContext c = context();
        c.arabic = true;
        return c;
    }
    // The pointer leads into the given response, so the response must outlive it. It is null when
    // no group has exactly this title, hence the assertion before each use.
    [[nodiscard]] const ZibboResultGroup* group(const ZibboResponse& response, const QString& title) const
    {
        for (const auto& g : response.groups) {
            if (g.title == title) return &g;
        }
        return nullptr;
    }
    // An empty group or a result of another kind throws, which gtest reports as a failure. The
    // reference lives only as long as the response.
    template <typename Kind>
    [[nodiscard]] static const Kind& first(const ZibboResultGroup* g)
    {
        return std::get<Kind>(g->results.at(0));
    }

    ZibboEngine engine;
};

TEST_F(AssistantArabicAnswersTest, CalculationsActionsAndAnswersSpeakArabic)
{
    addContact({"maya", "Maya"});
    // This one document gives both the "110 USD" of today's sales and the order count of 1 below.
    addDocument({"maya", 110});
    struct Case {
        const char* query;
        const char* group;
        const char* title;        // calculation value, action title or answer title
        const char* description;  // its line below
    };
    // The queries stay English while the answers are Arabic. For "100 usd" the value remains "100
    // USD" and the line below names the direction of the conversion.
    const Case cases[] = {
        {"2+3", "الحساب", "5", "النتيجة"},
        {"15% of 200", "الحساب", "30", "15% من 200"},
        {"100 usd", "الحساب", "100 USD", "USD \u2192 LBP"},
        {"/pos", "انتقال", "الذهاب إلى نقطة البيع", "فتح نقطة البيع"},
        {"new product", "إجراءات", "منتج جديد", "إضافة منتج جديد"},
        {"sales today", "الإجابة", "110 USD",
         "صافي المبيعات اليوم (2025-06-18)، قبل الضريبة، بعد المرتجعات، المدفوعة فقط"},
        {"top customers", "الإجابة", "أفضل العملاء", "حسب المشتريات، بعد المرتجعات، المدفوعة فقط، كما في التقارير"},
        {"order count", "الإجابة", "1", "إجمالي عدد الطلبات في النظام"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ZibboResponse response = engine.process(QString::fromUtf8(c.query), arabic());
        const ZibboResultGroup* g = group(response, QString::fromUtf8(c.group));
        ASSERT_TRUE(g);
        ASSERT_FALSE(g->results.empty());
        QString title;
        QString description;
        // Only the group's first result is compared. Calculations and actions are tried first; the
        // final std::get throws for anything that is not a query answer.
        if (const auto* calc = std::get_if<ZibboCalculationResult>(&g->results[0])) {
            title = calc->calculation.displayValue;
            description = calc->calculation.description;
        } else if (const auto* action = std::get_if<ZibboActionResult>(&g->results[0])) {
            title = action->action.title;
            description = action->action.description;
        } else {
            const auto& answer = std::get<ZibboQueryResult>(g->results[0]).queryResult;
            title = answer.title;
            description = answer.description;
        }
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(description, QString::fromUtf8(c.description));
    }
    // The same engine has just answered in Arabic, so this also shows that the language does not
    // stick from one call to the next.
    const ZibboResponse english = engine.process("2+3", context());
    EXPECT_EQ(english.groups.at(0).title, "Calculation") << "English stays English";
}

TEST_F(AssistantArabicAnswersTest, RecordLinesSpeakArabicAndADocumentIsFoundByTheKindItReadsAs)
{
    // The two quantities differ, 50 and 42, so the preview shows which one is read as stock: 42.
    addProduct({"p1", "Coffee beans", 4.5, "12345", "Drinks", 50, 42, false});
    addContact({"c1", "Coffee House", "70-123456"});
    // The document carries no "coffee" of its own; the query reaches it through the name of
    // contact c1.
    addDocument({"c1", 100, kNow, "posOrder", "partiallyPaid", "USD", 89500, 30, 12});
    // Born 20 June 2015 and seen on 18 June 2025, the student is still 9: the tenth birthday is
    // two days away.
    auto student = db::StudentsCompanion::insert("Coffee", "Nasr", sql::DateTime::fromLocal(2015, 6, 20), "Omar Nasr",
                                                 "71 222 333", "Omar", "71 222 333");
    student.studentId = QStringLiteral("S-1");
    student.status = QStringLiteral("active");
    student.enrollmentDate = sql::DateTime::fromLocal(2024, 9, 2);
    (void)db().students().insert(student);
    Expense taxi;
    taxi.title = "Coffee for guests";
    taxi.amount = 12;
    taxi.category = "Hospitality";
    taxi.dateTime = QDateTime(QDate(2025, 1, 5), QTime(9, 0));
    (void)ExpenseService::addExpense(db(), taxi);

    const ZibboResponse response = engine.process("coffee", arabic());
    const auto* products = group(response, "المنتجات");
    ASSERT_TRUE(products);
    EXPECT_EQ(first<ZibboSearchResult>(products).searchResult.preview,
              ltr("السعر: ", "$4.50") + " | المخزون: 42 | (غير نشط)");
    const auto* contacts = group(response, "جهات الاتصال");
    ASSERT_TRUE(contacts);
    EXPECT_EQ(first<ZibboSearchResult>(contacts).searchResult.subtitle, ltr("عميل \u2022 ", "70-123456"));
    const auto* documents = group(response, "الطلبات");
    ASSERT_TRUE(documents);
    const SearchResult& order = first<ZibboSearchResult>(documents).searchResult;
    EXPECT_EQ(order.title, "طلب نقطة بيع #12 - Coffee House");
    EXPECT_EQ(order.subtitle, QString::fromUtf8("طلب نقطة بيع \u2022 18 يونيو\u060c 2025 \u2022 مدفوع جزئياً"));
    // Each amount has its own isolate, so the Arabic label between the two keeps its place.
    EXPECT_EQ(order.preview, ltr("الإجمالي: ", "USD 100.00") + ltr(" | المدفوع: ", "USD 30.00"));
    const auto* students = group(response, "الطلاب");
    ASSERT_TRUE(students);
    EXPECT_EQ(first<ZibboSearchResult>(students).searchResult.subtitle, QString::fromUtf8("الرقم: S-1 \u2022 العمر: 9"));
    EXPECT_EQ(first<ZibboSearchResult>(students).searchResult.preview,
              ltr("ولي الأمر: Omar Nasr | ", "71 222 333") + " | التسجيل: سبتمبر 2024");
    const auto* expenses = group(response, "المصروفات");
    ASSERT_TRUE(expenses);
    EXPECT_EQ(first<ZibboSearchResult>(expenses).searchResult.subtitle,
              QString::fromUtf8("Hospitality \u2022 5 يناير\u060c 2025"));

    // The stored kind is "posOrder" and the contact is Coffee House, so these Arabic words can
    // match only the kind as it is displayed.
    const auto byKind = InvoiceSearchable().search("نقطة بيع", 10, arabic());
    ASSERT_EQ(byKind.size(), 1u);
    EXPECT_EQ(byKind[0].id, "12");
    EXPECT_TRUE(InvoiceSearchable().search("pos order", 10, arabic()).size() == 1u) << "the English words still match";
}

TEST_F(AssistantArabicAnswersTest, SalesListsSpeakArabic)
{
    addContact({"maya", "Maya"});
    addContact({"noname", ""});
    addDocument({"maya", 10, kNow, "posOrder", "unpaid", "USD", 1, 0, 5});
    // The empty name is what becomes "unknown" among the customers. With 4 against Maya's paid 20,
    // this contact comes second.
    addDocument({"noname", 4});
    addDocument({"maya", 20});  // paid: Maya is a top customer
    addProduct({"tea", "Tea", 5, std::nullopt, std::nullopt, 0, 7});
    using Q = SalesQueryProvider::Question;
    const QueryResult pending = SalesQueryProvider::answer(Q::pendingOrders, arabic());
    EXPECT_EQ(pending.title, "الطلبات المعلقة: 1");
    EXPECT_EQ(pending.description, "طلبات بانتظار الدفع");
    ASSERT_EQ(pending.items.size(), 1u);
    EXPECT_EQ(pending.items[0].title, "Maya - طلب #5");
    const QueryResult buyers = SalesQueryProvider::answer(Q::topCustomers, arabic());
    ASSERT_EQ(buyers.items.size(), 2u);
    EXPECT_EQ(buyers.items[1].title, "غير معروف");
    const QueryResult products = SalesQueryProvider::answer(Q::topProducts, arabic());
    // The month runs from its first day to the fixture's current day, not to its end. Tea exists
    // as a product but was not sold, so the description says there were no sales.
    EXPECT_EQ(products.title, "الأكثر مبيعاً هذا الشهر (2025-06-01 إلى 2025-06-18)");
    EXPECT_EQ(products.description, "لا مبيعات في هذه الأيام");
}

TEST_F(AssistantArabicAnswersTest, AGoneProductIsSaidInArabic)
{
    // destinationFor takes no context, so here the language comes from the active locale.
    AppLocalizations::setActiveLocale("ar");
    SearchResult gone;
    gone.entityType = "product";
    gone.id = "gone";
    const auto destination = test::programAssistant().destinationFor(gone);
    // The locale is shared by the whole process. It is put back before the assertions, because a
    // failing ASSERT leaves the test at once and would hand Arabic to later tests.
    AppLocalizations::setActiveLocale("en");
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->kind, ZibboDestination::Kind::message);
    EXPECT_EQ(destination->key, "المنتج غير موجود");
}

// The service asks in the program's language at the moment the query starts.
TEST_F(AssistantArabicAnswersTest, TheServiceAnswersInTheProgramsLanguage)
{
    ZibboService& service = test::programAssistant();
    // The service is shared rather than owned by this test, so it is reset before use and again at
    // the end.
    service.resetForTesting();
    service.setClock([] { return kNow; });
    const auto headingOf = [&](const QString& language) {
        AppLocalizations::setActiveLocale(language);
        // The spy must exist before the search starts, or an early answer would be missed.
        QSignalSpy answered(&service, &ZibboService::responseReady);
        (void)service.search("2+3");
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered.count() == 1; }, 10000));
        // EXPECT does not stop the lambda, so a timeout arrives here with no signal recorded; the
        // empty string then fails the caller's comparison instead of indexing an empty list. The
        // response is the signal's second argument.
        return answered.isEmpty() ? QString() : answered.at(0).at(1).value<ZibboResponse>().groups.at(0).title;
    };
    EXPECT_EQ(headingOf("ar"), "الحساب");
    EXPECT_EQ(headingOf("en"), "Calculation");
    // Workers finish first, then the events they queued for this thread are delivered, and only
    // then is the service reset, so nothing from these searches arrives after the reset.
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
    service.resetForTesting();
}

}  // namespace
}  // namespace orvo
