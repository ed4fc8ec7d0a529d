// The performance and talent tabs offscreen on a real business file: what
// each card says, the filters and searches, the grouping, the dialogs'
// defaults, checks and kept values, and that completing a session that is
// gone is reported.
#include "app/features/hr/pages/calibration_session_dialog.h"
#include "app/features/hr/pages/calibration_sessions_page.h"
#include "app/features/hr/pages/career_path_dialog.h"
#include "app/features/hr/pages/career_paths_page.h"
#include "app/features/hr/pages/feedback_page.h"
#include "app/features/hr/pages/goals_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/reviews_page.h"
#include "app/features/hr/pages/skills_page.h"
#include "app/features/hr/pages/succession_plan_dialog.h"
#include "app/features/hr/pages/succession_plans_page.h"
#include "app/features/hr/pages/talent_pool_dialog.h"
#include "app/features/hr/pages/talent_pools_page.h"
#include "app/features/hr/pages/talent_profiles_page.h"
#include "app/features/hr/services/calibration_service.h"
#include "app/features/hr/services/career_path_service.h"
#include "app/features/hr/services/succession_service.h"
#include "app/features/hr/services/talent_pool_service.h"
#include "tests/features/hr/pages/hr_empty_state_check.h"
#include "tests/features/hr/talent/talent_fixture.h"
#include "app/l10n/app_localizations.h"
#include "tests/support/drawn_order.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDateEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Each case stores rows, opens a page on them and reads the resulting cards from the page's list
// model, mostly by title. Actions are triggered by row number, so a case must know the order of
// the rows under the current search and filter.
class TalentPages : public test::TalentFixture {
public:
    // Takes ownership of the raw page and returns it once its first load is over and the search
    // and filter are set. On a page that reads again when its search changes, that last step can
    // start another load, which the caller has to wait for.
    std::unique_ptr<HrRecordPage> open(HrRecordPage* raw, const QString& search = {},
                                       std::optional<QString> filter = std::nullopt)
    {
        std::unique_ptr<HrRecordPage> page(raw);
        // Answers yes to every question and keeps its text, so a removal runs through without a
        // dialog that would block the test.
        page->setConfirm([this](QWidget*, const QString&, const QString& text) {
            asked << text;
            return true;
        });
        page->resize(900, 560);
        page->show();
        // Waiting runs the event loop, which the load needs in order to finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        page->setValues(HrPageValues{search, filter});
        return page;
    }
    // Gives the rows in the order shown. Group headings are rows too, so they count here and shift
    // the numbers of the rows below them.
    static QStringList titles(const HrRecordPage& page)
    {
        QStringList out;
        for (int i = 0; i < page.listModel()->rowCount(); ++i) out << page.listModel()->cardAt(i).title;
        return out;
    }
    // Sets both values at once: leaving out the filter clears the one set before. The titles are
    // read immediately, without waiting for a load that the change may start.
    static QStringList titlesUnder(HrRecordPage& page, const QString& search, std::optional<QString> filter = {})
    {
        page.setValues(HrPageValues{search, std::move(filter)});
        return titles(page);
    }
    // The first row with the title wins. In the succession case "Fe1 Ready" stands in two groups
    // and this finds the one in the upper group.
    static const HrCard& card(const HrRecordPage& page, const QString& title)
    {
        for (int i = 0; i < page.listModel()->rowCount(); ++i)
            if (page.listModel()->cardAt(i).title == title) return page.listModel()->cardAt(i);
        // Static, because the function returns a reference that has to outlive the call. A missing
        // title is recorded as a failure and the case goes on with this empty card.
        static const HrCard none;
        ADD_FAILURE() << "no card " << title.toStdString();
        return none;
    }
    void grabBoth(HrRecordPage* page, const char* name)
    {
        test::grabToPng(page, QString::fromLatin1(name));
        page->setLayoutDirection(Qt::RightToLeft);
        test::grabToPng(page, QString::fromLatin1(name) + QStringLiteral("_rtl"));
        // Back to left to right, so the checks after the pictures see the page as it was opened.
        page->setLayoutDirection(Qt::LeftToRight);
    }
    // Replaces the fixed target and period that addGoal writes. The values are bound by place,
    // with the id last for the WHERE clause; an absent target is stored as an empty value.
    void setGoal(const QString& id, std::optional<double> target, double current, sql::DateTime start,
                 sql::DateTime end)
    {
        db->connection().execute("UPDATE goals SET target_value = ?, current_value = ?, start_date = ?, end_date = ? "
                                 "WHERE id = ?",
                                 {target ? sql::SqlValue(*target) : sql::SqlValue(), current, start, end, id});
    }
    // Grows with each question asked, so a case that compares the whole list more than once clears
    // it in between.
    QStringList asked;
};

TEST_F(TalentPages, GoalCardsProgressPaceStatusAndFilter)
{
    addEmployee("e1", "Active");
    addEmployee("e2", "Gone", "terminated");
    // Together with the end below this makes a period of 100 days with 10 of them gone, so an even
    // pace would stand at 10 percent.
    const auto start = daysFromNow(-10);
    const auto end = daysFromNow(90);
    struct Case {
        const char* title;
        std::optional<double> target;
        double current;
        const char* shown;
        bool green;
    };
    // 250 of 200 would be 125 percent and is held at 100, and -4 is held at 0. A missing or zero
    // target gives 0 instead of a division. The last two both read "8% complete" because 7.9 is
    // rounded for the text, but the colour goes by the exact value: 8 is four fifths of the 10
    // percent elapsed and still green, 7.9 is just under it.
    const Case cases[] = {{"quarter", 200, 50, "25% complete", true},  {"over", 200, 250, "100% complete", true},
                          {"negative", 200, -4, "0% complete", false},   {"no target", std::nullopt, 50, "0% complete", false},
                          {"zero target", 0, 50, "0% complete", false},  {"on pace", 100, 8, "8% complete", true},
                          {"behind", 100, 7.9, "8% complete", false}};
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("g%1").arg(++n);
        addGoal(id, "e1", c.title, start);
        setGoal(id, c.target, c.current, start, end);
    }
    // The capital letter matters: the badge is the same as for any completed goal, yet the filter
    // value "completed" does not match this row further down.
    addGoal("gc", "e1", "capital", start, "Completed");
    // The goal itself is active, but its employee is terminated, and that alone keeps it off the
    // page.
    addGoal("gx", "e2", "inactive", start);
    auto page = open(makeGoalsPage(context()));
    grabBoth(page.get(), "hr_goals_page");
    for (const Case& c : cases) {
        const HrCard& k = card(*page, c.title);
        // Only the beginning is compared, since the goal's period follows the percentage in the
        // same line.
        EXPECT_TRUE(k.subtitle.startsWith(c.shown)) << c.title << ": " << k.subtitle.toStdString();
        ASSERT_EQ(k.bars.size(), 1u);
        EXPECT_EQ(k.bars[0].second, c.green ? QColor(0x16, 0xA3, 0x4A) : QColor(0xD9, 0x77, 0x06)) << c.title;
    }
    // Day and month have no leading zeros, so the fifth of March 2025 reads 5/3/2025.
    const QString period = QStringLiteral("%1 - %2").arg(start.toQDateTime().date().toString("d/M/yyyy"),
                                                        end.toQDateTime().date().toString("d/M/yyyy"));
    EXPECT_TRUE(card(*page, "quarter").subtitle.endsWith(period));
    EXPECT_EQ(card(*page, "capital").badge, "COMPLETED");
    EXPECT_EQ(card(*page, "capital").badgeColor, QColor(0x7C, 0x3A, 0xED));
    EXPECT_FALSE(titles(*page).contains("inactive"));
    // The filter compares the stored status with its case, so "Completed" is not found and the
    // page shows its empty text.
    EXPECT_EQ(titlesUnder(*page, "", QString("completed")), QStringList());
    EXPECT_EQ(page->emptyTexts().first(), "No goals found");
    // The search ignores case where the filter does not. The seven are the goals from the table
    // above; "capital" belongs to the same employee but drops out by its status.
    EXPECT_EQ(titlesUnder(*page, "ACTIVE", QString("active")).size(), 7) << "the employee's name is searched";
}

TEST_F(TalentPages, ReviewCardsAndSearch)
{
    addEmployee("e1", "Reviewed");
    addCycle("c1", "Spring Round", daysFromNow(-30));
    // The status has an underscore and the date single digits, so the card shows how each is
    // written out: the badge keeps the underscore and the date gets no zeros.
    addReview("r1", "e1", "c1", daysFromNow(-2), 4.5, "in_progress", sql::DateTime::fromLocal(2025, 3, 5));
    addEmployee("e2", "Former", "terminated");
    addReview("r2", "e2", "c1", daysFromNow(-1));  // not an active employee: not listed
    auto page = open(makeReviewsPage(context()));
    grabBoth(page.get(), "hr_reviews_page");
    ASSERT_EQ(page->listModel()->recordCount(), 1);
    const HrCard& k = page->listModel()->cardAt(0);
    EXPECT_EQ(k.title, "ANNUAL Review");
    EXPECT_EQ(k.subtitle, "Review Date: 5/3/2025    Rating: 4.5/5.0");
    EXPECT_EQ(k.badge, "IN_PROGRESS");
    // "spring" is found in the name of the review's cycle and "progress" in its status, neither of
    // which is part of the title.
    EXPECT_EQ(titlesUnder(*page, "spring").size(), 1);
    EXPECT_EQ(titlesUnder(*page, "progress").size(), 1);
    EXPECT_EQ(titlesUnder(*page, "winter").size(), 0);

    // The rows were read when the page was opened, so the change needs a new page to show. The two
    // missing values are treated differently: the date becomes "N/A" while the rating leaves the
    // line altogether.
    db->connection().execute("UPDATE reviews SET review_date = NULL, overall_rating = NULL");
    page = open(makeReviewsPage(context()));
    EXPECT_EQ(page->listModel()->cardAt(0).subtitle, "Review Date: N/A");
}

TEST_F(TalentPages, FeedbackIsPublicAndAnonymousGiversStayHidden)
{
    addEmployee("e1", "Receiver");
    addEmployee("g1", "Namedgiver");
    addEmployee("g2", "Secretgiver");
    addFeedback("f1", "e1", "g1", "Great demo", daysFromNow(-3));
    addFeedback("f2", "e1", "g2", "Quiet praise", daysFromNow(-1), true, true);
    // By date this one belongs between the other two, so its absence from the titles comes from
    // its being private and not from the order.
    addFeedback("f3", "e1", "g1", "Private note", daysFromNow(-2), false);
    auto page = open(makeFeedbackPage(context()));
    grabBoth(page.get(), "hr_feedback_page");
    // Newest first: one day old before three days old, although they were stored the other way
    // round.
    EXPECT_EQ(titles(*page), (QStringList{"Quiet praise", "Great demo"}));
    // The giver's id is stored in the row even when the feedback is anonymous, so the card has to
    // replace the name. The search must leave it out as well, or typing a name would reveal who
    // wrote the text.
    EXPECT_FALSE(card(*page, "Quiet praise").subtitle.contains("Secretgiver"));
    EXPECT_TRUE(card(*page, "Quiet praise").subtitle.contains("Anonymous"));
    EXPECT_TRUE(card(*page, "Great demo").subtitle.contains("From: Fg1 Namedgiver"));
    EXPECT_EQ(titlesUnder(*page, "secretgiver"), QStringList());
    EXPECT_EQ(titlesUnder(*page, "namedgiver"), QStringList{"Great demo"});
    EXPECT_EQ(titlesUnder(*page, "TEAMWORK").size(), 2) << "the category is searched";
    // Both rows have the type "praise", so both match, although only one has the word in its
    // content.
    EXPECT_EQ(titlesUnder(*page, "praise").size(), 2) << "type and content";
}

TEST_F(TalentPages, CalibrationSessionsOrderFilterAndMarkComplete)
{
    addCycle("c1", "Annual Cycle", daysFromNow(-60));
    CalibrationService service(context());
    // All sessions belong to the one cycle, which is why a search for the cycle's name finds the
    // three of them later.
    auto session = [&](const char* name, sql::DateTime date, const char* status) {
        CalibrationSession s;
        s.reviewCycleId = "c1";
        s.name = name;
        s.sessionDate = date;
        s.status = status;
        return service.createCalibrationSession(s);
    };
    session("march", sql::DateTime::fromLocal(2026, 3, 1), "in_progress");
    const QString cancelled = session("june", sql::DateTime::fromLocal(2026, 6, 1), "cancelled");
    // A status the page does not know. It is shown as "Scheduled", but the stored word stays as it
    // is, so the filter "scheduled" does not find the row.
    session("odd", sql::DateTime::fromLocal(2026, 1, 1), "postponed");
    auto page = open(makeCalibrationSessionsPage(context()));
    grabBoth(page.get(), "hr_calibration_sessions_page");
    // Ordered by session date with the latest first, whatever the order of storing: June, March,
    // January.
    EXPECT_EQ(titles(*page), (QStringList{"june", "march", "odd"}));
    EXPECT_EQ(titlesUnder(*page, "", QString("in_progress")), QStringList{"march"});
    // Clears the filter first, since a card can only be found by title while its row is listed.
    page->setValues({});
    EXPECT_EQ(card(*page, "odd").badge, "Scheduled");
    EXPECT_EQ(titlesUnder(*page, "", QString("scheduled")), QStringList());
    EXPECT_EQ(titlesUnder(*page, "ANNUAL").size(), 3) << "the cycle's name is searched";

    page->setValues({});
    // A cancelled session can still be completed; one that is completed already cannot.
    ASSERT_TRUE(card(*page, "june").canComplete);
    QSignalSpy messages(page.get(), &HrTabPage::messageRequested);
    // Row 0 is "june" with no search or filter set. The page reloads after the change, so the next
    // checks wait for that.
    page->activate(0, HrCardAction::complete);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(card(*page, "june").badge, "Completed");
    EXPECT_FALSE(card(*page, "june").canComplete);
    EXPECT_EQ(messages.count(), 0);

    // Gone meanwhile: the page says so instead of reloading as if done.
    db->connection().execute("DELETE FROM calibration_sessions WHERE name = 'march'");
    // The list still holds "march" in row 1 because the row was deleted behind the page's back.
    // The message is there as soon as the call returns, so nothing is waited for.
    page->activate(1, HrCardAction::complete);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toString(), "Error: the session could not be marked as completed");
    (void)cancelled;
}

TEST_F(TalentPages, CalibrationDialogDefaultsAndChecks)
{
    CalibrationSessionDialog empty(context(), std::nullopt);
    // Seven days ahead to the microsecond. The LL makes the product 64 bits wide; 604,800,000,000
    // would not fit in an int.
    EXPECT_EQ(empty.sessionDateValue().toMicrosSinceEpoch(), now.toMicrosSinceEpoch() + 7LL * 86400 * 1000000);
    // No cycle is stored yet, so with a name filled in the missing cycle is what stops the dialog.
    empty.findChild<QLineEdit*>("sessionName")->setText("Q1");
    empty.submit();
    EXPECT_EQ(empty.fieldError("reviewCycle"), "Please select a review cycle");
    // A name of blanks counts as no name.
    empty.findChild<QLineEdit*>("sessionName")->setText("  ");
    empty.submit();
    EXPECT_EQ(empty.fieldError("sessionName"), "Please enter a session name");

    addCycle("c1", "Older", daysFromNow(-90));
    // Both cycles have the same creation time, so "Newest" can only win by its later dates. They
    // are stored before the next dialog is built, which then has cycles to offer.
    addCycle("c2", "Newest", daysFromNow(-10));
    CalibrationSessionDialog adding(context(), std::nullopt);
    // The blanks around the name are there to be cut off: the stored name is compared without
    // them.
    adding.findChild<QLineEdit*>("sessionName")->setText(" Q2 Calibration ");
    adding.resize(560, 620);
    adding.show();
    test::grabToPng(&adding, "hr_calibration_session_dialog");
    adding.submit();
    ASSERT_EQ(adding.result(), QDialog::Accepted);
    const auto stored = CalibrationService(context()).getAllCalibrationSessions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Q2 Calibration");
    EXPECT_EQ(stored[0].reviewCycleId, "c2") << "the newest cycle is chosen";
    // A description left untouched is stored as no value, not as an empty text.
    EXPECT_FALSE(stored[0].description);
}

TEST_F(TalentPages, SkillsFilterSearchAndInertButtons)
{
    addSkill("s1", "negotiation", QString("Soft Skills"));
    addSkill("s2", "Rust", QString("Technical"), QString("systems language"));
    addSkill("s3", "Listening", std::nullopt);
    // Differs from the category of the first skill in case alone, to show that the category filter
    // compares exactly.
    addSkill("s4", "Mentoring", QString("soft skills"));
    auto page = open(makeSkillsPage(context()));
    grabBoth(page.get(), "hr_skills_page");
    // Capitals sort before small letters, so "negotiation" comes after "Rust" although n precedes
    // r in the alphabet.
    EXPECT_EQ(titles(*page), (QStringList{"Listening", "Mentoring", "Rust", "negotiation"}));
    EXPECT_EQ(titlesUnder(*page, "", QString("Soft Skills")), QStringList{"negotiation"});
    EXPECT_EQ(titlesUnder(*page, "technical"), QStringList{"Rust"}) << "a category-only match";
    EXPECT_EQ(titlesUnder(*page, "NEGOT"), QStringList{"negotiation"});

    // Edit and delete are drawn but do nothing.
    page->setValues({});
    // A deletion would show up as a question in the asked list or as a message here; both stay
    // empty.
    QSignalSpy messages(page.get(), &HrTabPage::messageRequested);
    page->activate(0, HrCardAction::remove);
    page->activate(0, HrCardAction::edit);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(messages.count(), 0);
    // A button that is not drawn would do nothing either, so its place on the card is checked too.
    EXPECT_FALSE(page->buttonRect(0, HrCardAction::edit).isNull());
}

TEST_F(TalentPages, ProfilesThresholdBandsBarsAndSearch)
{
    addEmployee("e1", "Alpha");
    addEmployee("e2", "Beta");
    addEmployee("e3", "Gamma");
    addEmployee("e4", "Delta");
    addEmployee("e5", "Epsilon");
    addEmployee("e6", "Former", "terminated");
    addProfile("p1", "e1", 3.0);
    addProfile("p2", "e2", 3.5);
    addProfile("p3", "e3", 4.2);
    addProfile("p4", "e4", 2.9);
    addProfile("p5", "e5", std::nullopt);
    // This employee is terminated. The profile is still listed, but its name is replaced by
    // "Unknown Employee", and only the summary leads a search to it.
    addProfile("p6", "e6", 2.5, QString("kept summary"));
    auto page = open(makeTalentProfilesPage(context()));
    grabBoth(page.get(), "hr_talent_profiles_page");
    // The filter is a lower limit given as text, and the limit itself is included: 3.0 passes and
    // 2.9 does not. A profile without a potential passes no limit.
    EXPECT_EQ(titlesUnder(*page, "", QString("3.0")), (QStringList{"Fe1 Alpha", "Fe2 Beta", "Fe3 Gamma"}));
    EXPECT_EQ(titlesUnder(*page, "", QString("4.0")), QStringList{"Fe3 Gamma"});
    page->setValues({});

    struct Band {
        std::optional<double> potential;
        const char* label;
        QColor color;
    };
    // Each band begins at its limit: 4.0 is already high and 3.0 already medium, while 2.99 is
    // low. No potential is a band of its own and not a low one.
    for (const Band& b : {Band{4.0, "High Potential", QColor(0x16, 0xA3, 0x4A)},
                          Band{3.0, "Medium Potential", QColor(0xD9, 0x77, 0x06)},
                          Band{2.99, "Low Potential", QColor(0xDC, 0x26, 0x26)},
                          Band{std::nullopt, "Not Assessed", QColor(0x64, 0x74, 0x8B)}}) {
        const PotentialBand band = PotentialBand::of(b.potential);
        EXPECT_EQ(band.label, b.label);
        EXPECT_EQ(band.color, b.color) << b.label;
    }
    // The card says "N/A" where the band's own label says "Not Assessed".
    EXPECT_EQ(card(*page, "Fe5 Epsilon").badge, "N/A");
    const HrCard& former = card(*page, "Unknown Employee");
    // A potential of 2.5 on a scale up to 5 fills half of the bar.
    EXPECT_DOUBLE_EQ(former.bars.at(0).first, 0.5);
    // The leading circle holds the first name's initial, "?" for an employee not listed.
    EXPECT_EQ(card(*page, "Fe1 Alpha").letter, "F");
    EXPECT_EQ(former.letter, "?");
    EXPECT_EQ(titlesUnder(*page, "former"), QStringList()) << "an inactive employee's name is not searched";
    EXPECT_EQ(titlesUnder(*page, "KEPT"), QStringList{"Unknown Employee"});
}

TEST_F(TalentPages, PoolsCountSearchAndDeleteQuestion)
{
    TalentPoolService pools(context());
    TalentPool p;
    p.name = "Leaders";
    p.description = "future heads";
    p.criteria = "rating above four";
    // The members are a JSON array kept as text. No employees with these ids are stored here, so
    // the number 3 comes from the length of the array.
    p.employeeIds = R"(["a","b","c"])";
    pools.createTalentPool(p);
    auto page = open(makeTalentPoolsPage(context()));
    grabBoth(page.get(), "hr_talent_pools_page");
    EXPECT_EQ(card(*page, "Leaders").chips, QStringList{"3 employee(s)"});
    EXPECT_EQ(titlesUnder(*page, "heads"), QStringList{"Leaders"});
    // The description is searched but the criteria are not, so a word that stands in the criteria
    // alone finds nothing.
    EXPECT_EQ(titlesUnder(*page, "rating"), QStringList());
    page->setValues({});
    page->activate(0, HrCardAction::remove);
    ASSERT_EQ(asked.size(), 1);
    // The question names the pool and how many employees it holds, taken from the same array as
    // the chip.
    EXPECT_EQ(asked[0], "Are you sure you want to delete \"Leaders\"?\n\nThis will remove 3 employee(s) from this pool.");

    TalentPoolDialog dialog(context(), std::nullopt);
    dialog.findChild<QLineEdit*>("poolName")->setText("  ");
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("poolName"), "Please enter a pool name");
    dialog.resize(560, 560);
    dialog.show();
    test::grabToPng(&dialog, "hr_talent_pool_dialog");
}

TEST_F(TalentPages, CareerPathsSearchTitlesAndDialog)
{
    addJob("j1", "Cook");
    addJob("j2", "Chef");
    CareerPathService paths(context());
    CareerPath path;
    path.fromJobId = "j1";
    path.toJobId = "j2";
    path.pathType = "cross_functional";
    path.createdAt = path.updatedAt = now;
    // Kept for the dialog further down, which edits this path and needs the id that the service
    // gave it.
    const CareerPath stored = paths.createCareerPath(path);
    // A row the sync brought naming a job this file does not hold.
    db->connection().execute("PRAGMA foreign_keys = OFF");
    path.fromJobId = "gone";
    path.pathType = "promotion";
    paths.createCareerPath(path);
    db->connection().execute("PRAGMA foreign_keys = ON");
    auto page = open(makeCareerPathsPage(context()));
    grabBoth(page.get(), "hr_career_paths_page");
    EXPECT_TRUE(titles(*page).contains(QStringLiteral("Unknown Job  →  Chef")));
    // The search looks at the stored type "cross_functional" and ignores case. The chip shows a
    // space in place of the underscore, so typing the words as the chip shows them finds nothing.
    EXPECT_EQ(titlesUnder(*page, "CROSS"), QStringList{"Cook  →  Chef"});
    EXPECT_EQ(card(*page, "Cook  →  Chef").chips, QStringList{"CROSS FUNCTIONAL"});
    EXPECT_EQ(titlesUnder(*page, "cross functional"), QStringList());
    // A changed search starts a new read on this page, and the text for no match is checked once
    // that is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->emptyTexts(), (QStringList{"No career paths found matching \"cross functional\"",
                                               "Try a different search term"}));

    // A from-job gone from the catalogue stays the stored id on save.
    db->connection().execute("UPDATE jobs SET deleted_at = ? WHERE id = 'j1'", {now});
    CareerPathDialog editing(context(), stored);
    editing.resize(560, 700);
    editing.show();
    test::grabToPng(&editing, "hr_career_path_dialog");
    editing.submit();
    ASSERT_EQ(editing.result(), QDialog::Accepted);
    EXPECT_EQ(db->careerPaths().findByKey(*stored.id)->fromJobId, "j1");

    // The same job on both sides is refused with a message for the whole form. Only its end is
    // compared, because other text comes before it.
    CareerPathDialog twice(context(), std::nullopt);
    QSignalSpy messages(&twice, &HrFormDialog::messageShown);
    twice.fromJobField()->select(QString("j2"));
    twice.toJobField()->select(QString("j2"));
    twice.submit();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages[0][0].toString().endsWith("From job and to job must be different"));
}

// On an Arabic card the typed timeframe reads in the order it was typed: a
// range "12-18 months" after the Arabic label is not turned into "18-12".
TEST_F(TalentPages, ACareerPathsTimeframeKeepsItsOrderInArabic)
{
    addJob("j1", "Cook");
    addJob("j2", "Chef");
    CareerPath path;
    path.fromJobId = "j1";
    path.toJobId = "j2";
    path.pathType = "promotion";
    path.typicalTimeframe = "12-18 months";
    path.createdAt = path.updatedAt = now;
    CareerPathService(context()).createCareerPath(path);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    // The language applies to the whole program, so it has to be set back even when an assertion
    // leaves the test early; otherwise later tests would run in Arabic.
    const auto english = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    auto page = open(makeCareerPathsPage(context()));
    const QString subtitle = card(*page, "Cook  →  Chef").subtitle;
    ASSERT_TRUE(subtitle.contains("12-18")) << subtitle.toStdString();
    // The check before this one looks at the stored characters, which are right even when the text
    // is drawn the wrong way round. This one looks at the order on the screen.
    EXPECT_TRUE(test::drawnAsWritten(subtitle, "12-18")) << "the range reads as typed";
}

// Each change of the search text reads the paths again, so one stored
// meanwhile is found; the same text again reads nothing.
TEST_F(TalentPages, CareerPathsReadAgainWhenTheSearchChanges)
{
    addJob("j1", "Cook");
    addJob("j2", "Chef");
    auto page = open(makeCareerPathsPage(context()));
    EXPECT_EQ(page->emptyTexts(), (QStringList{"No career paths yet", "Create your first career path to get started"}));
    CareerPath path;
    path.fromJobId = "j1";
    path.toJobId = "j2";
    path.pathType = "lateral";
    path.createdAt = path.updatedAt = now;
    CareerPathService(context()).createCareerPath(path);
    // The second "LAT" is the same text and reads nothing, but the card stays. Going back to an
    // empty search is a change like any other and reads again.
    const struct {
        const char* search;
        bool reads;
        QStringList shown;
    } cases[] = {{"LAT", true, {"Cook  →  Chef"}}, {"LAT", false, {"Cook  →  Chef"}}, {"promo", true, {}},
                 {"", true, {"Cook  →  Chef"}}};
    for (const auto& c : cases) {
        page->setValues(HrPageValues{QString::fromLatin1(c.search), std::nullopt});
        // Checked before the event loop runs again, since a read that has started cannot be seen
        // to be loading once it has finished.
        EXPECT_EQ(page->isLoading(), c.reads) << c.search;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        EXPECT_EQ(titles(*page), c.shown) << c.search;
    }
}

// Adding and editing, the example of criteria stands under its field and
// the information box with its icon ends the form.
TEST_F(TalentPages, ThePoolDialogsExampleSitsUnderItsFieldAndTheInformationBoxEndsTheForm)
{
    TalentPool stored;
    stored.name = "Leaders";
    stored = TalentPoolService(context()).createTalentPool(stored);
    // The first round opens the dialog for a new pool and the second for the stored one, and both
    // must have the same layout.
    for (const std::optional<TalentPool>& pool : {std::optional<TalentPool>(), std::optional<TalentPool>(stored)}) {
        TalentPoolDialog dialog(context(), pool);
        dialog.resize(560, 720);
        dialog.show();
        // Positions and the focus are settled once the window is on the screen, so they are read
        // after this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* criteria = dialog.findChild<QPlainTextEdit*>("poolCriteria");
        auto* example = dialog.findChild<QLabel*>("poolCriteriaExample");
        auto* box = dialog.findChild<QWidget*>("poolInfoBox");
        ASSERT_TRUE(criteria && example && box);
        EXPECT_EQ(example->text(), "e.g., Performance rating > 4, Tenure > 2 years");
        // Positions are relative to the parent widget, so these comparisons hold as long as the
        // field, the example and the box share one parent.
        EXPECT_GE(example->y(), criteria->y() + criteria->height()) << "under the field";
        EXPECT_GE(box->y(), example->y() + example->height());
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(dialog.findChild<QLabel*>("poolInfoText")->text(), "Employees can be added to this pool after creation");
        EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QLineEdit*>("poolName"));
        test::grabToPng(&dialog, pool ? "hr_talent_pool_dialog_edit" : "hr_talent_pool_dialog_add");
    }
}

// A pool opens by its "Edit" button only; a tap on the card does nothing.
TEST_F(TalentPages, APoolOpensByItsEditButtonNotByATap)
{
    TalentPool p;
    p.name = "Leaders";
    TalentPoolService(context()).createTalentPool(p);
    auto page = open(makeTalentPoolsPage(context()));
    // An empty class name stands for no dialog opened.
    const struct {
        HrCardAction action;
        const char* opened;
    } cases[] = {{HrCardAction::open, ""}, {HrCardAction::edit, "orvo::TalentPoolDialog"}};
    for (const auto& c : cases) {
        QString opened;
        // Set up before the action, because an open dialog runs its own event loop and the call
        // below does not return until it is closed. The timer fires inside that loop, notes the
        // dialog's class and closes it.
        QTimer::singleShot(0, page.get(), [&] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                modal->reject();
            }
        });
        page->activate(0, c.action);
        // When no dialog opens the timer is still waiting. It has to run here, while the variable
        // it refers to still exists and before the next round sets up its own.
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(TalentPages, SuccessionGroupsChipsSearchAndDialog)
{
    addJob("j1", "Head Chef");
    addPosition("p1", QString("j1"));
    // Without a job there is no title to show, so the heading of this group falls back on the
    // position's id.
    addPosition("p2", std::nullopt);
    addEmployee("e1", "Ready");
    addEmployee("e2", "Later");
    addEmployee("e3", "Third");
    SuccessionService plans(context());
    auto plan = [&](const char* position, const char* candidate, std::optional<QString> level,
                    std::optional<double> score) {
        SuccessionPlan p;
        p.positionId = position;
        p.candidateId = candidate;
        p.readinessLevel = level;
        p.readinessScore = score;
        plans.createSuccessionPlan(p);
    };
    plan("p1", "e1", QString("Ready in 1 year"), 80);
    // Just under 80, so the chip reads "79%", cut off and not rounded up, and takes the middle
    // colour. A rounded "80%" would look like the top one.
    plan("p1", "e2", QString("Ready in 1-2 years"), 79.5);
    plan("p1", "e3", QString("Ready Now"), 55);
    plan("p2", "e1", std::nullopt, 90);
    auto page = open(makeSuccessionPlansPage(context()));
    grabBoth(page.get(), "hr_succession_plans_page");
    const QStringList all = titles(*page);
    // Two headings and four candidates: heading 0 with rows 1 to 3, then heading 4 with row 5.
    ASSERT_EQ(all.size(), 6);
    EXPECT_EQ(all[0], "Head Chef   ·   3 candidates");
    EXPECT_EQ(all[4], "Position p2   ·   1 candidate");
    struct Chip {
        const char* candidate;
        const char* text;
        QColor color;
    };
    for (const Chip& c : {Chip{"Fe1 Ready", "80%", QColor(0x16, 0xA3, 0x4A)},
                          Chip{"Fe2 Later", "79%", QColor(0xD9, 0x77, 0x06)},
                          Chip{"Fe3 Third", "55%", QColor(0xDC, 0x26, 0x26)}}) {
        const HrCard& k = card(*page, c.candidate);
        EXPECT_TRUE(k.badgeBesideTitle) << "the candidate's name, then the plan's status";
        EXPECT_EQ(k.chips, QStringList{c.text});
        EXPECT_EQ(k.chipColor, c.color) << c.text;
    }
    // "Ready in 1 year" and "Ready in 1-2 years" both contain the text and "Ready Now" does not.
    // The heading counts the candidates found, so it says 2 instead of 3.
    EXPECT_EQ(titlesUnder(*page, "ready in 1"),
              (QStringList{"Head Chef   ·   2 candidates", "Fe1 Ready", "Fe2 Later"}));
    // A match on the job's title keeps the whole group: the heading and its three candidates.
    EXPECT_EQ(titlesUnder(*page, "head chef").size(), 4);
    page->setValues({});
    // Row 5 is the plan for p2, which has a score of 90 but no readiness level.
    EXPECT_TRUE(page->listModel()->cardAt(5).chips.isEmpty()) << "a score without a level is not shown";

    // The plan stays when its position is marked as deleted. The group is then called "Unknown
    // Position", and that replacement text can be searched.
    db->connection().execute("UPDATE positions SET deleted_at = ? WHERE id = 'p2'", {now});
    page = open(makeSuccessionPlansPage(context()), "unknown");
    EXPECT_EQ(titles(*page), (QStringList{"Unknown Position   ·   1 candidate", "Fe1 Ready"}));

    SuccessionPlanDialog adding(context(), std::nullopt);
    // The date field suggests a day 365 days ahead, but a suggestion left untouched is not stored:
    // the saved plan has no target date.
    EXPECT_EQ(adding.targetDateField()->date(), now.toQDateTime().date().addDays(365));
    adding.findChild<HrChoiceField*>("position")->select(QString("p1"));
    adding.findChild<HrChoiceField*>("candidate")->select(QString("e3"));
    adding.resize(560, 760);
    adding.show();
    test::grabToPng(&adding, "hr_succession_plan_dialog");
    adding.submit();
    ASSERT_EQ(adding.result(), QDialog::Accepted);
    // This candidate already has a plan for the same position from above. The newest comes first,
    // and the rowid decides when both were created at the same time.
    const auto saved = db->successionPlans().select("WHERE candidate_id = 'e3' AND position_id = 'p1' "
                                                    "ORDER BY created_at DESC, rowid DESC");
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(saved.front().readinessScore) << "no score chosen, none stored";
    EXPECT_FALSE(saved.front().targetDate);
}

// On an Arabic program a delete asks in Arabic, naming the record as stored,
// and a search that finds no career path says so in Arabic.
TEST_F(TalentPages, DeleteQuestionsAndTheNoMatchTextReadInArabic)
{
    addJob("j1", "Head Chef");
    addPosition("p1", QString("j1"));
    addEmployee("e1", "Ready");
    TalentPool pool;
    pool.name = "Leaders";
    pool.employeeIds = R"(["a","b"])";
    TalentPoolService(context()).createTalentPool(pool);
    SuccessionPlan plan;
    plan.positionId = "p1";
    plan.candidateId = "e1";
    SuccessionService(context()).createSuccessionPlan(plan);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    // Sets the language back at the end even if an assertion ends the test early.
    const auto english = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    // The pools have no headings, so the first record is row 0. In the succession list row 0 is
    // the group's heading and the candidate is row 1.
    const struct {
        HrRecordPage* (*make)(const HrServiceContext&);
        int row;
        const char* question;
    } cases[] = {{makeTalentPoolsPage, 0, "هل أنت متأكد أنك تريد حذف \"Leaders\"؟\n\nسيؤدي ذلك إلى إزالة 2 موظف/موظفين من هذه المجموعة."},
                 {makeSuccessionPlansPage, 1, "هل أنت متأكد أنك تريد حذف خطة التعاقب لـ \"Head Chef\" مع المرشح \"Fe1 Ready\"؟"}};
    for (const auto& c : cases) {
        auto page = open(c.make(context()));
        // Replaces the answer yes that open installs with no, so the question is recorded and the
        // record stays.
        page->setConfirm([this](QWidget*, const QString&, const QString& text) {
            asked << text;
            return false;
        });
        // Opening or an earlier round may have left texts in the list, and the comparison below
        // expects exactly one.
        asked.clear();
        page->activate(c.row, HrCardAction::remove);
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.question)});
    }
    // The search is set after the first load and starts another, so the texts are read after a
    // second wait.
    auto paths = open(makeCareerPathsPage(context()), "nothing");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !paths->isLoading(); }));
    EXPECT_EQ(paths->emptyTexts(), (QStringList{"لا توجد مسارات وظيفية تطابق \"nothing\"", "جرّب كلمة بحث أخرى"}));
}

// The empty state offers an add where the tab adds from it: the button opens
// the add dialog and a save there reloads the list; the others have none.
TEST_F(TalentPages, EmptyStatesOfferAddWhereTheTabAdds)
{
    using Maker = HrRecordPage* (*)(const HrServiceContext&);
    struct Case {
        Maker make;
        const char* button;  // none: no button
        const char* dialog;
    };
    // Nothing is stored in this case, so each page opens empty. An entry without a button expects
    // the empty state to offer none.
    const Case cases[] = {{makeCalibrationSessionsPage, "Add Calibration Session", "orvo::CalibrationSessionDialog"},
                          {makeTalentPoolsPage, "Add Talent Pool", "orvo::TalentPoolDialog"},
                          {makeSuccessionPlansPage, "Add Succession Plan", "orvo::SuccessionPlanDialog"},
                          {makeGoalsPage, nullptr, nullptr},
                          {makeSkillsPage, nullptr, nullptr},
                          {makeCareerPathsPage, nullptr, nullptr}};
    for (const Case& c : cases) {
        auto page = open(c.make(context()));
        test::expectEmptyStateAdd(*page, c.button, c.dialog);
    }

    auto page = open(makeTalentPoolsPage(context()));
    QSignalSpy messages(page.get(), &HrTabPage::messageRequested);
    // The click further down does not return while the dialog is open, so the name is filled in
    // and saved from a timer that runs inside the dialog's event loop.
    QTimer::singleShot(0, page.get(), [] {
        auto* dialog = qobject_cast<TalentPoolDialog*>(QApplication::activeModalWidget());
        // Without the dialog nothing is saved, and the check of the titles then fails.
        if (!dialog) return;
        dialog->findChild<QLineEdit*>("poolName")->setText("Bench");
        dialog->submit();
    });
    page->findChild<QPushButton*>("hrEmptyAction")->click();
    // The save reloads the list, and "Bench" appears after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(titles(*page), QStringList{"Bench"});
    EXPECT_EQ(messages.count(), 1);
}

// Cards with bars fill the list's width: no sideways scrolling once the
// list is long enough to scroll down.
TEST_F(TalentPages, BarCardsFitTheListWidth)
{
    addEmployee("e1", "Active");
    // Twenty cards are more than the page's height of 560 can hold, which brings up the vertical
    // scroll bar.
    for (int i = 0; i < 20; ++i) {
        addGoal(QStringLiteral("g%1").arg(i), "e1", QStringLiteral("goal %1").arg(i), daysFromNow(-i));
        addProfile(QStringLiteral("p%1").arg(i), "e1", 3.0);
    }
    using Maker = HrRecordPage* (*)(const HrServiceContext&);
    for (Maker make : {makeGoalsPage, makeTalentProfilesPage}) {
        auto page = open(make(context()));
        QListView* view = page->listView();
        // Checked first, because the case is about a list that scrolls down; with a short list the
        // widths below would say little.
        ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << page->objectName().toStdString();
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << page->objectName().toStdString();
        EXPECT_LE(page->cardRect(0).right(), view->viewport()->width()) << page->objectName().toStdString();
        // Narrower than the 900 that open sets. The cards have to follow the new width, and the
        // pending layout events are run before measuring again.
        page->resize(700, 560);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "after a narrower window";
        EXPECT_LE(page->cardRect(0).right(), view->viewport()->width()) << "after a narrower window";
    }
}

}  // namespace
