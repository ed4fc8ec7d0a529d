// Reading a stored scheduled order: the customer snapshot, the description,
// the status colour and title, the items text; the formatted getters; and
// the pending orders grouped by day.
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/order_event_items.h"
#include "app/features/pos/services/scheduled_orders_grouped.h"
#include "tests/features/nursery/local_zone.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Baseline for the conversion tests. It leaves the customer columns, the details and the status
// flags unset, so each test assigns just the columns it is about. Every call returns a fresh row,
// which keeps a flag set for one check from reaching the next.
db::OrderEvent storedOrderRow()
{
    db::OrderEvent row;
    row.id = 42;
    row.title = QStringLiteral("POS Order #003 - Sara");
    row.eventDateTime = sql::DateTime::fromLocal(2025, 3, 5, 9, 7);
    row.total = 12.5;
    row.items = QStringLiteral("[]");
    row.paymentStatus = QStringLiteral("unpaid");
    return row;
}

TEST(OrderEventConversion, CustomerSnapshotFollowsTheStoredColumnsAndDetails)
{
    struct Case {
        const char* name;
        std::optional<QString> customerId;
        std::optional<QString> customerName;
        std::optional<QString> details;
        std::optional<QString> expectedId;  // nullopt: no customer
        QString expectedName;
        std::optional<QString> expectedPhone;
    };
    // The null position stands before the phone number on purpose: the phone is still expected, so
    // a JSON null counts as an absent value and does not stop the reading.
    const QString withPhone = QStringLiteral(R"({"description":"x","customer":{"id":"c1","name":"Sara",)"
                                             R"("position":null,"phoneNumber":"+961 3","address":"Beirut"}})");
    // The phone is a number where text is expected, and a valid address follows it. That address
    // tells stopping apart from skipping: a reader that merely skipped the bad phone would still
    // return Beirut.
    const QString badPhone = QStringLiteral(R"({"customer":{"position":"Chef","phoneNumber":7,"address":"Beirut"}})");
    // A customer exists as soon as one of the two columns holds text, and a placeholder fills the
    // other: an absent id becomes "pending-sync", an absent name "Unknown Customer". The "neither"
    // row uses empty strings rather than nullopt, so an empty column must count as no customer
    // too.
    const std::vector<Case> cases = {
        {"name without id", std::nullopt, QStringLiteral("Sara"), std::nullopt, QStringLiteral("pending-sync"),
         QStringLiteral("Sara"), std::nullopt},
        {"id without name", QStringLiteral("c1"), std::nullopt, std::nullopt, QStringLiteral("c1"),
         QStringLiteral("Unknown Customer"), std::nullopt},
        {"neither", QString(), QString(), std::nullopt, std::nullopt, {}, std::nullopt},
        {"details contact", QStringLiteral("c1"), QStringLiteral("Sara"), withPhone, QStringLiteral("c1"),
         QStringLiteral("Sara"), QStringLiteral("+961 3")},
        // The reading stops at a value of the wrong type: the position read before it stays.
        {"wrong type stops", QStringLiteral("c1"), QStringLiteral("Sara"), badPhone, QStringLiteral("c1"),
         QStringLiteral("Sara"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::OrderEvent row = storedOrderRow();
        row.customerId = c.customerId;
        row.customerName = c.customerName;
        row.details = c.details;
        const OrderEvent e = CalendarService::convertDbEventToOrderEvent(row);
        if (!c.expectedId) {
            EXPECT_FALSE(e.customer.has_value());
            continue;
        }
        // ASSERT leaves the whole test on failure, which protects the dereferences below; the
        // remaining cases are then not run.
        ASSERT_TRUE(e.customer.has_value());
        EXPECT_EQ(e.customer->id, c.expectedId);
        EXPECT_EQ(e.customer->name, c.expectedName);
        EXPECT_EQ(e.customer->phoneNumber, c.expectedPhone);
    }
    // The table checks just id, name and phone, so the fields on either side of the bad phone are
    // checked here. The customer id has to be set, because the optional customer is dereferenced
    // without a test and would be empty if the row produced no customer.
    db::OrderEvent row = storedOrderRow();
    row.customerId = QStringLiteral("c1");
    row.details = badPhone;
    EXPECT_EQ(CalendarService::convertDbEventToOrderEvent(row).customer->position, QStringLiteral("Chef"));
    EXPECT_FALSE(CalendarService::convertDbEventToOrderEvent(row).customer->address.has_value());
}

TEST(OrderEventConversion, DescriptionStatusAndStoredType)
{
    // Details hold either plain text, which is the description itself, or a JSON object, whose
    // description field is taken. A null field gives an empty description, not the raw JSON.
    // QString compares null and empty as equal, so these rows do not tell the two apart.
    const std::vector<std::pair<std::optional<QString>, QString>> descriptions = {
        {std::nullopt, QString()},
        {QString(), QString()},
        {QStringLiteral("Call before delivery"), QStringLiteral("Call before delivery")},
        {QStringLiteral(R"({"description":null,"customer":null})"), QString()},
        {QStringLiteral(R"({"description":"POS Order scheduled for later completion"})"),
         QStringLiteral("POS Order scheduled for later completion")},
    };
    for (const auto& [details, expected] : descriptions) {
        db::OrderEvent row = storedOrderRow();
        row.details = details;
        EXPECT_EQ(CalendarService::convertDbEventToOrderEvent(row).description, expected) << details.value_or("null").toStdString();
    }

    // With both flags set, cancelled wins over postponed: the title gets one suffix, not two, and
    // the colour is the cancelled one.
    db::OrderEvent row = storedOrderRow();
    row.isCancelled = true;
    row.isPostponed = true;
    OrderEvent e = CalendarService::convertDbEventToOrderEvent(row);
    EXPECT_EQ(e.title, QStringLiteral("POS Order #003 - Sara (CANCELLED)"));
    EXPECT_EQ(e.color, OrderEvent::kCancelledColor);
    row = storedOrderRow();
    row.isPostponed = true;
    EXPECT_EQ(CalendarService::convertDbEventToOrderEvent(row).title, QStringLiteral("POS Order #003 - Sara (POSTPONED)"));
    row = storedOrderRow();
    row.isCompleted = true;
    e = CalendarService::convertDbEventToOrderEvent(row);
    // Completion shows in the colour alone; the title stays exactly as stored.
    EXPECT_EQ(e.title, row.title);
    EXPECT_EQ(e.color, OrderEvent::kCompletedColor);
    EXPECT_EQ(e.id, QStringLiteral("42"));
    EXPECT_EQ(e.orderDiscountPercent, 0.0) << "a null discount reads as 0";

    // The type goes with the order; a title that names another type does not change it.
    row = storedOrderRow();
    row.title = QStringLiteral("POS Order #004 - Sales Order Supplies");
    row.details = QStringLiteral(R"({"description":"","customer":null,"orderType":"salesOrder"})");
    EXPECT_EQ(CalendarService::convertDbEventToOrderEvent(row).effectiveOrderType(), OrderType::salesOrder);
    // Without details no type is stored, and the same title now yields posOrder although it also
    // contains "Sales Order".
    row.details.reset();
    EXPECT_EQ(CalendarService::convertDbEventToOrderEvent(row).effectiveOrderType(), OrderType::posOrder);
}

TEST(OrderEventConversion, TypeFromTitleTestsInOrderAndCaseSensitively)
{
    // The last title starts with "Purchase Order" yet gives posOrder, so "POS Order" is looked for
    // anywhere in the title and before the other types. The lower-case title and the quotation
    // match nothing and fall back to posOrder.
    const std::vector<std::pair<const char*, OrderType>> cases = {
        {"POS Order #001 - Walk-in Customer", OrderType::posOrder},
        {"Sales Order #002 - Rana", OrderType::salesOrder},
        {"Purchase Order #003 - Supplier", OrderType::purchaseOrder},
        {"sales order #004 - Rana", OrderType::posOrder},
        {"Quotation #005", OrderType::posOrder},
        {"Purchase Order #006 - POS Order Parts", OrderType::posOrder},
    };
    for (const auto& [title, type] : cases) EXPECT_EQ(OrderEvent::orderTypeFromTitle(QString::fromUtf8(title)), type) << title;
}

TEST(OrderEventItemsText, ReadsLinesAndRefusesAMalformedTextWhole)
{
    // The first line leaves out productId and discountPercent, which must be accepted as absent,
    // and writes its quantity as 2.0, which must read as the whole number 2.
    const QString text = QStringLiteral(
        R"([{"productName":"Tea","quantity":2.0,"unitPrice":4.5,"lineTotal":9,"productBarcode":"","notes":"hot"},)"
        R"({"productName":"Cake","quantity":1,"unitPrice":5,"discountPercent":10,"productBarcode":"C1","notes":null,)"
        R"("productId":"p-cake"}])");
    const CartLines lines = OrderEventItems::read(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->quantity, 2);
    EXPECT_FALSE(lines[0]->discountPercent.has_value());
    EXPECT_FALSE(lines[0]->product.barcode.has_value()) << "an empty barcode is none";
    EXPECT_TRUE(lines[0]->product.id.isEmpty());
    EXPECT_EQ(lines[0]->notes, QStringLiteral("hot"));
    EXPECT_EQ(lines[1]->product.id, QStringLiteral("p-cake"));
    EXPECT_EQ(lines[1]->discountPercent, 10.0);
    // The price stays the stored unit price: 5 with a 10 percent discount is kept as 5 and 10, not
    // reduced to 4.5.
    EXPECT_DOUBLE_EQ(lines[1]->product.price, 5.0);
    EXPECT_FALSE(lines[1]->overridePrice.has_value());

    db::OrderEvent row = storedOrderRow();
    // The second object lacks quantity and unitPrice, so the valid Tea line is dropped with it.
    // The conversion still returns an order, just one without items.
    row.items = QStringLiteral(R"([{"productName":"Tea","quantity":1,"unitPrice":1},{"productName":"Cake"}])");
    EXPECT_TRUE(CalendarService::convertDbEventToOrderEvent(row).items.empty()) << "not a partial list";
    row.items = QStringLiteral("not json");
    EXPECT_TRUE(CalendarService::convertDbEventToOrderEvent(row).items.empty());
}

TEST(OrderEventFormats, TimeDateAndDuration)
{
    OrderEvent e;
    e.dateTime = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    EXPECT_EQ(e.formattedDateTime(), QStringLiteral("05/03/2025 at 09:07"));
    e.dateTime = QDateTime(QDate(2025, 3, 5), QTime(23, 5));
    EXPECT_EQ(e.formattedTime(), QStringLiteral("23:05"));
    // An unset duration gives empty text, while a stored zero gives "0m". Whole hours drop the
    // minutes part, so 60 is "1h", and 135 = 2 * 60 + 15 is "2h 15m".
    const std::vector<std::pair<std::optional<int>, const char*>> durations = {
        {std::nullopt, ""}, {0, "0m"}, {59, "59m"}, {60, "1h"}, {135, "2h 15m"}};
    for (const auto& [minutes, text] : durations) {
        e.durationMinutes = minutes;
        EXPECT_EQ(e.formattedDuration(), QString::fromUtf8(text));
    }
}

TEST(ScheduledOrdersGroupedTest, SplitsPendingOrdersByDayAndMarksTheFirstOfEachGroup)
{
    // Five minutes past midnight separates calendar days from elapsed time: the order at 00:01 is
    // already past but belongs to today, while the one at 23:55 the evening before is just ten
    // minutes old and is overdue.
    const QDateTime now(QDate(2025, 3, 5), QTime(0, 5));
    const auto order = [](const char* id, QDateTime at, bool completed = false, bool cancelled = false) {
        OrderEvent e;
        e.id = QString::fromLatin1(id);
        e.dateTime = at;
        e.isCompleted = completed;
        e.isCancelled = cancelled;
        return e;
    };
    const std::vector<OrderEvent> orders = {
        order("today-late", QDateTime(QDate(2025, 3, 5), QTime(23, 55))),
        order("yesterday", QDateTime(QDate(2025, 3, 4), QTime(23, 55))),
        order("last-week", QDateTime(QDate(2025, 2, 26), QTime(10, 0))),
        order("tomorrow", QDateTime(QDate(2025, 3, 6), QTime(8, 0))),
        order("done", QDateTime(QDate(2025, 3, 5), QTime(10, 0)), true),
        order("cancelled", QDateTime(QDate(2025, 3, 6), QTime(10, 0)), false, true),
        order("today-early", QDateTime(QDate(2025, 3, 5), QTime(0, 1))),
    };
    const ScheduledOrdersGrouped grouped = ScheduledOrdersGrouped::group(orders, now);
    // Seven orders go in; the completed and the cancelled one are left out, which leaves five.
    ASSERT_EQ(grouped.totalCount(), 5);
    // The input lists today-late before today-early and yesterday before last-week, so these
    // checks also prove that today and overdue are sorted by time, earliest first.
    EXPECT_EQ(grouped.today.front().id, QStringLiteral("today-early"));
    EXPECT_EQ(grouped.today.back().id, QStringLiteral("today-late"));
    ASSERT_EQ(grouped.overdue.size(), 2u);
    EXPECT_EQ(grouped.overdue.front().id, QStringLiteral("last-week"));
    ASSERT_EQ(grouped.future.size(), 1u);

    // A star marks the first entry of a group, so one comparison covers the order of the groups
    // (today, overdue, future), the order inside them and the marks.
    QStringList seen;
    for (const ScheduledOrderEntry& entry : grouped.ordersWithGroupInfo())
        seen << entry.order.id + (entry.isFirstInGroup ? QStringLiteral("*") : QString());
    EXPECT_EQ(seen, QStringList({"today-early*", "today-late", "last-week*", "yesterday", "tomorrow*"}));

    // An empty today group adds no entry, and the first overdue order still carries its own mark.
    ScheduledOrdersGrouped noToday;
    noToday.overdue = grouped.overdue;
    noToday.future = grouped.future;
    const auto entries = noToday.ordersWithGroupInfo();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].group, ScheduledOrderGroup::overdue);
    EXPECT_TRUE(entries[0].isFirstInGroup);
    EXPECT_FALSE(entries[1].isFirstInGroup);
    EXPECT_EQ(entries[2].group, ScheduledOrderGroup::future);
    EXPECT_TRUE(entries[2].isFirstInGroup);
}

// In Beirut the clocks skip midnight on 30 March 2025: yesterday's orders are still overdue that day.
TEST(ScheduledOrdersGroupedTest, YesterdayIsOverdueOnADayWithoutMidnight)
{
    // Set up before any date-time is built, because a QDateTime made from a bare date and time is
    // read in the local zone.
    const test::LocalZone beirut("Asia/Beirut");
    OrderEvent late;
    late.id = QStringLiteral("yesterday");
    late.dateTime = QDateTime(QDate(2025, 3, 29), QTime(18, 0));
    OrderEvent soon;
    soon.id = QStringLiteral("today");
    soon.dateTime = QDateTime(QDate(2025, 3, 30), QTime(9, 0));
    // On this date the clocks go from 00:00 straight to 01:00, so a day boundary built from
    // midnight would name a time that does not exist. The order from 18:00 the day before must
    // still fall before the boundary, and the one at 09:00 after it.
    const ScheduledOrdersGrouped grouped =
        ScheduledOrdersGrouped::group({late, soon}, QDateTime(QDate(2025, 3, 30), QTime(8, 0)));
    ASSERT_EQ(grouped.overdue.size(), 1u);
    EXPECT_EQ(grouped.overdue.front().id, QStringLiteral("yesterday"));
    ASSERT_EQ(grouped.today.size(), 1u);
    EXPECT_TRUE(grouped.future.empty());
}

}  // namespace
}  // namespace orvo
