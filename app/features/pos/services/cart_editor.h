// The till's operations on the lines of the active cart tab: each applies the
// cart service's rule to the active tab's lines and schedules the draft save.
// Without a tab they work on a scratch list and change nothing lasting.
// UI thread; owned by the till beside its CartTabs.
#pragma once

#include "app/features/pos/services/cart_service.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/cart_totals.h"

#include <vector>

namespace orvo {

class CartEditor {
public:
    CartEditor(CartTabs& tabs, PackageLookup packages);

    // `units` times one unit of the product with the chosen options (a
    // package product as packs of its base product when that is in `allProducts`).
    void addProduct(const Product& product, const std::vector<Product>& allProducts,
                    const std::vector<SelectedAttributeOption>& options = {}, int units = 1);
    // The product whose options `product` is sold with: a package's base
    // product (when in `allProducts`), else the product itself.
    [[nodiscard]] Product optionsProduct(const Product& product, const std::vector<Product>& allProducts) const;
    void incrementQuantity(const Product& product);
    void decrementQuantity(const Product& product);
    void removeFromCart(const CartLine& line);
    void removeItemCompletely(const CartLine& line);
    void changeItemQuantity(const CartLine& line, int quantity);
    // A unit price typed on a sales line, compared with the line's list unit
    // price (product price plus options, main currency): lower becomes a line
    // discount, within a cent clears price and discount, higher becomes the
    // hand-set price. On a purchase order the typed price is the hand-set price.
    void changeItemPrice(const CartLine& line, double price);
    void changeItemDiscount(const CartLine& line, double percent);
    void changeItemNote(const CartLine& line, const std::optional<QString>& note);

    [[nodiscard]] CartTotals totals() const;

private:
    [[nodiscard]] bool inActiveCart(const CartLine& line) const;

    CartTabs& tabs_;
    PackageLookup packages_;
};

}  // namespace orvo
