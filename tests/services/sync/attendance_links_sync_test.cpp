// Attendance subjects and their event links between two devices of one
// account on the test cluster: references cross as server ids, a missing
// referenced row is sent first or the row waits, a new link of a pair the
// server already links takes that row over, and starting days travel as dates.
#include "app/services/sync/attendance_event_sync_services.h"
#include "app/services/sync/postgres_contacts_sync_service.h"
#include "tests/services/sync/school_test_support.h"
#include "tests/support/temp_env.h"

#include <ctime>

namespace orvo::test {
namespace {

class AttendanceLinksSyncTest : public SchoolSyncTest {
protected:
    void SetUp() override
    {
        SchoolSyncTest::SetUp();
        remoteExec("TRUNCATE public.attendance_events, public.attendance_subjects, public.event_subject_links, "
                   "public.groups CASCADE");
    }
};

// The process's local zone for the scope; the C library's zone is read again at both ends.
class LinkZoneScope {
public:
    explicit LinkZoneScope(const char* zone) : env_("TZ", zone) { tzset(); }

private:
    struct Reread {
        ~Reread() { tzset(); }
    } reread_;
    ScopedEnv env_;
};

qint64 midnight(const QDate& day)
{
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
}

qint64 insertLocal(const Device& d, const std::string& sql, const sql::Args& args)
{
    qint64 id = 0;
    d.run([&](AppDatabase& db) {
        db.connection().execute(sql, args);
        id = db.connection().lastInsertRowId();
    });
    return id;
}

qint64 addEvent(const Device& d, const QString& name)
{
    return insertLocal(d, "INSERT INTO attendance_events (name, event_type, event_date, updated_at, is_pushed) "
                          "VALUES (?, 'one_time', ?, ?, 0)",
                       {name, sql::SqlValue(midnight(QDate(2025, 3, 5))), sql::SqlValue(nowSecs())});
}

qint64 addSubject(const Device& d, const char* type, const sql::SqlValue& student, const sql::SqlValue& group = {},
                  const sql::SqlValue& contact = {})
{
    return insertLocal(d, "INSERT INTO attendance_subjects (subject_type, student_id, group_id, individual_contact_id, "
                          "updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, 0)",
                       {QString::fromLatin1(type), student, group, contact, sql::SqlValue(nowSecs())});
}

qint64 addLink(const Device& d, qint64 event, qint64 subject, const QDate& from, qint64 updatedAt = nowSecs())
{
    return insertLocal(d, "INSERT INTO event_subject_links (event_id, subject_id, starting_date, updated_at, is_pushed) "
                          "VALUES (?, ?, ?, ?, 0)",
                       {sql::SqlValue(event), sql::SqlValue(subject), sql::SqlValue(midnight(from)),
                        sql::SqlValue(updatedAt)});
}

QString localDay(const Device& d, const std::string& sql)
{
    const QString stored = localText(d, sql);
    if (stored == QLatin1String("<null>") || stored == QLatin1String("<none>")) return stored;
    return QDateTime::fromSecsSinceEpoch(stored.toLongLong()).date().toString(Qt::ISODate);
}

const char* kLinkedOnDevice =
    "SELECT e.name || ':' || s.subject_type || ':' || st.first_name || ':' || l.is_pushed FROM event_subject_links l "
    "JOIN attendance_events e ON e.id = l.event_id JOIN attendance_subjects s ON s.id = l.subject_id "
    "JOIN students st ON st.id = s.student_id";

// A link whose event, subject and student exist only on A: one run of A sends the student, the event, the
// subject and the link, each once; B's run brings all of them, linked, with the starting day unchanged, west
// and east of UTC.
TEST_F(AttendanceLinksSyncTest, NewLinkCarriesItsEventSubjectAndStudent)
{
    for (const char* zoneName : {"America/Los_Angeles", "Asia/Beirut"}) {
        SCOPED_TRACE(zoneName);
        const LinkZoneScope zone(zoneName);
        SetUp();
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        const qint64 student = addStudent(a, QStringLiteral("Lina"));
        const qint64 event = addEvent(a, QStringLiteral("Swim"));
        const qint64 subject = addSubject(a, "student", sql::SqlValue(student));
        addLink(a, event, subject, QDate(2025, 3, 5));

        sync(a, "attendance_events");
        EXPECT_EQ(remote("SELECT (SELECT count(*) FROM public.students) || ':' || (SELECT count(*) FROM "
                         "public.attendance_events) || ':' || (SELECT count(*) FROM public.attendance_subjects) || ':' || "
                         "(SELECT count(*) FROM public.event_subject_links)"),
                  QStringLiteral("1:1:1:1"));
        EXPECT_EQ(remote("SELECT e.name || ':' || st.first_name || ':' || l.starting_date::text FROM "
                         "public.event_subject_links l JOIN public.attendance_events e ON e.id = l.event_id JOIN "
                         "public.attendance_subjects s ON s.id = l.subject_id JOIN public.students st ON st.id = "
                         "s.student_id"),
                  QStringLiteral("Swim:Lina:2025-03-05"));
        EXPECT_EQ(localText(a, kLinkedOnDevice), QStringLiteral("Swim:student:Lina:1"));
        EXPECT_EQ(localText(a, "SELECT count(*) FROM attendance_subjects WHERE is_pushed = 0"), QStringLiteral("0"));

        sync(b, "attendance_events");
        EXPECT_EQ(localText(b, kLinkedOnDevice), QStringLiteral("Swim:student:Lina:1"));
        EXPECT_EQ(localDay(b, "SELECT starting_date FROM event_subject_links"), QStringLiteral("2025-03-05"));

        // Back from B to A and on again: the day stays, nothing new is written.
        localExec(b, "UPDATE event_subject_links SET updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 5)});
        sync(b, "attendance_events");
        sync(a, "attendance_events");
        EXPECT_EQ(remote("SELECT count(*) || ':' || min(starting_date)::text FROM public.event_subject_links"),
                  QStringLiteral("1:2025-03-05"));
        for (const Device* d : {&a, &b})
            EXPECT_EQ(localDay(*d, "SELECT starting_date FROM event_subject_links"), QStringLiteral("2025-03-05"));
    }
}

// A's new link of a pair the server already links: a live server link is taken over (one row, A's starting
// day); a soft-deleted one is left as it is and a new row is made.
TEST_F(AttendanceLinksSyncTest, NewLinkOfAnAlreadyLinkedPair)
{
    struct Case {
        const char* name;
        const char* serverDeletedAt;
        const char* expected;  // rows of the pair: starting day and whether deleted, by id
    };
    const Case cases[] = {{"live", "NULL", "2025-04-01:live"},
                          {"soft-deleted", "now()", "2020-01-01:deleted 2025-04-01:live"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const Device a = account_->newDevice();
        const qint64 event = addEvent(a, QStringLiteral("Chess"));
        const qint64 subject = addSubject(a, "student_group", {});
        sync(a, "attendance_events");
        remoteExec(std::string("INSERT INTO public.event_subject_links (event_id, subject_id, starting_date, deleted_at) "
                               "SELECT e.id, s.id, '2020-01-01', ") +
                   c.serverDeletedAt + " FROM public.attendance_events e, public.attendance_subjects s");
        addLink(a, event, subject, QDate(2025, 4, 1), nowSecs() + 5);
        sync(a, "attendance_events");
        EXPECT_EQ(remote("SELECT string_agg(starting_date::text || ':' || CASE WHEN deleted_at IS NULL THEN 'live' "
                         "ELSE 'deleted' END, ' ' ORDER BY id) FROM public.event_subject_links"),
                  QString::fromLatin1(c.expected));
        EXPECT_EQ(localText(a, "SELECT count(*) FROM event_subject_links WHERE deleted_at IS NULL AND is_pushed = 1 AND "
                               "remote_id = (SELECT max(remote_id) FROM event_subject_links)"),
                  QStringLiteral("1"));
    }
}

// Another device links the pair while A's run is between its pull and its push (right after A's event
// reaches the server): A's link takes that row over instead of making a second live one; the two starting
// days met, so the later one (the other device's) stands and A keeps a record of its own.
TEST_F(AttendanceLinksSyncTest, PairLinkedElsewhereDuringThePush)
{
    const Device a = account_->newDevice();
    const qint64 subject = addSubject(a, "student_group", {});
    sync(a, "attendance_events");
    const qint64 event = addEvent(a, QStringLiteral("Drama"));
    addLink(a, event, subject, QDate(2025, 4, 1));
    AttendanceEventSyncService::setAfterRemoteWriteForTesting([] {
        remoteExec("INSERT INTO public.event_subject_links (event_id, subject_id, starting_date) SELECT e.id, s.id, "
                   "'2020-01-01' FROM public.attendance_events e, public.attendance_subjects s");
    });
    sync(a, "attendance_events");
    AttendanceEventSyncService::setAfterRemoteWriteForTesting({});
    EXPECT_EQ(remote("SELECT count(*) || ':' || min(starting_date)::text FROM public.event_subject_links"),
              QStringLiteral("1:2020-01-01"));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_conflicts WHERE table_name = 'event_subject_links' AND "
                           "column_name = 'starting_date'"),
              QStringLiteral("1"));
    EXPECT_EQ(localText(a, "SELECT is_pushed || ':' || (remote_id = ?) FROM event_subject_links",
                        {sql::SqlValue(remote("SELECT id FROM public.event_subject_links").toLongLong())}),
              QStringLiteral("1:1"));
}

// A subject of a class only A has: A's run sends the class alone, then the subject; B's run fetches the
// class alone for the subject it pulls.
TEST_F(AttendanceLinksSyncTest, SubjectBringsItsClassAlong)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const qint64 group = addGroup(a, QStringLiteral("Sunflowers"));
    insertLocal(a, "INSERT INTO attendance_subjects (subject_type, student_group_id, updated_at, is_pushed) "
                   "VALUES ('student_group', ?, ?, 0)",
                {sql::SqlValue(group), sql::SqlValue(nowSecs())});
    sync(a, "attendance_events");
    EXPECT_EQ(remote("SELECT g.name FROM public.attendance_subjects s JOIN public.student_groups g ON g.id = "
                     "s.student_group_id"),
              QStringLiteral("Sunflowers"));
    sync(b, "attendance_events");
    EXPECT_EQ(localText(b, "SELECT g.name || ':' || s.is_pushed FROM attendance_subjects s JOIN student_groups g ON "
                           "g.id = s.student_group_id"),
              QStringLiteral("Sunflowers:1"));
}

// A subject of a subscription only A has: the subscription goes up alone, with its customer and product,
// before the subject.
TEST_F(AttendanceLinksSyncTest, SubjectBringsItsSubscriptionAlong)
{
    remoteExec("TRUNCATE public.subscriptions, public.products CASCADE");
    const Device a = account_->newDevice();
    const QString customer = newUuid();
    const QString product = newUuid();
    localExec(a, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Customer', ?, 0)",
              {customer, sql::SqlValue(nowSecs())});
    localExec(a, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Swim pass', 1, 1, ?, 0)",
              {product, sql::SqlValue(nowSecs())});
    const qint64 subscription =
        insertLocal(a, "INSERT INTO subscriptions (customer_id, product_id, start_date, updated_at, is_pushed) "
                       "VALUES (?, ?, ?, ?, 0)",
                    {customer, product, sql::SqlValue(nowSecs()), sql::SqlValue(nowSecs())});
    insertLocal(a, "INSERT INTO attendance_subjects (subject_type, subscription_id, updated_at, is_pushed) "
                   "VALUES ('subscription', ?, ?, 0)",
                {sql::SqlValue(subscription), sql::SqlValue(nowSecs())});
    sync(a, "attendance_events");
    EXPECT_EQ(remote("SELECT sub.customer_id::text FROM public.attendance_subjects s JOIN public.subscriptions sub ON "
                     "sub.id = s.subscription_id"),
              customer);
    EXPECT_EQ(localText(a, "SELECT (SELECT is_pushed FROM subscriptions) || ':' || (SELECT is_pushed FROM "
                           "attendance_subjects)"),
              QStringLiteral("1:1"));
}

// The server refuses a subject's contact group: the subject is not sent without it but stays unsent, and
// goes up with the group once the server takes the group.
TEST_F(AttendanceLinksSyncTest, SubjectWaitsForAGroupTheServerRefuses)
{
    const Device a = account_->newDevice();
    const qint64 group = insertLocal(a, "INSERT INTO \"groups\" (name, updated_at, is_pushed) VALUES ('Blocked', ?, 0)",
                                     {sql::SqlValue(nowSecs())});
    addSubject(a, "group", {}, sql::SqlValue(group));
    remoteExec("ALTER TABLE public.groups ADD CONSTRAINT refuses_blocked CHECK (name <> 'Blocked')");
    struct DropCheck {
        ~DropCheck() { remoteExec("ALTER TABLE public.groups DROP CONSTRAINT IF EXISTS refuses_blocked"); }
    } dropCheck;
    sync(a, "attendance_events");
    EXPECT_EQ(localText(a, "SELECT is_pushed || ':' || group_id FROM attendance_subjects"),
              QStringLiteral("0:%1").arg(group));
    EXPECT_EQ(remote("SELECT count(*) FROM public.attendance_subjects"), QStringLiteral("0"));

    remoteExec("ALTER TABLE public.groups DROP CONSTRAINT refuses_blocked");
    sync(a, "attendance_events");
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM attendance_subjects"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT g.name FROM public.attendance_subjects s JOIN public.groups g ON g.id = s.group_id"),
              QStringLiteral("Blocked"));
}

// Server rows pulled by a fresh device: a null subject type reads "individual"; a starting day written
// "2024-3-5" is 5 March 2024; the subject's contact comes with the pupils' pull that goes first, so one run
// brings the subject and its link.
TEST_F(AttendanceLinksSyncTest, PulledSubjectsAndLinks)
{
    const QString contact = newUuid();
    remoteExec("INSERT INTO public.contacts (id, name) VALUES ('" + contact.toStdString() + "', 'Maya')");
    remoteExec("INSERT INTO public.attendance_events (id, name) VALUES (900, 'Yoga')");
    remoteExec("INSERT INTO public.attendance_subjects (id, subject_type, individual_contact_id) VALUES (800, NULL, '" +
               contact.toStdString() + "')");
    remoteExec("INSERT INTO public.event_subject_links (event_id, subject_id, starting_date) VALUES (900, 800, "
               "'2024-3-5')");
    const Device b = account_->newDevice();
    sync(b, "attendance_events");
    EXPECT_EQ(localText(b, "SELECT subject_type || ':' || individual_contact_id FROM attendance_subjects"),
              QStringLiteral("individual:") + contact);
    EXPECT_EQ(localDay(b, "SELECT starting_date FROM event_subject_links"), QStringLiteral("2024-03-05"));
    EXPECT_EQ(localText(b, "SELECT e.name FROM event_subject_links l JOIN attendance_events e ON e.id = l.event_id"),
              QStringLiteral("Yoga"));
}

// An account of an older database: subjects hold numeric contact ids, links keep their starting day as text.
class AttendanceOlderAccountTest : public AttendanceLinksSyncTest {
protected:
    static void SetUpTestSuite()
    {
        SchoolSyncTest::SetUpTestSuite();
        remoteExec("ALTER TABLE public.attendance_subjects DROP CONSTRAINT fk_attendance_subjects_contact, "
                   "ALTER COLUMN individual_contact_id TYPE BIGINT USING NULL");
        remoteExec("ALTER TABLE public.contacts ADD COLUMN old_id BIGINT");
        remoteExec("ALTER TABLE public.event_subject_links ALTER COLUMN starting_date TYPE TEXT");
    }
};

// Starting days written as text: three numbers give that day, any other shape none.
TEST_F(AttendanceOlderAccountTest, StartingDayTexts)
{
    struct Case {
        const char* text;
        const char* day;
    };
    const Case cases[] = {{"2024-3-5", "2024-03-05"}, {"2024-03-05", "2024-03-05"}, {"0987-3-5", "0987-03-05"},
                          {"2024-x-5", "<null>"},     {"2024-03", "<null>"},        {"2024-2-30", "<null>"}};
    remoteExec("INSERT INTO public.attendance_events (id, name) VALUES (900, 'Yoga')");
    int subject = 800;
    for (const Case& c : cases) {
        remoteExec("INSERT INTO public.attendance_subjects (id, subject_type) VALUES (" + std::to_string(++subject) +
                   ", 'student_group')");
        remoteExec("INSERT INTO public.event_subject_links (event_id, subject_id, starting_date) VALUES (900, " +
                   std::to_string(subject) + ", '" + c.text + "')");
    }
    const Device b = account_->newDevice();
    sync(b, "attendance_events");
    subject = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString stored = localText(b, "SELECT l.starting_date FROM event_subject_links l JOIN attendance_subjects s "
                                            "ON s.id = l.subject_id WHERE s.remote_id = ?",
                                         {sql::SqlValue(++subject)});
        EXPECT_EQ(stored == QLatin1String("<null>")
                      ? stored
                      : QDateTime::fromSecsSinceEpoch(stored.toLongLong()).toString(QStringLiteral("yyyy-MM-dd")),
                  QString::fromLatin1(c.day));
    }
}

// Contact 42 is found through the server contacts' old id, else the local contacts' server id; unresolved,
// the subject waits and arrives once the contact can be found.
TEST_F(AttendanceOlderAccountTest, NumericContactIsResolved)
{
    const QString byOldId = newUuid();
    const QString byRemoteId = newUuid();
    remoteExec("INSERT INTO public.contacts (id, name, old_id) VALUES ('" + byOldId.toStdString() + "', 'Old', 42)");
    remoteExec("INSERT INTO public.attendance_subjects (individual_contact_id) VALUES (42), (43), (44)");
    const Device b = account_->newDevice();
    for (const QString& id : {byOldId, byRemoteId})
        localExec(b, "INSERT INTO contacts (id, name, remote_id, is_pushed) VALUES (?, 'Here', ?, 1)",
                  {id, sql::SqlValue(id == byRemoteId ? 43 : 7)});
    sync(b, "attendance_events");
    EXPECT_EQ(localText(b, "SELECT group_concat(individual_contact_id, ' ') FROM (SELECT individual_contact_id FROM "
                           "attendance_subjects ORDER BY remote_id)"),
              byOldId + QLatin1Char(' ') + byRemoteId);

    const QString late = newUuid();
    localExec(b, "INSERT INTO contacts (id, name, remote_id, is_pushed) VALUES (?, 'Late', 44, 1)", {late});
    sync(b, "attendance_events");
    EXPECT_EQ(localText(b, "SELECT individual_contact_id FROM attendance_subjects ORDER BY remote_id DESC LIMIT 1"), late);
}

}  // namespace
}  // namespace orvo::test
