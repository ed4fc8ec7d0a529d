// The reports screen offscreen over a real business file: the staged load and
// the kept report, failures and Retry, overlapping loads, sign-out, the
// cached-data chip, the tabs' figures, the date picker and the export.
#include "tests/pages/page_test_theme.h"
#include "tests/features/reports/report_page_fixture.h"
#include "app/theme/readable_tone.h"

namespace orvo::test {
namespace {

// Drives the page through open, which takes a set of request functions: a test replaces those it
// wants to hold back, fail or fill with made-up figures and leaves the others unset. It then waits
// with loaded, acts through the page's methods or clicks, and checks both state() and the widgets
// found by object name. The fixture's now serves as the clock, and clearing pages ends the open
// pages. The kept report, theme, language and clipboard are shared beyond one page, so the order
// of opening, clearing and restoring matters.
TEST_F(SalesReportPageTest, FirstOpenLoadsInStagesAndASecondOpenShowsTheKeptReportAtOnce)
{
    addSales(3);
    // The basic figures wait until the test has seen their stage.
    auto basic = std::make_shared<QPromise<ReportOutcome<BasicMetrics>>>();
    ReportRequests requests;
    auto asked = std::make_shared<std::optional<SalesReportFilters>>();
    // Records the filters the page asks with, so that the test can later put the same question to
    // the real service. The shared pointers keep the promise and the filters alive for as long as
    // the page holds this function.
    requests.basicMetrics = [basic, asked](const SalesReportFilters& f) {
        *asked = f;
        // Started but not answered: the future stays open and holds the page in this stage until a
        // result is added further down.
        basic->start();
        return basic->future();
    };
    SalesReportPage* first = open(requests);
    // Looks the label up again on each call, since the page may have replaced or removed it; no
    // label gives an empty text.
    const auto stage = [first] {
        auto* label = first->findChild<QLabel*>(QStringLiteral("loadingStage"));
        return label ? label->text() : QString();
    };
    EXPECT_EQ(stage(), QStringLiteral("Loading report data..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return named<QLabel>(first, QStringLiteral("loadingStage")).value(0) &&
                                             stage() == QLatin1String("Loading basic metrics..."); }, 10000));
    ASSERT_TRUE(asked->has_value());
    // result() waits for the service, so the held promise passes on real figures for the very
    // filters the page sent.
    basic->addResult(SalesReportService::getBasicMetrics(**asked).result());
    basic->finish();
    ASSERT_TRUE(loaded(first));
    EXPECT_TRUE(shows(first, QStringLiteral("Overview")));
    EXPECT_EQ(first->state().metrics->totalOrders, 3);
    EXPECT_EQ(first->state().startDate->date(), QDate(2025, 5, 3)) << "the range starts at the earliest document";
    grabToPng(first, QStringLiteral("reports_overview_light_en"));

    SalesReportPage* second = open();
    // These checks must come before the wait for loaded: a finished load would set a fresh report
    // and put an age on the chip, and would no longer show what the kept report gives.
    ASSERT_TRUE(second->state().report) << "the kept report shows before any answer";
    EXPECT_FALSE(second->state().isLoading);
    // No load of this page has finished yet: the chip names the data without an age.
    auto* chip = second->findChild<QLabel*>(QStringLiteral("cachedDataChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Cached data"));
    EXPECT_TRUE(shows(second, QStringLiteral("Overview")));
    EXPECT_TRUE(loaded(second));
}

TEST_F(SalesReportPageTest, WithoutDocumentsTheRangeStartsAYearBackAtMidnight)
{
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    // now falls on 2 June 2025. The start goes back one year and drops the time of day, while the
    // end keeps now with its time.
    EXPECT_EQ(*page->state().startDate, QDateTime(QDate(2024, 6, 2), QTime(0, 0)));
    EXPECT_EQ(*page->state().endDate, now);
}

TEST_F(SalesReportPageTest, AFailingPurchaseRequestShowsTheErrorStateAndRetryLoadsAgain)
{
    addSales(2);
    bool fail = true;
    ReportRequests requests;
    // fail is read on each call, so the same page and the same function first fail and then, once
    // the flag is turned, answer Retry with real data.
    requests.purchaseReportData = [&fail](const SalesReportFilters& f) {
        if (!fail) return SalesReportService::getPurchaseReportData(f);
        // An outcome without a value but with a text is a failure. The text carries an "Exception:
        // " prefix and a trailing space on purpose: the message checked below has neither.
        return QtFuture::makeReadyFuture(
            ReportOutcome<PurchaseReportData>{std::nullopt, QStringLiteral("Exception: purchases unreadable ")});
    };
    SalesReportPage* page = open(requests);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->state().errorMessage.has_value(); }, 10000));
    EXPECT_EQ(*page->state().errorMessage, QStringLiteral("Error loading report: purchases unreadable"));
    EXPECT_TRUE(shows(page, QStringLiteral("Error Loading Report")));
    EXPECT_TRUE(shows(page, QStringLiteral("Error loading report: purchases unreadable")));
    grabToPng(page, QStringLiteral("reports_error"));
    fail = false;
    auto* retry = named<QPushButton>(page, QStringLiteral("retryButton")).value(0);
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(loaded(page));
    EXPECT_FALSE(page->state().errorMessage);
    EXPECT_TRUE(page->state().purchaseMetrics);
}

// The purchase read does not wait for the sales read to answer: the page
// waits for the longer of the two, and fills once both are in.
TEST_F(SalesReportPageTest, TheSalesAndPurchaseReadsGoOutTogether)
{
    addSales(2);
    // Keeps the sales read unanswered. If the page asked for purchases only after the sales
    // answer, purchasesAsked would stay false and the wait below would run out.
    auto held = std::make_shared<QPromise<ReportOutcome<AllReportData>>>();
    std::optional<SalesReportFilters> asked;
    bool purchasesAsked = false;
    ReportRequests requests;
    requests.allReportData = [held, &asked](const SalesReportFilters& f) {
        asked = f;
        held->start();
        return held->future();
    };
    requests.purchaseReportData = [&purchasesAsked](const SalesReportFilters& f) {
        purchasesAsked = true;
        return SalesReportService::getPurchaseReportData(f);
    };
    SalesReportPage* page = open(requests);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.has_value() && purchasesAsked; }, 10000))
        << "the purchase read waited for the sales read";
    // The purchase read may already have its answer here; one of two answers must not end the
    // load.
    EXPECT_NE(page->state().loadingStage, QLatin1String("Complete")) << "complete without the sales answer";
    // Only now is the real sales answer fetched, for the recorded filters, and handed through the
    // held promise, so the page fills from the same data as in a normal load.
    auto sales = SalesReportService::getAllReportData(*asked);
    sales.waitForFinished();
    held->addResult(sales.result());
    held->finish();
    ASSERT_TRUE(loaded(page));
    EXPECT_TRUE(page->state().purchaseMetrics);
    EXPECT_TRUE(page->state().report);
}

TEST_F(SalesReportPageTest, OfTwoOverlappingLoadsTheNewerOneStays)
{
    addSales(2);
    // The first full load is held back and answers after the second.
    auto held = std::make_shared<QPromise<ReportOutcome<AllReportData>>>();
    int calls = 0;
    ReportRequests requests;
    requests.allReportData = [&calls, held](const SalesReportFilters& f) {
        // Only the first call gets the held promise. The second, caused by the new grouping, goes
        // to the service and is answered first, which turns the order of the answers round.
        if (++calls == 1) {
            held->start();
            return held->future();
        }
        return SalesReportService::getAllReportData(f);
    };
    SalesReportPage* page = open(requests);
    ASSERT_TRUE(QTest::qWaitFor([&calls] { return calls == 1; }, 10000));
    // Starts the second load while the first is still unanswered.
    page->chooseGroupBy(ReportGroupBy::product);
    ASSERT_TRUE(loaded(page));
    EXPECT_EQ(page->state().filters.groupBy, ReportGroupBy::product);
    // The service does not give this title for either grouping used here, so finding it on the
    // page would show that the late answer was taken.
    AllReportData stale;
    stale.report = SalesReport{QStringLiteral("Stale"), {}};
    held->addResult(ReportOutcome<AllReportData>{stale, {}});
    held->finish();
    // A late answer reaches the page through the event loop. Without these turns the checks below
    // would pass merely because the answer had not been delivered yet.
    QCoreApplication::processEvents();
    QTest::qWait(0);
    EXPECT_EQ(page->state().report->title, QStringLiteral("Sales by Product"));
    EXPECT_EQ(page->state().filters.groupBy, ReportGroupBy::product);
}

TEST_F(SalesReportPageTest, AfterAnotherUserSignsInNoEarlierReportShows)
{
    addSales(2);
    ASSERT_TRUE(loaded(open()));
    // Makes sure that there is a kept report to leak; with an empty cache the checks after the
    // sign-in would prove nothing.
    ASSERT_TRUE(SalesReportCache::forCurrentUser()->holdsReport());
    // The first user's pages go before the database changes, so none of them is left to load from
    // the other user's file.
    pages.clear();
    AppDatabase::reinitializeForUser(QStringLiteral("someone-else"));
    SalesReportPage* page = open();
    // Checked straight after opening, before the wait: at this moment a report kept for the
    // earlier user would already be on show.
    EXPECT_FALSE(page->state().report);
    EXPECT_TRUE(page->state().isLoading);
    ASSERT_TRUE(loaded(page));
    EXPECT_EQ(page->state().metrics->totalOrders, 0);
}

TEST_F(SalesReportPageTest, TheChipAgesAndRefreshAndFilterChangesKeepTheTabs)
{
    addSales(2);
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    // Gives an empty text when there is no chip; the filter change at the end counts on that.
    const auto chip = [page] {
        auto* l = named<QLabel>(page, QStringLiteral("cachedDataChip")).value(0);
        return l ? l->text() : QString();
    };
    EXPECT_EQ(chip(), QStringLiteral("Cached data (0s)"));
    // The chip's refresh button stays put while the age beside it grows.
    auto* again = named<QToolButton>(page, QStringLiteral("cachedDataRefresh")).value(0);
    ASSERT_NE(again, nullptr);
    const auto place = [page, again] {
        // A changed chip text moves its neighbours only when the posted layout requests are
        // handled. Sending them first makes the measured place the current one and not the one
        // before the text grew.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return QRect(again->mapTo(page, QPoint(0, 0)), again->size());
    };
    const QRect at = place();
    // Each age is counted from this moment and not added to the one before, so the step of 10 sets
    // the clock 10 seconds after the load and not 11.
    const QDateTime loadedAt = now;
    for (const auto& [secs, text] : std::vector<std::pair<int, const char*>>{
             {1, "Cached data (1s)"}, {10, "Cached data (10s)"}, {60, "Cached data (1m)"}, {3600, "Cached data (1h)"}}) {
        now = loadedAt.addSecs(secs);
        // The clock jumps at once, but the chip updates its text by itself a little later, so the
        // check waits up to three real seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return chip() == QLatin1String(text); }, 3000)) << text;
        EXPECT_EQ(place(), at) << text;
    }
    page->refresh();
    EXPECT_TRUE(shows(page, QStringLiteral("Refreshing...")));
    EXPECT_TRUE(shows(page, QStringLiteral("Overview")));
    ASSERT_TRUE(loaded(page));
    // A changed filter differs from a refresh: until the load ends the figures on show belong to
    // the earlier choice, so the tabs stay but neither an age nor "Refreshing..." is shown.
    page->setIncludeUnpaid(true);
    EXPECT_TRUE(shows(page, QStringLiteral("Overview"))) << "the data on show stays";
    EXPECT_TRUE(chip().isEmpty());
    EXPECT_FALSE(shows(page, QStringLiteral("Refreshing...")));
    EXPECT_TRUE(loaded(page));
}

// Makes an answer with the given number of orders without touching the file. Values rise from 10
// by 1 at a cost of 5, so the rows differ from each other, and the order count agrees with the
// rows.
AllReportData distributionOf(int entries)
{
    AllReportData data;
    data.report.title = QStringLiteral("Sales by Order");
    for (int i = 0; i < entries; ++i) {
        data.report.dataPoints.push_back(SalesDataPoint{QStringLiteral("Order #%1").arg(i + 1), 10.0 + i, 1,
                                                        QStringLiteral("Rana • 2025-05-03"), 5.0});
    }
    data.metrics.totalOrders = entries;
    return data;
}

TEST_F(SalesReportPageTest, TheDistributionShowsFiftyMoreAtATime)
{
    // With 120 entries the page shows 50 and offers 70 more, then 100 and 20 more, then all. An
    // empty text stands for no button. Exactly 50 entries is the edge case: they fit the first
    // step, so no button may appear.
    for (const auto& [entries, steps] : std::vector<std::pair<int, std::vector<QString>>>{
             {120, {QStringLiteral("70 more"), QStringLiteral("20 more"), QString()}}, {50, {QString()}}}) {
        ReportRequests requests;
        // Copied under a new name because a structured binding cannot be captured directly before
        // C++20.
        requests.allReportData = [n = entries](const SalesReportFilters&) { return ready(distributionOf(n)); };
        SalesReportPage* page = open(requests);
        ASSERT_TRUE(loaded(page));
        for (std::size_t step = 0; step < steps.size(); ++step) {
            // The last step is cut to what exists: 50 x 3 is 150, but only 120 entries are there.
            const int expected = std::min<int>(entries, 50 * static_cast<int>(step + 1));
            // Entries join a few per turn of the event loop.
            const auto shownEntries = [page] { return named(page, QStringLiteral("distributionEntry")).size(); };
            // Waits for at least the expected number, and the next line then asks for exactly that
            // many, so one entry too many fails as well.
            EXPECT_TRUE(QTest::qWaitFor([&] { return shownEntries() >= expected; }, 10000)) << expected;
            EXPECT_EQ(shownEntries(), expected);
            auto* more = named<QPushButton>(page, QStringLiteral("distributionMore")).value(0);
            if (steps[step].isEmpty()) {
                // The page may remove the button or only hide it; both count as not offered.
                EXPECT_TRUE(!more || !more->isVisible()) << entries;
            } else {
                ASSERT_TRUE(more && more->isVisible());
                EXPECT_EQ(more->text(), steps[step]);
                more->click();
            }
        }
        pages.clear();
        // Without this the next round's page would open on the kept report of 120 entries, and its
        // count of 50 would be checked against the wrong data.
        SalesReportCache::forCurrentUser()->clear();
    }
}

TEST_F(SalesReportPageTest, KeptViewsFollowANewReportAndANewTheme)
{
    ReportRequests requests;
    requests.allReportData = [](const SalesReportFilters&) { return ready(distributionOf(120)); };
    SalesReportPage* page = open(requests);
    ASSERT_TRUE(loaded(page));
    const auto entries = [page] { return named(page, QStringLiteral("distributionEntry")).size(); };
    // Each raise adds fifty, so two lift the limit from 50 to 150, which is past all 120 entries.
    page->raiseDistributionLimit();
    page->raiseDistributionLimit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries() == 120; }, 10000));
    // A reload starts again at fifty entries, however many were on show.
    page->refresh();
    ASSERT_TRUE(loaded(page));
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == 50; }, 10000));
    // Entries join over several turns of the event loop, so reaching 50 is not enough: the count
    // is taken again after things settle, to see that no 51st follows.
    settle();
    EXPECT_EQ(entries(), 50);
    // Another theme: the next change shows the tabs in its colours.
    AppTheme::setCurrent(AppTheme::darkTheme());
    // Going to another tab and back is the change that should bring the new colours; the card is
    // looked up afterwards because the earlier one may have been replaced.
    page->selectTab(1);
    page->selectTab(0);
    auto* card = qobject_cast<ReportFrame*>(named(page, QStringLiteral("distributionEntry")).value(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->fill(), AppTheme::darkTheme().cardColor);
    EXPECT_TRUE(shows(page, QStringLiteral("Reports")));
    // The current theme outlives the page, so light is set again for whatever runs next.
    AppTheme::setCurrent(AppTheme::lightTheme());
}

TEST_F(SalesReportPageTest, TabsNotOnShowAreMadeAheadAndASwitchOnlyShowsThem)
{
    addSales(3);
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    // Collects the content widget of each tab at the index in its "tab" property, with null for a
    // tab not made yet. Comparing these pointers tells a tab that was rebuilt from one that was
    // only shown.
    const auto contents = [page] {
        std::array<QWidget*, 6> out{};
        for (auto* area : page->findChildren<QScrollArea*>(QStringLiteral("reportTabScroll"))) {
            out[static_cast<std::size_t>(area->property("tab").toInt())] = area->widget();
        }
        return out;
    };
    // The load counts as finished before the tabs not on show are made, so wait until all six
    // slots are filled before remembering them.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto made = contents();
        return std::all_of(made.begin(), made.end(), [](QWidget* w) { return w != nullptr; });
    }, 10000));
    const auto before = contents();
    // Jumps forwards, to the last tab and back, so the result does not depend on neighbouring
    // tabs. It ends on tab 0, which is then on show during the refresh.
    for (int tab : {3, 5, 1, 0}) {
        page->selectTab(tab);
        EXPECT_EQ(contents(), before) << "tab " << tab << " was made again";
        EXPECT_TRUE(before[static_cast<std::size_t>(tab)]->isVisibleTo(page)) << tab;
    }
    // New figures make the tab on show at once and the others again afterwards.
    addSales(1);
    page->refresh();
    ASSERT_TRUE(loaded(page));
    // A missing or unchanged widget in one slot keeps the wait going, so it ends only when all six
    // tabs carry new content.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto made = contents();
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (!made[i] || made[i] == before[i]) return false;
        }
        return true;
    }, 10000));
}

TEST_F(SalesReportPageTest, AnEntryBelowItsCostShowsTheNegativeMarginInTheErrorColour)
{
    AllReportData data;
    data.report.title = QStringLiteral("Sales by Order");
    // The first entry sells for 80 at a cost of 100: margin -20, and -20 / 80 is -25.0%. The
    // second has a value of 0, so a percentage would divide by zero and has to be left out.
    data.report.dataPoints = {SalesDataPoint{QStringLiteral("Order #1"), 80, 1, std::nullopt, 100.0},
                              SalesDataPoint{QStringLiteral("Order #2"), 0, 1, std::nullopt, 10.0}};
    ReportRequests requests;
    requests.allReportData = [data](const SalesReportFilters&) { return ready(data); };
    SalesReportPage* page = open(requests);
    ASSERT_TRUE(loaded(page));
    // The expected texts are dollar amounts, so the page must not show them in the local currency.
    page->setShowInUsd(true);
    EXPECT_TRUE(shows(page, QStringLiteral("Cost $100.00")));
    EXPECT_TRUE(shows(page, QStringLiteral("Margin -$20.00 (-25.0%)")));
    EXPECT_TRUE(shows(page, QStringLiteral("Margin -$10.00"))) << "a value of 0 gives the margin alone";
    const auto footers = page->findChildren<DistributionEntryFooter*>();
    ASSERT_EQ(footers.size(), 2);
    // Compared with an optional that holds false: an empty one, meaning no known margin, would
    // fail here as well as a positive one.
    for (const auto* footer : footers) EXPECT_EQ(footer->marginPositive(), std::optional<bool>(false));
}

TEST_F(SalesReportPageTest, ProfitabilityGaugesFollowTheSignOfTheMargins)
{
    // The gauge keeps the sign and the pill drops it: a margin of -12.5 reads "-12.50%" on the
    // gauge and "12.50% of revenue" on the card. Zero is the edge case and counts as not negative.
    struct Case {
        double netProfit, netMargin;
        QString gauge, pill;
        bool negative;
    } cases[] = {{0, 0, QStringLiteral("0.00%"), QStringLiteral("0.00% of revenue"), false},
                 {-50, -12.5, QStringLiteral("-12.50%"), QStringLiteral("12.50% of revenue"), true},
                 {-40, -8, QStringLiteral("-8.00%"), QStringLiteral("8.00% of revenue"), true}};
    for (const Case& c : cases) {
        AllReportData data;
        data.metrics.netProfit = c.netProfit;
        data.metrics.netProfitMargin = c.netMargin;
        ReportRequests requests;
        requests.allReportData = [data](const SalesReportFilters&) { return ready(data); };
        SalesReportPage* page = open(requests);
        ASSERT_TRUE(loaded(page));
        page->selectTab(1);
        // QList::value gives null for a missing index, so a lost gauge fails the assertion below
        // and does not crash the test.
        QWidget* net = named(page, QStringLiteral("ModernMarginIndicator")).value(1);
        ASSERT_NE(net, nullptr);
        EXPECT_TRUE(shows(net, c.gauge));
        const QColor expected = c.negative ? AppTheme::current().colors.error : AppTheme::current().colors.infoLight;
        EXPECT_EQ(net->property("accent").value<QColor>(), expected) << c.netMargin;
        if (c.netMargin < 0) {
            // A bar cannot show less than nothing, so a negative margin leaves it empty while the
            // text still tells the amount.
            EXPECT_EQ(net->findChild<ShareBar*>(QStringLiteral("marginGaugeBar"))->fraction(), 0.0);
        }
        QWidget* netCard = named(page, QStringLiteral("ModernProfitCard")).value(2);
        EXPECT_TRUE(shows(netCard, c.pill));
        // The card's accent is compared only at a profit of zero, where it has to match the
        // gauge's.
        if (c.netProfit == 0) { EXPECT_EQ(netCard->property("accent").value<QColor>(), expected); }
        if (c.netMargin == 0) {
            // Nearly all metrics keep their defaults here; each gauge must still print a plain
            // zero and not an empty text or the result of a division by zero.
            for (QWidget* g : named(page, QStringLiteral("ModernMarginIndicator")))
                EXPECT_TRUE(shows(g, QStringLiteral("0.00%")));
            grabToPng(page, QStringLiteral("reports_profitability_empty"));
        }
        pages.clear();
    }
}

TEST_F(SalesReportPageTest, TrendsFillToTheWindowShareOrSayThereIsNoData)
{
    AllReportData one;
    one.trends = {SalesDataPoint{QStringLiteral("2025-05"), 100, 3}};
    // The first round has a single point and the second none at all, which covers both the bar and
    // the empty text.
    for (const auto& data : {one, AllReportData{}}) {
        ReportRequests requests;
        requests.allReportData = [data](const SalesReportFilters&) { return ready(data); };
        SalesReportPage* page = open(requests);
        ASSERT_TRUE(loaded(page));
        page->selectTab(5);
        if (data.trends.empty()) {
            EXPECT_TRUE(shows(page, QStringLiteral("No trend data available")));
        } else {
            auto* bar = named<ShareBar>(page, QStringLiteral("trendBar")).value(0);
            ASSERT_NE(bar, nullptr);
            // The bar has its final width only after the layout has run, and both sides of the
            // comparison below depend on it.
            QCoreApplication::processEvents();
            // The only point is also the largest, so its bar fills up to the limit: 30% of the
            // window's width cut to whole pixels, or the bar's own width if that is smaller. A
            // window of 1000 px allows 300 px.
            EXPECT_EQ(bar->filledWidth(), std::min(bar->width(), static_cast<int>(page->window()->width() * 0.3)));
        }
        pages.clear();
    }
}

// The profit and purchase cards keep their width and wrap onto the next row
// when the page narrows (a row that only shrank cut their texts), equal in
// width, from the reading start; every row's cards share one width.
TEST_F(SalesReportPageTest, TheProfitAndPurchaseCardsWrapWhenTheyNoLongerFit)
{
    // The three profit cards need at least 3 x 220 = 660 px, and four purchase cards 4 x 180 = 720
    // px, so neither set fits one row in a page 620 px wide, while 1280 px leaves room for both.
    const struct {
        int width;
        Qt::LayoutDirection direction;
        int profitRows, purchaseRows;
    } cases[] = {{1280, Qt::LeftToRight, 1, 1},
                 {1280, Qt::RightToLeft, 1, 1},
                 {620, Qt::LeftToRight, 2, 2},
                 {620, Qt::RightToLeft, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.direction == Qt::RightToLeft ? " right to left" : " left to right"));
        SalesReportPage* page = open();
        page->setLayoutDirection(c.direction);
        page->resize(c.width, 900);
        ASSERT_TRUE(loaded(page));
        // The purchase cards take their figures from here, so they are waited for before tab 4 is
        // measured.
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->state().purchaseMetrics.has_value(); }, 10000));
        const struct {
            int tab;
            const char* name;
            int minimum, rows;
        } rows[] = {{1, "ModernProfitCard", 220, c.profitRows}, {4, "purchaseMetricCard", 180, c.purchaseRows}};
        for (const auto& r : rows) {
            page->selectTab(r.tab);
            QCoreApplication::processEvents();
            const QList<QWidget*> cards = named(page, QString::fromLatin1(r.name));
            ASSERT_FALSE(cards.isEmpty()) << r.name;
            // Rows are counted as the number of different top edges among the cards.
            QList<int> tops;
            for (QWidget* card : cards) {
                EXPECT_GE(card->width(), r.minimum) << r.name << " cut to " << card->width();
                // This includes the cards on the last row: when three wrap as two and one, the
                // single card must not stretch across the row.
                EXPECT_EQ(card->width(), cards.front()->width()) << r.name;
                // Mapped to the page, so that cards compare correctly whatever parent widget holds
                // them.
                const int top = card->mapTo(page, QPoint()).y();
                if (!tops.contains(top)) tops.append(top);
            }
            EXPECT_EQ(tops.size(), r.rows) << r.name;
            // The first card stands at the reading start of its row.
            if (cards.size() > 1 && tops.size() < cards.size()) {
                // Comparing x makes sense only for cards side by side. The condition above holds
                // only if some row has two cards, and rows fill from the first card on, so cards 0
                // and 1 share the first row.
                const int first = cards.at(0)->mapTo(page, QPoint()).x(), second = cards.at(1)->mapTo(page, QPoint()).x();
                if (c.direction == Qt::RightToLeft) EXPECT_GT(first, second) << r.name;
                else EXPECT_LT(first, second) << r.name;
            }
        }
        pages.clear();
    }
}

// Trends in Arabic: the Latin period key stands at the reading start of its
// 80 px slot (it stood at the far side, a gap before it), and the rows stand
// on the card's colour, not the page's.
TEST_F(SalesReportPageTest, TrendRowsReadFromTheirStartOnTheCard)
{
    AllReportData data;
    data.trends = {SalesDataPoint{QStringLiteral("2027-01"), 100, 3}};
    const test::KeptTheme kept;
    applyTheme(AppTheme::darkTheme());
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        AppLocalizations::setActiveLocale(QString::fromLatin1(rtl ? "ar" : "en"));
        QApplication::setLayoutDirection(direction);
        ReportRequests requests;
        requests.allReportData = [data](const SalesReportFilters&) { return ready(data); };
        ASSERT_TRUE(loaded(open(requests)));
        // A second opening shows the kept report at once, as the program does.
        SalesReportPage* page = open(requests);
        page->setLayoutDirection(direction);
        ASSERT_TRUE(loaded(page));
        page->selectTab(5);
        QCoreApplication::processEvents();
        QLabel* key = nullptr;
        // The label is found by its text, and only among visible ones, because tabs not on show
        // can hold widgets too.
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("2027-01") && l->isVisible()) key = l;
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->width(), 80);
        auto* bar = named<ShareBar>(page, QStringLiteral("trendBar")).value(0);
        ASSERT_NE(bar, nullptr);
        // Both rectangles are in the page's coordinates; otherwise the overlap test would compare
        // positions within different parents.
        const QRect slot(key->mapTo(page, QPoint()), key->size()), track(bar->mapTo(page, QPoint()), bar->size());
        EXPECT_FALSE(slot.intersects(track)) << "the bar over the key's slot";
        const QImage ink = key->grab().toImage();
        // The background colour is read from the top corner away from the reading start, where no
        // letter should stand: the left corner for right to left, the right one otherwise.
        const QRgb ground = ink.pixel(rtl ? 0 : ink.width() - 1, 0);
        // Starts with the ends crossed over. A picture without ink leaves last at -1, below first,
        // and the assertion after the loop catches that before the positions are used.
        int first = ink.width(), last = -1;
        for (int x = 0; x < ink.width(); ++x)
            for (int y = 0; y < ink.height(); ++y)
                if (ink.pixel(x, y) != ground) { first = std::min(first, x); last = std::max(last, x); }
        ASSERT_GE(last, first) << "no key drawn";
        // Both directions allow the same slack of two empty columns at the reading start, since a
        // glyph need not touch the very edge of its label.
        if (rtl) EXPECT_GE(last, ink.width() - 3) << "the key stood at the slot's far side: " << first << ".." << last;
        else EXPECT_LE(first, 2) << first << ".." << last;

        QWidget* chart = named(page, QStringLiteral("trendChart")).value(0);
        auto* scroll = chart ? chart->findChild<QScrollArea*>() : nullptr;
        ASSERT_NE(scroll, nullptr);
        const QImage card = chart->grab().toImage();
        // With a single trend row, a point 4 px above the list's lower edge lies below the row and
        // shows the list's own ground.
        const QPoint below = scroll->mapTo(chart, QPoint(scroll->width() / 2, scroll->height() - 4));
        EXPECT_EQ(card.pixelColor(below).rgb(), AppTheme::current().cardColor.rgb())
            << "the list on " << card.pixelColor(below).name().toStdString();
        pages.clear();
    }
}

// The lists' and breakdown's rules are thin lines in the divider colour (a
// frame's own line drew near black on light cards, near white on dark ones);
// a product line carries its cart icon, an empty category no "Category: "
// line; a Latin name on a right-to-left card stands at the reading start, and
// the gross profit box is indented from it.
TEST_F(SalesReportPageTest, TheTabsRulesIconsAndNamesReadInBothDirections)
{
    AllReportData data;
    data.metrics.totalRevenue = 100;
    data.metrics.grossProfit = 100;
    // One product has no category and the other has one, so both forms of the category line are
    // covered by the same list.
    data.topProducts = {SalesDetail{QStringLiteral("Coffee Beans"), QString(), 2, 25, 12.5},
                        SalesDetail{QStringLiteral("Tea"), QStringLiteral("Drinks"), 1, 10, 10}};
    struct Look {
        ThemeData theme;
        Qt::LayoutDirection direction;
    } looks[] = {{AppTheme::lightTheme(), Qt::LeftToRight}, {AppTheme::darkTheme(), Qt::RightToLeft}};
    for (const Look& look : looks) {
        AppTheme::setCurrent(look.theme);
        ReportRequests requests;
        requests.allReportData = [data](const SalesReportFilters&) { return ready(data); };
        SalesReportPage* page = open(requests);
        page->setLayoutDirection(look.direction);
        ASSERT_TRUE(loaded(page));
        const bool rtl = look.direction == Qt::RightToLeft;
        const QColor rule = look.theme.colors.divider;

        page->selectTab(2);
        QStringList texts = shownTexts(page);
        // QStringList::contains compares whole texts, so this matches only a line with nothing
        // after the colon and not "Category: Drinks".
        EXPECT_FALSE(texts.contains(QStringLiteral("Category: "))) << "an empty category is none";
        EXPECT_TRUE(texts.contains(QStringLiteral("Category: Drinks")));
        QList<QWidget*> cards = named(page, QStringLiteral("listCard"));
        ASSERT_EQ(cards.size(), 2);
        for (QWidget* card : cards) {
            const auto marks = card->findChildren<QLabel*>(QStringLiteral("lineIcon"));
            ASSERT_EQ(marks.size(), 1) << "the units-sold line leads with its cart";
            EXPECT_EQ(marks.front()->property("glyph").toInt(), 0xe8cc);
            const QList<QWidget*> lines = named(card, QStringLiteral("reportDivider"));
            ASSERT_EQ(lines.size(), 1) << "the amount pill's rule";
            const QImage picture = lines.front()->grab().toImage();
            // The colour comes from the grabbed picture and not from a property or style, so the
            // check covers what is really painted.
            EXPECT_EQ(picture.pixelColor(0, picture.height() / 2).rgb(), rule.rgb());
        }
        QLabel* title = nullptr;
        for (QLabel* l : cards.front()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Coffee Beans")) title = l;
        ASSERT_NE(title, nullptr);
        // Where the painted name stands in its label: its ink's first and last columns.
        const QImage ink = title->grab().toImage();
        // The top row in the middle serves as background. Any pixel that differs from it, smoothed
        // letter edges included, counts as ink.
        const QRgb ground = ink.pixel(ink.width() / 2, 0);
        int first = ink.width(), last = -1;
        for (int x = 0; x < ink.width(); ++x)
            for (int y = 0; y < ink.height(); ++y)
                if (ink.pixel(x, y) != ground) { first = std::min(first, x); last = std::max(last, x); }
        ASSERT_GE(last, first);
        // The whole name must lie in the half at the reading start, which works because the label
        // is more than twice as wide as the name. A label shrunk to its text would fail this check
        // in both directions.
        if (rtl) EXPECT_GT(first, ink.width() / 2) << "the Latin name stood at the far (left) side";
        else EXPECT_LT(last, ink.width() / 2);

        page->selectTab(1);
        QWidget* gross = named(page, QStringLiteral("grossProfitBox")).value(0);
        QWidget* net = named(page, QStringLiteral("netProfitBox")).value(0);
        ASSERT_TRUE(gross && net);
        const QRect g(gross->mapTo(page, QPoint()), gross->size());
        const QRect n(net->mapTo(page, QPoint()), net->size());
        // The indent is measured at the reading start, which is the right edge in the mirrored
        // layout. QRect::right() is one less than x plus width, but that cancels out in the
        // difference, leaving exactly 12 px.
        if (rtl) EXPECT_EQ(n.right() - g.right(), 12) << "indented at the reading start";
        else EXPECT_EQ(g.left() - n.left(), 12);
        const QList<QWidget*> rules = named(page, QStringLiteral("reportDivider"));
        ASSERT_EQ(rules.size(), 1) << "the breakdown's rule";
        EXPECT_EQ(rules.front()->height(), 1);
        EXPECT_EQ(rules.front()->grab().toImage().pixelColor(rules.front()->width() / 2, 0).rgb(), rule.rgb());
        EXPECT_EQ(named(page, QStringLiteral("reportIconTile")).size(), 3) << "each profit card's icon on its tile";

        // The unpaid amount's pending-actions mark (it showed an overscan frame).
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->state().purchaseMetrics.has_value(); }, 10000));
        page->selectTab(4);
        QWidget* unpaid = named(page, QStringLiteral("purchaseMetricCard")).value(3);
        ASSERT_NE(unpaid, nullptr);
        EXPECT_EQ(unpaid->property("icon").toInt(), 0xf1bb);
        pages.clear();
    }
    AppTheme::setCurrent(AppTheme::lightTheme());
}

// The spinner's stage reads in the screen's language while the state keeps the English stage.
TEST_F(SalesReportPageTest, LoadingStageFollowsTheLanguage)
{
    ReportRequests never;
    // A default-constructed QFuture is cancelled and carries no result, so no basic figures reach
    // the page and it stays at this stage long enough to be read.
    never.basicMetrics = [](const SalesReportFilters&) { return QFuture<ReportOutcome<BasicMetrics>>(); };
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {{"en", "Loading basic metrics..."}, {"ar", "جارٍ تحميل المقاييس الأساسية..."}};
    for (const auto& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        SalesReportPage* page = open(never);
        // Waits for the English stage in both rounds, since the state does not change with the
        // language; only the label is compared with the translated text.
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->state().loadingStage == QLatin1String("Loading basic metrics..."); },
                                    10000)) << c.language;
        auto* label = page->findChild<QLabel*>(QStringLiteral("loadingStage"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.shown)) << c.language;
    }
}

TEST_F(SalesReportPageTest, ExportCopiesTheEnglishTextAndNothingWithoutAReport)
{
    // A known text goes in first. An export without a report must leave it there, and an empty
    // clipboard would count as a change too.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    ReportRequests never;
    never.basicMetrics = [](const SalesReportFilters&) { return QFuture<ReportOutcome<BasicMetrics>>(); };
    SalesReportPage* empty = open(never);
    empty->exportReport();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    pages.clear();

    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    addSales(2);
    SalesReportPage* page = open();
    page->setLayoutDirection(Qt::RightToLeft);
    ASSERT_TRUE(loaded(page));
    // Proves that the screen really is in Arabic; otherwise the English export below could simply
    // come from a language that was never switched.
    EXPECT_TRUE(shows(page, QString::fromUtf8("نظرة عامة")));
    page->exportReport();
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("SALES REPORT\n")));
    // The range runs from the earliest sale, 3 May, to now, 2 June, and is written with Western
    // digits although the program's language is Arabic.
    EXPECT_TRUE(text.contains(QStringLiteral("Date Range: 2025-05-03 to 2025-06-02\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total Orders: 2\n")));
    grabToPng(page, QStringLiteral("reports_overview_light_ar"));
}

TEST_F(SalesReportPageTest, EveryTabInBothThemesAndLanguages)
{
    addEveryTabData();
    struct Look {
        ThemeData theme;
        const char* language;
        const char* name;
    } looks[] = {{AppTheme::lightTheme(), "en", "light_en"}, {AppTheme::darkTheme(), "en", "dark_en"},
                 {AppTheme::darkTheme(), "ar", "dark_ar"}};
    for (const Look& look : looks) {
        AppTheme::setCurrent(look.theme);
        // The theme and the palette are set separately, and both before the page is opened, so
        // that it is built with the colours of this round.
        QApplication::setPalette(look.theme.palette());
        AppLocalizations::setActiveLocale(QString::fromLatin1(look.language));
        SalesReportPage* page = open();
        if (QLatin1String(look.language) == QLatin1String("ar")) page->setLayoutDirection(Qt::RightToLeft);
        page->setStyleSheet(QStringLiteral("QWidget#salesReportPage { background: %1; color: %2; }")
                                .arg(look.theme.pageBackground.name(), look.theme.scheme.onSurface.name()));
        ASSERT_TRUE(loaded(page));
        ASSERT_TRUE(page->state().purchaseMetrics);
        EXPECT_EQ(page->state().purchaseMetrics->totalOrders, 1);
        for (int tab = 0; tab < 6; ++tab) {
            page->selectTab(tab);
            // Lets entries and layout catch up after the switch, so the picture does not show a
            // half-filled tab.
            settle();
            grabToPng(page, QStringLiteral("reports_tab%1_%2").arg(tab).arg(QLatin1String(look.name)));
        }
        // Total Orders stays a whole number in both languages.
        page->selectTab(0);
        EXPECT_TRUE(shows(page, QStringLiteral("4")));
        pages.clear();
    }
    // The palette belongs to the whole application and would otherwise stay dark after the last
    // round.
    QApplication::setPalette(AppTheme::lightTheme().palette());
}

// A press outside the open filter menu closes it, as a popup; one inside it
// or on the header with its button leaves it open.
TEST_F(SalesReportPageTest, APressOutsideTheFilterMenuClosesIt)
{
    addSales(1);
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    page->toggleFilterMenu();
    // A QPointer turns null when its object is deleted, so the menu can be asked about safely
    // whether closing it hides or deletes it.
    QPointer<ReportFilterMenu> menu = page->filterMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->isVisible());
    QTest::mousePress(menu, Qt::LeftButton, {}, QPoint(menu->width() / 2, 8));
    EXPECT_TRUE(menu && menu->isVisible()) << "a press inside keeps it";
    const QPoint below(page->width() / 2, page->height() - 10);
    // The press goes to the widget that lies under the point, as a real one would, or to the page
    // itself if no child is there. The position is then converted into that widget's own
    // coordinates.
    QWidget* there = page->childAt(below) ? page->childAt(below) : page;
    // Guards the test itself: a menu tall enough to reach this point would turn the press into one
    // inside it.
    ASSERT_FALSE(menu->geometry().contains(below));
    QTest::mousePress(there, Qt::LeftButton, {}, there->mapFrom(page, below));
    EXPECT_TRUE(!menu || !menu->isVisible()) << "a press outside closes it";
}

TEST_F(SalesReportPageTest, TheFilterMenuAppliesQuickRangesAndShowsTheChosenOnes)
{
    addSales(1);
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    page->toggleFilterMenu();
    ReportFilterMenu* menu = page->filterMenu();
    ASSERT_NE(menu, nullptr);
    named<QPushButton>(menu, QStringLiteral("range_thisWeek")).value(0)->click();
    // On a Monday with Monday-first weeks, "This week" is today alone.
    EXPECT_TRUE(named<QPushButton>(page->filterMenu(), QStringLiteral("range_today")).value(0)->property("selected").toBool());
    // The menu is asked for again on each check because a new choice can replace it, and a pointer
    // taken earlier may then be dangling.
    EXPECT_FALSE(named<QPushButton>(page->filterMenu(), QStringLiteral("range_thisWeek")).value(0)->property("selected").toBool());
    page->setLastNDaysText(QStringLiteral("0"));
    page->applyLastNDays();
    // The start is still the one from "This week", which is today; a text of 0 must leave the
    // applied range alone.
    EXPECT_EQ(page->state().startDate->date(), now.date()) << "N 0 does nothing";
    page->setLastNDaysText(QStringLiteral("5000"));
    page->applyLastNDays();
    EXPECT_EQ(page->state().startDate->date(), now.date().addDays(-3649));
    ASSERT_TRUE(loaded(page));
    // The range was cut to 3650 days while the field still says 5000, so the pill must not claim
    // to be what is applied.
    EXPECT_FALSE(named(page->filterMenu(), QStringLiteral("lastNDaysPill")).value(0)->property("selected").toBool());
    // A start after the end is taken and gives an empty report.
    page->setStartDate(QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    page->setEndDate(QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
    ASSERT_TRUE(loaded(page));
    // One sale exists, but no day lies between 1 June and 1 May. The reversed range is not swapped
    // or refused; it just matches nothing.
    EXPECT_EQ(page->state().metrics->totalOrders, 0);
    grabToPng(page, QStringLiteral("reports_filter_menu"));
    // A reload with the same choices keeps the menu as it is; another grouping makes it again.
    const QPointer<QPushButton> today = named<QPushButton>(page->filterMenu(), QStringLiteral("range_today")).value(0);
    ASSERT_TRUE(today);
    page->refresh();
    ASSERT_TRUE(loaded(page));
    // deleteLater takes effect only when its event is handled. Without sending it here a replaced
    // button would still be alive, and the check would pass although the menu had been made again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(today);
    page->chooseGroupBy(ReportGroupBy::product);
    ASSERT_TRUE(loaded(page));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(today);
}

// The filter menu under the program's theme, light and dark, in both
// languages: every label reads whole (the quick ranges stood in one row and
// the Arabic ones were cut at both ends) and the date boxes' calendar icons
// show (primary on the program's primary-filled button, so not at all).
TEST_F(SalesReportPageTest, TheFilterMenuReadsWholeAndItsDateBoxesShowTheirIcons)
{
    addSales(1);
    const test::KeptTheme kept;
    QStringList all;
    // Holds pointers to the functions that make the themes, so theme() gives a fresh copy wherever
    // one is needed below.
    for (ThemeData (*theme)() : {&AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        applyTheme(theme());
        for (const char* language : {"en", "ar"}) {
            SCOPED_TRACE(testing::Message() << appThemeOptionName(theme().option).toStdString() << " " << language);
            const bool rtl = QLatin1String(language) == QLatin1String("ar");
            AppLocalizations::setActiveLocale(QString::fromLatin1(language));
            QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            SalesReportPage* page = open();
            ASSERT_TRUE(loaded(page));
            page->toggleFilterMenu();
            settle();
            ReportFilterMenu* menu = page->filterMenu();
            ASSERT_TRUE(menu);
            for (const QString& finding : unreadableTexts(menu))
                all << QStringLiteral("%1 %2: ").arg(appThemeOptionName(theme().option), QLatin1String(language)) + finding;
            auto* box = named<QPushButton>(menu, QStringLiteral("startDateBox")).value(0);
            ASSERT_TRUE(box);
            const QImage image = box->grab().toImage();
            const int y0 = image.height() / 2;
            // The button's own colour is read 5 px in from the reading start, just before the
            // columns searched for the icon. In a right-to-left image 100 px wide that is column
            // 94, and the search begins at 93.
            const QColor ground = image.pixelColor(rtl ? image.width() - 6 : 5, y0);
            // The icon stands in the first 40 px from the reading start.
            double best = 1;
            // Keeps the strongest contrast found, since many pixels in this area are plain ground
            // or soft edges. An icon in the button's own colour would leave best at 1, the ratio
            // of two equal tones.
            for (int y = y0 - 8; y <= y0 + 8; ++y)
                for (int i = 6; i < 40; ++i)
                    best = std::max(best, toneContrast(image.pixelColor(rtl ? image.width() - 1 - i : i, y), ground));
            EXPECT_GE(best, 3.0) << "the calendar icon shows";
            pages.clear();
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// Every tab under the program's own theme (its style sheet, palette and
// fonts), light and dark, in English and Arabic: every label and button reads
// whole (contrast, nothing cut).
TEST_F(SalesReportPageTest, EveryTabReadsUnderTheProgramsThemeInBothLanguages)
{
    addEveryTabData();
    const test::KeptTheme kept;
    const auto& looks = orvo::test::kLightAndDark;
    QStringList all;
    for (const auto& look : looks) {
        // Theme, language and direction are set before the page opens, so each round tests a page
        // built under them and not one switched over later.
        applyTheme(look.theme());
        for (const char* language : {"en", "ar"}) {
            AppLocalizations::setActiveLocale(QString::fromLatin1(language));
            QApplication::setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                           : Qt::LeftToRight);
            SalesReportPage* page = open();
            ASSERT_TRUE(loaded(page));
            for (int tab = 0; tab < 6; ++tab) {
                page->selectTab(tab);
                settle();
                // The same name marks the picture and each finding from it, so a failure text
                // leads straight to the picture to look at.
                const QString shot = QStringLiteral("reports_read_tab%1_%2_%3")
                                         .arg(tab)
                                         .arg(QLatin1String(look.name), QLatin1String(language));
                grabToPng(page, shot);
                // Findings that end with this wheel text are left out; the others are collected
                // over all tabs, themes and languages and reported together at the end, so one run
                // lists them all.
                for (const QString& finding : unreadableTexts(page))
                    if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
            }
            pages.clear();
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo::test
