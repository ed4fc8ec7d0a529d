// Tasks and students: soft deletes that keep rows readable by id and mark
// them for sync, and the student search over joined names.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/planning_queries.h"
#include "app/data/queries/school_queries.h"

using namespace orvo;
using orvo::test::DataServiceFixture;

TEST_F(DataServiceFixture, DeletedTasksLeaveListsButNotTheirId)
{
    PlanningQueries planning(*db);
    const qint64 id = planning.addTask(db::TasksCompanion::insert(QStringLiteral("Call"), QString(),
                                                                  sql::DateTime::currentDateTime(), 1));
    db->connection().exec("UPDATE tasks SET is_pushed = 1, is_pushed_to_supabase = 1");
    EXPECT_EQ(planning.deleteTask(id), 1);
    EXPECT_TRUE(planning.getAllTasks().empty());
    ASSERT_TRUE(planning.getTaskById(id));
    EXPECT_FALSE(planning.getTaskById(id)->isPushed);
    EXPECT_FALSE(planning.getTaskById(id)->isPushedToSupabase);
}

TEST_F(DataServiceFixture, StudentsAreFoundByTheirJoinedNames)
{
    SchoolQueries school(*db);
    const sql::DateTime born = sql::DateTime::fromLocal(2018, 5, 1);
    const qint64 id = school.addStudent(db::StudentsCompanion::insert(
        QStringLiteral("Maya"), QStringLiteral("Haddad"), born, QStringLiteral("P"), QStringLiteral("1"),
        QStringLiteral("E"), QStringLiteral("2")));
    (void)school.addStudent(db::StudentsCompanion::insert(QStringLiteral("Omar"), QStringLiteral("Khoury"), born,
                                                          QStringLiteral("P"), QStringLiteral("1"),
                                                          QStringLiteral("E"), QStringLiteral("2")));
    EXPECT_EQ(school.searchStudents(QStringLiteral("maya had")).size(), 1u);
    EXPECT_EQ(school.searchStudents(QString()).size(), 2u);
    EXPECT_TRUE(school.deleteStudent(id));
    EXPECT_EQ(scalar("SELECT is_pushed FROM students WHERE id = ?", {id}), 0);
    EXPECT_EQ(school.getAllStudents().size(), 2u);
    EXPECT_TRUE(school.restoreStudent(id));
    EXPECT_FALSE(school.getStudentById(id)->deletedAt);
}
