// The rows of the scheduled orders list: paging by 40 then 20, orders
// without a valid customer only under sync issues, time-of-day groups and a
// first group larger than the window.
#include "app/features/calendar/pages/scheduled_orders_proxy.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvo {
namespace {

// Drives ScheduledOrdersProxy without a view or a database: each test hands it orders built in
// memory, then reads back its rows, groups and status counts. Rows come in several kinds (orders,
// group headers, a closing "more" row), so the tests count kinds instead of trusting the bare row
// count. Nearly all order times are offsets from one fixed moment, which the fixture also gives
// the proxy as its current time, so what counts as overdue does not depend on the day the tests
// run.
const QDateTime kNow(QDate(2026, 3, 5), QTime(12, 0));

// The number becomes both the id and part of the title. The title says "Sara" even when no
// customer is set, so a search can match an order by its title alone. Without a customer the field
// stays empty and must not be reached through; tests that edit customer->name or customer->id rely
// on the default argument.
OrderEvent order(int n, const QDateTime& when, bool withCustomer = true)
{
    OrderEvent o;
    o.id = QString::number(n);
    o.title = QStringLiteral("POS Order #%1 - Sara").arg(n);
    o.dateTime = when;
    if (withCustomer) {
        Contact c;
        c.id = QStringLiteral("c-%1").arg(n);
        c.name = QStringLiteral("Sara");
        o.customer = c;
    }
    return o;
}

int orderRows(const ScheduledOrdersProxy& p)
{
    int n = 0;
    // The comparison adds 1 or 0, so headers and the "more" row leave the count unchanged.
    for (int r = 0; r < p.rowCount(); ++r) n += p.rowAt(r).kind == ScheduledOrdersProxy::Kind::order;
    return n;
}

class ScheduledOrdersProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        proxy.setNow(kNow);
        proxy.setMoney(MoneySettings{});
    }
    // GoogleTest builds a new fixture for each test, so filters, sorting, collapsed groups and a
    // grown window never carry over from one test to the next.
    ScheduledOrdersProxy proxy;
};

TEST_F(ScheduledOrdersProxyTest, PagesFortyThenTwentyMore)
{
    std::vector<OrderEvent> orders;
    for (int i = 0; i < 100; ++i) orders.push_back(order(i, kNow.addSecs(3600 * (i + 1))));
    proxy.setGroupingKey(QStringLiteral("none"));
    proxy.setOrders(orders);
    EXPECT_EQ(orderRows(proxy), 40);
    EXPECT_EQ(proxy.rowAt(proxy.rowCount() - 1).kind, ScheduledOrdersProxy::Kind::more);
    // The window grows by 20 per fetch: 40, 60, 80, then 100, when all the orders are shown and
    // the "more" row goes away.
    for (int expected : {60, 80, 100}) {
        ASSERT_TRUE(proxy.canFetchMore({}));
        proxy.fetchMore({});
        EXPECT_EQ(orderRows(proxy), expected);
    }
    EXPECT_FALSE(proxy.canFetchMore({}));
    EXPECT_NE(proxy.rowAt(proxy.rowCount() - 1).kind, ScheduledOrdersProxy::Kind::more);
    // A new filter starts at 40 again.
    proxy.setSearchQuery(QStringLiteral("pos"));
    // Every title contains "POS", so the search still matches all 100 orders; 40 rows therefore
    // come from the window starting over, not from fewer matches.
    EXPECT_EQ(orderRows(proxy), 40);
}

// The search reads Arabic names with or without hamza, vowel marks and
// tatweel, and with heh for teh marbuta, as the contacts list does; "%" is
// a letter like any other.
TEST_F(ScheduledOrdersProxyTest, SearchFindsArabicNamesAsTyped)
{
    OrderEvent ahmad = order(1, kNow.addDays(1));
    ahmad.customer->name = QStringLiteral("أحمد");
    ahmad.title = QStringLiteral("POS Order #1 - أحمد");
    OrderEvent school = order(2, kNow.addDays(1));
    school.customer->name = QStringLiteral("مدرسة النور");
    OrderEvent plain = order(3, kNow.addDays(1));
    proxy.setGroupingKey(QStringLiteral("none"));
    proxy.setOrders({ahmad, school, plain});
    // "SARA" finds two orders: the third, and the second, whose customer was renamed but whose
    // title still ends in "Sara". The first had both its name and its title replaced.
    const struct {
        QString text;
        int rows;
    } searches[] = {{QStringLiteral("احمد"), 1}, {QStringLiteral("أَحمد"), 1}, {QStringLiteral("مدرسه"), 1},
                    {QStringLiteral("%"), 0},    {QStringLiteral("SARA"), 2}};
    for (const auto& s : searches) {
        proxy.setSearchQuery(s.text);
        EXPECT_EQ(orderRows(proxy), s.rows) << s.text.toStdString();
    }
}

TEST_F(ScheduledOrdersProxyTest, OrdersWithoutAValidCustomerAreOnlySyncIssues)
{
    OrderEvent noName = order(2, kNow.addDays(1));
    noName.customer->name.clear();
    OrderEvent noId = order(3, kNow.addDays(1));
    noId.customer->id = QString();
    OrderEvent cancelled = order(4, kNow.addDays(-1));
    cancelled.isCancelled = true;
    OrderEvent moved = order(5, kNow.addDays(-1));
    moved.isPostponed = true;
    // Orders 6, 2 and 3 lack a customer, a name and an id, and count only as sync issues. Orders
    // 1, 4 and 5 make up "all". These three share yesterday's date, yet only order 1 is overdue:
    // being cancelled or moved takes precedence over the past date.
    proxy.setOrders({order(1, kNow.addDays(-1)), order(6, kNow.addDays(1), false), noName, noId, cancelled, moved});
    EXPECT_EQ(proxy.countFor(QStringLiteral("sync_issues")), 3);
    EXPECT_EQ(proxy.countFor(QStringLiteral("all")), 3);
    EXPECT_EQ(proxy.countFor(QStringLiteral("open")), 1) << "overdue counts as open, moved does not";
    EXPECT_EQ(proxy.countFor(QStringLiteral("overdue")), 1);
    EXPECT_EQ(proxy.countFor(QStringLiteral("cancelled")), 1);
    EXPECT_EQ(proxy.countFor(QStringLiteral("complete")), 0);
    proxy.setStatusKey(QStringLiteral("sync_issues"));
    EXPECT_EQ(proxy.filtered().size(), 3u);
}

TEST_F(ScheduledOrdersProxyTest, TimeOfDayGroupsInTheirFixedOrder)
{
    const QDate day = kNow.date().addDays(1);
    proxy.setGroupingKey(QStringLiteral("time_of_day"));
    proxy.setSort(QStringLiteral("date"), false);
    // The times sit on the group edges, and a start time belongs to the group it opens: 05:00 is
    // morning, 17:00 evening, 21:00 night. Night holds both the earliest and the latest order, so
    // ordering groups by date in either direction would put it first; the expected list has it
    // last. No order falls between 12 PM and 5 PM, so that group has no header.
    proxy.setOrders({order(1, QDateTime(day, QTime(4, 59))), order(2, QDateTime(day, QTime(5, 0))),
                     order(3, QDateTime(day, QTime(17, 0))), order(4, QDateTime(day, QTime(21, 0)))});
    std::vector<QString> labels;
    for (int r = 0; r < proxy.rowCount(); ++r)
        if (proxy.rowAt(r).kind == ScheduledOrdersProxy::Kind::header)
            labels.push_back(proxy.data(proxy.index(r), ScheduledOrdersProxy::GroupLabelRole).toString());
    const std::vector<QString> expected = {QStringLiteral("Morning (5 AM – 12 PM)"), QStringLiteral("Evening (5 PM – 9 PM)"),
                                           QStringLiteral("Night (9 PM – 5 AM)")};
    EXPECT_EQ(labels, expected);
    const auto night = std::find_if(proxy.groups().begin(), proxy.groups().end(),
                                    [&](const auto& g) { return g.label == expected.back(); });
    // Stops the test before the end iterator would be dereferenced below.
    ASSERT_NE(night, proxy.groups().end());
    EXPECT_EQ(night->count, 2) << "04:59 and 21:00 are both night";
}

// A day's header names the day in the page's language (it stayed English on
// an Arabic page), with the digits the cards use, and in Arabic in the order
// and with the comma of the program's other Arabic days (it read the English
// order with Arabic names, "الجمعة, يناير 1, 2027").
TEST_F(ScheduledOrdersProxyTest, DayHeadersNameTheDayInThePagesLanguage)
{
    proxy.setGroupingKey(QStringLiteral("date"));
    proxy.setOrders({order(1, QDateTime(QDate(2027, 1, 1), QTime(9, 0)))});
    const struct {
        bool arabic;
        const char* label;
    } cases[] = {{false, "Fri, Jan 1, 2027"}, {true, "الجمعة، 1 يناير، 2027"}};
    for (const auto& c : cases) {
        // The orders are not set again, so changing the language alone has to relabel the groups
        // already built.
        proxy.setArabic(c.arabic);
        ASSERT_EQ(proxy.groups().size(), 1u);
        EXPECT_EQ(proxy.groups().front().label, QString::fromUtf8(c.label));
    }
}

TEST_F(ScheduledOrdersProxyTest, AFirstDayOfFiftyFillsTheWindowAndCollapsingShowsTheNext)
{
    std::vector<OrderEvent> orders;
    // Fifty orders a minute apart, 08:00 to 08:49, stay within one day; the ten after them fall on
    // the next. No grouping key is set, so the two groups expected below also pin grouping by day
    // as the default.
    for (int i = 0; i < 50; ++i) orders.push_back(order(i, QDateTime(kNow.date().addDays(1), QTime(8, 0)).addSecs(i * 60)));
    for (int i = 50; i < 60; ++i) orders.push_back(order(i, QDateTime(kNow.date().addDays(2), QTime(8, 0))));
    proxy.setOrders(orders);
    ASSERT_EQ(proxy.groups().size(), 2u);
    EXPECT_EQ(orderRows(proxy), 40);
    int headers = 0;
    for (int r = 0; r < proxy.rowCount(); ++r) headers += proxy.rowAt(r).kind == ScheduledOrdersProxy::Kind::header;
    EXPECT_EQ(headers, 1) << "no later group";
    // The header counts the whole group, 50, although only 40 of its orders are in the window.
    EXPECT_EQ(proxy.data(proxy.index(0), ScheduledOrdersProxy::GroupCountRole).toInt(), 50);
    proxy.toggleCollapsed(proxy.groups().front().label);
    // A collapsed group's orders take no place in the window, so the second day's ten now fit.
    EXPECT_EQ(orderRows(proxy), 10);
}

}  // namespace
}  // namespace orvo
