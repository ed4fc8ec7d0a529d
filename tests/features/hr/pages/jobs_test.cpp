// The Jobs tab and the job dialog on a real business file: the search over
// title, code, family and description, cards with code and first skills,
// the two lists as typed and as stored, and a code another job holds.
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/job_dialog.h"
#include "app/features/hr/pages/jobs_page.h"
#include "app/features/hr/services/job_position_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "app/theme/readable_tone.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QListView>
#include <map>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Jobs are written straight into the fixture's database and then read back through the page's
// cards, the dialog's fields or the stored row. The page loads in the background, so cards are
// read after its loading flag has dropped. The fixture's clock ties the parts together: inserted
// rows are stamped with it, and a test that moves it before a submit can tell from the row that
// the save took the new time.
class Jobs : public test::HrServiceFixture {
public:
    // The id is derived from the title, so "Baker" is stored as "job-Baker" and a title can be
    // used once per test. Going past the service lets untidy text such as " a, ,b," reach the
    // table as typed.
    QString addJob(const QString& title, std::optional<QString> code = {}, std::optional<QString> familyName = {},
                   std::optional<QString> description = {}, std::optional<QString> skills = {})
    {
        auto row = db::JobsCompanion::insert(QStringLiteral("job-") + title, title);
        row.jobCode = code;
        row.jobFamily = familyName;
        row.description = description;
        row.requiredSkills = skills;
        row.updatedAt = now;
        db->jobs().insert(row);
        return QStringLiteral("job-") + title;
    }
    // The page sorts by title, which puts Baker at 0, Cashier at 1, Driver at 2 and Store Manager
    // at 3; the card test relies on these indexes. Driver has nothing but a title and so shows the
    // fallbacks.
    void seed()
    {
        addJob("Store Manager", QString("MGR-1"), QString("Management"), {}, QString("Leadership,Planning,Budget"));
        addJob("Cashier", QString("POS-001"), {}, QString("Runs the till"), QString("Counting"));
        addJob("Baker", {}, QString("Kitchen"), QString("Early shifts at the REPOS-2 oven"));
        addJob("Driver");
    }
    // The caller owns the page. A load that times out is recorded as a failure without stopping
    // the test, so the page comes back either way.
    std::unique_ptr<HrRecordPage> openPage()
    {
        std::unique_ptr<HrRecordPage> page(makeJobsPage(context()));
        page->resize(900, 420);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        return page;
    }
    static QStringList titles(const HrRecordPage& page)
    {
        QStringList out;
        for (int i = 0; i < page.listModel()->rowCount(); ++i) out << page.listModel()->cardAt(i).title;
        return out;
    }
};

TEST_F(Jobs, SearchLooksAtTitleCodeFamilyAndDescription)
{
    seed();
    auto page = openPage();
    test::grabToPng(page.get(), "hr_jobs_page");
    const struct {
        const char* search;
        QStringList titles;
    } cases[] = {
        {"", {"Baker", "Cashier", "Driver", "Store Manager"}},
        {"pos", {"Baker", "Cashier"}},  // code POS-001, and REPOS-2 in a description
        {"KITCHEN", {"Baker"}},
        {"till", {"Cashier"}},
        {" manager", {"Store Manager"}},
        {" cashier", {}},  // the blank is part of the search
        {"leadership", {}},  // skills are not searched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        // There is no wait after the new search: the titles are compared at once, so the filter
        // has to be applied within this call.
        page->setValues(HrPageValues{c.search});
        EXPECT_EQ(titles(*page), c.titles);
    }
    page->setValues(HrPageValues{" cashier"});
    EXPECT_EQ(page->emptyTexts(), (QStringList{"No jobs found matching \" cashier\"", "Try a different search term"}));
    test::grabToPng(page.get(), "hr_jobs_no_match");
}

TEST_F(Jobs, CardsShowCodeFamilyAndTheFirstTwoSkills)
{
    seed();
    auto page = openPage();
    const auto* model = page->listModel();
    const HrCard& manager = model->cardAt(3);
    EXPECT_EQ(manager.badge, "MGR-1");
    EXPECT_EQ(manager.subtitle, "Management");
    // Three skills are stored for this job; Budget, the third, gets no chip.
    EXPECT_EQ(manager.chips, (QStringList{"Leadership", "Planning"}));
    const HrCard& driver = model->cardAt(2);
    EXPECT_TRUE(driver.badge.isEmpty());
    // A job without a family shows this general word in its place.
    EXPECT_EQ(driver.subtitle, "Job");
    EXPECT_TRUE(driver.chips.isEmpty());
    EXPECT_EQ(model->cardAt(1).chips, QStringList{"Counting"});

    // The rows vanish behind the page's back, so it has to reload before its empty text can
    // change.
    db->connection().execute("DELETE FROM jobs");
    page->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->emptyTexts(), (QStringList{"No jobs yet", "Create your first job to get started"}));
    // With a search set, the no-match wording wins even though the table itself is empty.
    page->setValues(HrPageValues{"x"});
    EXPECT_EQ(page->emptyTexts().first(), "No jobs found matching \"x\"");
}

// On the card the code's badge follows the title and the skills' chips keep
// the trailing end, in both directions (the code stood past the skills).
TEST_F(Jobs, TheCodeBadgeFollowsTheTitle)
{
    addJob("Line Cook", QString("CK-01"), QString("Kitchen"), {}, QString("Grill,Knife skills"));
    for (const bool rtl : {false, true}) {
        // Set before the page is built, so that its list is laid out and painted in this direction
        // from the start.
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        auto page = openPage();
        auto* view = page->findChild<QListView*>(QStringLiteral("hrRecordList"));
        ASSERT_NE(view, nullptr);
        const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = image.devicePixelRatio();
        const QRect card = view->visualRect(page->listModel()->index(0, 0));
        // The picture is in device pixels and the card's rectangle in logical ones. At a ratio of
        // 1.5 a corner at (10, 20) lies at (15, 30) in the picture.
        const QRect shown(QPointF(card.topLeft() * ratio).toPoint(), QSizeF(card.size() * ratio).toSize());
        // The card's ground: its most frequent colour.
        std::map<QRgb, int> counts;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x) ++counts[image.pixel(x, y)];
        const QRgb ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        // A pill's fill: its colour at 30 of 255 over the ground.
        const auto fill = [&](QColor tint) {
            // Over a white ground a red of 100 becomes 100 * 30/255 + 255 * 225/255, about 237.
            tint.setAlpha(30);
            return toneOver(tint, QColor(ground));
        };
        // Two steps of leeway per channel absorb rounding in the blend.
        const auto near = [](QRgb a, const QColor& b) {
            return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 && std::abs(qBlue(a) - b.blue()) <= 2;
        };
        // The two fills are close but distinct: over white their blues come to about 241 and 254,
        // well beyond the leeway of 2.
        const QColor badge = fill(QColor(0x64, 0x74, 0x8B)), chip = fill(QColor(0x3B, 0x82, 0xF6));
        // The pill's edge nearest the title: the start of a run of its fill at least 10 pixels long.
        const auto leadOf = [&](const QColor& colour) {
            int lead = -1;
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                int run = 0;
                for (int i = 0; i <= shown.width(); ++i) {
                    // The walk begins at the card's leading edge, so x falls when the layout runs
                    // right to left. In the extra step past the width the check on i comes first,
                    // and no pixel is read there.
                    const int x = rtl ? shown.right() - i : shown.left() + i;
                    run = i < shown.width() && near(image.pixel(x, y), colour) ? run + 1 : 0;
                    // Testing for exactly 10 reports each run once, however long it grows. Shorter
                    // runs, such as stray pixels of a similar colour, are passed over.
                    if (run == 10) {
                        // The run began 9 pixels back along the walk: reaching 10 at x = 49 from
                        // the left means a start at 40, and reaching it at x = 40 from the right
                        // means 49.
                        const int start = rtl ? x + 9 : x - 9;
                        // Over all rows the outermost start wins, the smallest x left to right and
                        // the largest right to left. It stays at -1 when no row has such a run.
                        if (lead < 0 || (rtl ? start > lead : start < lead)) lead = start;
                    }
                }
            }
            return lead;
        };
        const int badgeLead = leadOf(badge), chipLead = leadOf(chip);
        ASSERT_GE(badgeLead, 0) << "no code badge drawn, rtl " << rtl;
        ASSERT_GE(chipLead, 0) << "no skill chip drawn, rtl " << rtl;
        EXPECT_TRUE(rtl ? badgeLead > chipLead : badgeLead < chipLead)
            << "rtl " << rtl << ": the code's badge at " << badgeLead << ", the first skill's chip at " << chipLead;
        test::grabToPng(page.get(), rtl ? "hr_jobs_code_badge_rtl" : "hr_jobs_code_badge");
    }
    // The direction belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(Jobs, ListsReadTrimmedAndSaveJoinedByBareCommas)
{
    const struct {
        const char* stored;
        std::optional<QStringList> read;
    } reads[] = {{" a, ,b,", QStringList{"a", "b"}}, {"", std::nullopt}, {",  ,", QStringList{}}};
    // An empty text reads as no list at all, while a text of nothing but commas and blanks reads
    // as a list without entries.
    for (const auto& r : reads) EXPECT_EQ(Job::splitList(QString(r.stored)), r.read) << r.stored;
    EXPECT_EQ(Job::splitList(std::nullopt), std::nullopt);

    const QString id = addJob("Baker", {}, {}, {}, QString(" a, ,b,"));
    // Marked as already synced, so the save can be seen to keep the remote id and clear the pushed
    // flag.
    db->connection().execute("UPDATE jobs SET remote_id = 9, is_pushed = 1");
    JobDialog dialog(context(), JobPositionService(context()).getJobById(id));
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("jobSkills")->toPlainText(), "a, b");
    // No entry is left after trimming, and the row then holds an empty text rather than null.
    dialog.findChild<QPlainTextEdit*>("jobProgression")->setPlainText(" , ,");
    // A blank code must be stored as null: codes are unique, and an empty text would clash with
    // the next job saved without one.
    dialog.findChild<QLineEdit*>("jobCode")->setText("   ");
    now = sql::DateTime::fromLocal(2026, 6, 20, 9, 0);
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.successMessage(), "Job updated successfully");
    const auto row = db->jobs().selectOne("WHERE id = ?", {id});
    EXPECT_EQ(row->requiredSkills, QString("a,b"));
    EXPECT_EQ(row->typicalCareerProgression, QString(""));
    EXPECT_FALSE(row->jobCode);
    EXPECT_EQ(row->remoteId, 9);
    EXPECT_EQ(row->updatedAt, now);
    EXPECT_FALSE(row->isPushed);
    // The stored empty text has to come back as an empty field when the job is opened again.
    JobDialog again(context(), JobPositionService(context()).getJobById(id));
    EXPECT_TRUE(again.findChild<QPlainTextEdit*>("jobProgression")->toPlainText().isEmpty());
}

TEST_F(Jobs, DialogChecksTitleAndReportsATakenCode)
{
    seed();
    JobDialog dialog(context(), std::nullopt);
    dialog.resize(600, 700);
    dialog.show();
    QSignalSpy messages(&dialog, &HrFormDialog::messageShown);
    dialog.findChild<QLineEdit*>("jobTitle")->setText("   ");
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("jobTitle"), "Job title is required");
    dialog.findChild<QLineEdit*>("jobTitle")->setText("Senior cashier");
    // The blanks are trimmed before the save, so this meets Cashier's POS-001 and the database
    // refuses it.
    dialog.findChild<QLineEdit*>("jobCode")->setText(" POS-001 ");
    dialog.submit();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().at(0).toString().startsWith("Error saving job: UNIQUE constraint failed"))
        << messages.last().at(0).toString().toStdString();
    // A refused save leaves the typed values in place, so the same dialog can be corrected and
    // submitted again.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("jobTitle")->text(), "Senior cashier");
    test::grabToPng(&dialog, "hr_job_dialog_error");

    // Two jobs without a code live side by side.
    dialog.findChild<QLineEdit*>("jobCode")->clear();
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.successMessage(), "Job created successfully");
    // Four seeded jobs and the one just saved; the refused attempt left no row behind.
    EXPECT_EQ(JobPositionService(context()).getJobCatalog().size(), 5u);
}

}  // namespace
