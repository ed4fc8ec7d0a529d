// Contact groups and their JSON form on a real business file.
#include "app/features/contacts/services/group_service.h"
#include "tests/data/data_service/data_service_fixture.h"

#include "base/sqlite/connection.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

TEST(GroupModelTest, TypeNamesAndJson)
{
    EXPECT_EQ(groupTypeFromName(QStringLiteral("gymClass")), GroupType::gymClass);
    // Names match in exact case: "GymClass" falls back to custom, as the unknown "team" and a
    // missing name do.
    EXPECT_EQ(groupTypeFromName(QStringLiteral("GymClass")), GroupType::custom);
    EXPECT_EQ(groupTypeFromName(QStringLiteral("team")), GroupType::custom);
    EXPECT_EQ(groupTypeFromName(std::nullopt), GroupType::custom);

    Group g;
    g.name = QStringLiteral("Morning");
    g.groupType = GroupType::gymClass;
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty.
    g.image = QByteArray("\x00\xff", 2);
    g.createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 5, 7, 12), Qt::UTC);
    const QJsonObject o = g.toJson();
    // Four fields were set above, yet 12 keys are expected: fields left unset are written too.
    EXPECT_EQ(o.size(), 12);
    EXPECT_EQ(o.value("groupType").toString(), QStringLiteral("gymClass"));
    EXPECT_EQ(o.value("createdAt").toString(), QStringLiteral("2026-03-05T14:05:07.012Z"));
    // A missing key would read as undefined, for which isNull() is false, so this also proves that
    // the key is there with an explicit null.
    EXPECT_TRUE(o.value("updatedAt").isNull());
    // Bytes come out unsigned: 0xff is 255, not -1.
    EXPECT_EQ(o.value("image").toArray(), (QJsonArray{0, 255}));
    EXPECT_EQ(g.copyWith(7).id, 7);
    EXPECT_EQ(g.copyWith().id, std::nullopt);
}

TEST(ContactModelTest, CopyWithCannotClearIdOrGroup)
{
    Contact c;
    c.name = QStringLiteral("Rana");
    c.id = QStringLiteral("a");
    c.groupId = 3;
    EXPECT_EQ(c.copyWith(), c);
    // An absent argument means "keep", so std::nullopt cannot clear a field: here it leaves the id
    // alone while 4 replaces group 3.
    EXPECT_EQ(c.copyWith(std::nullopt, 4).groupId, 4);
    EXPECT_EQ(c.copyWith(QStringLiteral("b")).groupId, 3);
}

class GroupServiceTest : public DataServiceFixture {};

TEST_F(GroupServiceTest, CreatesListsUpdatesAndSoftDeletes)
{
    GroupService groups(*db);
    const qint64 id = groups.createGroup(QStringLiteral("Yoga"), std::nullopt, GroupType::club, 12, std::nullopt);
    // A name in use throws, and the count of two below (Yoga and Odd) shows that no second Yoga
    // was stored.
    EXPECT_THROW((void)groups.createGroup(QStringLiteral("Yoga"), {}, GroupType::club, {}, {}), std::exception);
    // Plain SQL stores a type name that the enum parameter of createGroup cannot express. The
    // table name is quoted because GROUPS is an SQLite keyword.
    db->connection().execute("INSERT INTO \"groups\" (name, group_type) VALUES ('Odd', 'GymClass')");
    auto all = groups.getAllGroups();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].groupType, GroupType::club);
    EXPECT_EQ(all[1].groupType, GroupType::custom);

    // The capacity is left out here, and by default that keeps the stored value, so 12 is still
    // read back below.
    EXPECT_TRUE(groups.updateGroup(id, QStringLiteral("Yoga+"), QStringLiteral("d"), GroupType::gymClass, {}, {}));
    EXPECT_EQ(groups.getGroupById(id)->capacity, 12);
    EXPECT_EQ(groups.getGroupById(id)->description, QStringLiteral("d"));
    EXPECT_FALSE(groups.updateGroup(999, QStringLiteral("x"), {}, GroupType::club, {}, {}));

    Contact member = customer();
    member.groupId = id;
    ds().contacts().updateContact(member);
    EXPECT_EQ(groups.getContactsInGroup(id).size(), 1u);
    // The row stays and is stamped: the list drops from two groups to one, while getGroupById
    // still finds the deleted group and its member still counts as in it.
    EXPECT_TRUE(groups.deleteGroup(id));
    EXPECT_FALSE(groups.deleteGroup(999));
    EXPECT_EQ(groups.getAllGroups().size(), 1u);
    EXPECT_TRUE(groups.getGroupById(id)->deletedAt.has_value());
    EXPECT_EQ(groups.getContactsInGroup(id).size(), 1u);
}

// Members and the picker's offer leave out deleted contacts and the walk-in
// customer; a removed member is stamped and marked for sync like any change.
TEST_F(GroupServiceTest, MembersSkipDeletedAndRemovalIsSynced)
{
    GroupService groups(*db);
    const qint64 id = groups.createGroup(QStringLiteral("Swim"), std::nullopt, GroupType::club, {}, {});
    const qint64 other = groups.createGroup(QStringLiteral("Run"), std::nullopt, GroupType::club, {}, {});
    auto& c = db->connection();
    const QString live = *customer(QStringLiteral("Live")).id;
    const QString gone = *customer(QStringLiteral("Gone")).id;
    const QString elsewhere = *customer(QStringLiteral("Elsewhere")).id;
    (void)customer(QStringLiteral("Free"));
    (void)customer(QStringLiteral("Walk-in Customer"));
    // Both contacts start as already pushed with an old stamp of 5, so the cleared flag and the
    // later stamp checked below can come only from the removal.
    c.execute("UPDATE contacts SET group_id = ?, is_pushed = 1, updated_at = 5 WHERE id IN (?, ?)", {id, live, gone});
    c.execute("UPDATE contacts SET group_id = ? WHERE id = ?", {other, elsewhere});
    // Gone keeps its group_id, so only the deletion stamp can keep it out of the members.
    c.execute("UPDATE contacts SET deleted_at = 9 WHERE id = ?", {gone});

    const auto members = groups.getContactsInGroup(id);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].id, live);
    // Of the five contacts, Live is already a member, Gone is deleted and the walk-in customer is
    // left out. Elsewhere is offered although it belongs to another group. Sorting makes the check
    // independent of the query's order.
    QStringList offered;
    for (const auto& o : groups.getContactsOutsideGroup(id)) offered << o.name;
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Elsewhere"), QStringLiteral("Free")}));

    // The setup's own writes must not count: what is recorded after this comes from the removal.
    triggers.tables.clear();
    EXPECT_TRUE(groups.removeContactFromGroup(live));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE id = ? AND group_id IS NULL AND is_pushed = 0 "
                     "AND updated_at > 5",
                     {live}),
              1);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("contacts")));
    // A deleted contact or an unknown id is left alone.
    EXPECT_FALSE(groups.removeContactFromGroup(gone));
    EXPECT_FALSE(groups.removeContactFromGroup(QStringLiteral("none")));
    // The refused removal wrote nothing: the deleted contact still points to its group.
    EXPECT_EQ(scalar("SELECT group_id FROM contacts WHERE id = ?", {gone}), id);
}

// An edit with an emptied description or capacity clears them only when asked.
TEST_F(GroupServiceTest, UpdateClearsEmptiedFieldsOnlyWhenAsked)
{
    GroupService groups(*db);
    const qint64 id = groups.createGroup(QStringLiteral("Chess"), QStringLiteral("Tuesdays"), GroupType::club, 8,
                                         QByteArray("img"));
    ASSERT_TRUE(groups.updateGroup(id, QStringLiteral("Chess"), {}, GroupType::club, {}, {}));
    EXPECT_EQ(groups.getGroupById(id)->description, QStringLiteral("Tuesdays"));
    // The same arguments as before, now with absent values meaning "clear": "Tuesdays" and 8 are
    // both gone afterwards.
    ASSERT_TRUE(groups.updateGroup(id, QStringLiteral("Chess"), {}, GroupType::club, {}, {},
                                   GroupService::Absent::clear));
    const auto g = groups.getGroupById(id);
    EXPECT_FALSE(g->description.has_value());
    EXPECT_FALSE(g->capacity.has_value());
    // The image was absent in that call too, but clearing does not reach it.
    EXPECT_EQ(g->image, QByteArray("img"));
}

}  // namespace
}  // namespace orvo::test
