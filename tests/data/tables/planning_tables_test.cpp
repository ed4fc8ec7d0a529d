// Calendars, tasks, task contacts and expenses: insert checks, defaults and
// autoincrement ids, whole-second date-times, unique keys, references that do
// not cascade, partial updates, row reading and equality.
#include "tests/data/tables/local_business_file.h"
#include "tests/data/tables/problem_fields.h"

#include "base/sqlite/sql_error.h"
#include "app/data/tables/contacts_tables.h"
#include "app/data/tables/planning_tables.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvo;
using orvo::test::LocalBusinessFile;
using orvo::test::nowSeconds;

namespace planning_tables_test {

using Step = std::function<void(LocalBusinessFile&)>;

using orvo::test::fieldsOf;

// Builds a date-time from whole seconds since the epoch, the precision these tables store. It
// comes back in local time, which the last test relies on when it sets it against its toUtc()
// form.
sql::DateTime at(qint64 seconds)
{
    return sql::DateTime::fromSecsSinceEpoch(seconds);
}

// Each TEST_F gets its own fixture object and so its own file: ids and row counts start afresh in
// every test. The accessors return references into that file and must not outlive it.
class PlanningTables : public ::testing::Test {
protected:
    LocalBusinessFile file;
    // Initialised after file, in declaration order, and before any test body runs, so it is a
    // lower bound for the times of rows a test inserts. It counts whole seconds because stored
    // times lose their fraction: a row written at 100.9 reads back as 100 and must not fall below
    // this bound.
    qint64 before = nowSeconds();

    db::CalendarsTable& calendars() { return file.db().calendars(); }
    db::TasksTable& tasks() { return file.db().tasks(); }
    db::TaskContactsTable& links() { return file.db().taskContacts(); }
    db::ExpensesTable& expenses() { return file.db().expenses(); }

    // Both bounds are inclusive, since an insert often lands in the same second as before. A range
    // is needed because the clock may tick between the insert and this check.
    void expectNow(const sql::DateTime& value) const
    {
        EXPECT_GE(value.toSecsSinceEpoch(), before);
        EXPECT_LE(value.toSecsSinceEpoch(), nowSeconds());
    }
};

TEST_F(PlanningTables, InsertChecksNameTheRequiredFields)
{
    // Only expenses list "id": their text key comes from the caller, while the other three tables
    // number their own rows. The lists are compared in order, so the order in which problems are
    // reported matters too.
    const std::pair<QStringList, QStringList> cases[] = {
        {fieldsOf(calendars().validateIntegrity(db::CalendarsCompanion{}, true)), {"name", "color"}},
        {fieldsOf(tasks().validateIntegrity(db::TasksCompanion{}, true)),
         {"title", "description", "taskDateTime", "color"}},
        {fieldsOf(links().validateIntegrity(db::TaskContactsCompanion{}, true)), {"taskId", "contactId"}},
        {fieldsOf(expenses().validateIntegrity(db::ExpensesCompanion{}, true)),
         {"id", "title", "description", "amount", "category", "expenseDateTime", "color"}},
    };
    for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);

    // Everything required but the description is present. The zero time shows that the check asks
    // whether a slot was filled, not whether its value looks meaningful.
    db::TasksCompanion noDescription;
    noDescription.title = QStringLiteral("Call");
    noDescription.taskDateTime = at(0);
    noDescription.color = qint64(1);
    EXPECT_EQ(fieldsOf(tasks().validateIntegrity(noDescription, true)), QStringList{"description"});
    EXPECT_THROW(tasks().insert(noDescription), sql::InvalidDataError);
    EXPECT_THROW(expenses().insert(db::ExpensesCompanion{}), sql::InvalidDataError);
    EXPECT_THROW(links().insert(db::TaskContactsCompanion{}), sql::InvalidDataError);
    db::CalendarsCompanion noColor;
    noColor.name = QStringLiteral("Work");
    EXPECT_THROW(calendars().insert(noColor), sql::InvalidDataError);
    // A row count is never negative, so the sum is 0 only if each of the three tables stayed empty
    // after the refused inserts.
    EXPECT_EQ(file.count("calendars") + file.count("tasks") + file.count("expenses"), 0);
}

TEST_F(PlanningTables, CalendarDefaultsColourAndIdsThatAreNeverReused)
{
    // 0xFF2196F3 is 4280391411, above the signed 32-bit maximum of 2147483647. Held in 32 signed
    // bits it would read back as -14575885, so the colour has to travel as a 64-bit number.
    const qint64 first = calendars().insert(db::CalendarsCompanion::insert("My Calendar", 0xFF2196F3));
    const auto row = calendars().findByKey(first);
    ASSERT_TRUE(row.has_value());
    expectNow(row->createdAt);
    db::Calendar expected;
    expected.id = first;
    expected.name = "My Calendar";
    expected.color = 4280391411;  // the unsigned ARGB value, not a negative number
    // The exact second can't be known in advance, so it is taken from the row once expectNow has
    // bounded it. Using it for updatedAt as well demands that both columns start out equal.
    expected.createdAt = row->createdAt;
    expected.updatedAt = row->createdAt;
    EXPECT_EQ(*row, expected) << qPrintable(row->toString());
    const QJsonObject json = row->toJson();
    EXPECT_EQ(json.value("isDefault"), QJsonValue(false));
    // A key missing from a QJsonObject yields an undefined value, for which isNull() is false.
    // This therefore also checks that the key is written, with a null.
    EXPECT_TRUE(json.value("deletedAt").isNull());

    // The deleted row held the highest id. A plain SQLite rowid would hand that number out again,
    // so with ids 1 and 2 the next calendar would be 2; AUTOINCREMENT moves on to 3.
    const qint64 second = file.addCalendar("Work");
    calendars().deleteByKey(second);
    EXPECT_GT(file.addCalendar("Home"), second);
}

TEST_F(PlanningTables, TaskDefaultsAndWholeSecondDateTimes)
{
    // The 999 ms tell truncation from rounding: the stored second must be 1'714'987'800, where
    // rounding would give 1'714'987'801.
    const auto when = sql::DateTime::fromMSecsSinceEpoch(1'714'987'800'999);
    auto companion = db::TasksCompanion::insert("Call supplier", QString(), when, 0xFFFF5722);
    // The slot of a nullable column takes an optional, so that it can be absent, present with
    // null, or present with a value. The half second here must be cut off as well.
    companion.recurringEndDate = std::optional(sql::DateTime::fromMSecsSinceEpoch(1'717'000'000'500));
    const qint64 id = tasks().insert(companion);
    const auto row = tasks().findByKey(id);
    ASSERT_TRUE(row.has_value());
    expectNow(row->updatedAt);
    // Fields not set here keep the struct's initial values, so the comparison also ties the
    // database's column defaults to those of the struct.
    db::Task expected;
    expected.id = id;
    expected.title = "Call supplier";
    expected.taskDateTime = at(1'714'987'800);
    expected.color = 0xFFFF5722;
    expected.durationMinutes = 30;
    expected.recurringEndDate = at(1'717'000'000);
    expected.updatedAt = row->updatedAt;
    EXPECT_EQ(*row, expected) << qPrintable(row->toString());
    // JSON carries milliseconds, but they are made from the stored seconds: the result ends in 000
    // and the 999 given at insert is gone.
    EXPECT_EQ(row->toJson().value("taskDateTime").toInteger(), 1'714'987'800'000);
    EXPECT_EQ(row->toJson().value("recurringEndDate").toInteger(), 1'717'000'000'000);
}

TEST_F(PlanningTables, TaskContactAndExpenseDefaults)
{
    // The contact and the task must exist before the link, because both references are enforced on
    // insert.
    file.addContact("c1");
    const qint64 task = file.addTask("Visit");
    const qint64 linkId = links().insert(db::TaskContactsCompanion::insert(task, "c1"));
    const auto link = links().findByKey(linkId);
    ASSERT_TRUE(link.has_value());
    expectNow(link->createdAt);
    // The extra parentheses around the row keep the preprocessor from splitting the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(*link, (db::TaskContact{linkId, std::nullopt, task, "c1", link->createdAt, link->createdAt,
                                      std::nullopt, false}));

    // An amount of 0.0 and an empty description count as present and are accepted. The null
    // QString matches the "" expected below because Qt treats null and empty strings as equal.
    expenses().insert(db::ExpensesCompanion::insert("e1", "Rent", QString(), 0.0, "Utilities",
                                                    sql::DateTime::fromMSecsSinceEpoch(1'700'000'000'400), 0xFF9C27B0));
    const auto expense = expenses().findByKey("e1");
    ASSERT_TRUE(expense.has_value());
    expectNow(expense->updatedAt);
    EXPECT_EQ(*expense, (db::Expense{"e1", std::nullopt, "Rent", "", 0.0, "Utilities", at(1'700'000'000), 0xFF9C27B0,
                                     std::nullopt, expense->updatedAt, std::nullopt, false}));
}

TEST_F(PlanningTables, FullRowsReadBackEqual)
{
    file.addContact("c1");
    const qint64 studentGroup = file.addStudentGroup("Nursery A");
    const qint64 student = file.addStudent("Maya");

    // Rows are filled by position, so these values must follow the field order of the struct. The
    // three times differ so that swapped columns would show. The id 3 given here is kept, not
    // replaced by a generated one.
    const db::Calendar calendar{3, 11, "Class", "Nursery A", 0xFF00FF00, true, studentGroup, at(1), at(2), at(3), true};
    calendars().insert(calendar);
    // An optional is compared with a plain row: if no row is found the two are unequal, and the
    // test fails without dereferencing an empty optional.
    EXPECT_EQ(calendars().findByKey(3), calendar);

    // It points at the student and at calendar 3, so both have to be stored first; the link below
    // in turn needs task 9 and contact c1.
    const db::Task task{9,        4,       "Trip",   "Zoo",     at(100),  true,  true,   0x80FFFFFF, "high",  "meeting",
                        student,  true,    "8",      "7",       45,       true,  "1,3,5", 6,          at(900), "2",
                        "[\"a\"]", "[\"b\"]", "[\"c\"]", qint64(3), at(200),  at(300), true,   true};
    tasks().insert(task);
    EXPECT_EQ(tasks().findByKey(9), task);

    const db::TaskContact link{2, 8, 9, "c1", at(10), at(20), at(30), true};
    links().insert(link);
    EXPECT_EQ(links().findByKey(2), link);

    const db::Expense expense{"e1", 12, "Fuel", "Van", 12.5, "Transportation", at(50), 0xFF795548, "receipt", at(60),
                              at(70), true};
    expenses().insert(expense);
    EXPECT_EQ(expenses().findByKey("e1"), expense);
    // 12.5 has an exact binary form, so comparing doubles with no tolerance is sound here.
    EXPECT_EQ(expenses().findByKey("e1")->toJson().value("amount").toDouble(), 12.5);
}

TEST_F(PlanningTables, PresentNullClearsTheStudentLinkAndAbsenceLeavesIt)
{
    const qint64 student = file.addStudent("Omar");
    auto companion = db::TasksCompanion::insert("Check-up", "", at(0), 1);
    companion.assignedStudentId = std::optional<qint64>(student);
    const qint64 id = tasks().insert(companion);

    // Only the key and the title are present. The student slot is absent, which must leave the
    // stored link alone, not write a null.
    db::TasksCompanion retitle;
    retitle.id = id;
    retitle.title = QStringLiteral("Check-up moved");
    tasks().updateByKey(retitle);
    EXPECT_EQ(tasks().findByKey(id)->assignedStudentId, student);

    db::TasksCompanion unlink;
    unlink.id = id;
    // The empty inner optional fills the slot with a null, unlike a slot never assigned. This is
    // the way to clear a nullable column through an update.
    unlink.assignedStudentId = std::optional<qint64>();
    unlink.isPushed = false;
    unlink.isPushedToSupabase = false;
    tasks().updateByKey(unlink);
    const auto row = tasks().findByKey(id);
    EXPECT_FALSE(row->assignedStudentId.has_value());
    // The title came from the previous update and is absent in this one, so it has to survive.
    EXPECT_EQ(row->title, QStringLiteral("Check-up moved"));
}

// One write sequence for a fresh file, and whether it must end in a constraint error.
struct WriteCase {
    const char* name;
    Step write;
    bool refused;
};

TEST(PlanningTableKeys, UniqueKeysAndReferencesRefuseBadRows)
{
    // The returned step copies its arguments: it runs long after this builder has returned, when
    // references to the parameters would dangle.
    const auto link = [](qint64 task, const char* contact) {
        return [=](LocalBusinessFile& f) { f.db().taskContacts().insert(db::TaskContactsCompanion::insert(task, contact)); };
    };
    const auto expense = [](const char* id) {
        return [=](LocalBusinessFile& f) {
            f.db().expenses().insert(db::ExpensesCompanion::insert(id, "Paper", "", 3.0, "Business", at(0), 1));
        };
    };
    // Both slots are filled every time, so std::nullopt writes an explicit null. With 404 in just
    // one of them, a refusal can be traced to that one reference.
    const auto taskWith = [](std::optional<qint64> calendar, std::optional<qint64> student) {
        return [=](LocalBusinessFile& f) {
            auto c = db::TasksCompanion::insert("t", "", at(0), 1);
            c.calendarId = calendar;
            c.assignedStudentId = student;
            f.db().tasks().insert(c);
        };
    };
    const auto calendarOf = [](std::optional<qint64> studentGroup) {
        return [=](LocalBusinessFile& f) {
            auto c = db::CalendarsCompanion::insert("Class", 1);
            c.groupId = studentGroup;
            f.db().calendars().insert(c);
        };
    };
    // Marks the rows as deleted but leaves them in the table, so they still occupy their place in
    // the unique key.
    const auto softDeleteLinks = [](LocalBusinessFile& f) { f.connection().exec("UPDATE task_contacts SET deleted_at = 1"); };
    // Joins two steps into one that owns copies of both. It nests: the soft-delete case links,
    // marks the link deleted, then links again.
    const auto then = [](Step a, Step b) { return [=](LocalBusinessFile& f) { a(f); b(f); }; };

    // Every case starts from tasks 1 and 2, calendar 1, contacts c1 and c2 and no links.
    const WriteCase cases[] = {
        {"the same contact twice on a task", then(link(1, "c1"), link(1, "c1")), true},
        {"the same contact again after a soft delete", then(then(link(1, "c1"), softDeleteLinks), link(1, "c1")), true},
        {"one contact on two tasks", then(link(1, "c1"), link(2, "c1")), false},
        {"a link to no task", link(404, "c1"), true},
        {"a link to no contact", link(1, "nobody"), true},
        {"an expense id twice", then(expense("e1"), expense("e1")), true},
        {"a task in no calendar", taskWith(404, std::nullopt), true},
        {"a task for no student", taskWith(std::nullopt, 404), true},
        {"a task without calendar or student", taskWith(std::nullopt, std::nullopt), false},
        {"a calendar of no student group", calendarOf(404), true},
        {"a calendar of the whole business", calendarOf(std::nullopt), false},
        {"deleting a task that has links", then(link(1, "c1"), [](LocalBusinessFile& f) { f.db().tasks().deleteByKey(1); }), true},
        {"deleting a contact linked to a task",
         then(link(1, "c1"), [](LocalBusinessFile& f) { f.db().contacts().deleteByKey("c1"); }), true},
        {"deleting a calendar that files tasks",
         then(taskWith(1, std::nullopt), [](LocalBusinessFile& f) { f.db().calendars().deleteByKey(1); }), true},
    };
    // A new file per case keeps writes from leaking into the next one. The ids are asserted
    // because the cases use the literal numbers 1 and 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalBusinessFile file;
        ASSERT_EQ(file.addTask("one"), 1);
        ASSERT_EQ(file.addTask("two"), 2);
        ASSERT_EQ(file.addCalendar("Work"), 1);
        file.addContact("c1");
        file.addContact("c2");
        if (!c.refused) {
            EXPECT_NO_THROW(c.write(file));
            continue;
        }
        // EXPECT_THROW would not let the error be examined. Here an SqlError that is no constraint
        // failure, such as one for bad SQL, fails the case instead of passing as a refusal.
        try {
            c.write(file);
            ADD_FAILURE() << "the write was accepted";
        } catch (const sql::SqlError& error) {
            EXPECT_TRUE(error.isConstraint()) << error.what();
        }
    }
}

TEST_F(PlanningTables, MapReadsAnAliasedJoinAndRefusesANullFlag)
{
    file.addCalendar("Work");
    // The alias is a table object of its own, unequal to the original. Its select list names
    // result columns with the "p." prefix, and map() is given the same prefix to find them.
    const db::CalendarsTable p = calendars().createAlias("p");
    EXPECT_FALSE(p == calendars());
    const std::string select = "SELECT " + p.selectColumnsSql().toStdString() + " FROM calendars AS \"p\"";
    const auto rows = file.connection().query(select);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_NE(rows[0].find("p.is_default"), nullptr);
    EXPECT_EQ(p.map(rows[0], "p"), *calendars().findByKey(1));

    // The flag column is in the result under the expected name but holds NULL. Mapping must throw
    // and not quietly read it as false.
    const auto nullFlag = file.connection().query(
        "SELECT id AS \"p.id\", name AS \"p.name\", color AS \"p.color\", NULL AS \"p.is_default\", "
        "created_at AS \"p.created_at\", updated_at AS \"p.updated_at\", is_pushed AS \"p.is_pushed\" FROM calendars");
    EXPECT_THROW((void)p.map(nullFlag[0], "p"), sql::MappingError);
}

TEST(PlanningRows, EqualityNoticesEveryField)
{
    db::Task a;
    db::Task b = a;
    b.isPushedToSupabase = true;
    EXPECT_NE(a, b);

    db::Expense e1;
    e1.amount = 12.5;
    db::Expense e2 = e1;
    EXPECT_EQ(e1, e2);
    // Equal rows must share a hash. Unequal rows may collide, so no hash is compared for them.
    EXPECT_EQ(e1.hashCode(), e2.hashCode());
    // Amounts are compared without tolerance: a difference of 0.00001 already makes two expenses
    // unequal.
    e2.amount = 12.50001;
    EXPECT_NE(e1, e2);
    // Resets the amount, so that isPushed alone accounts for the next inequality.
    e2 = e1;
    e2.isPushed = true;
    EXPECT_NE(e1, e2);

    db::Calendar local;
    local.createdAt = at(100);
    db::Calendar utc = local;
    utc.createdAt = at(100).toUtc();
    EXPECT_NE(local, utc);  // same instant, one local and one UTC
}

}  // namespace planning_tables_test
