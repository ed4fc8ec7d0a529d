// The Restaurant page over a real business file, the real module switches and
// a temporary preference store: what each module switch shows and announces,
// the table options and format stored before anything moves, a refused or
// failing write that leaves things where they were, the floors and tables
// view inside the page, and the order display falling back to this window.
#include "app/data/data_service.h"
#include "app/features/restaurant/pages/embedded_tables_view.h"
#include "app/features/restaurant/pages/tables_management_content.h"
#include "app/models/invoice.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/settings/pages/restaurant_settings_page.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "app/features/settings/pages/settings_main_page.h"
#include "app/features/settings/pages/settings_search_items.h"
#include "app/features/settings/widgets/section_flash.h"
#include "app/features/settings/widgets/settings_highlight_notifier.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/page_registry.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notification_card.h"
#include "tests/features/core/feature_test_fixture.h"
#include "tests/features/settings/settings_test_support.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace orvo::test {
namespace {

// Gives an empty string when no card is up, so comparing it with a message also fails when nothing
// was announced. It reads whatever card is current, and an earlier message therefore stays
// readable until another replaces it.
QString currentSnack()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

class RestaurantSettingsPageTest : public FeatureTest {
protected:
    // The theme is applied before any test makes a page, so every page is built and pictured with
    // it.
    void SetUp() override
    {
        FeatureTest::SetUp();
        applyTheme();
    }
    void TearDown() override
    {
        // The page goes first, while everything the base fixture set up is still there for its
        // destructor to use.
        page.reset();
        // Objects released with deleteLater() wait for an event loop, and none runs between tests;
        // delivering the deferred deletes by hand destroys them before the base fixture is torn
        // down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The locale is shared by the whole process, so a test that ended in Arabic would
        // otherwise pass it on to the next one.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        FeatureTest::TearDown();
    }
    // The real floors and tables view, as the composition binds it.
    [[nodiscard]] static RestaurantSettingsOptions withTablesView() { return {.makeTablesView = &makeEmbeddedTablesView}; }
    // Null when no view is open. The tests dereference the result unchecked, so they assert on
    // tablesView() before calling this.
    [[nodiscard]] static TablesManagementContent* tables(const RestaurantSettingsPage& page)
    {
        return qobject_cast<TablesManagementContent*>(page.tablesView());
    }
    // Makes and shows the one page a test works on, then runs the pending events so its visibility
    // and layout can be checked. Each call destroys the page of the call before, and a reference
    // kept from that earlier call must not be used again.
    RestaurantSettingsPage& open(RestaurantSettingsOptions options = withTablesView())
    {
        // Without this the old page would live until the assignment below, and two pages would
        // exist side by side while the new one is built.
        page.reset();
        SettingsPageContext context;
        // Counts announcements over all pages opened in a test; a test that wants a count of its
        // own sets changes to 0 first.
        context.onSettingsChanged = [this] { ++changes; };
        page = std::make_unique<RestaurantSettingsPage>(test::settingsServices(), std::move(options), context);
        page->resize(900, 760);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    // The hub with the real Restaurant page, opened on it through its "tables"
    // search result; null when that result is not the only one.
    static std::unique_ptr<SettingsMainPage> openHubOnTables(SettingsTimeline* timeline = nullptr)
    {
        SettingsMainPageOptions options;
        options.timeline = timeline;
        // Answers yes whatever the module switches say, so the hub can be opened on this page with
        // neither module switched on.
        options.restaurantEnabled = [] { return true; };
        // The hub calls this whenever it needs the page and passes its own context, so pages made
        // here never touch the fixture's changes counter or its page member.
        options.pages[SettingsSearchItems::kRestaurant] = [](const SettingsPageContext& context) {
            return new RestaurantSettingsPage(test::settingsServices(), withTablesView(), context);
        };
        auto hub = std::make_unique<SettingsMainPage>(test::settingsServices(), std::move(options));
        hub->resize(1100, 720);
        hub->show();
        hub->searchField()->setText(QStringLiteral("tables"));
        // A fatal ASSERT works only in a function returning void, so a wrong result count comes
        // back as null and the callers assert on the pointer.
        if (hub->searchResults().size() != 1) return nullptr;
        hub->navigateToSetting(*hub->searchResults().front());
        QCoreApplication::processEvents();
        return hub;
    }
    static void switchOn(const char* featureId)
    {
        // A failed ASSERT leaves this helper only: the test is marked as failed but carries on
        // with the module still off, so later failures in the same test may just follow from this
        // one.
        ASSERT_TRUE(await(manager().enableFeature(QString::fromLatin1(featureId), std::nullopt)));
    }
    // Every switch of the page and whether each is enabled.
    static std::vector<bool> switchesEnabled(const RestaurantSettingsPage& p)
    {
        // The order is tables, kitchen, the four options, then the format list: 2 + 4 + 1 = 7
        // entries. The comparisons with std::vector<bool>(7, ...) depend on that count, so a
        // control added here changes them too.
        std::vector<bool> enabled{p.tablesRow()->toggle()->isEnabled(), p.kitchenRow()->toggle()->isEnabled()};
        for (int i = 0; i < 4; ++i) enabled.push_back(p.optionRow(i)->toggle()->isEnabled());
        enabled.push_back(p.formatList()->isEnabled());
        return enabled;
    }

    // Built with the fixture, before SetUp(), and destroyed after TearDown(), so the temporary
    // store is in place for as long as any page exists.
    TempPreferences prefs;
    int changes = 0;
    std::unique_ptr<RestaurantSettingsPage> page;
};

TEST_F(RestaurantSettingsPageTest, EachModuleSwitchShowsItsActionsOnceStoredAndIsAnnounced)
{
    // The flag picks the switch to press, true for tables and false for kitchen, and also tells
    // which actions must appear afterwards.
    const struct {
        const char* locale;
        bool tables;
        const char* message;
    } cases[] = {
        {"en", true, "Tables Management app enabled successfully"},
        {"en", false, "Kitchen Display app enabled successfully"},
        {"ar", true, "تم تفعيل تطبيق إدارة الطاولات بنجاح"},
        {"ar", false, "تم تفعيل تطبيق شاشة المطبخ بنجاح"},
    };
    for (const auto& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        for (const char* id : {"tables_management", "kitchen_display"}) {
            // The cases share one business file, so the module switched on by the previous case is
            // still on here. Both go off before the page is made, which lets every case start from
            // a page with no actions showing.
            if (manager().isFeatureEnabled(QString::fromLatin1(id))) { ASSERT_TRUE(manager().disableFeature(QString::fromLatin1(id))); }
        }
        changes = 0;
        auto& p = open();
        // isVisible() is true only when the widget's parents are shown as well; these checks mean
        // something because open() has already shown the page.
        EXPECT_FALSE(p.manageTablesButton()->isVisible());
        EXPECT_FALSE(p.behaviourCard()->isVisible());
        EXPECT_FALSE(p.openDisplayButton()->isVisible());
        SettingsSwitchRow* row = c.tables ? p.tablesRow() : p.kitchenRow();
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        // The change may already be over when the click returns, and then there is no state in
        // between to check. When it is still running, all seven controls must be disabled and the
        // pressed switch must not have moved yet.
        if (p.isToggling()) {
            EXPECT_EQ(switchesEnabled(p), std::vector<bool>(7, false)) << "one change at a time";
            EXPECT_FALSE(row->toggle()->isChecked()) << "moves once stored";
        }
        // Fatal on a timeout, since the checks below would otherwise read a page in the middle of
        // its change.
        ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
        EXPECT_TRUE(row->toggle()->isChecked());
        // Enabled is not the same as visible: in a kitchen case the option rows count as enabled
        // here while behaviourCard() stays hidden.
        EXPECT_EQ(switchesEnabled(p), std::vector<bool>(7, true));
        EXPECT_EQ(p.manageTablesButton()->isVisible(), c.tables);
        EXPECT_EQ(p.behaviourCard()->isVisible(), c.tables);
        EXPECT_EQ(p.openDisplayButton()->isVisible(), !c.tables);
        // The Arabic messages are UTF-8 literals; fromLatin1(), enough for the ids and locales,
        // would garble them.
        EXPECT_EQ(currentSnack(), QString::fromUtf8(c.message));
        EXPECT_EQ(changes, 1);
    }
    // Both on: the whole page, in both languages.
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        // The last case left only the kitchen module on, so adding this one gives both. On the
        // second pass it is on already, and enabling it again still has to report success.
        switchOn("tables_management");
        auto& p = open();
        EXPECT_TRUE(p.openDisplayButton()->isVisible() && p.behaviourCard()->isVisible());
        EXPECT_EQ(p.layoutDirection(), QLatin1String(locale) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight)
            << "made alone it reads as it does in the hub";
        grabToPng(&p, QStringLiteral("settings_restaurant_") + QLatin1String(locale));
    }
}

// A module switch pressed by keys keeps them through its change, on and off:
// disabled while the change runs, it had handed them on for good.
TEST_F(RestaurantSettingsPageTest, AModuleSwitchPressedByKeysKeepsThemThroughItsChange)
{
    auto& p = open();
    p.activateWindow();
    // A widget has the keyboard focus only while its window is the active one, so without this
    // wait the hasFocus() checks could fail for reasons unrelated to the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    for (SettingsSwitchRow* row : {p.kitchenRow(), p.tablesRow()}) {
        // Two presses cover both directions. Each is compared with the state read just before it,
        // so the loop doesn't depend on whether the module starts on or off.
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(row == p.tablesRow() ? "tables" : "kitchen");
            SCOPED_TRACE(press);
            QCheckBox* toggle = row->toggle();
            const bool was = toggle->isChecked();
            toggle->setFocus(Qt::TabFocusReason);
            QTest::keyClick(toggle, Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
            EXPECT_NE(toggle->isChecked(), was);
            EXPECT_TRUE(toggle->hasFocus()) << (QApplication::focusWidget()
                                                    ? QApplication::focusWidget()->metaObject()->className()
                                                    : "keys nowhere");
        }
    }
}

TEST_F(RestaurantSettingsPageTest, SwitchingAModuleOffHidesItsActionsAndARefusedChangeLeavesTheSwitch)
{
    switchOn("tables_management");
    switchOn("kitchen_display");
    auto& p = open();
    EXPECT_TRUE(p.tablesRow()->toggle()->isChecked());
    // Switching off is finished when the call returns, so the checks follow without a wait.
    p.toggleKitchenDisplay(false);
    EXPECT_FALSE(p.isToggling());
    EXPECT_FALSE(p.kitchenRow()->toggle()->isChecked());
    EXPECT_FALSE(p.openDisplayButton()->isVisible());
    EXPECT_EQ(currentSnack(), QStringLiteral("Kitchen Display app disabled successfully"));

    // From here on both directions are tried against a store that refuses: the kitchen module, now
    // off, is asked to go on, and the tables module, still on, is asked to go off.
    refuseFeatureWrites();
    p.toggleKitchenDisplay(true);
    ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
    p.toggleTablesManagement(false);
    ASSERT_TRUE(QTest::qWaitFor([&p] { return !p.isToggling(); }, 10000));
    EXPECT_FALSE(p.kitchenRow()->toggle()->isChecked());
    EXPECT_TRUE(p.tablesRow()->toggle()->isChecked());
    EXPECT_TRUE(p.behaviourCard()->isVisible());
    // This is still the message of the successful switch-off above; a card shown for either
    // refusal would have replaced it.
    EXPECT_EQ(currentSnack(), QStringLiteral("Kitchen Display app disabled successfully")) << "no message for a refusal";
    // The one announcement belongs to the kitchen module going off; the two refused changes add
    // nothing.
    EXPECT_EQ(changes, 1);
}

TEST_F(RestaurantSettingsPageTest, OptionsStartAsAFreshInstallationAndAreStoredBeforeTheyMove)
{
    switchOn("tables_management");
    auto& p = open();
    // A service made apart from the page, so its getters show what was stored and not what the
    // page happens to display.
    const RestaurantTableSettingsService settings;
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) shown.push_back(p.optionRow(i)->toggle()->isChecked());
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(p.formatList()->currentText(), QStringLiteral("Short (T1, T2)"));
    EXPECT_FALSE(p.prefixField()->isVisible());

    // Row 0 starts off and row 2 starts on, so these two clicks store a change in each direction.
    QTest::mouseClick(p.optionRow(0)->toggle(), Qt::LeftButton);
    QTest::mouseClick(p.optionRow(2)->toggle(), Qt::LeftButton);
    EXPECT_TRUE(settings.getRequireTableForDineIn());
    EXPECT_FALSE(settings.getShowTableTimeElapsed());
    EXPECT_TRUE(p.optionRow(0)->toggle()->isChecked());
    EXPECT_FALSE(p.optionRow(2)->toggle()->isChecked());

    // Emits the signal of a user's choice without moving the list itself. Index 2 is the custom
    // format, the one that brings up the prefix field.
    p.formatList()->activated(2);
    EXPECT_EQ(settings.getTableNumberFormat(), TableNumberFormat::custom);
    ASSERT_TRUE(p.prefixField()->isVisible());
    EXPECT_EQ(p.prefixField()->text(), QStringLiteral("T"));
    grabToPng(&p, QStringLiteral("settings_restaurant_custom_prefix_en"));
    p.prefixField()->selectAll();
    // Typed by key and not set with setText(), which doesn't send textEdited. No Enter or change
    // of focus follows, so the store must hold the new text as soon as the key is handled.
    QTest::keyClick(p.prefixField(), Qt::Key_Backspace);
    EXPECT_EQ(settings.getTableNumberFormatCustomPrefix(), QString()) << "an empty prefix is stored as it is";
    QTest::keyClicks(p.prefixField(), QStringLiteral("Tbl"));
    EXPECT_EQ(settings.getTableNumberFormatCustomPrefix(), QStringLiteral("Tbl"));

    // A page made later shows what is stored.
    auto& again = open();
    // open() has destroyed the page behind p, so only again may be used from here on.
    EXPECT_TRUE(again.optionRow(0)->toggle()->isChecked());
    EXPECT_EQ(again.formatList()->currentIndex(), 2);
    EXPECT_EQ(again.prefixField()->text(), QStringLiteral("Tbl"));
}

// The closed list box lays its text out in the application's direction, not
// the page's: each Arabic choice must read the same either way, its bracketed
// samples after the word they explain (a bare "قصير (T1, T2)" put them before
// it left to right).
TEST_F(RestaurantSettingsPageTest, ArabicTableFormatsReadRightToLeftInTheClosedList)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    switchOn("tables_management");
    auto& p = open();
    // Draws a text in the list's own font with a given base direction. Two pictures of one text
    // then differ only if the direction changes the order of its parts.
    const auto drawn = [&p](const QString& text, Qt::LayoutDirection direction) {
        QImage image(420, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(p.formatList()->font());
        painter.setPen(Qt::black);
        // Without AlignAbsolute, Qt mirrors AlignLeft to the right edge for right-to-left text,
        // and the two pictures would differ in position even when the text reads the same.
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        option.setTextDirection(direction);
        painter.drawText(QRectF(image.rect()), text, option);
        return image;
    };
    ASSERT_EQ(p.formatList()->count(), 3);
    for (int i = 0; i < p.formatList()->count(); ++i) {
        const QString text = p.formatList()->itemText(i);
        SCOPED_TRACE(text.toStdString());
        // QImage compares the pixels, so a bracketed sample that changes sides between the two
        // directions fails here.
        EXPECT_TRUE(drawn(text, Qt::LeftToRight) == drawn(text, Qt::RightToLeft));
    }
    // The custom prefix's placeholder (its label's text) too: the field lays it
    // out left to right once a Latin prefix was typed and cleared.
    const QString placeholder = p.prefixField()->placeholderText();
    SCOPED_TRACE(placeholder.toStdString());
    // Makes sure there is a bracketed Latin sample to test: purely Arabic words would look the
    // same in both directions and the comparison below would prove nothing.
    EXPECT_TRUE(placeholder.contains(QStringLiteral("T)")));
    EXPECT_TRUE(drawn(placeholder, Qt::LeftToRight) == drawn(placeholder, Qt::RightToLeft));
}

TEST_F(RestaurantSettingsPageTest, AnOptionTheStoreRefusesKeepsItsOldValueAndSaysError)
{
    switchOn("tables_management");
    auto& p = open();
    // A folder where the preference file goes: every write fails.
    ASSERT_TRUE(QDir().mkpath(prefs.fileName()));
    // Row 3 starts off, so finding it unticked after the click means the refused change didn't
    // stay on screen.
    QTest::mouseClick(p.optionRow(3)->toggle(), Qt::LeftButton);
    EXPECT_FALSE(p.optionRow(3)->toggle()->isChecked());
    EXPECT_EQ(currentSnack(), QStringLiteral("Error"));
    // Moves the list and then sends the signal, as a real choice does. The page therefore has to
    // put the index back from 1 to 0, not merely leave it alone.
    p.formatList()->setCurrentIndex(1);
    p.formatList()->activated(1);
    EXPECT_EQ(p.formatList()->currentIndex(), 0);
    EXPECT_FALSE(p.prefixField()->isVisible());
}

TEST_F(RestaurantSettingsPageTest, FloorsAndTablesOpenInsideThePageAndItsCloseComesBack)
{
    switchOn("tables_management");
    auto& p = open();
    p.manageTablesButton()->click();
    ASSERT_TRUE(p.tablesView());
    EXPECT_TRUE(p.tablesView()->isVisible());
    EXPECT_FALSE(p.behaviourCard()->isVisible());
    // The view fills itself after it opens; waiting for the load keeps a half-filled view out of
    // the picture.
    ASSERT_TRUE(QTest::qWaitFor([&p] { return tables(p)->controller().hasLoaded(); }, 10000));
    // Destroys any widgets released with deleteLater() during the load before the picture is taken
    // and the close button is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grabToPng(&p, QStringLiteral("settings_restaurant_tables_en"));
    auto* close = tables(p)->header()->findChild<QToolButton*>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    close->click();
    // The view must be gone from the page's point of view as soon as the click returns, even if
    // the widget itself is deleted later.
    EXPECT_FALSE(p.tablesView());
    EXPECT_TRUE(p.behaviourCard()->isVisible());
    // Again, right after: a new view, not the one on its way out.
    p.showTablesManagement(true);
    ASSERT_TRUE(p.tablesView());
    p.reload();
    EXPECT_FALSE(p.tablesView()) << "coming back to the category shows the settings";
}

// By keys: the floors and tables take the keys as they open, and their close
// gives them back to the button that opened them, not to the window's first.
TEST_F(RestaurantSettingsPageTest, FloorsAndTablesByKeysGiveTheKeysBackToTheirButton)
{
    switchOn("tables_management");
    auto& p = open();
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    const auto focusName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("(none)");
    };
    p.manageTablesButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.manageTablesButton(), Qt::Key_Space);
    ASSERT_TRUE(p.tablesView());
    ASSERT_TRUE(QTest::qWaitFor([&p] { return tables(p)->controller().hasLoaded(); }, 10000));
    // isAncestorOf() is false for the widget itself, so the focus has to be on something inside
    // the view, not on the view as a whole.
    EXPECT_TRUE(QApplication::focusWidget() && p.tablesView()->isAncestorOf(QApplication::focusWidget()))
        << "the keys stayed behind the view: " << focusName();
    auto* close = tables(p)->header()->findChild<QToolButton*>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    EXPECT_FALSE(p.tablesView());
    // Waits, unlike the check above, because the focus may come back only after further events
    // have run.
    EXPECT_TRUE(QTest::qWaitFor([&p] { return p.manageTablesButton()->hasFocus(); })) << focusName();
}

// "Add items" on a table's order inside the settings hands the order to the
// till; without that the sheet closed and nothing followed.
TEST_F(RestaurantSettingsPageTest, AddItemsOnATablesOrderHandsItToTheTill)
{
    switchOn("tables_management");
    AppDatabase& db = AppDatabase::getInstance();
    auto& c = db.connection();
    const QString walkIn = *DataService(db).contacts().getOrCreateWalkInCustomer().id;
    // Rows go in parents first: floor, section, table, then the invoice, and last the order that
    // ties table t1 to invoice 41. Each id is there before a row refers to it, and all of it is
    // stored before the page opens and the view loads.
    c.execute("INSERT INTO floors (id, name, updated_at) VALUES ('ground', 'Ground', 0)");
    c.execute("INSERT INTO sections (id, floor_id, name, updated_at) VALUES ('hall', 'ground', 'Hall', 0)");
    c.execute("INSERT INTO restaurant_tables (id, section_id, name, updated_at) VALUES ('t1', 'hall', 'T1', 0)");
    c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, payment_status) "
              "VALUES (41, 0, ?, 10, 0, 10, 'unpaid')",
              {walkIn});
    c.execute("INSERT INTO table_orders (id, table_id, invoice_id, updated_at) VALUES ('o1', 't1', 41, 0)");
    QString tableId;
    std::optional<qint64> invoiceId;
    RestaurantSettingsOptions options = withTablesView();
    // Writes into the two locals above, so it may only run while this test body does; runAction()
    // calls it before returning, as the checks right after it require.
    options.openTableOrderInTill = [&](const QString& table, const Invoice& invoice) {
        tableId = table;
        invoiceId = invoice.id;
    };
    auto& p = open(std::move(options));
    p.showTablesManagement(true);
    ASSERT_TRUE(p.tablesView());
    ASSERT_TRUE(QTest::qWaitFor([&p] { return tables(p)->controller().hasLoaded(); }, 10000));
    // The table is read back from the database and handed to the view directly, which opens its
    // panel without finding and clicking the table on the floor.
    tables(p)->showTableDetailPanel(*db.restaurantTables().findByKey(QStringLiteral("t1")));
    ASSERT_TRUE(tables(p)->openPanel());
    tables(p)->runAction(TableDetailPanel::Action::addItems);
    EXPECT_EQ(tableId, QStringLiteral("t1"));
    EXPECT_EQ(invoiceId, std::optional<qint64>(41));
}

TEST_F(RestaurantSettingsPageTest, OrderDisplayOpensInThisWindowWhenItsProcessCannotStart)
{
    switchOn("kitchen_display");
    // Must outlive the unregister guard below, which keeps its address and frees nothing. Locals
    // are destroyed in reverse order, so the guard still finds it.
    const Route route = routes::kitchenDisplay;
    PageRegistry::registerPage(route, [](const QVariantMap&) {
        auto* board = new QWidget;
        board->setObjectName(QStringLiteral("orderDisplay"));
        return board;
    });
    // Gone however the test ends: later tests in this process must not find it.
    const std::unique_ptr<const Route, void (*)(const Route*)> unregister(
        &route, [](const Route* r) { PageRegistry::unregisterPage(*r); });
    Navigator navigator;
    // A bottom page, so the depth is 1 before the button is pressed and the fallback has to bring
    // it to 2.
    navigator.push(new QWidget);
    ASSERT_EQ(Navigator::root(), &navigator);
    RestaurantSettingsOptions options = withTablesView();
    // A path with no program behind it makes the launch fail, and no real second process is
    // started by the test.
    options.displayProgram = QDir::temp().filePath(QStringLiteral("no-such-program-here"));
    auto& p = open(std::move(options));
    ASSERT_TRUE(p.openDisplayButton()->isVisible());
    p.openDisplayButton()->click();
    EXPECT_EQ(navigator.depth(), 2);
    ASSERT_TRUE(navigator.currentPage());
    EXPECT_EQ(navigator.currentPage()->objectName(), QStringLiteral("orderDisplay"));
    EXPECT_TRUE(log().contains(QStringLiteral("Failed to launch kitchen display process")));
}

TEST_F(RestaurantSettingsPageTest, TheHubsTablesResultOpensThisPageAndFlashesItsFirstCard)
{
    // Time moves only through advance(), so the flash delay passes at once and without real
    // waiting. Declared before the hub, which holds a pointer to it, so that the hub is destroyed
    // first.
    ManualTimeline clock;
    const auto made = openHubOnTables(&clock);
    ASSERT_TRUE(made);
    SettingsMainPage& hub = *made;
    EXPECT_EQ(hub.selectedCategory(), SettingsSearchItems::kRestaurant);
    auto* restaurant = qobject_cast<RestaurantSettingsPage*>(hub.page(SettingsSearchItems::kRestaurant));
    ASSERT_TRUE(restaurant);
    clock.advance(SettingsMainPage::kHighlightDelayMs);
    SectionFlash* flash = nullptr;
    // The page may hold several of these, so the card is picked by its title, which is the English
    // one and needs the English locale.
    for (auto* f : restaurant->findChildren<SectionFlash*>())
        if (f->title() == QLatin1String("Tables Management")) flash = f;
    ASSERT_TRUE(flash);
    EXPECT_TRUE(flash->isHighlighting());
    grabToPng(&hub, QStringLiteral("settings_restaurant_in_hub_en"));
}

// A language switch makes the hub's clean pages again; the floors and tables
// open inside this one stay open, in the new language, rather than the page
// falling back to its settings (or to nothing while the old one goes).
TEST_F(RestaurantSettingsPageTest, ALanguageSwitchKeepsTheFloorsAndTablesOpenInTheHub)
{
    switchOn("tables_management");
    const auto made = openHubOnTables();
    ASSERT_TRUE(made);
    SettingsMainPage& hub = *made;
    hub.searchField()->clear();
    QCoreApplication::processEvents();
    auto* before = qobject_cast<RestaurantSettingsPage*>(hub.page(SettingsSearchItems::kRestaurant));
    ASSERT_TRUE(before);
    before->manageTablesButton()->click();
    ASSERT_TRUE(before->tablesView());
    // The second pass starts from the page the first one made, so the open view has to be carried
    // over twice in a row.
    for (const char* language : {"ar", "en"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so the hub has handled the language change when it
        // returns.
        QCoreApplication::sendEvent(&hub, &change);
        // Destroys whatever the switch released with deleteLater(), so the checks below can't pass
        // on a view that is about to go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Asked for again on each pass: the page held before the switch may have been replaced and
        // deleted by now.
        auto* after = qobject_cast<RestaurantSettingsPage*>(hub.page(SettingsSearchItems::kRestaurant));
        ASSERT_TRUE(after);
        ASSERT_TRUE(after->tablesView()) << "the floors and tables were closed by the switch";
        EXPECT_TRUE(after->tablesView()->isVisible());
        EXPECT_EQ(after->layoutDirection(), QString::fromLatin1(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                                 : Qt::LeftToRight);
        // The view open after the switch has to finish loading too, before the next switch or the
        // end of the test takes it away.
        ASSERT_TRUE(QTest::qWaitFor([after] { return tables(*after)->controller().hasLoaded(); }, 10000));
    }
}

}  // namespace
}  // namespace orvo::test
