// Package relations: a package product and its relation stored together, the
// base-product choices, the refusals, a deleted relation made again, and the
// stock rule that follows the base product.
#include "app/features/packaging/services/packaging_service.h"
#include "app/models/business_rule_error.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Each test gets its database and the row helpers from DataServiceFixture and works the packaging
// rules through a PackagingService on that database. What the service did is then read back from
// the stored rows or by raw SQL counts.
class PackagingTest : public DataServiceFixture {
protected:
    // Builds a new service for each call, so a test that creates, deletes and reads a relation
    // sees what the database holds and nothing a service object may have kept between calls.
    PackagingService packaging() { return PackagingService(*db); }
    Product stored(const QString& id)
    {
        // Loads the products anew each time, so a check after a service call sees the row as
        // stored now. An unknown id records a failure but does not stop the test: the caller goes
        // on with a default Product.
        for (const Product& p : ds().products().loadProducts())
            if (p.id == id) return p;
        ADD_FAILURE() << "no product " << id.toStdString();
        return {};
    }
};

TEST_F(PackagingTest, APackageProductAndItsRelationAreStoredTogether)
{
    struct Case {
        double price;
        qint64 quantity;
        qint64 baseStock;
        double packagePrice;
        qint64 packageStock;
    };
    // The package price is the unit price times the quantity (0.99 * 6 = 5.94), and the stock is
    // the number of full packages: 30 / 12 gives 2, 5 / 6 gives 0. A base stock below zero carries
    // over, so -3 with one unit per package stays -3.
    const Case cases[] = {{2.50, 12, 30, 30.00, 2}, {0.99, 6, 5, 5.94, 0}, {10.0, 1, -3, 10.0, -3}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        // The counter moves on inside this call, so the first round makes Water0 but Box 1 and
        // BOX-1. The barcode check further down relies on n keeping that later value.
        const QString base = addProductRow(QStringLiteral("Water%1").arg(n++), c.price, std::nullopt, c.baseStock);
        const Product package =
            PackagingService::packageProductOf(stored(base), QStringLiteral("Box %1").arg(n), c.quantity,
                                               QStringLiteral("BOX-%1").arg(n));
        const auto [packageId, relationId] = packaging().createPackageProduct(package, base, c.quantity);
        const Product p = stored(packageId);
        EXPECT_NEAR(p.price, c.packagePrice, 1e-9);
        EXPECT_NEAR(p.cost, c.packagePrice / 2, 1e-9);
        EXPECT_EQ(p.stockQuantity, c.packageStock);
        EXPECT_EQ(p.displayStockQuantity, c.packageStock);
        const auto relation = packaging().getPackageById(relationId);
        ASSERT_TRUE(relation);
        EXPECT_EQ(relation->baseProductId, base);
        EXPECT_EQ(relation->packageProductId, packageId);
        EXPECT_EQ(relation->quantity, c.quantity);
        EXPECT_EQ(relation->packageBarcode, QStringLiteral("BOX-%1").arg(n));
        // The lookup from the package's side must give the same relation as the lookup by relation
        // id, compared whole.
        EXPECT_EQ(packaging().getBaseProductForPackage(packageId), relation);
    }
}

TEST_F(PackagingTest, AFailedRelationLeavesNoPackageProductBehind)
{
    const QString base = addProductRow(QStringLiteral("Cola"), 1.0);
    Product package = PackagingService::packageProductOf(stored(base), QStringLiteral("Cola 6"), 6, std::nullopt);
    // Counted after the base product is added, so the later comparison shows just what the two
    // failed calls left behind.
    const auto before = ds().products().loadProducts().size();
    // The package itself is valid in both calls; what fails is first the quantity of 0, then a
    // base id that no product has. The second check accepts any std::exception, so it does not fix
    // which error a missing base raises.
    EXPECT_THROW(packaging().createPackageProduct(package, base, 0), BusinessRuleError);
    EXPECT_THROW(packaging().createPackageProduct(package, QStringLiteral("no-such-product"), 6), std::exception);
    EXPECT_EQ(ds().products().loadProducts().size(), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_packages"), 0);
}

TEST_F(PackagingTest, BaseChoicesLeaveOutPackagesAndTheProductItself)
{
    const QString a = addProductRow(QStringLiteral("A"), 1.0);
    const QString b = addProductRow(QStringLiteral("B"), 1.0);
    const QString c = addProductRow(QStringLiteral("C"), 1.0);
    const QString d = addProductRow(QStringLiteral("D"), 1.0);
    // The arguments are package, base, units: c becomes a package of six a. The order matters
    // throughout, as both ids are plain strings and a swap would compile.
    packaging().createPackage(c, a, 6);
    packaging().createPackage(d, a, 12);
    // A relation is deleted by its own id, not by a product id, hence the lookup first. Taking
    // front() is fine here because d has just the one relation.
    packaging().deletePackage(packaging().getPackagesByPackageProductId(d).front().id);
    QStringList ids;
    for (const Product& p : packaging().baseProductChoices(b)) ids << p.id;
    // Being the base of c does not take a off the list: one product may be the base of several
    // packages.
    EXPECT_EQ(ids, (QStringList{a, d})) << "c is a package, b is the product itself; d's relation is gone";
    EXPECT_EQ(packaging().getAllPackageProductIds(), (QSet<QString>{c}));
}

TEST_F(PackagingTest, RefusalsAndARelationMadeAgainAfterItsDelete)
{
    // With 24 in stock the pack's count shows which quantity is in force: 24 / 6 = 4 for the first
    // relation, 24 / 4 = 6 for the one made again.
    const QString base = addProductRow(QStringLiteral("Beer"), 2.0, std::nullopt, 24);
    const QString pack = addProductRow(QStringLiteral("Beer 6"), 12.0);
    try {
        packaging().createPackage(base, base, 6);
        ADD_FAILURE() << "a product became its own package";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A product cannot be a package of itself"));
    }
    // Three thousand million fits a qint64 but lies above 2,147,483,647, the largest signed 32-bit
    // number. It must be refused here with the same message as 0.
    for (const qint64 units : {qint64(0), qint64(3'000'000'000)}) {
        try {
            packaging().createPackage(pack, base, units);
            ADD_FAILURE() << "a package of " << units << " units, which the server cannot keep";
        } catch (const BusinessRuleError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Please enter a valid quantity"));
        }
    }
    // The count has no filter on deletion, so it also shows that no refused call left a deleted
    // row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_packages"), 0);
    const qint64 id = packaging().createPackage(pack, base, 6);
    try {
        // The quantity differs from the live relation's, yet the call is refused: the pair of
        // products alone decides what counts as a duplicate.
        packaging().createPackage(pack, base, 4);
        ADD_FAILURE() << "a second live relation of one pair";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Package relationship already exists for these products"));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_packages"), 1);

    packaging().deletePackage(id);
    EXPECT_FALSE(packaging().getPackageById(id));
    EXPECT_EQ(stored(pack).stockQuantity, 4) << "the package product keeps the stock it last had";
    // Marks the row as already pushed. Without this the 0 expected below could simply be left over
    // from the first creation; now it shows that bringing the row back flags it as unpushed again.
    db->connection().exec("UPDATE product_packages SET is_pushed = 1");
    const qint64 again = packaging().createPackage(pack, base, 4, QStringLiteral("B4"));
    EXPECT_EQ(again, id) << "the pair's row comes back to life";
    const auto relation = packaging().getPackageById(again);
    ASSERT_TRUE(relation);
    EXPECT_EQ(relation->quantity, 4);
    EXPECT_EQ(relation->packageBarcode, QStringLiteral("B4"));
    EXPECT_EQ(scalar("SELECT is_pushed FROM product_packages WHERE id = ?", {id}), 0);
    EXPECT_EQ(stored(pack).stockQuantity, 6);

    try {
        packaging().deletePackage(9999);
        ADD_FAILURE() << "deleted a relation that never existed";
    } catch (const BusinessRuleError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Package relationship not found"));
    }
}

// A product made a package of its own package (directly or through a box of
// packs) would have each stock set from the other's in turn: the bottles'
// own count was overwritten by what the six-packs could hold.
TEST_F(PackagingTest, APackageCannotBeMadeTheBaseOfItsOwnBase)
{
    const QString water = addProductRow(QStringLiteral("Water"), 1.0, std::nullopt, 24);
    const QString six = addProductRow(QStringLiteral("Six-pack"), 5.0);
    const QString box = addProductRow(QStringLiteral("Box"), 18.0);
    // Builds a chain: 24 bottles fill 4 six-packs, and one box takes 4 of those. This gives both a
    // direct loop and one that runs through a middle product.
    packaging().createPackage(six, water, 6);
    packaging().createPackage(box, six, 4);
    ASSERT_EQ(stored(six).stockQuantity, 4);
    // Each pair reads base first, then package, the reverse of createPackage's arguments. The pair
    // of box and water closes the loop over two relations, so looking only at the direct base
    // would miss it.
    for (const auto& [base, package] : {std::pair{six, water}, std::pair{box, water}, std::pair{box, six}}) {
        SCOPED_TRACE(stored(base).name.toStdString() + " as the base of " + stored(package).name.toStdString());
        try {
            packaging().createPackage(package, base, 1);
            ADD_FAILURE() << "a package became the base of its own base";
        } catch (const BusinessRuleError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A package cannot be made of its own package"));
        }
    }
    // A refused loop must not have touched the bottles' own count, nor added a row to the two
    // relations made above.
    EXPECT_EQ(stored(water).stockQuantity, 24);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_packages"), 2);
}

TEST_F(PackagingTest, PackageStockFollowsTheBaseStock)
{
    struct Case {
        qint64 stock;
        qint64 quantity;
        qint64 packages;
    };
    // The division rounds down, not towards zero as C++ integer division does: -1 with 6 per
    // package gives -1, where plain division would give 0. A quantity of 0 gives 0 packages
    // instead of a division by zero.
    for (const Case& c : {Case{25, 6, 4}, Case{5, 6, 0}, Case{-1, 6, -1}, Case{12, 0, 0}, Case{-12, 6, -2}}) {
        SCOPED_TRACE(c.stock);
        EXPECT_EQ(PackagingService::packagesFromStock(c.stock, c.quantity), c.packages);
    }
    const QString base = addProductRow(QStringLiteral("Egg"), 0.2, std::nullopt, 25);
    const QString six = addProductRow(QStringLiteral("Egg 6"), 1.2);
    const QString twelve = addProductRow(QStringLiteral("Egg 12"), 2.4);
    // The vendor is linked before the relations exist, so the stock updates that createPackage
    // makes have something to lose if they rewrote more of the product than its stock.
    ds().catalogue().addProductVendor(six, customer(QStringLiteral("Farm")).id.value());
    packaging().createPackage(six, base, 6);
    packaging().createPackage(twelve, base, 12);
    EXPECT_EQ(stored(six).stockQuantity, 4);
    EXPECT_EQ(stored(twelve).displayStockQuantity, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE product_id = ? AND deleted_at IS NULL", {six}), 1)
        << "a stock update keeps the package product's vendors";
    // Raw SQL changes the base behind the service's back, so the packages follow only through the
    // explicit call after it. With 5 eggs neither 6 nor 12 can be filled.
    db->connection().execute("UPDATE products SET stock_qty = 5 WHERE id = ?", {base});
    packaging().updatePackageQuantities(base);
    EXPECT_EQ(stored(six).stockQuantity, 0);
    EXPECT_EQ(stored(twelve).stockQuantity, 0);

    // One package product gone: nothing is recalculated, and the caller hears of it.
    db->connection().execute("UPDATE products SET stock_qty = 30 WHERE id = ?", {base});
    // Only the product is marked deleted; its relation to the base stays live, so the
    // recalculation runs into a package it cannot update.
    db->connection().execute("UPDATE products SET deleted_at = 1 WHERE id = ?", {twelve});
    EXPECT_THROW(packaging().updatePackageQuantities(base), std::exception);
    // The base now holds 30, so a six-pack count of 5 would mean that the first update was kept
    // although the next one failed. It must still be the old 0.
    EXPECT_EQ(stored(six).stockQuantity, 0) << "the package before the failing one is not left half done";
    const QString eighteen = addProductRow(QStringLiteral("Egg 18"), 3.6);
    // The new product and its quantity are valid. The call fails because creating a relation
    // recalculates the packages of that base, the deleted twelve among them, and the new row must
    // go with the failure.
    EXPECT_THROW(packaging().createPackage(eighteen, base, 18), std::exception);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_packages WHERE package_product_id = ?", {eighteen}), 0)
        << "a relation whose recalculation fails is not created";
}

TEST_F(PackagingTest, AProductWithTwoBasesCountsAsNoPackage)
{
    const QString a = addProductRow(QStringLiteral("A"), 1.0);
    const QString b = addProductRow(QStringLiteral("B"), 1.0);
    const QString mix = addProductRow(QStringLiteral("Mix"), 5.0);
    packaging().createPackage(mix, a, 2);
    packaging().createPackage(mix, b, 3);
    // With two live bases there is no single answer, so the lookup gives none instead of picking
    // one, while the list by package product still returns both relations.
    EXPECT_FALSE(packaging().getBaseProductForPackage(mix));
    EXPECT_EQ(packaging().getPackagesByPackageProductId(mix).size(), 2u);
}

}  // namespace
