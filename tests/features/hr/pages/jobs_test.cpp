// The Jobs tab and the job dialog on a real business file: the search over
// title, code, family and description, cards with code and first skills,
// the two lists as typed and as stored, and a code another job holds.
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/job_dialog.h"
#include "app/features/hr/pages/jobs_page.h"
#include "app/features/hr/services/job_position_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class Jobs : public test::HrServiceFixture {
public:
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
    void seed()
    {
        addJob("Store Manager", QString("MGR-1"), QString("Management"), {}, QString("Leadership,Planning,Budget"));
        addJob("Cashier", QString("POS-001"), {}, QString("Runs the till"), QString("Counting"));
        addJob("Baker", {}, QString("Kitchen"), QString("Early shifts at the REPOS-2 oven"));
        addJob("Driver");
    }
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
    EXPECT_EQ(manager.chips, (QStringList{"Leadership", "Planning"}));
    const HrCard& driver = model->cardAt(2);
    EXPECT_TRUE(driver.badge.isEmpty());
    EXPECT_EQ(driver.subtitle, "Job");
    EXPECT_TRUE(driver.chips.isEmpty());
    EXPECT_EQ(model->cardAt(1).chips, QStringList{"Counting"});

    db->connection().execute("DELETE FROM jobs");
    page->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->emptyTexts(), (QStringList{"No jobs yet", "Create your first job to get started"}));
    page->setValues(HrPageValues{"x"});
    EXPECT_EQ(page->emptyTexts().first(), "No jobs found matching \"x\"");
}

TEST_F(Jobs, ListsReadTrimmedAndSaveJoinedByBareCommas)
{
    const struct {
        const char* stored;
        std::optional<QStringList> read;
    } reads[] = {{" a, ,b,", QStringList{"a", "b"}}, {"", std::nullopt}, {",  ,", QStringList{}}};
    for (const auto& r : reads) EXPECT_EQ(Job::splitList(QString(r.stored)), r.read) << r.stored;
    EXPECT_EQ(Job::splitList(std::nullopt), std::nullopt);

    const QString id = addJob("Baker", {}, {}, {}, QString(" a, ,b,"));
    db->connection().execute("UPDATE jobs SET remote_id = 9, is_pushed = 1");
    JobDialog dialog(context(), JobPositionService(context()).getJobById(id));
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("jobSkills")->toPlainText(), "a, b");
    dialog.findChild<QPlainTextEdit*>("jobProgression")->setPlainText(" , ,");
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
    dialog.findChild<QLineEdit*>("jobCode")->setText(" POS-001 ");
    dialog.submit();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().at(0).toString().startsWith("Error saving job: UNIQUE constraint failed"))
        << messages.last().at(0).toString().toStdString();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("jobTitle")->text(), "Senior cashier");
    test::grabToPng(&dialog, "hr_job_dialog_error");

    // Two jobs without a code live side by side.
    dialog.findChild<QLineEdit*>("jobCode")->clear();
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.successMessage(), "Job created successfully");
    EXPECT_EQ(JobPositionService(context()).getJobCatalog().size(), 5u);
}

}  // namespace
