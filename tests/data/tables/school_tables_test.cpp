// The school and attendance tables in a real business file: required fields
// of the insert check, column defaults, unique keys and boolean checks.
#include "tests/data/tables/school_parents.h"

#include "base/sqlite/sql_error.h"
#include "app/data/tables/attendance_tables.h"
#include "app/data/tables/school_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <type_traits>

using namespace orvo;
using namespace orvo::test;

namespace {

using Db = db::AppDatabaseBase;

// Builds the line that the insert check is expected to give for one field, so the wording stands
// in one place for the tests below: "name" becomes "name: required but not present".
QString missingLine(const QString& field)
{
    return field + QStringLiteral(": required but not present");
}

// ---------------------------------------------------------------- insert check

struct SchoolRequiredCase {
    const char* table;
    // Field names as the check reports them, in camel case and in its order. An empty list says
    // that an empty insert must succeed.
    QStringList missing;
    // The flag is passed on to validateIntegrity: true checks as for an insert, false as for an
    // update.
    std::function<QStringList(Db&, bool)> checkEmpty;
    std::function<void(Db&)> insertEmpty;
};

// Builds a case from a table accessor. The accessor is a template argument, so the table and
// companion types are worked out at compile time and hidden behind std::function, which lets cases
// of different tables share one array. The accessor's result type is stripped of its reference
// first, because a reference type has no nested CompanionType.
template <auto Getter>
SchoolRequiredCase required(const char* table, QStringList missing)
{
    using TableT = std::remove_reference_t<decltype((std::declval<Db&>().*Getter)())>;
    using Companion = typename TableT::CompanionType;
    // The lambdas capture nothing: the accessor is part of their type, and each call makes its own
    // empty companion.
    return {table, std::move(missing),
            [](Db& d, bool inserting) { return (d.*Getter)().validateIntegrity(Companion{}, inserting); },
            [](Db& d) { (d.*Getter)().insert(Companion{}); }};
}

// Every table is asked twice about an empty companion, once through the check alone and once
// through a real insert, so the list of missing fields and the refusal cannot drift apart.
TEST(SchoolTables, EmptyCompanionNamesExactlyTheRequiredFields)
{
    const SchoolRequiredCase cases[] = {
        required<&Db::students>("students", {"firstName", "lastName", "dateOfBirth", "parentName", "parentPhone",
                                             "emergencyContactName", "emergencyContactPhone"}),
        required<&Db::studentGroups>("student_groups", {"name"}),
        required<&Db::studentNotes>("student_notes", {"studentId", "note"}),
        required<&Db::studentAttendance>("student_attendance", {"studentId", "attendanceDate"}),
        required<&Db::attendanceEvents>("attendance_events", {"name"}),
        required<&Db::attendanceSubjects>("attendance_subjects", {}),
        required<&Db::eventSubjectLinks>("event_subject_links", {"eventId", "subjectId"}),
        required<&Db::attendanceRecords>("attendance_records", {"eventId", "subjectId", "attendanceDate"}),
        required<&Db::eventGroupSettings>("event_group_settings", {"eventId"}),
        required<&Db::groupAttendanceStats>("group_attendance_stats", {"eventId", "attendanceDate", "totalMembers",
                                                                       "presentCount", "absentCount",
                                                                       "presentPercentage"}),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        LocalBusinessFile f;
        QStringList lines;
        for (const auto& field : c.missing) lines << missingLine(field);
        // Whole lists are compared, so an extra field, a missing one or a changed order fails.
        EXPECT_EQ(c.checkEmpty(f.db(), true), lines);
        EXPECT_TRUE(c.checkEmpty(f.db(), false).isEmpty()) << "an update may leave any field absent";
        // attendance_subjects is the one case without required fields. Its empty insert has to
        // store a row, and the refusal part below does not apply to it.
        if (c.missing.isEmpty()) {
            EXPECT_NO_THROW(c.insertEmpty(f.db()));
            EXPECT_EQ(f.count(c.table), 1);
            continue;
        }
        try {
            c.insertEmpty(f.db());
            ADD_FAILURE() << "insert was not refused";
        } catch (const sql::InvalidDataError& e) {
            // Searching for each line is enough here, since the exact list was compared above and
            // the error text may hold more around it.
            for (const auto& line : lines) EXPECT_TRUE(QString::fromUtf8(e.what()).contains(line)) << e.what();
        }
        // The insert must be refused before anything is written.
        EXPECT_EQ(f.count(c.table), 0);
    }
}

// The field is named as the error names it, in camel case, while the table is the SQL name used
// for counting.
struct DropCase {
    const char* table;
    const char* field;
    std::function<void(LocalBusinessFile&)> insertWithout;
};

// Each case fills a companion through its insert factory and then takes one field back. All other
// required fields are present, so the error must hold exactly one line.
TEST(SchoolTables, OneRequiredFieldAbsentIsNamedAlone)
{
    const DropCase cases[] = {
        {"students", "dateOfBirth",
         [](LocalBusinessFile& f) {
             auto c = db::StudentsCompanion::insert("Ada", "Lee", schoolDay(1), "Parent", "+1", "Aunt", "+2");
             // absent() takes the value back as if it had never been given, which is the state
             // that the insert check reports.
             c.dateOfBirth = sql::Value<sql::DateTime>::absent();
             f.db().students().insert(c);
         }},
        {"student_notes", "note",
         [](LocalBusinessFile& f) {
             auto c = db::StudentNotesCompanion::insert(f.addStudent("Ada"), "Good day");
             // The student is real, so the missing note is the only thing wrong with this row.
             c.note = sql::Value<QString>::absent();
             f.db().studentNotes().insert(c);
         }},
        {"student_attendance", "attendanceDate",
         [](LocalBusinessFile& f) {
             auto c = db::StudentAttendanceCompanion::insert(f.addStudent("Ada"), schoolDay(4));
             c.attendanceDate = sql::Value<sql::DateTime>::absent();
             f.db().studentAttendance().insert(c);
         }},
        {"event_subject_links", "subjectId",
         [](LocalBusinessFile& f) {
             auto c = db::EventSubjectLinksCompanion::insert(addEvent(f), addSubject(f));
             c.subjectId = sql::Value<qint64>::absent();
             f.db().eventSubjectLinks().insert(c);
         }},
        {"attendance_records", "subjectId",
         [](LocalBusinessFile& f) {
             auto c = db::AttendanceRecordsCompanion::insert(addEvent(f), addSubject(f), schoolDay(4));
             c.subjectId = sql::Value<qint64>::absent();
             f.db().attendanceRecords().insert(c);
         }},
        {"group_attendance_stats", "presentPercentage",
         [](LocalBusinessFile& f) {
             // The figures agree with each other: 7 present and 3 absent of 10 members make 70
             // percent. Only the percentage is then withdrawn, and it must be reported rather than
             // worked out from the rest.
             auto c = db::GroupAttendanceStatsCompanion::insert(addEvent(f), schoolDay(4), 10, 7, 3, 70.0);
             c.presentPercentage = sql::Value<double>::absent();
             f.db().groupAttendanceStats().insert(c);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        LocalBusinessFile f;
        try {
            c.insertWithout(f);
            ADD_FAILURE() << "insert was not refused";
        } catch (const sql::InvalidDataError& e) {
            const QString message = QString::fromUtf8(e.what());
            EXPECT_TRUE(message.contains(missingLine(c.field))) << e.what();
            // The check above would also pass if further fields were named, so the phrase is
            // counted to prove that this field stands alone.
            EXPECT_EQ(message.count(QStringLiteral("required but not present")), 1) << e.what();
        }
        // Parents written by the case, such as a student or an event, are in other tables and do
        // not disturb this count.
        EXPECT_EQ(f.count(c.table), 0);
    }
}

// ---------------------------------------------------------------- defaults

struct SchoolDefaultsCase {
    // What a row must hold after the smallest insert. Columns fall into those with a known value,
    // those stamped with the current time, and the rest, which must be NULL.
    const char* table;
    // Inserts the least the table takes and returns the new id.
    std::function<qint64(LocalBusinessFile&)> insert;
    std::map<QString, sql::SqlValue> values;  // every other column but `now` must be NULL
    // Columns holding the time of the insert in whole seconds. They are checked against a range,
    // as the exact value cannot be known beforehand.
    QStringList now;
};

// Reads the row back with plain SQL and visits every column. A new column with a default therefore
// fails this test until it is listed in its case, while a new nullable column without one passes
// unlisted.
TEST(SchoolTables, LeastInsertReadsBackDefaultsAndNullElsewhere)
{
    // Used both for the insert and for the expected value. It is declared before the cases because
    // the first lambda captures it by reference.
    const sql::DateTime born = sql::DateTime::fromLocal(2016, 9, 1);
    const SchoolDefaultsCase cases[] = {
        {"students",
         [&](LocalBusinessFile& f) {
             // Only required fields are passed, so the status and the two flags expected below can
             // come from nowhere but the defaults.
             return f.db().students().insert(
                 db::StudentsCompanion::insert("Ada", "Lee", born, "Mia Lee", "+961 1", "Tom Lee", "+961 2"));
         },
         {{"first_name", "Ada"}, {"last_name", "Lee"}, {"date_of_birth", born}, {"parent_name", "Mia Lee"},
          {"parent_phone", "+961 1"}, {"emergency_contact_name", "Tom Lee"}, {"emergency_contact_phone", "+961 2"},
          {"status", "active"}, {"is_pushed", 0}, {"is_pushed_to_supabase", 0}},
         {"enrollment_date", "updated_at"}},
        {"student_groups",
         [](LocalBusinessFile& f) { return f.addStudentGroup("Butterflies"); },
         {{"name", "Butterflies"}, {"is_active", 1}, {"is_pushed", 0}},
         {"created_at", "updated_at"}},
        {"student_notes",
         [](LocalBusinessFile& f) {
             // The note needs a student, and in a new file that student has the key 1, the value
             // expected for student_id.
             return f.db().studentNotes().insert(db::StudentNotesCompanion::insert(f.addStudent("Ada"), "Slept well"));
         },
         {{"student_id", 1}, {"note", "Slept well"}, {"is_pushed", 0}, {"is_pushed_to_supabase", 0}},
         {"created_at", "updated_at"}},
        {"student_attendance",
         [](LocalBusinessFile& f) {
             return f.db().studentAttendance().insert(db::StudentAttendanceCompanion::insert(f.addStudent("A"), schoolDay(4)));
         },
         {{"student_id", 1}, {"attendance_date", schoolDay(4)}, {"status", "present"}, {"is_pushed", 0}},
         {"updated_at"}},
        {"attendance_events", [](LocalBusinessFile& f) { return addEvent(f, "Swim"); },
         {{"name", "Swim"}, {"event_type", "one_time"}, {"is_open_time", 0}, {"requires_checkout", 0},
          {"is_pushed", 0}, {"is_pushed_to_supabase", 0}},
         {"created_at", "updated_at"}},
        {"attendance_subjects", [](LocalBusinessFile& f) { return addSubject(f); },
         {{"subject_type", "individual"}, {"is_pushed", 0}},
         {"created_at", "updated_at"}},
        {"event_subject_links",
         [](LocalBusinessFile& f) {
             // The order in which the two arguments are evaluated is not fixed, but it does not
             // matter: event and subject are numbered in separate tables, so both keys are 1
             // either way.
             return f.db().eventSubjectLinks().insert(db::EventSubjectLinksCompanion::insert(addEvent(f), addSubject(f)));
         },
         {{"event_id", 1}, {"subject_id", 1}, {"is_pushed", 0}},
         {"created_at", "updated_at"}},
        {"attendance_records",
         [](LocalBusinessFile& f) {
             return f.db().attendanceRecords().insert(
                 db::AttendanceRecordsCompanion::insert(addEvent(f), addSubject(f), schoolDay(4)));
         },
         {{"event_id", 1}, {"subject_id", 1}, {"attendance_date", schoolDay(4)}, {"status", "present"},
          {"is_bonus_session", 0}, {"is_pushed", 0}},
         {"created_at", "updated_at"}},
        {"event_group_settings",
         [](LocalBusinessFile& f) {
             // Neither kind of group is given. The group columns are not listed below, so they are
             // checked to be NULL.
             return f.db().eventGroupSettings().insert(db::EventGroupSettingsCompanion::insert(addEvent(f)));
         },
         {{"event_id", 1}, {"threshold_type", "none"}, {"apply_to_recurring_instances", 0}, {"is_pushed", 0}},
         {"created_at", "updated_at"}},
        {"group_attendance_stats", [](LocalBusinessFile& f) { return addStats(f, addEvent(f)); },
         {{"event_id", 1}, {"attendance_date", schoolDay(4)}, {"total_members", 10}, {"present_count", 7},
          {"absent_count", 3}, {"present_percentage", 70.0}, {"group_status", "not_configured"}, {"is_pushed", 0}},
         {"created_at", "updated_at"}},
        {"group_attendance_alerts",
         [](LocalBusinessFile& f) {
             // The event is kept in a variable because the statistics row and the alert must name
             // the same one. A second addEvent call would give the alert an event with another
             // key.
             const qint64 event = addEvent(f);
             return addAlert(f, addStats(f, event), event);
         },
         {{"group_stats_id", 1}, {"event_id", 1}, {"alert_type", "low_attendance"}, {"severity", "warning"},
          {"message", "Below threshold"}, {"alert_date", schoolDay(4)}, {"notification_sent", 0}, {"acknowledged", 0},
          {"is_pushed", 0}},
         {"created_at", "updated_at"}},
        {"group_attendance_aggregates", [](LocalBusinessFile& f) { return addAggregate(f, std::nullopt); },
         {{"period_type", "week"}, {"period_start", schoolDay(4)}, {"period_end", schoolDay(10)}, {"total_sessions", 5},
          {"sessions_present", 3}, {"sessions_absent", 1}, {"sessions_partial", 1},
          {"average_attendance_rate", 72.5}, {"consistency_score", 0.8}, {"trend", "stable"},
          {"best_attendance_rate", 100.0}, {"worst_attendance_rate", 40.0}, {"is_pushed", 0}},
         {"created_at", "updated_at"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        LocalBusinessFile f;
        // The clock is read on both sides of the insert, which gives the range for the stamped
        // columns.
        const qint64 before = test::nowSeconds();
        const qint64 id = c.insert(f);
        const qint64 after = test::nowSeconds();
        // The returned key picks the row. All columns are selected so that unlisted ones are seen
        // too.
        const auto rows =
            f.connection().query(std::string("SELECT * FROM \"") + c.table + "\" WHERE id = ?", {id});
        // Stops the test here if the row is not there, since the next line takes the first
        // element.
        ASSERT_EQ(rows.size(), 1u);
        const sql::ResultRow& row = rows[0];
        for (int i = 0; i < row.size(); ++i) {
            const QString& column = row.nameAt(i);
            const sql::SqlValue& value = row.valueAt(i);
            if (column == QStringLiteral("id")) continue;
            if (c.now.contains(column)) {
                // The type is asserted before the number is read, so a stamp stored as text or
                // NULL ends the test with the column's name.
                ASSERT_EQ(value.type(), sql::SqlValue::Type::integer) << qPrintable(column);
                // With 100 read before and 101 after, both 100 and 101 are accepted. Comparing
                // with a single reading would fail now and then, when the second turns during the
                // insert.
                EXPECT_GE(value.integer(), before) << qPrintable(column);
                EXPECT_LE(value.integer(), after) << qPrintable(column);
            } else if (auto it = c.values.find(column); it != c.values.end()) {
                EXPECT_EQ(value, it->second) << qPrintable(column) << " = " << qPrintable(value.toDebugString());
            } else {
                // Reached by columns that the case does not list. A default nobody expected shows
                // up here, and so does a column whose name is misspelt in the case, if it holds a
                // value.
                EXPECT_TRUE(value.isNull()) << qPrintable(column) << " = " << qPrintable(value.toDebugString());
            }
        }
    }
}

// The defaults test reads raw columns; this one reads such rows through the row classes, where a
// default must arrive as a plain value and a NULL as an empty optional.
TEST(SchoolTables, RowsOfLeastInsertsMapThroughTheRowClasses)
{
    LocalBusinessFile f;
    const qint64 event = addEvent(f);
    const qint64 stats = addStats(f, event);
    addAlert(f, stats, event);
    addAggregate(f, std::nullopt);
    const auto student = f.db().students().findByKey(f.addStudent("Ada"));
    // Ends the test when no row was found, before the optional is dereferenced.
    ASSERT_TRUE(student);
    EXPECT_EQ(student->status, QStringLiteral("active"));
    // This is the student's code, such as "S-001", and not the key of the row. It is optional and
    // was not given.
    EXPECT_FALSE(student->studentId.has_value());
    const auto stat = f.db().groupAttendanceStats().findByKey(stats);
    ASSERT_TRUE(stat);
    // The flag has three states, and a row that never set it must read as null, not as false.
    EXPECT_FALSE(stat->meetsThreshold.has_value());
    EXPECT_EQ(stat->groupStatus, QStringLiteral("not_configured"));
    EXPECT_EQ(f.db().groupAttendanceAlerts().select().size(), 1u);
    const auto aggregates = f.db().groupAttendanceAggregates().select();
    ASSERT_EQ(aggregates.size(), 1u);
    EXPECT_FALSE(aggregates[0].eventId.has_value());
    // The helper's period runs from day 4 to day 10, seven days with both ends counted.
    EXPECT_EQ(aggregates[0].periodEnd, schoolDay(10));
}

// ---------------------------------------------------------------- unique keys

struct UniqueCase {
    // A write that breaks a unique key. The setup makes the first holder, violate attempts the
    // clashing write, and unchanged tells whether the earlier rows survived it.
    const char* what;
    const char* table;
    std::function<void(LocalBusinessFile&)> setup;
    std::function<void(LocalBusinessFile&)> violate;
    // Runs after the refusal, so it must only read.
    std::function<bool(LocalBusinessFile&)> unchanged;
};

// Covers plain inserts, an upsert and an update, since each of them could get around a unique key
// in its own way.
TEST(SchoolTables, UniqueKeysRefuseTheSecondHolder)
{
    const UniqueCase cases[] = {
        {"student_id taken", "students",
         [](LocalBusinessFile& f) { f.db().students().insert(studentWithCode("Ada", "S-001")); },
         [](LocalBusinessFile& f) { f.db().students().insert(studentWithCode("Bob", "S-001")); },
         [](LocalBusinessFile& f) { return f.count("students") == 1; }},
        {"student_id given to another student by upsert on id", "students",
         [](LocalBusinessFile& f) {
             // The insert order matters: Ada gets the key 1 and Bob 2, and the steps below use
             // these numbers directly.
             f.db().students().insert(studentWithCode("Ada", "S-001"));
             f.db().students().insert(studentWithCode("Bob", "S-002"));
             // Ada's note is a witness. Had the upsert made room by deleting Ada's row, the note
             // would have gone with her by the cascade.
             f.db().studentNotes().insert(db::StudentNotesCompanion::insert(1, "Ada's note"));
         },
         [](LocalBusinessFile& f) {
             // The upsert matches Bob by his key, but the code it brings belongs to Ada. Only a
             // clash on the key may turn into an update; a clash on the code must be raised as an
             // error.
             auto edit = studentWithCode("Bob", "S-001");
             edit.id = 2;
             f.db().students().upsert(edit);
         },
         [](LocalBusinessFile& f) {
             // Both students and the note are still there, and Bob has kept his old code, so the
             // write was refused as a whole.
             return f.count("students") == 2 && f.count("student_notes") == 1 &&
                    f.db().students().findByKey(2)->studentId == QStringLiteral("S-002");
         }},
        {"group name taken", "student_groups", [](LocalBusinessFile& f) { f.addStudentGroup("Owls"); },
         [](LocalBusinessFile& f) { f.addStudentGroup("Owls"); },
         [](LocalBusinessFile& f) { return f.count("student_groups") == 1; }},
        {"group name of a deleted group", "student_groups",
         [](LocalBusinessFile& f) {
             auto c = db::StudentGroupsCompanion::insert("Owls");
             // The group is only marked as deleted. Its row is still in the table, so its name
             // stays taken.
             c.deletedAt = std::optional(schoolDay(2));
             f.db().studentGroups().insert(c);
         },
         [](LocalBusinessFile& f) { f.addStudentGroup("Owls"); },
         [](LocalBusinessFile& f) { return f.count("student_groups") == 1; }},
        {"group renamed to a taken name", "student_groups",
         [](LocalBusinessFile& f) {
             // Owls gets the key 1 and Foxes 2, which is why the rename below addresses row 2.
             f.addStudentGroup("Owls");
             f.addStudentGroup("Foxes");
         },
         [](LocalBusinessFile& f) {
             db::StudentGroupsCompanion rename;
             rename.id = 2;
             rename.name = QStringLiteral("Owls");
             f.db().studentGroups().updateByKey(rename);
         },
         [](LocalBusinessFile& f) { return f.db().studentGroups().findByKey(2)->name == QStringLiteral("Foxes"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalBusinessFile f;
        // Kept outside the try block, so that an error in the setup fails the test instead of
        // passing for the expected refusal.
        c.setup(f);
        try {
            c.violate(f);
            ADD_FAILURE() << "the write was not refused";
        } catch (const sql::SqlError& e) {
            // Only a constraint error counts; any other SQL error would say nothing about the
            // unique key.
            EXPECT_TRUE(e.isConstraint()) << e.what();
        }
        EXPECT_TRUE(c.unchanged(f));
    }
}

// SQLite treats NULLs in a unique index as different from each other, so many students can lack a
// code. Three without one and one with "S-001" make four rows.
TEST(SchoolTables, StudentsWithoutCodeNeverCollide)
{
    LocalBusinessFile f;
    for (const char* name : {"Ada", "Bob", "Cy"}) f.db().students().insert(studentWithCode(name, std::nullopt));
    f.db().students().insert(studentWithCode("Dee", "S-001"));
    EXPECT_EQ(f.count("students"), 4);
}

// ---------------------------------------------------------------- boolean checks

struct FlagCase {
    // One boolean column to try, with an insert that returns the key of a row holding it.
    const char* table;
    const char* column;
    // Tells whether the column also takes NULL, which decides the last check of the loop.
    bool nullable;
    std::function<qint64(LocalBusinessFile&)> insert;
};

// The values are written with plain SQL, because a bool in a companion could not carry 2 or -1 to
// the column's check.
TEST(SchoolTables, FlagsTakeZeroOrOneOnly)
{
    const FlagCase cases[] = {
        {"students", "is_pushed_to_supabase", false, [](LocalBusinessFile& f) { return f.addStudent("Ada"); }},
        {"student_groups", "is_active", false, [](LocalBusinessFile& f) { return f.addStudentGroup("Owls"); }},
        {"attendance_events", "requires_checkout", false, [](LocalBusinessFile& f) { return addEvent(f); }},
        {"attendance_records", "is_bonus_session", false,
         [](LocalBusinessFile& f) {
             return f.db().attendanceRecords().insert(
                 db::AttendanceRecordsCompanion::insert(addEvent(f), addSubject(f), schoolDay(4)));
         }},
        {"event_group_settings", "apply_to_recurring_instances", false,
         [](LocalBusinessFile& f) {
             return f.db().eventGroupSettings().insert(db::EventGroupSettingsCompanion::insert(addEvent(f)));
         }},
        {"group_attendance_stats", "meets_threshold", true,
         [](LocalBusinessFile& f) { return addStats(f, addEvent(f)); }},
        {"group_attendance_alerts", "acknowledged", false,
         [](LocalBusinessFile& f) {
             // One event for both rows, as the alert and its statistics row each name it.
             const qint64 e = addEvent(f);
             return addAlert(f, addStats(f, e), e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        LocalBusinessFile f;
        const qint64 id = c.insert(f);
        // Table and column names cannot be bound, so they are joined in, as in UPDATE
        // "student_groups" SET "is_active" = ? WHERE id = ?. The value and the key are bound.
        const std::string set = std::string("UPDATE \"") + c.table + "\" SET \"" + c.column + "\" = ? WHERE id = ?";
        for (const sql::SqlValue& good : {sql::SqlValue(0), sql::SqlValue(1)}) {
            // The key must belong to a real row. SQLite tests a check only on rows that an update
            // touches, so with a wrong key even the bad values below would raise no error.
            EXPECT_NO_THROW(f.connection().execute(set, {good, id}));
        }
        for (const sql::SqlValue& bad : {sql::SqlValue(2), sql::SqlValue(-1)}) {
            EXPECT_THROW(f.connection().execute(set, {bad, id}), sql::SqlError);
        }
        // A check whose result is NULL counts as passed in SQLite, so it is NOT NULL that keeps a
        // null out of the other flags. meets_threshold is the only nullable one among these cases.
        if (c.nullable) {
            EXPECT_NO_THROW(f.connection().execute(set, {sql::SqlValue(), id}));
        } else {
            EXPECT_THROW(f.connection().execute(set, {sql::SqlValue(), id}), sql::SqlError);
        }
    }
}

}  // namespace
