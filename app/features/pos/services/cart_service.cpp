/*
 * Decides which cart line a product joins, how a package turns into units of its base product, and
 * how quantity, price and discount are stored on a line. Apart from the database lookup made by
 * packageLookup, the functions work on the list they are handed and keep no state. Packages are
 * resolved by knownPackage, which the options question, the size check and the adding all share.
 * The size check and the two adding functions must pick a line by the same conditions, or the
 * check would count a different line from the one that grows.
 */
#include "app/features/pos/services/cart_service.h"

#include <QSet>

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/models/business_rule_error.h"
#include "base/sqlite/connection.h"

#include <algorithm>

namespace orvo {

namespace {

// Product prices are held in USD; this tells whether they must be multiplied by the exchange rate
// before they go on a line.
bool isUsd(const MoneySettings& money) { return money.mainCurrency == QLatin1String("USD"); }

CartLines::iterator find(CartLines& cart, const CartLine& line)
{
    return std::find(cart.begin(), cart.end(), line);
}

// Looks at the product alone, not at options or package: of two lines of one product with
// different options, the first in cart order is taken.
CartLines::iterator firstOfProduct(CartLines& cart, const Product& product)
{
    return std::find_if(cart.begin(), cart.end(),
                        [&](const CartLine& l) { return CartService::isSameProduct(l->product, product); });
}

// The line goes with its last unit, so taking one never leaves a line of quantity 0. The iterator
// is invalid after an erase.
void takeOneUnit(CartLines& cart, CartLines::iterator it)
{
    if ((*it)->quantity < 2) cart.erase(it);
    else --(*it)->quantity;
}

}  // namespace

// The returned function holds a reference to the database, which must outlive it. It queries on
// each call, so a changed relation counts from the next call on. With several live relations the
// lowest id wins.
PackageLookup CartService::packageLookup(AppDatabase& db)
{
    return [&db](const QString& productId) -> std::optional<PackageOfProduct> {
        try {
            const auto rows = db.connection().query(
                "SELECT base_product_id, quantity FROM product_packages "
                "WHERE package_product_id = ? AND deleted_at IS NULL ORDER BY id LIMIT 1",
                {productId});
            if (rows.empty()) return std::nullopt;
            return PackageOfProduct{rows.front().value(QStringLiteral("base_product_id")).text(),
                                    rows.front().value(QStringLiteral("quantity")).integer()};
        } catch (const std::exception& error) {
            // A failed query is logged and reads as "not a package", so the product can still be
            // sold as itself.
            AppLogger::e(QStringLiteral("Error getting base product for package"), error);
            return std::nullopt;
        }
    };
}

// When both have a barcode, it decides alone: ids 1 and 2 with barcode "111" are the same product,
// while "111" and "222" differ even under one id. If either barcode is missing or empty, the ids
// decide.
bool CartService::isSameProduct(const Product& a, const Product& b)
{
    const bool aHasBarcode = a.barcode && !a.barcode->isEmpty();
    const bool bHasBarcode = b.barcode && !b.barcode->isEmpty();
    if (aHasBarcode && bHasBarcode) return *a.barcode == *b.barcode;
    return a.id == b.id;
}

// Sorting makes the order of choice irrelevant, and repeats still count: a, b equals b, a, but a,
// a, b differs from a, b, b.
bool CartService::sameAttributes(const std::vector<SelectedAttributeOption>& a,
                                 const std::vector<SelectedAttributeOption>& b)
{
    if (a.size() != b.size()) return false;
    QStringList idsA, idsB;
    for (const auto& o : a) idsA << o.optionId;
    for (const auto& o : b) idsB << o.optionId;
    idsA.sort();
    idsB.sort();
    return idsA == idsB;
}

namespace {

// The live relation of a package product whose base the till sells, with that
// base. A package of a package is followed down to the product that holds the
// stock, its units multiplied on the way; a loop of relations sells as no package.
std::optional<std::pair<PackageOfProduct, Product>> knownPackage(const Product& product,
                                                                 const std::vector<Product>& allProducts,
                                                                 const PackageLookup& packages)
{
    // An empty lookup is allowed and means that no product is a package.
    if (!packages) return std::nullopt;
    std::optional<PackageOfProduct> package = packages(product.id);
    if (!package || package->quantity <= 0) return std::nullopt;
    QSet<QString> seen{product.id};
    // A case of 4 packs with 6 bottles each: the first relation gives pack and 4, the pack's own
    // relation gives bottle and 6, so the result is bottle and 24. The walk ends at a product
    // without a relation.
    while (const std::optional<PackageOfProduct> inner = packages(package->baseProductId)) {
        // For A to B to A, the second visit to A finds it in `seen` and ends the walk, which would
        // otherwise never stop. An inner quantity of zero or less also voids the whole chain.
        if (inner->quantity <= 0 || seen.contains(package->baseProductId)) return std::nullopt;
        seen.insert(package->baseProductId);
        // Past the bound the chain's units stop growing: such a pack never fits a line.
        const qint64 units = package->quantity > CartService::kLargestLineUnits / inner->quantity
                                 ? CartService::kLargestLineUnits + 1
                                 : package->quantity * inner->quantity;
        package = PackageOfProduct{inner->baseProductId, units};
    }
    // The base must be among the products given; otherwise there is nothing to put on the line and
    // the product sells as itself.
    const auto base = std::find_if(allProducts.begin(), allProducts.end(),
                                   [&](const Product& p) { return p.id == package->baseProductId; });
    if (base == allProducts.end()) return std::nullopt;
    return std::pair(*package, *base);
}

}  // namespace

std::optional<Product> CartService::packageBase(const Product& product, const std::vector<Product>& allProducts,
                                                const PackageLookup& packages)
{
    const auto known = knownPackage(product, allProducts, packages);
    return known ? std::optional<Product>(known->second) : std::nullopt;
}

// Tells whether the line this product would join can take `packs` more packs, counting units and
// not packs: 3 packs of 6 on a line holding 10 need room for 28. It changes nothing, so it can be
// asked before any adding.
bool CartService::unitsFit(const CartLines& cart, const Product& product, const std::vector<Product>& allProducts,
                           const std::vector<SelectedAttributeOption>& options, const PackageLookup& packages,
                           qint64 packs)
{
    const auto known = knownPackage(product, allProducts, packages);
    const qint64 perPack = known ? known->first.quantity : 1;
    // Dividing the bound instead of multiplying the packs avoids overflow: with a bound of 100 and
    // 3 packs, a pack may hold at most 33 units. The test for packs above 0 also guards that
    // division.
    if (packs < 0 || perPack > kLargestLineUnits || (packs > 0 && perPack > kLargestLineUnits / packs)) return false;
    const auto line = std::find_if(cart.begin(), cart.end(), [&](const CartLine& l) {
        return known ? l->packageProductId == product.id && l->product.id == known->second.id
                           && sameAttributes(l->selectedAttributes, options)
                     : !l->packageProductId && isSameProduct(l->product, product)
                           && sameAttributes(l->selectedAttributes, options);
    });
    const qint64 held = line != cart.end() ? (*line)->quantity : 0;
    return held + packs * perPack <= kLargestLineUnits;
}

// Returns true when the product went in as units of its base, false when it was added as itself.
// The size check comes first, so a refusal leaves the cart untouched.
bool CartService::addToCartWithPackageHandling(CartLines& cart, const Product& product,
                                               const std::vector<Product>& allProducts,
                                               const std::vector<SelectedAttributeOption>& options,
                                               const PackageLookup& packages)
{
    if (!unitsFit(cart, product, allProducts, options, packages, 1))
        throw BusinessRuleError(QString::fromLatin1(kTooManyUnits));
    const auto known = knownPackage(product, allProducts, packages);
    if (!known) {
        addToCart(cart, product, options);
        return false;
    }
    const Product* base = &known->second;
    // The cast relies on unitsFit having refused packs above kLargestLineUnits. knownPackage lets
    // no quantity of zero or less through, so dividing by n further down is defined.
    const int n = static_cast<int>(known->first.quantity);
    // A pack's options are its units' (asked for the base product): each unit
    // is priced with them, and only packs of the same options share a line.
    const auto line = std::find_if(cart.begin(), cart.end(), [&](const CartLine& l) {
        return l->packageProductId == product.id && l->product.id == base->id
               && sameAttributes(l->selectedAttributes, options);
    });
    if (line != cart.end()) {
        (*line)->quantity += n;
        (*line)->packCount += 1;
        return true;
    }
    const MoneySettings money = MoneySettings::current();
    auto added = CartItem::make(*base, n, options);
    // The pack's own price, in the main currency, is spread over its units: a pack of 6 at 12 USD
    // gives 2 per unit, or 20 at a rate of 10. The base product's price does not enter into it.
    added->overridePrice = (isUsd(money) ? product.price : product.price * money.exchangeRate) / n;
    added->packCount = 1;
    added->packageProductId = product.id;
    added->packageProductName = product.name;
    added->quantityPerPack = n;
    cart.push_back(std::move(added));
    return true;
}

// Does not check the size bound itself; addToCartWithPackageHandling does so before calling it.
void CartService::addToCart(CartLines& cart, const Product& product, const std::vector<SelectedAttributeOption>& options)
{
    // A single unit never joins a package line: that line is priced per unit of
    // the package, and its packs would no longer add up.
    const auto line = std::find_if(cart.begin(), cart.end(), [&](const CartLine& l) {
        return !l->packageProductId && isSameProduct(l->product, product)
               && sameAttributes(l->selectedAttributes, options);
    });
    if (line != cart.end()) {
        ++(*line)->quantity;
        return;
    }
    cart.push_back(CartItem::make(product, 1, options));
}

// At the bound, or when no line holds the product, nothing happens and nothing is thrown, unlike
// adding a product.
void CartService::incrementQuantity(CartLines& cart, const Product& product)
{
    const auto it = firstOfProduct(cart, product);
    if (it != cart.end() && (*it)->quantity < kLargestLineUnits) ++(*it)->quantity;
}

void CartService::decrementQuantity(CartLines& cart, const Product& product)
{
    const auto it = firstOfProduct(cart, product);
    if (it != cart.end()) takeOneUnit(cart, it);
}

void CartService::removeFromCart(CartLines& cart, const CartLine& line)
{
    const auto it = find(cart, line);
    if (it != cart.end()) takeOneUnit(cart, it);
}

void CartService::removeItemCompletely(CartLines& cart, const CartLine& line)
{
    const auto it = find(cart, line);
    if (it != cart.end()) cart.erase(it);
}

// A line is a handle to the item the cart holds, so writing through it changes the cart. The
// search first makes sure the line belongs to this cart, as it does for price and discount below.
void CartService::changeItemQuantity(CartLines& cart, const CartLine& line, int quantity)
{
    if (find(cart, line) != cart.end()) line->quantity = quantity;
}

void CartService::changeItemPrice(CartLines& cart, const CartLine& line, double price)
{
    if (find(cart, line) != cart.end()) line->overridePrice = price;
}

// Keeps the stored percent within 0 to 100: 150 becomes 100 and -5 becomes 0. A line outside the
// cart is neither changed nor logged.
void CartService::changeItemDiscount(CartLines& cart, const CartLine& line, double percent)
{
    if (find(cart, line) == cart.end()) return;
    // NaN falls to 0 as well: no discount is safer than an unknown one.
    const double stored = percent > 100.0 ? 100.0 : (percent > 0.0 ? percent : 0.0);
    AppLogger::d(QStringLiteral("CartService: Storing discount %1% for item %2").arg(percent).arg(line->product.name));
    line->discountPercent = stored;
    AppLogger::d(QStringLiteral("CartService: Stored discount is now %1%").arg(stored));
}

// Rounding is applied here once, to the finished sum, so this step adds no rounding difference per
// line. An empty cart sums to 0.
double CartService::calculateTotal(const CartLines& cart, const MoneySettings& money)
{
    double total = 0.0;
    for (const CartLine& line : cart) total += line->lineTotal(money);
    return money.round(total);
}

}  // namespace orvo
