// Badges, buttons, menu entries and print entries of a document, by kind
// and state, apart from any painting.
#include "app/widgets/document_list/order_card_rules.h"
#include "app/widgets/document_list/orders_table_rules.h"
#include "app/features/sales_orders/services/sales_order_offers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Documents are put into a known kind, state and payment, and the rules are asked what the card,
// the table and the print menu would show for them. Two layers are kept apart: SalesOrderOffers
// decides which callbacks the sales page gives for a document, and OrderCardRules or
// OrdersTableRules turns the document and those callbacks into badges, buttons or entries. The
// stored type string carries both the kind and a suffix for cancelled or confirmed, so tests set
// the state through it. make() gives the same id to every document, and a test that selects by id
// has to replace it.
Invoice make(const QString& raw, PaymentStatus status = PaymentStatus::unpaid)
{
    Invoice invoice;
    invoice.id = 5;
    invoice.rawOrderType = raw;
    invoice.orderType = parseStoredOrderType(raw);
    invoice.paymentStatus = status;
    return invoice;
}

// The raw type is a parameter so that a cancelled delivery can still carry details. Its delivery
// status then stays, for example, new_, and only the suffix tells that it is cancelled.
Invoice delivery(DeliveryStatus status, PaymentStatus payment = PaymentStatus::unpaid,
                 std::optional<DeliveryType> type = DeliveryType::normal, const QString& raw = QStringLiteral("deliveryOrder"))
{
    Invoice invoice = make(raw, payment);
    invoice.deliveryOrder = DeliveryOrder{};
    invoice.deliveryOrder->deliveryStatus = status;
    invoice.deliveryOrder->deliveryType = type;
    return invoice;
}

// The received quantity matters only to the purchase order tests. Its default of 0 means that
// nothing of the line has arrived.
InvoiceLine lineOf(qint64 quantity, double discount = 0.0, qint64 received = 0)
{
    InvoiceLine line;
    line.quantity = quantity;
    line.discountPercent = discount;
    line.receivedQuantity = received;
    return line;
}

QStringList badgeTexts(const std::vector<OrderBadge>& badges)
{
    QStringList texts;
    for (const auto& b : badges) texts << b.text;
    return texts;
}

// With every flag set, a button missing from the result was left out because of the document's own
// state, not because the page had no callback for it. The flags are set by position.
OrderCardCallbacks everyCallback()
{
    return {true, true, true, true, true, true, true, true};
}

using B = OrderCardButton;

// Two button lists separate the causes: the first shows what the document's state allows, the
// second what is left once the sales page has chosen its callbacks. For an open quotation these
// are six buttons and four.
struct CardCase {
    const char* name;
    Invoice invoice;
    QStringList badges;
    bool trailingCancelled;
    std::vector<B> buttonsWithEveryCallback;
    std::vector<B> salesPageButtons;
};

TEST(OrderCardRulesTest, BadgesAndButtonsByKindAndState)
{
    Invoice confirmedWithId = make(QStringLiteral("quotation_CONFIRMED"));
    confirmedWithId.confirmedSalesOrderId = 77;
    Invoice paidSales = make(QStringLiteral("salesOrder"), PaymentStatus::paid);
    paidSales.paymentMethod = QStringLiteral("Cash");
    // Cancellation shows in one of two places: a quotation gets a CANCELLED badge in the line,
    // while a sales or delivery order keeps its usual badge and gets the trailing mark. A free
    // delivery shows FREE in place of its payment state and never gets addPayment, even with every
    // callback. A delivery without details falls back to the payment badge.
    const CardCase cases[] = {
        {"cancelled sales order", make(QStringLiteral("salesOrder_CANCELLED")), {"UNPAID"}, true, {B::markAsPaid}, {}},
        {"cancelled quotation", make(QStringLiteral("quotation_CANCELLED")), {"CANCELLED"}, false, {B::markAsPaid}, {}},
        {"confirmed quotation", confirmedWithId, {"CONFIRMED"}, false, {B::print, B::addPayment, B::markAsPaid},
         {B::print}},
        {"open quotation", make(QStringLiteral("quotation")), {"NEW"}, false,
         {B::edit, B::cancel, B::confirm, B::print, B::addPayment, B::markAsPaid},
         {B::edit, B::cancel, B::confirm, B::print}},
        {"paid sales order", paidSales, {"PAID"}, false, {B::edit, B::cancel, B::confirm, B::print, B::addPayment},
         {B::print}},
        {"free delivery", delivery(DeliveryStatus::new_, PaymentStatus::partiallyPaid, DeliveryType::free),
         {"NEW", "FREE"}, false, {B::edit, B::cancel, B::confirm, B::print, B::markAsPaid},
         {B::confirm, B::print, B::markAsPaid}},
        {"partly paid packed delivery", delivery(DeliveryStatus::packed, PaymentStatus::partiallyPaid),
         {"PACKED", "PARTIAL"}, false, {B::edit, B::cancel, B::confirm, B::print, B::addPayment, B::markAsPaid},
         {B::confirm, B::print, B::addPayment, B::markAsPaid}},
        {"paid delivered delivery", delivery(DeliveryStatus::delivered, PaymentStatus::paid), {"DELIVERED"}, false,
         {B::edit, B::cancel, B::confirm, B::print, B::addPayment}, {B::print}},
        {"cancelled new delivery",
         delivery(DeliveryStatus::new_, PaymentStatus::unpaid, DeliveryType::normal,
                  QStringLiteral("deliveryOrder_CANCELLED")),
         {"NEW"}, true, {B::markAsPaid}, {}},
        {"delivery without details", make(QStringLiteral("deliveryOrder")), {"UNPAID"}, false,
         {B::edit, B::cancel, B::confirm, B::print, B::addPayment, B::markAsPaid},
         {B::print, B::addPayment, B::markAsPaid}},
        {"empty purchase order", make(QStringLiteral("purchaseOrder")), {"Received", "UNPAID"}, false,
         {B::edit, B::cancel, B::confirm, B::print, B::addPayment, B::markAsPaid}, {}},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same callbacks feed the badges and the second button list, as they depend on the
        // document. The first button list replaces them with the full set.
        const OrderCardCallbacks offered = SalesOrderOffers::cardCallbacks(c.invoice);
        EXPECT_EQ(badgeTexts(OrderCardRules::lineBadges(c.invoice, offered.salesOrderTap)), c.badges);
        EXPECT_EQ(OrderCardRules::showsTrailingCancelled(c.invoice), c.trailingCancelled);
        EXPECT_EQ(OrderCardRules::buttons(c.invoice, everyCallback()), c.buttonsWithEveryCallback);
        EXPECT_EQ(OrderCardRules::buttons(c.invoice, offered), c.salesPageButtons);
    }
}

// Returns and credit notes read as money given back: their own badge, the
// method beside it, and a negative amount on the card and in the table. The
// amount's caption says "Refunded" only where all of it was handed back.
TEST(OrderCardRulesTest, RefundsReadAsRefundsWithNegativeAmounts)
{
    // The stored status alone does not settle the caption. Both salesReturn cases are stored as
    // paid, but 3.3 of 3.3 handed back reads "Refunded" and 1.0 of 3.3 reads "Credited", while the
    // badge says REFUNDED for both.
    struct Case {
        const char* raw;
        PaymentStatus status;
        double paid;
        const char* badge;
        const char* tableStatus;
        const char* detail;
        const char* amount;
        const char* caption;
    } cases[] = {
        {"salesReturn", PaymentStatus::paid, 3.3, "REFUNDED", "Refunded", "Cash", "-$3.30", "Refunded"},
        {"creditNote", PaymentStatus::partiallyPaid, 1.0, "PART REFUNDED", "Part refunded", "Cash", "-$3.30", "Credited"},
        // Nothing handed back: the credit note settled what the invoice still owed.
        {"creditNote", PaymentStatus::unpaid, 0.0, "CREDITED", "Credited", "", "-$3.30", "Credited"},
        {"purchaseReturn", PaymentStatus::unpaid, 0.0, "CREDITED", "Credited", "", "-$3.30", "Credited"},
        // A part-paid order's return gives back what was paid and is stored as paid; the rest was credited.
        {"salesReturn", PaymentStatus::paid, 1.0, "REFUNDED", "Refunded", "Cash", "-$3.30", "Credited"},
        {"posOrder", PaymentStatus::paid, 3.3, "PAID", "Paid", "Cash", "$3.30", "Total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.raw) + " " + c.caption);
        Invoice invoice = make(QString::fromLatin1(c.raw), c.status);
        // The method is set on unpaid cases too, so their empty detail shows that the badge drops
        // the method when no money moved.
        invoice.paymentMethod = QStringLiteral("Cash");
        // The total is positive for every kind. The minus sign in "-$3.30" comes from the kind of
        // document, not from the stored amount.
        invoice.total = 3.3;
        invoice.amountPaid = c.paid;
        EXPECT_EQ(OrderCardRules::amountCaption(invoice, false), QLatin1String(c.caption));
        invoice.historicalMainCurrency = QStringLiteral("USD");
        const auto badges = OrderCardRules::lineBadges(invoice, false);
        ASSERT_EQ(badges.size(), 1u);
        EXPECT_EQ(badges[0].text, QLatin1String(c.badge));
        EXPECT_EQ(badges[0].detail, QLatin1String(c.detail));
        EXPECT_EQ(OrdersTableRules::statusBadge(invoice).text, QLatin1String(c.tableStatus));
        EXPECT_EQ(OrderCardRules::amountText(invoice), QLatin1String(c.amount));
        // Held back from the server, a return reads HELD whatever it stored; a sale is never held so.
        const auto held = OrderCardRules::lineBadges(invoice, false, false, {}, true);
        ASSERT_EQ(held.size(), 1u);
        // Comparing with a std::string compares the characters. Two plain const char pointers
        // would be compared by address.
        EXPECT_EQ(held[0].text, c.raw == std::string("posOrder") ? QLatin1String(c.badge) : QLatin1String("HELD"));
    }
    EXPECT_EQ(OrderCardRules::statusWord(QStringLiteral("HELD"), true), QString::fromUtf8("محجوز"));
    // No amount paid is set here, so the whole 3.3 counts as credited and the Arabic caption must
    // be the one for credit, not for a refund.
    Invoice credited = make(QStringLiteral("creditNote"));
    credited.total = 3.3;
    EXPECT_EQ(OrderCardRules::amountCaption(credited, true), QString::fromUtf8("المقيّد للحساب"));
}

TEST(OrderCardRulesTest, ConfirmedBadgeChipIsTappableOnlyWithIdAndCallback)
{
    Invoice withId = make(QStringLiteral("quotation_CONFIRMED"));
    withId.confirmedSalesOrderId = 77;
    const Invoice withoutId = make(QStringLiteral("quotation_CONFIRMED"));
    struct Case {
        const Invoice* invoice;
        bool tapGiven;
        std::optional<qint64> chip;
        bool tappable;
    } cases[] = {{&withId, true, 77, true}, {&withId, false, 77, false}, {&withoutId, true, std::nullopt, false}};
    for (const Case& c : cases) {
        const auto badges = OrderCardRules::lineBadges(*c.invoice, c.tapGiven);
        ASSERT_EQ(badges.size(), 1u);
        EXPECT_EQ(badges[0].chipId, c.chip);
        EXPECT_EQ(badges[0].tappable, c.tappable);
        // The chip names the sales order by its number; by its id only when none is known.
        if (c.chip) {
            EXPECT_EQ(badges[0].chipNumber, QString::number(*c.chip));
            EXPECT_EQ(OrderCardRules::lineBadges(*c.invoice, c.tapGiven, false, QStringLiteral("6677-O001"))[0].chipNumber,
                      QStringLiteral("6677-O001"));
        }
    }
}

TEST(OrderCardRulesTest, PaymentBadgeCarriesTheMethodUnlessCompact)
{
    Invoice invoice = make(QStringLiteral("salesOrder"), PaymentStatus::paid);
    invoice.paymentMethod = QStringLiteral("Card");
    EXPECT_EQ(OrderCardRules::lineBadges(invoice, false)[0].detail, QStringLiteral("Card"));
    // Compact mode, the third argument, removes the icon as well as the method and leaves only the
    // badge text.
    const OrderBadge compact = OrderCardRules::lineBadges(invoice, false, true)[0];
    EXPECT_TRUE(compact.detail.isEmpty());
    EXPECT_EQ(compact.icon, 0);
    invoice.paymentMethod = QString();
    EXPECT_TRUE(OrderCardRules::lineBadges(invoice, false)[0].detail.isEmpty());
}

TEST(OrderCardRulesTest, DetailTexts)
{
    Invoice invoice = make(QStringLiteral("salesOrder"));
    invoice.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    EXPECT_EQ(OrderCardRules::dateText(invoice), QStringLiteral("2025-03-05"));
    EXPECT_EQ(OrderCardRules::itemCountText(invoice), QStringLiteral("0 items"));
    // With no lines there is nothing to average, so the result is no text at all rather than "0%
    // OFF".
    EXPECT_EQ(OrderCardRules::discountText(invoice), std::nullopt);
    invoice.lines = {lineOf(1, 10)};
    EXPECT_EQ(OrderCardRules::itemCountText(invoice), QStringLiteral("1 item"));
    invoice.lines = {lineOf(1, 10), lineOf(4, 20), lineOf(5)};
    EXPECT_EQ(OrderCardRules::itemCountText(invoice), QStringLiteral("3 items"));
    // The average is weighted by quantity: (1 × 10 + 4 × 20 + 5 × 0) / 10 = 18. A plain mean of
    // the three lines would be 10. The undiscounted line counts too and pulls the figure down.
    EXPECT_DOUBLE_EQ(OrderCardRules::averageDiscount(invoice), 18.0);
    EXPECT_EQ(OrderCardRules::discountText(invoice), QStringLiteral("18% OFF"));
}

// The count of lines in Arabic: its own words, with the dual and the plural.
TEST(OrderCardRulesTest, ItemCountInArabic)
{
    // The counts sit on the borders of the grammar: 1 and 2 are words without a digit, 3 to 10
    // take the plural, and 11 returns to the singular noun that 0 uses.
    const std::vector<std::pair<int, QString>> cases{{0, QStringLiteral("0 عنصر")},
                                                     {1, QStringLiteral("عنصر واحد")},
                                                     {2, QStringLiteral("عنصران")},
                                                     {3, QStringLiteral("3 عناصر")},
                                                     {10, QStringLiteral("10 عناصر")},
                                                     {11, QStringLiteral("11 عنصر")}};
    for (const auto& [count, text] : cases) {
        Invoice invoice = make(QStringLiteral("salesOrder"));
        for (int i = 0; i < count; ++i) invoice.lines.push_back(lineOf(1, 10));
        EXPECT_EQ(OrderCardRules::itemCountText(invoice, true), text) << count;
    }
}

// On an Arabic page no card word stays English: every badge the rules give,
// of each kind and state, and the average discount.
TEST(OrderCardRulesTest, EveryCardWordInArabic)
{
    // Three purchase orders cover the receiving badges: 1 of 4 received is partial, 0 of 4 is
    // pending, and the one without lines counts as received.
    Invoice purchase = make(QStringLiteral("purchaseOrder"));
    purchase.lines = {lineOf(4, 0, 1)};
    Invoice pending = make(QStringLiteral("purchaseOrder"));
    pending.lines = {lineOf(4)};
    const Invoice invoices[] = {
        delivery(DeliveryStatus::new_), delivery(DeliveryStatus::packed), delivery(DeliveryStatus::delivered),
        delivery(DeliveryStatus::new_, PaymentStatus::partiallyPaid), delivery(DeliveryStatus::new_, PaymentStatus::unpaid, DeliveryType::free),
        make(QStringLiteral("quotation")), make(QStringLiteral("quotation_CONFIRMED")), make(QStringLiteral("quotation_CANCELLED")),
        make(QStringLiteral("salesOrder"), PaymentStatus::paid), make(QStringLiteral("salesOrder"), PaymentStatus::partiallyPaid),
        make(QStringLiteral("salesOrder_CANCELLED")), make(QStringLiteral("purchaseOrder")), purchase, pending};
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList seen;
    for (const Invoice& invoice : invoices)
        for (const OrderBadge& badge : OrderCardRules::lineBadges(invoice, true)) {
            // The English badge text is itself the key for the translation. The search for Latin
            // letters catches a word that comes back untranslated, so a new badge on these
            // documents needs its Arabic word as well.
            const QString arabic = OrderCardRules::statusWord(badge.text, true);
            EXPECT_FALSE(arabic.contains(latin)) << badge.text.toStdString() << " stays English";
            EXPECT_EQ(OrderCardRules::statusWord(badge.text, false), badge.text);
            seen << badge.text;
        }
    // This keeps the loop above from passing on too little. If the rules stopped giving one of
    // these badges, its translation would no longer be checked and nothing else here would tell.
    for (const char* word : {"NEW", "PACKED", "DELIVERED", "FREE", "PARTIAL", "CONFIRMED", "CANCELLED", "PAID", "UNPAID",
                             "Received", "Partially received", "Pending receipt"})
        EXPECT_TRUE(seen.contains(QLatin1String(word))) << word;
    EXPECT_EQ(OrderCardRules::statusWord(QStringLiteral("PACKED"), true), QStringLiteral("معبأ"));
    EXPECT_EQ(OrderCardRules::statusWord(QStringLiteral("DELIVERED"), true), QStringLiteral("تم التوصيل"));
    Invoice discounted = make(QStringLiteral("salesOrder"));
    discounted.lines = {lineOf(1, 10), lineOf(4, 20), lineOf(5)};
    EXPECT_EQ(OrderCardRules::discountText(discounted, true), QStringLiteral("18% خصم"));
}

TEST(OrderCardRulesTest, ReceivingStateOfPurchaseLines)
{
    struct Case {
        std::vector<InvoiceLine> lines;
        ReceivingState state;
    } cases[] = {{{}, ReceivingState::received},
                 {{lineOf(3, 0, 3), lineOf(2, 0, 5)}, ReceivingState::received},
                 {{lineOf(3, 0, 1), lineOf(2)}, ReceivingState::partiallyReceived},
                 {{lineOf(3), lineOf(2)}, ReceivingState::pending}};
    for (const Case& c : cases) {
        Invoice invoice = make(QStringLiteral("purchaseOrder"));
        invoice.lines = c.lines;
        EXPECT_EQ(OrderCardRules::receivingState(invoice), c.state);
    }
}

QStringList captions(const std::vector<OrdersTableEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries) out << e.caption;
    return out;
}

TEST(OrdersTableRulesTest, MenuEntriesAndStatusByKindAndState)
{
    Invoice confirmed = make(QStringLiteral("quotation_CONFIRMED"));
    confirmed.confirmedSalesOrderId = 12;
    // The flags are set by position, and only the fifth is on. The empty purchase order must then
    // offer both "Add Payment" and "Mark as Paid" and nothing else.
    const OrdersTableCallbacks purchasePage{false, false, false, false, true, false};
    // An empty {} for the callbacks is an empty optional, which selects the sales page's own
    // choice. It does not mean a set of callbacks that are all off. The table's status also
    // differs from the card's badge: an open quotation reads "Unpaid" here and NEW on the card.
    struct Case {
        const char* name;
        Invoice invoice;
        std::optional<OrdersTableCallbacks> given;  // none: what the sales page gives
        QStringList entries;
        const char* status;
    } cases[] = {
        {"paid sales order", make(QStringLiteral("salesOrder"), PaymentStatus::paid), {}, {"Print"}, "Paid"},
        {"unpaid sales order", make(QStringLiteral("salesOrder")), {}, {"Add Payment"}, "Unpaid"},
        {"cancelled quotation", make(QStringLiteral("quotation_CANCELLED")), {}, {}, "Cancelled"},
        {"confirmed quotation", confirmed, {}, {"Print", "View Sales Order"}, "Confirmed"},
        {"open quotation", make(QStringLiteral("quotation")), {}, {"Edit", "Confirm", "Cancel", "Print"}, "Unpaid"},
        {"delivered and paid", delivery(DeliveryStatus::delivered, PaymentStatus::paid), {}, {"Print"}, "Paid"},
        {"new delivery, partly paid", delivery(DeliveryStatus::new_, PaymentStatus::partiallyPaid), {},
         {"Mark as Packed", "Print", "Add Payment", "Mark as Paid"}, "Partial"},
        {"cancelled new delivery",
         delivery(DeliveryStatus::new_, PaymentStatus::unpaid, DeliveryType::normal,
                  QStringLiteral("deliveryOrder_CANCELLED")),
         {}, {}, "Cancelled"},
        {"unpaid sales return", make(QStringLiteral("salesReturn")), {}, {}, "Credited"},
        {"empty purchase order", make(QStringLiteral("purchaseOrder")), purchasePage, {"Add Payment", "Mark as Paid"},
         "Unpaid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument of value_or is evaluated even when the case brings its own callbacks, so
        // tableCallbacks also runs for the purchase order and has to cope with that kind.
        const auto given = c.given.value_or(SalesOrderOffers::tableCallbacks(c.invoice));
        EXPECT_EQ(captions(OrdersTableRules::menuEntries(c.invoice, given)), c.entries);
        EXPECT_EQ(OrdersTableRules::statusBadge(c.invoice).text, QString::fromLatin1(c.status));
    }
}

TEST(OrdersTableRulesTest, RowTexts)
{
    Invoice invoice = make(QStringLiteral("posOrder"));
    invoice.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    // The table puts the month first and adds the time, so 5 March reads 03/05/2025 09:07. The
    // card writes the same date as 2025-03-05.
    EXPECT_EQ(OrdersTableRules::dateText(invoice), QStringLiteral("03/05/2025 09:07"));
    invoice.customer.name.clear();
    EXPECT_EQ(OrdersTableRules::customerText(invoice), QStringLiteral("Walk-in"));
    EXPECT_EQ(OrdersTableRules::typeLabel(OrderType::purchaseReturn), QStringLiteral("P. Return"));
}

TEST(SalesOrderOffersTest, ConfirmActionNeverMovesACancelledDelivery)
{
    // A delivery moves one step at a time, from new to packed to delivered, and then has no
    // further action. The cancelled case still holds the status new_, so the cancellation has to
    // be checked before the status; otherwise it would be offered markPacked.
    struct Case {
        const char* name;
        Invoice invoice;
        ConfirmAction action;
    } cases[] = {
        {"open quotation", make(QStringLiteral("quotation")), ConfirmAction::confirmQuotation},
        {"confirmed quotation", make(QStringLiteral("quotation_CONFIRMED")), ConfirmAction::none},
        {"new delivery", delivery(DeliveryStatus::new_), ConfirmAction::markPacked},
        {"packed delivery", delivery(DeliveryStatus::packed), ConfirmAction::markDelivered},
        {"delivered", delivery(DeliveryStatus::delivered), ConfirmAction::none},
        {"cancelled new delivery",
         delivery(DeliveryStatus::new_, PaymentStatus::unpaid, DeliveryType::normal,
                  QStringLiteral("deliveryOrder_CANCELLED")),
         ConfirmAction::none},
        {"delivery without details", make(QStringLiteral("deliveryOrder")), ConfirmAction::none},
    };
    for (const Case& c : cases) EXPECT_EQ(SalesOrderOffers::confirmAction(c.invoice), c.action) << c.name;
}

// The card's item count reads in the page's language: an Arabic page showed "0 items".
TEST(OrderCardRulesTest, ItemCountsInEnglishAndArabic)
{
    struct Case {
        int lines;
        const char* english;
        const char* arabic;
    };
    // The texts are plain char literals, and the Arabic ones lie outside Latin-1, so they are
    // decoded with fromUtf8 below. QLatin1String would turn each byte into a character of its own.
    for (const Case& c : {Case{0, "0 items", "0 عنصر"}, Case{1, "1 item", "عنصر واحد"}, Case{3, "3 items", "3 عناصر"}}) {
        Invoice invoice = make(QStringLiteral("salesOrder"));
        for (int i = 0; i < c.lines; ++i) invoice.lines.push_back(lineOf(1, 10));
        EXPECT_EQ(OrderCardRules::itemCountText(invoice), QString::fromUtf8(c.english));
        EXPECT_EQ(OrderCardRules::itemCountText(invoice, true), QString::fromUtf8(c.arabic));
    }
}

TEST(SalesOrderOffersTest, PrintMenuByKind)
{
    // Only the texts are compared, in menu order: the print entries come first, then the PDF
    // entries for the same papers. A delivery adds its label at the end of both halves.
    const auto texts = [](const Invoice& invoice, bool english) {
        QStringList out;
        for (const auto& e : SalesOrderOffers::printMenu(invoice, english)) out << e.text;
        return out;
    };
    EXPECT_EQ(texts(make(QStringLiteral("quotation_CONFIRMED")), true),
              (QStringList{"Print Receipt", "Print A4 Quotation", "Save Receipt as PDF", "Save A4 Quotation as PDF"}));
    EXPECT_EQ(texts(make(QStringLiteral("salesOrder"), PaymentStatus::paid), true),
              (QStringList{"Print Receipt", "Print A4 Sales Order", "Save Receipt as PDF", "Save A4 Order as PDF"}));
    EXPECT_EQ(texts(delivery(DeliveryStatus::new_), true),
              (QStringList{"Print Receipt", "Print A4 Sales Order", "Print Delivery Label", "Save Receipt as PDF",
                           "Save A4 Order as PDF", "Save Delivery Label as PDF"}));
    // Index 2 is the delivery label in the English list too, so this also checks that the language
    // changes the words and not the order of the entries.
    EXPECT_EQ(texts(delivery(DeliveryStatus::new_), false).at(2), QStringLiteral("طباعة ملصق التوصيل"));
}

TEST(SalesOrderOffersTest, BulkListsLeaveOutCancelledPaidAndQuotations)
{
    std::vector<Invoice> filtered;
    // make() gives id 5 to everything, so the id is replaced here. The bulk lists pick documents
    // by id, and equal ids could not be told apart.
    const auto add = [&filtered](qint64 id, const char* raw, PaymentStatus status) {
        Invoice invoice = make(QString::fromLatin1(raw), status);
        invoice.id = id;
        filtered.push_back(invoice);
    };
    add(1, "salesOrder", PaymentStatus::unpaid);
    add(2, "salesOrder_CANCELLED", PaymentStatus::unpaid);
    add(3, "deliveryOrder", PaymentStatus::partiallyPaid);
    add(4, "quotation", PaymentStatus::unpaid);
    add(5, "salesOrder", PaymentStatus::paid);
    add(6, "quotation_CONFIRMED", PaymentStatus::unpaid);
    add(7, "salesOrder", PaymentStatus::unpaid);  // not selected
    // Id 99 belongs to no document in the list and must simply have no effect. Document 7 would be
    // payable, but it is not selected.
    const QSet<qint64> selected{1, 2, 3, 4, 5, 6, 99};
    std::vector<qint64> payable;
    for (const auto& i : SalesOrderOffers::payable(filtered, selected)) payable.push_back(*i.id);
    // Document 3 shows that a partly paid order is still payable. The others fall out for
    // different reasons: 2 is cancelled, 4 and 6 are quotations, and 5 is already paid.
    EXPECT_EQ(payable, (std::vector<qint64>{1, 3}));
    std::vector<qint64> quotations;
    for (const auto& i : SalesOrderOffers::actionableQuotations(filtered, selected)) quotations.push_back(*i.id);
    // Document 6 is a selected quotation too, but it is already confirmed, so there is nothing
    // left to confirm or cancel on it.
    EXPECT_EQ(quotations, (std::vector<qint64>{4}));
}

}  // namespace
}  // namespace orvo
