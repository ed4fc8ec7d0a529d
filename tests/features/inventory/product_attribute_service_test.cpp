// Attribute groups of products: the till's read (product and category, each
// group once, deleted rows left out, order), the page's assignment lists, the
// writes in seconds, and the typed price adjustment.
#include "app/features/inventory/services/product_attribute_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Runs the attribute service against the fixture's database. The tests create groups and options
// through the service, plant category assignments and a group deletion with direct SQL, then check
// what the service reads back or what the tables hold. Each call to attributes() builds a new
// service on the same database, so the tests carry state from step to step only as returned ids
// and stored rows.
class AttributeTest : public DataServiceFixture {
protected:
    ProductAttributeService attributes() { return ProductAttributeService(*db); }
    // Sets only the name and display order; the other form fields keep their defaults, which the
    // later check that a loaded group is not required depends on.
    QString group(const QString& name, int order = 0)
    {
        AttributeGroupFormData form;
        form.name = name;
        form.displayOrder = order;
        return attributes().createAttributeGroup(form);
    }
    QString option(const QString& groupId, const QString& name, int order = 0)
    {
        ProductAttributeOption o;
        o.name = name;
        o.displayOrder = order;
        return attributes().addOption(groupId, o);
    }
};

TEST(ProductAttributePrice, TypedAdjustmentReadsAsANumber)
{
    struct Case {
        const char* text;
        double value;
    };
    // A comma counts as the decimal separator, so "1,5" gives 1.5, but "1,5,0" has two and gives 0
    // rather than a partial 1.5. Qt's own number parsing accepts "inf", so that row keeps an
    // infinite amount from getting through. Unreadable text and a typed "0" return the same value.
    for (const Case& c : {Case{"1,5", 1.5}, Case{"-2", -2.0}, Case{"+5", 5.0}, Case{"0", 0.0}, Case{"", 0.0},
                          Case{"abc", 0.0}, Case{" 2.25 ", 2.25}, Case{"1,5,0", 0.0}, Case{"inf", 0.0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ProductAttributeService::parsePriceAdjustment(QString::fromUtf8(c.text)), c.value);
    }
}

TEST_F(AttributeTest, WritesStoreTimeStampsInSeconds)
{
    const QString g = group(QStringLiteral("Size"), 3);
    EXPECT_EQ(g.size(), 36);
    const QString o = option(g, QStringLiteral("Small"));
    const QString p = addProductRow(QStringLiteral("Pizza"), 8.0);
    attributes().assignGroupToProduct(p, g);
    // Starting from the loaded form means the update below differs from the stored group only in
    // its name. It also shows that display order 3 survived the round trip.
    AttributeGroupFormData edit = *attributes().loadGroup(g);
    EXPECT_EQ(edit.displayOrder, 3);
    EXPECT_FALSE(edit.required);
    edit.name = QStringLiteral("Sizes");
    attributes().updateAttributeGroup(g, edit);
    attributes().deleteOption(o);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // MAX skips NULLs, so the deleted_at query finds a value only because the option was deleted
    // first.
    for (const char* sql : {"SELECT MAX(updated_at) FROM product_attribute_groups",
                            "SELECT MAX(updated_at) FROM product_attribute_options",
                            "SELECT MAX(deleted_at) FROM product_attribute_options",
                            "SELECT MAX(updated_at) FROM product_attribute_assignments"}) {
        SCOPED_TRACE(sql);
        // The clock is read after the writes, and five seconds allow for a slow run. A stamp in
        // milliseconds would be about a thousand times too large and fail.
        EXPECT_NEAR(double(scalar(sql)), double(now), 5.0);
    }
}

TEST_F(AttributeTest, TheTillSeesProductAndCategoryGroupsOnce)
{
    const QString p = addProductRow(QStringLiteral("Pizza"), 8.0);
    const QString size = group(QStringLiteral("Size"), 1);
    const QString extras = group(QStringLiteral("Extras"), 1);
    // Order 0 would put this group ahead of the other two if the read failed to drop it; the
    // deleted option "Small" is placed the same way among the options.
    const QString gone = group(QStringLiteral("Gone"), 0);
    option(size, QStringLiteral("Large"), 1);
    option(size, QStringLiteral("Medium"), 1);
    const QString deleted = option(size, QStringLiteral("Small"), 0);
    attributes().deleteOption(deleted);
    attributes().assignGroupToProduct(p, size);
    attributes().assignGroupToProduct(p, gone);
    // Marks only the group and leaves its assignment row alone, so the read has to check the
    // group's own deletion mark.
    db->connection().execute("UPDATE product_attribute_groups SET deleted_at = 1 WHERE id = ?", {gone});
    // Size is now reachable twice, through the product and through Food, while Extras is reachable
    // through Food only.
    db->connection().execute(
        "INSERT INTO product_attribute_assignments (id, category_name, attribute_group_id) VALUES ('c1', 'Food', ?), "
        "('c2', 'Food', ?)",
        {size, extras});

    EXPECT_TRUE(attributes().getAttributeGroupsForProduct(QStringLiteral("other")).empty());
    const auto groups = attributes().getAttributeGroupsForProduct(p, QStringLiteral("Food"));
    // Four assignment rows come down to two groups: Size counts once although two rows lead to it,
    // Extras comes from the category, and Gone is dropped.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].name, QStringLiteral("Extras")) << "equal display order: by name";
    EXPECT_EQ(groups[1].name, QStringLiteral("Size"));
    ASSERT_EQ(groups[1].options.size(), 2u);
    EXPECT_EQ(groups[1].options[0].name, QStringLiteral("Large"));
    EXPECT_EQ(attributes().getAttributeGroupsForProduct(p).size(), 1u);

    const auto assigned = attributes().getGroupsAssignedToProduct(p);
    ASSERT_EQ(assigned.size(), 1u) << "category assignments and deleted groups are not listed";
    // Three options were created and one deleted, so the count covers live options only.
    EXPECT_EQ(assigned[0].optionCount, 2);
    const auto unassigned = attributes().getUnassignedGroupsForProduct(p);
    ASSERT_EQ(unassigned.size(), 1u);
    EXPECT_EQ(unassigned[0].id, extras) << "a group reaching the product through its category is offered";
}

// A group assigned to the category named by the empty text reaches the
// products without a category; removing a product's own assignment leaves
// what its category gives it.
TEST_F(AttributeTest, CategoryGroupsReachProductsWithoutACategoryAndOutliveAnUnassign)
{
    const QString p = addProductRow(QStringLiteral("Tea"), 1.0);
    const QString blank = group(QStringLiteral("Sugar"));
    const QString food = group(QStringLiteral("Milk"));
    db->connection().execute(
        "INSERT INTO product_attribute_assignments (id, category_name, attribute_group_id) VALUES ('c1', '', ?), "
        "('c2', 'Drinks', ?)",
        {blank, food});
    // Passing std::nullopt asks for the product without naming a category, which has to match the
    // assignment stored under the empty text.
    const auto names = [this, &p](const std::optional<QString>& category) {
        QStringList out;
        for (const auto& g : attributes().getAttributeGroupsForProduct(p, category)) out << g.name;
        return out;
    };
    EXPECT_EQ(names(std::nullopt), QStringList{QStringLiteral("Sugar")});
    // The empty category is no fallback: once a category is named, Sugar disappears from the
    // result.
    EXPECT_EQ(names(QStringLiteral("Drinks")), QStringList{QStringLiteral("Milk")});
    // The product has no assignment of its own to Milk, so this call must neither fail nor touch
    // the category's row.
    attributes().unassignGroupFromProduct(p, food);
    EXPECT_EQ(names(QStringLiteral("Drinks")), QStringList{QStringLiteral("Milk")}) << "reached through the category only";
}

TEST_F(AttributeTest, AssigningAgainAfterRemovingAddsAFreshRow)
{
    const QString p = addProductRow(QStringLiteral("Tea"), 1.0);
    const QString g = group(QStringLiteral("Sugar"));
    attributes().assignGroupToProduct(p, g);
    attributes().unassignGroupFromProduct(p, g);
    EXPECT_TRUE(attributes().getGroupsAssignedToProduct(p).empty());
    attributes().assignGroupToProduct(p, g);
    // Removal marks the first row as deleted and the second assignment inserts another, giving one
    // deleted and one live row. Reviving the old row would leave no deleted row here.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_attribute_assignments WHERE deleted_at IS NOT NULL"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_attribute_assignments WHERE deleted_at IS NULL"), 1);
    EXPECT_EQ(attributes().getGroupsAssignedToProduct(p).size(), 1u);
}

}  // namespace
