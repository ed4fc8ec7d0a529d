// The references of the school and attendance tables: what a delete takes
// with it, what it may not remove, and rows naming no parent.
#include "tests/data/tables/school_parents.h"

#include "base/sqlite/sql_error.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/school_tables.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;
using namespace orvo::test;

namespace {

// Ada gets two notes and Bob one, so the test can tell three outcomes apart: the soft delete
// leaves Ada's two, the row delete takes both, and Bob's one stays through it all.
TEST(SchoolReferences, DeletingAStudentTakesItsNotesOnlyWhenTheRowGoes)
{
    LocalBusinessFile f;
    const qint64 ada = f.addStudent("Ada");
    const qint64 bob = f.addStudent("Bob");
    for (const char* text : {"First day", "Lost a tooth"}) {
        f.db().studentNotes().insert(db::StudentNotesCompanion::insert(ada, text));
    }
    f.db().studentNotes().insert(db::StudentNotesCompanion::insert(bob, "Painted"));

    // Only the key and the deletion mark are set. The update leaves the other columns as they are,
    // and the row itself stays in the table, so nothing cascades.
    db::StudentsCompanion softDelete;
    softDelete.id = ada;
    softDelete.deletedAt = std::optional(sql::DateTime::currentDateTime());
    f.db().students().updateByKey(softDelete);
    // Notes of a soft-deleted student stay readable, because the cascade hangs on the row and not
    // on the mark.
    EXPECT_EQ(f.db().studentNotes().count("student_id = ?", {ada}), 2);

    // The result counts the student alone; the two notes removed by the cascade are not part of
    // it.
    EXPECT_EQ(f.db().students().deleteByKey(ada), 1);
    EXPECT_EQ(f.db().studentNotes().count("student_id = ?", {ada}), 0);
    // A cascade or a delete that reached too far would show here.
    EXPECT_EQ(f.db().studentNotes().count("student_id = ?", {bob}), 1);
}

// One way of naming a parent that must block its delete. The key is a SqlValue because contacts
// have text keys while the other parents here have integer ones.
struct ParentCase {
    const char* what;
    // Pasted between double quotes into the SQL below, so it must be the exact table name.
    const char* parentTable;
    // Makes the parent and a row naming it; returns the parent's key.
    std::function<sql::SqlValue(LocalBusinessFile&)> setup;
};

// For each case the parent and a row naming it are written, the parent is deleted with plain SQL,
// and the test then checks that the error is a constraint error and that nothing has gone.
TEST(SchoolReferences, AParentStillNamedCannotBeDeleted)
{
    const ParentCase cases[] = {
        {"student with a legacy attendance row (and a note)", "students",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 s = f.addStudent("Ada");
             // The note alone would go along with the student; the attendance row is what blocks
             // the delete. Having both shows that a blocked delete does not take the note first.
             f.db().studentNotes().insert(db::StudentNotesCompanion::insert(s, "kept"));
             f.db().studentAttendance().insert(db::StudentAttendanceCompanion::insert(s, schoolDay(4)));
             return s;
         }},
        {"student as an attendance subject", "students",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             auto subject = db::AttendanceSubjectsCompanion::insert();
             subject.studentId = std::optional(f.addStudent("Ada"));
             f.db().attendanceSubjects().insert(subject);
             // The file is new for each case, so Ada is its first student and her key is 1.
             return 1;
         }},
        {"student group of a student", "student_groups",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 g = f.addStudentGroup("Owls");
             // The student has no code of its own, so the group is the only thing this row adds to
             // the case.
             auto c = studentWithCode("Ada", std::nullopt);
             c.classGroupId = std::optional(g);
             f.db().students().insert(c);
             return g;
         }},
        {"student group with threshold settings", "student_groups",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 g = f.addStudentGroup("Owls");
             auto c = db::EventGroupSettingsCompanion::insert(addEvent(f));
             // A settings row can name a student group or a contact group, through two separate
             // columns. This case covers the first, and the one on the "groups" table covers the
             // other.
             c.studentGroupId = std::optional(g);
             f.db().eventGroupSettings().insert(c);
             return g;
         }},
        {"student group with aggregates", "student_groups",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 g = f.addStudentGroup("Owls");
             addAggregate(f, g);
             return g;
         }},
        {"contact group with threshold settings", "groups",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 g = f.addGroup("Staff");
             auto c = db::EventGroupSettingsCompanion::insert(addEvent(f));
             c.groupId = std::optional(g);
             f.db().eventGroupSettings().insert(c);
             return g;
         }},
        {"parent contact of a student", "contacts",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             auto c = studentWithCode("Ada", std::nullopt);
             c.parentContactId = std::optional(f.addContact("c-1"));
             f.db().students().insert(c);
             // Contacts are keyed by the text given to them, so the key bound in the delete has to
             // be this text and not a row number.
             return "c-1";
         }},
        {"contact of an individual subject", "contacts",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             auto subject = db::AttendanceSubjectsCompanion::insert();
             subject.individualContactId = std::optional(f.addContact("c-1"));
             f.db().attendanceSubjects().insert(subject);
             return "c-1";
         }},
        {"subscription of a subject", "subscriptions",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             auto subject = db::AttendanceSubjectsCompanion::insert();
             subject.subscriptionId = std::optional(addSubscription(f));
             f.db().attendanceSubjects().insert(subject);
             // Again the first row of a new file: the subscription made inside the setup has the
             // key 1.
             return 1;
         }},
        {"event with a linked subject", "attendance_events",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 e = addEvent(f);
             // The link names an event and a subject. The event's key is returned, so that is the
             // side whose delete is tried.
             f.db().eventSubjectLinks().insert(db::EventSubjectLinksCompanion::insert(e, addSubject(f)));
             return e;
         }},
        {"event with a record", "attendance_events",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 e = addEvent(f);
             // A record names two parents. This case deletes the event, and "subject with a
             // record" deletes the subject.
             f.db().attendanceRecords().insert(db::AttendanceRecordsCompanion::insert(e, addSubject(f), schoolDay(4)));
             return e;
         }},
        {"event with statistics", "attendance_events",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 e = addEvent(f);
             addStats(f, e);
             return e;
         }},
        {"subject with a record", "attendance_subjects",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 s = addSubject(f);
             f.db().attendanceRecords().insert(db::AttendanceRecordsCompanion::insert(addEvent(f), s, schoolDay(4)));
             return s;
         }},
        {"statistics row with an alert", "group_attendance_stats",
         [](LocalBusinessFile& f) -> sql::SqlValue {
             const qint64 e = addEvent(f);
             const qint64 stats = addStats(f, e);
             // The alert names both the statistics row and its event, so both must exist before it
             // is written. The key of the statistics row is returned, as that is the parent under
             // test.
             addAlert(f, stats, e);
             return stats;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file per case keeps keys starting at 1, which some setups rely on, and keeps rows
        // of earlier cases out of the counts.
        LocalBusinessFile f;
        const sql::SqlValue key = c.setup(f);
        // Taken after the setup and before the delete, so that the two counts differ only if the
        // delete cascaded.
        const qint64 notes = f.count("student_notes");
        // Plain SQL goes around the table classes, so the refusal has to come from the database's
        // own constraints. A table name cannot be a bound parameter, hence the joined string; the
        // key is bound.
        const std::string del = std::string("DELETE FROM \"") + c.parentTable + "\" WHERE id = ?";
        try {
            // ADD_FAILURE does not leave the test, so if the delete goes through, the checks after
            // the catch still run and show what was lost.
            f.connection().execute(del, {key});
            ADD_FAILURE() << "the parent was deleted";
        } catch (const sql::SqlError& e) {
            // Other SQL errors land in this catch too, and only a constraint error proves that the
            // reference did the blocking.
            EXPECT_TRUE(e.isConstraint()) << e.what();
        }
        const std::string find = std::string("SELECT COUNT(*) FROM \"") + c.parentTable + "\" WHERE id = ?";
        EXPECT_EQ(f.connection().queryValue(find, {key})->integer(), 1);
        EXPECT_EQ(f.count("student_notes"), notes) << "a refused delete cascades nothing";
    }
}

// The counterpart of the refusals above: the same helpers make an event and a group that no row
// names, and each delete removes one row. This shows that it is the naming row that blocks, not
// something the helpers write.
TEST(SchoolReferences, ParentlessEventAndGroupDeleteCleanly)
{
    LocalBusinessFile f;
    const qint64 event = addEvent(f);
    const qint64 group = f.addStudentGroup("Owls");
    EXPECT_EQ(f.db().attendanceEvents().deleteByKey(event), 1);
    EXPECT_EQ(f.db().studentGroups().deleteByKey(group), 1);
}

// A child row whose parent does not exist. The table is the child's, the one that must still be
// empty afterwards.
struct OrphanCase {
    const char* what;
    const char* table;
    std::function<void(LocalBusinessFile&)> insert;
};

TEST(SchoolReferences, ARowNamingAMissingParentIsRefused)
{
    // The key 99 stands for a missing parent throughout, since a new file with a handful of rows
    // has not reached it.
    const OrphanCase cases[] = {
        {"note of no student", "student_notes",
         [](LocalBusinessFile& f) { f.db().studentNotes().insert(db::StudentNotesCompanion::insert(99, "x")); }},
        {"student in no group", "students",
         [](LocalBusinessFile& f) {
             auto c = studentWithCode("Ada", std::nullopt);
             c.classGroupId = std::optional<qint64>(99);
             f.db().students().insert(c);
         }},
        {"link to no subject", "event_subject_links",
         [](LocalBusinessFile& f) {
             // The event is real, so the missing subject is the only reason left for a refusal.
             f.db().eventSubjectLinks().insert(db::EventSubjectLinksCompanion::insert(addEvent(f), 99));
         }},
        {"subject of a contact id in other case", "attendance_subjects",
         [](LocalBusinessFile& f) {
             f.addContact("c-abc");
             auto subject = db::AttendanceSubjectsCompanion::insert();
             // The contact exists as "c-abc". Text keys are compared with their case, so "C-ABC"
             // names no row.
             subject.individualContactId = std::optional<QString>("C-ABC");
             f.db().attendanceSubjects().insert(subject);
         }},
        {"subject of no subscription", "attendance_subjects",
         [](LocalBusinessFile& f) {
             auto subject = db::AttendanceSubjectsCompanion::insert();
             subject.subscriptionId = std::optional<qint64>(99);
             f.db().attendanceSubjects().insert(subject);
         }},
        {"settings of no contact group", "event_group_settings",
         [](LocalBusinessFile& f) {
             auto c = db::EventGroupSettingsCompanion::insert(addEvent(f));
             c.groupId = std::optional<qint64>(99);
             f.db().eventGroupSettings().insert(c);
         }},
        {"alert of no statistics row", "group_attendance_alerts",
         [](LocalBusinessFile& f) { addAlert(f, 99, addEvent(f)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalBusinessFile f;
        try {
            c.insert(f);
            ADD_FAILURE() << "the row was stored";
        } catch (const sql::SqlError& e) {
            EXPECT_TRUE(e.isConstraint()) << e.what();
        }
        // Parents made by the case itself, such as the event of a link, remain in their own
        // tables; only the child's table is counted.
        EXPECT_EQ(f.count(c.table), 0);
    }
}

TEST(SchoolReferences, DuplicateLinksRecordsAndLegacyRowsAreAllKept)
{
    // No unique key over these: keeping one per day or pair is the writers' job.
    LocalBusinessFile f;
    const qint64 student = f.addStudent("Ada");
    const qint64 event = addEvent(f);
    const qint64 subject = addSubject(f);
    // The second pass repeats the same student, event, subject and day. A unique key over any of
    // these tables would throw here and fail the test.
    for (int i = 0; i < 2; ++i) {
        f.db().studentAttendance().insert(db::StudentAttendanceCompanion::insert(student, schoolDay(4)));
        f.db().eventSubjectLinks().insert(db::EventSubjectLinksCompanion::insert(event, subject));
        f.db().attendanceRecords().insert(db::AttendanceRecordsCompanion::insert(event, subject, schoolDay(4)));
        addStats(f, event);
    }
    for (const char* table : {"student_attendance", "event_subject_links", "attendance_records",
                              "group_attendance_stats"}) {
        EXPECT_EQ(f.count(table), 2) << table;
    }
}

}  // namespace
