// One customer receipt, as the till, the sales list and the details page
// hand it to ReceiptService: the sold lines, the business identity, the
// delivery and payment values, and the money settings the amounts are in
// (today's at the till, the document's own for a stored document). Values.
#pragma once

#include "app/features/pos/models/cart_item.h"
#include "app/features/pos/services/receipt_size.h"
#include "app/models/money_settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct Receipt {
    std::vector<CartItem> items;
    QString companyName;
    std::optional<QString> customerName;
    std::optional<QByteArray> logoBytes;
    std::optional<QString> orderNote;
    std::optional<double> orderDiscountPercent;
    double total = 0;  // before the order discount (the cart total)
    // A stored document's own total (after its order discount, with any tax
    // added): what the saved receipt shows as its TOTAL.
    std::optional<double> documentTotal;
    std::optional<QString> receiptNumber;
    std::optional<QString> customerPhone;
    QString serverName;
    bool showCustomerPhoneOnReceipt = true;
    bool showProductItemCountOnReceipt = true;
    ReceiptSize size = ReceiptSize::medium;

    std::optional<QString> address1;
    std::optional<QString> address2;
    std::optional<double> amountPaid;
    std::optional<QString> attentions;
    std::optional<QString> barcode;
    std::optional<QString> customizationDetails;
    std::optional<int> numberOfBags;
    std::optional<QString> orderType;  // an OrderType value name
    std::optional<QString> phoneNumber2;
    std::optional<double> remainingBalance;
    std::optional<QDateTime> scheduledTime;
    std::optional<QString> tableName;
    std::optional<QDateTime> timeOrderTaken;
    std::optional<QString> timeToReceive;
    // A refund's original sale, by the number it was sold under.
    std::optional<QString> originalNumber;

    // The currency, rate and tax the amounts are in.
    MoneySettings money = MoneySettings::current();

    // A return or a credit note: its receipt names its kind and shows what
    // was refunded and paid back, never "TOTAL" and "Amount Paid".
    [[nodiscard]] bool isRefund() const;
    // "RETURN", "PURCHASE RETURN", "CREDIT NOTE"; empty for every other kind.
    [[nodiscard]] QString kindTitle() const;
    // The labels of the total and of the payment rows, by kind:
    // "TOTAL" / "REFUNDED" ("CREDITED" with a rest set against the balance),
    // "Amount Paid" / "Paid back", "Remaining Balance" /
    // "Set against balance" (what a return of an unpaid sale settles).
    [[nodiscard]] QString totalLabel() const;
    [[nodiscard]] QString paidLabel() const;
    [[nodiscard]] QString balanceLabel() const;
};

// The money figures of a receipt, all in its main currency, rounded as the
// document they come from is stored (DocumentFigures): its lines add up to
// its totals. A purchase order's lines are at cost.
struct ReceiptLineFigures {
    double price = 0;      // the line's price before its discount
    double unitPrice = 0;  // after the line discount, before tax added
    double amount = 0;     // the line's amount before tax added
    double amountWithTax = 0;
};

struct ReceiptFigures {
    double grossSubtotal = 0;  // the lines before any discount
    double itemDiscount = 0;
    double orderDiscount = 0;
    double net = 0;
    double subtotal = 0;
    double tax = 0;
    double totalShown = 0;
    double secondaryTotal = 0;
    bool showsSecondary = false;  // only once an exchange rate is set
    // The tax is the sum of the lines' rounded taxes and differs from the
    // rate over the subtotal by a rounding: the receipt says so.
    bool taxByLine = false;
    std::vector<ReceiptLineFigures> lines;  // one per item, in order

    [[nodiscard]] static ReceiptFigures of(const Receipt& receipt);
};

// Amounts and numbers written as the receipts write them.
class ReceiptFormat {
public:
    [[nodiscard]] static QString money(const MoneySettings& m, double amount);
    // The amount in the other currency of `m` ("LBP" beside "USD").
    [[nodiscard]] static QString secondaryMoney(const MoneySettings& m, double amountInMain);
    // A unit price to the places it has (up to four), never fewer than the
    // currency's: 1.335 reads "$1.335", so "3 x $1.335" adds up to "$4.01".
    [[nodiscard]] static QString unitMoney(const MoneySettings& m, double amount);
    [[nodiscard]] static QString oneDecimal(double value);
    // "03/07/2025 9:05 PM"
    [[nodiscard]] static QString dateTime(const QDateTime& at);
    // "Today at 9:05 PM", "Tomorrow at ...", "Mar 7 at ..." against `now`.
    [[nodiscard]] static QString scheduledTime(const QDateTime& at, const QDateTime& now);
    // "03/07/2025 21:05:09"
    [[nodiscard]] static QString footerTime(const QDateTime& at);
    // "2025-03-07"
    [[nodiscard]] static QString isoDate(const QDateTime& at);
};

}  // namespace orvo
