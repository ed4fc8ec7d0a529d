/*
 * Keeps three texts, one for each field, and turns each accepted key into a new text and then into
 * a callback that changes the line. Keyboard keys pass a repeat filter in handleKey() and join the
 * numpad's path in pressKey(), which checks the limits before it touches the field and calls
 * apply() last. The replace_ flag decides whether the next digit starts a new entry or extends the
 * text. sync() closes the loop by rewriting the fields that no longer read as what the line holds.
 */
#include "app/features/pos/widgets/cart_line_editor_state.h"

#include "app/features/pos/widgets/cart_sidebar_rules.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace orvo {

namespace {

// Digits past the bound, however many: a 13-digit code never reads as a number that fits.
bool quantityPastBound(const QString& text)
{
    // The sign and leading zeros are dropped before counting, so "0000000012" is 12 and passes,
    // while "100000" is refused. At most nine digits reach toLongLong(), which cannot overflow on
    // them.
    QString digits = text;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) digits.remove(0, 1);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    if (digits.size() > 9) return true;
    return digits.toLongLong() > CartLineEditorState::kMaxQuantity;
}

}  // namespace

// The line must not be null. It and the context are set before the body runs, as currentPrice()
// reads both.
CartLineEditorState::CartLineEditorState(CartLine line, CartLineEditorContext context)
    : line_(std::move(line)), context_(std::move(context))
{
    quantity_ = QString::number(line_->quantity);
    price_ = decimalText(currentPrice());
    discount_ = decimalText(line_->discountPercent.value_or(0.0));
}

QString CartLineEditorState::decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The short form of 0.00001 is "1e-05", which readDecimal() would take as 0 because its
    // pattern knows no exponent. The plain form keeps the text readable both ways.
    if (text.contains(QLatin1Char('e'))) text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

double CartLineEditorState::readDecimal(const QString& text)
{
    // Also accepts ".5" and a leading sign. An empty text or a lone "-" does not match and reads
    // as 0.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
    if (!decimal.match(text).hasMatch()) return 0.0;
    QString t = text;
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t.toDouble();
}

qint64 CartLineEditorState::readWhole(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!whole.match(text).hasMatch()) return 0;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // A number too long for 64 bits reads as 0, which apply() does not send as a quantity.
    return ok ? value : 0;
}

bool CartLineEditorState::discountLocked() const
{
    return context_.orderDiscountPercent && *context_.orderDiscountPercent > 0;
}

QString CartLineEditorState::field(Mode mode) const
{
    switch (mode) {
    case Mode::quantity: return quantity_;
    case Mode::price: return price_;
    case Mode::discount: return discount_;
    }
    return {};
}

QString& CartLineEditorState::fieldRef()
{
    switch (mode_) {
    case Mode::quantity: return quantity_;
    case Mode::price: return price_;
    case Mode::discount: break;
    }
    return discount_;
}

// The constructor, sync() and the line total check all take the price from here, so on a purchase
// order each of them works with the cost.
double CartLineEditorState::currentPrice() const
{
    if (context_.orderType == OrderType::purchaseOrder) return CartSidebarRules::purchaseCost(*line_, context_.money);
    return line_->unitPrice(context_.money);
}

void CartLineEditorState::setMode(Mode mode)
{
    if (mode == Mode::discount && discountLocked()) return;
    mode_ = mode;
    // Set even when the mode stays the same: pressing Q again while on quantity starts a new
    // entry.
    replace_ = true;
}

// Must accept the same keys as the switch in handleKey(). It leaves lastKeyDown_ alone: a stamp
// stored here would make the real press that follows look like a quick repeat.
bool CartLineEditorState::takesKey(int key) const
{
    switch (key) {
    case Qt::Key_Q:
    case Qt::Key_P:
    case Qt::Key_Period:
    case Qt::Key_Minus:
    case Qt::Key_Backspace: return true;
    case Qt::Key_D: return !discountLocked();
    default: return key >= Qt::Key_0 && key <= Qt::Key_9;
    }
}

bool CartLineEditorState::handleKey(int key, qint64 timestampMs, bool autoRepeat)
{
    if (autoRepeat) return false;
    // The window runs from the last accepted press, as a swallowed one is not stored. With the
    // same key at 1000, 1100 and 1160 ms, the second is dropped and the third counts, being 160 ms
    // after the first. A stamp that runs backwards counts as a new press.
    if (lastKeyDown_ && lastKeyDown_->first == key && timestampMs - lastKeyDown_->second < kRepeatWindowMs
        && timestampMs >= lastKeyDown_->second) {
        return true;
    }
    lastKeyDown_ = std::make_pair(key, timestampMs);
    switch (key) {
    case Qt::Key_Q: setMode(Mode::quantity); return true;
    case Qt::Key_P: setMode(Mode::price); return true;
    case Qt::Key_D:
        if (discountLocked()) return false;
        setMode(Mode::discount);
        return true;
    case Qt::Key_Period: pressKey(QStringLiteral(".")); return true;
    case Qt::Key_Minus: pressKey(QStringLiteral("+/-")); return true;
    case Qt::Key_Backspace: pressKey(QStringLiteral("backspace")); return true;
    default: break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        pressKey(QString(QChar('0' + (key - Qt::Key_0))));
        return true;
    }
    return false;
}

void CartLineEditorState::pressKey(const QString& key)
{
    notice_.clear();
    QString& f = fieldRef();
    if (key == QLatin1String("backspace")) {
        if (f.isEmpty()) return;
        f.chop(1);
        // With the text gone, the next digit or point starts a new entry.
        if (f.isEmpty()) replace_ = true;
    } else if (key == QLatin1String("+/-")) {
        if (f.startsWith(QLatin1Char('-'))) {
            f.remove(0, 1);
        } else if (!f.isEmpty()) {
            f.prepend(QLatin1Char('-'));
        }
    } else if (key == QLatin1String(".")) {
        // A fresh entry starts at "0." even when the shown value has a point.
        if (!replace_ && f.contains(QLatin1Char('.'))) return;
        // On a fresh price entry "." and then "5" give "0." and "0.5"; the first reads as 0 and is
        // not sent to the line.
        f = replace_ ? QStringLiteral("0.") : f + QLatin1Char('.');
        replace_ = false;
    } else {
        const QString next = replace_ ? key : f + key;
        // A quantity past the bound is refused whole: the field keeps what the line holds.
        if (mode_ == Mode::quantity && quantityPastBound(next)) {
            notice_ = QStringLiteral("Quantity cannot be more than %1").arg(QLocale(QLocale::English).toString(kMaxQuantity));
            return;
        }
        // The server keeps a line's unit price under a million million: a larger
        // one would hold the whole order back at every push.
        if (mode_ == Mode::price && readDecimal(next) > kLargestStoredAmount) {
            notice_ = context_.orderType == OrderType::purchaseOrder ? QStringLiteral("Cost is too large.")
                                                                     : QStringLiteral("Price is too large.");
            return;
        }
        // Nor the line's amount past what a stored total holds.
        if (lineAmountPastBound(next)) {
            notice_ = QStringLiteral("Line total is too large.");
            return;
        }
        f = next;
        replace_ = false;
    }
    // Comes last, once the text and replace_ are settled. The callback changes the line, and a
    // sync() after it should find the field already reading as the value sent, or it would rewrite
    // the text and begin a new entry.
    apply();
}

bool CartLineEditorState::lineAmountPastBound(const QString& next) const
{
    double amount = 0.0;
    if (mode_ == Mode::quantity) amount = double(readWhole(next)) * currentPrice();
    else if (mode_ == Mode::price) amount = readDecimal(next) * double(line_->quantity);
    else return false;
    // Written as a negated comparison so that a NaN amount counts as past the bound too. The
    // absolute value covers entries with a minus sign.
    return !(std::abs(amount) <= kLargestStoredTotal);
}

void CartLineEditorState::apply()
{
    switch (mode_) {
    case Mode::quantity: {
        const qint64 q = readWhole(quantity_);
        // An empty text, a minus or a decimal point reads as zero or less here or fails to parse,
        // so the line keeps its quantity while the field is being typed.
        if (q > 0 && q <= kMaxQuantity && context_.onChangeItemQuantity) {
            context_.onChangeItemQuantity(line_, static_cast<int>(q));
        }
        break;
    }
    case Mode::price: {
        const double p = readDecimal(price_);
        // What was typed is the unit price the line is to show, options and all.
        if (p > 0 && std::isfinite(p) && context_.onChangeItemPrice) context_.onChangeItemPrice(line_, p);
        break;
    }
    case Mode::discount: {
        if (discountLocked()) break;
        // A typed 150 is sent as 100, and an emptied field as 0, which takes the discount off.
        const double d = std::min(readDecimal(discount_), 100.0);
        if (context_.onChangeItemDiscount) context_.onChangeItemDiscount(line_, d);
        break;
    }
    }
}

void CartLineEditorState::sync(CartLineEditorContext context)
{
    // The context goes in first, since currentPrice() depends on its order type and money
    // settings.
    context_ = std::move(context);
    bool changed = false;
    if (readWhole(quantity_) != line_->quantity) {
        quantity_ = QString::number(line_->quantity);
        if (mode_ == Mode::quantity) replace_ = true;
        changed = true;
    }
    const double price = currentPrice();
    // Compared as numbers, so a half-typed "12." stays as typed while the line holds 12. The
    // tolerance also keeps "12.3456" when the line holds 12.346.
    if (std::abs(readDecimal(price_) - price) > 0.001) {
        price_ = decimalText(price);
        if (mode_ == Mode::price) replace_ = true;
        changed = true;
    }
    const double discount = line_->discountPercent.value_or(0.0);
    if (std::abs(readDecimal(discount_) - discount) > 0.001) {
        discount_ = decimalText(discount);
        if (mode_ == Mode::discount) replace_ = true;
        changed = true;
    }
    // A refusal speaks of the value it kept: once the line changes another
    // way (its + and - buttons), the notice no longer holds.
    if (changed) notice_.clear();
}

}  // namespace orvo
