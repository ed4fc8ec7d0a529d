// The drill-down of the reports screen offscreen over a real business file:
// opening entries and their items, what each shows, and how the open ones
// follow new filters, a kept report and a refresh.
#include "tests/features/reports/report_page_fixture.h"

namespace orvo::test {
namespace {

TEST_F(SalesReportPageTest, ANestedSectionShowsTenThenAllAndKeepsWhatItReceived)
{
    std::vector<LineSpec> lines;
    for (int i = 0; i < 11; ++i) {
        lines.push_back(LineSpec{QStringLiteral("p-%1").arg(i), QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), 1, 2});
    }
    DocumentSpec d;
    d.total = 22;
    addDocument(d, lines);
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    const QString month = page->state().report->dataPoints.front().label;
    page->loadNestedBreakdown(ReportGroupBy::date, month, ReportGroupBy::product);
    EXPECT_TRUE(page->state().nested.isNestedLoading(ReportGroupBy::date, month));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().nested.isNestedLoading(ReportGroupBy::date, month); }, 10000));
    EXPECT_EQ(named(page, QStringLiteral("nestedItem")).size(), 10);
    auto* more = named<QPushButton>(page, QStringLiteral("nestedMore")).value(0);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QStringLiteral("+1 more"));
    more->click();
    EXPECT_EQ(named(page, QStringLiteral("nestedItem")).size(), 11);
    EXPECT_TRUE(shows(page, QStringLiteral("Show less")));
    grabToPng(page, QStringLiteral("reports_drilldown"));
    // Closed and opened again by the same grouping: at once, nothing asked.
    page->collapseItem(ReportGroupBy::date, month);
    page->loadNestedBreakdown(ReportGroupBy::date, month, ReportGroupBy::product);
    EXPECT_FALSE(page->state().nested.isNestedLoading(ReportGroupBy::date, month));
    EXPECT_EQ(named(page, QStringLiteral("nestedItem")).size(), 11);
    // An empty answer is kept too and not asked again.
    page->loadNestedBreakdown(ReportGroupBy::date, QStringLiteral("1999-01"), ReportGroupBy::product);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().nested.isNestedLoading(ReportGroupBy::date, QStringLiteral("1999-01")); }, 10000));
    EXPECT_TRUE(page->state().nested.nestedBreakdownCache.contains(QStringLiteral("date_1999-01_product")));
    page->collapseItem(ReportGroupBy::date, QStringLiteral("1999-01"));
    page->loadNestedBreakdown(ReportGroupBy::date, QStringLiteral("1999-01"), ReportGroupBy::product);
    EXPECT_FALSE(page->state().nested.isNestedLoading(ReportGroupBy::date, QStringLiteral("1999-01")));
    // A filter change closes everything.
    page->chooseGroupBy(ReportGroupBy::date, ReportPeriod::daily);
    EXPECT_TRUE(page->state().nested.expandedItems.isEmpty());
    EXPECT_TRUE(loaded(page));
}

// Two days' orders both numbered 001: opening the first entry opens that
// order alone, onto its own lines (the entries once shared one expansion and
// one breakdown of both documents).
TEST_F(SalesReportPageTest, TwoOrdersOfOneNumberOpenApart)
{
    DocumentSpec may3;
    may3.date = QDateTime(QDate(2025, 5, 3), QTime(9, 0));
    may3.total = 10;
    addDocument(may3, {LineSpec{QStringLiteral("p-tea"), QStringLiteral("Tea"), 1, 10}});
    DocumentSpec may4 = may3;
    may4.date = may3.date.addDays(1);
    may4.total = 30;
    addDocument(may4, {LineSpec{QStringLiteral("p-cake"), QStringLiteral("Cake"), 2, 15}});
    exec("UPDATE invoices SET order_number = '001'");
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    page->chooseGroupBy(ReportGroupBy::order);
    ASSERT_TRUE(loaded(page));
    ASSERT_EQ(page->state().report->dataPoints.size(), 2u);

    auto buttons = named<QToolButton>(page, QStringLiteral("expandMenuButton"));
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click();  // the newest entry: 4 May
    auto* menu = buttons[0]->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    const auto actions = menu->actions();
    const auto products = std::find_if(actions.begin(), actions.end(),
                                       [](QAction* a) { return a->data().toString() == QLatin1String("product"); });
    ASSERT_NE(products, actions.end());
    (*products)->trigger();
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(page, QStringLiteral("nestedItem")).size() > 0; }, 10000));
    EXPECT_EQ(page->state().nested.expandedItems.size(), 1) << "one entry open, not both";
    EXPECT_EQ(named<QToolButton>(page, QStringLiteral("expandMenuButton")).size(), 2) << "the other entry and the cake";
    const auto items = named(page, QStringLiteral("nestedItem"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(shows(page, QStringLiteral("Cake")));
    EXPECT_FALSE(shows(page, QStringLiteral("Tea")));
}

// The same day under two products is two items: opening Espresso's day by
// customer shows Espresso's buyer, and Latte's day stays closed until opened
// onto Latte's own buyer. Both once shared one expansion and one list, so
// Latte's day opened by itself onto Espresso's customers.
TEST_F(SalesReportPageTest, OneDayUnderTwoProductsOpensOntoEachProductsOwnCustomers)
{
    addCustomer(QStringLiteral("c-sami"), QStringLiteral("Sami"));
    DocumentSpec espresso;
    espresso.total = 10;
    addDocument(espresso, {LineSpec{QStringLiteral("p-espresso"), QStringLiteral("Espresso"), 1, 10}});
    DocumentSpec latte = espresso;
    latte.customerId = QStringLiteral("c-sami");
    latte.total = 20;
    addDocument(latte, {LineSpec{QStringLiteral("p-latte"), QStringLiteral("Latte"), 1, 20}});
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    page->chooseGroupBy(ReportGroupBy::product);
    ASSERT_TRUE(loaded(page));
    const auto dayOf = [page](const QString& product) -> const NestedBreakdownItem* {
        const auto* items = page->state().nested.nestedBreakdown(ReportGroupBy::product, product, ReportGroupBy::date);
        return items && items->size() == 1 ? &items->front() : nullptr;
    };
    page->loadNestedBreakdown(ReportGroupBy::product, QStringLiteral("Espresso"), ReportGroupBy::date);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(dayOf(QStringLiteral("Espresso")), 10000);
    page->loadNestedNestedBreakdown(*dayOf(QStringLiteral("Espresso")), ReportGroupBy::contact, ReportGroupBy::product,
                                    QStringLiteral("Espresso"));
    ORVO_TRY_VERIFY_WITH_TIMEOUT(thirdLevelTexts(page).value(0).contains(QStringLiteral("Rana")), 10000);

    page->loadNestedBreakdown(ReportGroupBy::product, QStringLiteral("Latte"), ReportGroupBy::date);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(dayOf(QStringLiteral("Latte")), 10000);
    ASSERT_EQ(dayOf(QStringLiteral("Latte"))->key, dayOf(QStringLiteral("Espresso"))->key) << "the same day's key";
    EXPECT_EQ(thirdLevelTexts(page).size(), 1) << "Latte's day is not open";

    // Opened from its own control, under Latte's entry.
    QList<QToolButton*> controls = named<QToolButton>(page, QStringLiteral("expandMenuButton"));
    const auto latteDay = std::find_if(controls.begin(), controls.end(), [](QToolButton* b) {
        const QWidget* item = b->parentWidget();
        while (item && item->objectName() != QLatin1String("nestedItem")) item = item->parentWidget();
        return item && !item->findChild<QWidget*>(QStringLiteral("nestedNestedSection"));
    });
    ASSERT_NE(latteDay, controls.end());
    expandBy(*latteDay, QStringLiteral("contact"));
    ORVO_TRY_COMPARE_WITH_TIMEOUT(thirdLevelTexts(page).size(), 2, 10000);
    // One list read per look: the ends of two reads are no range.
    const auto samiShown = [page] {
        const QList<QStringList> texts = thirdLevelTexts(page);
        return std::any_of(texts.cbegin(), texts.cend(),
                           [](const QStringList& t) { return t.contains(QStringLiteral("Sami")); });
    };
    ORVO_TRY_VERIFY_WITH_TIMEOUT(samiShown(), 10000);
    for (const QStringList& texts : thirdLevelTexts(page)) {
        EXPECT_NE(texts.contains(QStringLiteral("Rana")), texts.contains(QStringLiteral("Sami")))
            << "each day shows its own product's buyer: " << texts.join(QStringLiteral(", ")).toStdString();
    }
    // Closing Latte's day leaves Espresso's open.
    page->collapseNestedItem(NestedBreakdownState::nestedItemKey(ReportGroupBy::product, QStringLiteral("Latte"),
                                                                 dayOf(QStringLiteral("Latte"))->key));
    ASSERT_EQ(thirdLevelTexts(page).size(), 1);
    EXPECT_TRUE(thirdLevelTexts(page).front().contains(QStringLiteral("Rana")));
}

// A page opened on a kept report of another grouping than the one it starts
// with opens the kept report's entries by that report's grouping. Before, a
// product entry was opened as a date and read "No data available".
TEST_F(SalesReportPageTest, AKeptReportsEntriesOpenByTheGroupingTheyWereMadeBy)
{
    DocumentSpec d;
    d.total = 10;
    addDocument(d, {LineSpec{QStringLiteral("p-espresso"), QStringLiteral("Espresso"), 1, 10}});
    SalesReportPage* first = open();
    ASSERT_TRUE(loaded(first));
    first->chooseGroupBy(ReportGroupBy::product);
    ASSERT_TRUE(loaded(first));
    // The second page's own load is held back, so the kept report stays on show.
    auto held = std::make_shared<QPromise<ReportOutcome<BasicMetrics>>>();
    ReportRequests requests;
    requests.basicMetrics = [held](const SalesReportFilters&) {
        held->start();
        return held->future();
    };
    SalesReportPage* second = open(requests);
    ASSERT_TRUE(second->state().report);
    ASSERT_EQ(second->state().report->title, QStringLiteral("Sales by Product"));
    EXPECT_EQ(second->state().selectedGroupBy, ReportGroupBy::date);
    const auto controls = named<QToolButton>(second, QStringLiteral("expandMenuButton"));
    ASSERT_EQ(controls.size(), 1);
    expandBy(controls.front(), QStringLiteral("contact"));
    EXPECT_TRUE(second->state().nested.isItemExpanded(ReportGroupBy::product, QStringLiteral("Espresso")));
    ORVO_TRY_VERIFY_WITH_TIMEOUT(named(second, QStringLiteral("nestedItem")).size() == 1, 10000);
    EXPECT_TRUE(shows(second, QStringLiteral("Rana")));
}

// An entry opened while the report of a new range loads is of the old range:
// the new report comes with its entries closed. Before, Espresso of May
// opened onto the days of April and May it had been opened onto.
TEST_F(SalesReportPageTest, ABreakdownOpenedDuringALoadIsNotKeptUnderTheNewReport)
{
    DocumentSpec april;
    april.date = QDateTime(QDate(2025, 4, 3), QTime(12, 0));
    april.total = 10;
    addDocument(april, {LineSpec{QStringLiteral("p-espresso"), QStringLiteral("Espresso"), 1, 10}});
    DocumentSpec may = april;
    may.date = QDateTime(QDate(2025, 5, 3), QTime(12, 0));
    addDocument(may, {LineSpec{QStringLiteral("p-espresso"), QStringLiteral("Espresso"), 1, 10}});
    // The third full load (the range of May) is held back until the test lets it go.
    auto held = std::make_shared<QPromise<ReportOutcome<AllReportData>>>();
    auto asked = std::make_shared<std::optional<SalesReportFilters>>();
    auto calls = std::make_shared<int>(0);
    ReportRequests requests;
    requests.allReportData = [held, asked, calls](const SalesReportFilters& f) {
        if (++*calls != 3) return SalesReportService::getAllReportData(f);
        *asked = f;
        held->start();
        return held->future();
    };
    SalesReportPage* page = open(requests);
    ASSERT_TRUE(loaded(page));
    page->chooseGroupBy(ReportGroupBy::product);
    ASSERT_TRUE(loaded(page));
    page->applyRange(QDate(2025, 5, 1), QDate(2025, 5, 31));
    ORVO_TRY_VERIFY_WITH_TIMEOUT(asked->has_value(), 10000);
    const QString espresso = QStringLiteral("Espresso");
    page->loadNestedBreakdown(ReportGroupBy::product, espresso, ReportGroupBy::date);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(page->state().nested.nestedBreakdown(ReportGroupBy::product, espresso, ReportGroupBy::date),
                                 10000);
    EXPECT_EQ(page->state().nested.nestedBreakdown(ReportGroupBy::product, espresso, ReportGroupBy::date)->size(), 2u)
        << "the days of the report on show";

    held->addResult(SalesReportService::getAllReportData(**asked).result());
    held->finish();
    ORVO_TRY_COMPARE_WITH_TIMEOUT(page->state().loadingStage, QStringLiteral("Complete"), 10000);
    EXPECT_FALSE(page->state().nested.isItemExpanded(ReportGroupBy::product, espresso));
    EXPECT_TRUE(named(page, QStringLiteral("nestedSection")).isEmpty());
    page->loadNestedBreakdown(ReportGroupBy::product, espresso, ReportGroupBy::date);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(page->state().nested.nestedBreakdown(ReportGroupBy::product, espresso, ReportGroupBy::date),
                                 10000);
    const auto* days = page->state().nested.nestedBreakdown(ReportGroupBy::product, espresso, ReportGroupBy::date);
    ASSERT_EQ(days->size(), 1u);
    EXPECT_EQ(days->front().label, QStringLiteral("2025-05-03"));
}

// A refresh asks the open breakdowns again of the fresh documents, so they
// add up to the entries over them. Before, May's fresh 25.00 stood over the
// 10.00 of Espresso and of Rana received before the second sale.
TEST_F(SalesReportPageTest, ARefreshAsksTheOpenBreakdownsAgain)
{
    DocumentSpec first;
    first.total = 10;
    addDocument(first, {LineSpec{QStringLiteral("p-espresso"), QStringLiteral("Espresso"), 1, 10}});
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    const QString month = QStringLiteral("2025-05");
    const auto& nested = page->state().nested;
    const auto products = [&]() { return nested.nestedBreakdown(ReportGroupBy::date, month, ReportGroupBy::product); };
    page->loadNestedBreakdown(ReportGroupBy::date, month, ReportGroupBy::product);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(products() && products()->size() == 1, 10000);
    const NestedBreakdownItem espresso = products()->front();
    page->loadNestedNestedBreakdown(espresso, ReportGroupBy::contact, ReportGroupBy::date, month);
    const QString buyersKey = NestedBreakdownState::nestedNestedCacheKey(
        NestedBreakdownState::nestedItemKey(ReportGroupBy::date, month, espresso.key), ReportGroupBy::contact);
    const auto buyers = [&]() -> const NestedBreakdownItem* {
        const auto it = nested.nestedNestedBreakdownCache.constFind(buyersKey);
        return it != nested.nestedNestedBreakdownCache.cend() && it->size() == 1 ? &it->front() : nullptr;
    };
    ORVO_TRY_VERIFY_WITH_TIMEOUT(buyers(), 10000);
    EXPECT_DOUBLE_EQ(buyers()->value, 10);

    DocumentSpec second = first;
    second.date = first.date.addDays(1);
    second.total = 15;
    addDocument(second, {LineSpec{QStringLiteral("p-espresso"), QStringLiteral("Espresso"), 1, 15}});
    page->refresh();
    ASSERT_TRUE(loaded(page));
    EXPECT_DOUBLE_EQ(page->state().report->dataPoints.front().value, 25);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(products() && products()->front().value == 25, 10000);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(buyers() && buyers()->value == 25, 10000);
    EXPECT_TRUE(nested.isItemExpanded(ReportGroupBy::date, month)) << "what was open stays open";
    EXPECT_EQ(thirdLevelTexts(page).size(), 1);
}

}  // namespace
}  // namespace orvo::test
