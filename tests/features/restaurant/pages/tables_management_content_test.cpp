// The tables screen offscreen on a real business file: the header at three
// widths, the chip badge, the panel's texts and a failed write that keeps the
// sheet, and grabs of the list, panel and dialogs in English and Arabic.
#include "app/features/restaurant/pages/table_dialogs.h"
#include "app/features/restaurant/pages/fitted_tables_view.h"
#include "app/features/restaurant/pages/tables_management_content.h"
#include "app/features/restaurant/pages/tables_management_page.h"
#include "app/features/restaurant/pages/till_tables_link.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/restaurant/services/tables_selection.h"
#include "app/l10n/app_localizations.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Builds the tables screen over the fixture's database and checks what it draws, how it is laid
// out and how its buttons answer. A test usually writes rows through exec() or addLayout(), sets
// locale, theme and settings, then calls make(), which shows the widget and returns it once its
// controller has loaded; the widgets are then found by object name. That order matters, because
// rows written by raw SQL after the load are not on the screen until something reloads it. Locale,
// layout direction and the tables selection live outside the widgets, so a test sets what it
// depends on and must not leave a changed value behind.
class TablesContentTest : public orvo::test::DataServiceFixture {
protected:
    // The installation's table options, as the composition hands them in.
    RestaurantTableSettingsService tableSettings;
    // The active locale is global, and several tests end in Arabic. English goes back before the
    // base class tears down, so the next test, which may compare English texts without setting a
    // locale, does not inherit it.
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        DataServiceFixture::TearDown();
    }
    void exec(const char* sql, const sql::Args& args = {}) { db->connection().execute(sql, args); }
    // One floor with two sections: the hall holds T1, T2 and T3, the terrace stays empty. The
    // three tables differ in stored status (available, reserved, billing), and t1 alone has an
    // order. Tests rely on these ids in widget names such as chip_t1, chips_hall and
    // openFloor_ground, so renaming a row here breaks lookups further down.
    void addLayout()
    {
        exec("INSERT INTO floors (id, name, updated_at) VALUES ('ground', 'Ground floor', 0)");
        exec("INSERT INTO sections (id, floor_id, name, updated_at) VALUES ('hall', 'ground', 'Main hall', 0), "
             "('terrace', 'ground', 'Terrace', 0)");
        exec("INSERT INTO restaurant_tables (id, section_id, name, capacity, status, updated_at) VALUES "
             "('t1', 'hall', 'T1', 4, 'available', 0), ('t2', 'hall', 'T2', 2, 'reserved', 0), "
             "('t3', 'hall', 'T3', 6, 'billing', 0)");
        // The invoice needs a customer, so the walk-in contact is fetched or created first and its
        // id bound below. The id is dereferenced without a check: a failure here would be a broken
        // set-up, not a case under test.
        const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
        exec("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, payment_status) "
             "VALUES (12, 0, ?, 100, 0, 100, 'unpaid')",
             {walkIn});
        // The quantity of 3 and the invoice's total of 100 are what the panel test reads back as
        // "Items: 3   Total: 100.00". The line's own total is 1, so a panel that added up lines
        // instead of reading the invoice would show a different sum.
        exec("INSERT INTO invoice_lines (invoice_id, quantity, price, taxes, line_total) VALUES (12, 3, 1, 0, 1)");
        // The order is dated 125 minutes before now, in seconds, so the panel's elapsed time comes
        // to 2 h 5 min whenever the test runs. A fixed timestamp would make that text change with
        // the clock.
        exec("INSERT INTO table_orders (id, table_id, invoice_id, updated_at) VALUES ('o1', 't1', 12, ?)",
             {sql::DateTime::currentDateTime().toSecsSinceEpoch() - 125 * 60});
    }
    // The options are taken by value, so a caller can build a second widget from the same set. The
    // caller owns the result, and closing over local variables in a callback is fine as long as
    // those are declared before the widget and so outlive it.
    std::unique_ptr<TablesManagementContent> make(TablesManagementOptions options = {}, int width = 700)
    {
        auto content = std::make_unique<TablesManagementContent>(*db, tableSettings,
                                                                 std::move(options));
        content->resize(width, 500);
        content->show();
        // The wait runs the event loop until the controller reports its first load, for up to Qt's
        // default of five seconds. It is an EXPECT because a googletest ASSERT cannot be used in a
        // function that returns a value; after a timeout the widget is still returned and later
        // lookups fail.
        EXPECT_TRUE(QTest::qWaitFor([&] { return content->controller().hasLoaded(); }));
        // The header and body rebuilt after the load leave their old widgets for deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return content;
    }
    // Reads the row afresh on each call and returns a copy, so the caller gets the state at that
    // moment. The result is dereferenced unchecked: the id must belong to a row that exists.
    db::RestaurantTable table(const char* id) { return *db->restaurantTables().findByKey(QString::fromLatin1(id)); }
    // The list view embedded in a host panel of the given width, in the given language.
    std::unique_ptr<TablesManagementContent> embeddedList(const char* locale, int width)
    {
        // The locale is set before the widget is built, so its texts are created in that language.
        // It stays active after the return, until another call or TearDown() changes it.
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        TablesManagementOptions options;
        options.embedded = true;
        options.viewMode = TablesViewMode::list;
        auto content = make(options, width);
        QCoreApplication::processEvents();
        return content;
    }

    // googletest creates a new fixture object for each test, so this member lives for exactly one
    // test.
    test::TempPreferences prefs;
};

// Checks the add button at three widths: none at 350, icon only at 400, with its words at 500. The
// points where it switches lie somewhere between these widths and are not pinned here. The close
// button must be present at all three, since it depends on the host's callback and not on the
// room.
TEST_F(TablesContentTest, HeaderFitsItsWidthAndOffersCloseWhenTheHostCanClose)
{
    addLayout();
    struct Case {
        int width;
        bool addFloor;
        bool iconOnly;
    };
    for (const Case c : {Case{350, false, false}, Case{400, true, true}, Case{500, true, false}}) {
        // Declared before the content, which therefore dies first; the callback below holds a
        // reference to this flag.
        bool closed = false;
        TablesManagementOptions options;
        options.embedded = true;
        options.onClose = [&] { closed = true; };
        auto content = make(options, c.width);
        // Looked up inside the header, not the whole content, so an add button elsewhere on the
        // screen cannot satisfy the check.
        auto* add = content->header()->findChild<QToolButton*>(QStringLiteral("addFloor"));
        EXPECT_EQ(add != nullptr, c.addFloor) << c.width;
        if (add) {
            EXPECT_EQ(add->property("iconOnly").toBool(), c.iconOnly) << c.width;
        }
        auto* close = content->header()->findChild<QToolButton*>(QStringLiteral("close"));
        ASSERT_TRUE(close) << "the settings host is not expanded, yet it can close";
        close->click();
        EXPECT_TRUE(closed);
    }
    // The counterpart: default options carry no onClose, and without a callback there must be no
    // close button.
    auto page = make();
    EXPECT_FALSE(page->header()->findChild<QToolButton*>(QStringLiteral("close")));
}

// A count of 2 puts the badge "2" on the chip of t1, while a count of 1 leaves t2 without any
// badge label. One open tab is the ordinary case and is not worth a mark; the label must be
// absent, not merely empty.
TEST_F(TablesContentTest, BadgeOnlyForTwoOrMoreOpenTabs)
{
    addLayout();
    TablesManagementOptions options;
    options.embedded = true;
    options.viewMode = TablesViewMode::list;
    options.openTabCounts = {{QStringLiteral("t1"), 2}, {QStringLiteral("t2"), 1}};
    auto content = make(options);
    auto* chip1 = content->findChild<QPushButton*>(QStringLiteral("chip_t1"));
    auto* chip2 = content->findChild<QPushButton*>(QStringLiteral("chip_t2"));
    // Both chips are checked before use, because a null pointer in the lines below would crash the
    // whole test program instead of failing this one test.
    ASSERT_TRUE(chip1 && chip2);
    ASSERT_TRUE(chip1->findChild<QLabel*>(QStringLiteral("badge")));
    EXPECT_EQ(chip1->findChild<QLabel*>(QStringLiteral("badge"))->text(), QStringLiteral("2"));
    EXPECT_FALSE(chip2->findChild<QLabel*>(QStringLiteral("badge")));
    test::grabToPng(content.get(), QStringLiteral("tables_list_en"));
}

// A floor pulled from another device writes no table, so nothing refreshes
// the screen; Refresh (F5) over the list reloads it, over the plan it does not.
TEST_F(TablesContentTest, RefreshKeyReloadsTheListView)
{
    addLayout();
    for (const TablesViewMode mode : {TablesViewMode::list, TablesViewMode::floorPlan}) {
        const bool list = mode == TablesViewMode::list;
        SCOPED_TRACE(list ? "list" : "floor plan");
        TablesManagementOptions options;
        options.embedded = true;
        options.viewMode = mode;
        auto content = make(options);
        // The baseline is taken after make(), so the check counts the loads caused by the key and
        // does not depend on how many the start needed.
        const int loads = content->controller().loadCount();
        // Written straight to the database behind the controller's back, which stands for a floor
        // that arrived by sync. The loaded plan still has one floor at this point.
        exec("INSERT OR IGNORE INTO floors (id, name, display_order, updated_at) VALUES ('roof', 'Roof', 1, 0)");
        // In the list the key goes to a chip deep inside the view, so the shortcut has to work
        // from a child widget and not just from the outer one. In plan mode the content itself
        // receives it.
        QWidget* target = list ? static_cast<QWidget*>(content->findChild<QPushButton*>(QStringLiteral("chip_t1")))
                               : content.get();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key_F5);
        // For the list the count rises by one and the plan then has two floors, ground and roof;
        // for the floor plan both stay as they were, with one floor. The values are read right
        // after the key with no wait between, so the reload has to be finished when the key event
        // returns.
        EXPECT_EQ(content->controller().loadCount(), list ? loads + 1 : loads);
        EXPECT_EQ(content->controller().plan().floors.size(), list ? 2u : 1u);
        if (list) {
            QStringList names;
            for (const QLabel* label : content->findChildren<QLabel*>(QStringLiteral("floorName")))
                names << label->text();
            EXPECT_TRUE(names.contains(QStringLiteral("Roof"))) << names.join(QLatin1Char(',')).toStdString();
        }
        // Takes the roof away again, so the next mode starts from a single floor. Left in place,
        // it would be part of the plan's first load and the expected count of one would fail.
        exec("DELETE FROM floors WHERE id = 'roof'");
    }
}

// Every button of the screen, in the list and through the floor plan down to
// its edit mode, shows its glyph drawn from the icon font and no typed sign
// standing in for one ("+", "☰", "▦", "✎", ...).
TEST_F(TablesContentTest, ButtonsShowDrawnGlyphsNotTypedSigns)
{
    addLayout();
    // Each of these signs is a single UTF-16 unit, so the texts can be compared one QChar at a
    // time. A sign outside that range would be split into two halves and would need another
    // comparison.
    const QString typed = QStringLiteral("+☰▦▤✎✓✕⤢⤡↗");
    // Pending deletions are carried out first; otherwise buttons that a rebuild has already
    // replaced would still be found as children and judged. Buttons hidden within the root are
    // passed over, because their text is not on the screen.
    const auto check = [&](QWidget* root, const char* where) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        int glyphs = 0;
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(root)) continue;
            for (const QChar c : button->text())
                EXPECT_FALSE(typed.contains(c)) << where << ": " << button->objectName().toStdString() << " reads "
                                                << button->text().toStdString();
            if (!button->icon().isNull()) ++glyphs;
        }
        return glyphs;
    };
    // A click may rebuild the view, so replaced widgets are deleted and the new ones laid out
    // before the caller looks again. An ASSERT inside a lambda leaves just the lambda: after a
    // missing button the test carries on, and the lookups that follow report their own failures.
    const auto press = [](QWidget* root, const QString& name) {
        auto* button = root->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    // False for a button that is missing as well as for one without an icon, so a single
    // expectation covers both.
    const auto hasGlyph = [](QWidget* root, const QString& name) {
        auto* button = root->findChild<QAbstractButton*>(name);
        return button && !button->icon().isNull();
    };
    // The list is checked at both widths, the plan at 700 alone. With both callbacks set, the
    // close and expand buttons are there to be checked too.
    for (const int width : {700, 420}) {
        SCOPED_TRACE(width);
        TablesManagementOptions options;
        options.embedded = true;
        options.onClose = [] {};
        options.onToggleExpand = [] {};
        options.viewMode = TablesViewMode::list;
        auto list = make(options, width);
        check(list.get(), "list");
        for (const char* name : {"close", "addFloor", "expand", "listSegment", "floorPlanSegment", "addSection_ground",
                                 "addTable_hall"})
            EXPECT_TRUE(hasGlyph(list.get(), QString::fromLatin1(name))) << name;
        EXPECT_TRUE(list->findChild<QLabel*>(QStringLiteral("floorIcon"))) << "the floor card's layers glyph";
        list.reset();
        // The plan's pills stand in a bar 500 wide or more (a narrow one has a drop-down).
        if (width < 500) continue;

        // The selection is shared state outside the widget and may still point at a floor or
        // section from earlier. It is reset before the plan is built, because openFloor_ground,
        // pressed below, belongs to the view of all floors.
        TablesSelection::current().selectAllFloors();
        options.viewMode = TablesViewMode::floorPlan;
        auto plan = make(options, width);
        check(plan.get(), "all floors");
        for (const char* name : {"allFloorsPill", "openFloor_ground"})
            EXPECT_TRUE(hasGlyph(plan.get(), QString::fromLatin1(name))) << name;
        // From here each press opens the state in which the next buttons exist: the floor brings
        // planAddSection and the section chips, the section brings planAddTable and
        // planEditToggle, and the toggle brings the edit badge. The order of these steps cannot be
        // changed.
        press(plan.get(), QStringLiteral("openFloor_ground"));
        check(plan.get(), "a floor");
        EXPECT_TRUE(hasGlyph(plan.get(), QStringLiteral("planAddSection")));
        press(plan.get(), QStringLiteral("sectionChip_hall"));
        check(plan.get(), "a section");
        for (const char* name : {"planAddTable", "planEditToggle"})
            EXPECT_TRUE(hasGlyph(plan.get(), QString::fromLatin1(name))) << name;
        press(plan.get(), QStringLiteral("planEditToggle"));
        check(plan.get(), "edit mode");
        EXPECT_TRUE(hasGlyph(plan.get(), QStringLiteral("planEditToggle")));
        // The edit badge: its word, and its pencil drawn beside it.
        auto* badge = plan->findChild<QLabel*>(QStringLiteral("editBadge"));
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->text(), QStringLiteral("Edit"));
        auto* pencil = badge->findChild<QLabel*>(QStringLiteral("editBadgeIcon"));
        ASSERT_TRUE(pencil);
        EXPECT_FALSE(pencil->pixmap().isNull());
        // A child's geometry is given in its parent's coordinates, so it is compared with the
        // badge's own rect, which starts at 0,0. A pencil that sticks out of the badge would be
        // cut off.
        EXPECT_TRUE(badge->rect().contains(pencil->geometry()));
    }
    // The table's sheet closes with a drawn cross too.
    TablesManagementOptions options;
    options.viewMode = TablesViewMode::list;
    auto content = make(options);
    content->showTableDetailPanel(table("t1"));
    ASSERT_TRUE(content->openPanel());
    check(content->openPanel(), "table panel");
    EXPECT_TRUE(hasGlyph(content->openPanel(), QStringLiteral("panelClose")));
}

// Follows one sheet from its opening to a write that cannot succeed. The first half compares its
// texts and its place on the screen; the second removes the table underneath it and presses Clear.
TEST_F(TablesContentTest, PanelShowsTheOrderAndAFailedClearKeepsTheSheet)
{
    addLayout();
    // Switched on before the content is built, because the Reserve button is looked up further
    // down and must be on the sheet when it opens.
    RestaurantTableSettingsService().setEnableReservations(true);
    auto content = make();
    content->showTableDetailPanel(table("t1"));
    TableDetailPanel* panel = content->openPanel();
    ASSERT_TRUE(panel);
    // The stored status of t1 is "available"; it reads as occupied because an order is open on it.
    // Its 125 minutes show as 2 h 5 min.
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("Occupied"));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("time"))->text(), QStringLiteral("2h 5 min"));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("orderSummary"))->text(),
              QStringLiteral("Items: 3   Total: 100.00"));
    EXPECT_EQ(panel->button(TableDetailPanel::Action::toggleReserved)->text(), QStringLiteral("Reserve"));
    // A sheet on the window's bottom edge, centred along it, within it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // The sheet is a window of its own, so both rectangles are in screen coordinates and can be
    // compared directly. The wait above comes first because a window's geometry may still change
    // until it is exposed. One pixel of play is allowed for centring: an odd width cannot sit
    // exactly in the middle of an even one.
    const QRect host = content->window()->geometry();
    const QRect sheet = panel->geometry();
    EXPECT_EQ(sheet.bottom(), host.bottom());
    EXPECT_LE(std::abs(sheet.center().x() - host.center().x()), 1);
    EXPECT_TRUE(host.contains(sheet)) << sheet.x() << "," << sheet.y() << " " << sheet.width() << "x" << sheet.height();
    test::grabToPng(panel, QStringLiteral("tables_panel_en"));

    // The order goes first, since it refers to the table. With the row of t1 gone, clearing the
    // table has nothing to write to, which is how the failure is brought about without a stub.
    exec("DELETE FROM table_orders");
    exec("DELETE FROM restaurant_tables WHERE id = 't1'");
    panel->button(TableDetailPanel::Action::clear)->click();
    // The panel is asked for again instead of using the earlier pointer, which would be left
    // dangling if the sheet had closed after all.
    EXPECT_TRUE(content->openPanel()) << "the sheet stays when the write failed";
    EXPECT_TRUE(content->openPanel()->isVisible());
}

// The sheet's actions stand alike on their line under the program's style,
// in both themes and languages: the outlined ones (with their 1 px border)
// stood 2 px taller than the filled ones and read 1 px lower beside them.
TEST_F(TablesContentTest, ThePanelsOutlinedAndFilledActionsStandAlike)
{
    addLayout();
    const test::KeptTheme kept;
    using A = TableDetailPanel::Action;
    for (const test::NamedLook& look : test::kLightAndDark) {
        for (const char* locale : {"en", "ar"}) {
            SCOPED_TRACE(std::string(look.name) + " " + locale);
            test::applyTheme(look.theme());
            AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
            auto content = make({}, 1000);
            content->showTableDetailPanel(table("t1"));
            TableDetailPanel* panel = content->openPanel();
            ASSERT_TRUE(panel);
            // At 1000 px the six actions fit on one line. The sheet's own width could wrap them,
            // and buttons on different lines say nothing about how they look side by side.
            panel->resize(1000, panel->height());
            QCoreApplication::processEvents();
            const QPushButton* filled = panel->button(A::viewOrder);
            ASSERT_TRUE(filled);
            // viewOrder serves as the measure and the others are compared with it. The y position
            // is an ASSERT, so heights are compared only for buttons already known to start level;
            // a difference of a single pixel in either fails.
            for (A a : {A::addItems, A::bill, A::transfer, A::merge, A::clear}) {
                const QPushButton* b = panel->button(a);
                ASSERT_TRUE(b) << int(a);
                ASSERT_EQ(b->y(), filled->y()) << int(a) << ": all on one line";
                EXPECT_EQ(b->height(), filled->height()) << int(a);
            }
            test::grabToPng(panel, QStringLiteral("tables_panel_actions_%1_%2").arg(QString::fromLatin1(look.name), QString::fromLatin1(locale)));
            panel->close();
        }
    }
}

// The sheet's rules are 1 px lines in the theme's divider colour, in every
// theme; a notice of an action that keeps the sheet open (Merge, a Transfer
// with nowhere to go) shows on the sheet, not on the window it covers; the
// transfer dialog names itself inside, as the other table dialogs do.
// Two tills' edits of the order met in the sync and a later one replaced
// lines: the sheet says which, readable in both themes and languages.
TEST_F(TablesContentTest, TheSheetShowsLinesALaterEditReplacedUntilTheRecordIsSeen)
{
    addLayout();
    // The record points at invoice 12, the one open on t1, and at its lines, and is not yet seen.
    // The sheet is expected to show lost_value, what the later edit replaced; the kept value and
    // the two device names do not appear in the expected text.
    exec("INSERT INTO sync_conflicts (id, table_name, row_id, column_name, kept_value, lost_value, kept_device, "
         "lost_device, recorded_at, seen) VALUES ('c1', 'invoices', '12', 'lines', 'Tea × 1', 'Coffee × 2, Tea × 1', "
         "'till 2', 'till 1', 5, 0)");
    const test::KeptTheme kept;
    struct Case {
        const char* locale;
        const char* text;
    };
    // Only the words before the colon are translated. The item names and quantities after it are
    // data and appear in Arabic exactly as stored.
    for (const Case c : {Case{"en", "Replaced by a later edit: Coffee × 2, Tea × 1"},
                         Case{"ar", "استُبدل بتعديل أحدث: Coffee × 2, Tea × 1"}}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        for (const test::NamedLook& look : test::kLightAndDark) {
            test::applyTheme(look.theme());
            auto content = make();
            content->showTableDetailPanel(table("t1"));
            TableDetailPanel* panel = content->openPanel();
            ASSERT_TRUE(panel);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
            auto* replaced = panel->findChild<QLabel*>(QStringLiteral("replacedLines"));
            ASSERT_TRUE(replaced) << look.name;
            EXPECT_EQ(replaced->text(), QString::fromUtf8(c.text));
            // Compared with an empty list instead of testing for emptiness, so a failure prints
            // the texts that could not be read.
            EXPECT_EQ(test::unreadableTexts(panel), QStringList()) << look.name << " " << c.locale;
            panel->close();
        }
    }
    // Once the record is seen, a newly opened sheet has no such label at all. The locale is still
    // Arabic from the loop, which does not matter because just the label's absence is checked.
    exec("UPDATE sync_conflicts SET seen = 1");
    auto content = make();
    content->showTableDetailPanel(table("t1"));
    ASSERT_TRUE(content->openPanel());
    EXPECT_FALSE(content->openPanel()->findChild<QLabel*>(QStringLiteral("replacedLines")));
    content->openPanel()->close();
}

TEST_F(TablesContentTest, TheSheetsRulesNoticesAndTransferTitleRead)
{
    addLayout();
    const test::KeptTheme kept;
    for (const test::NamedLook& look : test::kLightAndDark) {
        const ThemeData theme = look.theme();
        test::applyTheme(theme);
        auto content = make();
        content->showTableDetailPanel(table("t1"));
        TableDetailPanel* panel = content->openPanel();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        // The picture is taken before any button is pressed, so no notice can lie over the lines
        // that are measured in it.
        const QImage drawn = panel->grab().toImage();
        const auto rules = panel->findChildren<QFrame*>(QStringLiteral("panelDivider"));
        ASSERT_EQ(rules.size(), 2) << look.name << ": under the title and above the order";
        for (QFrame* rule : rules) {
            EXPECT_EQ(rule->height(), 1) << look.name;
            // The middle of the line is translated from its own coordinates into the panel's,
            // since the picture shows the whole panel. Reading at the middle keeps clear of the
            // line's ends.
            const QPoint middle = rule->mapTo(panel, rule->rect().center());
            EXPECT_EQ(QColor(drawn.pixel(middle)).name().toStdString(), theme.colors.divider.name().toStdString())
                << look.name << " at y " << middle.y();
        }
        // Merge answers with a notice and leaves the sheet open. The notice's window must
        // therefore be the panel itself: one shown on the main window would lie behind the sheet,
        // out of sight.
        panel->button(TableDetailPanel::Action::merge)->click();
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_TRUE(card) << look.name;
        EXPECT_EQ(card->message(), QStringLiteral("Merge coming soon."));
        EXPECT_EQ(card->window(), panel) << look.name << ": the notice is on the sheet that stays open";
        EXPECT_TRUE(panel->isVisible());
        panel->close();
    }
    // Nowhere to transfer to: the warning on the sheet, which stays.
    exec("DELETE FROM restaurant_tables WHERE id <> 't1'");
    auto content = make();
    content->showTableDetailPanel(table("t1"));
    TableDetailPanel* panel = content->openPanel();
    ASSERT_TRUE(panel);
    panel->button(TableDetailPanel::Action::transfer)->click();
    ASSERT_TRUE(EnhancedSnackBar::current());
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("No other tables to transfer to."));
    EXPECT_EQ(EnhancedSnackBar::current()->window(), panel);
    EXPECT_TRUE(panel->isVisible());
    panel->close();

    struct Case {
        const char* locale;
        const char* title;
    };
    for (const Case c : {Case{"en", "Transfer"}, Case{"ar", "تحويل"}}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        // Built directly instead of through the sheet, which by now has no table to offer; any
        // table will do, as just the heading is examined. It has to be shown before the checks,
        // because visibility and positions are not settled until the layout has run.
        TransferTableDialog dialog({table("t1")}, {QStringLiteral("T1")});
        dialog.show();
        auto* heading = dialog.findChild<QLabel*>(QStringLiteral("heading"));
        ASSERT_TRUE(heading) << c.locale << ": no title inside the dialog";
        EXPECT_EQ(heading->text(), QString::fromUtf8(c.title));
        EXPECT_TRUE(heading->isVisible());
        EXPECT_LT(heading->y(), dialog.findChild<QComboBox*>()->y()) << c.locale << ": the title comes first";
    }
}

// Opens the list, the sheet of a reserved table and two dialogs in Arabic, mainly for the
// pictures. Along the way it checks texts that depend on the table's state, which the English
// tests do not reach with t2 and t3.
TEST_F(TablesContentTest, ArabicGrabsOfListPanelAndDialogs)
{
    addLayout();
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    RestaurantTableSettingsService().setEnableReservations(true);
    TablesManagementOptions listed;
    listed.embedded = true;
    listed.viewMode = TablesViewMode::list;
    auto content = make(listed);
    test::grabToPng(content.get(), QStringLiteral("tables_list_ar"));
    content->showTableDetailPanel(table("t2"));
    ASSERT_TRUE(content->openPanel());
    // t2 is stored as reserved and has no order, so it reads as reserved and its button offers to
    // cancel the reservation. For t1 in the English test the same button offers to reserve.
    EXPECT_EQ(content->openPanel()->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("محجوز"));
    EXPECT_EQ(content->openPanel()->button(TableDetailPanel::Action::toggleReserved)->text(),
              QStringLiteral("إلغاء الحجز"));
    test::grabToPng(content->openPanel(), QStringLiteral("tables_panel_ar"));
    // t3 is used because of its status "billing": the dialog must hand that value back when nobody
    // has touched the list. Falling back to some default would change the table's state on a save
    // that was meant for another field.
    EditTableDialog edit(table("t3"), true);
    edit.show();
    test::grabToPng(&edit, QStringLiteral("tables_edit_ar"));
    EXPECT_EQ(edit.status(), QStringLiteral("billing")) << "an untouched status is written back";
    TableNameDialog add(QStringLiteral("إضافة طاولة"), QStringLiteral("e.g. T1, Table 5"), true);
    add.show();
    test::grabToPng(&add, QStringLiteral("tables_add_table_ar"));
}

// Takes the dialogs one after another: a position off the plan, a text that is no number, a blank
// name, and the choice of a table to transfer to. The dialogs are driven through their fields and
// the confirm button, without a modal loop, so the test can look at them between steps.
TEST_F(TablesContentTest, EnglishDialogs)
{
    addLayout();
    EditTableDialog edit(table("t1"), false);
    // With false as the second argument the form has no status list at all; the Arabic test passes
    // true and reads a status from it.
    EXPECT_FALSE(edit.statusBox());
    edit.show();
    test::grabToPng(&edit, QStringLiteral("tables_edit_en"));
    TableNameDialog add(QStringLiteral("Add table"), QStringLiteral("e.g. T1, Table 5"), true);
    add.show();
    test::grabToPng(&add, QStringLiteral("tables_add_table_en"));
    // A position off the plan keeps the dialog open with the typed value and says why.
    edit.yField()->setText(QStringLiteral("-20"));
    edit.findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    // A result of 0 is what a dialog has before it finishes, but it is also QDialog::Rejected. The
    // visibility check on the next line tells the two apart: the dialog must still be open, not
    // closed with a refusal.
    EXPECT_EQ(edit.result(), 0);
    EXPECT_TRUE(edit.isVisible());
    EXPECT_TRUE(edit.findChild<QLabel*>(QStringLiteral("positionError"))->isVisible());
    EXPECT_EQ(edit.yText(), QStringLiteral("-20"));
    test::grabToPng(&edit, QStringLiteral("tables_edit_position_error_en"));
    // Unlike "-20", which is a number outside the plan, "12a" cannot be read as a number. It is
    // not treated as an error: the dialog accepts and the table keeps its position.
    edit.yField()->setText(QStringLiteral("12a"));
    edit.findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    EXPECT_EQ(edit.result(), int(QDialog::Accepted)) << "a text that is no number keeps the stored value";
    TableNameDialog blank(QStringLiteral("Add floor"), QStringLiteral("e.g. Ground floor"), false);
    // Three spaces, so a check for an empty string alone would let it through. This dialog is
    // never shown, which is why the result is the only thing examined.
    blank.nameField()->setText(QStringLiteral("   "));
    blank.findChild<QPushButton*>(QStringLiteral("confirm"))->click();
    EXPECT_EQ(blank.result(), 0) << "a blank name does not confirm";
    auto content = make();
    TablesManagementController& c = content->controller();
    TransferTableDialog transfer(c.transferCandidates(QStringLiteral("t1")));
    // Confirm starts disabled, so nobody can transfer an order to a table they did not pick.
    // Choosing the first entry enables it; that entry is a real table and not a prompt, as the
    // check of chosenTableId() further down confirms.
    EXPECT_FALSE(transfer.findChild<QPushButton*>(QStringLiteral("confirm"))->isEnabled());
    transfer.tableBox()->setCurrentIndex(0);
    EXPECT_TRUE(transfer.findChild<QPushButton*>(QStringLiteral("confirm"))->isEnabled());
    const auto candidates = c.transferCandidates(QStringLiteral("t1"));
    // T2 and T3 remain as candidates for t1. Two are required because the next dialog gets a label
    // for the first and none for the second.
    ASSERT_GE(candidates.size(), 2u);
    // One label for at least two candidates: entry 0 shows its label, entry 1 falls back to the
    // table's plain name. The chosen id follows the position in the candidates and not the text,
    // so labels can be worded freely but must be in the same order.
    TransferTableDialog labelled(candidates, {QStringLiteral("2 (Ground › Hall)")});
    EXPECT_EQ(labelled.tableBox()->itemText(0), QStringLiteral("2 (Ground › Hall)"));
    EXPECT_EQ(labelled.tableBox()->itemText(1), candidates[1].name);
    labelled.tableBox()->setCurrentIndex(0);
    EXPECT_EQ(labelled.chosenTableId(), candidates[0].id);
}

// Every word of the add and edit dialogs reads in both themes and languages,
// the edit form's warning about a position off the plan too.
TEST_F(TablesContentTest, TheDialogsReadInBothThemesAndLanguages)
{
    // The program's wheel filter keeps unfocused lists from turning; not this check's matter.
    const auto readFaults = [](QWidget* dialog) {
        QStringList faults = test::unreadableTexts(dialog);
        faults.removeIf([](const QString& f) { return f.endsWith(QLatin1String("turns under the wheel")); });
        return faults.join(QLatin1Char('\n')).toStdString();
    };
    addLayout();
    RestaurantTableSettingsService().setEnableReservations(true);
    const test::KeptTheme kept;
    for (const char* language : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        for (const test::NamedLook& look : test::kLightAndDark) {
            SCOPED_TRACE(std::string(language) + " " + look.name);
            test::applyTheme(look.theme());
            TableNameDialog add(QStringLiteral("Add table"), QStringLiteral("e.g. T1, Table 5"), true);
            add.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&add));
            EXPECT_EQ(readFaults(&add), "");
            test::grabToPng(&add, QStringLiteral("tables_add_table_%1_%2").arg(QLatin1String(language), QLatin1String(look.name)));
            EditTableDialog edit(table("t3"), true);
            edit.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
            // Brings up the position warning before the form is read, so that its text is checked
            // along with the others. The events are processed afterwards to give the new line its
            // place in the layout.
            edit.yField()->setText(QStringLiteral("-20"));
            edit.findChild<QPushButton*>(QStringLiteral("confirm"))->click();
            ASSERT_TRUE(edit.findChild<QLabel*>(QStringLiteral("positionError"))->isVisible());
            QCoreApplication::processEvents();
            EXPECT_EQ(readFaults(&edit), "");
            // Each list's label level with it, as X and Y are with their fields.
            for (QComboBox* list : edit.findChildren<QComboBox*>()) {
                QLabel* label = nullptr;
                // The label belonging to a list is found by position: its vertical span overlaps
                // the list's, it starts at another x and it has text. For a list from y 100 to
                // 129, a label from 105 to 124 qualifies and a heading from 40 to 60 does not. If
                // several qualify, the last one counts.
                for (QLabel* l : edit.findChildren<QLabel*>())
                    if (l->geometry().bottom() >= list->y() && l->y() <= list->geometry().bottom() && l->x() != list->x() &&
                        !l->text().isEmpty())
                        label = l;
                ASSERT_TRUE(label);
                // Centres are compared because the two differ in height. In the example above both
                // centres are at 114; up to 2 px apart is accepted.
                EXPECT_NEAR(label->geometry().center().y(), list->geometry().center().y(), 2)
                    << label->text().toStdString();
            }
            test::grabToPng(&edit, QStringLiteral("tables_edit_%1_%2").arg(QLatin1String(language), QLatin1String(look.name)));
        }
    }
}

// Where the floor's orders are served the kitchen's order display opens
// too, when it is switched on (the registration hands no opener otherwise).
TEST_F(TablesContentTest, TheTablesPageOpensTheOrderDisplayWhenItIsOn)
{
    addLayout();
    for (const bool on : {true, false}) {
        // Declared before the page because the opener writes to it through a reference. It starts
        // as null, so a click that never reaches the opener is noticed.
        QWidget* openedFrom = nullptr;
        std::function<void(QWidget*)> open;
        if (on) open = [&](QWidget* from) { openedFrom = from; };
        TablesManagementPage page(*db, tableSettings, [] { return QHash<QString, int>(); }, {}, open);
        page.resize(900, 600);
        page.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.controller().hasLoaded(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* button = page.header()->findChild<QToolButton*>(QStringLiteral("openOrderDisplay"));
        ASSERT_EQ(button != nullptr, on);
        // Without the button there is nothing left to press, so this pass ends here.
        if (!on) continue;
        EXPECT_EQ(button->text(), QStringLiteral("Order display"));
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Open order display"));
        test::grabToPng(&page, QStringLiteral("tables_page_order_display_en"));
        button->click();
        // The opener must receive the page itself and not the button or the header that was
        // clicked.
        EXPECT_EQ(openedFrom, &page);
    }
}

// Checks the way from the till's tabs to the drawn tables in two steps: first the counting by
// itself, then the same counts as they arrive in the plan of a shown page.
TEST_F(TablesContentTest, TheTillsCartTabsGiveThePageItsBadges)
{
    addLayout();
    // The counts are read from the drawings of the plan, so the selection has to cover the floor
    // that holds t1 and t2, whatever was selected before.
    TablesSelection::current().selectAllFloors();
    std::vector<std::optional<QString>> tabs;
    // Gives t1, t2, t1 and, for the empty entry, a tab with no value. The next line adds one that
    // has a value but an empty id. Both stand for a tab without a table and must not be counted,
    // so five tabs come to t1 = 2 and t2 = 1 with no entry for an empty key.
    for (const char* table : {"t1", "t2", "t1", ""})
        tabs.push_back(*table ? std::optional<QString>(QString::fromLatin1(table)) : std::nullopt);
    tabs.push_back(QString());
    const QHash<QString, int> counts = TillTablesLink::openTabCounts(tabs);
    EXPECT_EQ(counts, (QHash<QString, int>{{QStringLiteral("t1"), 2}, {QStringLiteral("t2"), 1}}));

    // The page gets a function instead of finished counts and asks for them itself. The lambda
    // refers to the local tabs, which are declared earlier and so outlive the page.
    TablesManagementPage page(*db, tableSettings,
                              [&] { return TillTablesLink::openTabCounts(tabs); }, {});
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.controller().hasLoaded(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Looks through the drawings for a table by its id. The -1 means that it is not drawn at all,
    // which a plain 0 would confuse with a table that has no open tabs.
    auto openTabsOf = [&](const char* id) {
        for (const FittedTablesView* drawing : page.findChildren<FittedTablesView*>()) {
            for (const PlanTable& t : drawing->tables()) {
                if (t.table.id == QLatin1String(id)) return t.openTabs;
            }
        }
        return -1;
    };
    EXPECT_EQ(openTabsOf("t1"), 2);
    // The plan's data carries the single tab as 1. Leaving out the badge for one tab is a matter
    // of display, checked on the list's chips in another test.
    EXPECT_EQ(openTabsOf("t2"), 1);
    test::grabToPng(&page, QStringLiteral("tables_page_badges_en"));
}

// Does not call addLayout(), so there is no floor and the screen shows its empty state. The texts,
// the wrapping and the icon are checked in both reading directions, then the contrast in three
// themes.
TEST_F(TablesContentTest, EmptyStateNamesTheScreenAndAsksForAFirstFloor)
{
    struct Case {
        const char* locale;
        const char* title;
        const char* text;
        Qt::LayoutDirection direction;
    };
    for (const Case c : {Case{"en", "Tables", "No floors yet. Add your first floor to get started.", Qt::LeftToRight},
                         Case{"ar", "الطاولات", "لا توجد طوابق بعد. أضف أول طابق للبدء.", Qt::RightToLeft}}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        // Set for the whole application and before the content is built, since the icon is
        // expected to be mirrored with the reading direction. Setting the locale alone is not
        // relied on for this.
        QApplication::setLayoutDirection(c.direction);
        TablesManagementOptions options;
        options.embedded = true;
        auto content = make(options, 420);
        auto* title = content->findChild<QLabel*>(QStringLiteral("emptyTitle"));
        auto* text = content->findChild<QLabel*>(QStringLiteral("emptyText"));
        ASSERT_TRUE(title && text) << c.locale;
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title)) << c.locale;
        EXPECT_EQ(text->text(), QString::fromUtf8(c.text)) << c.locale;
        EXPECT_TRUE(text->isVisible());
        EXPECT_LE(text->width(), content->width()) << "the text wraps inside a narrow panel";
        EXPECT_TRUE(content->findChild<QPushButton*>(QStringLiteral("emptyAddFloor")));
        {
            // The till's grid of tables, 64 px: four cells of 24.3 from 5.1 and
            // from 34.6, a 5.1 gap between; the top cell at the reading end a circle.
            auto* icon = content->findChild<QLabel*>(QStringLiteral("emptyIcon"));
            ASSERT_TRUE(icon);
            const QImage glyph = icon->pixmap().toImage();
            ASSERT_FALSE(glyph.isNull());
            // The points below are given on the 64 px design and scaled to the real picture: in
            // one 128 px wide the scale is 2, and the point 17.3 is read at pixel 34.
            const double scale = glyph.width() / 64.0;
            const auto inked = [&](double x, double y) { return qAlpha(glyph.pixel(int(x * scale), int(y * scale))) > 128; };
            // The middles of the four cells: 5.1 + 24.3 / 2 is about 17.3, and 34.6 + 24.3 / 2
            // about 46.7. The gap runs from 29.4 to 34.6, so 32 lies in its middle.
            for (const double x : {17.3, 46.7})
                for (const double y : {17.3, 46.7}) EXPECT_TRUE(inked(x, y)) << c.locale << " " << x << "," << y;
            EXPECT_FALSE(inked(32, 17.3)) << c.locale << ": the gap between the columns";
            EXPECT_FALSE(inked(17.3, 32)) << c.locale << ": the gap between the rows";
            // The circle sits at the end of the reading direction: in the right column for English
            // and in the left for Arabic.
            const double endColumn = c.direction == Qt::LeftToRight ? 34.6 : 5.1;
            const double startColumn = c.direction == Qt::LeftToRight ? 5.1 : 34.6;
            // The point lies 2.5 in from the cell's corner on both axes. From the centre that is
            // 9.65 each way, about 13.6 along the diagonal and so outside a circle of radius
            // 12.15, but well inside a square. The same point thus tells the two shapes apart.
            EXPECT_FALSE(inked(endColumn + 2.5, 5.1 + 2.5)) << c.locale << ": the top end cell is a circle";
            EXPECT_TRUE(inked(startColumn + 2.5, 5.1 + 2.5)) << c.locale << ": the top start cell is a square";
        }
        test::grabToPng(content.get(), QStringLiteral("tables_empty_%1").arg(QString::fromLatin1(c.locale)));
    }
    // The direction belongs to the application and TearDown() resets just the locale, so it has to
    // be put back here. The contrast checks below then run in English, left to right.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    // The line and the icon read on the page in every theme (a fixed grey was 3:1 on the dark one).
    const test::KeptTheme kept;
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        test::applyTheme(theme);
        TablesManagementOptions options;
        options.embedded = true;
        auto content = make(options, 420);
        QCoreApplication::processEvents();
        const QImage drawn = content->grab().toImage();
        // The page's colour is read near the bottom left corner, where the empty state draws
        // nothing. The comparison is thus with what was really painted and not with a colour from
        // the theme.
        const QColor page(drawn.pixel(2, drawn.height() - 3));
        for (const char* name : {"emptyText", "emptyIcon"}) {
            auto* label = content->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_TRUE(label) << name;
            // The highest contrast within the label's area counts. Smoothed edges blend into the
            // page and would pull an average down, while the core of a stroke shows the real
            // colour. The text has to reach 4.5 to 1, the icon 3 to 1.
            double best = 0;
            const QRect area(label->mapTo(content.get(), QPoint(0, 0)), label->size());
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    best = std::max(best, toneContrast(QColor(drawn.pixel(x, y)), page));
            EXPECT_GE(best, std::string(name) == "emptyText" ? 4.5 : 3.0) << (theme.isDark() ? "dark " : "light ") << name;
        }
    }
}

// The columns of a label's grab that its text paints (pixels unlike its top-left corner).
std::pair<int, int> inkColumns(QLabel* label)
{
    const QImage face = label->grab().toImage();
    const QColor ground(face.pixel(0, 0));
    // Both start outside the picture, so the first inked pixel replaces them. If nothing is
    // painted, last stays at -1, and the caller must check for that before using the columns.
    int first = face.width(), last = -1;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QColor c(face.pixel(x, y));
            // A difference of more than 60 on the lightness scale of 0 to 255 counts as ink, so
            // faint smoothing at the edges of letters does not move the columns. It works in light
            // and dark themes because the distance is taken without its sign.
            if (std::abs(c.lightness() - ground.lightness()) > 60) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// Measures where the text is painted and not where the label stands. A label may fill the whole
// row, and its position would then look right even with the text at the wrong end.
TEST_F(TablesContentTest, FloorNamesAndEmptyDashesStartOnTheReadingSide)
{
    addLayout();
    // A second floor without sections, which adds a second dash to the one from the empty terrace.
    exec("INSERT INTO floors (id, name, display_order, updated_at) VALUES ('roof', 'Roof', 1, 0)");
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        const bool arabic = QLatin1String(locale) == QLatin1String("ar");
        TablesManagementOptions options;
        options.embedded = true;
        options.viewMode = TablesViewMode::list;
        auto content = make(options);
        QCoreApplication::processEvents();
        const QList<QLabel*> names = content->findChildren<QLabel*>(QStringLiteral("floorName"));
        const QList<QLabel*> dashes = content->findChildren<QLabel*>(QStringLiteral("emptyDash"));
        EXPECT_EQ(names.size(), 2) << locale;
        EXPECT_EQ(dashes.size(), 2) << locale << ": the roof without sections and the terrace without tables";
        for (QLabel* label : names + dashes) {
            const auto [first, last] = inkColumns(label);
            ASSERT_GE(last, 0) << locale << " " << label->text().toStdString();
            // Within a few pixels of the start: the left edge in English, the right edge in Arabic.
            const int fromStart = arabic ? label->width() - 1 - last : first;
            EXPECT_LE(fromStart, 6) << locale << " " << label->text().toStdString() << " " << label->width();
        }
    }
}

TEST_F(TablesContentTest, ChipsAndPanelActionsWrapInsteadOfWideningTheView)
{
    addLayout();
    // Eleven more tables, t4 to t14, join the three of the layout and make fourteen chips in the
    // hall.
    for (int i = 4; i <= 14; ++i) {
        exec("INSERT INTO restaurant_tables (id, section_id, name, capacity, updated_at) VALUES (?, 'hall', ?, 4, 0)",
             {QStringLiteral("t%1").arg(i), QStringLiteral("Table %1").arg(i)});
    }
    RestaurantTableSettingsService().setEnableReservations(true);
    for (const char* locale : {"en", "ar"}) {
        auto content = embeddedList(locale, 420);
        auto* chips = content->findChild<QWidget*>(QStringLiteral("chips_hall"));
        ASSERT_TRUE(chips) << locale;
        QSet<int> rows;
        // Direct children only, so a button nested inside a chip would not count as a chip of its
        // own. The distinct y positions in the set are the lines that the chips take up.
        for (auto* chip : chips->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            rows.insert(chip->y());
            EXPECT_GE(chip->x(), 0) << locale;
            EXPECT_LE(chip->geometry().right(), chips->width()) << locale << " " << chip->objectName().toStdString();
        }
        EXPECT_GT(rows.size(), 1) << locale << ": fourteen chips need more than one line at 420 px";
        auto* scroll = content->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << locale << ": no sideways scrolling";
        // Asks the layout how high it has to be at the width it was given. A lower container would
        // cut off the last lines even though each chip is placed correctly.
        EXPECT_GE(chips->height(), chips->layout()->heightForWidth(chips->width())) << locale << ": every line shows";
        test::grabToPng(content.get(), QStringLiteral("tables_list_wrapped_%1").arg(QString::fromLatin1(locale)));

        content->showTableDetailPanel(table("t1"));
        TableDetailPanel* panel = content->openPanel();
        ASSERT_TRUE(panel);
        // Narrowed to 420 px so that the seven actions no longer fit on one line; the events
        // processed next let the layout wrap them again.
        panel->resize(420, panel->height());
        QCoreApplication::processEvents();
        EXPECT_GE(panel->findChild<QWidget*>(QStringLiteral("actions"))->geometry().bottom(),
                  panel->button(TableDetailPanel::Action::clear)->geometry().bottom())
            << locale << ": the sheet grows for the second line of actions";
        EXPECT_LE(panel->findChild<QWidget*>(QStringLiteral("actions"))->geometry().bottom(), panel->height());
        auto* actions = panel->findChild<QWidget*>(QStringLiteral("actions"));
        ASSERT_TRUE(actions);
        using A = TableDetailPanel::Action;
        // Starts above and before any real position, so the first button always counts as a step
        // forward.
        QPoint last(-1, -1);
        for (A a : {A::viewOrder, A::addItems, A::bill, A::transfer, A::merge, A::toggleReserved, A::clear}) {
            QPushButton* b = panel->button(a);
            ASSERT_TRUE(b) << locale << " " << int(a);
            EXPECT_FALSE(b->icon().isNull()) << int(a);
            EXPECT_LE(b->geometry().right(), actions->width()) << locale << " " << int(a);
            EXPECT_GE(b->x(), 0) << locale << " " << int(a);
            // Reading order: on the same line further along the reading side, or on a later line.
            const int along = QString::fromLatin1(locale) == QLatin1String("ar") ? actions->width() - b->geometry().right()
                                                                                 : b->x();
            EXPECT_TRUE(b->y() > last.y() || (b->y() == last.y() && along > last.x())) << locale << " " << int(a);
            last = QPoint(along, b->y());
        }
        // The first and the last action stand on different lines, which shows that the wrapping
        // really took place and that the order check above covered a change of line.
        EXPECT_GT(panel->button(A::clear)->y(), panel->button(A::viewOrder)->y()) << "seven actions take two lines";
        test::grabToPng(panel, QStringLiteral("tables_panel_wrapped_%1").arg(QString::fromLatin1(locale)));
        panel->close();
    }
}

// Names are what staff typed: one that looks like markup is shown as those
// characters on every label that carries it (floor, section, chip, plan
// titles, the sheet's title), never drawn as bold text or a picture.
TEST_F(TablesContentTest, NamesThatLookLikeMarkupAreShownAsTyped)
{
    const QString floor = QStringLiteral("<b>Ground</b>");
    const QString section = QStringLiteral("<i>Hall</i> & bar");
    const QString tableName = QStringLiteral("<img src=\"x.png\">T1");
    exec("INSERT INTO floors (id, name, updated_at) VALUES ('ground', ?, 0)", {floor});
    exec("INSERT INTO sections (id, floor_id, name, updated_at) VALUES ('hall', 'ground', ?, 0)", {section});
    exec("INSERT INTO restaurant_tables (id, section_id, name, capacity, status, position_x, position_y, updated_at) "
         "VALUES ('t1', 'hall', ?, 4, 'available', 40, 40, 0)",
         {tableName});
    // A QLabel set to rich text always interprets markup, and one left on automatic does so when
    // Qt takes the text for rich text. A label with the plain format passes whatever it contains.
    const auto drawnAsMarkup = [](const QLabel* label) {
        return label->textFormat() == Qt::RichText ||
               (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    };
    // Looks at the labels whose text contains one of the names in its raw form and returns how
    // many there were. The callers require more than zero: without that, a screen that showed none
    // of the names would pass unnoticed.
    const auto expectPlain = [&](QWidget* root, const char* where) {
        int seen = 0;
        for (const QLabel* label : root->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (!text.contains(floor) && !text.contains(section) && !text.contains(tableName)) continue;
            ++seen;
            EXPECT_FALSE(drawnAsMarkup(label)) << where << ": " << text.toStdString();
        }
        return seen;
    };
    for (const TablesViewMode mode : {TablesViewMode::list, TablesViewMode::floorPlan}) {
        TablesManagementOptions options;
        options.embedded = true;
        options.viewMode = mode;
        auto content = make(options, 900);
        QCoreApplication::processEvents();
        const char* where = mode == TablesViewMode::list ? "list" : "plan";
        EXPECT_GT(expectPlain(content.get(), where), 0) << where;
        content->showTableDetailPanel(table("t1"));
        TableDetailPanel* panel = content->openPanel();
        ASSERT_TRUE(panel);
        EXPECT_GT(expectPlain(panel, "sheet"), 0);
        panel->close();
    }
}

// A table named at length (200 characters) keeps the list within its view:
// its chip shortens the name and says it whole in its tooltip, so the
// section's other tables and "Add section" stay in sight.
TEST_F(TablesContentTest, ALongTableNameDoesNotWidenTheList)
{
    addLayout();
    // Four letters and 196 times x make 200 characters. There is no space in the name, so word
    // wrapping finds no place to break it and the chip has to shorten it.
    const QString longName = QStringLiteral("Long") + QString(196, QLatin1Char('x'));
    exec("UPDATE restaurant_tables SET name = ? WHERE id = 't2'", {longName});
    for (const char* locale : {"en", "ar"}) {
        auto content = embeddedList(locale, 420);
        auto* scroll = content->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll);
        // The scrolled widget may not be wider than the visible part. A chip that asked for the
        // full width of its name would push it beyond that and bring sideways scrolling.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << locale << ": no sideways scrolling";
        auto* chips = content->findChild<QWidget*>(QStringLiteral("chips_hall"));
        ASSERT_TRUE(chips);
        auto* chip = chips->findChild<QPushButton*>(QStringLiteral("chip_t2"));
        ASSERT_TRUE(chip);
        EXPECT_LE(chip->geometry().right(), chips->width()) << locale;
        // The tooltip must hold the complete name, since the shortened text on the chip no longer
        // tells similar names apart.
        EXPECT_EQ(chip->toolTip(), longName) << locale;

        // Its sheet stays within the window too.
        content->showTableDetailPanel(table("t2"));
        TableDetailPanel* panel = content->openPanel();
        ASSERT_TRUE(panel);
        // The sheet's final geometry is known once its window is exposed. Both rectangles are in
        // screen coordinates, and the sheet must lie wholly within the window despite the long
        // title.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        EXPECT_TRUE(content->window()->geometry().contains(panel->geometry()))
            << locale << " " << panel->width() << " in " << content->window()->width();
        panel->close();
    }
}

}  // namespace
