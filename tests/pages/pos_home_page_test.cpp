// The main window after sign-in, offscreen: every navigation style reaches
// every registered page, leaving Settings with unsaved edits asks in every
// style, the split view and its shortcuts, the close order, and key events
// kept out of the log.
#include "app/l10n/locale_service.h"
#include "app/theme/theme_manager.h"
#include "app/pages/home_profile_menu.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/home_content_area.h"
#include "app/pages/home_drawer_navigation.h"
#include "app/pages/home_grid_menu.h"
#include "app/pages/home_navigation_rail.h"
#include "app/pages/home_page_pane.h"
#include "app/pages/home_profile_button.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/pages/split_view_dialogs.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/pages/update_status_button.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/layout/split_view_service.h"
#include "app/services/update/update_check_controller.h"
#include "app/services/update/update_settings.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/language_change.h"
#include "app/widgets/navigator.h"
#include "app/widgets/responsive_navigation.h"
#include "app/widgets/split_view_widget.h"
#include "app/widgets/theme_change.h"
#include "tests/pages/page_test_theme.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/services/remote/unreachable_port.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace {

using orvo::HomeController;
using orvo::HomeFeatureFlags;
using orvo::PageRegistry;
using orvo::POSHomePage;
using orvo::SidebarStyle;
using orvo::SplitViewService;
using orvo::UnsavedChangesDialog;

// A page that holds edits until it is saved (settings, and contacts to show
// the question names the page it guards).
class EditableSettingsPage : public QWidget, public orvo::UnsavedChangesPage {
public:
    // The key goes into the object name, "page_contacts" for example, which is what shownPage()
    // returns and the tests compare.
    explicit EditableSettingsPage(const QString& key = QStringLiteral("settings"))
    {
        setObjectName(QStringLiteral("page_") + key);
        // A field to type in, as the other pages have.
        if (key != QLatin1String("settings")) (new QVBoxLayout(this))->addWidget(new QLineEdit(this));
    }
    [[nodiscard]] bool hasUnsavedChanges() const override { return dirty; }
    // Answers at once and with success. The flag is cleared before the callback runs, so whatever
    // the callback sets off already sees a page without edits. The counter lets a test tell saved
    // edits from dropped ones.
    void saveChanges(std::function<void(bool)> done) override
    {
        ++saves;
        dirty = false;
        done(true);
    }
    bool dirty = false;
    int saves = 0;
};

// A host window: its own close handling closes the user's file, as the program's does.
class HostLikeWindow : public QWidget {
public:
    // Not owned. A test points it at a local list, so the list has to outlive the window or the
    // pointer has to be cleared first.
    QStringList* steps = nullptr;

protected:
    // The entry is written before the event is accepted, so its place in the list tells what ran
    // ahead of the window's own closing. A close refused because of unsaved edits must not get
    // this far.
    void closeEvent(QCloseEvent* event) override
    {
        if (steps) *steps << QStringLiteral("database closed");
        event->accept();
    }
};

// Switches on the five optional modules named here and leaves the remaining flags at their
// defaults. The expected page lists in this file are built from this set.
HomeFeatureFlags mainModulesOn()
{
    HomeFeatureFlags flags;
    flags.pos = flags.nursery = flags.recurring = flags.expenses = flags.hr = true;
    return flags;
}

// Every key of the compact list but "calendar" gets a page.
const QString kUnregistered = QStringLiteral("calendar");

// Registers a small page for the keys of the compact list, then lets a test open the home page in
// one navigation style and use it as a person would. The window owns the home page, and the home
// page uses the sidebar service held here. A test that opens several windows deletes each before
// the next and leaves the pointer null or pointing at a live window, because teardown deletes it
// once more.
class PosHomePageTest : public ::testing::Test {
protected:
    // The language on, and as the program does, its direction the application's;
    // left to right again when the guard goes.
    [[nodiscard]] static auto speak(const QString& language)
    {
        // The result has to be kept in a named variable, since a discarded guard would turn the
        // direction back at once. It restores the direction alone; the tests set the language back
        // to English themselves.
        orvo::AppLocalizations::setActiveLocale(language);
        QApplication::setLayoutDirection(language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        return qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    }
    void SetUp() override
    {
        orvo::test::applyTheme();
        orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
        SplitViewService::instance().resetForTesting();
        // Serves as a checklist: a key is struck off when a PageKey with that name turns up, and
        // whatever is left at the end is a shown key without one.
        QStringList shown = orvo::HomePageCatalog::compactList(mainModulesOn());
        for (const orvo::PageKey pageKey : orvo::pageKeys::all) {
            const QString key = pageKey.name();
            // The removal stands first in the condition on purpose. It strikes "calendar" off the
            // list too, although no page is registered for it; with the two tests swapped,
            // "calendar" would stay on the list and fail the assertion below.
            if (!shown.removeOne(key) || key == kUnregistered) continue;
            // The factory runs when the page is opened, so it captures the key by value. For
            // settings and contacts it also points the fixture's member at the newest page, which
            // is how the tests reach the edits.
            PageRegistry::registerLogicalPage(pageKey, orvo::LogicalPage{[this, key](HomeController&) -> QWidget* {
                if (key == QLatin1String("settings")) {
                    settings = new EditableSettingsPage;
                    return settings;
                }
                if (key == QLatin1String("contacts")) {
                    contacts = new EditableSettingsPage(key);
                    return contacts;
                }
                auto* page = new QWidget;
                auto* layout = new QVBoxLayout(page);
                layout->addWidget(new QLabel(QStringLiteral("Page ") + key, page), 0, Qt::AlignCenter);
                layout->addWidget(new QLineEdit(page));
                return page;
            }});
        }
        ASSERT_TRUE(shown.isEmpty()) << "keys shown without a PageKey: " << shown.join(QLatin1Char(' ')).toStdString();
    }
    void TearDown() override
    {
        // The window goes first, so that none of its pages or panes is left when the registry and
        // the split state are cleared. Deleting a null pointer does nothing, so tests may clean up
        // themselves.
        delete window;
        for (const orvo::PageKey key : orvo::pageKeys::all) PageRegistry::unregisterLogicalPage(key);
        SplitViewService::instance().resetForTesting();
    }

    // Builds a new window around a new home page. It overwrites the window, home and sidebar
    // members without deleting an earlier window, so that one must already be gone; its page would
    // otherwise keep a pointer to a sidebar service that is replaced here.
    POSHomePage* open(SidebarStyle style, QSize size = {1280, 900})
    {
        sidebar = std::make_unique<orvo::SidebarSettingsService>(style);
        orvo::HomeServices services;
        services.sidebar = sidebar.get();
        services.theme = theme;
        services.locale = locale;
        // Reads the fixture's member at each call instead of a copy, so a test can change a switch
        // and then have the home page read it again.
        services.readFlags = [this] { return flags; };
        services.version = QStringLiteral("1.0.19");
        services.makeUpdateCheck = makeUpdateCheck;
        window = new HostLikeWindow;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        home = new POSHomePage(services);
        layout->addWidget(home);
        window->resize(size);
        window->show();
        // An expectation and not an assertion, because an assertion returns without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return home;
    }

    // The profile menu's theme and language rows; none unless a test sets them.
    orvo::ThemeManager* theme = nullptr;
    orvo::LocaleService* locale = nullptr;

    [[nodiscard]] HomeController* state() const { return home->controller(); }
    // Reads the widget really on show in the first pane, where the controller's currentPage()
    // gives the key it believes in. An empty string means the pane holds no page.
    [[nodiscard]] QString shownPage() const
    {
        QWidget* page = home->contentArea()->firstPane()->page();
        return page ? page->objectName() : QString();
    }

    // Chooses `key` the way a person does in the given style.
    void choose(SidebarStyle style, const QString& key)
    {
        // The menu is opened anew for each choice, and its item is looked up in the panel just
        // opened. A failed assertion leaves this helper and not the calling test.
        if (style == SidebarStyle::grid) {
            home->gridMenuButton()->click();
            auto* panel = home->gridMenuButton()->openPanel();
            ASSERT_TRUE(panel);
            QAbstractButton* item = panel->item(key);
            ASSERT_TRUE(item) << key.toStdString();
            item->click();
            return;
        }
        if (style == SidebarStyle::drawer) {
            auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
            ASSERT_TRUE(drawer);
            QAbstractButton* entry = drawer->entry(key);
            ASSERT_TRUE(entry) << key.toStdString();
            entry->click();
            return;
        }
        auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
        ASSERT_TRUE(rail);
        // The tall rail lists the pages under its Menu entry, so a closed list is opened first.
        // The entry wanted is looked up after that click, since the click redraws the rail and
        // replaces its entries.
        if (!rail->isCompact() && !state()->isAppsMenuExpanded()) rail->entry(QStringLiteral("apps_menu"))->click();
        QToolButton* entry = rail->entry(key);
        ASSERT_TRUE(entry) << key.toStdString();
        entry->click();
    }

    // The dialog of that kind on screen (answered ones linger until deleted).
    template <class Dialog>
    Dialog* shown() const
    {
        // Gives the first visible dialog of the type among the window's descendants, or null when
        // none is on screen.
        for (Dialog* dialog : window->findChildren<Dialog*>())
            if (dialog->isVisible()) return dialog;
        return nullptr;
    }
    UnsavedChangesDialog* openQuestion() const { return shown<UnsavedChangesDialog>(); }

    // Starts with the modules on for each test, because the framework builds a new fixture object
    // per test; a test that loops has to reset it itself.
    HomeFeatureFlags flags = mainModulesOn();
    std::unique_ptr<orvo::SidebarSettingsService> sidebar;
    std::function<orvo::UpdateCheckController*(QObject*)> makeUpdateCheck;
    HostLikeWindow* window = nullptr;
    POSHomePage* home = nullptr;
    // Guarded pointers: they turn null when the home page deletes the page, so a test can ask
    // whether it is still there before reading its edits.
    QPointer<EditableSettingsPage> settings;
    QPointer<EditableSettingsPage> contacts;
};

// One way to show the navigation. The size is part of the case because the rail picks its form by
// the window's height.
struct StyleCase {
    const char* name;
    SidebarStyle style;
    QSize size;
};

// The rail stands here twice: it is tall at a height of 900 and compact at 720. Tests refer to the
// first and third rows by index, so their order matters.
const StyleCase kStyles[] = {
    {"tall rail", SidebarStyle::rail, {1280, 900}},
    {"compact rail", SidebarStyle::rail, {1280, 720}},
    {"drawer", SidebarStyle::drawer, {1280, 720}},
    {"grid menu", SidebarStyle::grid, {1280, 720}},
};

TEST_F(PosHomePageTest, EveryStyleOpensEveryRegisteredPageAndKeepsItAcrossRedraws)
{
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        open(c.style, c.size);
        // A fresh home page starts on "pos", before anything was chosen.
        EXPECT_EQ(state()->currentPage(), QStringLiteral("pos"));
        for (const QString& key : orvo::HomePageCatalog::compactList(mainModulesOn())) {
            choose(c.style, key);
            EXPECT_EQ(state()->currentPage(), key);
            // The one key left without a page has to bring up the placeholder page rather than an
            // empty pane.
            const QString expected = key == kUnregistered ? QStringLiteral("comingSoonPage") : QStringLiteral("page_") + key;
            EXPECT_EQ(shownPage(), expected) << key.toStdString();
        }
        // A redraw (the drawer toggles, the switches are read again) keeps the page and what was typed in it.
        choose(c.style, QStringLiteral("sales"));
        // A guarded pointer to the page: if a redraw rebuilt the page, the pane would hold another
        // widget and the typed text would be gone.
        QPointer<QWidget> page = home->contentArea()->firstPane()->page();
        page->findChild<QLineEdit*>()->setText(QStringLiteral("typed"));
        state()->toggleDrawer();
        state()->refreshFeatureStates();
        EXPECT_EQ(home->contentArea()->firstPane()->page(), page.data());
        EXPECT_EQ(page->findChild<QLineEdit*>()->text(), QStringLiteral("typed"));
        // The pointer is cleared after the delete because teardown deletes the same member;
        // without that the last window would be deleted twice.
        delete window;
        window = nullptr;
    }
}

// As a person clicks: the entry's own click redraws the navigation, so the
// entry must outlive its signal. Freed inside it, the listeners after the
// navigation's are silently skipped (and in a release build the rest of the
// click runs on freed memory).
// The colour an entry's glyph is drawn in (its most opaque pixel).
QRgb glyphColour(const QAbstractButton* button)
{
    // The edges of a glyph are blended and partly transparent, so the most opaque pixel is the one
    // nearest to the colour it was drawn in. The first of several equal ones is kept. The result
    // is fully opaque, and an empty icon gives black.
    const QImage image = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(best)) best = image.pixel(x, y);
    return qRgb(qRed(best), qGreen(best), qBlue(best));
}

// The tall rail's Menu entry is marked like any other (primary only while
// marked) and carries its light underline 12 px below the glyph.
TEST_F(PosHomePageTest, TheRailMarksItsMenuLikeAnyEntryAndUnderlinesIt)
{
    open(SidebarStyle::rail, {1280, 900});
    auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
    ASSERT_TRUE(rail && !rail->isCompact());
    // The alpha is forced to full so that the value can be compared directly with what glyphColour
    // returns.
    const QRgb primary = orvo::AppTheme::current().scheme.primary.rgb() | 0xFF000000;
    const QRgb grey = 0xFF757575;
    struct Step {
        const char* what;
        const char* tap;  // nullptr: as opened
        const char* marked;
    };
    // The steps build on each other: opening the list moves the mark from Menu to the current
    // page, choosing a page moves it there, and closing the list gives it back to Menu.
    for (const Step& step : {Step{"menu closed", nullptr, "apps_menu"}, Step{"menu opened", "apps_menu", "pos"},
                             Step{"a page chosen", "sales", "sales"}, Step{"menu closed again", "apps_menu", "apps_menu"}}) {
        SCOPED_TRACE(step.what);
        if (step.tap) rail->entry(QString::fromLatin1(step.tap))->click();
        ASSERT_EQ(rail->selectedKey(), QString::fromLatin1(step.marked));
        // Fetched again in each step, since the click before it may have replaced the entries.
        QToolButton* menu = rail->entry(QStringLiteral("apps_menu"));
        ASSERT_TRUE(menu);
        const bool menuMarked = rail->selectedKey() == QLatin1String("apps_menu");
        EXPECT_EQ(glyphColour(menu), menuMarked ? primary : grey);
        if (!menuMarked) EXPECT_EQ(glyphColour(rail->entry(QString::fromLatin1(step.marked))), primary);
        // Layout requests are posted events; they are delivered here so that the positions
        // measured below are final.
        QCoreApplication::sendPostedEvents();
        auto* line = rail->findChild<QWidget*>(QStringLiteral("menuUnderline"));
        ASSERT_TRUE(line && line->isVisible());
        // The line is as wide as the 24 px glyph with 8 px on either side, 40 in all, and one
        // pixel high.
        EXPECT_EQ(line->size(), QSize(24 + 2 * 8, 1));
        const QPoint lineAt = line->mapTo(rail, QPoint(0, 0));
        const QPoint menuAt = menu->mapTo(rail, QPoint(0, 0));
        // The glyph is centred in its button, so its lower edge lies at half the sum of both
        // heights. In a button 56 high that is (56 + 24) / 2 = 40 px below the button's top, and
        // the line would be at 52.
        const int glyphBottom = menuAt.y() + (menu->height() + 24) / 2;
        EXPECT_EQ(lineAt.y() - glyphBottom, 12);
        EXPECT_EQ(lineAt.x() + line->width() / 2, menuAt.x() + menu->width() / 2);
    }
}

// The navigation's glyphs are drawn whole at their size, in both directions:
// the tool buttons' padding once shrank them to 16 px, and the calendar's
// right side and bottom all but faded (it read as cut to its top bar and
// left side).
TEST_F(PosHomePageTest, TheNavigationsCalendarGlyphIsDrawnWhole)
{
    // The fixture leaves this key without a page, so the test gives it one. Teardown unregisters
    // the whole list of keys and takes this one out too.
    PageRegistry::registerLogicalPage(orvo::pageKeys::calendar,
                                      orvo::LogicalPage{[](HomeController&) -> QWidget* { return new QWidget; }});
    // Each case names the entry's object name and the size its glyph should have: 24 px on the
    // rail and 20 px in the drawer.
    const struct {
        const char* what;
        SidebarStyle style;
        QSize size;
        const char* entry;
        int glyph;
    } cases[] = {
        {"tall rail", SidebarStyle::rail, {1280, 900}, "railEntry_calendar", 24},
        {"compact rail", SidebarStyle::rail, {1280, 720}, "railEntry_calendar", 24},
        {"narrow drawer", SidebarStyle::drawer, {1280, 720}, "drawerEntry_calendar", 20},
    };
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << c.what << (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            QApplication::setLayoutDirection(direction);
            open(c.style, c.size);
            if (auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar()); rail && !rail->isCompact())
                rail->entry(QStringLiteral("apps_menu"))->click();  // the tall form lists it opened
            QCoreApplication::sendPostedEvents();
            auto* calendar = home->sidebar()->findChild<QToolButton*>(QLatin1String(c.entry));
            ASSERT_TRUE(calendar);
            // The ink on the entry as painted: the glyph spans about 5/6 of
            // its square, its right side and bottom as whole as its top bar
            // and left side.
            const QImage image = calendar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The corner pixel stands for the entry's background, and a pixel counts as ink when
            // its lightness is more than 60 steps away from it. Measuring the difference makes no
            // assumption about which of the two is darker.
            const int ground = image.pixelColor(0, 0).lightness();
            const auto inked = [&](int x, int y) { return std::abs(image.pixelColor(x, y).lightness() - ground) > 60; };
            // Starts as a null rectangle, which a union simply replaces, and grows by one pixel at
            // a time into the box around the ink.
            QRect ink;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (inked(x, y)) ink |= QRect(x, y, 1, 1);
            // The measured box goes into each failure message, since the numbers tell at once
            // whether the glyph shrank or lost a side.
            const std::string box = (testing::Message() << "ink " << ink.x() << "," << ink.y() << " " << ink.width()
                                                        << "x" << ink.height()).GetString();
            // In whole numbers, a 24 px glyph needs at least 19 px of width and 21 of height, a 20
            // px one 16 and 17. A glyph shrunk to 16 px fails the height in either case.
            EXPECT_GE(ink.width(), c.glyph * 4 / 5) << box;
            EXPECT_GE(ink.height(), c.glyph * 7 / 8) << box;
            int rightSide = 0, bottom = 0;
            // Looks at the outermost two columns and rows, because the last one may be just a
            // faint blended edge. A row or column counts once, however many of its two pixels
            // carry ink.
            for (int y = ink.top(); y <= ink.bottom(); ++y) rightSide += inked(ink.right(), y) || inked(ink.right() - 1, y);
            for (int x = ink.left(); x <= ink.right(); ++x) bottom += inked(x, ink.bottom()) || inked(x, ink.bottom() - 1);
            // Three quarters of the side must be inked: with a box 22 px high that is 16 rows. The
            // rest is left for rounded corners.
            EXPECT_GE(rightSide, ink.height() * 3 / 4) << box;
            EXPECT_GE(bottom, ink.width() * 3 / 4) << box;
            // Centred on the entry, whichever way the page reads.
            EXPECT_LE(std::abs(ink.center().x() - image.width() / 2), 2) << box;
            delete window;
            window = nullptr;
        }
    }
    // The loop sets the application's direction itself, without the guard speak() gives, so it is
    // put back here for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The narrow profile view names the user in the navigation's dark bubble
// after a 500 ms rest: 57 px past the view's start edge, centred on it, in
// both directions; leaving or a click takes it away.
TEST_F(PosHomePageTest, TheNarrowProfileViewNamesTheUserInABubbleAfterARest)
{
    const struct {
        const char* what;
        SidebarStyle style;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"compact rail", SidebarStyle::rail, Qt::LeftToRight},
        {"compact rail rtl", SidebarStyle::rail, Qt::RightToLeft},
        {"narrow drawer", SidebarStyle::drawer, Qt::LeftToRight},
        {"narrow drawer rtl", SidebarStyle::drawer, Qt::RightToLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::setLayoutDirection(c.direction);
        open(c.style, {1280, 720});
        auto* profile = home->sidebar()->findChild<orvo::HomeProfileButton*>(QStringLiteral("sidebarProfile"));
        ASSERT_TRUE(profile);
        // Makes sure the narrow form is the one under test; the bubble is what stands in for the
        // name there.
        ASSERT_LE(profile->width(), 100);
        // Looks the label up at each call and treats a hidden one as absent, so it does not matter
        // whether the bubble is kept and hidden or deleted.
        const auto bubble = [&] {
            auto* label = window->findChild<QLabel*>(QStringLiteral("profileNameBubble"));
            return label && label->isVisible() ? label : nullptr;
        };
        // Two rounds, because the bubble can go in two ways: the first ends with the pointer
        // leaving, the second with a click.
        for (int round = 0; round < 2; ++round) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(profile, &enter);
            // Checks just that the name is not there at once; how long the rest lasts is not
            // measured. The long wait below is an upper limit for slow machines and ends as soon
            // as the bubble shows.
            EXPECT_FALSE(bubble()) << "not before the rest";
            ASSERT_TRUE(QTest::qWaitFor([&] { return bubble() != nullptr; }, 30000));
            QLabel* label = bubble();
            EXPECT_EQ(label->text(), profile->username());
            EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
            // Both rectangles are brought into window coordinates, since the bubble and the view
            // need not share a parent.
            const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
            const QRect view(profile->mapTo(window, QPoint(0, 0)), profile->size());
            // QRect::right() is the last pixel inside, so one is added to get the edge itself. For
            // a view from 0 to 60 the bubble starts at 57 left to right; right to left its far
            // edge lies 57 px in from the view's right edge, at 3.
            if (c.direction == Qt::LeftToRight)
                EXPECT_EQ(at.left(), view.left() + 57);
            else
                EXPECT_EQ(at.right() + 1, view.right() + 1 - 57);
            EXPECT_EQ(at.top(), view.top() + view.height() / 2 - 14);
            if (round == 0) {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(profile, &leave);
                EXPECT_FALSE(bubble()) << "leaving takes it away";
            } else {
                QTest::mouseClick(profile, Qt::LeftButton);
                EXPECT_FALSE(bubble()) << "the menu takes its place";
                // The click opened the profile menu; it is closed so that it does not stay up when
                // the window is deleted.
                for (QMenu* menu : window->findChildren<QMenu*>()) menu->close();
            }
        }
        delete window;
        window = nullptr;
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// A rail entry's name shows in a dark bubble beside it: after a rest on the
// tall form's icon, at once on a compact square; a press or leaving takes it
// away, in both directions.
TEST_F(PosHomePageTest, RailEntriesNameThemselvesInAHoverBubble)
{
    struct Case {
        const char* name;
        QSize size;
        Qt::LayoutDirection direction;
    };
    for (const Case& c : {Case{"tall", {1280, 900}, Qt::LeftToRight}, Case{"compact", {1280, 720}, Qt::LeftToRight},
                          Case{"tall rtl", {1280, 900}, Qt::RightToLeft},
                          Case{"compact rtl", {1280, 720}, Qt::RightToLeft}}) {
        SCOPED_TRACE(c.name);
        open(SidebarStyle::rail, c.size);
        // Sets the direction on this window alone, so no application-wide state has to be restored
        // afterwards.
        window->setLayoutDirection(c.direction);
        auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
        ASSERT_TRUE(rail);
        const bool compact = rail->isCompact();
        // Ties the form to the height the case was given, so a change of the rail's threshold
        // shows here and not as a wrong bubble position further down.
        ASSERT_EQ(compact, c.size.height() < 800);
        if (!compact) rail->entry(QStringLiteral("apps_menu"))->click();
        QCoreApplication::sendPostedEvents();
        QToolButton* entry = rail->entry(QStringLiteral("contacts"));
        ASSERT_TRUE(entry);
        // A hidden label counts as no bubble. The label is searched in the window, because it may
        // lie outside the rail.
        const auto bubble = [&] {
            auto* label = window->findChild<QLabel*>(QStringLiteral("railHoverLabel"));
            return label && label->isVisible() ? label : nullptr;
        };
        // The first round takes the name away by a press, the second by leaving. The press comes
        // first because its click rebuilds the rail, and the second round then runs on the rebuilt
        // entry.
        for (int round = 0; round < 2; ++round) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(entry, &enter);
            if (compact) {
                EXPECT_TRUE(bubble()) << "a compact square names itself at once";
            } else {
                EXPECT_FALSE(bubble()) << "not before the rest";
                EXPECT_TRUE(QTest::qWaitFor([&] { return bubble() != nullptr; }, 30000));
            }
            QLabel* label = bubble();
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), QStringLiteral("Contacts"));
            EXPECT_EQ(label->height(), orvo::HomeNavigationRail::kHoverLabelHeight);
            EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
            // The helper gives back a list of the texts that do not read, so an empty list is the
            // pass and the entries explain a failure.
            const QStringList unreadable = orvo::test::unreadableTexts(label);
            EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
            if (round == 0) orvo::test::grabToPng(window, QStringLiteral("rail_hover_") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
            const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
            const QRect square(entry->mapTo(window, QPoint(0, 0)), entry->size());
            EXPECT_EQ(at.center().y(), square.center().y());
            // On the tall form the bubble starts 40 px past the left edge of a centred 24 px icon:
            // in an entry 80 wide that is 28 + 40 = 68. Mirrored, its last pixel is at 52 - 41 =
            // 11, which again leaves 68 px to the entry's other side. The two compact offsets
            // mirror each other for a square 56 wide.
            if (c.direction == Qt::LeftToRight)
                EXPECT_EQ(at.left(), compact ? square.left() + 60 : square.left() + (square.width() - 24) / 2 + 40);
            else
                EXPECT_EQ(at.right(), compact ? square.left() - 5 : square.left() + (square.width() + 24) / 2 - 41);
            if (round == 0) {
                // Press and release are sent apart so that the bubble can be checked in between.
                // The release completes the click, which opens the page and redraws the rail.
                QTest::mousePress(entry, Qt::LeftButton);
                EXPECT_FALSE(bubble()) << "a press takes the name away";
                QTest::mouseRelease(entry, Qt::LeftButton);
            } else {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(entry, &leave);
                EXPECT_FALSE(bubble()) << "leaving takes the name away";
            }
            entry = rail->entry(QStringLiteral("contacts"));  // the click redrew the rail
            ASSERT_TRUE(entry);
            if (round == 0) {
                // The pointer still rests on the pressed entry, rebuilt under it: no
                // name comes back, none is even waited for, until the pointer leaves.
                QEnterEvent again(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
                QApplication::sendEvent(entry, &again);
                EXPECT_FALSE(bubble()) << "the pressed entry names itself again";
                // A running timer would mean a name still to come. Asking the timers shows this at
                // once, without waiting out the rest period.
                for (const QTimer* timer : entry->findChildren<QTimer*>())
                    EXPECT_FALSE(timer->isActive()) << "the pressed entry's name is on its way back";
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(entry, &leave);
            }
        }
        // The member is set to null as its old value is handed to delete, so teardown finds
        // nothing left to delete.
        delete std::exchange(window, nullptr);
    }
}

// On a real display the pressed entry is also told Leave while the pointer
// still rests on it (the press's grab, the entry going away as the rail is
// rebuilt): its name stays away on the rebuilt entry all the same, and comes
// back only once the pointer has moved off and on again.
TEST_F(PosHomePageTest, APressedRailEntryStaysUnnamedWhileThePointerRestsOnIt)
{
    // Both forms are covered: 720 gives the compact rail, whose names show at once, and 900 the
    // tall one, whose names wait for a rest.
    for (const QSize size : {QSize(1280, 720), QSize(1280, 900)}) {
        SCOPED_TRACE(size.height());
        open(SidebarStyle::rail, size);
        auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
        ASSERT_TRUE(rail);
        const bool compact = rail->isCompact();
        if (!compact) rail->entry(QStringLiteral("apps_menu"))->click();
        QCoreApplication::sendPostedEvents();
        // A guarded pointer, since the click below leads to this entry being replaced by a new
        // one.
        QPointer<QToolButton> entry = rail->entry(QStringLiteral("contacts"));
        ASSERT_TRUE(entry);
        const auto bubble = [&] {
            auto* label = window->findChild<QLabel*>(QStringLiteral("railHoverLabel"));
            return label && label->isVisible() ? label : nullptr;
        };
        // Tells whether a name is on its way: on the tall form the entry's child timer runs while
        // the pointer rests, before anything can be seen.
        const auto waiting = [](QWidget* on) {
            for (const QTimer* timer : on->findChildren<QTimer*>())
                if (timer->isActive()) return true;
            return false;
        };
        const QPoint centre = entry->rect().center();
        // The cursor is moved as well as the event sent, so that the event and the pointer's real
        // position tell the same story.
        QCursor::setPos(entry->mapToGlobal(centre));
        QEnterEvent enter(centre, centre, entry->mapToGlobal(centre));
        QApplication::sendEvent(entry, &enter);
        QTest::mousePress(entry, Qt::LeftButton, {}, centre);
        EXPECT_FALSE(bubble());
        // The Leave comes between press and release and the cursor stays put, which is the
        // sequence the test is about. It must not be taken for the pointer moving away.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(entry, &leave);
        QTest::mouseRelease(entry, Qt::LeftButton, {}, centre);
        EXPECT_EQ(state()->currentPage(), QStringLiteral("contacts"));
        // The page has changed and the rail was rebuilt, so the entry is fetched again. The same
        // enter event then goes to the new one, as if the pointer had been found on it.
        QToolButton* rebuilt = rail->entry(QStringLiteral("contacts"));
        ASSERT_TRUE(rebuilt);
        QApplication::sendEvent(rebuilt, &enter);
        EXPECT_FALSE(bubble()) << "the name came back under the resting pointer";
        EXPECT_FALSE(waiting(rebuilt)) << "the name is on its way back under the resting pointer";
        // Off the entry and on again: the name shows as before.
        QCursor::setPos(window->mapToGlobal(QPoint(window->width() / 2, window->height() / 2)));
        // The cursor is off the entry before the Leave is sent and back on it before the Enter, so
        // this time the position confirms that the pointer moved.
        QApplication::sendEvent(rebuilt, &leave);
        QCursor::setPos(rebuilt->mapToGlobal(centre));
        QApplication::sendEvent(rebuilt, &enter);
        if (compact)
            EXPECT_TRUE(bubble()) << "a compact square names itself at once";
        else
            EXPECT_TRUE(waiting(rebuilt)) << "the tall icon's name is on its way after the rest";
        // Parks the cursor in the middle of a 1280 by 720 area, away from the navigation, so that
        // the next window does not open under it.
        QCursor::setPos(QPoint(640, 360));
        delete std::exchange(window, nullptr);
    }
}

// A collapsed drawer square names itself at once in the rail's dark bubble,
// 8 px past its side (the other side right to left); a press leaves the
// name, leaving takes it away. The system tooltip is not shown beside it.
TEST_F(PosHomePageTest, CollapsedDrawerSquaresNameThemselvesInTheRailsBubble)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "ltr" : "rtl");
        // The pointer away from the navigation, in either direction.
        QCursor::setPos(QPoint(640, 360));
        open(SidebarStyle::drawer, {1280, 720});
        window->setLayoutDirection(direction);
        auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
        ASSERT_TRUE(drawer);
        // Only the collapsed form shows squares without words, so the test first makes sure the
        // drawer opened that way.
        ASSERT_FALSE(drawer->isWideForm());
        QAbstractButton* square = drawer->entry(QStringLiteral("contacts"));
        ASSERT_TRUE(square);
        const auto bubble = [&] {
            auto* label = window->findChild<QLabel*>(QStringLiteral("drawerHoverLabel"));
            return label && label->isVisible() ? label : nullptr;
        };
        EXPECT_FALSE(bubble());
        const QPoint centre = square->rect().center();
        QEnterEvent enter(centre, centre, square->mapToGlobal(centre));
        QApplication::sendEvent(square, &enter);
        // Read straight after the enter event without a wait, since a square has to show its name
        // at once.
        QLabel* label = bubble();
        ASSERT_TRUE(label) << "the name shows at once";
        EXPECT_EQ(label->text(), QStringLiteral("Contacts"));
        EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
        const QRect box(square->mapTo(window, QPoint(0, 0)), square->size());
        EXPECT_EQ(at.center().y(), box.center().y());
        // One is added to the inclusive right edge before the 8 px gap. A square covering pixels 8
        // to 47 ends at 48, so its bubble starts at 56; right to left the gap is measured from the
        // bubble's end to the square's start.
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(at.left(), box.right() + 1 + 8);
        else
            EXPECT_EQ(at.right() + 1 + 8, box.left());
        const QStringList unreadable = orvo::test::unreadableTexts(label);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        QHelpEvent tip(QEvent::ToolTip, centre, square->mapToGlobal(centre));
        EXPECT_TRUE(QApplication::sendEvent(square, &tip)) << "the system tooltip would show too";
        // Just the press is sent. A release would complete the click and open the page, which
        // would rebuild the entry before the bubble is looked at.
        QTest::mousePress(square, Qt::LeftButton, {}, centre);
        EXPECT_TRUE(bubble()) << "a press leaves the name";
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(square, &leave);
        EXPECT_FALSE(bubble()) << "leaving takes the name away";
        delete std::exchange(window, nullptr);
    }
}

// The compact rail's list fades out under soft edges (20 px at the top, 30 px
// at the bottom) that leave every click to the entries; the tall form has none.
TEST_F(PosHomePageTest, TheCompactRailFadesItsListAtTheEdges)
{
    for (const QSize size : {QSize(1280, 720), QSize(1280, 900)}) {
        SCOPED_TRACE(size.height());
        open(SidebarStyle::rail, size);
        auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
        ASSERT_TRUE(rail);
        QCoreApplication::sendPostedEvents();
        auto* top = rail->findChild<QWidget*>(QStringLiteral("railFadeTop"));
        auto* bottom = rail->findChild<QWidget*>(QStringLiteral("railFadeBottom"));
        ASSERT_TRUE(top && bottom);
        // The two fade strips exist in both forms and are merely hidden on the tall one, so they
        // are asserted first and their visibility is checked here.
        if (!rail->isCompact()) {
            EXPECT_FALSE(top->isVisible() || bottom->isVisible());
            delete std::exchange(window, nullptr);
            continue;
        }
        auto* list = rail->findChild<QScrollArea*>(QStringLiteral("railScroll"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(top->isVisible() && bottom->isVisible());
        // The strips lie over the list's own edges. The lower one starts at the last row minus 29,
        // which makes 30 rows with the last one included.
        EXPECT_EQ(top->geometry(), QRect(list->x(), list->y(), list->width(), 20));
        EXPECT_EQ(bottom->geometry(), QRect(list->x(), list->geometry().bottom() - 29, list->width(), 30));
        EXPECT_TRUE(top->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(bottom->testAttribute(Qt::WA_TransparentForMouseEvents));
        // At the very edge nothing of an entry shows through.
        const QImage image = rail->grab().toImage();
        const QRgb ground = orvo::AppTheme::current().pageBackground.rgb();
        // The first and last rows of the list are compared pixel by pixel across its width with
        // the page background, so even one entry showing through at the edge is caught.
        for (int x = 0; x < list->width(); ++x) {
            EXPECT_EQ(image.pixel(list->x() + x, list->y()), ground) << x;
            EXPECT_EQ(image.pixel(list->x() + x, list->geometry().bottom()), ground) << x;
        }
        delete std::exchange(window, nullptr);
    }
}

// The rail's own texts (profile name, version) read in both forms under the
// light and the dark theme.
TEST_F(PosHomePageTest, TheRailReadsUnderEitherTheme)
{
    // Set up before the first change, because the loop below switches the look of the whole
    // application and not just of this window.
    orvo::test::AppLookGuard look;
    for (const auto& theme : {orvo::AppTheme::oceanBlueTheme(), orvo::AppTheme::darkTheme()}) {
        orvo::test::applyTheme(theme);
        for (const QSize size : {QSize(1280, 900), QSize(1280, 720)}) {
            SCOPED_TRACE(std::string(theme.isDark() ? "dark " : "light ") + std::to_string(size.height()));
            // The window is built after the theme was applied, so this covers a frame that starts
            // in the theme; the switch on an open window is the next test's matter.
            open(SidebarStyle::rail, size);
            QCoreApplication::sendPostedEvents();
            const QStringList unreadable = orvo::test::unreadableTexts(home->sidebar());
            EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
            // The old frame goes before the next theme or size, so that its widgets are not in the
            // way when open() replaces the members.
            delete std::exchange(window, nullptr);
        }
    }
}

// A theme switched while the window is open reaches the navigation as it
// reaches the pages: the marked glyph, the others and the drawer's toggle
// are drawn as in a frame built under the new theme.
TEST_F(PosHomePageTest, TheNavigationTakesAThemeSwitchedWhileItIsOpen)
{
    // The test changes the application's theme several times in its loop, so the look is kept from
    // before the first change.
    orvo::test::AppLookGuard look;
    struct Look {
        QRgb marked, other, toggleGlyph, toggleFill;
    };
    // Gathers the colours as they are drawn now. The fields start at zero, and those a style does
    // not have, such as the toggle's on the rail, stay zero on both sides of the comparison.
    const auto lookOf = [&] {
        Look shown{};
        QCoreApplication::sendPostedEvents();
        if (auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar())) {
            shown.marked = glyphColour(rail->entry(QStringLiteral("sales")));
            shown.other = glyphColour(rail->entry(QStringLiteral("contacts")));
        }
        if (auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar())) {
            shown.marked = glyphColour(drawer->entry(QStringLiteral("sales")));
            shown.other = glyphColour(drawer->entry(QStringLiteral("contacts")));
            const QImage toggle = drawer->toggleButton()->grab().toImage();
            // A point near the top edge, at the middle of the toggle, is taken as its fill, away
            // from the glyph in the centre.
            shown.toggleFill = toggle.pixel(toggle.width() / 2, 3);
            // The glyph's strongest ink, at the toggle's middle.
            int best = 256 * 3;
            for (int y = 0; y < toggle.height(); ++y)
                for (int x = toggle.width() / 2 - 12; x < toggle.width() / 2 + 12; ++x) {
                    const QRgb p = toggle.pixel(x, y);
                    const int d = std::abs(qRed(p) - qRed(shown.toggleFill)) + std::abs(qGreen(p) - qGreen(shown.toggleFill)) +
                                  std::abs(qBlue(p) - qBlue(shown.toggleFill));
                    // The variable holds 768 minus the greatest distance found so far. It starts
                    // at 768, so the first pixel that differs from the fill is taken; after one at
                    // distance 300 it holds 468, and the next must be more than 300 away.
                    if (d > 256 * 3 - best) {
                        best = 256 * 3 - d;
                        shown.toggleGlyph = p;
                    }
                }
        }
        return shown;
    };
    // Colours are compared as text so that a failure prints them in a form a reader can recognise.
    const auto hex = [](QRgb c) { return QColor(c).name().toStdString(); };
    for (const StyleCase& style : kStyles) {
        // The grid style has no rail or drawer whose glyphs could be read, so it is left out.
        if (style.style == SidebarStyle::grid) continue;
        for (const auto& [from, to] : {std::pair{orvo::AppTheme::oceanBlueTheme(), orvo::AppTheme::darkTheme()},
                                       std::pair{orvo::AppTheme::darkTheme(), orvo::AppTheme::lightTheme()}}) {
            SCOPED_TRACE(std::string(style.name) + (to.isDark() ? ", to dark" : ", to light"));
            // The first frame is the reference, built when the target theme is already on. The
            // second is built under the other theme and switched while open, and both have the
            // same page chosen before they are read.
            orvo::ThemeChange::apply(to);
            open(style.style, style.size);
            choose(style.style, QStringLiteral("sales"));
            const Look built = lookOf();
            delete std::exchange(window, nullptr);

            orvo::ThemeChange::apply(from);
            open(style.style, style.size);
            choose(style.style, QStringLiteral("sales"));
            orvo::ThemeChange::apply(to);
            const Look switched = lookOf();
            EXPECT_EQ(hex(switched.marked), hex(built.marked));
            // The compact rail marks no entry while the Menu list is closed.
            if (built.marked != built.other) EXPECT_EQ(hex(switched.marked), hex(to.scheme.primary.rgb()));
            EXPECT_EQ(hex(switched.other), hex(built.other));
            EXPECT_EQ(hex(switched.toggleFill), hex(built.toggleFill));
            EXPECT_EQ(hex(switched.toggleGlyph), hex(built.toggleGlyph));
            delete std::exchange(window, nullptr);
        }
    }
}

TEST_F(PosHomePageTest, ClickingEntriesWithTheMouseRedrawsTheNavigationSafely)
{
    // Through the QWindow, so the press and release pass the window's own
    // mouse handling as on screen, not straight to the widget.
    const auto clickAt = [this](QWidget* target) {
        // Scrolls the nearest enclosing scroll area so that the entry is in view. A click is aimed
        // at a point of the window, so an entry scrolled out of sight would leave it to whatever
        // lies there.
        for (QWidget* up = target->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->ensureWidgetVisible(target);
                break;
            }
        // Worked out after the scrolling, which moves the entry.
        const QPoint at = target->mapTo(window, target->rect().center());
        QTest::mouseMove(window->windowHandle(), at);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        // One more move after the click sends the pointer across the rebuilt navigation, so that a
        // leftover reference to the old entry would be used here.
        QTest::mouseMove(window->windowHandle(), at + QPoint(1, 1));
    };
    const QStringList keys{QStringLiteral("sales"), QStringLiteral("contacts"), QStringLiteral("settings"),
                           QStringLiteral("pos")};
    for (const StyleCase& c : kStyles) {
        if (c.style == SidebarStyle::grid) continue;
        SCOPED_TRACE(c.name);
        open(c.style, c.size);
        if (c.style == SidebarStyle::drawer) {
            auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
            ASSERT_TRUE(drawer);
            // The toggle is clicked at the end of each round, so the entries are clicked once in
            // the collapsed and once in the expanded drawer.
            for (int round = 0; round < 2; ++round) {
                for (const QString& key : keys) {
                    QPointer<QAbstractButton> entry = drawer->entry(key);
                    ASSERT_TRUE(entry) << key.toStdString();
                    // A listener after the drawer's own: it runs only if the
                    // entry is still alive once the page has changed.
                    QString seenInClick;
                    // The entry is the connection's context, so the listener is dropped if the
                    // entry is deleted by an earlier one. The name then stays empty and the
                    // expectation below fails.
                    QObject::connect(entry, &QAbstractButton::clicked, entry,
                                     [&seenInClick, raw = entry.data()] { seenInClick = raw->objectName(); });
                    clickAt(entry);
                    EXPECT_EQ(state()->currentPage(), key);
                    EXPECT_EQ(seenInClick, QStringLiteral("drawerEntry_") + key) << "the entry went inside its click";
                    // The old entry has to outlive its click but not stay for good, so the test
                    // waits for it to be deleted later.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return entry.isNull(); }, 30000)) << "the old entry lingers";
                    ASSERT_TRUE(drawer->entry(key));
                    // The entry is looked up anew: it is the rebuilt one that has to carry the
                    // mark.
                    EXPECT_TRUE(drawer->entry(key)->property("selected").toBool());
                }
                // The next round clicks once the drawer has its new width:
                // its entries move while the width animates.
                drawer->toggleButton()->click();
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return drawer->width() == (state()->isDrawerExpanded() ? orvo::HomeDrawerNavigation::kExpandedWidth
                                                                        : orvo::HomeDrawerNavigation::kCollapsedWidth);
                }, 30000));
            }
        } else {
            auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
            ASSERT_TRUE(rail);
            for (const QString& key : keys) {
                // The list is opened with the same window-level click, so the Menu entry goes
                // through the redraw inside its own click as well.
                if (!rail->isCompact() && !state()->isAppsMenuExpanded()) {
                    clickAt(rail->entry(QStringLiteral("apps_menu")));
                }
                QPointer<QToolButton> entry = rail->entry(key);
                ASSERT_TRUE(entry) << key.toStdString();
                bool clickEnded = false;
                // Connected after the rail's own listener, so the flag is set only when the entry
                // survived the page change that listener made.
                QObject::connect(entry, &QToolButton::clicked, entry, [&clickEnded] { clickEnded = true; });
                clickAt(entry);
                EXPECT_EQ(state()->currentPage(), key);
                EXPECT_TRUE(clickEnded) << "the entry went inside its click";
            }
        }
        delete window;
        window = nullptr;
    }
}

TEST_F(PosHomePageTest, LeavingSettingsWithUnsavedEditsAsksInEveryStyle)
{
    using Answer = UnsavedChangesDialog::Answer;
    // For each answer: the button to press, the page that should be on show afterwards, how often
    // the page was saved, and whether it still holds its edits.
    struct AnswerCase {
        Answer answer;
        const char* button;
        const char* pageAfter;
        int saves;
        bool stillDirty;
    };
    // Leaving without saving ends on the new page with the old page's flag still set, because
    // nothing wrote or cleared the edits; just the save clears it.
    const AnswerCase answers[] = {
        {Answer::cancel, "cancelButton", "settings", 0, true},
        {Answer::leaveWithoutSaving, "leaveButton", "sales", 0, true},
        {Answer::saveAndExit, "saveAndExitButton", "sales", 1, false},
    };
    for (const StyleCase& c : kStyles) {
        for (const AnswerCase& a : answers) {
            SCOPED_TRACE(std::string(c.name) + " / " + UnsavedChangesDialog::answerName(a.answer).toStdString());
            open(c.style, c.size);
            choose(c.style, QStringLiteral("settings"));
            ASSERT_TRUE(settings);
            QPointer<EditableSettingsPage> edited = settings;
            edited->dirty = true;
            choose(c.style, QStringLiteral("sales"));
            UnsavedChangesDialog* question = openQuestion();
            ASSERT_TRUE(question) << "no question before the edits were dropped";
            // While the question is open the move has not happened: the controller still names the
            // settings page.
            EXPECT_EQ(state()->currentPage(), QStringLiteral("settings"));
            question->findChild<QAbstractButton*>(QLatin1String(a.button))->click();
            EXPECT_EQ(state()->currentPage(), QLatin1String(a.pageAfter));
            // After the page was left it may already be deleted, so its counters are read only
            // while the guarded pointer holds.
            if (edited) {
                EXPECT_EQ(edited->saves, a.saves);
                EXPECT_EQ(edited->dirty, a.stillDirty);
            }
            delete window;
            window = nullptr;
        }
    }
}

// The unsaved-changes question under the program's look, in both languages:
// Cancel is plain, Save and Exit the green one, Leave Without Saving red
// words; all of it reads.
TEST_F(PosHomePageTest, TheUnsavedChangesQuestionReadsAndFillsOnlySaveAndExit)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        // Keeps the direction for this pass and turns it back when the pass ends, a failed
        // assertion included.
        const auto restore = speak(language);
        open(SidebarStyle::drawer, {1280, 720});
        choose(SidebarStyle::drawer, QStringLiteral("settings"));
        ASSERT_TRUE(settings);
        settings->dirty = true;
        choose(SidebarStyle::drawer, QStringLiteral("contacts"));
        UnsavedChangesDialog* question = openQuestion();
        ASSERT_TRUE(question);
        // The dialog is grabbed below, so it has to be laid out and shown first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
        auto* cancel = question->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        auto* save = question->findChild<QPushButton*>(QStringLiteral("saveAndExitButton"));
        ASSERT_TRUE(cancel && save);
        const QImage image = question->grab().toImage();
        // Samples a button 6 px in from its left edge at half its height, which is past the border
        // and before the words, so the pixel is the fill.
        const auto fillOf = [&](QWidget* w) { return image.pixelColor(w->mapTo(question, QPoint(6, w->height() / 2))); };
        EXPECT_NE(fillOf(cancel).rgb(), orvo::AppTheme::current().scheme.primary.rgb()) << "Cancel is plain";
        // The hue is compared with a tolerance of 8 degrees rather than the exact colour, so a
        // lighter or darker shade of the success green still passes.
        EXPECT_NEAR(fillOf(save).hslHue(), orvo::appColors().success.hslHue(), 8);
        const QStringList unreadable = orvo::test::unreadableTexts(question);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        orvo::test::grabToPng(question, QStringLiteral("unsaved_changes_") + language);
        // Cancel has to leave the settings page where it was, although contacts had been chosen.
        cancel->click();
        EXPECT_EQ(shownPage(), QStringLiteral("page_settings"));
        delete std::exchange(window, nullptr);
    }
    // The guard from speak() restores the direction and not the language, so English is set again
    // for the next test.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The question names the page whose edits would be left, in both languages.
TEST_F(PosHomePageTest, TheUnsavedChangesQuestionNamesThePageItGuards)
{
    // A null place means the name is taken from the catalogue in the language then active, so the
    // Arabic title is not written out a second time here.
    struct Case {
        const char* language;
        const char* key;
        const char* place;
    };
    const Case cases[] = {
        {"en", "settings", "Settings"},
        {"en", "contacts", "Contacts"},
        {"ar", "contacts", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key);
        const auto restore = speak(QString::fromLatin1(c.language));
        open(SidebarStyle::drawer, {1280, 720});
        const QString key = QString::fromLatin1(c.key);
        choose(SidebarStyle::drawer, key);
        // Both members are set by the page factories when the page opens, so the right one is
        // picked after the choice above.
        QPointer<EditableSettingsPage> edited = key == QLatin1String("settings") ? settings : contacts;
        ASSERT_TRUE(edited);
        edited->dirty = true;
        choose(SidebarStyle::drawer, QStringLiteral("sales"));
        UnsavedChangesDialog* question = openQuestion();
        ASSERT_TRUE(question);
        auto* message = question->findChild<QLabel*>(QStringLiteral("unsavedChangesMessage"));
        ASSERT_TRUE(message);
        const QString place = c.place ? QString::fromLatin1(c.place) : orvo::HomePageCatalog::title(key);
        EXPECT_TRUE(message->text().contains(place)) << message->text().toStdString();
        // With contacts being guarded the question must not speak of Settings, which shows that
        // the name follows the page and is not a fixed word.
        if (key != QLatin1String("settings")) {
            EXPECT_FALSE(message->text().contains(orvo::HomePageCatalog::title(QStringLiteral("settings"))))
                << message->text().toStdString();
        }
        question->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        delete std::exchange(window, nullptr);
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(PosHomePageTest, SettingsOpenedFromTheProfileMenuIsGuardedToo)
{
    // The rail's selection stays on the page before: only the page on show tells.
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        open(c.style, c.size);
        choose(c.style, QStringLiteral("sales"));
        // Noted before the move, since a page opened from the profile menu should leave the
        // navigation's selection alone.
        const int selectionBefore = state()->selectedIndex();
        state()->navigate(QStringLiteral("settings"), HomeController::Source::profile);
        ASSERT_EQ(shownPage(), QStringLiteral("page_settings"));
        EXPECT_EQ(state()->selectedIndex(), selectionBefore);
        settings->dirty = true;
        choose(c.style, QStringLiteral("contacts"));
        UnsavedChangesDialog* question = openQuestion();
        ASSERT_TRUE(question);
        // Cancel keeps the page and the edits, so the settings member is still valid for the check
        // two lines down.
        question->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
        EXPECT_EQ(shownPage(), QStringLiteral("page_settings"));
        EXPECT_TRUE(settings->dirty);
        delete window;
        window = nullptr;
    }
}

TEST_F(PosHomePageTest, NothingIsAskedWithoutEditsOrWhenSettingsIsChosenAgain)
{
    open(SidebarStyle::drawer, {1280, 720});
    choose(SidebarStyle::drawer, QStringLiteral("settings"));
    choose(SidebarStyle::drawer, QStringLiteral("sales"));
    EXPECT_FALSE(openQuestion());
    EXPECT_EQ(state()->currentPage(), QStringLiteral("sales"));
    // Choosing the page that is already on show does not leave it, so its edits are not at stake
    // and no question may appear.
    choose(SidebarStyle::drawer, QStringLiteral("settings"));
    settings->dirty = true;
    choose(SidebarStyle::drawer, QStringLiteral("settings"));
    EXPECT_FALSE(openQuestion());
}

// Under the program's button style the setup dialog reads in both
// languages: the chosen direction filled, the other outlined, "Top & Bottom"
// as written, every chip's text standing out from its fill.
TEST_F(PosHomePageTest, TheSplitSetupDialogReadsUnderTheProgramStyle)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        orvo::AppLocalizations::setActiveLocale(language);
        open(SidebarStyle::drawer, {1280, 720});
        // The shortcut is sent to the home page, which takes the focus first so that no field gets
        // the keys.
        home->setFocus();
        QTest::keyClick(home, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
        auto* setup = shown<orvo::SplitSetupDialog>();
        ASSERT_TRUE(setup);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(setup));
        auto* sideBySide = setup->findChild<QPushButton*>(QStringLiteral("splitSideBySide"));
        auto* topBottom = setup->findChild<QPushButton*>(QStringLiteral("splitTopBottom"));
        ASSERT_TRUE(sideBySide && topBottom);
        EXPECT_TRUE(sideBySide->isChecked());
        // The dialog speaks and reads in the page's language.
        const bool english = language == QLatin1String("en");
        EXPECT_EQ(sideBySide->text(), english ? QStringLiteral("Side by Side") : QStringLiteral("جنباً إلى جنب"));
        EXPECT_EQ(setup->windowTitle(), english ? QStringLiteral("Split View") : QStringLiteral("تقسيم الشاشة"));
        EXPECT_EQ(setup->layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);
        auto* splitButton = home->findChild<QToolButton*>(QStringLiteral("splitViewButton"));
        ASSERT_NE(splitButton, nullptr);
        EXPECT_EQ(splitButton->toolTip(), english ? QStringLiteral("Split View (Ctrl+Alt+Left)")
                                                 : QStringLiteral("تقسيم الشاشة (Ctrl+Alt+Left)"));
        const QImage image = setup->grab().toImage();
        // The sample lies 6 px in from the left edge at half height, clear of the border and the
        // caption.
        const auto fillOf = [&](QWidget* w) { return image.pixelColor(w->mapTo(setup, QPoint(6, w->height() / 2))); };
        EXPECT_EQ(fillOf(sideBySide).rgb(), orvo::AppTheme::current().scheme.primary.rgb());
        EXPECT_NE(fillOf(topBottom).rgb(), orvo::AppTheme::current().scheme.primary.rgb());
        EXPECT_NE(fillOf(setup->chip(QStringLiteral("contacts"))).rgb(), orvo::AppTheme::current().scheme.primary.rgb());
        // The chosen option's glyph is drawn in the on-primary colour on its fill, the other's in the primary.
        const auto inkOf = [](QPushButton* button, QIcon::State state) {
            const QImage glyph = button->icon().pixmap(QSize(20, 20), QIcon::Normal, state).toImage();
            int onPrimary = 0, primary = 0;
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x) {
                    const QColor c = glyph.pixelColor(x, y);
                    if (c.alpha() < 200) continue;
                    if (c.rgb() == orvo::AppTheme::current().scheme.onPrimary.rgb()) ++onPrimary;
                    if (c.rgb() == orvo::AppTheme::current().scheme.primary.rgb()) ++primary;
                }
            return std::pair{onPrimary, primary};
        };
        // More than ten matching pixels show that the glyph is really drawn in that colour; the
        // checked icon must not have a single pixel in the fill's own colour, where it could not
        // be seen.
        EXPECT_GT(inkOf(sideBySide, QIcon::On).first, 10) << "the chosen glyph reads on the primary fill";
        EXPECT_EQ(inkOf(sideBySide, QIcon::On).second, 0);
        EXPECT_GT(inkOf(topBottom, QIcon::Off).second, 10);
        const QStringList unreadable = orvo::test::unreadableTexts(setup);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        orvo::test::grabToPng(setup, QStringLiteral("split_setup_") + language);
        // The dialog is ended before its window is deleted, without a split having been started.
        setup->reject();
        delete std::exchange(window, nullptr);
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The sign-out question: only Logout is the filled choice; Cancel is quiet
// and answers no, in both languages and readable under the program style.
TEST_F(PosHomePageTest, TheLogoutQuestionFillsOnlyItsLogoutButton)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        const auto restore = speak(language);
        open(SidebarStyle::drawer, {1280, 720});
        auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
        ASSERT_TRUE(drawer);
        // The menu is opened from the drawer's profile button, the way the drawer itself would do
        // it.
        home->openProfileMenu(drawer->profileButton(), false);
        auto* menu = home->findChild<QMenu*>(QStringLiteral("profileMenu"));
        ASSERT_TRUE(menu);
        // The menu's rows speak the page's language too, the theme and language rows included.
        const bool inEnglish = language == QLatin1String("en");
        {
            // The home page has no theme or locale service in this test, so its menu lacks those
            // rows. A second menu with both is opened to read them, and closed before its services
            // go out of scope.
            orvo::ThemeManager themes;
            QWidget anchor;
            QMenu* full = orvo::HomeProfileMenu::open(&anchor, false, {QStringLiteral("demo"), &themes, &orvo::LocaleService::instance(), {}, {}, {}});
            QStringList rows;
            // Separators are skipped. Of a row with several lines the last one is taken, so a head
            // that reads as the name above "Profile" is compared by "Profile"; a row of one line
            // is taken whole.
            for (QAction* action : full->actions())
                if (!action->isSeparator()) rows << action->text().section(QLatin1Char('\n'), -1);
            for (const QString& expected : {inEnglish ? QStringLiteral("Profile") : QStringLiteral("الملف الشخصي"),
                                            inEnglish ? QStringLiteral("Theme  ·  Light Ocean Blue")
                                                      : QStringLiteral("المظهر  ·  أزرق محيطي فاتح"),
                                            inEnglish ? QStringLiteral("Language") : QStringLiteral("اللغة")}) {
                EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r.startsWith(expected); }))
                    << expected.toStdString() << " in " << rows.join(QLatin1String(" / ")).toStdString();
            }
            full->close();
        }
        menu->findChild<QAction*>(QStringLiteral("profileLogout"))->trigger();
        QMessageBox* box = nullptr;
        // The question comes up after the menu's action has returned, so it is waited for. The
        // assignment inside the condition both tests the result and keeps it for the lines below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = window->findChild<QMessageBox*>(QStringLiteral("logoutConfirmation"))); }, 30000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        auto* cancel = box->findChild<QPushButton*>(QStringLiteral("logoutCancel"));
        auto* logout = box->findChild<QPushButton*>(QStringLiteral("logoutConfirm"));
        ASSERT_TRUE(cancel && logout);
        const bool english = language == QLatin1String("en");
        EXPECT_EQ(cancel->text(), english ? QStringLiteral("Cancel") : QStringLiteral("إلغاء"));
        EXPECT_EQ(logout->text(), english ? QStringLiteral("Logout") : QStringLiteral("تسجيل الخروج"));
        const QImage image = box->grab().toImage();
        // The same sample point as for the other dialogs: 6 px from the left edge at half height,
        // on the fill.
        const auto fillOf = [&](QWidget* w) { return image.pixelColor(w->mapTo(box, QPoint(6, w->height() / 2))); };
        const QRgb primary = orvo::AppTheme::current().scheme.primary.rgb();
        EXPECT_EQ(fillOf(logout).rgb(), primary);
        EXPECT_NE(fillOf(cancel).rgb(), primary);
        const QStringList unreadable = orvo::test::unreadableTexts(box);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        orvo::test::grabToPng(box, QStringLiteral("logout_question_") + language);
        cancel->click();
        EXPECT_TRUE(home);
        delete std::exchange(window, nullptr);
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// Signing out or closing the window ends the session, and with it the shown
// page's edits: the page is asked for them first, as leaving it for another
// page asks. Cancel keeps the session (and the window).
TEST_F(PosHomePageTest, EndingTheSessionWithUnsavedEditsAsksFirst)
{
    using Answer = UnsavedChangesDialog::Answer;
    const struct {
        Answer answer;
        const char* button;
        bool ended;
        int saves;
    } answers[] = {
        {Answer::cancel, "cancelButton", false, 0},
        {Answer::leaveWithoutSaving, "leaveButton", true, 0},
        {Answer::saveAndExit, "saveAndExitButton", true, 1},
    };
    // The same three answers are gone through for each of the two ways a session ends.
    for (const bool signOut : {true, false}) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(signOut ? "sign-out / " : "window close / ") +
                         UnsavedChangesDialog::answerName(a.answer).toStdString());
            QStringList steps;
            open(SidebarStyle::drawer, {1280, 720});
            choose(SidebarStyle::drawer, QStringLiteral("settings"));
            ASSERT_TRUE(settings);
            // Kept apart from the fixture's member so that the page can be asked about after the
            // session has ended.
            QPointer<EditableSettingsPage> edited = settings;
            edited->dirty = true;
            // The window writes into a list that lives for this pass; the pointer is cleared below
            // before that list goes.
            window->steps = &steps;
            if (signOut) {
                auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
                ASSERT_TRUE(drawer);
                home->openProfileMenu(drawer->profileButton(), false);
                auto* menu = home->findChild<QMenu*>(QStringLiteral("profileMenu"));
                ASSERT_TRUE(menu);
                menu->findChild<QAction*>(QStringLiteral("profileLogout"))->trigger();
                QMessageBox* box = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return (box = window->findChild<QMessageBox*>(QStringLiteral("logoutConfirmation"))); },
                    30000));
                box->findChild<QPushButton*>(QStringLiteral("logoutConfirm"))->click();
            } else {
                // The close request returns while the question is still open, so the window has to
                // be visible afterwards.
                window->close();
            }
            UnsavedChangesDialog* question = nullptr;
            // The wait also ends when the home page shuts down, so a missing question fails at
            // once on the next line instead of after 30 seconds.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (question = openQuestion()) || home->isShutDown(); }, 30000));
            ASSERT_TRUE(question) << "the session ended before the edits were asked for";
            EXPECT_TRUE(window->isVisible());
            question->findChild<QAbstractButton*>(QLatin1String(a.button))->click();
            // For an answer that ends the session this waits for the shutdown; for cancel the
            // condition holds from the start and is checked as it stands.
            EXPECT_TRUE(QTest::qWaitFor([&] { return home->isShutDown() == a.ended; }, 30000));
            // Signing out does not close this window, so the closing step and the window's
            // visibility are looked at just for the window's own close.
            if (!signOut) {
                EXPECT_EQ(steps.contains(QStringLiteral("database closed")), a.ended);
                EXPECT_EQ(window->isVisible(), !a.ended);
            }
            ASSERT_TRUE(edited);
            EXPECT_EQ(edited->saves, a.saves);
            window->steps = nullptr;
            delete std::exchange(window, nullptr);
        }
    }
}

// The profile menu's head: the initial in a circle, the name on its own line
// above "Profile", in either language; a click on it leaves the menu open.
TEST_F(PosHomePageTest, TheProfileMenuHeadShowsTheInitialAndTheNameAboveProfile)
{
    // Long enough not to fit the head, so that it has to be shortened.
    const QString longName = QStringLiteral("administrator_of_the_northern_branch");
    const struct {
        QString username;
        const char* language;
        QString initial;
        QString caption;
    } cases[] = {
        {QStringLiteral("demo"), "en", QStringLiteral("D"), QStringLiteral("Profile")},
        {QString(), "en", QStringLiteral("U"), QStringLiteral("Profile")},
        {QStringLiteral("élodie"), "ar", QStringLiteral("É"), QStringLiteral("الملف الشخصي")},
        {longName, "en", QStringLiteral("A"), QStringLiteral("Profile")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username.toStdString() + " " + c.language);
        const auto restore = speak(QString::fromLatin1(c.language));
        QWidget anchor;
        anchor.resize(56, 60);
        anchor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
        // A guarded pointer, because a menu that was closed may be deleted, and the click further
        // down asks exactly whether that happened.
        QPointer<QMenu> menu = orvo::HomeProfileMenu::open(&anchor, false, {c.username, nullptr, nullptr, {}, {}, {}});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        auto* name = menu->findChild<QLabel*>(QStringLiteral("profileHeaderName"));
        auto* caption = menu->findChild<QLabel*>(QStringLiteral("profileHeaderCaption"));
        auto* avatar = menu->findChild<QWidget*>(QStringLiteral("profileHeaderAvatar"));
        ASSERT_TRUE(name && caption && avatar);
        EXPECT_TRUE(name->isVisible() && caption->isVisible() && avatar->isVisible());
        EXPECT_EQ(avatar->property("initial").toString(), c.initial);
        EXPECT_EQ(caption->text(), c.caption);
        // A shortened name ends in the ellipsis character, and its tooltip then carries the full
        // name; names that fit are compared as they are.
        if (c.username == longName) {
            EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
            EXPECT_EQ(name->toolTip(), longName);
        } else {
            EXPECT_EQ(name->text(), c.username);
        }
        // The labels may sit in nested widgets, so both are mapped into the menu before they are
        // compared.
        const QRect nameBox(name->mapTo(menu, QPoint(0, 0)), name->size());
        const QRect captionBox(caption->mapTo(menu, QPoint(0, 0)), caption->size());
        EXPECT_LE(nameBox.bottom(), captionBox.top()) << "the name stands above the caption";
        // Both start on the reading side: a Latin name on an Arabic page too.
        const bool rtl = QLatin1String(c.language) == QLatin1String("ar");
        // The alignment is masked down to left and right, since the vertical part plays no role
        // here.
        EXPECT_EQ(name->alignment() & (Qt::AlignLeft | Qt::AlignRight), rtl ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(caption->alignment() & (Qt::AlignLeft | Qt::AlignRight), rtl ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_LE(nameBox.right(), menu->width()) << "the name fits the panel";
        const QStringList unreadable = orvo::test::unreadableTexts(menu);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        if (c.username == QLatin1String("demo")) orvo::test::grabToPng(menu, QStringLiteral("profile_menu_head"));
        // The click goes to the name label inside the head, and pending events are handled
        // afterwards so that a close set off by it would have taken effect.
        QTest::mouseClick(name, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu && menu->isVisible()) << "a click on the head closed the menu";
        if (menu) menu->close();
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The theme choices carry their glyphs (sun, drop, moon); the chosen one is
// checked and reads semi-bold, in either language.
TEST_F(PosHomePageTest, TheThemeChoicesCarryTheirGlyphsAndMarkTheChosenOne)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const auto restore = speak(QString::fromLatin1(language));
        // A fresh manager that was told nothing, so the chosen theme is its default, which is the
        // one expected at the end.
        orvo::ThemeManager themes;
        QWidget anchor;
        QPointer<QMenu> menu =
            orvo::HomeProfileMenu::open(&anchor, false, {QStringLiteral("demo"), &themes, &orvo::LocaleService::instance(), {}, {}, {}});
        auto* choices = menu->findChild<QMenu*>(QStringLiteral("profileThemeMenu"));
        ASSERT_TRUE(choices);
        QStringList checked;
        for (QAction* choice : choices->actions()) {
            EXPECT_FALSE(choice->icon().isNull()) << choice->objectName().toStdString();
            // Compares two truths, so it fails for a chosen choice that is not semi-bold as well
            // as for an unchosen one that is.
            EXPECT_EQ(choice->font().weight() == QFont::DemiBold, choice->isChecked()) << choice->objectName().toStdString();
            if (choice->isChecked()) checked << choice->objectName();
        }
        EXPECT_EQ(choices->actions().size(), 3);
        // The object names are built from the English theme name, so the same text is expected
        // under both languages. A list of one also shows that no second choice is checked.
        EXPECT_EQ(checked, QStringList{QStringLiteral("theme_Light Ocean Blue")});
        menu->close();
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The theme and language submenus are as wide as the panel's own 200, in
// either language, not just as wide as their words.
TEST_F(PosHomePageTest, TheProfileSubmenusAreTwoHundredWide)
{
    for (const char* language : {"en", "ar"}) {
        const auto restore = speak(QString::fromLatin1(language));
        for (const char* submenu : {"profileThemeMenu", "profileLanguageMenu"}) {
            SCOPED_TRACE(std::string(language) + " " + submenu);
            orvo::ThemeManager themes;
            QWidget anchor;
            QPointer<QMenu> menu = orvo::HomeProfileMenu::open(
                &anchor, false, {QStringLiteral("demo"), &themes, &orvo::LocaleService::instance(), {}, {}, {}});
            auto* choices = menu->findChild<QMenu*>(QString::fromLatin1(submenu));
            ASSERT_TRUE(choices);
            // The submenu is shown directly, without going through its parent row, because its
            // width is settled when it is laid out for showing.
            choices->popup(QPoint(0, 0));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(choices));
            // A lower bound: a longer text may make the submenu wider than its set width.
            EXPECT_GE(choices->width(), orvo::HomeProfileMenu::kSubmenuWidth);
            choices->close();
            menu->close();
        }
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// In both submenus the chosen choice reads semi-bold and in the primary
// colour, the others in the plain text colour: its words are drawn in the
// primary, not only its glyph.
TEST_F(PosHomePageTest, TheChosenThemeAndLanguageReadSemiBoldInThePrimary)
{
    for (const char* submenu : {"profileThemeMenu", "profileLanguageMenu"}) {
        SCOPED_TRACE(submenu);
        orvo::ThemeManager themes;
        QWidget anchor;
        QPointer<QMenu> menu =
            orvo::HomeProfileMenu::open(&anchor, false, {QStringLiteral("demo"), &themes, &orvo::LocaleService::instance(), {}, {}, {}});
        auto* choices = menu->findChild<QMenu*>(QString::fromLatin1(submenu));
        ASSERT_TRUE(choices);
        choices->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(choices));
        // The picture is in device pixels while the menu gives its rows in logical ones, so the
        // coordinates below are multiplied by the ratio.
        const QImage shot = choices->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QColor primary = orvo::AppTheme::current().scheme.primary;
        // Letters are smoothed, so few pixels have the exact colour. The differences of the three
        // channels are added up: 20, 30 and 30 make 80 and count as the primary, 90 or more do
        // not.
        const auto near = [&primary](QColor c) {
            return std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                       std::abs(c.blue() - primary.blue()) < 90;
        };
        int chosen = 0;
        for (QAction* choice : choices->actions()) {
            SCOPED_TRACE(choice->objectName().toStdString());
            EXPECT_EQ(choice->font().weight() == QFont::DemiBold, choice->isChecked());
            // The words only: past the glyph or check mark at the row's start.
            const QRect row = choices->actionGeometry(choice).adjusted(44, 2, -4, -2);
            // Counts the pixels of the row's words that come near the primary. The limits below
            // leave a gap, more than 20 for the chosen row and fewer than 5 for the others, so a
            // few stray smoothed pixels decide nothing.
            int inPrimary = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x)
                    if (near(shot.pixelColor(qRound(x * ratio), qRound(y * ratio)))) ++inPrimary;
            if (choice->isChecked()) {
                ++chosen;
                EXPECT_GT(inPrimary, 20) << "the chosen choice's words are not in the primary";
            } else {
                EXPECT_LT(inPrimary, 5) << "an unchosen choice reads in the primary";
            }
        }
        // Without this, a menu with no checked choice would pass the loop.
        EXPECT_EQ(chosen, 1);
        choices->close();
        menu->close();
    }
}

// The profile panel is placed by the width it is drawn at (its rows make it
// wider than 220): under the header avatar its end lines up with the avatar's
// and stays 8 px inside the window; beside the drawer it keeps 8 px from it,
// on the left of a right-to-left drawer too.
TEST_F(PosHomePageTest, TheProfilePanelKeepsItsPlaceWhateverItsWidth)
{
    const struct {
        SidebarStyle style;
        const char* language;
    } cases[] = {
        {SidebarStyle::grid, "en"},
        {SidebarStyle::grid, "ar"},
        {SidebarStyle::drawer, "en"},
        {SidebarStyle::drawer, "ar"},
    };
    for (const auto& c : cases) {
        const bool rtl = QLatin1String(c.language) == QLatin1String("ar");
        SCOPED_TRACE(std::string(c.style == SidebarStyle::grid ? "grid " : "drawer ") + c.language);
        const auto restore = speak(QString::fromLatin1(c.language));
        orvo::ThemeManager themes;
        // The services have to be in the fixture before open() hands them to the home page; with
        // them the menu has the theme row that makes it wider.
        theme = &themes;
        locale = &orvo::LocaleService::instance();
        // The manager is a local of this pass, so both members are cleared when the pass ends and
        // do not point at something gone.
        const auto unset = qScopeGuard([this] { theme = nullptr, locale = nullptr; });
        // Within the offscreen screen, so the menu is never moved to fit it.
        open(c.style, {700, 500});
        const bool fromHeader = c.style == SidebarStyle::grid;
        // The two anchors are of different types, so one branch is cast to give the expression a
        // common type.
        QWidget* anchor = fromHeader ? static_cast<QWidget*>(home->headerAvatar())
                                     : qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar())->profileButton();
        ASSERT_TRUE(anchor);
        home->openProfileMenu(anchor, fromHeader);
        QPointer<QMenu> menu = home->findChild<QMenu*>(QStringLiteral("profileMenu"));
        ASSERT_TRUE(menu);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QRect panel = menu->geometry();
        const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_GT(panel.width(), 220) << "the theme row widens the panel";
        if (fromHeader) {
            // The panel starts 8 px below the avatar; one is added because bottom() is the last
            // pixel inside it. Sideways the panel follows the avatar's end until that comes too
            // near the window's edge: with the window ending at pixel 699, an avatar ending at 695
            // gives a panel ending at 691.
            EXPECT_EQ(panel.top(), at.bottom() + 1 + 8);
            if (rtl)
                EXPECT_EQ(panel.left(), std::max(at.left(), inside.left() + 8));
            else
                EXPECT_EQ(panel.right(), std::min(at.right(), inside.right() - 8));
            EXPECT_GE(panel.left(), inside.left() + 8);
            EXPECT_LE(panel.right(), inside.right() - 8);
        } else {
            // Beside the drawer the panel starts level with the button, and the 8 px gap lies on
            // the side towards the page, which changes with the direction.
            EXPECT_EQ(panel.top(), at.top());
            if (rtl)
                EXPECT_EQ(panel.right() + 1 + 8, at.left()) << "the panel lies 8 px clear of the drawer";
            else
                EXPECT_EQ(panel.left(), at.right() + 1 + 8);
        }
        // The header's panel runs against the window's direction, the
        // drawer's with it: either way the theme choices open into the window.
        const bool opensLeft = fromHeader != rtl;
        EXPECT_EQ(menu->layoutDirection(), opensLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto* choices = menu->findChild<QMenu*>(QStringLiteral("profileThemeMenu"));
        ASSERT_TRUE(choices);
        // Making the row the active one opens its submenu as the pointer would, possibly after a
        // delay, so its visibility is waited for.
        menu->setActiveAction(choices->menuAction());
        ASSERT_TRUE(QTest::qWaitFor([&] { return choices->isVisible(); }, 30000));
        // A submenu laps over its panel by a few pixels.
        EXPECT_EQ(choices->geometry().center().x() < panel.center().x(), opensLeft);
        // The window's edges are the limits here, so a submenu that opened towards the wrong side
        // would stick out and fail.
        EXPECT_GE(choices->geometry().left(), inside.left());
        EXPECT_LE(choices->geometry().right(), inside.right());
        if (menu) menu->close();
        delete std::exchange(window, nullptr);
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(PosHomePageTest, SplitViewShowsTwoPagesSideBySideAndTheShortcutsDriveIt)
{
    open(SidebarStyle::drawer, {1280, 720});
    choose(SidebarStyle::drawer, QStringLiteral("sales"));
    // Kept to show later that the split takes over this very widget instead of building the page
    // again.
    QPointer<QWidget> salesPage = home->contentArea()->firstPane()->page();
    home->setFocus();

    QTest::keyClick(home, Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    auto* setup = shown<orvo::SplitSetupDialog>();
    ASSERT_TRUE(setup);
    // The page on show already has its pane, so it must not be offered as the second one.
    EXPECT_FALSE(setup->offeredKeys().contains(QStringLiteral("sales")));
    // Choosing the second page completes the dialog: the split is on straight afterwards.
    setup->chip(QStringLiteral("contacts"))->click();

    SplitViewService& split = SplitViewService::instance();
    ASSERT_TRUE(split.isSplitEnabled());
    auto* view = home->contentArea()->splitView();
    ASSERT_TRUE(view);
    auto* first = home->contentArea()->firstPane();
    auto* second = home->contentArea()->secondPane();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->isVisible() && second->isVisible(); }, 30000));
    EXPECT_EQ(first->page(), salesPage.data()) << "the page on show moved into the first pane";
    EXPECT_EQ(second->page()->objectName(), QStringLiteral("page_contacts"));
    const QRect a = first->geometry();
    const QRect b = second->geometry();
    // The panes share their top edge and do not overlap. Their widths may differ by 2 px, which
    // leaves room for the divider and rounding.
    EXPECT_LT(a.right(), b.left());
    EXPECT_EQ(a.top(), b.top());
    EXPECT_NEAR(a.width(), b.width(), 2);
    EXPECT_EQ(home->contentArea()->titleText(), QStringLiteral("Sales | Contacts"));

    // The divider, dragged by the mouse, stops at a third and two thirds.
    QWidget* divider = view->divider();
    const QPoint grip = divider->rect().center();
    // Drags 2000 px either way, far past the window's edge, so the ratio has to stop at its limit
    // and not follow the pointer.
    for (const auto& [dx, limit] : {std::pair{-2000, SplitViewService::kMinRatio}, std::pair{2000, SplitViewService::kMaxRatio}}) {
        QTest::mousePress(divider, Qt::LeftButton, {}, grip);
        // The move is built by hand so that it carries the left button as held down; a move
        // without it would not be a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(dx, 0)), divider->mapToGlobal(QPointF(grip + QPoint(dx, 0))),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &move);
        QTest::mouseRelease(divider, Qt::LeftButton, {}, grip + QPoint(dx, 0));
        EXPECT_DOUBLE_EQ(split.splitRatio(), limit) << dx;
        // The share is taken of the width left for the panes, without the divider's own extent,
        // since that is what the ratio divides.
        EXPECT_NEAR(double(first->width()) / (view->width() - orvo::SplitViewWidget::kDividerExtent), limit, 0.01);
    }

    // Ctrl+Alt+Right swaps, Up turns the split, Down closes it; the page on show stays.
    QTest::keyClick(home, Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(split.leftPageId(), QStringLiteral("contacts"));
    EXPECT_EQ(first->page()->objectName(), QStringLiteral("page_contacts"));
    QTest::keyClick(home, Qt::Key_Up, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(split.splitDirection(), Qt::Vertical);
    EXPECT_EQ(view->axis(), Qt::Vertical);
    // After the swap the sales page stands in the second pane. Closing still keeps it, because the
    // controller's current page decides and not the pane's position.
    QTest::keyClick(home, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(split.isSplitEnabled());
    EXPECT_FALSE(home->contentArea()->splitView());
    EXPECT_EQ(shownPage(), QStringLiteral("page_sales"));
    // Outside split mode Right, Up and Down do nothing; Meta+Alt without Ctrl does nothing.
    QTest::keyClick(home, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(home, Qt::Key_Left, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_FALSE(shown<orvo::SplitSetupDialog>());
    EXPECT_FALSE(split.isSplitEnabled());
}

TEST_F(PosHomePageTest, InSplitModeAChosenPageGoesToTheChosenPaneOrBlinksItsPane)
{
    open(SidebarStyle::grid, {1280, 720});
    choose(SidebarStyle::grid, QStringLiteral("sales"));
    // The split is started through the controller, as this test is about what follows: sales is on
    // the left, settings on the right.
    state()->startSplit(Qt::Horizontal, QStringLiteral("settings"));
    SplitViewService& split = SplitViewService::instance();

    // The page is already in the left pane, so that pane is pointed out and no choice of pane is
    // asked for.
    choose(SidebarStyle::grid, QStringLiteral("sales"));
    EXPECT_EQ(split.blinkingPane(), QStringLiteral("left"));
    EXPECT_FALSE(shown<orvo::PaneSelectionDialog>());

    // The settings pane holds edits: replacing the other pane asks nothing,
    // replacing the settings pane asks first.
    settings->dirty = true;
    // Contacts is in neither pane, so the program has to ask which one should take it.
    choose(SidebarStyle::grid, QStringLiteral("contacts"));
    auto* pane = shown<orvo::PaneSelectionDialog>();
    ASSERT_TRUE(pane);
    // The tile under the pointer is highlighted over its transition, and
    // loses it when the pointer leaves.
    QAbstractButton* leftTile = pane->findChild<QAbstractButton*>(QStringLiteral("paneTile_left"));
    const auto hovered = [&] { return leftTile->property("hoverProgress").toDouble(); };
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(leftTile, &enter);
    // Straight after the enter event the highlight is still on its way. The end values are
    // compared exactly, because the transition has to arrive at 1 and at 0 and not just near them.
    EXPECT_LT(hovered(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovered() == 1.0; }, 30000));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(leftTile, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hovered() == 0.0; }, 30000));
    // The left pane holds no edits, so it is replaced without a question although the other pane's
    // page is dirty.
    leftTile->click();
    EXPECT_FALSE(openQuestion());
    EXPECT_EQ(split.leftPageId(), QStringLiteral("contacts"));
    EXPECT_EQ(state()->currentPage(), QStringLiteral("contacts"));

    choose(SidebarStyle::grid, QStringLiteral("reports"));
    // This time the pane with the edits is to be replaced. Its question is answered with cancel,
    // so settings stays on the right with its edits.
    shown<orvo::PaneSelectionDialog>()->findChild<QAbstractButton*>(QStringLiteral("paneTile_right"))->click();
    UnsavedChangesDialog* question = openQuestion();
    ASSERT_TRUE(question);
    question->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(split.rightPageId(), QStringLiteral("settings"));
    EXPECT_TRUE(settings->dirty);
}

// Swapping the panes makes both pages anew and closing the split drops the
// second pane (and the first, when it does not show the current page): a
// pane's edits are asked for first, and a cancel leaves the split as it was.
TEST_F(PosHomePageTest, SwappingOrClosingTheSplitAsksForAPanesEdits)
{
    enum class Action { swap, close };
    // One action on a split with one dirty pane: the button that answers the question, whether the
    // action went through, and how many saves the page saw.
    struct Case {
        const char* name;
        Action action;
        const char* dirtyPage;  // "settings" sits in the right pane, "contacts" in the left
        const char* button;     // nullptr: no question expected
        bool done;
        int saves;
    };
    const Case cases[] = {
        {"swap, right pane, cancel", Action::swap, "settings", "cancelButton", false, 0},
        {"swap, right pane, leave", Action::swap, "settings", "leaveButton", true, 0},
        {"swap, right pane, save", Action::swap, "settings", "saveAndExitButton", true, 1},
        {"swap, left pane, cancel", Action::swap, "contacts", "cancelButton", false, 0},
        {"close, right pane, cancel", Action::close, "settings", "cancelButton", false, 0},
        {"close, right pane, save", Action::close, "settings", "saveAndExitButton", true, 1},
        {"close, left pane on show", Action::close, "contacts", nullptr, true, 0},
    };
    // The last case expects no question: contacts is the current page and stays on show when the
    // split closes, so its edits are not at risk.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(SidebarStyle::grid, {1280, 720});
        // The page chosen first moves into the left pane and the one given to startSplit goes to
        // the right, which the cases above rely on.
        choose(SidebarStyle::grid, QStringLiteral("contacts"));
        state()->startSplit(Qt::Horizontal, QStringLiteral("settings"));
        SplitViewService& split = SplitViewService::instance();
        ASSERT_TRUE(settings && contacts);
        QPointer<EditableSettingsPage> edited = QLatin1String(c.dirtyPage) == QLatin1String("settings") ? settings : contacts;
        edited->dirty = true;

        if (c.action == Action::swap) state()->swapPanes();
        else state()->closeSplit();
        UnsavedChangesDialog* question = openQuestion();
        if (c.button) {
            ASSERT_TRUE(question) << "the pane's edits were dropped unasked";
            question->findChild<QAbstractButton*>(QLatin1String(c.button))->click();
        } else {
            EXPECT_FALSE(question);
        }
        // After a cancel the sides, the split and the page with its edits must be as they were; a
        // swap done first and undone later would have deleted the page.
        if (!c.done) {
            EXPECT_TRUE(split.isSplitEnabled());
            EXPECT_EQ(split.leftPageId(), QStringLiteral("contacts"));
            EXPECT_EQ(split.rightPageId(), QStringLiteral("settings"));
            ASSERT_TRUE(edited);
            EXPECT_TRUE(edited->dirty);
        } else if (c.action == Action::swap) {
            EXPECT_EQ(split.leftPageId(), QStringLiteral("settings"));
            EXPECT_EQ(split.rightPageId(), QStringLiteral("contacts"));
        } else {
            EXPECT_FALSE(split.isSplitEnabled());
        }
        // A swap or a close may have deleted the page, so the count is read only while it is still
        // there.
        if (edited) EXPECT_EQ(edited->saves, c.saves);
        delete window;
        window = nullptr;
        // The split state belongs to a shared service and not to the window, so it is cleared
        // before the next pass opens one.
        SplitViewService::instance().resetForTesting();
    }
}

// Every finished sync redraws the window (the module switches are read
// again): a Space pressed on an entry just before keeps its release, so the
// page opens, in the rail and in the drawer, whether the switches changed
// the entries or not.
TEST_F(PosHomePageTest, AKeyPressedOnAnEntryAsASyncEndsStillOpensItsPage)
{
    for (const StyleCase& c : {kStyles[0], kStyles[2]})
    for (const bool switchesChange : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (switchesChange ? ", a module switched off" : ", the same switches"));
        // The window of the pass before goes here; the last one is left for teardown.
        delete window;
        // An earlier pass may have switched a module off, so the set is restored before the window
        // reads it.
        flags = mainModulesOn();
        open(c.style, c.size);
        QAbstractButton* entry = nullptr;
        if (auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar())) {
            if (!rail->isCompact() && !state()->isAppsMenuExpanded()) rail->entry(QStringLiteral("apps_menu"))->click();
            entry = rail->entry(QStringLiteral("sales"));
        } else if (auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar())) {
            entry = drawer->entry(QStringLiteral("sales"));
        }
        ASSERT_TRUE(entry);
        // The application reports a focus widget only while one of its windows is active, and the
        // key release below depends on it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        entry->setFocus(Qt::TabFocusReason);
        // The key goes down and stays down, so the redraw meets an entry in the middle of a press.
        QTest::keyPress(entry, Qt::Key_Space);
        // Takes a module other than the pressed one away, so the list of entries changes while the
        // pressed entry still has a place in it.
        if (switchesChange) flags.expenses = false;
        state()->refreshFeatureStates();
        // A keyboard sends the release to whatever holds the focus by then. That may be a rebuilt
        // entry, so it is asked for instead of reusing the old pointer.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(keys);
        QTest::keyRelease(keys, Qt::Key_Space);
        EXPECT_EQ(state()->currentPage(), QStringLiteral("sales")) << "the press was lost to the redraw";
    }
}

// A page opened from inside a pane stays in that pane, and when it holds
// edits, placing another page in that pane asks first, naming the pane's page.
TEST_F(PosHomePageTest, APageOpenedInAPaneStaysThereAndItsEditsAreAskedFor)
{
    // Made before the home page, so that it is the root stack, as the next line confirms; the
    // panes' stacks come after it.
    orvo::Navigator windowStack;  // the program's window-wide stack
    ASSERT_EQ(orvo::Navigator::root(), &windowStack);
    open(SidebarStyle::grid, {1280, 720});
    choose(SidebarStyle::grid, QStringLiteral("sales"));
    state()->startSplit(Qt::Horizontal, QStringLiteral("reports"));
    auto* first = home->contentArea()->firstPane();
    auto* second = home->contentArea()->secondPane();
    ASSERT_TRUE(first && second);
    // Done for both panes: a page pushed from a pane lands inside that pane, the window's stack
    // stays empty, and popping brings the pane's own page back.
    for (auto* pane : {first, second}) {
        ASSERT_EQ(orvo::Navigator::forOpening(pane->page()), pane->stack());
        auto* opened = new QLabel(QStringLiteral("opened"));
        orvo::Navigator::forOpening(pane->page())->push(opened);
        EXPECT_TRUE(pane->isAncestorOf(opened));
        EXPECT_EQ(windowStack.depth(), 0);
        orvo::ResponsiveNavigation::pop(opened);
        EXPECT_EQ(pane->stack()->currentPage(), pane->page());
    }

    // The form is opened on top of the reports page. The edits are therefore not in the page the
    // split names but in the one at the top of the pane's stack.
    QPointer<EditableSettingsPage> form = new EditableSettingsPage(QStringLiteral("form"));
    form->dirty = true;
    orvo::Navigator::forOpening(second->page())->push(form);
    choose(SidebarStyle::grid, QStringLiteral("contacts"));
    auto* pane = shown<orvo::PaneSelectionDialog>();
    ASSERT_TRUE(pane);
    pane->findChild<QAbstractButton*>(QStringLiteral("paneTile_right"))->click();
    UnsavedChangesDialog* question = openQuestion();
    ASSERT_TRUE(question) << "the form's edits were dropped unasked";
    // After the cancel the pane still belongs to reports, and the form is still on top of it.
    question->findChild<QAbstractButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(SplitViewService::instance().rightPageId(), QStringLiteral("reports"));
    ASSERT_TRUE(form);
    EXPECT_EQ(second->stack()->currentPage(), form.data());

    // Without the split a page covers the window (the form's edits are let go).
    form->dirty = false;
    state()->closeSplit();
    // Looked up from the first pane's page, the stack for a new page is now the window's and no
    // longer the pane's.
    EXPECT_EQ(orvo::Navigator::forOpening(first->page()), &windowStack);
}

// In a low window the panel keeps its 300 pixels and scrolls, an arrow
// saying which way there is more; a list that fits shows neither arrow.
TEST_F(PosHomePageTest, GridMenuArrowsFollowTheScroll)
{
    // A window 420 high is too low for the list, one of 1500 holds it whole.
    struct Case {
        QSize window;
        bool scrolls;
    };
    for (const Case& c : {Case{{1280, 420}, true}, Case{{1280, 1500}, false}}) {
        SCOPED_TRACE(c.window.height());
        open(SidebarStyle::grid, c.window);
        home->gridMenuButton()->click();
        QPointer<orvo::HomeGridMenuPanel> panel = home->gridMenuButton()->openPanel();
        ASSERT_TRUE(panel);
        // The opening is a transition; the sizes and the scroll range are looked at once it has
        // ended and pending events are handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->shown() == 1.0; }, 30000));
        QApplication::processEvents();
        auto* above = panel->findChild<QWidget*>(QStringLiteral("gridMenuMoreAbove"));
        auto* below = panel->findChild<QWidget*>(QStringLiteral("gridMenuMoreBelow"));
        ASSERT_TRUE(above && below);
        // Pairs the visibility of the two arrows, so that one comparison checks both and a failure
        // shows both.
        const auto arrows = [&] { return std::pair{above->isVisible(), below->isVisible()}; };
        EXPECT_FALSE(panel->moreAbove());
        EXPECT_EQ(panel->moreBelow(), c.scrolls) << panel->list()->verticalScrollBar()->maximum() << " panel " << panel->panel()->height() << " content " << panel->list()->widget()->sizeHint().height() << " viewport " << panel->list()->viewport()->height() << " window " << window->height() << " layer " << panel->height();
        EXPECT_EQ(arrows(), std::pair(false, c.scrolls));
        if (c.scrolls) {
            EXPECT_GE(panel->panel()->height(), 300);
            QScrollBar* bar = panel->list()->verticalScrollBar();
            // Half way down there is more on either side, so both arrows have to show.
            bar->setValue(bar->maximum() / 2);
            EXPECT_TRUE(panel->moreAbove() && panel->moreBelow());
            EXPECT_EQ(arrows(), std::pair(true, true));
            // Set to the end twice with events handled in between: if the layout changes the range
            // meanwhile, the second call uses the maximum as it is then.
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            bar->setValue(bar->maximum());
            EXPECT_TRUE(panel->moreAbove());
            EXPECT_FALSE(panel->moreBelow());
            EXPECT_EQ(arrows(), std::pair(true, false));
            orvo::test::grabToPng(window, QStringLiteral("home_grid_scrolled"));
        }
        panel->dismiss();
        // A dismissed panel closes through its transition and deletes itself, so it is waited for
        // before the window goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, 30000));
        delete std::exchange(window, nullptr);
    }
}

// The panel is a card: the card colour through its list, its bottom corner
// away from the window's edge rounded, the one at the edge square.
TEST_F(PosHomePageTest, GridMenuPanelIsACardRoundedAwayFromTheEdge)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const auto restore = speak(QString::fromLatin1(language));
        const bool rtl = QLatin1String(language) == QLatin1String("ar");
        open(SidebarStyle::grid, {1280, 720});
        home->gridMenuButton()->click();
        QPointer<orvo::HomeGridMenuPanel> panel = home->gridMenuButton()->openPanel();
        ASSERT_TRUE(panel);
        // Before the transition has ended the panel is still moving and partly transparent, and
        // its pixels would not show the card colour.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->shown() == 1.0; }, 30000));
        QApplication::processEvents();
        const QImage shot = window->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // Takes a point in window coordinates and reads the pixel there, scaled by the picture's
        // ratio.
        const auto at = [&](QPoint p) { return shot.pixelColor(qRound(p.x() * ratio), qRound(p.y() * ratio)); };
        const QRect box(panel->panel()->mapTo(window, QPoint(0, 0)), panel->panel()->size());
        const QColor card = orvo::AppTheme::current().cardColor;
        // In the list's bottom margin, under the last row.
        EXPECT_EQ(at(QPoint(box.center().x(), box.bottom() - 3)), card);
        // Both points lie one pixel inside their corner. Left to right the panel stands at the
        // window's left edge, so the rounded corner is the right one; in Arabic the two change
        // places.
        const QPoint farCorner = rtl ? box.bottomLeft() + QPoint(1, -1) : box.bottomRight() + QPoint(-1, -1);
        const QPoint edgeCorner = rtl ? box.bottomRight() + QPoint(-1, -1) : box.bottomLeft() + QPoint(1, -1);
        // Through a rounded corner the layer behind shows, so the pixel differs from the card,
        // while the square corner still has the card colour.
        EXPECT_NE(at(farCorner), card) << "the corner away from the edge is square";
        EXPECT_EQ(at(edgeCorner), card);
        // Under a window that hands its children the page background (the
        // program's), a list filling its own square would hide both.
        EXPECT_FALSE(panel->list()->widget()->autoFillBackground());
        EXPECT_FALSE(panel->list()->viewport()->autoFillBackground());
        panel->dismiss(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, 30000));
        delete std::exchange(window, nullptr);
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(PosHomePageTest, GridMenuBackdropAndDrawerForms)
{
    open(SidebarStyle::grid, {1280, 720});
    // The menu has to be opened by its button first; the panel does not exist before.
    home->gridMenuButton()->click();
    auto* panel = home->gridMenuButton()->openPanel();
    ASSERT_TRUE(panel);
    // In group order: the reports belong to Business, before Human Resources.
    EXPECT_EQ(panel->listedKeys(), (QStringList{"pos", "inventory", "calendar", "contacts", "messages", "students",
                                                "attendance", "sales", "purchase", "scheduled", "recurring",
                                                "expenses", "reports", "hr", "apps", "settings"}));
    // Tables is not among the switched-on modules, so the menu must not list it.
    EXPECT_FALSE(panel->listedKeys().contains(QStringLiteral("tables")));
    // The check mark sits on the page on show, which is "pos" at the start, and not on another
    // entry.
    EXPECT_TRUE(panel->item(QStringLiteral("pos"))->findChild<QLabel*>(QStringLiteral("gridItemCheck")));
    EXPECT_FALSE(panel->item(QStringLiteral("sales"))->findChild<QLabel*>(QStringLiteral("gridItemCheck")));
    // It slides down into place below the header bar as it fades in.
    EXPECT_LT(panel->shown(), 1.0);
    // In the middle of its way the panel is still above its resting place, which is the lower edge
    // of the header bar.
    EXPECT_LT(panel->panel()->y(), home->contentArea()->headerBar()->height());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->shown() == 1.0; }, 30000));
    EXPECT_EQ(panel->panel()->y(), home->contentArea()->headerBar()->height());
    // A click beside the panel closes it without a choice, backwards through
    // the same transition.
    QPointer<orvo::HomeGridMenuPanel> layer = panel;
    // Aimed 20 px in from the layer's far lower corner, where the dimmed background lies and not
    // the panel.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(layer->width() - 20, layer->height() - 20));
    ASSERT_FALSE(layer.isNull());
    EXPECT_TRUE(layer->isClosing());
    // Either the layer is seen part of the way through its closing or it has already gone, since a
    // slow poll may miss the steps between.
    EXPECT_TRUE(QTest::qWaitFor([&] { return layer.isNull() || (layer->shown() > 0.0 && layer->shown() < 1.0); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layer.isNull(); }, 30000));
    EXPECT_EQ(state()->currentPage(), QStringLiteral("pos"));
    // The menu is the window's, not the page's: a home page that goes while it
    // is open (a sign-out) takes it along instead of leaving the dimmed layer
    // over the next page.
    home->gridMenuButton()->click();
    layer = home->gridMenuButton()->openPanel();
    ASSERT_TRUE(layer);
    // The home page is deleted on its own here. A deleted child leaves its parent's list, so
    // deleting the window afterwards does not touch it again.
    delete std::exchange(home, nullptr);
    EXPECT_TRUE(layer.isNull() || !layer->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return layer.isNull(); }, 30000));
    delete window;

    // Starts over in another style; the window of the first half was deleted just before.
    open(SidebarStyle::drawer, {1280, 720});
    auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
    EXPECT_EQ(drawer->width(), orvo::HomeDrawerNavigation::kCollapsedWidth);
    // The collapsed drawer has no room for group captions, so the list is empty until the drawer
    // has been widened.
    EXPECT_TRUE(drawer->captions().isEmpty());
    drawer->toggleButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawer->width() == orvo::HomeDrawerNavigation::kExpandedWidth; }, 30000));
    EXPECT_EQ(drawer->captions(), (QStringList{"Core", "Communication", "LMS", "Orders", "Business",
                                               "Human Resources", "System"}));
    // Only the selected entry carries the 4 by 20 bar, 8 px from its end.
    {
        QAbstractButton* selected = drawer->entry(QStringLiteral("pos"));
        ASSERT_TRUE(selected);
        // The entry's layout is applied by hand so that the bar has its final place before it is
        // measured.
        selected->layout()->activate();
        auto* bar = selected->findChild<QWidget*>(QStringLiteral("drawerSelectedBar"));
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->size(), QSize(4, 20));
        // With an entry 200 wide and a bar covering pixels 188 to 191, this is 200 - 191 - 1 = 8.
        EXPECT_EQ(selected->width() - bar->geometry().right() - 1, 8);
        EXPECT_FALSE(drawer->entry(QStringLiteral("sales"))->findChild<QWidget*>(QStringLiteral("drawerSelectedBar")));
    }
    // The two widths sit on either side of the limit: at 100 the drawer keeps its narrow form, at
    // 101 it takes the wide one.
    for (const auto& [width, wide] : {std::pair{100, false}, std::pair{101, true}}) {
        drawer->setFixedWidth(width);
        EXPECT_TRUE(QTest::qWaitFor([&, w = width] { return drawer->width() == w; }, 30000));
        EXPECT_EQ(drawer->isWideForm(), wide) << width;
    }
}

TEST_F(PosHomePageTest, ChoosingAnEntryLowInTheListKeepsTheListWhereItWasScrolled)
{
    // Both cases need a list longer than the window, which is why the rail is opened in a low
    // window and the drawer is widened first.
    const struct {
        const char* name;
        SidebarStyle style;
        const char* scrollName;
        QSize size;
    } cases[] = {
        {"expanded drawer", SidebarStyle::drawer, "drawerScroll", {1280, 720}},
        {"compact rail", SidebarStyle::rail, "railScroll", {1024, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.style, c.size);
        // Only one of the two casts succeeds for a style; the other pointer is null and decides
        // the branches below.
        auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
        auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
        if (drawer) {
            drawer->toggleButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->width() == orvo::HomeDrawerNavigation::kExpandedWidth; }, 30000));
        }
        auto* scroll = home->sidebar()->findChild<QScrollArea*>(QLatin1String(c.scrollName));
        ASSERT_TRUE(scroll);
        QScrollBar* bar = scroll->verticalScrollBar();
        // The list is laid out once its rebuild for the new width is shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000))
            << "the list fits: nothing to scroll (" << scroll->viewport()->height() << " high)";
        // Scrolled to the very end, where the settings entry is. A rebuilt list that forgot its
        // place would be back at 0.
        bar->setValue(bar->maximum());
        const int scrolled = bar->value();
        choose(c.style, QStringLiteral("settings"));
        ASSERT_EQ(state()->currentPage(), QStringLiteral("settings"));
        EXPECT_EQ(bar->value(), scrolled) << "the list went back to its top";
        // The chosen entry is still in sight.
        QWidget* chosen = rail ? static_cast<QWidget*>(rail->entry(QStringLiteral("settings")))
                               : static_cast<QWidget*>(drawer->entry(QStringLiteral("settings")));
        ASSERT_TRUE(chosen);
        // Measured against the viewport: the top must not be negative, and top plus height must
        // not pass the viewport's height, so the entry is in sight as a whole.
        const int top = chosen->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        EXPECT_TRUE(top >= 0 && top + chosen->height() <= scroll->viewport()->height())
            << top << " of " << scroll->viewport()->height();
        delete std::exchange(window, nullptr);
    }
}

// Group captions are spaced out in English; Arabic, a joined script, is
// never pulled apart letter by letter, in the drawer and the grid menu alike.
TEST_F(PosHomePageTest, GroupCaptionsAreSpacedOnlyInSeparateLetters)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const auto restore = speak(QString::fromLatin1(language));
        const bool arabic = QLatin1String(language) == QLatin1String("ar");
        open(SidebarStyle::drawer, {1280, 720});
        auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
        ASSERT_TRUE(drawer);
        // Captions exist only in the widened drawer, so it is opened and its animation waited for.
        drawer->toggleButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->width() == orvo::HomeDrawerNavigation::kExpandedWidth; }, 30000));
        const auto captions = drawer->findChildren<QLabel*>(QStringLiteral("drawerCaption"));
        // An empty list would let the loop below pass without having looked at a caption.
        ASSERT_FALSE(captions.isEmpty());
        for (QLabel* caption : captions)
            EXPECT_NEAR(caption->font().letterSpacing(), arabic ? 0.0 : 1.2, 0.02) << caption->text().toStdString();
        delete std::exchange(window, nullptr);

        open(SidebarStyle::grid, {1280, 720});
        home->gridMenuButton()->click();
        auto* panel = home->gridMenuButton()->openPanel();
        ASSERT_TRUE(panel);
        const auto gridCaptions = panel->findChildren<QLabel*>(QStringLiteral("gridGroupCaption"));
        ASSERT_FALSE(gridCaptions.isEmpty());
        // The grid menu spaces its captions less than the drawer does, 0.8 against 1.2, while both
        // leave Arabic at zero.
        for (QLabel* caption : gridCaptions)
            EXPECT_NEAR(caption->font().letterSpacing(), arabic ? 0.0 : 0.8, 0.02) << caption->text().toStdString();
        delete std::exchange(window, nullptr);
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// On a low screen the setup dialog's pages scroll together: the last group's
// tiles are not pinned at its foot as if they were its buttons, away from
// their caption.
TEST_F(PosHomePageTest, TheSplitSetupPagesScrollTogetherOnALowScreen)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const auto restore = speak(QString::fromLatin1(language));
        QPointer<orvo::SplitSetupDialog> dialog =
            orvo::SplitSetupDialog::open(nullptr, QStringLiteral("pos"), [](Qt::Orientation, const QString&) {});
        ASSERT_TRUE(dialog);
        // The dialog is fitted to a given size instead of the real screen, so the test does not
        // depend on the machine's display.
        orvo::DialogScreenFit::fit(dialog, QSize(1016, 520));
        // The scroll area is there when the content did not fit, so finding it also confirms that
        // the case is a low screen.
        auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("dialogBodyScroll"));
        ASSERT_TRUE(body) << "the dialog fits without scrolling";
        // The chips are recognised by the start of their object name; the dialog's own buttons are
        // passed over, since they may stay outside the scrolled part.
        for (QAbstractButton* chip : dialog->findChildren<QAbstractButton*>())
            if (chip->objectName().startsWith(QLatin1String("splitChip_")))
                EXPECT_TRUE(body->isAncestorOf(chip)) << chip->objectName().toStdString();
        // The dialog has no parent to delete it, so each pass ends its own.
        dialog->reject();
    }
}

// The frame's own update check against a site that does not answer: the
// automatic check at start shows nothing, the profile menu's check reports
// the failure at the foot of the rail and of the drawer.
TEST_F(PosHomePageTest, TheUpdateCheckShowsAtTheFootOfTheNavigation)
{
    // Declared before the windows, so that the folder the checker is given exists for as long as
    // they do.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    orvo::UpdateSettings site;
    site.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(orvo::test::unreachablePort());
    site.allowLoopbackHttpForTesting = true;
    site.updateDir = folder.path();
    // The retries follow each other after a millisecond, so the check fails quickly instead of
    // waiting out real delays.
    site.firstRetryDelay = site.secondRetryDelay = std::chrono::milliseconds(1);
    // The settings are copied into the factory, and the controller made from them belongs to the
    // parent it is given.
    makeUpdateCheck = [site](QObject* parent) {
        return new orvo::UpdateCheckController(site, QStringLiteral("1.0.19"), parent);
    };
    const QString failed = QLatin1String(orvo::UpdateCheckController::kCheckFailed);
    for (SidebarStyle style : {SidebarStyle::rail, SidebarStyle::drawer}) {
        open(style);
        orvo::UpdateCheckController* check = home->updateCheck();
        ASSERT_TRUE(check);
        auto* button = home->sidebar()->findChild<orvo::UpdateStatusButton*>();
        ASSERT_TRUE(button);
        // The check at the start has to be over before the next lines, otherwise an empty status
        // would just mean that it has no result yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !check->checking(); }, 30000));
        EXPECT_FALSE(check->status().has_value());
        EXPECT_FALSE(button->isVisible());

        // The same failure, but now asked for by the user, so the status is set and the button
        // appears.
        state()->requestUpdateCheck();
        EXPECT_TRUE(QTest::qWaitFor([&] { return state()->updateStatus() == failed; }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 30000));
        auto* text = home->sidebar()->findChild<QLabel*>(QStringLiteral("versionText"));
        ASSERT_TRUE(text);
        // The rail keeps the bare version and puts the failure into the button's tooltip; the
        // widened drawer writes it after the version.
        if (style == SidebarStyle::rail) {
            EXPECT_EQ(text->text(), QStringLiteral("v1.0.19"));
            EXPECT_EQ(button->toolTip(), failed);
        } else {
            state()->toggleDrawer();
            EXPECT_TRUE(QTest::qWaitFor([&] { return text->text() == QStringLiteral("v1.0.19 - ") + failed; }, 30000))
                << text->text().toStdString();
        }
        delete window;
        window = nullptr;
    }
}

TEST_F(PosHomePageTest, TheHeaderTitleFollowsALanguageSwitchOnTheOpenPage)
{
    open(SidebarStyle::rail);
    choose(SidebarStyle::rail, QStringLiteral("settings"));
    EXPECT_EQ(home->contentArea()->titleText(), QStringLiteral("Settings"));
    // The language is set before it is announced, so that whoever hears the announcement already
    // reads the new words.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    orvo::announceLanguageChange();
    EXPECT_EQ(home->contentArea()->titleText(), QStringLiteral("الإعدادات"));
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    orvo::announceLanguageChange();
    EXPECT_EQ(home->contentArea()->titleText(), QStringLiteral("Settings"));
}

// A switch of language from the profile menu reaches every name the frame
// already shows: the navigation in each style, the header's buttons and, in
// split mode, the names of both panes.
TEST_F(PosHomePageTest, EveryNameOfTheFrameFollowsALanguageSwitch)
{
    for (const StyleCase& style : kStyles) {
        SCOPED_TRACE(style.name);
        open(style.style, style.size);
        choose(style.style, QStringLiteral("sales"));
        // With the split on, the header holds its extra buttons and the title joins both page
        // names, so they are covered too.
        state()->startSplit(Qt::Horizontal, QStringLiteral("contacts"));
        ASSERT_EQ(home->contentArea()->titleText(), QStringLiteral("Sales | Contacts"));
        if (auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar())) {
            drawer->toggleButton()->click();
            // The drawer writes its names and captions in the wide form, so that form is waited
            // for before the language changes.
            ASSERT_TRUE(QTest::qWaitFor([&] { return drawer->isWideForm(); }, 30000));
        }

        const auto arabic = speak(QStringLiteral("ar"));
        orvo::announceLanguageChange();
        EXPECT_EQ(home->contentArea()->titleText(), QStringLiteral("مبيعات | جهات الاتصال"));
        // Each button's name, which its tooltip shows before the shortcut.
        const auto tip = [&](const char* name) {
            auto* button = home->contentArea()->headerBar()->findChild<QToolButton*>(QLatin1String(name));
            if (!button) return QString();
            EXPECT_TRUE(button->toolTip().startsWith(button->accessibleName() + QStringLiteral(" ("))) << name;
            return button->accessibleName();
        };
        EXPECT_EQ(tip("toggleSplitDirectionButton"), QStringLiteral("تبديل اتجاه التقسيم"));
        EXPECT_EQ(tip("swapPanesButton"), QStringLiteral("تبديل الجزأين"));
        EXPECT_EQ(tip("closeSplitButton"), QStringLiteral("إغلاق تقسيم الشاشة"));
        EXPECT_EQ(tip("splitViewButton"), QStringLiteral("تقسيم الشاشة"));
        if (auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar())) {
            // Fetched after the switch, since the announcement may have rebuilt the entries.
            QToolButton* entry = rail->entry(QStringLiteral("sales"));
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->toolTip(), QStringLiteral("مبيعات"));
            EXPECT_EQ(entry->accessibleName(), QStringLiteral("مبيعات"));
        }
        if (auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar())) {
            EXPECT_TRUE(drawer->captions().contains(QStringLiteral("الطلبات")))
                << drawer->captions().join(' ').toStdString();
            QAbstractButton* entry = drawer->entry(QStringLiteral("sales"));
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->text(), QStringLiteral("مبيعات"));
            auto* toggleText = drawer->findChild<QLabel*>(QStringLiteral("drawerToggleText"));
            ASSERT_TRUE(toggleText);
            EXPECT_EQ(toggleText->text(), QStringLiteral("التنقل"));
        }
        if (style.style == SidebarStyle::grid) {
            EXPECT_EQ(home->gridMenuButton()->toolTip(), QStringLiteral("القائمة"));
        }

        // Going back has to work as well: the names must return to English without the page being
        // opened again.
        orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
        orvo::announceLanguageChange();
        EXPECT_EQ(home->contentArea()->titleText(), QStringLiteral("Sales | Contacts"));
        // The split state outlives the window and would otherwise still be on when the next style
        // opens.
        SplitViewService::instance().resetForTesting();
        delete std::exchange(window, nullptr);
    }
}

// The pane choice speaks the program's language; right to left, where the
// first pane stands on the right, its tile is named so.
TEST_F(PosHomePageTest, ThePaneChoiceReadsInArabicAndNamesTilesWhereTheyStand)
{
    // The tile names depend on both the language and the axis: the direction turns left and right
    // round but leaves top and bottom alone.
    struct Case {
        const char* language;
        Qt::Orientation axis;
        const char* first;
        const char* second;
        const char* cancel;
    };
    const Case cases[] = {
        {"en", Qt::Horizontal, "Left", "Right", "Cancel"},
        {"en", Qt::Vertical, "Top", "Bottom", "Cancel"},
        {"ar", Qt::Horizontal, "اليمين", "اليسار", "إلغاء"},
        {"ar", Qt::Vertical, "الأعلى", "الأسفل", "إلغاء"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.axis == Qt::Horizontal ? " side by side" : " top and bottom"));
        const auto language = speak(QString::fromLatin1(c.language));
        // The titles stored with the split are English in each case. The Arabic cases still expect
        // the Arabic title, so the dialog has to name the page by its key and not by the stored
        // text.
        SplitViewService::instance().enableSplit(c.axis, QStringLiteral("sales"), QStringLiteral("Sales"),
                                                 QStringLiteral("contacts"), QStringLiteral("Contacts"));
        QWidget parent;
        auto* dialog =
            orvo::PaneSelectionDialog::open(&parent, QStringLiteral("reports"), [](std::optional<QString>) {});
        ASSERT_TRUE(dialog);
        // Collects the tile's label texts in the order they were made: the glyph's label, which
        // has no text, then the side's name, then the page's title. A missing tile gives an empty
        // list.
        const auto tileTexts = [&](const char* pane) {
            QStringList texts;
            auto* tile = dialog->findChild<QAbstractButton*>(QStringLiteral("paneTile_") + QLatin1String(pane));
            if (tile)
                for (auto* label : tile->findChildren<QLabel*>())
                    texts << label->text();
            return texts;
        };
        const QString arabicSales = QStringLiteral("مبيعات");
        const bool arabic = QLatin1String(c.language) == QLatin1String("ar");
        EXPECT_EQ(tileTexts("left"),
                  (QStringList{QString(), QString::fromUtf8(c.first), arabic ? arabicSales : QStringLiteral("Sales")}));
        // Reads the second text with value(), which gives an empty string for a list that is too
        // short, so a missing label fails the comparison without stopping the test.
        EXPECT_EQ(tileTexts("right").value(1), QString::fromUtf8(c.second));
        // Each tile's page title stands in a small box drawn apart from the tile's colour.
        dialog->resize(dialog->sizeHint());
        // The dialog is not waited for on screen, so it is given its size and its layout is
        // applied by hand before the grab.
        dialog->layout()->activate();
        const QImage face = dialog->grab().toImage();
        for (const char* pane : {"left", "right"}) {
            auto* tile = dialog->findChild<QAbstractButton*>(QStringLiteral("paneTile_") + QLatin1String(pane));
            ASSERT_TRUE(tile) << pane;
            auto* box = tile->findChild<QFrame*>(QStringLiteral("paneTitleBox"));
            ASSERT_TRUE(box) << pane;
            EXPECT_TRUE(tile->rect().contains(box->geometry())) << pane;
            // Compares a point 3 px inside the title's box with one 4 px outside it at the same
            // height; two equal colours would mean that the box cannot be seen.
            const QPoint inside = box->mapTo(dialog, QPoint(3, box->height() / 2));
            const QPoint outside = box->mapTo(dialog, QPoint(-4, box->height() / 2));
            EXPECT_NE(face.pixelColor(inside).rgb(), face.pixelColor(outside).rgb()) << pane << ": a box of its own";
        }
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("paneCancel"));
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(dialog->windowTitle(), arabic ? QStringLiteral("استبدال جزء") : QStringLiteral("Replace Pane"));
        SplitViewService::instance().resetForTesting();
    }
}

TEST_F(PosHomePageTest, ClosingTheWindowSavesDraftsBeforeTheFileCloses)
{
    QStringList steps;
    open(SidebarStyle::rail);
    // The listener stands where the program's pages would save their drafts, so its entry has to
    // come before the window's own.
    QObject::connect(state(), &HomeController::closing, [&steps] { steps << QStringLiteral("drafts saved"); });
    window->steps = &steps;
    window->close();
    // Read straight after close(), so both steps have to be done by the time that call returns.
    EXPECT_EQ(steps, (QStringList{"drafts saved", "database closed"}));
    EXPECT_TRUE(home->isShutDown());
    // Once closed it no longer follows the split state that outlives it, and saves nothing twice.
    SplitViewService::instance().enableSplit(Qt::Horizontal, QStringLiteral("pos"), {}, QStringLiteral("sales"), {});
    EXPECT_FALSE(home->contentArea()->splitView());
    // Deleting the closed window must not announce the closing a second time, which the count
    // below confirms.
    delete window;
    window = nullptr;
    EXPECT_EQ(steps.count(QStringLiteral("drafts saved")), 1);
}

// The split shortcuts say what they do; outside split mode only the key is
// named, and a Ctrl+Alt letter (a typed character on some keyboards) never is.
TEST_F(PosHomePageTest, SplitShortcutsTellTheLogWhatTheyDid)
{
    open(SidebarStyle::drawer, {1280, 720});
    choose(SidebarStyle::drawer, QStringLiteral("sales"));
    home->setFocus();
    const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier;
    // What the log has to contain and what it must not contain after one key, with the split on or
    // off beforehand.
    struct Case {
        const char* what;
        Qt::Key key;
        bool splitOn;
        QStringList said;
        QStringList unsaid;
    };
    const Case cases[] = {
        {"right, split", Qt::Key_Right, true, {"Processing split view shortcut for key: Right", "Swapping panes"}, {}},
        {"up, split", Qt::Key_Up, true, {"Processing split view shortcut for key: Up", "Toggling split direction"}, {}},
        {"down, split", Qt::Key_Down, true, {"Processing split view shortcut for key: Down", "Disabling split view"}, {}},
        {"down, no split", Qt::Key_Down, false, {"Processing split view shortcut for key: Down"}, {"Disabling split view"}},
        {"a letter", Qt::Key_Q, false, {}, {"Processing split view shortcut"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The split is started before the log is captured, so that its own messages do not mix
        // with those of the key.
        if (c.splitOn) state()->startSplit(Qt::Horizontal, QStringLiteral("contacts"));
        home->setFocus();
        // A capture for each case, so a line written for an earlier key cannot satisfy a later
        // one.
        orvo::test::LogCapture log;
        QTest::keyClick(home, c.key, chord);
        for (const QString& line : c.said) EXPECT_TRUE(log.text().contains(line)) << line.toStdString();
        for (const QString& line : c.unsaid) EXPECT_FALSE(log.text().contains(line)) << line.toStdString();
        // Down has already closed the split in its case, so it is closed here only where it is
        // still on.
        if (SplitViewService::instance().isSplitEnabled()) state()->closeSplit();
    }
}

TEST_F(PosHomePageTest, TypedKeysNeverReachTheLog)
{
    // Starts before the window is opened, so that the whole run is covered, the opening included.
    orvo::test::LogCapture log;
    open(SidebarStyle::drawer, {1280, 720});
    choose(SidebarStyle::drawer, QStringLiteral("contacts"));
    auto* field = home->contentArea()->firstPane()->page()->findChild<QLineEdit*>();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("4111 secret"));
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);  // not taken by the field: reaches the window
    // The second round of typing goes to the home page itself, where no field takes the letters
    // before its own key handling sees them.
    home->setFocus();
    QTest::keyClicks(home, QStringLiteral("zq"));
    // Confirms that the digits and letters really were typed, so that a clean log is not just the
    // result of keys that went nowhere.
    EXPECT_EQ(field->text(), QStringLiteral("4111 secret"));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Keyboard event"))) << log.text().toStdString();
    EXPECT_FALSE(log.text().contains(QStringLiteral("Key modifiers")));
}

TEST_F(PosHomePageTest, Screenshots)
{
    // The pictures are for looking at and check little, so they are made only when the variable is
    // set.
    if (qEnvironmentVariableIsEmpty("ORVO_SCREENSHOTS")) GTEST_SKIP() << "ORVO_SCREENSHOTS not set";
    // Pending layouts are done before a grab.
    const auto grab = [this](const char* name) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        orvo::test::grabToPng(window, QLatin1String(name));
    };
    open(SidebarStyle::rail, {1280, 900});
    choose(SidebarStyle::rail, QStringLiteral("sales"));
    grab("home_rail");
    // The pointer is not cleared here because the next call to open() replaces it at once; only
    // the last window needs that.
    delete window;
    open(SidebarStyle::rail, {1280, 720});
    grab("home_rail_compact");
    delete window;
    open(SidebarStyle::drawer, {1280, 720});
    home->controller()->toggleDrawer();
    auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar());
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawer->width() == orvo::HomeDrawerNavigation::kExpandedWidth; }, 30000));
    choose(SidebarStyle::drawer, QStringLiteral("contacts"));
    grab("home_drawer");
    delete window;
    open(SidebarStyle::grid, {1280, 720});
    home->gridMenuButton()->click();
    // Grabs the menu part of the way through its opening, once past 0.3, and again when it has
    // arrived at 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return home->gridMenuButton()->openPanel()->shown() > 0.3; }, 30000));
    grab("home_grid_mid");
    EXPECT_TRUE(QTest::qWaitFor([&] { return home->gridMenuButton()->openPanel()->shown() == 1.0; }, 30000));
    grab("home_grid");
    // The menu is dismissed before the split is started, so that its layer does not stay over the
    // next picture.
    home->gridMenuButton()->openPanel()->dismiss();
    home->controller()->startSplit(Qt::Horizontal, QStringLiteral("contacts"));
    grab("home_split");
    delete window;
    window = nullptr;
}

// The navigation entry of `key` in the style shown (the tall rail's Menu list opened first).
QAbstractButton* entryOf(POSHomePage* home, const QString& key)
{
    // Gives null for the grid style, which has neither a drawer nor a rail. On the tall rail a
    // closed list is opened by a click, so calling this can redraw the rail and outdate entries
    // fetched before.
    if (auto* drawer = qobject_cast<orvo::HomeDrawerNavigation*>(home->sidebar())) return drawer->entry(key);
    auto* rail = qobject_cast<orvo::HomeNavigationRail*>(home->sidebar());
    if (!rail) return nullptr;
    if (!rail->isCompact() && !home->controller()->isAppsMenuExpanded()) rail->entry(QStringLiteral("apps_menu"))->click();
    return rail->entry(key);
}

// A page chosen on the navigation by Space, Return, Enter or a click starts on
// its first field, in either language; the navigation is kept for Tab to reach.
TEST_F(PosHomePageTest, APageChosenOnTheNavigationStartsOnItsFirstField)
{
    // The two Enter keys are apart because they arrive as different key codes, the one on the
    // keypad with its own modifier.
    enum class How { space, enter, keypadEnter, click };
    struct Case {
        const char* name;
        SidebarStyle style;
        QSize size;
        How how;
        const char* language;
    };
    for (const Case& c : {Case{"tall rail, Space", SidebarStyle::rail, {1280, 900}, How::space, "en"},
                          Case{"tall rail, Return, Arabic", SidebarStyle::rail, {1280, 900}, How::enter, "ar"},
                          Case{"compact rail, keypad Enter", SidebarStyle::rail, {1280, 720}, How::keypadEnter, "en"},
                          Case{"compact rail, click, Arabic", SidebarStyle::rail, {1280, 720}, How::click, "ar"},
                          Case{"drawer, Space", SidebarStyle::drawer, {1280, 720}, How::space, "en"},
                          Case{"drawer, Return", SidebarStyle::drawer, {1280, 720}, How::enter, "en"}}) {
        SCOPED_TRACE(c.name);
        const auto language = speak(QString::fromLatin1(c.language));
        open(c.style, c.size);
        // Chosen twice: a page new to the pane, then the page already on show.
        for (const QString& key : {QStringLiteral("sales"), QStringLiteral("sales")}) {
            QAbstractButton* entry = entryOf(home, key);
            ASSERT_TRUE(entry);
            entry->setFocus(Qt::TabFocusReason);
            // Asks the window for its focus widget and not the application, which works without
            // the window being the active one.
            ASSERT_EQ(window->focusWidget(), entry);
            switch (c.how) {
            case How::space: QTest::keyClick(entry, Qt::Key_Space); break;
            case How::enter: QTest::keyClick(entry, Qt::Key_Return); break;
            case How::keypadEnter: QTest::keyClick(entry, Qt::Key_Enter, Qt::KeypadModifier); break;
            case How::click: QTest::mouseClick(entry, Qt::LeftButton); break;
            }
            EXPECT_EQ(state()->currentPage(), key);
            QWidget* page = home->contentArea()->firstPane()->page();
            ASSERT_TRUE(page);
            auto* field = page->findChild<QLineEdit*>();
            // The focus must have moved from the entry to the page's field by the time the key or
            // click call returns.
            EXPECT_EQ(window->focusWidget(), field) << (window->focusWidget() ? window->focusWidget()->objectName().toStdString() : "nothing");
            // The search's Ctrl+K from there, not the field's delete to the end of the line.
            field->setText(QStringLiteral("kept"));
            // With the cursor at the start, deleting to the end of the line would empty the field.
            // The text still reading "kept" shows that the home page took the keys.
            field->setCursorPosition(0);
            QSignalSpy search(home, &POSHomePage::assistantRequested);
            QTest::keyClick(field, Qt::Key_K, Qt::ControlModifier);
            EXPECT_EQ(search.count(), 1);
            EXPECT_EQ(field->text(), QStringLiteral("kept"));
            // The way back to the navigation: Shift+Tab and Tab reach its entries.
            QStringList stops;
            // Walks 40 stops at most, so a ring that never reaches the navigation ends in a failed
            // expectation and not in an endless loop.
            for (int i = 0; i < 40 && window->focusWidget(); ++i) {
                QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
                stops << window->focusWidget()->objectName();
            }
            EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [](const QString& name) {
                return name.startsWith(QLatin1String("railEntry_")) || name.startsWith(QLatin1String("drawerEntry_"));
            })) << stops.join(QLatin1Char(' ')).toStdString();
        }
        delete window;
        window = nullptr;
    }
}

// From the frame, as after sign-in, Tab reads the navigation, then the
// header along its row (left to right, right to left in Arabic), then the
// page, and only then comes round again.
TEST_F(PosHomePageTest, TabReadsTheNavigationThenTheHeaderAlongItsRowThenThePage)
{
    // Each case gives the regions as letters in the order expected; the grid style has no
    // navigation beside the page, so its order starts at the header.
    struct Case {
        const char* name;
        SidebarStyle style;
        QSize size;
        bool split;  // the header then holds the split's buttons too
        const char* language;
        const char* regions;  // navigation, header, page, in the order Tab reads them
    };
    for (const Case& c : {Case{"tall rail, split", SidebarStyle::rail, {1280, 900}, true, "en", "nhp"},
                          Case{"tall rail, split, Arabic", SidebarStyle::rail, {1280, 900}, true, "ar", "nhp"},
                          Case{"drawer", SidebarStyle::drawer, {1280, 720}, false, "en", "nhp"},
                          Case{"drawer, split, Arabic", SidebarStyle::drawer, {1280, 720}, true, "ar", "nhp"},
                          Case{"grid menu", SidebarStyle::grid, {1280, 720}, false, "en", "hp"},
                          Case{"grid menu, Arabic", SidebarStyle::grid, {1280, 720}, false, "ar", "hp"}}) {
        SCOPED_TRACE(c.name);
        const auto language = speak(QString::fromLatin1(c.language));
        open(c.style, c.size);
        if (c.split) state()->startSplit(Qt::Horizontal, QStringLiteral("sales"));
        QApplication::setActiveWindow(window);
        // The walk asks the application for its focus widget, which is null while no window of it
        // is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
        home->setFocus(Qt::OtherFocusReason);
        QWidget* header = home->contentArea()->headerBar();
        // Sorts a widget into navigation, header or page. The header is tested before the content
        // area that holds it, as otherwise its buttons would count as the page; an unknown widget
        // gives a question mark and fails the comparison.
        const auto region = [&](const QWidget* w) {
            if (home->sidebar() && home->sidebar()->isAncestorOf(w)) return 'n';
            if (header->isAncestorOf(w)) return 'h';
            if (home->contentArea()->isAncestorOf(w)) return 'p';
            return '?';
        };
        QList<QWidget*> stops;
        // Ends at the first stop seen before, which is where the ring closes; 80 is just an upper
        // limit.
        for (int i = 0; i < 80 && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || stops.contains(now)) break;
            stops << now;
        }
        QString regions, names;
        for (const QWidget* stop : stops) {
            // Writes a letter only when the region changes. Two entries, three header buttons and
            // a field give "nhp", while a return to the header after the page would give "nhph".
            if (regions.isEmpty() || regions.back() != QLatin1Char(region(stop))) regions += QLatin1Char(region(stop));
            names += stop->objectName() + QLatin1Char(' ');
        }
        EXPECT_EQ(regions, QString::fromLatin1(c.regions)) << names.toStdString();
        // The centres of the header's stops in the order Tab reached them, in the header's own
        // coordinates.
        QList<int> along;
        for (const QWidget* stop : stops)
            if (region(stop) == 'h') along << stop->mapTo(header, stop->rect().center()).x();
        // With too few stops the order would prove nothing, so at least two are required where the
        // header has several buttons.
        EXPECT_GE(along.size(), c.split || c.style == SidebarStyle::grid ? 2 : 1) << names.toStdString();
        // The same positions sorted by place, turned round for Arabic. If both lists are equal,
        // Tab went along the row without jumping.
        QList<int> read = along;
        std::sort(read.begin(), read.end());
        if (QLatin1String(c.language) == QLatin1String("ar")) std::reverse(read.begin(), read.end());
        EXPECT_EQ(along, read) << names.toStdString();
        delete window;
        window = nullptr;
    }
}

// A sync that re-reads the module switches redraws the navigation: the keys
// stay on the entry they were on (made anew in its place), or on the page's field.
TEST_F(PosHomePageTest, ASyncRedrawOfTheNavigationKeepsTheFocusWhereItWas)
{
    struct Case {
        const char* name;
        SidebarStyle style;
        QSize size;
        const char* focused;  // an entry's key, or empty for the page's field
    };
    for (const Case& c : {Case{"tall rail entry", SidebarStyle::rail, {1280, 900}, "contacts"},
                          Case{"compact rail entry", SidebarStyle::rail, {1280, 720}, "contacts"},
                          Case{"drawer entry", SidebarStyle::drawer, {1280, 720}, "contacts"},
                          Case{"the page's field", SidebarStyle::rail, {1280, 900}, ""}}) {
        SCOPED_TRACE(c.name);
        open(c.style, c.size);
        QAbstractButton* sales = entryOf(home, QStringLiteral("sales"));
        ASSERT_TRUE(sales);
        // Opens the sales page first, because its field is needed for the last case and the redraw
        // should meet a page that was chosen.
        sales->click();
        QWidget* target = home->contentArea()->firstPane()->page()->findChild<QLineEdit*>();
        const QString key = QString::fromLatin1(c.focused);
        // Fetched after the click, which has replaced the entries; the page's field stays the
        // target when no key is given.
        if (!key.isEmpty()) target = entryOf(home, key);
        ASSERT_TRUE(target);
        target->setFocus(Qt::TabFocusReason);
        // The name is copied because the entry itself may be deleted by the redraw; its successor
        // is recognised by the same name.
        const QString name = target->objectName();
        // Used for the field alone: the page is not rebuilt, so there the very same widget has to
        // keep the focus.
        QPointer<QWidget> before = target;
        // What a finished sync of the switches does.
        state()->refreshFeatureStates();
        // Lets deferred deletions and posted focus changes happen, so that what is read next is
        // the lasting state.
        QCoreApplication::processEvents();
        QWidget* now = window->focusWidget();
        ASSERT_TRUE(now) << "the focus fell to nothing";
        EXPECT_EQ(now->objectName(), name);
        EXPECT_TRUE(now->isVisible());
        if (key.isEmpty()) EXPECT_EQ(now, before.data());
        // Tab walks on from there, not from the window's start.
        QTest::keyClick(now, Qt::Key_Tab);
        // The focus has to be a working one: a widget outside the Tab order, or one being deleted,
        // would not pass it on.
        EXPECT_NE(window->focusWidget(), now);
        delete window;
        window = nullptr;
    }
}

}  // namespace
