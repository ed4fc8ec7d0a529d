// The service: queries on a worker answered by signal on the UI thread, the
// newest query's answer winning, failures reported, the injected clock, and
// where picked answers lead.
#include "app/features/assistant/services/zibbo_service.h"

#include "base/workers/worker_pool.h"
#include "tests/features/assistant/assistant_fixture.h"
#include "tests/support/signed_in_assistant.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace orvo {
namespace {

// Keeps the destinations in the order they were opened, so a test can compare the whole sequence
// without any page being built.
struct RecordingNavigator : ZibboNavigator {
    void open(const ZibboDestination& destination) override { opened.push_back(destination); }
    std::vector<ZibboDestination> opened;
};

// The service is one shared object, so it is reset before and after each test. Otherwise the
// clock, which is injected, and the pointer to this fixture's navigator would reach into the next
// test.
class ZibboServiceTest : public test::AssistantFixture {
protected:
    void SetUp() override
    {
        AssistantFixture::SetUp();
        service().resetForTesting();
        service().setClock([] { return kNow; });
        service().setNavigator(&navigator);
    }
    void TearDown() override
    {
        // Workers finish first, then the signals they queued are delivered, and only then are the
        // service and the base fixture taken down. In another order a late answer could arrive
        // during the next test or a worker could read a database that is being closed.
        orvo::workerPool()->waitForDone();
        QCoreApplication::processEvents();
        service().resetForTesting();
        AssistantFixture::TearDown();
    }
    static ZibboService& service() { return test::programAssistant(); }

    RecordingNavigator navigator;
};

TEST_F(ZibboServiceTest, TheAnswerArrivesBySignalWithItsNumber)
{
    addContact({"c1", "Maya"});
    // Today's sale is 895000 LBP at a rate of 89500, which makes 10 USD. The second document lies
    // one day earlier and would change the total if the service ignored the injected clock.
    addDocument({"c1", 895000, kNow, "posOrder", "paid", "LBP", 89500});
    addDocument({"c1", 5, kNow.addDays(-1)});
    QSignalSpy answered(&service(), &ZibboService::responseReady);

    const int number = service().search("  sales today ");
    EXPECT_TRUE(service().isInitialized()) << "a search initialises the service first";
    // The answer is delivered through the event loop, which qWaitFor keeps running; a plain
    // blocking wait would never see it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered.count() == 1; }));
    EXPECT_EQ(answered.at(0).at(0).toInt(), number);
    const auto response = answered.at(0).at(1).value<ZibboResponse>();
    ASSERT_FALSE(response.groups.empty());
    EXPECT_EQ(response.groups[0].title, "Answer");
    EXPECT_EQ(std::get<ZibboQueryResult>(response.groups[0].results[0]).queryResult.title, "10 USD")
        << "today by the injected clock";
}

TEST_F(ZibboServiceTest, OnlyTheNewestQuerysAnswerIsDelivered)
{
    addProduct({"p1", "Tea"});
    QSignalSpy answered(&service(), &ZibboService::responseReady);
    // Both searches start before the event loop runs again, so the older answer cannot have been
    // delivered when the newer query takes its place.
    const int older = service().search("tea");
    const int newer = service().search("2+3");
    EXPECT_GT(newer, older);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered.count() >= 1; }));
    // The wait above ends at the first answer. Draining the pool and the event queue gives a
    // second answer the chance to show up, so the count of one means something.
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(0).toInt(), newer);
}

TEST_F(ZibboServiceTest, AFailedReadIsReportedNotAnswered)
{
    QSignalSpy failed(&service(), &ZibboService::searchFailed);
    QSignalSpy answered(&service(), &ZibboService::responseReady);
    // With the database closed the worker's read fails, which has to come back as searchFailed
    // carrying the number of the query.
    AppDatabase::closeDatabase();
    const int number = service().search("tea");
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toInt(), number);
    EXPECT_TRUE(failed.at(0).at(1).toString().contains("signed in"));
    EXPECT_EQ(answered.count(), 0);
}

TEST_F(ZibboServiceTest, PickedRecordsOpenTheirPagesOrSaySoWhenGone)
{
    addProduct({"p1", "Tea"});
    addContact({"c1", "Maya"});
    // The last value, 12, is what the expected route carries as invoiceId, while the picked result
    // carries the number that addDocument returned.
    const qint64 document = addDocument({"c1", 100, kNow, "posOrder", "paid", "USD", 1, 0, 12});
    // Found before it was deleted elsewhere (a pull, another window): its page must not open.
    const qint64 deleted = addDocument({"c1", 100, kNow, "posOrder", "paid", "USD", 1, 0, 13, true});
    using Kind = ZibboDestination::Kind;
    const auto result = [](const char* type, const QString& id) {
        SearchResult r;
        r.entityType = type;
        r.id = id;
        return r;
    };

    service().navigateToResult(result("product", "p1"));
    service().navigateToResult(result("product", "gone"));
    service().navigateToResult(result("contact", "c1"));
    service().navigateToResult(result("contact", "gone"));
    service().navigateToResult(result("invoice", QString::number(document)));
    service().navigateToResult(result("invoice", "x"));
    service().navigateToResult(result("invoice", QString::number(deleted)));
    service().navigateToResult(result("student", "7"));
    service().navigateToResult(result("expense", "e1"));

    // Nine picks leave four destinations. Only the missing product is announced; the missing
    // contact, the invoice id that is no number, the deleted invoice and the student and expense
    // types open nothing and say nothing.
    const std::vector<ZibboDestination> expected{
        {Kind::route, "/product_details", {{"productId", "p1"}}, routes::productDetails},
        {Kind::message, "Product not found", {}},
        {Kind::route, "/contact_details", {{"contactId", "c1"}, {"initialTabIndex", 0}}, routes::contactDetails},
        {Kind::route, "/invoice_details", {{"invoiceId", qint64(12)}}, routes::invoiceDetails},
    };
    EXPECT_EQ(navigator.opened, expected);
}

TEST_F(ZibboServiceTest, ActionsOpenThroughTheNavigatorOrReportFalseWithoutOne)
{
    const ZibboAction& orders = NavigationActionProvider::table().at(3);
    EXPECT_TRUE(service().executeAction(orders));
    ASSERT_EQ(navigator.opened.size(), 1u);
    EXPECT_EQ(navigator.opened[0].key, "sales");
    // Without a navigator the action has nowhere to go, and the caller learns it from the return
    // value.
    service().setNavigator(nullptr);
    EXPECT_FALSE(service().executeAction(orders));
}

}  // namespace
}  // namespace orvo
