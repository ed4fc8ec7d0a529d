// The job catalogue and positions on a real business file: which rows each
// read shows and in which order, new ids for empty ones, codes that must stay
// unique, and updates that tell a missing row or id rather than succeed.
#include "app/features/hr/services/job_position_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Runs the job and position service against a database file made anew for each test. The helpers
// store rows through the service's own create calls, so the reads, refusals and updates that
// follow work on rows that path produced. Service objects are short-lived: what one call leaves
// for the next lies in the database, the shared clock and the sync counter. Tests move the clock
// or note the counter first, then compare what an operation changed.
class JobPositionServiceTest : public test::HrServiceFixture {
public:
    // A new service for each call, so a read after a write comes from the database and not from an
    // object's memory. The context asks the fixture for the time at each use, so moving `now` also
    // reaches services made later.
    [[nodiscard]] JobPositionService service() { return JobPositionService(context()); }

    // Returns the id the service settled on, which differs from the argument when that is missing
    // or empty.
    QString addJob(const std::optional<QString>& id, const QString& title, const std::optional<QString>& code,
                   bool deleted = false)
    {
        Job job;
        job.id = id;
        job.title = title;
        job.jobCode = code;
        job.updatedAt = now;
        // Deletion is a mark on the row: the job is stored with its deletion time already set, and
        // the reads must filter it.
        if (deleted) job.deletedAt = now;
        return service().createJob(job);
    }
    QString addPosition(const QString& id, const std::optional<QString>& code, const QString& status,
                        bool deleted = false)
    {
        Position position;
        // An empty QString still fills the optional, so the service meets "present but empty"
        // here, while addJob can also pass no value at all.
        position.id = id;
        position.positionCode = code;
        position.status = status;
        position.updatedAt = now;
        if (deleted) position.deletedAt = now;
        return service().createPosition(position);
    }
    // A missing code becomes "-", so one list comparison checks the order and the place of uncoded
    // positions together.
    static QStringList codesOf(const std::vector<Position>& positions)
    {
        QStringList codes;
        for (const auto& p : positions) codes << p.positionCode.value_or(QStringLiteral("-"));
        return codes;
    }
};

TEST_F(JobPositionServiceTest, ReadsLeaveOutDeletedRowsAndKeepTheirOrder)
{
    // Stored out of title order, so the expected list cannot come from insertion order. Baker
    // would stand between the other two if the deletion mark were ignored.
    addJob(QStringLiteral("j1"), QStringLiteral("Welder"), QStringLiteral("W1"));
    addJob(QStringLiteral("j2"), QStringLiteral("Accountant"), std::nullopt);
    addJob(QStringLiteral("j3"), QStringLiteral("Baker"), QStringLiteral("B1"), true);
    QStringList titles;
    for (const auto& j : service().getJobCatalog()) titles << j.title;
    EXPECT_EQ(titles, (QStringList{"Accountant", "Welder"}));
    ASSERT_TRUE(service().getJobById(QStringLiteral("j3"))) << "a deleted job is still found by its id";
    EXPECT_FALSE(service().getJobById(QStringLiteral("nothing")));

    // Uncoded positions first; status exactly "vacant" for the vacant list.
    addPosition(QStringLiteral("p1"), QStringLiteral("P-2"), QStringLiteral("vacant"));
    addPosition(QStringLiteral("p2"), std::nullopt, QStringLiteral("vacant"));
    addPosition(QStringLiteral("p3"), QStringLiteral("P-1"), QStringLiteral("filled"));
    // Differs from the vacant status by one capital letter: it must appear among all positions and
    // stay out of the vacant ones.
    addPosition(QStringLiteral("p4"), QStringLiteral("P-3"), QStringLiteral("Vacant"));
    // Would sort ahead of P-1 in both lists, so a forgotten deletion filter shows at once.
    addPosition(QStringLiteral("p5"), QStringLiteral("P-0"), QStringLiteral("vacant"), true);
    EXPECT_EQ(codesOf(service().getPositions()), (QStringList{"-", "P-1", "P-2", "P-3"}));
    EXPECT_EQ(codesOf(service().getVacantPositions()), (QStringList{"-", "P-2"}));
}

TEST_F(JobPositionServiceTest, CreatesGiveEmptyIdsANewOneAndCodesStayUnique)
{
    const QString made = addJob(QString(), QStringLiteral("Driver"), std::nullopt);
    // fromString gives a null id for text that is not a UUID, so this checks the form of the new
    // id as well as its presence.
    EXPECT_FALSE(QUuid::fromString(made).isNull()) << made.toStdString();
    EXPECT_EQ(service().getJobById(made)->title, "Driver");
    // The id is absent here, where the job before had an empty one; both must lead to a new id.
    // The equal title is no clash.
    const QString second = addJob(std::nullopt, QStringLiteral("Driver"), std::nullopt);
    EXPECT_NE(second, made) << "two jobs without a code coexist";

    struct Taken {
        const char* what;
        std::function<void()> create;
        const char* table;
    };
    addJob(QStringLiteral("j1"), QStringLiteral("Welder"), QStringLiteral("W1"));
    addPosition(QStringLiteral("p1"), QStringLiteral("P-1"), QStringLiteral("vacant"));
    // Neither entry brings an id of its own, so the repeated code is what clashes. The lambdas run
    // later, inside the loop, after the counts are taken.
    const std::vector<Taken> taken{
        {"job code", [this] { addJob(std::nullopt, QStringLiteral("Other welder"), QStringLiteral("W1")); }, "jobs"},
        {"position code", [this] { addPosition(QString(), QStringLiteral("P-1"), QStringLiteral("filled")); },
         "positions"}};
    for (const auto& t : taken) {
        const qint64 rows = count(t.table);
        const int syncs = syncRequests;
        // Leaves the exception type open; the row count below then proves that the failed create
        // left nothing behind.
        EXPECT_ANY_THROW(t.create()) << t.what;
        EXPECT_EQ(count(t.table), rows) << t.what;
        EXPECT_EQ(syncRequests, syncs) << t.what << ": a refused write asks for no sync";
    }
}

TEST_F(JobPositionServiceTest, UpdatesTellAMissingRowOrId)
{
    addJob(QStringLiteral("j1"), QStringLiteral("Welder"), QStringLiteral("W1"));
    addPosition(QStringLiteral("p1"), QStringLiteral("P-1"), QStringLiteral("vacant"));
    // Marks the rows as already pushed, so a false flag after the update must come from the update
    // itself.
    db->connection().execute("UPDATE jobs SET is_pushed = 1");
    db->connection().execute("UPDATE positions SET is_pushed = 1");
    // The job read below still carries the time from 15 June. Finding 1 July in the stored row
    // shows that the service stamps the time itself and does not keep the caller's.
    now = sql::DateTime::fromLocal(2026, 7, 1, 9, 0);

    Job job = *service().getJobById(QStringLiteral("j1"));
    job.title = QStringLiteral("Senior welder");
    // Read after the direct SQL writes, so the difference checked below belongs to the update
    // alone.
    int syncs = syncRequests;
    EXPECT_TRUE(service().updateJob(job));
    const auto storedJob = *service().getJobById(QStringLiteral("j1"));
    EXPECT_EQ(storedJob.title, "Senior welder");
    EXPECT_EQ(storedJob.updatedAt, now);
    EXPECT_FALSE(storedJob.isPushed);
    EXPECT_EQ(syncRequests, syncs + 1);

    Position position = service().getPositions().front();
    position.status = QStringLiteral("on_hold");
    EXPECT_TRUE(service().updatePosition(position));
    EXPECT_EQ(service().getPositions().front().status, "on_hold");
    EXPECT_FALSE(service().getPositions().front().isPushed);

    // A row that is not there: false, and no sync.
    syncs = syncRequests;
    // The other fields stay valid, so the unknown id is the sole reason for the false result.
    job.id = QStringLiteral("gone");
    position.id = QStringLiteral("gone");
    EXPECT_FALSE(service().updateJob(job));
    EXPECT_FALSE(service().updatePosition(position));
    EXPECT_EQ(syncRequests, syncs);

    // No id at all is a refusal with its message.
    job.id.reset();
    position.id.reset();
    const std::vector<std::pair<std::function<void()>, QString>> refused{
        {[&] { (void)service().updateJob(job); }, "Job ID is required"},
        {[&] { (void)service().updatePosition(position); }, "Position ID is required"}};
    // A try block instead of a throw macro, because the message has to be compared. ADD_FAILURE
    // records the missing refusal and lets the loop go on.
    for (const auto& [update, message] : refused) {
        try {
            update();
            ADD_FAILURE() << "no refusal for " << message.toStdString();
        } catch (const std::exception& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), message);
        }
    }
    EXPECT_EQ(syncRequests, syncs);
}

}  // namespace
