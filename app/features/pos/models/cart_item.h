// One line of a cart tab at the till: a product, a quantity, an optional
// hand-set unit price and line discount, the chosen attribute options, a note
// and, for a line made from a package product, the package it came from.
// Lines have identity: a cart holds them by shared pointer and every
// operation that names a line finds that very object (two lines of equal
// fields are still two lines). UI thread; owned by its cart tab.
//
// Amounts: the product's price and the options' adjustments are USD; the
// hand-set price and every figure computed here are in the main currency of
// the money settings given (the session's current ones by default).
#pragma once

#include "app/features/pos/models/selected_attribute_option.h"
#include "app/models/invoice_line.h"
#include "app/models/money_settings.h"
#include "app/models/order_type.h"
#include "app/models/product.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvo {

class CartItem;
using CartLine = std::shared_ptr<CartItem>;
// The lines of one cart tab, in the order they were added.
using CartLines = std::vector<CartLine>;
// The till's current product of an id, or nothing when it is gone.
using ProductLookup = std::function<std::optional<Product>(const QString& productId)>;

class CartItem {
public:
    CartItem() = default;
    explicit CartItem(Product product, int quantity = 1, std::vector<SelectedAttributeOption> options = {});
    [[nodiscard]] static CartLine make(Product product, int quantity = 1,
                                       std::vector<SelectedAttributeOption> options = {});

    Product product;  // for a package line, the package's base product
    int quantity = 1;
    std::optional<double> overridePrice;    // main currency
    std::optional<double> discountPercent;  // kept within 0..100 by the cart service
    int packCount = 0;
    std::optional<QString> packageProductId;
    std::optional<QString> packageProductName;
    std::optional<int> quantityPerPack;
    std::optional<QString> notes;
    std::vector<SelectedAttributeOption> selectedAttributes;
    // The product was archived or removed after the line was added (marked
    // when the catalogue is read again); the checkout refuses such a line
    // until it is removed or sold as a custom line. Not kept in the draft:
    // a restored cart is marked against the catalogue it meets.
    bool productUnavailable = false;

    // A line of no catalogue product (sold by name and price alone): no stock moves for it.
    [[nodiscard]] bool isCustom() const { return product.id.isEmpty(); }
    // The same line with no catalogue product: its name, price, quantity,
    // discount, note and options kept; for a package line, the units it sold.
    [[nodiscard]] CartLine asCustomLine(const MoneySettings& money) const;

    // Every field alike (not the same line: lines have identity).
    bool operator==(const CartItem&) const = default;

    // The hand-set price, else the product's price converted: the price
    // before options and discount.
    [[nodiscard]] double basePrice(const MoneySettings& money) const;
    [[nodiscard]] double basePrice() const { return basePrice(MoneySettings::current()); }
    // The options' adjustments in the main currency.
    [[nodiscard]] double optionSurcharge(const MoneySettings& money) const;
    // (base + options) x (1 - discount / 100); never rounded.
    [[nodiscard]] double unitPrice(const MoneySettings& money) const;
    [[nodiscard]] double unitPrice() const { return unitPrice(MoneySettings::current()); }
    // The line's amount before any tax added, rounded once as the document stores it.
    [[nodiscard]] double lineTotal(const MoneySettings& money) const;
    [[nodiscard]] double lineTotal() const { return lineTotal(MoneySettings::current()); }
    // "Water (2 packs + 2 units)" for package lines, else the product's name.
    [[nodiscard]] QString displayName() const;

    // The stored form of the line on a document, in the main currency of
    // `money`: the price is the option-inclusive price before the line
    // discount (for a purchase order the hand-set price or the product's
    // cost, options left out as in the purchase total), so that price x
    // quantity less the discount is what the customer pays for the line.
    [[nodiscard]] InvoiceLine toInvoiceLine(OrderType type, const MoneySettings& money) const;

    // The draft form: every key always present, absent values as null.
    [[nodiscard]] QJsonObject toJson() const;
    // A line from its draft form with the product taken from `lookup`, else
    // from the embedded product; nullptr when neither gives one (a deleted
    // product). Throws JsonTypeError on a member of the wrong type.
    [[nodiscard]] static CartLine fromJson(const QJsonObject& object, const ProductLookup& lookup);
};

}  // namespace orvo
