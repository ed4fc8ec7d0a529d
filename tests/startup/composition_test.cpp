// The program's own composition, built as AppMain builds it, over a signed-in
// user's real business file: nothing is left unregistered or unbound, every
// route and every main-window key makes its page, every assistant destination
// leads to a registered page, and Ctrl+K, a product's name and Return open
// that product's details.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/features/assistant/pages/zibbo_home_page.h"
#include "app/features/assistant/services/navigation_action_provider.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/features/assistant/widgets/zibbo_search_bar.h"
#include "app/features/calendar/calendar_registration.h"
#include "app/features/calendar/pages/scheduled_orders_page.h"
#include "app/features/contacts/contacts_registration.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/core/feature_module.h"
#include "app/features/documents/documents_registration.h"
#include "app/features/nursery/nursery_registration.h"
#include "app/features/nursery/pages/students_page.h"
#include "app/features/purchases/pages/purchase_page.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/features/sales_orders/sales_orders_registration.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_controller.h"
#include "app/pages/home_page_catalog.h"
#include "app/pages/main_app_home.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/core/routes.h"
#include "app/providers/auth_provider.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/update/update_check_controller.h"
#include "app/startup/composition.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/navigator.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "base/workers/worker_pool.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/feature_switches.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"
#include "tests/support/try_wait.h"

#include <QAbstractProxyModel>
#include <QLineEdit>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <type_traits>

namespace orvo {
namespace {

// What a page or feature cannot do without has no default: leaving it out of
// the registration or the page's options does not compile.
static_assert(!std::is_default_constructible_v<SalesOrdersPorts>);
static_assert(!std::is_default_constructible_v<DocumentPorts>);
static_assert(!std::is_default_constructible_v<CalendarPorts>);
static_assert(!std::is_default_constructible_v<ContactPorts>);
static_assert(!std::is_default_constructible_v<NurseryPorts>);
// The asserts above cover the ports handed over when a feature is registered; from here on they
// cover the options a page is built with.
static_assert(!std::is_default_constructible_v<SalesOrdersPageOptions>);
static_assert(!std::is_default_constructible_v<ScheduledOrdersPageOptions>);
static_assert(!std::is_default_constructible_v<ContactsPageOptions>);
static_assert(!std::is_default_constructible_v<StudentsPageOptions>);

// Gives each test a fresh private data folder, a database opened for the user "composer" and one
// product and one contact to find by id. The composition is not part of that fresh state: it
// belongs to the process and is shared between tests, so a test that needs other modules drops it
// and leaves the next SetUp to build it again.
class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The variable is set before the logger starts and the database opens, and TearDown puts
        // it back after both are finished with, so the whole life of the test's files falls inside
        // the redirected folder.
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        AppDatabase::reinitializeForUser(QStringLiteral("composer"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        // Builds the composition on the first test, or on the first one after a test that called
        // dropComposition; otherwise it hands back the one already standing.
        test::composeOnce();
        (void)db().products().insert(db::ProductsCompanion::insert(kProductId, QStringLiteral("Saffron Tea"), 4, 1));
        (void)db().contacts().insert(db::ContactsCompanion::insert(kContactId, QStringLiteral("Rana Haddad")));
    }
    void TearDown() override
    {
        // The database closes here without waiting for page loads. A test that makes pages
        // therefore has to call settleCompositionLoads itself before it ends, or a worker could
        // still be reading when the file goes.
        AppDatabase::closeDatabase();
        MoneySettings::resetForTesting();
        AppLogger::resetForTesting();
        localData.reset();
    }

    static AppDatabase& db() { return AppDatabase::getInstance(); }

    // These ids are written by SetUp and used again as route arguments and expected results, so
    // the rows and the lookups cannot drift apart.
    static constexpr char kProductId[] = "product-saffron";
    static constexpr char kContactId[] = "contact-rana";

    QTemporaryDir dir;
    test::TempPreferences preferences;
    // Held by pointer so that the variable is set only once SetUp has checked the folder, and is
    // put back at a chosen point in TearDown rather than when the members are destroyed.
    std::unique_ptr<test::ScopedEnv> localData;
};

TEST_F(CompositionTest, TheSelfCheckFindsNothing)
{
    // The findings are joined into one string and compared with an empty one, so a failure prints
    // the findings themselves and not just their number.
    EXPECT_EQ(test::composeOnce().selfCheck().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_TRUE(PageRegistry::isComplete());
    // An absent port is named, never silent.
    for (const PortNote& note : Composition::absentPorts()) EXPECT_FALSE(note.reason.isEmpty()) << note.port.toStdString();
}

// The composition is built from the root's list and takes back what it built:
// once whole, once without the school and people modules. Each module's line
// in the list shows here; one taken out fails the whole build's expectations.
TEST_F(CompositionTest, EachBuildRegistersTheRoutesAndRailEntriesOfItsModules)
{
    // PageRegistry is shared by the process, and this test later expects it to be empty. The
    // shared composition must be gone first, or its registrations would mix with those of the
    // builds below. It is not rebuilt here; the next composeOnce does that.
    test::dropComposition();
    QStringList everyRoute;
    // Routes and page keys are sorted on both sides, so the order in which modules register them
    // does not matter. The rail and the switches are compared unsorted further down: there the
    // order is part of what is expected.
    for (const Route& route : routes::all) everyRoute << route.name();
    everyRoute.sort();
    QStringList everyKey;
    for (const PageKey& key : pageKeys::all) everyKey << key.name();
    everyKey.sort();
    QStringList everySwitch;
    for (const auto& feature : test::allFeatureSwitches()) everySwitch << feature->featureId();
    // Leaving out both modules is expected to remove these five routes and no other, so the "hr"
    // module counts here for a key, a rail entry and a switch but for no route.
    const QStringList schoolRoutes{routes::studentDetails.name(), routes::studentForm.name(), routes::studentAttendance.name(),
                                   routes::eventAttendance.name(), routes::createEvent.name()};
    // The same three names are taken from the page keys and from the rail, which works because a
    // rail entry carries the name of its page key.
    const QStringList leftOutKeys{pageKeys::students.name(), pageKeys::attendance.name(), pageKeys::hr.name()};
    // Written out by hand and in order, so a module moved or dropped in the root's list shows as a
    // difference. The whole rail has 16 entries; without students, attendance and hr the second
    // case expects 13, the rest in unchanged order.
    const QStringList wholeRail{QStringLiteral("pos"),       QStringLiteral("inventory"), QStringLiteral("calendar"),
                                QStringLiteral("contacts"),  QStringLiteral("messages"),  QStringLiteral("students"),
                                QStringLiteral("attendance"), QStringLiteral("sales"),    QStringLiteral("purchase"),
                                QStringLiteral("scheduled"), QStringLiteral("recurring"), QStringLiteral("expenses"),
                                QStringLiteral("hr"),        QStringLiteral("reports"),   QStringLiteral("apps"),
                                QStringLiteral("settings")};
    const auto text = [](const QStringList& list) { return list.join(QLatin1Char(' ')).toStdString(); };
    // Takes the list by value, so the full lists stay whole for the other case, and removeAll
    // keeps the order of what is left.
    const auto without = [](QStringList list, const QStringList& gone) {
        for (const QString& name : gone) list.removeAll(name);
        return list;
    };
    struct Case {
        const char* name;
        QStringList leftOut;
        QStringList routes;
        QStringList keys;
        QStringList rail;
        QStringList switches;
    };
    // The expected lists of the second case are derived from those of the first, so a new route,
    // key or switch needs no second edit here unless it belongs to a module that is left out.
    const std::vector<Case> cases{
        {"whole", {}, everyRoute, everyKey, wholeRail, everySwitch},
        {"without school and people",
         {QStringLiteral("nursery"), QStringLiteral("hr")},
         without(everyRoute, schoolRoutes),
         without(everyKey, leftOutKeys),
         without(wholeRail, leftOutKeys),
         without(everySwitch, {QStringLiteral("nursery"), QStringLiteral("hr")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new module list is made for each case, because the list is moved into the composition
        // and cannot be used twice.
        FeatureModules modules = Composition::modules(test::compositionServices());
        std::erase_if(modules, [&c](const auto& module) { return c.leftOut.contains(module->id()); });
        {
            // The inner block sets the composition's lifetime: it is destroyed at the closing
            // brace, and the checks after the brace look at what its destructor left in the
            // registry.
            const Composition composition(test::compositionServices(), std::move(modules));
            QStringList routes = composition.routes();
            routes.sort();
            QStringList keys = composition.pageKeys();
            keys.sort();
            EXPECT_EQ(text(routes), text(c.routes));
            EXPECT_EQ(text(keys), text(c.keys));
            EXPECT_EQ(text(composition.railKeys()), text(c.rail));
            EXPECT_EQ(text(composition.switchIds()), text(c.switches));
            EXPECT_EQ(composition.selfCheck().join(QLatin1Char('\n')).toStdString(), "");
            // The composition's own list of routes was compared above; this asks the registry, so
            // that a route which is listed but never reached the registry is caught too.
            for (const QString& route : c.routes) EXPECT_TRUE(PageRegistry::routes().contains(route)) << route.toStdString();
        }
        // Gone with it: nothing of it stays registered.
        EXPECT_TRUE(PageRegistry::routes().isEmpty()) << PageRegistry::routes().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(PageRegistry::logicalPageKeys().isEmpty());
        EXPECT_FALSE(PageRegistry::isComplete());
    }
    EXPECT_TRUE(PageRegistry::registrationErrors().isEmpty()) << PageRegistry::registrationErrors().join(QLatin1Char(' ')).toStdString();
}

// A module whose declaration and registration disagree, or whose need is
// left on nothing: what the self-check of the module list must say.
class FaultyModule final : public FeatureModule {
public:
    // Each field feeds one override: declared goes to routes(), registers to registerPages() and
    // unbound to unboundNeeds(). Because they are set apart from each other, a case can make the
    // module's declaration and its registration disagree.
    struct Faults {
        std::vector<Route> declared;
        std::vector<Route> registers;
        QStringList unbound;
    };
    explicit FaultyModule(Faults faults) : faults_(std::move(faults)) {}
    [[nodiscard]] QString id() const override { return QStringLiteral("faulty"); }
    [[nodiscard]] std::vector<Route> routes() const override { return faults_.declared; }
    void registerPages() const override
    {
        // The factory returns null because the self-check is about which routes are registered;
        // this test never creates a page from them.
        for (const Route& route : faults_.registers)
            PageRegistry::registerPage(route, [](const QVariantMap&) -> QWidget* { return nullptr; });
    }
    [[nodiscard]] QStringList unboundNeeds() const override { return faults_.unbound; }

private:
    Faults faults_;
};

TEST_F(CompositionTest, TheSelfCheckNamesEachModulesFault)
{
    // The shared composition registers /contact_statement itself. With it still standing, the case
    // that declares that route without registering it would find it in the registry all the same.
    test::dropComposition();
    struct Case {
        const char* name;
        FaultyModule::Faults faults;
        QString finding;
    };
    // Each case sets a single fault. In the first, contactStatement is in declared while registers
    // is empty, so the module promises a route that never arrives; the second swaps the two lists;
    // the third leaves both empty and names one unbound need.
    const std::vector<Case> cases{
        {"declared, never registered", {{routes::contactStatement}, {}, {}},
         QStringLiteral("faulty: route not registered under its constant: /contact_statement")},
        {"registered, never declared", {{}, {routes::contactStatement}, {}},
         QStringLiteral("faulty: registers an undeclared route: /contact_statement")},
        {"a need left on nothing", {{}, {}, {QStringLiteral("the printer")}}, QStringLiteral("faulty: need unbound: the printer")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds the faulty module alone, so each finding that begins with "faulty:" comes
        // from the case at hand.
        FeatureModules modules;
        modules.push_back(std::make_unique<FaultyModule>(c.faults));
        const Composition composition(test::compositionServices(), std::move(modules));
        // Looks for the finding among the others instead of comparing the whole list: a
        // composition of one module may have more to report, and that is not what this test is
        // about.
        EXPECT_TRUE(composition.selfCheck().contains(c.finding)) << composition.selfCheck().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(CompositionTest, EveryMainWindowKeyMakesItsPage)
{
    // Declared before the holder, so it is destroyed after it: the pages made with this controller
    // go first.
    HomeController home(&Composition::readHomeFeatureFlags);
    const QStringList keys = test::composeOnce().homeKeys();
    // The rail, the drawer and the grid menu list the compact list's keys.
    HomeFeatureFlags all;
    // With the optional features all switched on, the compact list is at its longest, so the keys
    // that depend on a feature are checked as well.
    all.nursery = all.recurring = all.expenses = all.hr = all.warehouse = all.tables = true;
    for (const QString& key : HomePageCatalog::compactList(all)) EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    // Takes ownership of the pages as they are made and deletes them together at the end of the
    // test, after the loads have been settled.
    QWidget holder;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const auto page = PageRegistry::logicalPage(key);
        // An unknown key ends the test here, since there is no factory to call. A factory that
        // returns null is only recorded, and the loop goes on to the next key.
        ASSERT_TRUE(page);
        QWidget* made = page->factory(home);
        EXPECT_TRUE(made);
        if (made) made->setParent(&holder);
    }
    test::settleCompositionLoads();
}

// Each route with arguments naming the records of the fixture; the routes of
// records the fixture does not hold must make nothing, not fail.
TEST_F(CompositionTest, EveryRouteMakesItsPage)
{
    struct Case {
        Route route;
        QVariantMap arguments;
        bool makesPage;
    };
    // SetUp writes one product and one contact, so the cases expected to make nothing use ids that
    // are not in the file: "no-such-product" and 999. The product route appears with both kinds of
    // id, which shows that the result depends on the record and not on the route.
    const std::vector<Case> cases{
        {routes::productDetails, routes::ProductDetailsArgs{kProductId}.toMap(), true},
        {routes::productDetails, routes::ProductDetailsArgs{QStringLiteral("no-such-product")}.toMap(), false},
        {routes::addProduct, {}, true},
        {routes::addExpense, {}, true},
        {routes::contactDetails, routes::ContactDetailsArgs{kContactId, 0}.toMap(), true},
        {routes::addContact, {}, true},
        {routes::contactOrders, routes::ContactOrdersArgs{kContactId, QStringLiteral("Rana Haddad")}.toMap(), true},
        {routes::contactStatement, {{QStringLiteral("contactId"), kContactId}}, true},
        {routes::warehouseStock, {}, true},
        {routes::warehouseManagement, {}, true},
        {routes::transferOrders, {}, true},
        {routes::syncSettings, {}, true},
        {routes::studentForm, {}, true},
        {routes::createEvent, {}, true},
        {routes::invoiceDetails, routes::InvoiceDetailsArgs{999}.toMap(), false},
        {routes::taskDetails, routes::TaskDetailsArgs{999}.toMap(), false},
        {routes::studentDetails, routes::StudentDetailsArgs{999, 0}.toMap(), false},
    };
    QWidget holder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.path);
        // Checked before the page is created, so a null page below means that the record was not
        // found, not that the route is unknown.
        ASSERT_TRUE(PageRegistry::has(c.route));
        QWidget* page = PageRegistry::create(c.route, c.arguments);
        EXPECT_EQ(page != nullptr, c.makesPage);
        if (page) page->setParent(&holder);
    }
    test::settleCompositionLoads();
    // Covers the routes that have no case above, such as the event attendance page, by their
    // registration alone.
    for (const Route& route : routes::all) EXPECT_TRUE(PageRegistry::has(route)) << route.path;
}

// The event attendance page as a host embeds it (the calendar does): its back
// arrow and its previous / next buttons answer to the host's callbacks over
// the host's list (the back arrow did nothing, previous / next never showed).
TEST_F(CompositionTest, TheEventAttendanceRouteAnswersToItsHost)
{
    auto& c = db().connection();
    std::vector<qint64> ids;
    for (const char* name : {"Morning circle", "Swimming"}) {
        // Both events are dated to the start of the current day, and the id is read right after
        // each insert on the same connection, so ids follows the order of the names.
        c.execute("INSERT INTO attendance_events (name, event_type, event_date, updated_at) VALUES (?, 'one_time', ?, ?)",
                  {QString::fromLatin1(name), QDate::currentDate().startOfDay().toSecsSinceEpoch(),
                   QDateTime::currentSecsSinceEpoch()});
        ids.push_back(c.lastInsertRowId());
    }
    int closes = 0;
    std::vector<qint64> navigated;
    routes::EventAttendanceArgs args;
    args.eventId = ids[0];
    // The open event is the first of two, so there is a next one to go to: pressing next must hand
    // the host ids[1].
    args.eventIds = {ids[0], ids[1]};
    // The callbacks capture locals by reference. Those locals are declared before the holder that
    // owns the page, so they outlive the page. The callbacks travel inside the argument map along
    // with the ids.
    args.host.onClose = [&closes] { ++closes; };
    args.host.onNavigate = [&navigated](qint64 id) { navigated.push_back(id); };
    QWidget holder;
    QWidget* page = PageRegistry::create(routes::eventAttendance, args.toMap());
    ASSERT_TRUE(page);
    page->setParent(&holder);
    holder.resize(1100, 760);
    holder.show();
    auto* next = page->findChild<QToolButton*>(QStringLiteral("nextEvent"));
    ASSERT_TRUE(next);
    // Polls for up to ten seconds before clicking. isVisibleTo asks whether the button would show
    // within the holder, so the answer does not depend on the window being exposed on screen.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(next->isVisibleTo(&holder), 10000);
    next->click();
    // Comparing the whole vector also checks that the host was called once, not only that it got
    // the right id.
    EXPECT_EQ(navigated, std::vector<qint64>{ids[1]});
    page->findChild<QToolButton*>(QStringLiteral("backButton"))->click();
    EXPECT_EQ(closes, 1);
    test::settleCompositionLoads();
    // The rows are removed after the loads have settled, so no load of the page is still reading
    // them.
    c.execute("DELETE FROM attendance_events WHERE id IN (?, ?)", {ids[0], ids[1]});
}

TEST_F(CompositionTest, EveryAssistantDestinationIsARegisteredPage)
{
    // Without a navigator the assistant could name a destination but not go there, so the rest of
    // the test would prove little.
    ASSERT_TRUE(Composition::assistant().hasNavigator());
    for (const ZibboAction& action : NavigationActionProvider::table()) {
        SCOPED_TRACE(action.id.toStdString());
        const ZibboDestination to = ZibboService::destinationFor(action);
        // A destination is either a main-window key or a route, and each is looked up in its own
        // part of the registry. One that is only a message opens no page, so for an action in this
        // table it counts as a failure.
        switch (to.kind) {
        case ZibboDestination::Kind::logicalPage: EXPECT_TRUE(PageRegistry::logicalPage(to.key)); break;
        case ZibboDestination::Kind::route: EXPECT_TRUE(PageRegistry::has(to.route)); break;
        case ZibboDestination::Kind::message: ADD_FAILURE() << "leads nowhere: " << to.key.toStdString(); break;
        }
    }
    QWidget holder;
    // Search results carry a type and an id instead of an action, and take another path to their
    // destination. One result of each type is built by hand for the records SetUp wrote.
    for (const auto& [type, id] : {std::pair{"product", kProductId}, std::pair{"contact", kContactId}}) {
        SearchResult found;
        found.entityType = QLatin1String(type);
        found.id = QLatin1String(id);
        const auto to = Composition::assistant().destinationFor(found);
        ASSERT_TRUE(to) << type;
        ASSERT_EQ(to->kind, ZibboDestination::Kind::route);
        // The page is really created, not just looked up. The product route makes nothing for an
        // id it cannot find, so a product page here shows that the id came through in the
        // arguments under the name the factory reads.
        QWidget* page = PageRegistry::create(to->route, to->arguments);
        EXPECT_TRUE(page) << type;
        if (page) page->setParent(&holder);
    }
    test::settleCompositionLoads();
}

// The assistant's switch, as the root's list binds it, starts the service,
// and a second start adds nothing.
TEST_F(CompositionTest, TheAssistantsSwitchStartsTheServiceOnce)
{
    // This list is separate from the shared composition's, but its switch acts on the one service
    // that Composition::assistant() returns, which is where the result is checked.
    FeatureModules modules = Composition::modules(test::compositionServices());
    const auto zibbo = std::ranges::find_if(modules, [](const auto& module) { return module->id() == QLatin1String("zibbo"); });
    ASSERT_NE(zibbo, modules.end());
    const FeatureSwitches switches = (*zibbo)->makeSwitches();
    ASSERT_EQ(switches.size(), 1u);
    switches.front()->initialize();
    ASSERT_TRUE(Composition::assistant().isInitialized());
    // The count after the first start is the reference. If a second start registered the
    // searchables again, the number would grow and the last check would fail.
    const auto searchables = Composition::assistant().engine().searchEngine().searchables().size();
    EXPECT_GT(searchables, 0u);
    switches.front()->initialize();
    EXPECT_EQ(Composition::assistant().engine().searchEngine().searchables().size(), searchables);
}

// Drives the overlay that Ctrl+K opened, once its loop runs: types the name,
// waits for the answer, presses Return.
void typeAndChooseOnceAnswered(const QString& text)
{
    // A zero timer runs when an event loop next turns. The caller can therefore queue this before
    // pressing Ctrl+K, and it runs inside the loop of the overlay that the key press opens.
    QTimer::singleShot(0, [text] {
        ZibboOverlay* overlay = ZibboOverlay::current();
        // If no overlay opened there is nothing to drive; the caller's own wait then runs out and
        // fails the test.
        if (!overlay) return;
        QTest::keyClicks(overlay->searchBar()->field(), text);
        // The timer is a child of the overlay and the connection uses the overlay as its context,
        // so the polling ends with the overlay however it is closed.
        auto* poll = new QTimer(overlay);
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, overlay, [overlay, poll] {
            // Return has to wait for both conditions: while loading, the answer is not complete,
            // and with no results there would be nothing to choose.
            if (overlay->isLoading() || overlay->resultModel()->resultCount() == 0) return;
            // Stopped before Return is sent, so that no later tick can press it a second time.
            poll->stop();
            QTest::keyClick(overlay->searchBar()->field(), Qt::Key_Return);
        });
        poll->start();
        // Never left open: a search that never answers ends the test's wait.
        QTimer::singleShot(60000, overlay, [overlay] { overlay->reject(); });
    });
}

TEST_F(CompositionTest, CtrlKAProductsNameAndReturnOpenTheProductsDetails)
{
    Navigator root;
    // Opening a details page from the assistant needs a root navigator, and the one on this test's
    // stack must be it: the wait below watches its current page.
    ASSERT_EQ(Navigator::root(), &root);
    QWidget* home = PageRegistry::create(routes::home);
    ASSERT_TRUE(home);
    root.push(home);
    root.resize(1280, 720);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // The shortcut is sent to the frame itself, so the page the home route makes must really be a
    // POSHomePage.
    auto* frame = qobject_cast<POSHomePage*>(home);
    ASSERT_TRUE(frame);

    typeAndChooseOnceAnswered(QStringLiteral("Saffron"));
    QTest::keyClick(frame, Qt::Key_K, Qt::ControlModifier);
    ProductDetailsPage* details = nullptr;
    // The lambda stores the cast result as it tests it, so details is set once the wait succeeds.
    // While another page is current the cast gives null and the wait goes on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (details = qobject_cast<ProductDetailsPage*>(root.currentPage())) != nullptr; }, 60000));
    EXPECT_EQ(details->options().product.id, QLatin1String(kProductId));
    // Choosing a search result must open the product for reading, not for editing.
    EXPECT_FALSE(details->options().startInEditMode);
    test::settleCompositionLoads();
}

TEST_F(CompositionTest, TheAssistantHomeIsReachedFromTheMainWindowAndLeadsBack)
{
    Navigator root;
    auto* appHomePage = new MainAppHome;
    MainAppHome& appHome = *appHomePage;
    root.push(appHomePage);
    root.resize(1280, 720);
    root.show();
    auto* frame = appHome.findChild<POSHomePage*>();
    ASSERT_TRUE(frame);
    // Alt is what sets this apart from the test before: Ctrl+K opens the overlay over the current
    // page, Ctrl+Alt+K replaces the main window with the assistant's home page.
    QTest::keyClick(frame, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appHome.findChild<ZibboHomePage*>() != nullptr; }, 30000));
    EXPECT_TRUE(appHome.isAssistantHome());

    appHome.navigateToApp(QStringLiteral("sales"));
    POSHomePage* back = nullptr;
    // Finding a frame is not enough, since a hidden one would be found too; it must also be
    // visible within the app home. The pointer is looked up anew on each poll rather than kept
    // from before the switch.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (back = appHome.findChild<POSHomePage*>()) != nullptr && back->isVisibleTo(&appHome); }, 30000));
    // Shows that the request made from the assistant's home reached the frame's controller, not
    // just that the frame came back.
    EXPECT_EQ(back->controller()->currentPage(), QStringLiteral("sales"));
    test::settleCompositionLoads();
}

// The home frame's update check is the deployment's own: on Linux it installs
// the release's Linux package, not the Windows installer.
TEST_F(CompositionTest, TheHomeFramesUpdateCheckTakesThePlatformsPackage)
{
    // The window is never shown: the controller is expected to exist as soon as the app home is
    // constructed.
    MainAppHome appHome;
    const auto* update = appHome.findChild<UpdateCheckController*>();
    ASSERT_TRUE(update);
#ifdef Q_OS_LINUX
    EXPECT_TRUE(update->installsLinuxPackage());
#else
    EXPECT_FALSE(update->installsLinuxPackage());
#endif
    test::settleCompositionLoads();
}

// Holds every worker of the shared pool until let go: a page's load queued
// meanwhile cannot start, so the page can be closed while it is pending.
class HeldPool {
public:
    // Earlier loads are settled first so that the workers are free, then one blocking task is
    // started per thread. With four threads that makes four tasks, and a page load queued
    // afterwards has to wait behind them.
    HeldPool()
    {
        test::settleCompositionLoads();
        QThreadPool* pool = orvo::workerPool();
        // Bounded: a page that waits for a load on the UI thread (a few still do)
        // would otherwise never finish being made.
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([this] {
                // Each task reports that it is running before it blocks, so the constructor can
                // tell a task that holds a thread from one that is merely queued.
                started_.release();
                (void)gate_.tryAcquire(1, 3000);
            });
        // Takes all the reports at once: with four threads it succeeds only after four tasks have
        // started. If that does not happen within a minute, holding() is false and the test stops
        // instead of running without the hold.
        holding_ = started_.tryAcquire(pool->maxThreadCount(), 60000);
    }
    [[nodiscard]] bool holding() const { return holding_; }
    // Opens the gate even when a failed assertion leaves the test early, so the workers do not sit
    // out their time limit.
    ~HeldPool() { release(); }
    void release()
    {
        // The tests release by hand and the destructor does so again; the flag keeps the second
        // call from adding more permits.
        if (released_) return;
        released_ = true;
        // One permit for each blocked task, so all the workers are let go together.
        gate_.release(orvo::workerPool()->maxThreadCount());
    }

private:
    QSemaphore started_;
    QSemaphore gate_;
    bool holding_ = false;
    bool released_ = false;
};

// Shown (most pages start their load when shown), then closed at once.
void closeWhileLoading(QWidget* page)
{
    // A factory or a route may make no page; then there is nothing to close.
    if (!page) return;
    page->resize(1000, 700);
    page->show();
    // Delivers the events already posted, which gives a load that is started from such an event
    // the chance to be queued before the page goes.
    QCoreApplication::sendPostedEvents();
    // Deleted directly and not with deleteLater: the page has to be gone before the caller lets
    // the workers run.
    delete page;
}

// The open sales and purchase lists and a contact's orders follow their
// tables: documents a sync pulled (written on the worker's own connection,
// then announced on the window's, as the sync worker does) show without a
// reopen.
TEST_F(CompositionTest, OpenDocumentListsFollowWhatASyncPulled)
{
    HomeController home(&Composition::readHomeFeatureFlags);
    QWidget holder;
    holder.resize(1200, 800);
    auto* sales = qobject_cast<SalesOrdersPage*>(PageRegistry::logicalPage(QStringLiteral("sales"))->factory(home));
    auto* purchases = qobject_cast<PurchasePage*>(PageRegistry::logicalPage(QStringLiteral("purchase"))->factory(home));
    QWidget* contactOrders =
        PageRegistry::create(routes::contactOrders, routes::ContactOrdersArgs{kContactId, QStringLiteral("Rana Haddad")}.toMap());
    ASSERT_TRUE(sales);
    ASSERT_TRUE(purchases);
    ASSERT_TRUE(contactOrders);
    // The casts give the list a single element type, without which it could not be deduced from
    // three different pointer types.
    for (QWidget* page : {static_cast<QWidget*>(sales), static_cast<QWidget*>(purchases), contactOrders})
        page->setParent(&holder);
    holder.show();
    // Lets the first loads finish, so the zero counts below are real answers from an empty table
    // and the later counts can only come from following the change.
    test::settleCompositionLoads();
    // The documents of the list's own tab.
    const auto rows = [](OrdersProxyModel* proxy) { return proxy->matchCount(); };
    ASSERT_EQ(rows(sales->proxy()), 0);
    ASSERT_EQ(rows(purchases->proxy()), 0);
    // With no orders the contact's page has not made its list at all, so the list is looked up by
    // name again later rather than kept.
    ASSERT_FALSE(contactOrders->findChild<SalesOrdersPage*>(QStringLiteral("contactOrdersPage")));

    {
        // A second connection to the same file, closed at the end of this block. Both rows are
        // therefore written and visible to other connections before the change is announced.
        sql::Connection worker(db().connection().path());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // One document of each type, both for the same contact: the sales list should go from 0 to
        // 1, the purchase list from 0 to 1, and the contact's list, which takes both types, to 2.
        // They are marked as pushed, as rows that came from the server are.
        for (const char* type : {"salesOrder", "purchaseOrder"})
            worker.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, customer_id, updated_at, is_pushed) "
                           "VALUES (?, 1, 0, 1, ?, ?, ?, 1)",
                           {now, QString::fromLatin1(type), QString::fromLatin1(kContactId), now});
    }
    {
        // The window's connection did not write these rows, so it is told by name which table
        // changed. The transaction writes nothing itself; it is there to carry the mark to a
        // commit.
        sql::Transaction announce(db().connection(), sql::Transaction::Mode::deferred);
        db().connection().markChanged(QStringLiteral("invoices"));
        announce.commit();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(sales->proxy()) == 1; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(purchases->proxy()) == 1; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up on each poll, because the list does not exist until the page has seen that
            // there are orders.
            auto* list = contactOrders->findChild<SalesOrdersPage*>(QStringLiteral("contactOrdersPage"));
            // Counts the rows of the source model and not matchCount, which covers just the
            // documents of the list's own tab; here both types must be counted.
            return list && list->isVisibleTo(&holder) && list->proxy()->sourceModel()->rowCount() == 2;
        },
        10000));
    test::settleCompositionLoads();
}

// A page closed while its worker load is still out: the load's answer finds
// it gone and touches nothing (Qt's context-bound continuation asserts here).
TEST_F(CompositionTest, APageClosedWhileItsLoadRunsIsLeftAlone)
{
    HomeController home(&Composition::readHomeFeatureFlags);
    // Pages that are reached by a route and not by a main-window key, tried in the same way in the
    // second loop.
    const std::vector<std::pair<Route, QVariantMap>> routed{
        {routes::productDetails, routes::ProductDetailsArgs{kProductId}.toMap()},
        {routes::contactDetails, routes::ContactDetailsArgs{kContactId, 0}.toMap()},
        {routes::addExpense, {}},
    };
    for (const QString& key : test::composeOnce().homeKeys()) {
        SCOPED_TRACE(key.toStdString());
        // A new hold for each page, so every load is tested against workers that are all busy when
        // the page is made.
        HeldPool held;
        ASSERT_TRUE(held.holding());
        const auto page = PageRegistry::logicalPage(key);
        ASSERT_TRUE(page);
        closeWhileLoading(page->factory(home));
        // The order is the point of the test: the page is deleted first, then the workers are let
        // go, so its load runs and its answer arrives with no page left to take it.
        held.release();
        // Waits while held is still alive, because the blocked tasks use its semaphores. It also
        // delivers the late answers inside this round, so a failure shows under the key in the
        // trace.
        test::settleCompositionLoads();
    }
    for (const auto& [route, arguments] : routed) {
        SCOPED_TRACE(route.path);
        HeldPool held;
        ASSERT_TRUE(held.holding());
        // Created from the registry with the arguments of an existing record, so the page has
        // something to load; the steps and their order are those of the first loop.
        closeWhileLoading(PageRegistry::create(route, arguments));
        held.release();
        test::settleCompositionLoads();
    }
}

}  // namespace
}  // namespace orvo
