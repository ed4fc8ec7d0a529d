/*
 * Derives a card's badges, texts and buttons from one invoice. The kind comes from the orderType
 * enum, while cancelled and confirmed are read from the raw type text, so many decisions combine
 * both. lineBadges picks a branch by kind and hands the status to the receiving, delivery, payment
 * or refund helper. Badge texts are English words that double as lookup keys for statusWord,
 * whereas the count, discount and caption texts take the language directly. Nothing is kept
 * between calls, so the functions can be called in any order.
 */
#include "app/widgets/document_list/order_card_rules.h"

#include "app/models/return_credit_cap.h"
#include "app/services/money/currency_service.h"

#include <cmath>

namespace orvo {

namespace {

namespace icon {
// Code points from Unicode's private use area: they show as pictures only in an icon font that
// maps them. Each fits one char16_t, and none is 0, which OrderBadge keeps for "no icon".
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t cancel = 0xe5c9;
constexpr char16_t newReleases = 0xe031;
constexpr char16_t box = 0xe1a1;
constexpr char16_t gift = 0xe8f6;
constexpr char16_t hourglass = 0xe88b;
constexpr char16_t pending = 0xef64;
constexpr char16_t fiberNew = 0xe05e;
constexpr char16_t openBox = 0xe179;
constexpr char16_t clock = 0xe8b5;
constexpr char16_t undo = 0xe166;
}  // namespace icon

bool isKind(const Invoice& invoice, OrderType type)
{
    return invoice.orderType == type;
}

OrderBadge receivingBadge(ReceivingState state)
{
    switch (state) {
    case ReceivingState::received: return {QStringLiteral("Received"), order_colors::successGreen, icon::box};
    case ReceivingState::partiallyReceived:
        return {QStringLiteral("Partially received"), order_colors::infoBlue, icon::openBox};
    case ReceivingState::pending: return {QStringLiteral("Pending receipt"), order_colors::amber, icon::clock};
    }
    // Reached only by a value outside the enum; the result is an empty badge with no text and no
    // icon. The switch has no default, so a compiler can warn when a new state lacks its case.
    return {};
}

OrderBadge deliveryBadge(DeliveryStatus status)
{
    switch (status) {
    case DeliveryStatus::new_: return {QStringLiteral("NEW"), order_colors::warningOrange, icon::newReleases};
    case DeliveryStatus::packed: return {QStringLiteral("PACKED"), order_colors::mediumBlue, icon::box};
    case DeliveryStatus::delivered:
        return {QStringLiteral("DELIVERED"), order_colors::successGreen, icon::checkCircle};
    }
    return {};
}

}  // namespace

bool OrderCardRules::isCancelled(const Invoice& invoice)
{
    // The suffix counts wherever it stands in the raw text, and orderType is not consulted. The
    // same holds for the confirmed test below.
    return invoice.rawOrderType.contains(QLatin1String(kCancelledSuffix));
}

bool OrderCardRules::isConfirmed(const Invoice& invoice)
{
    return invoice.rawOrderType.contains(QLatin1String(kConfirmedSuffix));
}

ReceivingState OrderCardRules::receivingState(const Invoice& invoice)
{
    // Starts from "all received" and lets a line disprove it, which is why an empty document ends
    // as received. Ordered 5 and 3 with 5 and 0 received gives all = false, any = true: partially
    // received. A line that received more than it ordered still counts as complete.
    bool all = true;
    bool any = false;
    for (const InvoiceLine& line : invoice.lines) {
        if (line.receivedQuantity < line.quantity) all = false;
        if (line.receivedQuantity > 0) any = true;
    }
    if (all) return ReceivingState::received;
    return any ? ReceivingState::partiallyReceived : ReceivingState::pending;
}

OrderBadge OrderCardRules::paymentBadge(PaymentStatus status, const std::optional<QString>& method,
                                        bool compactBadges)
{
    OrderBadge badge;
    switch (status) {
    case PaymentStatus::paid: badge = {QStringLiteral("PAID"), order_colors::successGreen, icon::checkCircle}; break;
    case PaymentStatus::partiallyPaid:
        badge = {QStringLiteral("PARTIAL"), order_colors::lightBlue, icon::hourglass};
        break;
    case PaymentStatus::unpaid: badge = {QStringLiteral("UNPAID"), order_colors::warningOrange, icon::pending}; break;
    }
    // Compact badges lose the icon and the payment method together; the method is only looked at
    // in the full form, and an empty one adds no detail.
    if (compactBadges) badge.icon = 0;
    else if (method && !method->isEmpty()) badge.detail = *method;
    return badge;
}

OrderBadge OrderCardRules::refundBadge(PaymentStatus status, const std::optional<QString>& method, bool compactBadges)
{
    OrderBadge badge;
    switch (status) {
    case PaymentStatus::paid: badge = {QStringLiteral("REFUNDED"), order_colors::purple, icon::undo}; break;
    case PaymentStatus::partiallyPaid:
        badge = {QStringLiteral("PART REFUNDED"), order_colors::purple, icon::undo};
        break;
    // Nothing handed back: the whole return settled what the customer owed.
    case PaymentStatus::unpaid: badge = {QStringLiteral("CREDITED"), order_colors::secondaryGrey, icon::undo}; break;
    }
    // As in paymentBadge, but a credited return shows no method even when the document carries
    // one, since no money moved by it.
    if (compactBadges) badge.icon = 0;
    else if (method && !method->isEmpty() && status != PaymentStatus::unpaid) badge.detail = *method;
    return badge;
}

// The order of the branches decides what wins: a quotation is tested for confirmed before
// cancelled, and a held return before its refund status. A delivery order without delivery data
// fails the first test and ends in the last branch with an ordinary payment badge.
std::vector<OrderBadge> OrderCardRules::lineBadges(const Invoice& invoice, bool salesOrderTapGiven,
                                                   bool compactBadges, const QString& linkedNumber, bool held)
{
    std::vector<OrderBadge> badges;
    const bool quotation = isKind(invoice, OrderType::quotation);
    if (isKind(invoice, OrderType::deliveryOrder) && invoice.deliveryOrder) {
        badges.push_back(deliveryBadge(invoice.deliveryOrder->deliveryStatus));
        // A free delivery never shows a payment badge. Otherwise only a partial payment is worth a
        // second one: packed and partially paid gives PACKED, PARTIAL, while packed and unpaid
        // gives PACKED alone. No method is passed, so PARTIAL has no detail here.
        if (invoice.deliveryOrder->deliveryType == DeliveryType::free) {
            badges.push_back({QStringLiteral("FREE"), order_colors::successGreen, icon::gift});
        } else if (invoice.paymentStatus == PaymentStatus::partiallyPaid) {
            badges.push_back(paymentBadge(PaymentStatus::partiallyPaid, std::nullopt, compactBadges));
        }
    } else if (quotation && isConfirmed(invoice)) {
        OrderBadge confirmed{QStringLiteral("CONFIRMED"), order_colors::successGreen, icon::checkCircle};
        confirmed.chipId = invoice.confirmedSalesOrderId;
        // The chip exists only with a sales order id. Id 42 without a linked number shows 42; with
        // one, the linked number is shown while chipId stays 42.
        if (confirmed.chipId)
            confirmed.chipNumber = linkedNumber.isEmpty() ? QString::number(*confirmed.chipId) : linkedNumber;
        confirmed.tappable = invoice.confirmedSalesOrderId.has_value() && salesOrderTapGiven;
        badges.push_back(confirmed);
    } else if (quotation && isCancelled(invoice)) {
        badges.push_back({QStringLiteral("CANCELLED"), order_colors::softRed, icon::cancel});
    } else if (quotation) {
        badges.push_back({QStringLiteral("NEW"), order_colors::infoBlue, icon::fiberNew});
    } else if (isRefundKind(invoice.orderType) && held) {
        // Not on the server and maybe never: nothing reads as paid out.
        OrderBadge badge{QStringLiteral("HELD"), order_colors::softRed, icon::cancel};
        if (compactBadges) badge.icon = 0;
        badges.push_back(badge);
    } else if (isRefundKind(invoice.orderType)) {
        badges.push_back(refundBadge(invoice.paymentStatus, invoice.paymentMethod, compactBadges));
    } else {
        // A purchase order gets two badges, goods first and then money, because the two progress
        // separately.
        if (isKind(invoice, OrderType::purchaseOrder)) badges.push_back(receivingBadge(receivingState(invoice)));
        badges.push_back(paymentBadge(invoice.paymentStatus, invoice.paymentMethod, compactBadges));
    }
    return badges;
}

bool OrderCardRules::showsTrailingCancelled(const Invoice& invoice)
{
    // A cancelled quotation already has its CANCELLED badge from lineBadges, so a trailing mark
    // would say it twice.
    return isCancelled(invoice) && !isKind(invoice, OrderType::quotation);
}

// A button needs its callback given and the document's state to allow it. The order of the pushes
// is the order of the returned list.
std::vector<OrderCardButton> OrderCardRules::buttons(const Invoice& invoice, const OrderCardCallbacks& given)
{
    const bool cancelled = isCancelled(invoice);
    // Open means neither cancelled nor confirmed: a confirmed document loses edit, cancel and
    // confirm but can still be printed.
    const bool open = !cancelled && !isConfirmed(invoice);
    // Covers partially paid documents too, as part of the amount is still due.
    const bool unpaid = invoice.paymentStatus != PaymentStatus::paid;
    const bool freeDelivery = invoice.deliveryOrder && invoice.deliveryOrder->deliveryType == DeliveryType::free;
    std::vector<OrderCardButton> buttons;
    if (given.edit && open) buttons.push_back(OrderCardButton::edit);
    if (given.cancel && open) buttons.push_back(OrderCardButton::cancel);
    if (given.confirm && open) buttons.push_back(OrderCardButton::confirm);
    if (given.print && !cancelled) buttons.push_back(OrderCardButton::print);
    if (given.addPayment && !cancelled && !freeDelivery) buttons.push_back(OrderCardButton::addPayment);
    if (given.markAsPaid && unpaid) buttons.push_back(OrderCardButton::markAsPaid);
    // A purchase order without lines counts as received, so it offers no receive button.
    if (given.receiveProducts && isKind(invoice, OrderType::purchaseOrder) &&
        receivingState(invoice) != ReceivingState::received) {
        buttons.push_back(OrderCardButton::receiveProducts);
    }
    return buttons;
}

QString OrderCardRules::dateText(const Invoice& invoice)
{
    // Only the day is used, the time is dropped. Month and day are padded to two digits, so these
    // texts also sort by date for four-digit years. An invalid date gives "0-00-00".
    const QDate day = invoice.date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString OrderCardRules::itemCountText(const Invoice& invoice, bool arabic)
{
    const auto n = qint64(invoice.lines.size());
    // Only exactly one is singular in English, so an empty document reads "0 items". In Arabic,
    // zero falls through to the last form, together with eleven and up.
    if (!arabic) return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("item") : QStringLiteral("items"));
    // Arabic counts: one, two (dual), three to ten (plural), and the rest.
    if (n == 1) return QStringLiteral("عنصر واحد");
    if (n == 2) return QStringLiteral("عنصران");
    if (n >= 3 && n <= 10) return QStringLiteral("%1 عناصر").arg(n);
    return QStringLiteral("%1 عنصر").arg(n);
}

double OrderCardRules::averageDiscount(const Invoice& invoice)
{
    double weighted = 0.0;
    double quantity = 0.0;
    for (const InvoiceLine& line : invoice.lines) {
        // Undiscounted lines stay out of both sums, or they would pull the average down. With 2
        // pieces at 10%, 1 at 30% and 5 at 0%, the result is (20 + 30) / 3, about 16.7, which
        // discountText shows as 17%.
        if (line.discountPercent <= 0.0) continue;
        weighted += line.discountPercent * double(line.quantity);
        quantity += double(line.quantity);
    }
    // Guards the division when no line is discounted, or when the discounted lines have no
    // quantity.
    return quantity > 0.0 ? weighted / quantity : 0.0;
}

std::optional<QString> OrderCardRules::discountText(const Invoice& invoice, bool arabic)
{
    const double average = averageDiscount(invoice);
    if (average <= 0.0) return std::nullopt;
    // Rounds to the nearest whole number with halves going up, so 12.5 shows as 13. In the
    // patterns below, arg() replaces only "%1"; the second "%" has no digit after it and stays as
    // text.
    const qint64 shown = qint64(std::llround(average));
    // The figure first: so its "%" stays beside it whatever direction the line is drawn in.
    return arabic ? QStringLiteral("%1% خصم").arg(shown) : QStringLiteral("%1% OFF").arg(shown);
}

QString OrderCardRules::statusWord(const QString& english, bool arabic)
{
    // The left column must match the badge texts above letter for letter, case included. A badge
    // text changed or added without its row here stays English on an Arabic page.
    static const char* const words[][2] = {
        {"PAID", "مدفوع"},        {"UNPAID", "غير مدفوع"}, {"PARTIAL", "جزئي"},   {"CONFIRMED", "مؤكد"},
        {"CANCELLED", "ملغي"},    {"NEW", "جديد"},         {"FREE", "مجاني"},     {"PACKED", "معبأ"},
        {"DELIVERED", "تم التوصيل"},                          {"Received", "مستلم"},
        {"Partially received", "مستلم جزئياً"},             {"Pending receipt", "بانتظار الاستلام"},
        {"REFUNDED", "مُسترد"},   {"PART REFUNDED", "مُسترد جزئياً"},               {"CREDITED", "مقيّد للحساب"},
        {"HELD", "محجوز"}};
    if (!arabic) return english;
    for (const auto& word : words)
        if (english == QLatin1String(word[0])) return QString::fromUtf8(word[1]);
    return english;
}

std::optional<QString> OrderCardRules::deliveryCode(const Invoice& invoice)
{
    // Three things must hold: the delivery kind, its delivery data and a code that is not empty.
    // Callers therefore never get an empty code, only none.
    if (!isKind(invoice, OrderType::deliveryOrder) || !invoice.deliveryOrder) return std::nullopt;
    const auto& code = invoice.deliveryOrder->orderBarcode;
    if (!code || code->isEmpty()) return std::nullopt;
    return *code;
}

QString OrderCardRules::amountCaption(const Invoice& invoice, bool arabic)
{
    if (!isRefundKind(invoice.orderType)) return arabic ? QStringLiteral("الإجمالي") : QStringLiteral("Total");
    // Decided by the amounts as well as the status, unlike refundBadge, which looks at the status
    // alone.
    if (handedAllBack(invoice.paymentStatus, invoice.total, invoice.amountPaid))
        return arabic ? QStringLiteral("المُسترد") : QStringLiteral("Refunded");
    return arabic ? QStringLiteral("المقيّد للحساب") : QStringLiteral("Credited");
}

QString OrderCardRules::amountText(const Invoice& invoice, std::optional<double> amountOverride)
{
    // Money that went back reads as negative, as it counts against the day.
    const double amount = amountOverride.value_or(invoice.total);
    // An override is shown with the sign it came with; only the document's own total is turned
    // negative. The test for more than zero keeps a zero return from reading "-0" and a total
    // already below zero from getting a second minus.
    const bool back = isRefundKind(invoice.orderType) && !amountOverride && amount > 0;
    const QString text = CurrencyService::formatCurrency(invoice.historicalMainCurrency, amount);
    return back ? QLatin1Char('-') + text : text;
}

}  // namespace orvo
