// The catalogue tables (products, vendor links, custom fields, packages,
// recurring prices, subscriptions, attribute groups, options, assignments):
// insert checks, defaults, unique keys, delete chains and row equality.
#include "tests/data/tables/local_business_file.h"
#include "tests/data/tables/problem_fields.h"

#include "base/sqlite/sql_error.h"
#include "app/data/tables/catalogue_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace orvo;
using orvo::test::LocalBusinessFile;
using orvo::test::nowSeconds;

namespace {

using Step = std::function<void(LocalBusinessFile&)>;

using orvo::test::fieldsOf;

// Tests the catalogue tables through their generated classes and through plain SQL: what an insert
// must contain, what defaults fill in, which rows clash and what a delete takes along. Most tests
// list cases as data, with Step functions that write to a LocalBusinessFile, and run them in one
// loop. Where cases write rows, each gets a new file, so that no case sees the rows of another.
// The tests of defaults share a fixture that notes the time at the start and checks stamps against
// it.
struct RequiredCase {
    const char* table;
    // The flag lets one case cover both modes: an insert must report the missing fields, an update
    // must report nothing.
    std::function<QStringList(LocalBusinessFile&, bool inserting)> check;
    Step insertEmpty;
    // Compared as a whole list, so the order counts as well as the names.
    QStringList fields;
};

// Makes a case from a pointer to the accessor of a table. The companion type is taken from the
// table type, so tables with unrelated companions fit in one array.
template <typename Table>
RequiredCase requiredCase(const char* name, Table& (db::AppDatabaseBase::*get)(), QStringList fields)
{
    using Companion = typename Table::CompanionType;
    // The lambdas copy the member pointer because they run after this function has returned.
    // Companion{} has nothing set, so each required field has to turn up as a problem.
    return {name,
            [get](LocalBusinessFile& f, bool inserting) { return (f.db().*get)().validateIntegrity(Companion{}, inserting); },
            [get](LocalBusinessFile& f) { (f.db().*get)().insert(Companion{}); }, std::move(fields)};
}

TEST(CatalogueTables, InsertChecksNameTheRequiredFieldsInColumnOrder)
{
    // Fields that the database can fill in, or that may be null, are not listed. Subscriptions,
    // for example, leave out their id, which is handed out on insert, while products must bring
    // their own.
    const RequiredCase cases[] = {
        requiredCase("products", &db::AppDatabaseBase::products, {"id", "name", "price", "cost"}),
        requiredCase("product_vendors", &db::AppDatabaseBase::productVendors, {"id", "productId", "contactId"}),
        requiredCase("product_custom_fields", &db::AppDatabaseBase::productCustomFields,
                     {"productId", "fieldName", "fieldValue"}),
        requiredCase("product_packages", &db::AppDatabaseBase::productPackages,
                     {"packageProductId", "baseProductId", "quantity"}),
        requiredCase("recurring_prices", &db::AppDatabaseBase::recurringPrices,
                     {"id", "productId", "periodValue", "priceList", "price"}),
        requiredCase("subscriptions", &db::AppDatabaseBase::subscriptions, {"customerId", "productId", "startDate"}),
        requiredCase("product_attribute_assignments", &db::AppDatabaseBase::productAttributeAssignments,
                     {"id", "attributeGroupId"}),
    };
    // One file can serve all the cases here, since no insert is meant to get through; the count at
    // the end of each round confirms it.
    LocalBusinessFile file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(fieldsOf(c.check(file, true)), c.fields);
        EXPECT_TRUE(c.check(file, false).isEmpty());  // an update may leave anything out
        try {
            c.insertEmpty(file);
            // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would
            // leave the test.
            ADD_FAILURE() << "an empty insert was accepted";
        } catch (const sql::InvalidDataError& error) {
            const QString message = QString::fromUtf8(error.what());
            for (const auto& field : c.fields) EXPECT_TRUE(message.contains(field)) << qPrintable(message);
        }
        EXPECT_EQ(file.count(c.table), 0);
    }
}

TEST(CatalogueTables, ZeroPricesAndEmptyTextsAreValuesNotGaps)
{
    LocalBusinessFile file;
    // What counts is whether the slot was set, not what it holds: 0.0, -0.0 and, below, a null
    // QString pass as values that were given.
    EXPECT_TRUE(file.db().products().validateIntegrity(db::ProductsCompanion::insert("p", "Free", 0.0, -0.0), true).isEmpty());
    EXPECT_TRUE(file.db()
                    .productCustomFields()
                    .validateIntegrity(db::ProductCustomFieldsCompanion::insert("p", "Colour", QString()), true)
                    .isEmpty());
}

TEST(CatalogueTables, AttributeGroupsAndOptionsHaveNoCompanionAndSqlInsertsNeedTheirTexts)
{
    // With no companion there is no check in C++ before an insert, so for these two tables a gap
    // is found by SQLite and shows up as an SqlError.
    EXPECT_EQ(db::ProductAttributeGroupsTable::info().companionClass, nullptr);
    EXPECT_EQ(db::ProductAttributeOptionsTable::info().companionClass, nullptr);
    LocalBusinessFile file;
    EXPECT_THROW(file.connection().execute(
                     "INSERT INTO product_attribute_groups (id, name, type) VALUES ('g', 'Size', 'variant')"),
                 sql::SqlError);
    // The refused statement left no row behind, so the key "g" is still free. The group must also
    // exist now, or the next insert could fail for want of one.
    file.addAttributeGroup("g");
    // This statement leaves out attribute_group_id; the same insert with that column is accepted
    // in a later test.
    EXPECT_THROW(file.connection().execute("INSERT INTO product_attribute_options (id, name) VALUES ('o', 'S')"),
                 sql::SqlError);
    EXPECT_EQ(file.count("product_attribute_options"), 0);
}

class CatalogueDefaults : public ::testing::Test {
protected:
    LocalBusinessFile file;
    // Members are initialised in the order they are declared, so the time is read once the file is
    // set up and before the test body writes a row.
    qint64 before = nowSeconds();

    // Both ends are whole seconds and both are included, so a row written and read within the
    // second the test began still passes. The value must also come back as local time.
    void expectNow(const sql::DateTime& value) const
    {
        EXPECT_GE(value.toSecsSinceEpoch(), before);
        EXPECT_LE(value.toSecsSinceEpoch(), nowSeconds());
        EXPECT_FALSE(value.isUtc());
    }
};

TEST_F(CatalogueDefaults, ProductWithOnlyItsRequiredValues)
{
    file.db().products().insert(db::ProductsCompanion::insert("p1", "Tea", 1.5, 0.5));
    const auto row = file.db().products().findByKey("p1");
    ASSERT_TRUE(row.has_value());
    expectNow(row->updatedAt);
    // Columns not set below must read back as a fresh Product has them, so the one comparison also
    // covers the fields that nobody wrote. The true isActive and the type "product" come from
    // defaults.
    db::Product expected;
    expected.id = "p1";
    expected.name = "Tea";
    expected.price = 1.5;
    expected.cost = 0.5;
    expected.isActive = true;
    expected.type = "product";
    // The exact second cannot be known beforehand, so it is copied from the row, after expectNow
    // has checked it on its own.
    expected.updatedAt = row->updatedAt;
    EXPECT_EQ(*row, expected) << qPrintable(row->toString());
}

TEST_F(CatalogueDefaults, VendorLinkCustomFieldAndPackage)
{
    // The products and the contact come first because links to missing rows are refused.
    file.addProduct("p1");
    file.addProduct("p2");
    file.addContact("c1");

    file.db().productVendors().insert(db::ProductVendorsCompanion::insert("v1", "p1", "c1"));
    const auto link = file.db().productVendors().findByKey("v1");
    ASSERT_TRUE(link.has_value());
    expectNow(link->createdAt);
    EXPECT_EQ(link->createdAt, link->updatedAt);
    EXPECT_FALSE(link->remoteId.has_value());
    EXPECT_FALSE(link->deletedAt.has_value());
    EXPECT_FALSE(link->isPushed);

    auto& fields = file.db().productCustomFields();
    fields.insert(db::ProductCustomFieldsCompanion::insert("p1", "Origin", "Kenya"));
    const qint64 dropped = fields.insert(db::ProductCustomFieldsCompanion::insert("p1", "Grade", "A"));
    // Removes the highest id on purpose. If the two inserts got 1 and 2, a plain rowid key would
    // give out 2 again, while autoincrement goes on to 3.
    fields.deleteByKey(dropped);
    // A null QString is stored as empty text and is not taken for a missing value. The last three
    // fields of the row compared below are defaults.
    const qint64 id = fields.insert(db::ProductCustomFieldsCompanion::insert("p2", "Origin", QString()));
    EXPECT_EQ(id, dropped + 1);  // autoincrement: a freed id is not handed out again
    const auto field = fields.findByKey(id);
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(*field, (db::ProductCustomField{id, "p2", "Origin", "", "text", false, 0}));

    // The package comes first, then the product inside it: p2 holds 12 of p1.
    const qint64 packageId =
        file.db().productPackages().insert(db::ProductPackagesCompanion::insert("p2", "p1", 12));
    const auto package = file.db().productPackages().findByKey(packageId);
    ASSERT_TRUE(package.has_value());
    expectNow(package->createdAt);
    EXPECT_EQ(package->createdAt, package->updatedAt);
    EXPECT_FALSE(package->remoteId || package->packageBarcode || package->deletedAt);
    EXPECT_FALSE(package->isPushed);
    // Rows keep seconds and JSON has milliseconds: second 1700000000 is written as 1700000000000.
    EXPECT_EQ(package->toJson().value("createdAt").toInteger(), package->createdAt.toSecsSinceEpoch() * 1000);
    // A missing key would give an undefined value, for which isNull is false, so this also proves
    // that the key is present.
    EXPECT_TRUE(package->toJson().value("deletedAt").isNull());
}

TEST_F(CatalogueDefaults, RecurringPriceAndSubscription)
{
    file.addProduct("p1");
    file.addContact("c1");
    // The 1 is the number of periods and 30.0 the price. The unit is not given, and the default
    // makes it one month.
    file.db().recurringPrices().insert(db::RecurringPricesCompanion::insert("r1", "p1", 1, "Standard", 30.0));
    const auto price = file.db().recurringPrices().findByKey("r1");
    ASSERT_TRUE(price.has_value());
    EXPECT_EQ(price->periodUnit, QStringLiteral("months"));
    EXPECT_TRUE(price->isActive);
    EXPECT_FALSE(price->sessionLimit.has_value());
    EXPECT_FALSE(price->remoteId.has_value());
    EXPECT_FALSE(price->isPushed);
    expectNow(price->createdAt);
    // Null fields keep their keys, so the size is the number of fields in the row, the same
    // fourteen that the full row further down spells out.
    EXPECT_EQ(price->toJson().size(), 14);

    // The 250 milliseconds are there to show that a start date, too, is cut to its whole second.
    const auto start = sql::DateTime::fromLocal(2024, 1, 15, 9, 0, 0, 250);
    const qint64 first = file.db().subscriptions().insert(db::SubscriptionsCompanion::insert("c1", "p1", start));
    const auto sub = file.db().subscriptions().findByKey(first);
    ASSERT_TRUE(sub.has_value());
    EXPECT_TRUE(sub->isActive);
    EXPECT_EQ(sub->quantity, 1);
    EXPECT_EQ(sub->startDate, sql::DateTime::fromSecsSinceEpoch(start.toSecsSinceEpoch()));  // whole seconds
    // Each optional is asked whether it holds a value, so a stored zero in sessionLimitOverride
    // would fail here just as any other number would.
    EXPECT_FALSE(sub->endDate || sub->recurringPriceId || sub->studentId || sub->sessionLimitOverride);
    EXPECT_FALSE(sub->isPushed);
    expectNow(sub->createdAt);
    const QJsonObject json = sub->toJson();
    EXPECT_EQ(json.size(), 20);
    EXPECT_TRUE(json.value("studentId").isNull());
    EXPECT_TRUE(json.value("recurringPriceId").isNull());

    // This empties the table. A plain rowid key would then start again from the beginning, but the
    // next id still has to be higher.
    file.db().subscriptions().deleteByKey(first);
    const qint64 second = file.db().subscriptions().insert(db::SubscriptionsCompanion::insert("c1", "p1", start));
    EXPECT_GT(second, first);
}

TEST_F(CatalogueDefaults, AttributeRowsWrittenBySqlAndByTheAssignmentCompanion)
{
    file.addProduct("p1");
    file.addAttributeGroup("g1");
    const auto group = file.db().productAttributeGroups().findByKey("g1");
    ASSERT_TRUE(group.has_value());
    EXPECT_FALSE(group->required);
    EXPECT_EQ(group->minSelections, 0);
    EXPECT_EQ(group->maxSelections, 0);
    EXPECT_EQ(group->displayOrder, 0);
    EXPECT_EQ(file.db().productAttributeGroups().columns().size(), 11u);

    // Options have no companion, so the row is written in SQL, and the columns left out get their
    // defaults from the schema.
    file.connection().execute("INSERT INTO product_attribute_options (id, attribute_group_id, name) VALUES ('o1', 'g1', 'Large')");
    const auto option = file.db().productAttributeOptions().findByKey("o1");
    ASSERT_TRUE(option.has_value());
    EXPECT_EQ(option->priceAdjustment, 0.0);
    EXPECT_FALSE(option->defaultSelected);
    EXPECT_EQ(option->displayOrder, 0);

    // The companion asks for the id and the group. Product and category are both optional: a1 sets
    // the first, a2 the second, and a3 is accepted with neither.
    auto assignment = db::ProductAttributeAssignmentsCompanion::insert("a1", "g1");
    assignment.productId = std::optional<QString>("p1");
    file.db().productAttributeAssignments().insert(assignment);
    auto byCategory = db::ProductAttributeAssignmentsCompanion::insert("a2", "g1");
    byCategory.categoryName = std::optional<QString>("Drinks");
    file.db().productAttributeAssignments().insert(byCategory);
    file.db().productAttributeAssignments().insert(db::ProductAttributeAssignmentsCompanion::insert("a3", "g1"));

    const auto stored = file.db().productAttributeAssignments().findByKey("a1");
    ASSERT_TRUE(stored.has_value());
    expectNow(stored->updatedAt);
    EXPECT_FALSE(stored->isPushed);
    EXPECT_EQ(stored->toJson().value("isPushed"), QJsonValue(false));
    EXPECT_TRUE(stored->toJson().value("deletedAt").isNull());
    const auto neither = file.db().productAttributeAssignments().findByKey("a3");
    ASSERT_TRUE(neither.has_value());
    EXPECT_FALSE(neither->productId || neither->categoryName);
}

TEST_F(CatalogueDefaults, FullRowsReadBackEqual)
{
    file.addContact("c1");
    const qint64 student = file.addStudent("Maya");
    // The values go by position, in the order of the fields. The image is given its length because
    // its first byte is zero, which would otherwise end the text and leave an empty array. Stock
    // figures such as 120 and 118 differ so that two swapped columns would show.
    db::Product product{"p1",
                        42,
                        "5901234123457",
                        "qr:p1",
                        "Green tea",
                        3.75,
                        1.25,
                        QByteArray("\x00\x01\xfe\xff", 4),
                        "Loose",
                        "Tea",
                        120,
                        118,
                        false,
                        "{}",
                        "[\"c1\"]",
                        "[\"vendor\"]",
                        "service",
                        true,
                        sql::DateTime::fromSecsSinceEpoch(1'700'000'000),
                        sql::DateTime::fromSecsSinceEpoch(1'700'000'100),
                        true,
                        true};
    file.db().products().insert(product);
    EXPECT_EQ(file.db().products().findByKey("p1"), product);

    // Points to p1, and the subscription below points to this plan, so the three inserts have to
    // keep this order.
    const db::RecurringPrice price{"r1", 7, "p1", 3, "weeks", "VIP", 99.5, false, "note", 8,
                                   sql::DateTime::fromSecsSinceEpoch(1'600'000'000),
                                   sql::DateTime::fromSecsSinceEpoch(1'600'000'001),
                                   sql::DateTime::fromSecsSinceEpoch(1'600'000'002), true};
    file.db().recurringPrices().insert(price);
    EXPECT_EQ(file.db().recurringPrices().findByKey("r1"), price);

    // Works in whole seconds because a fraction would not survive storage, and the rows could then
    // not compare equal.
    const auto t = [](qint64 s) { return sql::DateTime::fromSecsSinceEpoch(s); };
    // The nine date-times are all different, so a column read in the place of another breaks the
    // equality. The id 5 is given here and is used as it stands.
    const db::Subscription sub{5,       9,       "c1",    "p1",   t(100),  t(200), false, t(150), t(160), t(170),
                               t(180),  3,       "notes", "r1",   student, 4,      t(10), t(20),  t(30),  true};
    file.db().subscriptions().insert(sub);
    EXPECT_EQ(file.db().subscriptions().findByKey(5), sub);
}

// The first step prepares the file and has to succeed; the second is the write being judged.
struct ConflictCase {
    const char* name;
    Step first;
    Step second;
    bool refused;
};

TEST(CatalogueTables, UniqueKeysRefuseASecondRowLiveOrDeleted)
{
    // The helpers return lambdas that run after the helpers have ended, so they capture by value.
    // The captured char pointers stay valid because they point to string literals.
    const auto product = [](const char* id, std::optional<QString> barcode) {
        return [=](LocalBusinessFile& f) { f.addProduct(id, barcode); };
    };
    const auto vendor = [](const char* id, const char* productId, const char* contactId) {
        return [=](LocalBusinessFile& f) {
            f.db().productVendors().insert(db::ProductVendorsCompanion::insert(id, productId, contactId));
        };
    };
    const auto package = [](const char* packageId, const char* baseId) {
        return [=](LocalBusinessFile& f) {
            f.db().productPackages().insert(db::ProductPackagesCompanion::insert(packageId, baseId, 6));
        };
    };
    // Product, period and price are fixed, which leaves the id, the price list, the session limit
    // and the deletion mark as the differences between two plans.
    const auto plan = [](const char* id, const char* list, std::optional<qint64> sessions, bool deleted = false) {
        return [=](LocalBusinessFile& f) {
            auto c = db::RecurringPricesCompanion::insert(id, "p1", 1, list, 10.0);
            c.sessionLimit = sessions;
            if (deleted) c.deletedAt = std::optional(sql::DateTime::fromSecsSinceEpoch(1000));
            f.db().recurringPrices().insert(c);
        };
    };
    // Needs no WHERE: when it runs, the file holds just the one link written by the step before
    // it.
    const auto softDeleteVendor = [](LocalBusinessFile& f) {
        f.connection().execute("UPDATE product_vendors SET deleted_at = 1000");
    };
    // Joins two steps into one, so that a case can write a row and mark it deleted before the
    // second write.
    const auto then = [](Step a, Step b) { return [=](LocalBusinessFile& f) { a(f); b(f); }; };

    // SQLite treats nulls in a unique key as different from each other, so products without a
    // barcode and plans without a session limit may repeat, while two empty barcodes are equal and
    // clash. A deletion mark does not free a key. In a package pair the order counts: p1 with p2
    // is not p2 with p1.
    const ConflictCase cases[] = {
        {"same barcode", product("x1", "123"), product("x2", "123"), true},
        {"same empty barcode", product("x1", ""), product("x2", ""), true},
        {"no barcodes", product("x1", std::nullopt), product("x2", std::nullopt), false},
        {"same vendor link", vendor("v1", "p1", "c1"), vendor("v2", "p1", "c1"), true},
        {"same vendor link, first deleted", then(vendor("v1", "p1", "c1"), softDeleteVendor), vendor("v2", "p1", "c1"), true},
        {"vendor of another product", vendor("v1", "p1", "c1"), vendor("v2", "p2", "c1"), false},
        {"same package pair", package("p1", "p2"), package("p1", "p2"), true},
        {"reversed package pair", package("p1", "p2"), package("p2", "p1"), false},
        {"same plan with a session limit", plan("r1", "Std", 8), plan("r2", "Std", 8), true},
        {"same plan, first deleted", plan("r1", "Std", 8, true), plan("r2", "Std", 8), true},
        {"same unlimited plan", plan("r1", "Std", std::nullopt), plan("r2", "Std", std::nullopt), false},
        {"plan on another price list", plan("r1", "Std", 8), plan("r2", "VIP", 8), false},
        {"same plan id", plan("r1", "Std", 8), plan("r1", "VIP", 8), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalBusinessFile file;
        file.addProduct("p1");
        file.addProduct("p2");
        file.addContact("c1");
        c.first(file);
        if (!c.refused) {
            EXPECT_NO_THROW(c.second(file));
            continue;
        }
        // Caught by hand because the type alone is not enough: a missing parent row would raise an
        // SqlError too, and the message tells the two apart.
        try {
            c.second(file);
            ADD_FAILURE() << "the second row was accepted";
        } catch (const sql::SqlError& error) {
            EXPECT_TRUE(error.isConstraint());
            // SQLite words a repeated primary key in the same way, so the case with the same plan
            // id fits this check as well.
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("UNIQUE constraint failed")) << error.what();
        }
    }
}

// The statement may also be an update that marks a row as deleted. The row counts are checked
// after a refusal too, to show that nothing was removed.
struct CatalogueDeleteCase {
    const char* name;
    Step build;
    const char* deleteSql;
    bool refused;
    std::vector<std::pair<const char*, qint64>> rowsAfter;
};

TEST(CatalogueTables, DeletingAProductCascadesToLinksButNotToFieldsPlansOrSubscriptions)
{
    // Deleting p1 takes v1, the packages p1-p2 and p2-p1, and a1; v2, p2-p3 and a2 stay, hence one
    // row left in each table. Deleting c1 takes both vendor links and leaves the three products.
    const Step links = [](LocalBusinessFile& f) {
        f.db().productVendors().insert(db::ProductVendorsCompanion::insert("v1", "p1", "c1"));
        f.db().productVendors().insert(db::ProductVendorsCompanion::insert("v2", "p2", "c1"));
        f.db().productPackages().insert(db::ProductPackagesCompanion::insert("p1", "p2", 6));
        f.db().productPackages().insert(db::ProductPackagesCompanion::insert("p2", "p1", 2));
        f.db().productPackages().insert(db::ProductPackagesCompanion::insert("p2", "p3", 2));
        f.addAttributeGroup("g1");
        auto byProduct = db::ProductAttributeAssignmentsCompanion::insert("a1", "g1");
        byProduct.productId = std::optional<QString>("p1");
        f.db().productAttributeAssignments().insert(byProduct);
        auto byCategory = db::ProductAttributeAssignmentsCompanion::insert("a2", "g1");
        // The category is plain text and not a reference, so this row stays when p1 is deleted,
        // although the text mentions it.
        byCategory.categoryName = std::optional<QString>("Product p1");
        f.db().productAttributeAssignments().insert(byCategory);
    };
    const Step customField = [](LocalBusinessFile& f) {
        f.db().productCustomFields().insert(db::ProductCustomFieldsCompanion::insert("p1", "Origin", "Kenya"));
    };
    const Step plan = [](LocalBusinessFile& f) {
        f.db().recurringPrices().insert(db::RecurringPricesCompanion::insert("r1", "p1", 1, "Std", 5.0));
    };
    const Step subscription = [](LocalBusinessFile& f) {
        f.db().subscriptions().insert(db::SubscriptionsCompanion::insert("c1", "p1", sql::DateTime::fromSecsSinceEpoch(0)));
    };
    // Two options belong to g1 and one to g2, so deleting g1 leaves one option and no assignment.
    // Marking g1 as deleted removes no row: three options and one assignment remain.
    const Step options = [](LocalBusinessFile& f) {
        f.addAttributeGroup("g1");
        f.addAttributeGroup("g2");
        f.connection().exec("INSERT INTO product_attribute_options (id, attribute_group_id, name) VALUES "
                            "('o1', 'g1', 'S'), ('o2', 'g1', 'M'), ('o3', 'g2', 'L')");
        f.db().productAttributeAssignments().insert(db::ProductAttributeAssignmentsCompanion::insert("a1", "g1"));
    };

    // A foreign key can act in two ways here: rows that merely link are deleted with their parent,
    // while custom fields, plans and subscriptions make the delete fail.
    const CatalogueDeleteCase cases[] = {
        {"links of the product go with it", links, "DELETE FROM products WHERE id = 'p1'", false,
         {{"product_vendors", 1}, {"product_packages", 1}, {"product_attribute_assignments", 1}}},
        {"links of the contact go with it", links, "DELETE FROM contacts WHERE id = 'c1'", false,
         {{"product_vendors", 0}, {"products", 3}}},
        {"custom fields hold the product", customField, "DELETE FROM products WHERE id = 'p1'", true,
         {{"products", 3}, {"product_custom_fields", 1}}},
        {"price plans hold the product", plan, "DELETE FROM products WHERE id = 'p1'", true, {{"products", 3}}},
        {"subscriptions hold the product", subscription, "DELETE FROM products WHERE id = 'p1'", true, {{"products", 3}}},
        {"subscriptions hold the customer", subscription, "DELETE FROM contacts WHERE id = 'c1'", true, {{"contacts", 1}}},
        {"options and assignments go with their group", options,
         "DELETE FROM product_attribute_groups WHERE id = 'g1'", false,
         {{"product_attribute_options", 1}, {"product_attribute_assignments", 0}}},
        {"a soft-deleted group keeps its options", options,
         "UPDATE product_attribute_groups SET deleted_at = 1 WHERE id = 'g1'", false,
         {{"product_attribute_options", 3}, {"product_attribute_assignments", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalBusinessFile file;
        file.addProduct("p1");
        file.addProduct("p2");
        file.addProduct("p3");
        file.addContact("c1");
        c.build(file);
        if (c.refused) {
            EXPECT_THROW(file.connection().exec(c.deleteSql), sql::SqlError);
        } else {
            EXPECT_NO_THROW(file.connection().exec(c.deleteSql));
        }
        // Runs for both outcomes and names the table on failure, since one case can check several.
        for (const auto& [table, rows] : c.rowsAfter) EXPECT_EQ(file.count(table), rows) << table;
    }
}

TEST(CatalogueTables, ReferencesToMissingRowsAreRefused)
{
    // Each step gets one reference wrong and keeps the others valid, so the error can be put down
    // to the reference that the case names.
    const std::pair<const char*, Step> cases[] = {
        {"vendor link to no contact",
         [](LocalBusinessFile& f) { f.db().productVendors().insert(db::ProductVendorsCompanion::insert("v", "p1", "nobody")); }},
        {"custom field of no product",
         [](LocalBusinessFile& f) { f.db().productCustomFields().insert(db::ProductCustomFieldsCompanion::insert("none", "a", "b")); }},
        {"package of no product",
         [](LocalBusinessFile& f) { f.db().productPackages().insert(db::ProductPackagesCompanion::insert("none", "p1", 2)); }},
        {"plan of no product",
         [](LocalBusinessFile& f) { f.db().recurringPrices().insert(db::RecurringPricesCompanion::insert("r", "none", 1, "S", 1.0)); }},
        {"subscription for no student",
         [](LocalBusinessFile& f) {
             auto c = db::SubscriptionsCompanion::insert("c1", "p1", sql::DateTime::fromSecsSinceEpoch(0));
             // A student may be left out altogether, but once an id is given, a row with that id
             // has to exist.
             c.studentId = std::optional<qint64>(404);
             f.db().subscriptions().insert(c);
         }},
        {"subscription on no plan",
         [](LocalBusinessFile& f) {
             auto c = db::SubscriptionsCompanion::insert("c1", "p1", sql::DateTime::fromSecsSinceEpoch(0));
             c.recurringPriceId = std::optional<QString>("none");
             f.db().subscriptions().insert(c);
         }},
        {"assignment of no group",
         [](LocalBusinessFile& f) { f.db().productAttributeAssignments().insert(db::ProductAttributeAssignmentsCompanion::insert("a", "none")); }},
    };
    for (const auto& [name, write] : cases) {
        SCOPED_TRACE(name);
        LocalBusinessFile file;
        // These are the parents that the steps rightly refer to; without them a case could be
        // refused for the wrong reason.
        file.addProduct("p1");
        file.addContact("c1");
        EXPECT_THROW(write(file), sql::SqlError);
    }
}

struct EqualityCase {
    const char* name;
    db::Product a;
    db::Product b;
    bool equal;
};

TEST(CatalogueTables, ProductEqualityComparesImagesByContentAndPricesByValue)
{
    db::Product base;
    base.id = "p1";
    base.image = QByteArray("\x01\x02\x03", 3);
    // Changes a copy, so base stays the same for the cases that follow.
    const auto with = [&](auto change) {
        db::Product p = base;
        change(p);
        return p;
    };
    // NaN is not equal to itself, so two products with this price differ even though their fields
    // were set alike.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first case builds its array anew, because a copy of base could share its buffer and pass
    // without a comparison of bytes. An absent image and an empty one are different values, while
    // 0.0 and -0.0 are the same price.
    const EqualityCase cases[] = {
        {"same image bytes in another buffer", base, with([](db::Product& p) { p.image = QByteArray("\x01\x02\x03", 3); }), true},
        {"one image byte differs", base, with([](db::Product& p) { p.image = QByteArray("\x01\x02\x04", 3); }), false},
        {"absent against empty image", with([](db::Product& p) { p.image.reset(); }),
         with([](db::Product& p) { p.image = QByteArray(); }), false},
        {"price 0.0 against -0.0", with([](db::Product& p) { p.price = 0.0; }), with([](db::Product& p) { p.price = -0.0; }), true},
        {"NaN prices", with([&](db::Product& p) { p.price = nan; }), with([&](db::Product& p) { p.price = nan; }), false},
        {"stock mark differs", base, with([](db::Product& p) { p.stockManuallyAdjusted = true; }), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equal products must have equal hash codes, which matters for 0.0 and -0.0, whose bits
        // differ. Nothing is asked of unequal products, since different values may share a hash.
        if (c.equal) {
            EXPECT_EQ(c.a.hashCode(), c.b.hashCode());
        }
    }
}

}  // namespace
