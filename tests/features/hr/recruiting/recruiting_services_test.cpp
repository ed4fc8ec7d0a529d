// Requisitions, applications, interviews and offers on a real business file:
// numbering under a fixed clock, the status writes and who they record, the
// stage moves that go with an interview or offer in one transaction, and
// what reaches the log.
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/employee_hiring_service.h"
#include "app/features/hr/services/interview_service.h"
#include "app/features/hr/services/offer_service.h"
#include "app/features/hr/services/requisition_service.h"
#include "app/services/money/currency_service.h"
#include "tests/features/hr/recruiting/recruiting_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_env.h"


#include <functional>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Tests steer the services through the fixture's `now`, `signedInEmail` and `syncRequests`. A
// service built earlier sees later changes to the first two, so tests move the clock or switch
// user between calls without building it again.
class RecruitingServices : public test::RecruitingFixture {};

TEST_F(RecruitingServices, RequisitionNumbersFollowTheClockAndNeverClash)
{
    seed();
    // Local midnight and nine o'clock fall on whole minutes since the epoch, so adding 7 ms leaves
    // 7 as the remainder by 10000. That remainder is the number's last part, padded to 0007.
    now = sql::DateTime::fromMSecsSinceEpoch(sql::DateTime::fromLocal(2026, 3, 3, 9, 0).toMSecsSinceEpoch() + 7);
    ASSERT_EQ(now.toMSecsSinceEpoch() % 10000, 7);
    RequisitionService service(context());
    // Notes are trimmed before they are stored, and notes that are blank after that become no
    // value at all rather than an empty text.
    const auto first = service.createRequisition("p1", "e1", QStringLiteral("  "));
    EXPECT_EQ(first.requisitionNumber.value_or(""), "REQ-260303-0007");
    EXPECT_EQ(first.status, "draft");
    EXPECT_FALSE(first.notes.has_value());
    // Ten seconds on, the clock gives the same four digits again.
    now = sql::DateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + 10000);
    // The clock proposes 0007 again, but that number is taken for this date, so the next one up,
    // 0008, is used.
    const auto second = service.createRequisition("p1", "e1", QStringLiteral(" hire soon "));
    EXPECT_EQ(second.requisitionNumber.value_or(""), "REQ-260303-0008");
    EXPECT_EQ(second.notes.value_or(""), "hire soon");
    // seed() already left one requisition, r1, so two creations make three.
    EXPECT_EQ(count("job_requisitions"), 3);
    EXPECT_EQ(RequisitionService::numberAt(sql::DateTime::fromLocal(2026, 12, 16), 423), "REQ-261216-0423");
}

TEST_F(RecruitingServices, RequisitionMachineRecordsTheActingEmployee)
{
    seed();
    addEmployee("e0", "Aaron");  // first by last name: must never be taken as approver
    addEmployee("e3", "Owner");
    setEmail("e1", "boss@example.com");
    setEmail("e2", "candidate@example.com");
    setEmail("e3", "owner@example.com");
    // The sign-in is looked up when a method runs, not when the service is built: the cases below
    // change `signedInEmail` and keep using this one object.
    RequisitionService service(signedInContext());
    const QString id = service.createRequisition("p1", "e1", std::nullopt).id;
    EXPECT_TRUE(service.submitForApproval(id));
    EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = ?", {id}), "pending_approval");

    // Who may approve: the position's budget owner or the hiring manager's
    // current manager, signed in as that employee; everyone else is refused.
    struct Case {
        const char* signedIn;  // nullptr: no sign-in e-mail
        // SQL run before the case, or an empty text for none. Its effect stays for the cases after
        // it.
        const char* setUp;
        const char* refusal;  // nullptr: approved
    };
    // The order matters, because the cases share one requisition and one database. The first runs
    // while the position has no budget owner and the hiring manager has no manager; from the
    // second on, e3 is budget owner. The approval must come last, since an open requisition
    // refuses approval whoever asks. Its mixed-case address also shows that matching a sign-in to
    // an employee ignores case.
    const Case cases[] = {
        {"boss@example.com", "", "Nobody may approve this requisition yet"},
        {nullptr, "UPDATE positions SET budget_owner_id = 'e3'", "Your sign-in is linked to no employee"},
        {"candidate@example.com", "", "Only the position's budget owner or the hiring manager's manager"},
        {"boss@example.com", "", "Only the position's budget owner"},  // the hiring manager alone may not
        {"candidate@example.com",
         "INSERT INTO employee_managers (id, employee_id, manager_id, effective_date, end_date) "
         "VALUES ('m-old', 'e1', 'e2', 1, 2)",
         "Only the position's budget owner"},  // a manager of the past
        {"Owner@Example.com", "", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.refusal ? k.refusal : "approved");
        if (*k.setUp) db->connection().execute(k.setUp);
        signedInEmail = k.signedIn ? std::optional<QString>(QString::fromLatin1(k.signedIn)) : std::nullopt;
        // Taken before the attempt, so that a refusal can be shown to request no sync as well as
        // to leave the status alone.
        const int syncs = syncRequests;
        if (!k.refusal) {
            EXPECT_TRUE(service.approveRequisition(id));
            continue;
        }
        try {
            (void)service.approveRequisition(id);
            // Reached only when the call returns without throwing; without it, a wrongly granted
            // approval would pass unnoticed.
            ADD_FAILURE() << "approved";
        } catch (const HrRuleError& refused) {
            // Comparing the start is enough to tell the refusals apart, and lets the table quote a
            // shorter piece of the same message.
            EXPECT_TRUE(QString::fromStdString(refused.what()).startsWith(QString::fromLatin1(k.refusal)))
                << refused.what();
        }
        EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = ?", {id}), "pending_approval");
        EXPECT_EQ(syncRequests, syncs);
    }
    const auto approved = *service.getRequisitionById(id);
    EXPECT_EQ(approved.status, "open");
    // Approval stamps both dates from the same clock, so the requisition counts as open from the
    // moment it is approved.
    EXPECT_EQ(approved.approvedAt, now);
    EXPECT_EQ(approved.openDate, now);
    EXPECT_EQ(approved.approvedById.value_or(""), "e3");

    // A current manager of the hiring manager may approve too.
    const QString other = service.createRequisition("p1", "e1", std::nullopt).id;
    // With the budget owner gone, the hiring manager's manager is the one way left to approve, so
    // e2's success cannot come from the other rule.
    db->connection().execute("UPDATE positions SET budget_owner_id = NULL");
    // No end date and a start far in the past make this link current, unlike 'm-old', which ended
    // at 2. Both rows name e2, so the dates alone make the difference.
    db->connection().execute("INSERT INTO employee_managers (id, employee_id, manager_id, effective_date) "
                             "VALUES ('m-now', 'e1', 'e2', 1)");
    signedInEmail = QStringLiteral("candidate@example.com");
    // `other` was never submitted: a draft can be approved directly.
    EXPECT_TRUE(service.approveRequisition(other));
    EXPECT_EQ(service.getRequisitionById(other)->approvedById.value_or(""), "e2");

    EXPECT_TRUE(service.closeRequisition(id, "filled"));
    EXPECT_EQ(service.getRequisitionById(id)->closeDate, now);
    EXPECT_THROW(service.closeRequisition(id, "open"), HrRuleError);
    const int syncs = syncRequests;
    // An unknown id gives false, while a forbidden move on a known requisition throws HrRuleError.
    // Neither asks for a sync.
    EXPECT_FALSE(service.submitForApproval("gone"));
    EXPECT_FALSE(service.approveRequisition("gone"));
    EXPECT_FALSE(service.closeRequisition("gone", "cancelled"));
    EXPECT_EQ(syncRequests, syncs);
    ASSERT_EQ(service.getOpenRequisitions().size(), 2u);  // r1 and `other`
}

// A stale page or a second device never moves a requisition back: a filled
// or cancelled one stays closed, and nothing is written.
TEST_F(RecruitingServices, RequisitionMovesOnlyGoForward)
{
    seed();
    addEmployee("e3", "Owner");
    setEmail("e3", "owner@example.com");
    // The signed-in user is made entitled to approve, so the refusals below come from the
    // requisition's status and not from who is asking.
    db->connection().execute("UPDATE positions SET budget_owner_id = 'e3'");
    signedInEmail = QStringLiteral("owner@example.com");
    RequisitionService service(signedInContext());
    struct Move {
        const char* name;
        std::function<bool(const QString&)> run;
        // Statuses in which the move must throw and change nothing.
        std::vector<const char*> refusedFrom;
    };
    // Read the other way round, the lists give the allowed starts: submit from draft, approve from
    // draft or pending_approval, fill and cancel from open.
    const Move moves[] = {
        {"submit", [&](const QString& id) { return service.submitForApproval(id); },
         {"pending_approval", "open", "filled", "cancelled"}},
        {"approve", [&](const QString& id) { return service.approveRequisition(id); }, {"open", "filled", "cancelled"}},
        {"fill", [&](const QString& id) { return service.closeRequisition(id, "filled"); },
         {"draft", "pending_approval", "filled", "cancelled"}},
        {"cancel", [&](const QString& id) { return service.closeRequisition(id, "cancelled"); },
         {"draft", "pending_approval", "filled", "cancelled"}},
    };
    int n = 0;
    for (const Move& move : moves) {
        for (const char* from : move.refusedFrom) {
            // Each pair gets its own row, so one attempt cannot affect the next. The four submit
            // cases use req1 to req4, and approving from "open" is req5.
            const QString id = QStringLiteral("req%1").arg(++n);
            addRequisition(id, from);
            EXPECT_THROW(move.run(id), HrRuleError) << move.name << " from " << from;
            EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = ?", {id}), from) << move.name;
            // text() gives "<null>" for SQL NULL. Rows added as filled or cancelled have no close
            // date either, so a refused close that still stamped one would show here.
            EXPECT_EQ(text("SELECT close_date FROM job_requisitions WHERE id = ?", {id}), "<null>") << move.name;
        }
    }
    // Forward moves still go.
    addRequisition("fwd", "draft");
    EXPECT_TRUE(service.submitForApproval("fwd"));
    EXPECT_TRUE(service.approveRequisition("fwd"));
    EXPECT_TRUE(service.closeRequisition("fwd", "cancelled"));
}

TEST_F(RecruitingServices, RequisitionEditWritesManagerAndNotesOnly)
{
    seed();
    addEmployee("e3", "Next");
    RequisitionService service(context());
    const auto before = service.createRequisition("p1", "e1", QStringLiteral("old"));
    // One minute later, so that a fresh updatedAt can be told from the unchanged createdAt.
    now = sql::DateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + 60000);
    // The new notes replace the old ones outright: blank text clears "old" instead of leaving it.
    ASSERT_TRUE(service.updateRequisition(before.id, "e3", QStringLiteral("  ")));
    const auto after = *service.getRequisitionById(before.id);
    EXPECT_EQ(after.hiringManagerId, "e3");
    EXPECT_FALSE(after.notes.has_value());
    EXPECT_EQ(after.requisitionNumber, before.requisitionNumber);
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.createdAt, before.createdAt);
    EXPECT_EQ(after.updatedAt, now);
    EXPECT_FALSE(service.updateRequisition("gone", "e3", std::nullopt));
}

TEST_F(RecruitingServices, ApplicationStagesKeepOrReplaceNotes)
{
    seed();
    ApplicationService service(context());
    // Notes lose their outer spaces, and an empty résumé link is stored as no value.
    const auto created = service.createApplication("e2", "r1", QStringLiteral(" strong CV "), QStringLiteral(""));
    EXPECT_EQ(created.stage, "applied");
    EXPECT_EQ(created.stageDate, now);
    EXPECT_FALSE(created.resumeUrl.has_value());
    now = sql::DateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + 86400000);
    // Without a notes argument the stored notes stay as they are.
    ASSERT_TRUE(service.updateApplicationStage(created.id, "interview"));
    auto moved = *service.getApplicationById(created.id);
    EXPECT_EQ(moved.stage, "interview");
    EXPECT_EQ(moved.notes.value_or(""), "strong CV");
    EXPECT_EQ(moved.stageDate, now);
    // Passing a string, even a null one, means "replace": the notes become an empty text, which is
    // still a value and not NULL. The move from interview back to screening is accepted, so
    // application stages are not forward-only as requisition statuses are.
    ASSERT_TRUE(service.updateApplicationStage(created.id, "screening", QString()));
    moved = *service.getApplicationById(created.id);
    ASSERT_TRUE(moved.notes.has_value());
    EXPECT_EQ(*moved.notes, "");
    EXPECT_FALSE(service.updateApplicationStage("gone", "hired"));
    // The same candidate twice for one requisition is two applications.
    (void)service.createApplication("e2", "r1", std::nullopt, std::nullopt);
    EXPECT_EQ(service.getAllApplications().size(), 2u);
}

TEST_F(RecruitingServices, SchedulingMovesTheStageOrWritesNothing)
{
    seed();
    addApplication("a1", "screening");
    InterviewService service(context());
    const sql::DateTime when = sql::DateTime::fromLocal(2026, 6, 16, 10, 0);
    // One call writes the interview and moves the application from screening to interview. The
    // application's own notes survive the move.
    const auto interview = service.scheduleInterview("a1", {"onsite", "e1", QStringLiteral(" Room 4 "), when});
    EXPECT_EQ(interview.status, "scheduled");
    EXPECT_EQ(interview.location.value_or(""), "Room 4");
    EXPECT_EQ(text("SELECT stage FROM applications WHERE id = 'a1'"), "interview");
    EXPECT_EQ(text("SELECT notes FROM applications WHERE id = 'a1'"), "keep me");

    // A stage write that fails takes the interview with it.
    addApplication("a2", "screening");
    // The trigger makes any update of applications fail, while inserts into interviews still work.
    // The interview can therefore disappear only if both writes share a transaction that is rolled
    // back.
    db->connection().execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON applications BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(service.scheduleInterview("a2", {"video", "e1", std::nullopt, when}));
    // The one left is a1's; the attempt for a2 added none.
    EXPECT_EQ(count("interviews"), 1);
    // Already at "interview": no stage write, so the trigger stays quiet.
    EXPECT_NO_THROW(service.scheduleInterview("a1", {"phone", "e1", std::nullopt, when}));
    db->connection().execute("DROP TRIGGER refuse");

    // The rating is optional: with none given the column stays NULL, and the interview is
    // completed all the same.
    EXPECT_TRUE(service.completeInterview(interview.id, QStringLiteral("fine"), std::nullopt));
    EXPECT_EQ(text("SELECT rating FROM interviews WHERE id = ?", {interview.id}), "<null>");
    EXPECT_EQ(text("SELECT status FROM interviews WHERE id = ?", {interview.id}), "completed");
    EXPECT_FALSE(service.cancelInterview("gone"));
    EXPECT_FALSE(service.completeInterview("gone", std::nullopt, 3));

    const sql::DateTime later = sql::DateTime::fromLocal(2026, 6, 20, 14, 30);
    ASSERT_TRUE(service.updateInterview(interview.id, {"panel", "e2", QStringLiteral(""), later}));
    // Joining two columns checks both in one query: "panel" and "e2" give "panele2". In SQL a NULL
    // on either side would make the whole result NULL.
    EXPECT_EQ(text("SELECT interview_type || interviewer_id FROM interviews WHERE id = ?", {interview.id}), "panele2");
    EXPECT_EQ(text("SELECT location FROM interviews WHERE id = ?", {interview.id}), "<null>");
    // Two interviews exist now, this one moved to 20 June and the phone one on 16 June. The later
    // date is at the front.
    EXPECT_EQ(service.getAllInterviews().front().scheduledDate, later);
}

TEST_F(RecruitingServices, OffersMoveTheApplicationAndAcceptOnlyWhole)
{
    seed();
    addApplication("a1", "interview");
    OfferService service(signedInContext());
    OfferFields fields;
    fields.salary = 50000;
    fields.currency = QStringLiteral("EUR");
    fields.employmentType = QStringLiteral("full_time");
    const auto offer = service.createOffer("a1", fields);
    EXPECT_EQ(offer.status, "pending");
    EXPECT_EQ(offer.salary, 50000);
    EXPECT_EQ(text("SELECT stage FROM applications WHERE id = 'a1'"), "offer");
    // A pending offer can be accepted without being extended first. Acceptance writes two tables,
    // the offer's status and the application's stage.
    ASSERT_TRUE(service.acceptOffer(offer.id));
    EXPECT_EQ(text("SELECT status FROM offers WHERE id = ?", {offer.id}), "accepted");
    EXPECT_EQ(text("SELECT stage FROM applications WHERE id = 'a1'"), "hired");

    addApplication("a2", "interview");
    const auto orphan = service.createOffer("a2", fields);
    // Setting deleted_at hides the application from the service while its row remains, so the
    // checks below can still read its stage. With nobody to hire, acceptance must leave the offer
    // pending too.
    db->connection().execute("UPDATE applications SET deleted_at = updated_at WHERE id = 'a2'");
    EXPECT_THROW(service.acceptOffer(orphan.id), HrRuleError);
    EXPECT_EQ(text("SELECT status FROM offers WHERE id = ?", {orphan.id}), "pending");
    EXPECT_EQ(text("SELECT stage FROM applications WHERE id = 'a2'"), "offer");
    EXPECT_FALSE(service.acceptOffer("gone"));
    EXPECT_FALSE(service.withdrawOffer("gone"));
    EXPECT_FALSE(service.declineOffer("gone"));

    // The extender is the acting user's employee, else none; a blank expiry clears it.
    EXPECT_TRUE(service.extendOffer(orphan.id, std::nullopt));
    EXPECT_EQ(text("SELECT extended_by_id FROM offers WHERE id = ?", {orphan.id}), "<null>");
    setEmail("e1", "boss@example.com");
    signedInEmail = QStringLiteral("boss@example.com");
    // Extending an offer again is allowed, and this time the sign-in matches e1, who is recorded
    // as the extender.
    EXPECT_TRUE(service.extendOffer(orphan.id, now));
    EXPECT_EQ(text("SELECT extended_by_id || status FROM offers WHERE id = ?", {orphan.id}), "e1extended");

    OfferFields edit = fields;
    edit.salary = 61000.5;
    // The edit starts as a copy of the original terms, so the employment type goes along
    // unchanged.
    edit.currency = QStringLiteral("GBP");
    edit.notes = QStringLiteral(" relocation ");
    ASSERT_TRUE(service.updateOffer(orphan.id, edit));
    const auto stored = *service.getOfferById(orphan.id);
    // Exact comparison of the salary works because 61000.5 has an exact binary form.
    EXPECT_EQ(stored.salary, 61000.5);
    EXPECT_EQ(stored.currency.value_or(""), "GBP");
    EXPECT_EQ(stored.notes.value_or(""), "relocation");
    // Editing the terms does not touch the status: the offer is still extended.
    EXPECT_EQ(stored.status, "extended");
}

// A page or a second device can act on an offer or application another
// device has moved on: what is closed stays closed, and nothing is written.
TEST_F(RecruitingServices, ClosedOffersAndApplicationsRefuseLaterMoves)
{
    seed();
    OfferService service(signedInContext());
    // Makes an offer through the service while the application is open, then sets the stage by
    // SQL, as another device might have. The order is needed because createOffer refuses a closed
    // application and itself moves an open one to "offer". Returns the offer's id.
    const auto offerOn = [&](const QString& application, const QString& stage) {
        addApplication(application, "interview");
        const QString id = service.createOffer(application, {}).id;
        db->connection().execute("UPDATE applications SET stage = ? WHERE id = ?", {stage, application});
        return id;
    };

    // No new offer for a rejected or already hired application.
    for (const char* stage : {"rejected", "hired"}) {
        // The interview checks further down use these same two applications, so the id pattern
        // must match in both loops.
        const QString application = QStringLiteral("closed-") + QLatin1String(stage);
        addApplication(application, stage);
        EXPECT_THROW(service.createOffer(application, {}), HrRuleError) << stage;
        EXPECT_EQ(text("SELECT stage FROM applications WHERE id = ?", {application}), stage);
        EXPECT_EQ(text("SELECT count(*) FROM offers WHERE application_id = ?", {application}), "0") << stage;
    }
    // An unknown application is an error here, whereas accept, decline and withdraw answer an
    // unknown offer id with false.
    EXPECT_THROW(service.createOffer("no-such-application", {}), HrRuleError);

    // Nor an interview: it would move the closed application back to "interview".
    InterviewService interviews(context());
    const sql::DateTime when = sql::DateTime::fromLocal(2026, 6, 16, 23, 30);
    for (const char* stage : {"rejected", "hired"}) {
        const QString application = QStringLiteral("closed-") + QLatin1String(stage);
        EXPECT_THROW(interviews.scheduleInterview(application, {"onsite", "e1", std::nullopt, when}), HrRuleError)
            << stage;
        EXPECT_EQ(text("SELECT stage FROM applications WHERE id = ?", {application}), stage);
    }
    EXPECT_EQ(count("interviews"), 0);

    // A pending offer whose application was rejected meanwhile hires nobody.
    const QString rejected = offerOn("a-rejected", "rejected");
    EXPECT_THROW(service.acceptOffer(rejected), HrRuleError);
    EXPECT_EQ(text("SELECT status FROM offers WHERE id = ?", {rejected}), "pending");
    EXPECT_EQ(text("SELECT stage FROM applications WHERE id = 'a-rejected'"), "rejected");

    // An accepted, declined or withdrawn offer takes no further move.
    struct Move {
        const char* name;
        std::function<bool(const QString&)> run;
    };
    const Move moves[] = {{"accept", [&](const QString& id) { return service.acceptOffer(id); }},
                          {"decline", [&](const QString& id) { return service.declineOffer(id); }},
                          {"withdraw", [&](const QString& id) { return service.withdrawOffer(id); }},
                          {"extend", [&](const QString& id) { return service.extendOffer(id, now); }}};
    int n = 0;
    for (const char* closed : {"accepted", "declined", "withdrawn"}) {
        for (const Move& move : moves) {
            const QString application = QStringLiteral("a%1").arg(++n);
            const QString id = offerOn(application, "offer");
            // The status is planted directly and the stage stays at "offer". The application is
            // thus still open, and the refusal can come only from the offer's own status.
            db->connection().execute("UPDATE offers SET status = ? WHERE id = ?", {closed, id});
            EXPECT_THROW(move.run(id), HrRuleError) << move.name << " on " << closed;
            EXPECT_EQ(text("SELECT status FROM offers WHERE id = ?", {id}), closed) << move.name;
            EXPECT_EQ(text("SELECT stage FROM applications WHERE id = ?", {application}), "offer") << move.name;
        }
    }

    // A second offer of a hired application is not accepted over the first.
    addApplication("twice", "interview");
    const QString first = service.createOffer("twice", {}).id;
    // The first offer has moved the application to "offer", which still allows another one, so two
    // pending offers stand side by side.
    const QString second = service.createOffer("twice", {}).id;
    ASSERT_TRUE(service.acceptOffer(first));
    // This offer is itself still pending; it is the application's stage, "hired" since the first
    // acceptance, that stops it.
    EXPECT_THROW(service.acceptOffer(second), HrRuleError);
    EXPECT_EQ(text("SELECT count(*) FROM offers WHERE application_id = 'twice' AND status = 'accepted'"), "1");
    // Open offers still move as before.
    EXPECT_TRUE(service.declineOffer(second));
}

TEST_F(RecruitingServices, ExpiryAndSalaryTextsByCalendarDayAndOwnCode)
{
    Offer offer;
    const sql::DateTime noon = sql::DateTime::fromLocal(2026, 6, 15, 12, 0);
    struct Case {
        std::optional<sql::DateTime> expires;
        bool expired;
    };
    // Expiry compares days, not times. Midnight at the start of 15 June lies before noon of that
    // day, yet the offer is valid until the day ends; 23:59 on the 14th has expired. No expiry
    // date means it does not expire.
    const Case cases[] = {{std::nullopt, false},
                          {sql::DateTime::fromLocal(2026, 6, 15), false},
                          {sql::DateTime::fromLocal(2026, 6, 14, 23, 59), true},
                          {sql::DateTime::fromLocal(2026, 6, 16), false}};
    for (const Case& c : cases) {
        offer.expiresAt = c.expires;
        EXPECT_EQ(offer.isExpired(noon), c.expired) << (c.expires ? c.expires->toString().toStdString() : "none");
    }
    // Dollars get a leading sign, while other codes follow the amount.
    EXPECT_EQ(CurrencyService::formatInOwnCurrency("EUR", 50000), "50,000.00 EUR");
    EXPECT_EQ(CurrencyService::formatInOwnCurrency("USD", 50000), "$50,000.00");
    EXPECT_EQ(CurrencyService::formatInOwnCurrency("", 1234.5), "$1,234.50");
    // The code is put in capitals, and half a cent rounds up to 0.01.
    EXPECT_EQ(CurrencyService::formatInOwnCurrency("gbp", 0.005), "0.01 GBP");
}

TEST_F(RecruitingServices, SalariesNotesAndFeedbackStayOutOfTheLog)
{
    // Starts before the data is seeded, so the capture covers everything the test does.
    const test::LogCapture logs;
    seed();
    addApplication("a1", "screening");
    // Words and an amount unlikely to occur in a log by chance, so a match means the stored
    // content itself was written there.
    const QStringList planted = {"987654.25", "Quillfeather notes", "Zephyrine feedback"};
    RequisitionService(context()).createRequisition("p1", "e1", planted[1]);
    ApplicationService(context()).createApplication("e2", "r1", planted[1], std::nullopt);
    InterviewService interviews(context());
    const auto i = interviews.scheduleInterview("a1", {"video", "e1", planted[1], now});
    interviews.completeInterview(i.id, planted[2], 5);
    OfferFields fields;
    fields.salary = 987654.25;
    fields.notes = planted[1];
    OfferService(context()).createOffer("a1", fields);
    // Failure paths log too, and an error text could carry the values of the failed insert. The
    // application is at "offer" by now, which still permits a second offer, so the trigger is what
    // makes the call fail.
    db->connection().execute("CREATE TRIGGER refuse BEFORE INSERT ON offers BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_ANY_THROW(OfferService(context()).createOffer("a1", fields));
    const QString log = logs.text();
    // Shows that the capture is working; the checks for absence would also pass on an empty log.
    EXPECT_TRUE(log.contains("Created offer"));
    for (const QString& p : planted) EXPECT_FALSE(log.contains(p)) << p.toStdString();
    // The whole part alone also catches an amount logged rounded or without its cents.
    EXPECT_FALSE(log.contains("987654"));
}

}  // namespace

namespace {

// The week of a nursery's owner: hire herself and a teacher from the
// contacts (their e-mail and phone come along), link her sign-in on her
// profile, own the position's budget, and carry a requisition through its
// approval, an application, an interview and an accepted offer.
TEST_F(RecruitingServices, TheSignedInOwnerCarriesARequisitionToAHire)
{
    // seed() is not called here: the story builds its own unit, contacts, employees and position.
    db->connection().execute(
        "INSERT INTO organizational_units (id, name, type, updated_at) VALUES ('u1', 'Nursery', 'department', 1)");
    db->connection().execute("INSERT INTO contacts (id, name, phone_number, email, updated_at) VALUES "
                             "('c1', 'Rania Khoury', '+96170111222', 'rania@example.com', 1), "
                             "('c2', 'Lina Saad', '+96170333444', 'lina@example.com', 1)");
    const auto ctx = signedInContext();
    signedInEmail = QStringLiteral("demo@orvo.local");
    // Reads the contact back from the database and hires from it. The form names no e-mail or
    // phone, so the values checked below must come from the contact.
    const auto hire = [&](const QString& contactId) {
        HireForm form;
        form.contact = *db->contacts().selectOne(QStringLiteral("WHERE id = ?"), {contactId});
        form.jobTitle = QStringLiteral("Teacher");
        form.departmentId = QStringLiteral("u1");
        form.startDate = now;
        return EmployeeHiringService(ctx).hire(form);
    };
    const Employee owner = hire("c1");
    const Employee teacher = hire("c2");
    EXPECT_EQ(owner.email, QStringLiteral("rania@example.com"));
    EXPECT_EQ(teacher.phone, QStringLiteral("+96170333444"));
    addPosition("p1", "TEACH-1");
    // Ownership is stored by employee id, so it still holds when the owner's e-mail changes below.
    db->connection().execute("UPDATE positions SET budget_owner_id = ?", {owner.id});

    RequisitionService requisitions(ctx);
    const QString id = requisitions.createRequisition("p1", owner.id, QStringLiteral("Morning group")).id;
    ASSERT_TRUE(requisitions.submitForApproval(id));
    // She owns the budget, but her employee record carries the contact's e-mail, not the sign-in
    // address, so no employee is found. The requisition stays pending and can be approved later.
    EXPECT_THROW(requisitions.approveRequisition(id), HrRuleError) << "her sign-in is not linked yet";
    // Name and phone are passed back as they were; only the e-mail changes. From here the sign-in
    // leads to her employee record.
    ASSERT_TRUE(EmployeeService(ctx).updateProfile(
        owner.id, {owner.firstName, owner.lastName, QStringLiteral("demo@orvo.local"), owner.phone}));
    ASSERT_TRUE(requisitions.approveRequisition(id));
    const auto open = *requisitions.getRequisitionById(id);
    EXPECT_EQ(open.status, "open");
    EXPECT_EQ(open.approvedById, owner.id);

    // The applicant is an employee id, so the teacher had to be hired from the contacts before she
    // could apply.
    const Application application =
        ApplicationService(ctx).createApplication(teacher.id, id, QStringLiteral("Referred"), std::nullopt);
    InterviewFields meeting;
    meeting.interviewType = QStringLiteral("in_person");
    meeting.interviewerId = owner.id;
    meeting.scheduledDate = sql::DateTime::fromLocal(2026, 6, 20, 10);
    // The services are built anew for each step: what links the steps is the rows in the database
    // and the ids handed on, not state kept in a service.
    const Interview interview = InterviewService(ctx).scheduleInterview(application.id, meeting);
    ASSERT_TRUE(InterviewService(ctx).completeInterview(interview.id, QStringLiteral("Warm with the children"), 5));
    OfferFields terms;
    terms.salary = 900;
    terms.currency = QStringLiteral("USD");
    terms.employmentType = QStringLiteral("full_time");
    const Offer offer = OfferService(ctx).createOffer(application.id, terms);
    // Acceptance also takes the application from "offer" to "hired", where the story ends; no
    // separate stage update is made.
    ASSERT_TRUE(OfferService(ctx).acceptOffer(offer.id));
    EXPECT_EQ(text("SELECT status FROM offers WHERE id = ?", {offer.id}), "accepted");
    EXPECT_EQ(ApplicationService(ctx).getApplicationById(application.id)->stage, "hired");
    EXPECT_EQ(text("SELECT status FROM interviews WHERE id = ?", {interview.id}), "completed");
}

}  // namespace
