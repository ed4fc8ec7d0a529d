/*
 * Turns the till's edits into changes of the active tab's cart lines and has CartTabs schedule a
 * save after them. A typed price and a note are decided here, and both first check that the line
 * is in the active cart, since they write through the line itself. The other edits go straight to
 * a CartService rule. The active tab is looked up again on each call, so a change of tab needs no
 * notice here.
 */
#include "app/features/pos/services/cart_editor.h"

#include "app/models/business_rule_error.h"

#include <algorithm>
#include <cmath>

namespace orvo {

// Keeps a reference to the tabs, so they must outlive the editor.
CartEditor::CartEditor(CartTabs& tabs, PackageLookup packages) : tabs_(tabs), packages_(std::move(packages)) {}

bool CartEditor::inActiveCart(const CartLine& line) const
{
    const CartTab tab = tabs_.active();
    return tab && std::find(tab->cart.begin(), tab->cart.end(), line) != tab->cart.end();
}

// The check covers the whole count because the loop adds one pack at a time and could otherwise
// stop halfway. A refusal throws before a save is scheduled. A negative count is refused too; zero
// adds nothing.
void CartEditor::addProduct(const Product& product, const std::vector<Product>& allProducts,
                            const std::vector<SelectedAttributeOption>& options, int units)
{
    // All the packs or none: a line past what the server's stock counts is refused before any goes in.
    if (!CartService::unitsFit(tabs_.activeCart(), product, allProducts, options, packages_, units))
        throw BusinessRuleError(QString::fromLatin1(CartService::kTooManyUnits));
    for (int i = 0; i < units; ++i)
        CartService::addToCartWithPackageHandling(tabs_.activeCart(), product, allProducts, options, packages_);
    tabs_.scheduleSave();
}

Product CartEditor::optionsProduct(const Product& product, const std::vector<Product>& allProducts) const
{
    return CartService::packageBase(product, allProducts, packages_).value_or(product);
}

void CartEditor::incrementQuantity(const Product& product)
{
    CartService::incrementQuantity(tabs_.activeCart(), product);
    tabs_.scheduleSave();
}

void CartEditor::decrementQuantity(const Product& product)
{
    CartService::decrementQuantity(tabs_.activeCart(), product);
    tabs_.scheduleSave();
}

void CartEditor::removeFromCart(const CartLine& line)
{
    CartService::removeFromCart(tabs_.activeCart(), line);
    tabs_.scheduleSave();
}

void CartEditor::removeItemCompletely(const CartLine& line)
{
    CartService::removeItemCompletely(tabs_.activeCart(), line);
    tabs_.scheduleSave();
}

void CartEditor::changeItemQuantity(const CartLine& line, int quantity)
{
    CartService::changeItemQuantity(tabs_.activeCart(), line, quantity);
    tabs_.scheduleSave();
}

// Example with a main currency other than USD, rate 10, product price 2.00 and options worth 1:
// the list unit is 21. Typing 18.90 stores a 10% discount, typing 21 clears both fields, and
// typing 25 stores a hand-set price of 24.
void CartEditor::changeItemPrice(const CartLine& line, double price)
{
    const CartTab tab = tabs_.active();
    if (!tab || !inActiveCart(line)) return;
    if (tab->orderType == OrderType::purchaseOrder) {
        CartService::changeItemPrice(tab->cart, line, price);
    } else {
        const MoneySettings money = MoneySettings::current();
        // The price the line shows before any discount: the options are part of
        // it, so typing back the shown price changes nothing.
        const double surcharge = line->optionSurcharge(money);
        const double listPrice = money.mainCurrency == QLatin1String("USD") ? line->product.price
                                                                            : line->product.price * money.exchangeRate;
        const double listUnit = listPrice + surcharge;
        // The test for a positive list unit keeps the division below from meeting zero, so a
        // product listed at 0 never gets a discount this way.
        if (listUnit > 0.0 && price < listUnit) {
            line->overridePrice.reset();
            line->discountPercent = (listUnit - price) / listUnit * 100.0;
        } else if (std::abs(price - listUnit) < 0.01) {
            line->overridePrice.reset();
            line->discountPercent.reset();
        } else {
            // The surcharge is taken off because the hand-set price replaces the product price
            // alone; the options still come on top. The old discount goes, or it would lower the
            // price just typed.
            CartService::changeItemPrice(tab->cart, line, price - surcharge);
            line->discountPercent.reset();
        }
    }
    tabs_.scheduleSave();
}

void CartEditor::changeItemDiscount(const CartLine& line, double percent)
{
    CartService::changeItemDiscount(tabs_.activeCart(), line, percent);
    tabs_.scheduleSave();
}

void CartEditor::changeItemNote(const CartLine& line, const std::optional<QString>& note)
{
    // The note is written through the line without CartService, so this check is what keeps a line
    // of another tab unchanged.
    if (!inActiveCart(line)) return;
    line->notes = note && !note->trimmed().isEmpty() ? note : std::nullopt;
    tabs_.scheduleSave();
}

CartTotals CartEditor::totals() const
{
    // Without an active tab the answer is a default CartTotals.
    const CartTab tab = tabs_.active();
    return tab ? CartTotals::of(*tab) : CartTotals{};
}

}  // namespace orvo
