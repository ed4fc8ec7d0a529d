// Students and classes between two devices of one account on the test
// cluster: ids and photos on the way there and back, references sent or
// fetched first (and a student that waits for them), newer-wins on both
// tables, the single-student operations, signing out and a lost
// acknowledgement.
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/school_sync_services.h"
#include "app/services/sync/sync_connection.h"
#include "tests/services/sync/school_test_support.h"

#include <QHash>

namespace orvo::test {
namespace {

using StudentSyncTest = SchoolSyncTest;

// A new student with a photo: the server row, A's ids, and B's copy with the same photo.
TEST_F(StudentSyncTest, NewStudentReachesTheOtherDevice)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QByteArray photo("\x89PNG\r\n\x1a\n\x00\x01\xfe", 11);
    const qint64 id = addStudent(a, QStringLiteral("Lina"));
    localExec(a, "UPDATE students SET photo = ? WHERE id = ?", {sql::SqlValue(photo), sql::SqlValue(id)});
    sync(a);
    const QString remoteId = remote("SELECT id FROM public.students WHERE first_name = 'Lina'");
    ASSERT_FALSE(remoteId.isEmpty());
    EXPECT_EQ(localText(a, "SELECT remote_id FROM students"), remoteId);
    EXPECT_EQ(localText(a, "SELECT student_id FROM students"), remoteId);
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM students"), QStringLiteral("1"));
    EXPECT_EQ(remote("SELECT student_id FROM public.students"), remoteId);
    EXPECT_EQ(remote("SELECT photo_b64 FROM public.students"), QString::fromLatin1(photo.toBase64()));
    sync(b);
    EXPECT_EQ(localText(b, "SELECT first_name FROM students WHERE remote_id = " + remoteId.toStdString()),
              QStringLiteral("Lina"));
    EXPECT_EQ(localText(b, "SELECT hex(photo) FROM students"), QString::fromLatin1(photo.toHex().toUpper()));
    EXPECT_EQ(localText(b, "SELECT is_pushed FROM students"), QStringLiteral("1"));
    sync(a);
    sync(b);
    EXPECT_EQ(remote("SELECT count(*) FROM public.students"), QStringLiteral("1"));
}

// The class goes first and the student names its server id; a class the server refuses keeps the student unsent.
TEST_F(StudentSyncTest, ClassIsSentBeforeItsStudent)
{
    const Device a = account_->newDevice();
    const qint64 sun = addGroup(a, QStringLiteral("Sun"));
    addStudent(a, QStringLiteral("Maya"), sql::SqlValue(sun));
    account_->schemaExec("ALTER TABLE public.student_groups DROP CONSTRAINT IF EXISTS test_refused_name");
    account_->schemaExec("ALTER TABLE public.student_groups ADD CONSTRAINT test_refused_name CHECK (name <> 'Moon')");
    const qint64 moon = addGroup(a, QStringLiteral("Moon"));
    addStudent(a, QStringLiteral("Karim"), sql::SqlValue(moon));
    sync(a);
    account_->schemaExec("ALTER TABLE public.student_groups DROP CONSTRAINT test_refused_name");
    EXPECT_EQ(remote("SELECT g.name FROM public.students s JOIN public.student_groups g ON g.id = s.class_group_id"),
              QStringLiteral("Sun"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.students WHERE first_name = 'Karim'"), QStringLiteral("0"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM students WHERE first_name = 'Karim'"), QStringLiteral("0"));
    sync(a);
    EXPECT_EQ(remote("SELECT g.name FROM public.students s JOIN public.student_groups g ON g.id = s.class_group_id "
                     "WHERE s.first_name = 'Karim'"),
              QStringLiteral("Moon"))
        << "sent once the server takes its class";
}

// A student whose class cannot reach the server (refused, or deleted before it
// was ever sent) waits unsent; the others go.
TEST_F(StudentSyncTest, StudentsWaitForTheirClass)
{
    const Device a = account_->newDevice();
    account_->schemaExec("ALTER TABLE public.student_groups DROP CONSTRAINT IF EXISTS test_refused_name");
    account_->schemaExec("ALTER TABLE public.student_groups ADD CONSTRAINT test_refused_name CHECK (name <> 'Moon')");
    addStudent(a, QStringLiteral("Karim"), sql::SqlValue(addGroup(a, QStringLiteral("Moon"))));
    // A class deleted before it was ever sent never gets a server id.
    const qint64 gone = addGroup(a, QStringLiteral("Gone"));
    localExec(a, "UPDATE student_groups SET deleted_at = updated_at WHERE id = ?", {sql::SqlValue(gone)});
    addStudent(a, QStringLiteral("Rami"), sql::SqlValue(gone));
    addStudent(a, QStringLiteral("Maya"));
    sync(a);
    account_->schemaExec("ALTER TABLE public.student_groups DROP CONSTRAINT test_refused_name");
    EXPECT_EQ(localText(a, "SELECT group_concat(first_name || ':' || is_pushed, ',') FROM "
                           "(SELECT first_name, is_pushed FROM students ORDER BY first_name)"),
              QStringLiteral("Karim:0,Maya:1,Rami:0"));
    EXPECT_EQ(remote("SELECT string_agg(first_name, ',') FROM public.students"), QStringLiteral("Maya"));
    EXPECT_EQ(localText(a, "SELECT remote_id IS NULL FROM student_groups WHERE name = 'Gone'"), QStringLiteral("1"));
}

// A deletes an empty class while B, offline and earlier, moves a student
// into it: the class comes back on the server and both devices with its
// student, never a live student hidden in a deleted class.
TEST_F(StudentSyncTest, ClassDeletedWhileAStudentMovedInComesBack)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addGroup(a, QStringLiteral("Bees"));
    addStudent(a, QStringLiteral("Nour"));
    sync(a, "student_groups");
    sync(a);
    sync(b);
    ASSERT_EQ(localText(b, "SELECT count(*) FROM student_groups WHERE name = 'Bees'"), QStringLiteral("1"));
    localExec(b, "UPDATE students SET class_group_id = (SELECT id FROM student_groups WHERE name = 'Bees'), "
                 "updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() - 20)});
    localExec(a, "UPDATE student_groups SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE name = 'Bees'",
              {sql::SqlValue(nowSecs() - 10), sql::SqlValue(nowSecs() - 10)});
    sync(a, "student_groups");
    sync(b);
    sync(a);
    EXPECT_EQ(remote("SELECT g.name || ':' || (g.deleted_at IS NULL) FROM public.students s "
                     "JOIN public.student_groups g ON g.id = s.class_group_id")
                  .toStdString(),
              "Bees:true");
    for (const Device* d : {&a, &b})
        EXPECT_EQ(localText(*d, "SELECT g.name || ':' || (g.deleted_at IS NULL) || ':' || g.is_pushed FROM students s "
                                "JOIN student_groups g ON g.id = s.class_group_id")
                      .toStdString(),
                  "Bees:1:1")
            << (d == &a ? "A" : "B");
}

// A pull of classes stores each, marked as the server's.
TEST_F(StudentSyncTest, ClassPull)
{
    remoteExec("INSERT INTO public.student_groups (name) VALUES ('Sun')");
    const Device b = account_->newDevice();
    sync(b, "student_groups");
    EXPECT_EQ(localText(b, "SELECT name || ':' || is_pushed || ':' || (remote_id IS NOT NULL) FROM student_groups"),
              QStringLiteral("Sun:1:1"));
}

// A server change older than A's unsent edit leaves the edit, which is then sent.
TEST_F(StudentSyncTest, UnsentNewerLocalEditIsKeptAndSent)
{
    const Device a = account_->newDevice();
    addStudent(a, QStringLiteral("Nour"));
    sync(a);
    remoteExec("UPDATE public.students SET notes = 'server' WHERE first_name = 'Nour'");
    localExec(a, "UPDATE students SET notes = 'device', updated_at = ?, is_pushed = 0", {sql::SqlValue(nowSecs() + 60)});
    sync(a);
    EXPECT_EQ(localText(a, "SELECT notes FROM students"), QStringLiteral("device"));
    EXPECT_EQ(remote("SELECT notes FROM public.students"), QStringLiteral("device"));
}

// A parent contact only on the server is fetched first and the link kept; an empty
// photo text and a row without dates leave the local row as it is.
TEST_F(StudentSyncTest, PulledReferencesAndEmptyValues)
{
    const QString parent = newUuid();
    remoteExec("INSERT INTO public.contacts (id, name) VALUES ('" + parent.toStdString() + "', 'Rana Khoury')");
    const std::string id = remote(remoteStudentSql("Adam", ", parent_contact_id, photo_b64",
                                                   ", '" + parent.toStdString() + "', 'AAEC'"))
                               .toStdString();
    const Device b = account_->newDevice();
    sync(b);
    EXPECT_EQ(localText(b, "SELECT parent_contact_id FROM students"), parent);
    EXPECT_EQ(localText(b, "SELECT name FROM contacts WHERE id = ?", {parent}), QStringLiteral("Rana Khoury"));
    EXPECT_EQ(localText(b, "SELECT hex(photo) FROM students"), QStringLiteral("000102"));

    remoteExec("UPDATE public.students SET photo_b64 = '', notes = 'new' WHERE id = " + id);
    sync(b);
    EXPECT_EQ(localText(b, "SELECT notes FROM students"), QStringLiteral("new"));
    EXPECT_EQ(localText(b, "SELECT hex(photo) FROM students"), QStringLiteral("000102"));

    // Without its triggers, so the row really has no dates; a full read brings it again.
    remoteExec("SET LOCAL session_replication_role = replica; "
               "UPDATE public.students SET notes = 'undated', updated_at = NULL WHERE id = " + id);
    localExec(b, "DELETE FROM sync_states WHERE entity = 'students'");
    sync(b);
    EXPECT_EQ(localText(b, "SELECT notes FROM students"), QStringLiteral("new"));
}

// A photo the server encoded itself (Base64 in lines of 76) arrives whole.
TEST_F(StudentSyncTest, PhotoInTheServersLineLayoutArrives)
{
    remote(remoteStudentSql("Rami", ", photo_b64", ", encode(decode(repeat('ab01', 60), 'hex'), 'base64')"));
    ASSERT_TRUE(remote("SELECT photo_b64 FROM public.students").contains(QLatin1Char('\n')));
    const Device b = account_->newDevice();
    sync(b);
    EXPECT_EQ(localText(b, "SELECT hex(photo) FROM students"), QStringLiteral("AB01").repeated(60));
}

// A student whose contact cannot be had waits: not stored, and read again once the contact exists.
TEST_F(StudentSyncTest, StudentWaitsForItsContact)
{
    const QString contact = newUuid();
    remoteExec("INSERT INTO public.contacts (id, name) VALUES ('" + contact.toStdString() + "', 'Late')");
    remote(remoteStudentSql("Yara", ", contact_id", ", '" + contact.toStdString() + "'"));
    const Device b = account_->newDevice();
    // The contact is there when the student is read, then gone before it is fetched.
    account_->schemaExec("ALTER TABLE public.contacts RENAME TO contacts_away");
    account_->schemaExec("CREATE TABLE public.contacts (LIKE public.contacts_away INCLUDING DEFAULTS)");
    sync(b);
    account_->schemaExec("DROP TABLE public.contacts");
    account_->schemaExec("ALTER TABLE public.contacts_away RENAME TO contacts");
    EXPECT_EQ(localText(b, "SELECT count(*) FROM students"), QStringLiteral("0"));
    sync(b);
    EXPECT_EQ(localText(b, "SELECT contact_id FROM students WHERE first_name = 'Yara'"), contact);
}

// A edits a class, B edits it 2 s later; each syncs twice: B's class everywhere, and a third run moves nothing.
TEST_F(StudentSyncTest, LaterClassEditOnTheOtherDeviceWins)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    addGroup(a, QStringLiteral("Stars"));
    sync(a, "student_groups");
    sync(b, "student_groups");
    localExec(a, "UPDATE student_groups SET description = 'from A', updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs())});
    sync(a, "student_groups");
    localExec(b, "UPDATE student_groups SET description = 'from B', updated_at = ?, is_pushed = 0",
              {sql::SqlValue(nowSecs() + 2)});
    for (int i = 0; i < 2; ++i) {
        sync(b, "student_groups");
        sync(a, "student_groups");
    }
    EXPECT_EQ(remote("SELECT description FROM public.student_groups"), QStringLiteral("from B"));
    EXPECT_EQ(localText(a, "SELECT description FROM student_groups"), QStringLiteral("from B"));
    EXPECT_EQ(localText(b, "SELECT description FROM student_groups"), QStringLiteral("from B"));
    const QString stamp = remote("SELECT updated_at::text || '/' || sync_xid FROM public.student_groups");
    sync(a, "student_groups");
    sync(b, "student_groups");
    EXPECT_EQ(remote("SELECT updated_at::text || '/' || sync_xid FROM public.student_groups"), stamp);
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM student_groups"), QStringLiteral("1"));
}

// A new class named like one on the server takes that row's id: one server row.
TEST_F(StudentSyncTest, NewClassAdoptsTheServerRowOfItsName)
{
    const QString remoteId = remote("INSERT INTO public.student_groups (name, capacity) VALUES ('Rainbow', 20) RETURNING id");
    const Device a = account_->newDevice();
    // Created here after the server's row: the pull keeps it and the push adopts the id.
    addGroup(a, QStringLiteral("Rainbow"), nowSecs() + 60);
    sync(a, "student_groups");
    EXPECT_EQ(localText(a, "SELECT remote_id FROM student_groups"), remoteId);
    EXPECT_EQ(remote("SELECT count(*) || ':' || min(capacity) FROM public.student_groups"), QStringLiteral("1:12"));

    // An id reserved here whose insert the name refused gives way to the server's row of that name.
    const qint64 late = addGroup(a, QStringLiteral("Comet"));
    localExec(a, "UPDATE student_groups SET remote_id = 999999 WHERE id = ?", {sql::SqlValue(late)});
    const QString comet = remote("INSERT INTO public.student_groups (name) VALUES ('Comet') RETURNING id");
    localExec(a, "UPDATE student_groups SET updated_at = ? WHERE id = ?", {sql::SqlValue(nowSecs() + 60), sql::SqlValue(late)});
    sync(a, "student_groups");
    EXPECT_EQ(localText(a, "SELECT remote_id || ':' || is_pushed FROM student_groups WHERE name = 'Comet'"),
              comet + QStringLiteral(":1"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.student_groups WHERE name = 'Comet'"), QStringLiteral("1"));
}

// The single operations: a missing local id opens no connection; a missing server id stores nothing.
TEST_F(StudentSyncTest, SingleStudentOperationsOnMissingRows)
{
    const Device a = account_->newDevice();
    LogCapture log;
    const long long opened = SyncConnection::openedCount();
    a.run([](AppDatabase& db) { StudentSyncService(db).pushSingleStudent(9); });
    EXPECT_EQ(SyncConnection::openedCount(), opened);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Student not found: 9")));
    a.run([](AppDatabase& db) { StudentSyncService(db).syncSingleStudentByRemoteId(424242); });
    EXPECT_TRUE(log.text().contains(QStringLiteral("Student with remote_id 424242 not found in PostgreSQL")));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM students"), QStringLiteral("0"));

    // A present student is sent with its contact, which the server lacked.
    const QString parent = newUuid();
    localExec(a, "INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES (?, 'Hala', ?, 0)",
              {parent, sql::SqlValue(nowSecs())});
    const qint64 id = addStudent(a, QStringLiteral("Sara"), {}, sql::SqlValue(parent));
    a.run([id](AppDatabase& db) { StudentSyncService(db).pushSingleStudent(id); });
    EXPECT_EQ(remote("SELECT c.name FROM public.students s JOIN public.contacts c ON c.id = s.parent_contact_id"),
              QStringLiteral("Hala"));
    EXPECT_EQ(localText(a, "SELECT remote_id FROM students"), remote("SELECT id FROM public.students"));
}

// Signed out: each school step only warns, and writes no watermark.
TEST_F(StudentSyncTest, SignedOutRunsSkip)
{
    const Device a = account_->newDevice();
    addStudent(a, QStringLiteral("Omar"));
    LogCapture log;
    PostgresService::instance().logout();
    for (const char* key : {"students", "student_groups", "student_notes", "attendance"}) {
        a.run([key](AppDatabase& db) {
            SyncServiceRegistry registry;
            addTableSyncSteps(registry);
            const SyncRun run(&db, {});
            registry.service(QString::fromLatin1(key))->pullThenPush({}, {});
        });
    }
    ASSERT_TRUE(PostgresService::instance()
                    .authenticateUserWithDetails(QStringLiteral("syncer"), QStringLiteral("sync-secret-1"), {},
                                                 PostgresService::AccountSetup::credentialsOnly)
                    .success);
    EXPECT_EQ(log.text().count(QStringLiteral("Skipping sync: no user logged in")), 2);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Skipping student group sync: no user logged in")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Skipping attendance sync: no user logged in")));
    EXPECT_EQ(localText(a, "SELECT count(*) FROM sync_states"), QStringLiteral("0"));
    EXPECT_EQ(remote("SELECT count(*) FROM public.students"), QStringLiteral("0"));
}

// The acknowledgement of a first insert is lost: after a restart the same server row is written again.
TEST_F(StudentSyncTest, LostAcknowledgementAfterInsert)
{
    const Device a = account_->newDevice();
    addStudent(a, QStringLiteral("Jad"));
    StudentSyncService::setAfterRemoteWriteForTesting([] { throw std::runtime_error("power cut"); });
    EXPECT_THROW(sync(a), std::runtime_error);
    StudentSyncService::setAfterRemoteWriteForTesting({});
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM students"), QStringLiteral("0"));
    localExec(a, "UPDATE students SET notes = 'after restart', updated_at = ?", {sql::SqlValue(nowSecs() + 1)});
    sync(a);
    EXPECT_EQ(remote("SELECT count(*) || ':' || min(notes) FROM public.students"), QStringLiteral("1:after restart"));
    EXPECT_EQ(localText(a, "SELECT is_pushed FROM students"), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo::test
