/*
 * Holds the receive dialog's entries as text beside the order's lines and derives every figure
 * from the two. Both vectors share one index, and entered() is the single place where text becomes
 * a number, so totals, states, checks and the lines to write agree. The stored lines are never
 * changed; newLines() raises a copy.
 */
#include "app/features/purchases/services/receive_quantities.h"

#include <algorithm>

namespace orvo {

ReceiveQuantities::ReceiveQuantities(std::vector<InvoiceLine> lines) : lines_(std::move(lines))
{
    texts_.reserve(lines_.size());
    // A line received past its order (an order edited to fewer) proposes
    // nothing rather than a negative figure that would block the save.
    for (int i = 0; i < lineCount(); ++i) texts_.push_back(QString::number(std::max<qint64>(0, remaining(i))));
}

qint64 ReceiveQuantities::remaining(int i) const
{
    return line(i).quantity - line(i).receivedQuantity;
}

bool ReceiveQuantities::receivedBefore(int i) const
{
    return line(i).receivedQuantity >= line(i).quantity;
}

qint64 ReceiveQuantities::entered(int i) const
{
    bool ok = false;
    // The whole trimmed text must be a number: " 3 " gives 3, while "3a" gives 0.
    const qint64 value = text(i).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

ReceiveLineState ReceiveQuantities::state(int i) const
{
    const qint64 total = newTotal(i);
    // Tested first, so a line ordered as 0 is complete with nothing entered.
    if (total >= line(i).quantity) return ReceiveLineState::complete;
    return total >= 1 ? ReceiveLineState::partial : ReceiveLineState::none;
}

double ReceiveQuantities::progress(int i) const
{
    const qint64 ordered = line(i).quantity;
    if (ordered < 1) return 0.0;
    return std::clamp(double(newTotal(i)) / double(ordered), 0.0, 1.0);
}

QString ReceiveQuantities::clampTyped(int i, const QString& typed) const
{
    QString digits;
    for (const QChar c : typed) {
        // isDigit() also accepts digits of other scripts; the bound of 128 keeps only 0 to 9.
        if (c.isDigit() && c.unicode() < 128) digits += c;
    }
    if (digits.isEmpty()) return digits;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Too many digits to read is more than any remaining quantity too; a line
    // received past its order takes 0, the digits-only field's floor.
    const qint64 top = std::max<qint64>(0, remaining(i));
    // With 40 left, "250" turns into "40", and "-5" has already lost its sign and stays "5".
    if (!ok || value > top) return QString::number(top);
    return digits;
}

QString ReceiveQuantities::stepped(int i, int step) const
{
    const qint64 top = std::max<qint64>(0, remaining(i));
    // With 5 left, a step up from 5 stays at 5; unreadable text steps from 0.
    return QString::number(std::clamp<qint64>(entered(i) + step, 0, top));
}

qint64 ReceiveQuantities::totalOrdered() const
{
    qint64 sum = 0;
    for (const InvoiceLine& l : lines_) sum += l.quantity;
    return sum;
}

qint64 ReceiveQuantities::totalReceivedBefore() const
{
    qint64 sum = 0;
    for (const InvoiceLine& l : lines_) sum += l.receivedQuantity;
    return sum;
}

qint64 ReceiveQuantities::totalToReceive() const
{
    qint64 sum = 0;
    for (int i = 0; i < lineCount(); ++i) sum += entered(i);
    return sum;
}

std::optional<QString> ReceiveQuantities::validate() const
{
    bool any = false;
    for (int i = 0; i < lineCount(); ++i) {
        const qint64 e = entered(i);
        // An over-received line has 0 left, so an entry of 0 passes and 1 is refused.
        const qint64 left = std::max<qint64>(0, remaining(i));
        if (e < 0) return line(i).product.name + QStringLiteral(": quantity cannot be negative");
        if (e > left) return line(i).product.name + QStringLiteral(": cannot receive more than remaining (%1)").arg(left);
        any = any || e > 0;
    }
    if (!any) return QString::fromLatin1(kNothingEntered);
    return std::nullopt;
}

std::vector<InvoiceLine> ReceiveQuantities::newLines() const
{
    std::vector<InvoiceLine> out = lines_;
    for (int i = 0; i < lineCount(); ++i) out[std::size_t(i)].receivedQuantity = newTotal(i);
    return out;
}

}  // namespace orvo
