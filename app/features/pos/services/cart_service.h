// The rules that change the lines of one cart: adding a product (merged into
// a matching line, or as packs of its base product), single units up and
// down, a line's quantity, hand-set price and discount, and the sum. Static
// operations on lines the caller owns; lines are named by identity.
// UI thread (whatever thread owns the lines).
#pragma once

#include "app/features/pos/models/cart_item.h"

#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// A live package relation: the package product stands for `quantity` units of
// the base product.
struct PackageOfProduct {
    QString baseProductId;
    qint64 quantity = 0;
};
// The package relation whose package product has this id, or nothing.
using PackageLookup = std::function<std::optional<PackageOfProduct>(const QString& productId)>;

class CartService {
public:
    // The live relation from the `product_packages` table of `db`; a read
    // failure is logged and answers nothing (the product is then sold as it is).
    [[nodiscard]] static PackageLookup packageLookup(AppDatabase& db);

    // The base product of a package product when it is among `allProducts`:
    // the product whose options a pack is sold with.
    [[nodiscard]] static std::optional<Product> packageBase(const Product& product,
                                                            const std::vector<Product>& allProducts,
                                                            const PackageLookup& packages);
    // A package product whose base product is among `allProducts` becomes
    // packs of that base product on the line of that package (true);
    // anything else is added as itself by addToCart (false).
    // The most units one line may hold: the server keeps stock figures and
    // line quantities as 32-bit integers (WarehouseStockService::kLargestFigure).
    static constexpr qint64 kLargestLineUnits = std::numeric_limits<qint32>::max();
    static constexpr const char* kTooManyUnits = "A line cannot hold more than 2,147,483,647 units. Sell fewer packs.";
    // Whether adding `packs` of `product` (a package: its units; else that many
    // units) leaves every line within kLargestLineUnits.
    [[nodiscard]] static bool unitsFit(const CartLines& cart, const Product& product,
                                       const std::vector<Product>& allProducts,
                                       const std::vector<SelectedAttributeOption>& options,
                                       const PackageLookup& packages, qint64 packs);
    static bool addToCartWithPackageHandling(CartLines& cart, const Product& product,
                                             const std::vector<Product>& allProducts,
                                             const std::vector<SelectedAttributeOption>& options,
                                             const PackageLookup& packages);
    // One unit onto the first line of the same product with the same options
    // that is not a package line, else a new line at the end.
    static void addToCart(CartLines& cart, const Product& product,
                          const std::vector<SelectedAttributeOption>& options = {});
    static void incrementQuantity(CartLines& cart, const Product& product);
    // One unit less on the first line of the product; a line below 2 goes.
    static void decrementQuantity(CartLines& cart, const Product& product);
    static void removeFromCart(CartLines& cart, const CartLine& line);
    static void removeItemCompletely(CartLines& cart, const CartLine& line);
    static void changeItemQuantity(CartLines& cart, const CartLine& line, int quantity);
    static void changeItemPrice(CartLines& cart, const CartLine& line, double price);
    // Stored within 0..100: a negative discount would raise the price.
    static void changeItemDiscount(CartLines& cart, const CartLine& line, double percent);
    [[nodiscard]] static double calculateTotal(const CartLines& cart, const MoneySettings& money);
    [[nodiscard]] static double calculateTotal(const CartLines& cart)
    {
        return calculateTotal(cart, MoneySettings::current());
    }

    // Equal non-empty barcodes, else equal ids.
    [[nodiscard]] static bool isSameProduct(const Product& a, const Product& b);
    // The same option ids, order not counting.
    [[nodiscard]] static bool sameAttributes(const std::vector<SelectedAttributeOption>& a,
                                             const std::vector<SelectedAttributeOption>& b);
};

}  // namespace orvo
