// Subjects resolved for display, a subscription's own subject and its counted
// sessions, links' starting dates, and a contact group's or a class's members
// linked in one step, on a real business file.
#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/recurring/services/session_usage_service.h"
#include "app/models/business_rule_error.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/nursery/local_zone.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Builds a fresh database file for a test, seeds it with one contact group, one class, three
// contacts, one product and two events, then runs AttendanceSubjectService against it. The helpers
// insert single rows and return the row id, so expectations can name exact ids. States that need
// exact columns, such as archived rows, twins or a reference to a missing contact, are written by
// plain SQL, and the rest goes through the service. A new service object is made for a call, so
// what one call leaves for the next is in the database.
class AttendanceSubjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a database
        // that could not be placed.
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        // The sync service is one instance for the whole process. It is reset here and again in
        // TearDown, so that nothing one test leaves in it reaches the next.
        AutoSyncService::instance().resetForTesting();
        auto& c = db->connection();
        c.execute("INSERT INTO \"groups\" (id, name, group_type) VALUES (5, 'Swimmers', 'club')");
        c.execute("INSERT INTO student_groups (id, name) VALUES (7, 'Bees')");
        // Mary and Sam are the only members of group 5, and Zoe has no group. The linking tests
        // below count on exactly these two.
        c.execute("INSERT INTO contacts (id, name, group_id) VALUES ('mary', 'Mary', 5), ('sam', 'Sam', 5), "
                  "('zoe', 'Zoe', NULL)");
        c.execute("INSERT INTO products (id, name, price, cost) VALUES ('swim', 'Swimming', 10, 0)");
        c.execute("INSERT INTO attendance_events (id, name, event_date) VALUES (1, 'Pool', ?), (2, 'Gym', ?)",
                  {today.toSecsSinceEpoch(), today.toSecsSinceEpoch()});
    }
    void TearDown() override { AutoSyncService::instance().resetForTesting(); }

    // A null parent is stored as SQL NULL. A student joins class 7 unless std::nullopt is passed,
    // so an extra call with the default changes the member counts of the class tests.
    qint64 student(const char* parent, std::optional<qint64> classGroup = 7)
    {
        db->connection().execute(
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_contact_id, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, class_group_id) VALUES ('Ann', 'Lee', 0, ?, 'P', '1', "
            "'P', '1', ?)",
            {parent ? sql::SqlValue(QString::fromLatin1(parent)) : sql::SqlValue(),
             classGroup ? sql::SqlValue(*classGroup) : sql::SqlValue()});
        return db->connection().lastInsertRowId();
    }
    qint64 subscription(const char* customer, const QDateTime& start)
    {
        db->connection().execute("INSERT INTO subscriptions (customer_id, product_id, start_date) VALUES (?, 'swim', ?)",
                                 {QString::fromLatin1(customer), start.toSecsSinceEpoch()});
        return db->connection().lastInsertRowId();
    }
    // A column name cannot be bound as a parameter, so it is joined into the statement and only
    // the value is bound. The subject type is left to the table's default, which the cases expect
    // to read back as individual.
    qint64 raw(const char* column, const sql::SqlValue& value)
    {
        db->connection().execute(std::string("INSERT INTO attendance_subjects (") + column + ") VALUES (?)", {value});
        return db->connection().lastInsertRowId();
    }
    [[nodiscard]] qint64 liveLinks(qint64 eventId) const
    {
        // COUNT gives one row even when nothing matches, so the result can be dereferenced without
        // a check.
        return db->connection()
            .queryValue("SELECT COUNT(*) FROM event_subject_links WHERE event_id = ? AND deleted_at IS NULL", {eventId})
            ->integer();
    }
    AttendanceSubjectService subjects() { return AttendanceSubjectService(*db); }

    // Declared before the database so that it is destroyed after it: members go in reverse order,
    // and the file is closed before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    // Taken once per test object, so a run that crosses midnight still works with a single date.
    const QDateTime today = QDate::currentDate().startOfDay();
};

TEST_F(AttendanceSubjectsTest, SubjectsResolveTheirReferencesAndNames)
{
    const qint64 sub = subscription("zoe", today.addDays(-3));
    // A student with no parent contact has no contact name to show. The expected text is built
    // from the student's id, for example "Student #1", and not from the stored first and last
    // name.
    const qint64 orphan = student(nullptr);
    struct Case {
        const char* what;
        qint64 id;
        QString name;
        SubjectType type;
    };
    // With foreign keys enforced, SQLite would reject a subject pointing at a contact that does
    // not exist. Enforcement is off for this one insert and on again before the others. This is
    // also the first subject inserted, which the check on the full list relies on.
    const qint64 gone = [&] {
        db->connection().execute("PRAGMA foreign_keys = OFF");
        const qint64 id = raw("individual_contact_id", QStringLiteral("removed"));
        db->connection().execute("PRAGMA foreign_keys = ON");
        return id;
    }();
    // The elements of a braced list are evaluated from left to right, so the inserts happen in the
    // order written. The subscription must stay at index 3, as it is looked up by position further
    // down. Its name is "Unknown" although the customer is Zoe: the subject has no contact of its
    // own.
    const std::vector<Case> cases{
        {"contact", raw("individual_contact_id", QStringLiteral("mary")), "Mary", SubjectType::individual},
        {"student without parent", raw("student_id", orphan), QStringLiteral("Student #%1").arg(orphan),
         SubjectType::individual},
        {"contact removed", gone, "Unknown", SubjectType::individual},
        {"subscription", raw("subscription_id", sub), "Unknown", SubjectType::individual},
    };
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, group_id) VALUES ('group', 5)");
    const qint64 group = db->connection().lastInsertRowId();
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, student_group_id) VALUES ('class', 7)");
    const qint64 cls = db->connection().lastInsertRowId();
    const qint64 archived = raw("individual_contact_id", QStringLiteral("sam"));
    db->connection().execute("UPDATE attendance_subjects SET deleted_at = 1 WHERE id = ?", {archived});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = subjects().getSubjectById(c.id);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->displayName(), c.name);
        EXPECT_EQ(s->type, c.type);
    }
    // A reference that leads nowhere leaves the contact empty, but the subject itself is still
    // returned.
    EXPECT_FALSE(subjects().getSubjectById(gone)->individualContact);
    const auto bySubscription = subjects().getSubjectById(cases[3].id);
    ASSERT_TRUE(bySubscription->subscription);
    EXPECT_EQ(bySubscription->subscription->customerId, "zoe");
    EXPECT_TRUE(bySubscription->hasActiveSubscription());
    EXPECT_EQ(subjects().getSubjectById(group)->displayName(), "Swimmers");
    EXPECT_EQ(subjects().getSubjectById(group)->type, SubjectType::group);
    EXPECT_EQ(subjects().getSubjectById(cls)->displayName(), "Bees");
    EXPECT_FALSE(subjects().getSubjectById(archived));

    const auto all = subjects().getAllSubjects();
    // Four subjects from the cases, the group and the class make six; the archived one is left
    // out.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.front().id, gone);

    // Linked twice in an older file: listed once.
    db->connection().execute("INSERT INTO event_subject_links (event_id, subject_id) VALUES (1, ?), (1, ?), (1, ?)",
                             {group, group, archived});
    // Three link rows exist for event 1: two for the same group subject and one for the archived
    // subject. One entry remains.
    const auto linked = subjects().getSubjectsForEvent(1);
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked.front().id, group);
    EXPECT_TRUE(subjects().getSubjectsForEvent(2).empty());

    // A deleted class is not looked up for its subject, in a list as alone.
    db->connection().execute("INSERT INTO student_groups (id, name, deleted_at) VALUES (8, 'Wasps', 1)");
    db->connection().execute("INSERT INTO attendance_subjects (subject_type, student_group_id) VALUES ('class', 8)");
    const qint64 deletedClass = db->connection().lastInsertRowId();
    EXPECT_FALSE(subjects().getSubjectById(deletedClass)->studentGroup);
    db->connection().execute("INSERT INTO event_subject_links (event_id, subject_id) VALUES (2, ?), (2, ?)",
                             {cls, deletedClass});
    const auto classes = subjects().getSubjectsForEvent(2);
    // The deleted class costs the subject only its class details. The subject keeps its place in
    // the event's list.
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].displayName(), "Bees");
    EXPECT_FALSE(classes[1].studentGroup);
}

// A list's moments are read with the zone's offset at each moment, also on
// both sides of a daylight-saving change, at the change itself and far from
// today, in every checked zone.
TEST_F(AttendanceSubjectsTest, SubjectTimesCarryTheirOwnMomentsOffset)
{
    // Each change is covered by the moment itself and the second before it. In Beirut the offset
    // is two hours at 21:59:59 UTC on 29 March and three hours at 22:00:00, so an offset taken
    // from a neighbouring moment, or from today, gives a wrong result.
    const qint64 moments[] = {
        QDateTime(QDate(2025, 3, 29), QTime(22, 0), Qt::UTC).toSecsSinceEpoch(),      // Beirut springs forward
        QDateTime(QDate(2025, 3, 29), QTime(21, 59, 59), Qt::UTC).toSecsSinceEpoch(),
        QDateTime(QDate(2025, 3, 9), QTime(10, 0), Qt::UTC).toSecsSinceEpoch(),       // Los Angeles
        QDateTime(QDate(2025, 3, 9), QTime(9, 59, 59), Qt::UTC).toSecsSinceEpoch(),
        QDateTime(QDate(2025, 10, 25), QTime(21, 0), Qt::UTC).toSecsSinceEpoch(),     // Beirut falls back
        QDateTime(QDate(2025, 10, 25), QTime(20, 59, 59), Qt::UTC).toSecsSinceEpoch(),
        QDateTime(QDate(1900, 1, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch(),
        QDateTime(QDate(2100, 7, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch(),
    };
    // The moments are not in time order, and the list is compared with them by index. The subjects
    // must therefore come back in the order they were inserted, not sorted by creation time.
    for (const qint64 t : moments)
        db->connection().execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id, created_at, "
                                 "updated_at) VALUES ('individual', 'mary', ?, ?)",
                                 {t, t});
    for (const char* name : test::kCheckedZones) {
        SCOPED_TRACE(name);
        // The zone has to be set before the system zone is read and before the list is loaded,
        // because both results depend on it.
        test::LocalZone zone{name};
        const QTimeZone system = QTimeZone::systemTimeZone();
        const auto subjects = AttendanceSubjectService(*db).getAllSubjects();
        ASSERT_EQ(subjects.size(), std::size(moments));
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            const qint64 t = moments[i];
            // The offset is asked for a UTC moment. A local time would be ambiguous in the hour
            // that occurs twice when the clocks go back.
            const int expected = system.offsetFromUtc(QDateTime::fromSecsSinceEpoch(t, Qt::UTC));
            EXPECT_EQ(subjects[i].createdAt.toSecsSinceEpoch(), t) << i;
            EXPECT_EQ(subjects[i].createdAt.offsetFromUtc(), expected) << i;
            EXPECT_EQ(subjects[i].updatedAt.offsetFromUtc(), expected) << i;
            ASSERT_TRUE(subjects[i].individualContact && subjects[i].individualContact->createdAt);
            const QDateTime contactCreated = *subjects[i].individualContact->createdAt;
            EXPECT_EQ(contactCreated.offsetFromUtc(), system.offsetFromUtc(contactCreated.toUTC())) << i;
        }
    }
}

TEST_F(AttendanceSubjectsTest, ASubscriptionGetsItsOwnSubjectWhoseSessionsCount)
{
    // A subject for the same contact exists before the subscription gets one, which shows that it
    // is not reused.
    const qint64 plain = subjects().createIndividualSubject(QStringLiteral("zoe"));
    const qint64 sub = subscription("zoe", today.addDays(-3));
    const qint64 own = subjects().createSubjectFromSubscription(sub);
    EXPECT_NE(own, plain);
    // A repeated call returns the existing subject, so calling it again adds no second one for the
    // subscription.
    EXPECT_EQ(subjects().createSubjectFromSubscription(sub), own);
    EXPECT_EQ(subjects().getSubjectById(own)->subscription->id, sub);
    // The failure line is reached only if nothing is thrown. An exception of another type is not
    // caught here and fails the test as well.
    try {
        (void)subjects().createSubjectFromSubscription(sub + 100);
        ADD_FAILURE() << "unknown subscription";
    } catch (const BusinessRuleError& error) {
        EXPECT_STREQ(error.what(), "Subscription not found");
    }

    // Two records go to the subscription's subject and one to the contact's plain subject, all for
    // the same event and day. The expected count is 2: both of the first are counted, and the
    // plain one is not, although it stands for the same customer.
    for (const qint64 subject : {own, own, plain})
        db->connection().execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) "
                                 "VALUES (1, ?, ?, 'present')",
                                 {subject, today.toSecsSinceEpoch()});
    EXPECT_EQ(SessionUsageService(*db).countSessionsInBillingPeriod(sub, today.addDays(-3), today.addDays(1)), 2);
}

TEST_F(AttendanceSubjectsTest, StartingDatesOfLinks)
{
    const qint64 a = subjects().createIndividualSubject(QStringLiteral("mary"));
    const qint64 b = subjects().createIndividualSubject(QStringLiteral("sam"));
    // The time of day is deliberate: the dates read back below must still carry 15:45.
    const QDateTime at(QDate(2026, 4, 2), QTime(15, 45));
    subjects().linkSubjectToEvent(1, a, at);
    subjects().linkSubjectToEvent(2, a, at.addDays(1));
    subjects().linkSubjectToEvent(2, b, at);
    subjects().unlinkSubjectFromEvent(2, b);

    EXPECT_TRUE(subjects().getStartingDatesForSubjects({}).isEmpty());
    const auto dates = subjects().getStartingDatesForSubjects({a, b});
    // The key is the subject id followed by the event id. The unlinked pair of b and event 2 has
    // no entry.
    const QMap<QPair<qint64, qint64>, QDateTime> expected{{{a, 1}, at}, {{a, 2}, at.addDays(1)}};
    EXPECT_EQ(dates, expected);

    EXPECT_TRUE(subjects().updateStartingDateForLink(1, at.addDays(5), a));
    // Five days after 2 April is 7 April. Here the date comes back as the start of that day,
    // without the 15:45 that was passed in.
    EXPECT_EQ(subjects().getStartingDatesForEvent(1).value(a), QDate(2026, 4, 7).startOfDay());
    EXPECT_FALSE(subjects().updateStartingDateForLink(2, at, b));  // unlinked
    EXPECT_FALSE(subjects().updateStartingDateForLink(1, at, b));  // never linked
}

// Twins stand for one student, contact, contact group or class (as the
// subject filter's tiles do); a pupil is no twin of her parent's contact,
// nor a class of a contact group, and an archived twin is left out.
TEST_F(AttendanceSubjectsTest, TwinSubjectsStandForTheSameOne)
{
    auto& c = db->connection();
    const qint64 ann = student("mary");
    // Writes the reference columns directly, so that two rows can stand for the same one and a row
    // can carry more than one reference.
    const auto insert = [&](const char* type, const sql::SqlValue& contact, const sql::SqlValue& pupil,
                            const sql::SqlValue& group, const sql::SqlValue& klass) {
        c.execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id, student_id, group_id, "
                  "student_group_id) VALUES (?, ?, ?, ?, ?)",
                  {QString::fromLatin1(type), contact, pupil, group, klass});
        return c.lastInsertRowId();
    };
    const sql::SqlValue none;
    const qint64 mary1 = insert("individual", QStringLiteral("mary"), none, none, none);
    const qint64 mary2 = insert("individual", QStringLiteral("mary"), none, none, none);
    // This row carries Mary's contact id as well as the student. The student decides: it is a twin
    // of the next row, which has no contact, and not of Mary's own two subjects.
    const qint64 ann1 = insert("individual", QStringLiteral("mary"), ann, none, none);
    const qint64 ann2 = insert("individual", none, ann, none, none);
    const qint64 club1 = insert("group", none, none, qint64(5), none);
    // With both a contact group and a class set, the contact group decides, so this row belongs
    // with the first club subject and not with the Bees.
    const qint64 club2 = insert("group", none, none, qint64(5), qint64(7));
    // The Bees rows have the type "group", not "class". They are matched by the class they refer
    // to.
    const qint64 bees1 = insert("group", none, none, none, qint64(7));
    const qint64 bees2 = insert("group", none, none, none, qint64(7));
    const qint64 archived = insert("individual", QStringLiteral("mary"), none, none, none);
    c.execute("UPDATE attendance_subjects SET deleted_at = 1 WHERE id = ?", {archived});
    struct Case {
        qint64 chosen;
        std::vector<qint64> same;
    };
    // The chosen id comes first and its twins follow, whatever their ids: asking for ann2 gives
    // ann2, then ann1.
    for (const Case& k : {Case{mary1, {mary1, mary2}}, Case{ann2, {ann2, ann1}}, Case{club1, {club1, club2}},
                          Case{bees2, {bees2, bees1}}}) {
        std::vector<qint64> got = subjects().getSameSubjectIds({k.chosen});
        EXPECT_EQ(got, k.same) << k.chosen;
    }
    EXPECT_TRUE(subjects().getSameSubjectIds({}).empty());
}

TEST_F(AttendanceSubjectsTest, GroupMembersAreLinkedOnceWithTheirOwnSubjects)
{
    // Mary's child is linked through a subject carrying Mary's contact id.
    const qint64 child = student("mary", std::nullopt);
    // The child is in no class, so class 7 is still empty when its members are linked further
    // down.
    const qint64 childSubject = subjects().createIndividualSubject(QStringLiteral("mary"), child);
    subjects().linkSubjectToEvent(1, childSubject, today);
    const qint64 sam = subjects().createIndividualSubject(QStringLiteral("sam"));
    subjects().linkSubjectToEvent(1, sam, today);

    // Sam is already linked and is skipped. Mary is present only through her child's subject,
    // which does not count as hers, so one link is added and the live links go from two to three.
    EXPECT_EQ(subjects().autoLinkGroupMembersToEvent(1, 5), 1);
    EXPECT_EQ(liveLinks(1), 3);
    const auto linked = subjects().getSubjectsForEvent(1);
    // The child's subject also shows Mary as its contact. Only the missing student id tells Mary's
    // own subject apart.
    const auto mary = std::find_if(linked.begin(), linked.end(), [&](const AttendanceSubject& s) {
        return s.individualContact && s.individualContact->name == "Mary" && !s.studentId;
    });
    EXPECT_NE(mary, linked.end());
    EXPECT_EQ(subjects().autoLinkGroupMembersToEvent(1, 5), 0);
    // An unknown group has no members, so the result is zero and not an error.
    EXPECT_EQ(subjects().autoLinkGroupMembersToEvent(1, 99), 0);

    const qint64 first = student("zoe");
    const qint64 second = student(nullptr);
    EXPECT_EQ(subjects().autoLinkStudentGroupMembersToEvent(2, 7), 2);
    EXPECT_EQ(subjects().autoLinkStudentGroupMembersToEvent(2, 7), 0);
    std::vector<qint64> students;
    // A subject without a student would appear as 0 and break the comparison, instead of being
    // passed over.
    for (const auto& s : subjects().getSubjectsForEvent(2)) students.push_back(s.studentId.value_or(0));
    EXPECT_EQ(students, (std::vector<qint64>{first, second}));
    // The first student's parent is Zoe, and the subject made for the student carries that parent
    // as its contact.
    EXPECT_EQ(subjects().getSubjectsForEvent(2).front().individualContact->name, "Zoe");
}

// A contact deleted while in the group is no member any more: the group's
// member list leaves it out, and a new event of the group does too.
TEST_F(AttendanceSubjectsTest, ADeletedGroupMemberIsNotLinked)
{
    // The contact still has its group id and is marked only by deleted_at, so matching on the
    // group alone would give three members instead of two.
    db->connection().execute("INSERT INTO contacts (id, name, group_id, deleted_at) VALUES ('gone', 'Gone', 5, 1)");
    EXPECT_EQ(subjects().autoLinkGroupMembersToEvent(1, 5), 2);
    // A subject without a contact is compared as an empty name, so nothing is dereferenced that
    // may be absent.
    for (const auto& s : subjects().getSubjectsForEvent(1))
        EXPECT_NE(s.individualContact ? s.individualContact->name : QString(), "Gone");
}

}  // namespace
}  // namespace orvo
