// The people-management shell offscreen: what the header offers per tab, the
// messages of controls that have nothing behind them yet, the values handed
// to the same page object, and which changes give a fresh page.
#include "app/features/hr/pages/hr_category_card.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/features/hr/pages/hr_placeholder_page.h"
#include "app/features/hr/pages/hr_tab_registry.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/language_change.h"
#include "tests/support/drawn_order.h"
#include "tests/support/screenshot.h"
#include "tests/support/signed_in_people_context.h"
#include "tests/support/stand_in_contact_screens.h"

#include <QCursor>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class HrShell : public ::testing::Test {
protected:
    HrShell()
    {
        page.resize(1100, 600);
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    template <class W>
    W* child(const char* name) { return page.findChild<W*>(QLatin1String(name)); }
    bool shown(const char* name) { return child<QWidget>(name)->isVisibleTo(&page); }
    // The messages shown while `act` runs.
    QStringList messagesOf(const std::function<void()>& act)
    {
        QSignalSpy spy(&page, &HrMainPage::messageShown);
        act();
        QStringList texts;
        for (const auto& args : spy) texts << args.at(0).toString();
        return texts;
    }
    // (category, tab) of a tab by its English label.
    static std::pair<int, int> find(const QString& label)
    {
        const auto& categories = hrTabCategories();
        for (int c = 0; c < int(categories.size()); ++c)
            for (int t = 0; t < int(categories[c].items.size()); ++t)
                if (categories[c].items[t].label.english == label) return {c, t};
        return {-1, -1};
    }
    void open(const QString& label)
    {
        const auto [c, t] = find(label);
        page.onItemSelected(c, t);
    }

    HrMainPage page{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
};

TEST_F(HrShell, RegistryHasSevenCategoriesAndTwentyEightTabs)
{
    const auto& categories = hrTabCategories();
    ASSERT_EQ(categories.size(), 7u);
    std::size_t tabs = 0;
    int withOptions = 0;
    for (const auto& category : categories) {
        tabs += category.items.size();
        for (const auto& item : category.items) {
            if (item.filterOptions.empty()) {
                EXPECT_FALSE(item.defaultFilter) << item.label.english.toStdString();
                continue;
            }
            ++withOptions;
            EXPECT_EQ(item.filterOptions.front().value, QStringLiteral("all"));
            EXPECT_EQ(item.defaultFilter, QStringLiteral("all"));
        }
    }
    EXPECT_EQ(tabs, 28u);
    EXPECT_EQ(withOptions, 11);
}

TEST_F(HrShell, OpensOnDashboardWithOnlyAddEmployee)
{
    test::grabToPng(&page, QStringLiteral("hr_shell_dashboard"));
    EXPECT_EQ(page.title(), QStringLiteral("Dashboard"));
    EXPECT_EQ(page.pageKey(), QStringLiteral("page_0_0_0"));
    EXPECT_TRUE(shown("hrAddButton"));
    EXPECT_EQ(child<QPushButton>("hrAddButton")->text(), QStringLiteral("Add Employee"));
    for (const char* name : {"hrSearchToggle", "hrSearchField", "hrFilter", "hrExport", "hrListView", "hrOrgChart",
                             "hrBack"})
        EXPECT_FALSE(shown(name)) << name;
}

TEST_F(HrShell, TheAddButtonIsAPillWithItsTabsIcon)
{
    const struct {
        const char* tab;
        char16_t icon;
    } cases[] = {{"Dashboard", kHrPersonAddIcon},   {"Employees", kHrPersonAddIcon}, {"Departments", kHrBuildingAddIcon},
                 {"Documents", kHrUploadIcon},      {"Jobs", kHrPlusIcon},           {"Offers", kHrPlusIcon}};
    auto* add = child<QPushButton>("hrAddButton");
    for (const auto& c : cases) {
        open(QString::fromLatin1(c.tab));
        EXPECT_EQ(add->property("actionIcon").toInt(), int(c.icon)) << c.tab;
        EXPECT_FALSE(add->icon().isNull()) << c.tab;
    }
    // A style-sheet radius above half the height is drawn square: the pill needs exactly half.
    const QRegularExpressionMatch radius =
        QRegularExpression(QStringLiteral("border-radius:\\s*(\\d+)px")).match(add->styleSheet());
    ASSERT_TRUE(radius.hasMatch());
    EXPECT_EQ(radius.captured(1).toInt() * 2, add->height());
}

TEST_F(HrShell, HeaderControlsDrawTheirOwnGlyphs)
{
    open(QStringLiteral("Employees"));
    const struct {
        const char* name;
        char16_t glyph;
    } cases[] = {{"hrBack", 0xe5c4}, {"hrSearchToggle", 0xe8b6}, {"hrFilter", 0xe152}, {"hrExport", 0xe2c4}};
    for (const auto& c : cases) {
        auto* button = child<QToolButton>(c.name);
        EXPECT_EQ(button->property("glyph").toInt(), int(c.glyph)) << c.name;
        EXPECT_FALSE(button->icon().isNull()) << c.name;
    }
    // Open, the toggle shows a close sign; closed again, the magnifier.
    auto* toggle = child<QToolButton>("hrSearchToggle");
    toggle->click();
    EXPECT_EQ(toggle->property("glyph").toInt(), 0xe5cd);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Close search"));
    toggle->click();
    EXPECT_EQ(toggle->property("glyph").toInt(), 0xe8b6);
}

TEST_F(HrShell, EmployeesFilterAndExportAreComingSoon)
{
    open(QStringLiteral("Employees"));
    for (const char* name : {"hrSearchToggle", "hrFilter", "hrExport", "hrAddButton"}) EXPECT_TRUE(shown(name)) << name;
    EXPECT_EQ(messagesOf([&] { child<QToolButton>("hrFilter")->click(); }), QStringList{"Filter coming soon"});
    EXPECT_EQ(messagesOf([&] { child<QToolButton>("hrExport")->click(); }), QStringList{"Export coming soon"});
}

TEST_F(HrShell, TypingHandsEachTextToTheSamePage)
{
    open(QStringLiteral("Jobs"));
    child<QToolButton>("hrSearchToggle")->click();
    auto* field = child<QLineEdit>("hrSearchField");
    ASSERT_TRUE(field->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search jobs..."));
    EXPECT_EQ(field->actions().size(), 1) << "the search icon inside the field";
    QPointer<HrTabPage> first = page.currentPage();
    QStringList seen;
    for (const char* text : {"a", "ab"}) {
        QTest::keyClick(field, text[std::strlen(text) - 1]);
        ASSERT_EQ(page.currentPage(), first.data());
        seen << first->values().searchQuery;
    }
    EXPECT_EQ(seen, (QStringList{"a", "ab"}));
    child<QToolButton>("hrSearchToggle")->click();
    EXPECT_EQ(first->values().searchQuery, QString());
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(HrShell, OffersFilterStartsAtAllAndResetsOnAnotherTab)
{
    open(QStringLiteral("Offers"));
    auto* filter = child<QToolButton>("hrFilter");
    EXPECT_EQ(page.currentPage()->values().filterValue, QStringLiteral("all"));
    EXPECT_FALSE(filter->property("highlighted").toBool());
    QPointer<HrTabPage> same = page.currentPage();
    page.setFilterValue(QStringLiteral("accepted"));
    EXPECT_EQ(page.currentPage(), same.data());
    EXPECT_EQ(same->values().filterValue, QStringLiteral("accepted"));
    EXPECT_TRUE(filter->property("highlighted").toBool());
    open(QStringLiteral("Jobs"));
    EXPECT_FALSE(page.currentPage()->values().filterValue) << "a tab without options gets no filter";
    open(QStringLiteral("Offers"));
    EXPECT_EQ(page.currentPage()->values().filterValue, QStringLiteral("all"));
    EXPECT_FALSE(filter->property("highlighted").toBool());
}

// The category cards: icon and name, and on the current category's card only
// "• " and the open tab's name after it; a card's list marks the open tab only
// in its own category, and opening it changes no tab until a pick.
TEST_F(HrShell, CategoryCardsShowTheirFaceAndOpenTheirListWithoutChangingTheTab)
{
    const auto& categories = hrTabCategories();
    auto* core = child<HrCategoryCard>("hrCategory_0");
    auto* time = child<HrCategoryCard>("hrCategory_1");
    ASSERT_TRUE(core && time);
    EXPECT_TRUE(core->isCurrent());
    EXPECT_EQ(core->description(), QStringLiteral("Dashboard"));
    EXPECT_EQ(core->text(), core->label() + QStringLiteral(" \u2022 Dashboard"));
    EXPECT_TRUE(core->menu()->actions().at(0)->isChecked());
    EXPECT_FALSE(time->isCurrent());
    EXPECT_TRUE(time->description().isEmpty()) << "another card shows only its name";
    EXPECT_EQ(time->text(), time->label());
    // What is painted: the current card's face holds more ink than its name
    // alone, the others nothing beyond it (compared with a card of no tab).
    const auto inkOf = [](HrCategoryCard& card) {
        const QImage image = card.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        return n;
    };
    HrCategoryCard named;
    named.setCategory(core->label(), 0, core->accent(), 3, QStringLiteral("Dashboard, Employees"));
    named.resize(core->size());
    named.setCurrent(true);
    const int nameOnly = inkOf(named);
    named.setCurrent(true, QStringLiteral("Dashboard"));
    EXPECT_GT(inkOf(named), nameOnly + 40) << "no tab name drawn after the current card's name";
    named.setCurrent(false);
    EXPECT_LE(inkOf(named), nameOnly + 5) << "a card that is not current draws only its name";
    EXPECT_GE(time->width(), time->sizeHint().width()) << "the face is not squeezed";
    for (QAction* action : time->menu()->actions()) EXPECT_FALSE(action->isChecked());
    test::grabToPng(&page, QStringLiteral("hr_shell_category_cards"));

    const QString before = page.pageKey();
    bool sawOpen = false;
    QString keyWhileOpen;
    // The list is a popup that runs until it closes: look at it from inside.
    QTimer::singleShot(0, time, [&] {
        sawOpen = time->isListOpen() && time->menu()->isVisible();
        keyWhileOpen = page.pageKey();
        time->menu()->actions().at(1)->trigger();
        time->menu()->close();
    });
    time->showMenu();
    EXPECT_TRUE(sawOpen);
    EXPECT_EQ(keyWhileOpen, before) << "opening the list alone changes no tab";
    EXPECT_FALSE(time->isListOpen());
    EXPECT_EQ(page.pageKey(), QStringLiteral("page_1_1_0"));
    EXPECT_TRUE(time->isCurrent());
    EXPECT_EQ(time->description(), categories[1].items[1].label.english);
    EXPECT_FALSE(core->isCurrent());
    EXPECT_TRUE(time->menu()->actions().at(1)->isChecked());
}

// On a right-to-left program the current card's tab name follows its
// category name at once (to its left), not at the far end of the card.
TEST(HrCategoryCardFace, TheTabNameFollowsTheNameRightToLeft)
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const auto restore = qScopeGuard([] { QGuiApplication::setLayoutDirection(Qt::LeftToRight); });
    HrCategoryCard card;
    card.setCategory(QStringLiteral("Core"), 0, QColor(0x8B5CF6), 3, QStringLiteral("Dashboard"));
    card.resize(420, card.sizeHint().height());
    card.setCurrent(true, QStringLiteral("Tab"));
    const QImage image = card.grab().toImage();
    // Ink of text in the columns between the arrow's end and the card's middle.
    int stray = 0;
    for (int y = 8; y < image.height() - 8; ++y)
        for (int x = 48; x < image.width() / 2; ++x) stray += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    EXPECT_EQ(stray, 0) << "the tab name is drawn away from the category name";
}

// A card's list: one row per tab, as wide as the Part's list, the pick made
// with a press on a row (the list gone before the shell hears of it, the
// current tab picked again reported like any other), and the arrow turning
// up while the list is open and back when it closes.
TEST_F(HrShell, ACardsListPicksByItsRowsAndTheArrowTurnsWhileItIsOpen)
{
    const auto& categories = hrTabCategories();
    auto* talent = child<HrCategoryCard>("hrCategory_4");
    ASSERT_TRUE(talent);
    QMenu* list = talent->menu();
    ASSERT_EQ(list->actions().size(), qsizetype(categories[4].items.size()));
    EXPECT_EQ(talent->arrowTurn(), 0);

    struct Pick {
        int tab;
        const char* key;
    };
    const std::vector<Pick> picks{{2, "page_4_2_0"}, {2, "page_4_2_0"}};  // the second picks the open tab again
    for (const Pick& pick : picks) {
        bool turned = false, rowsShown = false, openWhenTold = true;
        int widthShown = 0;
        QMetaObject::Connection told = QObject::connect(list->actions().at(pick.tab), &QAction::triggered, &page,
                                               [&] { openWhenTold = talent->isListOpen() || list->isVisible(); });
        QTimer::singleShot(0, talent, [&] {
            turned = QTest::qWaitFor([&] { return talent->arrowTurn() == 1.0; }, 5000);
            widthShown = list->width();
            auto* row = qobject_cast<QWidgetAction*>(list->actions().at(pick.tab))->defaultWidget();
            rowsShown = row && row->isVisible();
            if (row) QTest::mouseClick(row, Qt::LeftButton);
            if (list->isVisible()) list->close();
        });
        talent->showMenu();
        QObject::disconnect(told);
        EXPECT_TRUE(turned) << pick.tab;
        EXPECT_TRUE(rowsShown) << pick.tab;
        EXPECT_EQ(widthShown, 200);
        EXPECT_FALSE(openWhenTold) << "the list closes before the shell is told";
        EXPECT_EQ(page.pageKey(), QString::fromLatin1(pick.key));
        EXPECT_TRUE(list->actions().at(pick.tab)->isChecked());
        EXPECT_TRUE(QTest::qWaitFor([&] { return talent->arrowTurn() == 0.0; }, 5000));
    }
}

// The card's face eases into its active look when its category becomes the
// current one and back out when another takes over, rather than jumping.
TEST_F(HrShell, ACardsFaceEasesIntoAndOutOfItsActiveLook)
{
    HrCategoryCard card;
    card.setCategory(QStringLiteral("Talent"), u'\ue7ef', QColor(0x6a1b9a), 4, QStringLiteral("Skills, Goals"));
    card.resize(card.sizeHint());
    card.show();
    ASSERT_EQ(card.activeLook(), 0.0);
    card.setCurrent(true, QStringLiteral("Skills"));
    EXPECT_LT(card.activeLook(), 1.0) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.activeLook() == 1.0; }, 5000));
    card.setCurrent(false);
    EXPECT_GT(card.activeLook(), 0.0) << "not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.activeLook() == 0.0; }, 5000));
}

// A card whose list was opened under the pointer and closed with the
// pointer elsewhere (a pick lower down, on another card) does not stay in its
// hovered look: the list took the pointer while it was open.
TEST_F(HrShell, ACardLeftWhileItsListWasOpenDropsItsHoveredLook)
{
    auto* time = child<HrCategoryCard>("hrCategory_1");
    ASSERT_TRUE(time);
    // The pointer ends beside the card; the card heard it come in (the press
    // that opened the list) but, the list holding the pointer, never heard it go.
    QCursor::setPos(time->mapToGlobal(QPoint(time->width() + 400, time->height() + 300)));
    QEnterEvent enter(QPointF(time->rect().center()), QPointF(time->rect().center()),
                      QPointF(time->mapToGlobal(time->rect().center())));
    QCoreApplication::sendEvent(time, &enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return time->hoverLook() == 1.0; }, 5000));
    QTimer::singleShot(0, time, [&] {
        time->menu()->actions().at(1)->trigger();
        time->menu()->close();
    });
    time->showMenu();
    EXPECT_TRUE(QTest::qWaitFor([&] { return time->hoverLook() == 0.0; }, 5000)) << "still drawn hovered";
}

// A row draws its tab's name right beside the icon in either direction.
TEST_F(HrShell, AListRowDrawsItsNameInBothDirections)
{
    QMenu* list = child<HrCategoryCard>("hrCategory_0")->menu();
    QWidget* row = qobject_cast<QWidgetAction*>(list->actions().at(1))->defaultWidget();
    ASSERT_TRUE(row);
    const QColor ink = row->palette().color(QPalette::Text);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        row->setLayoutDirection(direction);
        const QImage image = row->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The name starts right after the 48 pixels of bar and icon at the start.
        const QRect textSide = direction == Qt::LeftToRight ? QRect(48, 0, 60, row->height())
                                                            : QRect(row->width() - 48 - 60, 0, 60, row->height());
        int inked = 0;
        for (int y = int(textSide.top() * ratio); y < int(textSide.bottom() * ratio); ++y)
            for (int x = int(textSide.left() * ratio); x < int(textSide.right() * ratio); ++x)
                if (qAbs(image.pixelColor(x, y).lightness() - ink.lightness()) < 40) ++inked;
        EXPECT_GT(inked, 20) << (direction == Qt::LeftToRight ? "left to right" : "right to left");
    }
    row->setLayoutDirection(Qt::LeftToRight);
}

// "Org chart" pressed while chosen is told again and stays chosen.
TEST_F(HrShell, TheChosenViewButtonStaysChosenWhenPressedAgain)
{
    open(QStringLiteral("Departments"));
    auto* org = child<QToolButton>("hrOrgChart");
    auto* list = child<QToolButton>("hrListView");
    QPointer<HrTabPage> before = page.currentPage();
    for (int press = 0; press < 2; ++press) {
        org->click();
        EXPECT_TRUE(org->isChecked()) << press;
        EXPECT_FALSE(list->isChecked()) << press;
        EXPECT_TRUE(page.currentPage()->values().showOrgChart) << press;
        EXPECT_EQ(page.currentPage(), before.data()) << press;
    }
    // The chosen one draws in the highlight colour, the other does not.
    const QImage chosen = org->icon().pixmap(20).toImage(), other = list->icon().pixmap(20).toImage();
    auto inkOf = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255) return image.pixelColor(x, y).rgb();
        return QRgb(0);
    };
    EXPECT_EQ(inkOf(chosen), QColor(0x3B, 0x82, 0xF6).rgb());
    EXPECT_NE(inkOf(other), QColor(0x3B, 0x82, 0xF6).rgb());
}

TEST_F(HrShell, ActionsWithoutADialogSayComingSoon)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Goals", "Action \"add_goal\" coming soon"},
        {"Documents", "Action \"upload_document\" coming soon"},
        {"Benefits", "Add Benefit coming soon"},
    };
    for (const auto& [tab, message] : cases) {
        open(QString::fromLatin1(tab));
        EXPECT_EQ(messagesOf([&] { child<QPushButton>("hrAddButton")->click(); }), QStringList{message}) << tab;
    }
    // On an Arabic program the notice names the pressed button in Arabic, not the action's code.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    const auto english = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    open(QStringLiteral("Goals"));
    EXPECT_EQ(messagesOf([&] { child<QPushButton>("hrAddButton")->click(); }),
              QStringList{QStringLiteral("إضافة هدف قريباً")});
    open(QStringLiteral("Employees"));
    EXPECT_EQ(messagesOf([&] { child<QToolButton>("hrExport")->click(); }), QStringList{QStringLiteral("التصدير قريباً")});
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    open(QStringLiteral("Documents"));
    auto* placeholder = qobject_cast<HrPlaceholderPage*>(page.currentPage());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Documents (Phase 2)"));
    // A name in its place is shown as typed, not read as markup.
    HrPlaceholderPage named(QStringLiteral("<b>Omar</b> Khalil"));
    EXPECT_EQ(named.findChild<QLabel*>()->textFormat(), Qt::PlainText);
}

TEST_F(HrShell, ASaveRenewsThePageACancelKeepsIt)
{
    bool saves = false;
    page.setAddDialog(QStringLiteral("add_department"), [&saves](QWidget*) { return saves; });
    open(QStringLiteral("Departments"));
    EXPECT_TRUE(shown("hrListView"));
    EXPECT_FALSE(shown("hrSearchToggle"));
    QPointer<HrTabPage> before = page.currentPage();
    child<QToolButton>("hrOrgChart")->click();
    EXPECT_EQ(page.currentPage(), before.data());
    EXPECT_TRUE(before->values().showOrgChart);

    child<QPushButton>("hrAddButton")->click();
    EXPECT_EQ(page.currentPage(), before.data());
    EXPECT_EQ(page.refreshCounter(), 0);
    saves = true;
    child<QPushButton>("hrAddButton")->click();
    EXPECT_EQ(page.refreshCounter(), 1);
    EXPECT_NE(page.currentPage(), before.data());
    EXPECT_TRUE(page.currentPage()->values().showOrgChart) << "a refresh keeps the view mode";
    emit page.currentPage()->refreshRequested();
    EXPECT_EQ(page.refreshCounter(), 2);
    open(QStringLiteral("Departments"));
    EXPECT_FALSE(page.currentPage()->values().showOrgChart);
}

TEST_F(HrShell, AnEmployeeReplacesTheTabUntilBack)
{
    open(QStringLiteral("Employees"));
    Employee sam;
    sam.id = QStringLiteral("e-1");
    sam.firstName = QStringLiteral("Samuel");
    sam.lastName = QStringLiteral("Lee");
    emit page.currentPage()->viewEmployeeRequested(sam);
    EXPECT_EQ(page.title(), QStringLiteral("Samuel Lee"));
    EXPECT_TRUE(shown("hrBack"));
    EXPECT_FALSE(shown("hrSearchToggle"));
    EXPECT_EQ(page.pageKey(), QStringLiteral("page_0_1_0_emp_e-1"));
    child<QToolButton>("hrBack")->click();
    EXPECT_EQ(page.title(), QStringLiteral("Employees"));
    // A name with tags in it is its title as typed, not markup.
    sam.firstName = QStringLiteral("<b>Sam</b>");
    page.onViewEmployee(sam);
    EXPECT_EQ(page.title(), QStringLiteral("<b>Sam</b> Lee"));
    EXPECT_EQ(child<QLabel>("hrTitle")->textFormat(), Qt::PlainText);
    child<QToolButton>("hrBack")->click();
    EXPECT_EQ(page.pageKey(), QStringLiteral("page_0_1_0"));
}

// A very long name is the title elided, whole in its tooltip: the title grew
// to the name, and the page would not fit a small window.
TEST_F(HrShell, AVeryLongNameIsElidedInTheTitle)
{
    Employee long_;
    long_.id = QStringLiteral("e-2");
    long_.firstName = QStringLiteral("Maximiliana Alexandrovna Theodora Evangelina");
    long_.lastName = QStringLiteral("Konstantinopoulou-Papadimitriou de la Fuente y Montenegro-Villanueva");
    page.resize(1024, 600);
    page.onViewEmployee(long_);
    EXPECT_LE(page.minimumSizeHint().width(), 1024);
    auto* title = child<QLabel>("hrTitle");
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width()) << "cut, not elided";
    EXPECT_EQ(title->toolTip(), long_.fullName());
    EXPECT_EQ(page.title(), long_.fullName());
}

TEST_F(HrShell, ArabicLabelsExceptCareerPaths)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    const auto& l = AppLocalizations::of();
    const auto [c, t] = find(QStringLiteral("Career Paths"));
    const auto& careerPaths = hrTabCategories()[c].items[t];
    EXPECT_EQ(careerPaths.label.in(l), QStringLiteral("Career Paths"));
    EXPECT_EQ(careerPaths.getActionLabel(l), QStringLiteral("Add Career Path"));
    EXPECT_EQ(hrTabCategories()[0].items[0].label.in(l), QString::fromUtf8("لوحة التحكم"));
    HrMainPage arabic{&test::signedInPeopleContext, {&test::standInContactDetails, &test::standInNewContact}};
    arabic.resize(1100, 600);
    arabic.setLayoutDirection(Qt::RightToLeft);
    arabic.show();
    test::grabToPng(&arabic, QStringLiteral("hr_shell_arabic"));
    // The back arrow points rightwards, the way back on a right-to-left page.
    Employee sam;
    sam.id = QStringLiteral("e-1");
    arabic.onViewEmployee(sam);
    EXPECT_EQ(arabic.findChild<QToolButton*>("hrBack")->property("glyph").toInt(), 0xe5c8);
    // A Latin name in the Arabic title reads as typed, its "<" at the left
    // ("b>Omar</b> Khalil>" before).
    sam.firstName = QStringLiteral("<b>Omar</b>");
    sam.lastName = QStringLiteral("Khalil");
    arabic.onViewEmployee(sam);
    const QString shown = arabic.title();
    const std::vector<qreal> left = test::leftEdgesRightToLeft(shown);
    EXPECT_LT(left[size_t(shown.indexOf(u'<'))], left[size_t(shown.indexOf(u'K'))]) << shown.toStdString();
    EXPECT_LT(left[size_t(shown.indexOf(u'K'))], left[size_t(shown.lastIndexOf(u'l'))]);
    page.onViewEmployee(sam);
    EXPECT_EQ(child<QToolButton>("hrBack")->property("glyph").toInt(), 0xe5c4);
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// An open shell follows a change of language at once: its title and the page
// it shows are made anew in the new language, not when the user comes back.
TEST_F(HrShell, AnOpenShellFollowsTheLanguageAtOnce)
{
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    open(QStringLiteral("Leave"));
    const QPointer<HrTabPage> before = page.currentPage();
    ASSERT_TRUE(before);
    EXPECT_EQ(page.title(), QStringLiteral("Leave"));
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    announceLanguageChange();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.currentPage() && page.currentPage() != before.data(); }));
    EXPECT_EQ(page.title(), QString::fromUtf8("الإجازات"));
    // The header's glyph buttons name themselves in the new language too.
    const std::vector<std::pair<const char*, const char*>> tips{
        {"hrBack", "العودة إلى الموظفين"}, {"hrSearchToggle", "بحث"},       {"hrFilter", "تصفية"},
        {"hrExport", "تصدير"},            {"hrListView", "عرض القائمة"}, {"hrOrgChart", "الهيكل التنظيمي"},
    };
    for (const auto& [name, tip] : tips) EXPECT_EQ(child<QToolButton>(name)->toolTip(), QString::fromUtf8(tip)) << name;
}

}  // namespace
