// The till's scheduled orders panel built offscreen beside a stand-in
// sidebar: the badge's count, opening (a load asked for, ten cards, more on
// scrolling), the slide's length, the cards' clock, date, customer and
// amounts, closing and widening remembered as the panel says, the card's
// actions. Grabs the panel in English and Arabic when ORVO_SCREENSHOTS names
// a folder.
#include "app/core/user_session.h"
#include "app/features/pos/widgets/scheduled_order_card.h"
#include "app/features/pos/widgets/scheduled_orders_panel.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/services/money/currency_service.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Makes an order whose lines come to 10.00 whatever `total` says: two teas at 2.50 less 10% are
// 4.50, and one cake is 5.50. The amount checks below build on these two figures. Without a
// customer name the order's customer stays unset, which is the walk-in case.
OrderEvent panelOrder(int id, const QDateTime& at, double total, const char* customer = nullptr)
{
    OrderEvent o;
    o.id = QString::number(id);
    o.title = QStringLiteral("POS Order #%1").arg(id);
    o.dateTime = at;
    o.total = total;
    if (customer) {
        Contact c;
        c.id = QStringLiteral("c%1").arg(id);
        c.name = QString::fromUtf8(customer);
        o.customer = c;
    }
    Product tea;
    tea.name = QStringLiteral("Mint tea");
    tea.price = 2.5;
    auto line = CartItem::make(tea, 2);
    line->discountPercent = 10;
    o.items = {line, CartItem::make(Product{.name = QStringLiteral("Cake"), .price = 5.5}, 1)};
    return o;
}

// A content area with a sidebar at its start edge and the panel beside it.
struct PanelHost {
    // Parent of the sidebar and the panel, which it deletes with itself; the raw pointers below
    // only refer to them. It must stay declared first, since both are constructed with its
    // address.
    QWidget content;
    QWidget* sidebar = new QWidget(&content);
    ScheduledOrdersPanel* panel = new ScheduledOrdersPanel(&content);
    // Kept between calls, so callbacks and tax settings put in here are sent again with every
    // `setOrders`.
    ScheduledPanelInputs in;
    int loads = 0;
    QStringList actions;

    explicit PanelHost(bool rtl = false, int height = 720)
    {
        content.resize(1100, height);
        content.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        sidebar->setObjectName(QStringLiteral("standInSidebar"));
        sidebar->setAttribute(Qt::WA_StyledBackground, true);
        sidebar->setStyleSheet(QStringLiteral("#standInSidebar { background: white; border: 1px solid #ddd; }"));
        // In a right-to-left layout the start edge is on the right, so the sidebar begins at 1100
        // - 330 = 770.
        sidebar->setGeometry(rtl ? 1100 - 330 : 0, 0, 330, height);
        in.onLoad = [this] { ++loads; };
        in.onComplete = [this](const OrderEvent& o) { actions << QStringLiteral("complete ") + o.id; };
        in.onCancel = [this](const OrderEvent& o) { actions << QStringLiteral("cancel ") + o.id; };
        // The host positions the panel, so it has to do so again whenever the panel reports a new
        // layout, for instance after widening. The panel is also the connection's context, which
        // ends the connection with it.
        QObject::connect(panel, &ScheduledOrdersPanel::layoutChanged, panel, [this] { place(); });
        place();
    }
    void place() { panel->place(sidebar->geometry(), content.layoutDirection() == Qt::RightToLeft, true); }
    // Groups the orders relative to `now` and hands the panel the whole of `in`. Changes made to
    // `in` reach the panel only through this call.
    void setOrders(std::vector<OrderEvent> orders, const QDateTime& now = QDateTime::currentDateTime())
    {
        in.orders = ScheduledOrdersGrouped::group(orders, now);
        panel->setInputs(in);
    }
    // Looks the cards up afresh on each call. Expanding a card rebuilds it, so pointers from an
    // earlier call should not be used after that.
    [[nodiscard]] QList<ScheduledOrderCard*> cards() const
    {
        return panel->findChildren<ScheduledOrderCard*>();
    }
    // Toggles, so it opens only a closed panel and would close an open one. The slide is then run
    // to its end and pending events are delivered, which lets tests check the final state at once.
    void open()
    {
        panel->toggle();
        panel->finishAnimations();
        QApplication::processEvents();
    }
};

// Orders one minute apart from 00:01 today, with ids rising in time order from 1. Order 1 is
// therefore the earliest, and the 12 used at most here end at 00:12, well inside the day.
std::vector<OrderEvent> ordersToday(int n)
{
    std::vector<OrderEvent> orders;
    const QDateTime base(QDate::currentDate(), QTime(0, 1));
    for (int i = 0; i < n; ++i) orders.push_back(panelOrder(i + 1, base.addSecs(60 * i), 10.0));
    return orders;
}

// The panel's open and widened state is remembered outside any one panel, so it is cleared on both
// sides of each test. Otherwise a test that leaves a panel open would make the next test's panel
// start open.
class ScheduledPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::applyTheme();
        UserSession::begin(QStringLiteral("cashier"));
        ScheduledOrdersPanel::resetRememberedForTesting();
    }
    void TearDown() override
    {
        ScheduledOrdersPanel::resetRememberedForTesting();
        UserSession::end();
        // The two locale holders and the application's layout direction are set separately, so
        // each one has to be put back.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TEST_F(ScheduledPanelTest, TheBadgeCountsPendingOrdersAndIsAbsentWithoutAny)
{
    // The cap starts above 99: 99 is still written out, and 100 is the first count shown as "99+".
    EXPECT_EQ(ScheduledOrdersPanel::badgeText(99), QStringLiteral("99"));
    EXPECT_EQ(ScheduledOrdersPanel::badgeText(100), QStringLiteral("99+"));
    PanelHost host;
    // `isVisible` is true only when all parents are shown too, so the content is shown before the
    // badge is checked.
    host.content.show();
    host.setOrders({});
    EXPECT_FALSE(host.panel->badge()->isVisible());
    host.setOrders(ordersToday(3));
    EXPECT_TRUE(host.panel->badge()->isVisible());
    EXPECT_EQ(host.panel->badge()->text(), QStringLiteral("3"));
    // Over the sidebar's inner edge, 12 pixels from the top.
    EXPECT_EQ(host.panel->badge()->geometry().topLeft(), QPoint(330 - 12, 12));
    host.open();
    EXPECT_FALSE(host.panel->badge()->isVisible()) << "it gives way to the open panel";
}

TEST_F(ScheduledPanelTest, OpeningLoadsShowsTenCardsAndScrollingBuildsTheRest)
{
    // A height of 400 is low enough for ten cards to overflow, which gives the scroll bar the
    // range this test needs.
    PanelHost host(false, 400);
    host.content.show();
    host.setOrders({});
    // The slide lasts longer the more orders there are: 550 for none, 650 for three and 1000 for
    // twelve. It is read while the panel is still closed, so new inputs alone must update it.
    EXPECT_EQ(host.panel->slideDuration(), 550);
    host.setOrders(ordersToday(3));
    EXPECT_EQ(host.panel->slideDuration(), 650);
    host.setOrders(ordersToday(12));
    EXPECT_EQ(host.panel->slideDuration(), 1000);
    // Receiving orders must not open the panel; only the toggle does.
    EXPECT_FALSE(host.panel->isVisible());

    host.open();
    EXPECT_EQ(host.loads, 1);
    EXPECT_TRUE(host.panel->isOpen());
    EXPECT_TRUE(host.panel->isVisible());
    // With the slide finished, the pane is out by its full narrow width and its left edge meets
    // the sidebar's right edge at 330.
    EXPECT_EQ(host.panel->paneOffset(), ScheduledOrdersPanel::kNarrowWidth);
    EXPECT_EQ(host.panel->geometry().left(), 330);
    // Only the first ten of the twelve orders get a card on opening; the other two are built once
    // the list is scrolled to its end.
    EXPECT_EQ(host.cards().size(), 10);
    QScrollBar* bar = host.panel->scrollArea()->verticalScrollBar();
    // The scroll range appears only after the new cards are laid out. Scrolling before that would
    // set the bar from 0 to 0 and trigger nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 30000));
    bar->setValue(bar->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.cards().size() == 12; }, 30000));
}

TEST_F(ScheduledPanelTest, CardsShowTheClockDateCustomerAndAmount)
{
    // The edges of the twelve-hour clock: the hour after midnight is 12 AM, the hour after noon is
    // 12 PM, and 13:00 becomes 1:00 without a leading zero, while minutes keep theirs.
    const std::vector<std::tuple<QTime, const char*, const char*>> clocks = {
        {QTime(0, 30), "12:30", "AM"}, {QTime(12, 5), "12:05", "PM"}, {QTime(13, 0), "1:00", "PM"},
        {QTime(9, 5), "9:05", "AM"}};
    for (const auto& [time, clock, half] : clocks) {
        EXPECT_EQ(ScheduledOrderCard::clockText(time), QString::fromLatin1(clock));
        EXPECT_EQ(ScheduledOrderCard::meridiem(time), QString::fromLatin1(half));
    }
    const QDate today = QDate::currentDate();
    // A day in the previous year is overdue whenever the test runs. Day 5 and month 3 differ, so
    // the expected "5/3" also pins that the day is written first.
    const QDate overdueDay(today.year() - 1, 3, 5);
    // The overdue order is passed in second but expected last: today's group comes before it.
    // Orders 1 and 3 share the same time and are expected in the order given, so the entries are
    // orders 1, 3 and 2.
    const ScheduledOrdersGrouped grouped = ScheduledOrdersGrouped::group(
        {panelOrder(1, QDateTime(today, QTime(23, 59)), 10.0, "Sara"),
         panelOrder(2, QDateTime(overdueDay, QTime(9, 0)), 10.0, "Sara"),
         panelOrder(3, QDateTime(today, QTime(23, 59)), 10.0)});
    const auto entries = grouped.ordersWithGroupInfo();
    ASSERT_EQ(entries.size(), 3u);
    // Only the overdue entry carries a date after the name; for today's entries the title is the
    // name alone, or the walk-in text when there is no customer.
    EXPECT_EQ(ScheduledOrderCard(entries[0], {}).titleText(), QStringLiteral("Sara"));
    EXPECT_EQ(ScheduledOrderCard(entries[1], {}).titleText(), QStringLiteral("Walk-in Customer"));
    EXPECT_EQ(ScheduledOrderCard(entries[2], {}).titleText(), QStringLiteral("Sara 5/3"));
    {
        // A long name on a narrow card gives way to the date, which stays whole.
        const ScheduledOrdersGrouped longName = ScheduledOrdersGrouped::group(
            {panelOrder(4, QDateTime(overdueDay, QTime(9, 0)), 10.0, "Alexandria Konstantinopoulou-Haddad")});
        ScheduledOrderCard narrow(longName.ordersWithGroupInfo().at(0), {});
        // The width is forced down to 230 while the height follows the card's own hint, so only
        // the title row is short of space.
        narrow.resize(230, narrow.sizeHint().height());
        narrow.show();
        QCoreApplication::processEvents();
        auto* name = narrow.findChild<QLabel*>(QStringLiteral("scheduledTitle"));
        auto* date = narrow.findChild<QLabel*>(QStringLiteral("scheduledDate"));
        ASSERT_TRUE(name && date);
        EXPECT_EQ(date->text(), QStringLiteral("5/3"));
        // U+2026 is the ellipsis: the name has to be shortened visibly, and the shortened text
        // must also fit its label, not merely be clipped by it.
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
        EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->width());
    }

    // What completing the order charges: the lines (4.50 + 5.50) less the
    // order discount, the tax on top only where prices do not include it
    // (shown or not, it is charged), in the main currency; each line's tax
    // rounded as the document stores it (0.495 -> 0.50, 0.605 -> 0.61).
    // While taxes are shown the note says the figure holds the tax: it is
    // never to be added again.
    struct Amount {
        bool showTaxes;
        double percent;
        bool included;
        double orderDiscount;
        const char* text;
        bool note;
    };
    // In the first case 10.00 + 0.50 + 0.61 = 11.11, where rounding the tax once on the sum would
    // give 11.10. Included tax leaves 10.00 as it is. A 20% order discount gives 8.00, and with
    // 50% off at 10% tax, 5.00 + 0.50 = 5.50. A rate of 0 gives no note even while taxes are
    // shown.
    for (const Amount& a : {Amount{true, 11, false, 0, "$11.11", true}, Amount{true, 0, false, 0, "$10.00", false},
                            Amount{false, 11, false, 0, "$11.11", false}, Amount{true, 11, true, 0, "$10.00", true},
                            Amount{true, 0, false, 20, "$8.00", false}, Amount{true, 10, false, 50, "$5.50", true}}) {
        SCOPED_TRACE(a.text);
        ScheduledOrderCardLook look;
        look.showTaxes = a.showTaxes;
        look.taxPercentage = a.percent;
        look.taxIncluded = a.included;
        // A copy, so one case's order discount does not carry over to the next case or to the
        // later checks on `entries[0]`.
        ScheduledOrderEntry entry = entries[0];
        entry.order.orderDiscountPercent = a.orderDiscount;
        ScheduledOrderCard card(entry, look);
        EXPECT_EQ(card.amountText(), QString::fromLatin1(a.text));
        auto* note = card.findChild<QLabel*>(QStringLiteral("scheduledTaxNote"));
        // Where no note is due, the label must not exist at all, rather than exist and be hidden.
        EXPECT_EQ(note != nullptr, a.note);
        if (note) { EXPECT_EQ(note->text(), QStringLiteral("Incl. Tax (%1%)").arg(a.percent)); }
    }
    {
        // In pounds the stored dollars are converted and written by the pound's rules.
        CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
        ScheduledOrderCardLook look;
        look.expanded = true;
        ScheduledOrderCard card(entries[0], look);
        // 10.00 × 89,500 = 895,000. The lines are 402,750 and 492,250 before rounding, so one goes
        // up to 403,000 and the other down to 492,000.
        EXPECT_EQ(card.amountText(), QStringLiteral("895,000 LBP"));
        QStringList amounts;
        for (auto* label : card.findChildren<QLabel*>(QStringLiteral("scheduledItemAmount"))) amounts << label->text();
        EXPECT_EQ(amounts, QStringList({"403,000 LBP", "492,000 LBP"})) << "to the pound's 1,000";
        // The currency is shared by the whole process, and the cards below expect dollars, so it
        // is set back before they are built.
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
    }
    // Expanded: one row per item at its stored USD amount, then the two actions.
    ScheduledOrderCardLook open;
    open.expanded = true;
    ScheduledOrderCard card(entries[0], open);
    QStringList amounts;
    for (auto* label : card.findChildren<QLabel*>(QStringLiteral("scheduledItemAmount"))) amounts << label->text();
    // These are line amounts after the line discount: the teas show 4.50, not 5.00.
    EXPECT_EQ(amounts, QStringList({"$4.50", "$5.50"}));
    OrderEvent bare = entries[0].order;
    bare.items.clear();
    // An order without items expands to no item rows but must still offer both actions, or it
    // could not be completed or cancelled from here.
    ScheduledOrderCard empty({ScheduledOrderGroup::today, true, bare}, open);
    EXPECT_TRUE(empty.findChildren<QLabel*>(QStringLiteral("scheduledItemAmount")).isEmpty());
    EXPECT_NE(empty.findChild<QToolButton*>(QStringLiteral("scheduledComplete")), nullptr);
    EXPECT_NE(empty.findChild<QToolButton*>(QStringLiteral("scheduledCancel")), nullptr);
}

TEST_F(ScheduledPanelTest, CardActionsReachTheTillAndATapExpandsTheCard)
{
    PanelHost host;
    host.content.show();
    host.setOrders(ordersToday(2));
    host.open();
    ScheduledOrderCard* first = host.cards().front();
    EXPECT_FALSE(first->isExpanded());
    // The click lands near the top of the card, and the expansion it causes arrives later, hence
    // the wait.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.cards().isEmpty() && host.cards().front()->isExpanded(); }, 30000));
    // The cards are fetched again because `first` may no longer exist once the expanded card has
    // been built.
    host.cards().front()->findChild<QToolButton*>(QStringLiteral("scheduledComplete"))->click();
    host.cards().front()->findChild<QToolButton*>(QStringLiteral("scheduledCancel"))->click();
    EXPECT_EQ(host.actions, QStringList({"complete 1", "cancel 1"}));
}

TEST_F(ScheduledPanelTest, TheBadgeThePanelAndItsCardsAreWorkedFromTheKeyboard)
{
    PanelHost host;
    host.content.show();
    // Qt reports a focus widget only within the active window, so without this the focus checks
    // below could find none.
    QApplication::setActiveWindow(&host.content);
    host.setOrders(ordersToday(2));
    QPushButton* badge = host.panel->badge();
    ASSERT_TRUE(badge->isVisible());
    auto* close = host.panel->findChild<QToolButton*>(QStringLiteral("scheduledClose"));
    auto* widen = host.panel->findChild<QToolButton*>(QStringLiteral("scheduledWiden"));
    // Tests the Tab bit alone, so a policy that also accepts clicks, such as `StrongFocus`, passes
    // too.
    for (QWidget* stop : std::initializer_list<QWidget*>{badge, close, widen}) {
        EXPECT_TRUE(stop->focusPolicy() & Qt::TabFocus) << stop->objectName().toStdString();
    }

    // Space on the badge opens the panel; the keys go on to its close button as the badge hides.
    badge->setFocus(Qt::TabFocusReason);
    // `keyClick` sends both press and release; a Qt button fires on the release of Space.
    QTest::keyClick(badge, Qt::Key_Space);
    host.panel->finishAnimations();
    QApplication::processEvents();
    ASSERT_TRUE(host.panel->isOpen());
    // The badge hides when the panel opens. If focus were not passed on explicitly, a keyboard
    // user would lose their place.
    EXPECT_EQ(QApplication::focusWidget(), close);
    EXPECT_FALSE(close->toolTip().isEmpty()) << "an icon button is named by its tooltip";

    // A card expanded while it has the keys keeps them on its rebuilt card, whose buttons are stops too.
    ScheduledOrderCard* first = host.cards().front();
    first->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, 12));
    ORVO_TRY_VERIFY(!host.cards().isEmpty() && host.cards().front()->isExpanded());
    ScheduledOrderCard* rebuilt = host.cards().front();
    // The focus has to move to the replacement card; the widget that held it before is not the one
    // shown now.
    EXPECT_EQ(QApplication::focusWidget(), rebuilt);
    auto* complete = rebuilt->findChild<QToolButton*>(QStringLiteral("scheduledComplete"));
    ASSERT_TRUE(complete);
    EXPECT_TRUE(complete->focusPolicy() & Qt::TabFocus);
    complete->setFocus(Qt::TabFocusReason);
    QTest::keyClick(complete, Qt::Key_Space);
    EXPECT_EQ(host.actions, QStringList({"complete 1"}));

    // The key event goes straight to the given widget, so the widen button needs no focus first.
    QTest::keyClick(widen, Qt::Key_Space);
    host.panel->finishAnimations();
    EXPECT_TRUE(host.panel->isWidened());

    // Closing from the keyboard hands the keys back to the badge.
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    host.panel->finishAnimations();
    QApplication::processEvents();
    EXPECT_FALSE(host.panel->isOpen());
    ASSERT_TRUE(badge->isVisible());
    // The badge can take focus only once it is visible again, which is why its visibility is
    // asserted just before.
    EXPECT_EQ(QApplication::focusWidget(), badge);
}

// Tells the two ways of closing apart: `toggle` keeps the widening for the next opening, while
// `closePanel` drops it. The widths to compare are 420 widened and 280 narrow.
TEST_F(ScheduledPanelTest, CloseForgetsTheWideningTheBadgeKeepsItAndANewPanelComesBackOpen)
{
    PanelHost host;
    host.content.show();
    host.setOrders(ordersToday(2));
    host.open();
    host.panel->toggleWidened();
    host.panel->finishAnimations();
    EXPECT_TRUE(host.panel->isWidened());
    EXPECT_EQ(host.panel->currentWidth(), 420);

    host.panel->toggle();  // the badge closes, the widening stays
    host.panel->finishAnimations();
    EXPECT_FALSE(host.panel->isOpen());
    EXPECT_FALSE(host.panel->isVisible());
    host.open();
    EXPECT_TRUE(host.panel->isWidened());
    // Each opening by the user asks for a load, so the second one brings the count to 2.
    EXPECT_EQ(host.loads, 2);

    {
        // Leaving the till with the panel open and coming back: open at once, no reload.
        PanelHost again;
        again.content.show();
        again.setOrders(ordersToday(2));
        // The new panel takes up the open and widened state that `host` left remembered. Neither
        // `open` nor `finishAnimations` is called here, so the offset of 420 shows that it appears
        // fully out without a slide.
        EXPECT_TRUE(again.panel->isOpen());
        EXPECT_TRUE(again.panel->isWidened());
        EXPECT_EQ(again.panel->paneOffset(), 420);
        EXPECT_EQ(again.loads, 0);
    }

    host.panel->closePanel();
    host.panel->finishAnimations();
    EXPECT_FALSE(host.panel->isOpen());
    EXPECT_FALSE(host.panel->isWidened());
    host.open();
    EXPECT_EQ(host.panel->currentWidth(), 280) << "reopened narrow after the close button";
}

TEST_F(ScheduledPanelTest, GrabsTheGroupsInEnglishAndArabic)
{
    // Dates and grouping both come from this one reading of the clock, so they agree even if the
    // run crosses midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        PanelHost host(rtl);
        // Set before `setOrders`, which is the call that passes these tax settings on to the
        // panel.
        host.in.showTaxes = true;
        host.in.taxPercentage = 11;
        // Four orders for three groups: two fall today, one two days ago and one three days ahead,
        // so exactly three group titles are expected.
        host.setOrders({panelOrder(1, QDateTime(today, QTime(18, 30)), 24.0, rtl ? "نادية حداد" : "Nadia Haddad"),
                        panelOrder(2, QDateTime(today, QTime(9, 5)), 12.5),
                        panelOrder(3, QDateTime(today.addDays(-2), QTime(13, 0)), 8.0, rtl ? "سارة" : "Sara"),
                        panelOrder(4, QDateTime(today.addDays(3), QTime(0, 30)), 40.0, rtl ? "رنا" : "Rana")},
                       now);
        host.content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.content, 30000));
        test::grabToPng(&host.content, QStringLiteral("scheduled_panel_%1_badge").arg(QString::fromLatin1(locale)));
        host.open();
        QTest::mouseClick(host.cards().front(), Qt::LeftButton, {}, QPoint(40, 12));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.cards().front()->isExpanded(); }, 30000));
        QStringList headers;
        for (auto* label : host.panel->findChildren<QLabel*>(QStringLiteral("scheduledGroupTitle"))) headers << label->text();
        EXPECT_EQ(headers.size(), 3);
        // Today's group leads, ahead of the overdue one, in both languages.
        EXPECT_EQ(headers, rtl ? QStringList({QString::fromUtf8("اليوم"), QString::fromUtf8("متأخر"),
                                              QString::fromUtf8("لاحقاً")})
                               : QStringList({"Today", "OVERDUE", "Later"}));
        auto* note = host.cards().front()->findChild<QLabel*>(QStringLiteral("scheduledTaxNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), rtl ? QString::fromUtf8("شامل الضريبة (11%)") : QStringLiteral("Incl. Tax (11%)"));
        test::grabToPng(&host.content, QStringLiteral("scheduled_panel_%1_open").arg(QString::fromLatin1(locale)));
        host.panel->toggleWidened();
        host.panel->finishAnimations();
        QApplication::processEvents();
        test::grabToPng(&host.content, QStringLiteral("scheduled_panel_%1_wide").arg(QString::fromLatin1(locale)));
        // Closing resets the remembered state for the next round. Were the panel left open, the
        // next host's panel would start open and `host.open()`, being a toggle, would close it.
        host.panel->closePanel();
        host.panel->finishAnimations();
    }
}

}  // namespace
}  // namespace orvo
