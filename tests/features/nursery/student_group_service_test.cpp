// Classes on a real business file: unique names (deleted rows included),
// counts that skip deleted students, edits that clear what is given as none,
// and the admin: assigned with the account list read on a worker (stored
// even when the accounts cannot be read), removed without moving updated_at.
#include "app/features/nursery/services/student_group_service.h"
#include "app/services/remote/postgres_service.h"
#include "tests/features/nursery/school_fixture.h"

#include <QObject>
#include <QTest>

#include <stdexcept>

namespace orvo {
namespace {

// The ids are numbers here, while a class stores its admin's id as text: account 7 has to match a
// stored "7".
QList<QVariantMap> twoAccounts()
{
    return {QVariantMap{{"id", 7}, {"username", "sara"}}, QVariantMap{{"id", 9}, {"username", "omar"}}};
}

class StudentGroupServiceTest : public test::SchoolFixture {
protected:
    // Each call makes a new service, so whatever one call leaves for the next must be in the
    // database. A test can pass its own account source to count reads or to fail.
    [[nodiscard]] StudentGroupService service(BusinessUsersSource users = twoAccounts) const
    {
        return StudentGroupService(*db, std::move(users));
    }
    // Dereferences the result unchecked, so the id must exist. It is read past the service,
    // straight from the table.
    [[nodiscard]] db::StudentGroup row(qint64 id) const { return *db->studentGroups().findByKey(id); }
    qint64 group(const QString& name) { return service().createGroup(GroupValues{name}); }

    template <typename T>
    T wait(QFuture<T> future)
    {
        // Turns the event loop while waiting, so that work posted back to this thread can finish
        // the future. Calling result() at once would block the thread that has to run it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future.result();
    }

    // Handed to the asynchronous calls as their context. It belongs to the test's thread, whose
    // events wait() processes.
    QObject context;
};

TEST_F(StudentGroupServiceTest, NamesStayUniqueAcrossDeletedClasses)
{
    const qint64 blue = group("Blue");
    // Deleting keeps the row: the class disappears from the list and from the search by name but
    // is still found by id, and so its name stays taken.
    EXPECT_TRUE(service().deleteGroup(blue));
    EXPECT_FALSE(service().getGroupByName("Blue"));
    EXPECT_TRUE(service().getGroup(blue));
    EXPECT_TRUE(service().getAllGroups().empty());
    EXPECT_THROW(group("Blue"), std::exception);
    EXPECT_FALSE(service().deleteGroup(404));
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("student_groups")));
}

TEST_F(StudentGroupServiceTest, CountsLeaveDeletedStudentsOut)
{
    const qint64 blue = group("Blue");
    for (int i = 0; i < 3; ++i) {
        NewStudent s = ann();
        s.classGroupId = blue;
        StudentProfileService(*db).createStudent(s);
    }
    // The first student of a new file has id 1. Marking it deleted leaves two of the three in the
    // class.
    db->connection().execute("UPDATE students SET deleted_at = 5 WHERE id = 1");
    EXPECT_EQ(service().getStudentCount("Blue"), 2);
    EXPECT_EQ(service().getStudentCountById(blue), 2);
    EXPECT_EQ(service().getStudentCount("Red"), 0);
}

TEST_F(StudentGroupServiceTest, UpdateClearsValuesGivenAsNoneAndActivatesByDefault)
{
    GroupValues v{"Blue"};
    v.description = QStringLiteral("Mornings");
    v.capacity = 12;
    const qint64 id = service().createGroup(v);
    // Sets an inactive state and an admin directly, so the update below shows that it turns the
    // first back on and leaves the second alone.
    db->connection().execute("UPDATE student_groups SET is_active = 0, coach_user_id = '7' WHERE id = ?", {id});
    markPushed("student_groups", id);

    GroupChanges change;
    // The unchanged name has to be accepted: the check for unique names must not count the row
    // being edited.
    change.name = QStringLiteral("Blue");
    // The description is left out on purpose. In GroupChanges a value not given is cleared, unlike
    // in StudentChanges, where it is kept.
    change.capacity = 14;
    ASSERT_TRUE(service().updateGroup(id, change));
    const auto after = row(id);
    EXPECT_FALSE(after.description);
    EXPECT_EQ(after.capacity, 14);
    EXPECT_TRUE(after.isActive);
    EXPECT_EQ(after.coachUserId, QStringLiteral("7"));
    EXPECT_FALSE(after.isPushed);

    // A change without a name is refused before anything is stored. Had it been written, the
    // capacity it leaves out would have been cleared instead of staying 14.
    GroupChanges nameless;
    EXPECT_THROW(service().updateGroup(id, nameless), std::exception);
    EXPECT_EQ(row(id).capacity, 14);
    EXPECT_FALSE(service().updateGroup(404, change));
}

TEST_F(StudentGroupServiceTest, AdminIsAssignedWhateverTheAccountLookUpAnswers)
{
    struct Case {
        const char* what;
        BusinessUsersSource users;
        QString userId;
    };
    // The look-up never decides the result: an id missing from the list and a list that cannot be
    // read both end with the id stored.
    const std::vector<Case> cases{
        {"known account", twoAccounts, "7"},
        {"unknown account", twoAccounts, "8"},
        {"look-up fails", [] () -> QList<QVariantMap> { throw std::runtime_error("connection refused"); }, "9"},
        // Nobody signed in: the server's list is empty without a connection.
        {"real server, signed out", [] { return PostgresService::instance().getUsersInSameDatabase(); }, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = group(QString::fromLatin1(c.what));
        // Creating the class left it with a current time. The old stamp of 1000 and the pushed
        // mark let the checks below see that assigning changed both.
        markPushed("student_groups", id);
        // Creating the class has already requested a sync of this table, so the record is emptied
        // to show the request made by assigning.
        triggers.tables.clear();
        // The temporary service lives until the end of the whole expression, so it outlasts the
        // wait for its own future.
        EXPECT_TRUE(wait(service(c.users).assignGroupAdmin(id, c.userId, &context)));
        EXPECT_EQ(row(id).coachUserId, c.userId);
        EXPECT_FALSE(row(id).isPushed);
        EXPECT_GT(row(id).updatedAt.toSecsSinceEpoch(), 1000);
        EXPECT_TRUE(triggers.tables.contains(QStringLiteral("student_groups")));
    }
    triggers.tables.clear();
    EXPECT_FALSE(wait(service().assignGroupAdmin(404, "7", &context)));
    EXPECT_TRUE(triggers.tables.isEmpty());
}

TEST_F(StudentGroupServiceTest, RemovingTheAdminKeepsTheChangeTime)
{
    const qint64 id = group("Blue");
    db->connection().execute("UPDATE student_groups SET coach_user_id = '7' WHERE id = ?", {id});
    markPushed("student_groups", id);
    triggers.tables.clear();
    EXPECT_TRUE(service().removeGroupAdmin(id));
    EXPECT_FALSE(row(id).coachUserId);
    // Still the 1000 written by markPushed. The cleared pushed mark alone shows that the row has a
    // change to send.
    EXPECT_EQ(row(id).updatedAt.toSecsSinceEpoch(), 1000);
    EXPECT_FALSE(row(id).isPushed);
    EXPECT_FALSE(service().removeGroupAdmin(404));
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("student_groups")));
}

TEST_F(StudentGroupServiceTest, AdminNamesComeFromOneReadOfTheAccounts)
{
    const qint64 a = group("A");
    const qint64 b = group("B");
    const qint64 c = group("C");
    // A gets a known admin, B an id that is in no account, and C stays without one, which covers
    // the three outcomes of resolving.
    db->connection().execute("UPDATE student_groups SET coach_user_id = '7' WHERE id = ?", {a});
    db->connection().execute("UPDATE student_groups SET coach_user_id = '42' WHERE id = ?", {b});
    int reads = 0;
    // Counts how often the accounts are read; the count is looked at only after the futures have
    // finished.
    const auto counted = [&reads] { ++reads; return twoAccounts(); };

    std::vector<StudentGroup> groups;
    for (const auto& r : service().getAllGroups()) groups.push_back(StudentGroupService::toDomain(r));
    const auto named = wait(service(counted).resolveAdmins(groups, &context));
    ASSERT_EQ(named.size(), 3u);
    // The checks go by position, so resolving must keep the order of the groups passed in.
    EXPECT_EQ(named[0].username, QStringLiteral("sara"));
    EXPECT_FALSE(named[1].username);  // id names no account
    EXPECT_FALSE(named[2].username);
    // One read serves all three classes; a read for each class would give 3.
    EXPECT_EQ(reads, 1);

    EXPECT_EQ(wait(service().getGroupWithAdmin(a, &context))->username, QStringLiteral("sara"));
    // A class without an admin still comes back, only without a user name, whereas an unknown id
    // gives no group at all.
    EXPECT_FALSE(wait(service().getGroupWithAdmin(c, &context))->username);
    EXPECT_FALSE(wait(service().getGroupWithAdmin(404, &context)));
    const auto failing = [] () -> QList<QVariantMap> { throw std::runtime_error("down"); };
    // A failed read of the accounts costs only the user name, not the class.
    EXPECT_EQ(wait(service(failing).getGroupWithAdmin(a, &context))->name, "A");
}

TEST_F(StudentGroupServiceTest, DomainGroupJsonHasFourteenKeysWithoutTheUserName)
{
    // The user name is set here so that its absence from the JSON below means it was left out, not
    // that it was empty.
    StudentGroup g = StudentGroupService::toDomain(row(group("Blue"))).copyWith(QStringLiteral("sara"));
    const QJsonObject json = g.toJson();
    EXPECT_EQ(json.size(), StudentGroup::kJsonKeyCount);
    EXPECT_FALSE(json.contains("username"));
    EXPECT_TRUE(json.value("image").isNull());
    StudentGroup other = g;
    other.capacity = 3;
    // Equality ignores the capacity, and equal groups must give equal hashes or they would be lost
    // in hashed containers.
    EXPECT_EQ(other, g);
    EXPECT_EQ(other.hash(), g.hash());
    EXPECT_EQ(g.toString(), "StudentGroup(id: 1, name: Blue, isActive: true)");
}

}  // namespace
}  // namespace orvo
