// The organisation service on a real business file: which units each list
// shows, head counts, the units below a unit, and an edit that leaves what
// the dialog does not show as the sync left it.
#include "app/features/hr/services/organization_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Checks the unit lists, head counts, tree walk and edits of the organisation service on a
// database file. Units are stored through the service, while employees' departments, pulled
// changes and a parent loop are written with SQL directly. The edit test depends on order: a form
// copy is made from old values, the row changes underneath it, and the update must then keep what
// the form does not carry. The sync counter shows which calls asked for a push.
class OrganizationServiceTest : public test::HrServiceFixture {
public:
    [[nodiscard]] OrganizationService service() { return OrganizationService(context()); }

    // Inactive and deleted are separate states, so a test can break one list condition at a time.
    // Without a parent the unit stands at the top of the tree.
    QString addUnit(const QString& id, const QString& name, const QString& type,
                    std::optional<QString> parent = std::nullopt, bool active = true, bool deleted = false)
    {
        OrganizationalUnit unit;
        unit.id = id;
        unit.name = name;
        unit.type = type;
        unit.parentId = std::move(parent);
        unit.isActive = active;
        if (deleted) unit.deletedAt = now;
        return service().createUnit(unit);
    }
    static QStringList namesOf(const std::vector<OrganizationalUnit>& units)
    {
        QStringList names;
        for (const auto& u : units) names << u.name;
        return names;
    }
};

TEST_F(OrganizationServiceTest, ListsShowActiveLiveUnits)
{
    addUnit("u1", "Sales", "department");
    addUnit("u2", "Alpha team", "team");
    // Fails the lists by being inactive, while the next unit fails by its deletion mark, so each
    // filter is checked on its own.
    addUnit("u3", "Old", "department", std::nullopt, false);
    addUnit("u4", "Gone", "department", std::nullopt, true, true);
    addUnit("u5", "Finance", "department");
    // Stored last but expected before Sales, which shows that the lists sort by name.
    EXPECT_EQ(namesOf(service().getOrgChart()), (QStringList{"Alpha team", "Finance", "Sales"}));
    EXPECT_EQ(namesOf(service().getUnitsByType("department")), (QStringList{"Finance", "Sales"}));
    // Lookup by id passes over both filters: it finds the inactive unit and the deleted one.
    EXPECT_TRUE(service().getUnitById("u3"));
    EXPECT_TRUE(service().getUnitById("u4"));
    // A lower bound: five units were stored, and the check leaves open how many commits one
    // creation makes.
    EXPECT_GE(syncRequests, 5) << "each unit stored asked";
}

TEST_F(OrganizationServiceTest, HeadcountsCountActiveLiveEmployeesOfTheUnitItself)
{
    addUnit("d1", "Sales", "department");
    addUnit("d2", "Sales team", "team", QString("d1"));
    // In d1, e2 fails by status, e3 by deletion and e5 by its capital letter, which leaves e1. In
    // d2 there is e4. As d2 lies below d1, a count of the whole subtree would give 2 for d1 and
    // fail.
    const struct {
        const char* id;
        const char* status;
        const char* department;
        bool deleted;
    } people[] = {{"e1", "active", "d1", false},    {"e2", "on_leave", "d1", false}, {"e3", "active", "d1", true},
                  {"e4", "active", "d2", false},    {"e5", "Active", "d1", false}};
    for (const auto& p : people) {
        addEmployee(p.id, "L", p.status, std::nullopt, p.deleted);
        // addEmployee takes no department, so it is set afterwards on the stored row.
        db->connection().execute("UPDATE employees SET department_id = ? WHERE id = ?", {p.department, p.id});
    }
    EXPECT_EQ(service().getUnitHeadcount("d1"), 1);
    EXPECT_EQ(service().getUnitHeadcount("d2"), 1);
    EXPECT_EQ(service().getUnitHeadcount("none"), 0);
    const auto counts = service().getUnitHeadcounts();
    EXPECT_EQ(counts.value("d1"), 1);
    EXPECT_EQ(counts.value("d2"), 1);
    // value() gives 0 for a missing key too, so contains() is needed to show that the unknown unit
    // has no entry.
    EXPECT_FALSE(counts.contains("none"));
}

TEST_F(OrganizationServiceTest, DescendantsAtEveryDepthThroughInactiveUnits)
{
    addUnit("c", "Company", "company");
    addUnit("d", "Division", "division", QString("c"));
    addUnit("x", "Inactive", "department", QString("d"), false);
    addUnit("t", "Team", "team", QString("x"));
    addUnit("s", "Sibling", "department", QString("c"));
    // The tree is c over d and s, d over x, x over t. From d the walk passes the inactive x to
    // reach t, and d itself is not in the result.
    EXPECT_EQ(service().getDescendantIds("d"), (QSet<QString>{"x", "t"}));
    EXPECT_EQ(service().getDescendantIds("c"), (QSet<QString>{"d", "x", "t", "s"}));
    EXPECT_TRUE(service().getDescendantIds("t").isEmpty());
    // A loop pulled in by a sync ends the walk instead of running forever.
    db->connection().execute("UPDATE organizational_units SET parent_id = 't' WHERE id = 'c'");
    // With c now below t the walk comes back to its start: c, then d and s, then x, then t, then c
    // again. The result stays the same four ids, without c.
    EXPECT_EQ(service().getDescendantIds("c"), (QSet<QString>{"d", "x", "t", "s"}));
}

TEST_F(OrganizationServiceTest, CreateGivesAnIdAndUpdateWritesOnlyTheFormColumns)
{
    OrganizationalUnit unit;
    unit.id = QString();
    unit.name = "Sales";
    unit.type = "department";
    const QString id = service().createUnit(unit);
    // A UUID written without braces: 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(id.size(), 36);

    // The sync gave the row its remote id and a location of the remote side,
    // and another device deactivated it, after the dialog read it.
    pulled("UPDATE organizational_units SET remote_id = 7, is_active = 0, is_pushed = 1");
    // Copied from the unit built before the pull, as a dialog would hold it, so it knows nothing
    // of the remote id or the deactivation.
    OrganizationalUnit edited = unit.copyWith(id);
    edited.name = "Sales and Marketing";
    edited.type = "division";
    edited.description = "Field sales";
    edited.managerId = std::nullopt;
    now = sql::DateTime::fromLocal(2026, 6, 16, 8, 0);
    const int beforeEdit = syncRequests;
    EXPECT_TRUE(service().updateUnit(edited));
    const auto stored = service().getUnitById(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Sales and Marketing");
    EXPECT_EQ(stored->type, "division");
    EXPECT_EQ(stored->description, QString("Field sales"));
    // Seven survives because the update writes chosen columns; storing the whole object would have
    // lost it.
    EXPECT_EQ(stored->remoteId, 7);
    EXPECT_FALSE(stored->isActive);
    EXPECT_EQ(stored->updatedAt, now);
    // The pull had set this flag to 1, so the edit must have cleared it to have the row pushed
    // again.
    EXPECT_FALSE(stored->isPushed);
    EXPECT_GT(syncRequests, beforeEdit) << "the edit asked for the sync";
    const int afterEdit = syncRequests;

    // Deleted meanwhile: nothing written, nothing claimed, no sync.
    pulled("UPDATE organizational_units SET deleted_at = 1");
    EXPECT_FALSE(service().updateUnit(edited));
    // The row can still be read by its id, and its deletion mark of one second after the epoch is
    // untouched.
    EXPECT_EQ(service().getUnitById(id)->deletedAt, sql::DateTime::fromSecsSinceEpoch(1));
    EXPECT_FALSE(service().updateUnit(edited.copyWith("missing")));
    EXPECT_EQ(syncRequests, afterEdit);
    // A unit built with defaults is refused with an exception, whereas an id without a live row
    // gives false.
    EXPECT_THROW((void)service().updateUnit(OrganizationalUnit{}), HrRuleError);
}

}  // namespace
