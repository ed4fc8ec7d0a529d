// The Positions tab and the position dialog on a real business file: the
// search by code, the cards, FTE checks, the current employee kept only for
// a filled position, stored choices the pickers no longer list, and the
// location and sync columns an edit leaves alone.
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/job_dialog.h"
#include "app/features/hr/pages/position_dialog.h"
#include "app/features/hr/pages/positions_page.h"
#include "app/features/hr/services/job_position_service.h"
#include "app/l10n/app_localizations.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace orvo;

namespace {

// Positions are put into the fixture's database in states the dialog would not offer, then checked
// as cards, as dialog fields and as rows after a save. The page tests wait for the load before
// reading cards, while the dialog tests drive the fields by object name and call submit directly.
// A dialog works on the position it was given when built, so changes made to the table before or
// after that moment test different things. The fixture's clock stamps the inserted rows and can be
// moved to recognise a later save.
class Positions : public test::HrServiceFixture {
public:
    // Writes the row without the service or the dialog's checks, which is how a job id that
    // matches no job and an unknown status get in.
    void addPosition(const QString& id, std::optional<QString> code, std::optional<QString> job, double fte,
                     const QString& status)
    {
        auto row = db::PositionsCompanion::insert(id);
        row.positionCode = code;
        row.jobId = job;
        row.fte = fte;
        row.status = status;
        row.updatedAt = now;
        db->positions().insert(row);
    }
    // The page lists these by code with the missing one first: p3, p1, p2, p4. Between them they
    // cover a known job, a job id without a job, no job at all and a status without a label of its
    // own.
    void seed()
    {
        for (const auto& [id, title] : {std::pair{"j1", "Cashier"}, {"j2", "Baker"}}) {
            auto job = db::JobsCompanion::insert(id, title);
            job.updatedAt = now;
            db->jobs().insert(job);
        }
        auto dept = db::OrganizationalUnitsCompanion::insert("d1", "Sales", "department");
        dept.updatedAt = now;
        db->organizationalUnits().insert(dept);
        addEmployee("e1", "Haddad");
        addEmployee("e2", "Aziz");
        addPosition("p1", QString("POS-001"), QString("j1"), 1.0, "filled");
        addPosition("p2", QString("REPOS-2"), QString("j2"), 0.5, "vacant");
        // The job id itself contains "pos", so a search that looked at it would wrongly bring up
        // this position.
        addPosition("p3", std::nullopt, QString("pos-job"), 0.75, "on_hold");
        addPosition("p4", QString("X-9"), std::nullopt, 1.0, "frozen");
    }
    std::unique_ptr<HrRecordPage> openPage()
    {
        std::unique_ptr<HrRecordPage> page(makePositionsPage(context()));
        page->resize(900, 420);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        return page;
    }
    // Reads the positions anew on each call, so it shows what the last save stored. An unknown id
    // fails the test and yields an empty position, which keeps the caller running.
    Position byId(const QString& id)
    {
        for (const auto& p : JobPositionService(context()).getPositions())
            if (p.id == id) return p;
        ADD_FAILURE() << "no position " << id.toStdString();
        return {};
    }
};

TEST_F(Positions, CardsGoByTheirJobAndTheSearchByCode)
{
    seed();
    auto page = openPage();
    test::grabToPng(page.get(), "hr_positions_page");
    const auto* model = page->listModel();
    ASSERT_EQ(model->rowCount(), 4);
    const struct {
        const char* title;
        const char* job;
        const char* fte;
        const char* status;
    } cards[] = {{"Position (optional)", "Unknown Job", "0.75 FTE", "On Hold"},
                 {"Cashier (POS-001)", "Cashier", "1.0 FTE", "Filled"},
                 {"Baker (REPOS-2)", "Baker", "0.5 FTE", "Vacant"},
                 {"X-9", "No job assigned", "1.0 FTE", "frozen"}};
    // The title is the job with the code in brackets, or the code alone when there is no job. With
    // neither a known job nor a code, a general text stands in. A status without a label appears
    // as stored.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cards[i].title);
        EXPECT_EQ(model->cardAt(i).title, cards[i].title);
        EXPECT_EQ(model->cardAt(i).subtitle, cards[i].job);
        EXPECT_EQ(model->cardAt(i).chips, QStringList{cards[i].fte});
        EXPECT_EQ(model->cardAt(i).badge, cards[i].status);
    }
    // The grey goes with a status the page does not know, here "frozen".
    EXPECT_EQ(model->cardAt(3).badgeColor, QColor(0x75, 0x75, 0x75));

    // Two matches out of four: the search ignores case and finds "pos" inside REPOS-2. The card
    // titled "Position (optional)" drops out, so the shown title is not searched.
    page->setValues(HrPageValues{"pos"});
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->cardAt(0).title, "Cashier (POS-001)");
    EXPECT_EQ(model->cardAt(1).title, "Baker (REPOS-2)");
    page->setValues(HrPageValues{"zzz"});
    EXPECT_EQ(page->emptyTexts().first(), "No positions found matching \"zzz\"");
}

TEST_F(Positions, FteMustBeANumberAboveZero)
{
    const struct {
        const char* text;
        std::optional<double> fte;
    } cases[] = {{"1", 1.0},           {" 0.5 ", 0.5},      {"2", std::nullopt},   {"1.01", std::nullopt},
                 {"abc", std::nullopt}, {"0", std::nullopt},  {"-1", std::nullopt},  {"", std::nullopt},
                 {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e400", std::nullopt}};
    // The accepted range is above 0 up to and including 1, after trimming. "inf", "nan" and
    // "1e400", which is too large for a double, must give no value as well, and so must an empty
    // text.
    for (const auto& c : cases) EXPECT_EQ(PositionDialog::fteOf(c.text), c.fte) << c.text;

    seed();
    PositionDialog dialog(context(), std::nullopt);
    // Nothing has been chosen yet, so the missing job is reported. The FTE is spoiled only after a
    // job is picked, which gives each check a submit of its own.
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("positionJob"), "Job is required");
    dialog.field("positionJob")->select(QString("j1"));
    dialog.findChild<QLineEdit*>("positionFte")->setText("half");
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("positionFte"), "FTE must be a number above 0 and at most 1");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.findChild<QLineEdit*>("positionFte")->setText("0.5");
    // A code of blanks is stored as null, so the new position joins p3 among those without a code.
    dialog.findChild<QLineEdit*>("positionCode")->setText("  ");
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.successMessage(), "Position created successfully");
    const auto all = JobPositionService(context()).getPositions();
    ASSERT_EQ(all.size(), 5u);
    // Both without a code come first; the older one is p3.
    const auto made = all[0].id == QString("p3") ? all[1] : all[0];
    EXPECT_FALSE(made.positionCode);
    EXPECT_EQ(made.fte, 0.5);
    // The status was never touched, which makes this the dialog's starting value.
    EXPECT_EQ(made.status, "vacant");
}

TEST_F(Positions, TheEmployeeInAPositionStaysOnlyWhileItIsFilled)
{
    seed();
    // The order matters, because each round edits the same position. The first leaves e1 stored,
    // so the second starts from a filled position and has to clear the employee.
    for (const auto& [status, kept] : {std::pair{"filled", true}, {"vacant", false}, {"on_hold", false}}) {
        SCOPED_TRACE(status);
        PositionDialog dialog(context(), byId("p2"));
        dialog.field("positionStatus")->select(QString("filled"));
        // The dialog is never shown, so isVisible would be false throughout; isHidden tells
        // whether the field itself was hidden.
        EXPECT_FALSE(dialog.field("positionEmployee")->isHidden());
        dialog.field("positionEmployee")->select(QString("e1"));
        // The status moves on after the employee was picked. For "vacant" and "on_hold" the picker
        // still had e1 chosen when it was hidden, and the save must drop it.
        dialog.field("positionStatus")->select(QString(status));
        EXPECT_EQ(dialog.field("positionEmployee")->isHidden(), !kept);
        dialog.submit();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(byId("p2").currentEmployeeId, kept ? std::optional<QString>("e1") : std::nullopt);
    }
}

TEST_F(Positions, AnEditKeepsUnlistedChoicesTheLocationAndTheSyncColumns)
{
    seed();
    addEmployee("gone", "Fares", "terminated");
    // Together with the terminated employee, the deleted job and the inactive department take the
    // position's stored choices out of what the pickers normally offer. This has to happen before
    // the dialog is built, as that is when the choices are filled in.
    db->connection().execute("UPDATE jobs SET deleted_at = 1 WHERE id = 'j1'");
    db->connection().execute("UPDATE organizational_units SET is_active = 0 WHERE id = 'd1'");
    db->connection().execute("UPDATE positions SET department_id = 'd1', budget_owner_id = 'gone', "
                             "current_employee_id = 'gone', location_id = 31, remote_id = 5, is_pushed = 1 "
                             "WHERE id = 'p1'");
    PositionDialog dialog(context(), byId("p1"));
    // The stored choices still show by name. Had a picker fallen back to an empty entry, saving
    // would have wiped the column.
    EXPECT_EQ(dialog.field("positionJob")->currentText(), "Cashier");
    EXPECT_EQ(dialog.field("positionDepartment")->currentText(), "Sales");
    EXPECT_EQ(dialog.field("positionOwner")->currentText(), "Fgone Fares");
    dialog.resize(600, 700);
    dialog.show();
    test::grabToPng(&dialog, "hr_position_dialog_edit");
    // Only the FTE is edited, so any other difference in the row would come from the save itself.
    dialog.findChild<QLineEdit*>("positionFte")->setText("0.8");
    // Moved on after the rows were stamped, so the row's time proves that this save wrote it.
    now = sql::DateTime::fromLocal(2026, 6, 21, 10, 0);
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.successMessage(), "Position updated successfully");
    const auto row = db->positions().selectOne("WHERE id = 'p1'");
    EXPECT_EQ(row->jobId, QString("j1"));
    EXPECT_EQ(row->departmentId, QString("d1"));
    EXPECT_EQ(row->budgetOwnerId, QString("gone"));
    EXPECT_EQ(row->currentEmployeeId, QString("gone"));
    EXPECT_EQ(row->fte, 0.8);
    EXPECT_EQ(row->locationId, 31);
    EXPECT_EQ(row->remoteId, 5);
    EXPECT_EQ(row->updatedAt, now);
    // The edit has to be sent again, so the flag falls while the remote id stays.
    EXPECT_FALSE(row->isPushed);
}

TEST_F(Positions, ATakenCodeOrAPositionGoneMeanwhileKeepTheDialogOpen)
{
    seed();
    PositionDialog taken(context(), std::nullopt);
    QSignalSpy messages(&taken, &HrFormDialog::messageShown);
    taken.field("positionJob")->select(QString("j2"));
    // Trimmed to POS-001, the code p1 already holds. The job is chosen first so that the dialog's
    // own check passes and the save gets as far as the database.
    taken.findChild<QLineEdit*>("positionCode")->setText(" POS-001 ");
    taken.submit();
    EXPECT_NE(taken.result(), QDialog::Accepted);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.last().at(0).toString(), "Error saving position: UNIQUE constraint failed: positions.position_code");

    PositionDialog gone(context(), byId("p2"));
    QSignalSpy goneMessages(&gone, &HrFormDialog::messageShown);
    // Deleted after the dialog took its copy, so the fields still look valid and the loss comes to
    // light during the save.
    db->connection().execute("UPDATE positions SET deleted_at = 3 WHERE id = 'p2'");
    gone.submit();
    EXPECT_NE(gone.result(), QDialog::Accepted);
    // One message for one attempt: a failed save is reported once and the dialog stays unaccepted.
    ASSERT_EQ(goneMessages.size(), 1);
    EXPECT_EQ(goneMessages.last().at(0).toString(), "Error saving position: it no longer exists");
}

}  // namespace

namespace {

// The tab's texts in Arabic, right to left.
TEST_F(Positions, ArabicPage)
{
    seed();
    // The page is built while Arabic is active and the language is set back at once. The cards are
    // read after that, so the page has to keep the language it was built with, even for texts
    // filled in when its load ends.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    std::unique_ptr<HrRecordPage> page(makePositionsPage(context()));
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    // Arabic texts alone do not turn this page, so the direction is given to it explicitly.
    page->setLayoutDirection(Qt::RightToLeft);
    page->resize(900, 420);
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    const auto* model = page->listModel();
    EXPECT_EQ(model->cardAt(0).title, QString::fromUtf8("المنصب (اختياري)"));
    EXPECT_EQ(model->cardAt(1).badge, QString::fromUtf8("مشغول"));
    EXPECT_EQ(model->cardAt(1).chips, QStringList{QString::fromUtf8("1.0 دوام كامل")});
    // The tooltip is asked for at the middle of the first card's edit button, wherever this
    // direction puts it.
    EXPECT_EQ(page->toolTipAt(page->buttonRect(0, HrCardAction::edit).center()), QString::fromUtf8("تعديل"));
    test::grabToPng(page.get(), "hr_positions_page_arabic");
}

// The job and position dialogs title themselves in the page's language.
TEST_F(Positions, DialogHeadersFollowTheLanguage)
{
    struct Case {
        const char* locale;
        // A function rather than a finished dialog, because each dialog must be built while its
        // case's language is active. The caller takes ownership of the result.
        std::function<HrFormDialog*()> make;
        const char* title;
        const char* subtitle;
    };
    // Neither the job nor the position is stored. Passing one is enough to make the dialog an
    // edit, with "تعديل" in the title instead of "إضافة".
    Job job;
    job.id = QStringLiteral("j");
    job.title = QStringLiteral("Cook");
    Position position;
    position.id = QStringLiteral("p");
    const Case cases[] = {
        {"en", [&] { return new PositionDialog(context(), std::nullopt); }, "Add Position", "Create a new position"},
        {"ar", [&] { return new PositionDialog(context(), std::nullopt); }, "إضافة منصب", "إنشاء منصب جديد"},
        {"ar", [&] { return new PositionDialog(context(), position); }, "تعديل المنصب", "تحديث معلومات المنصب"},
        {"en", [&] { return new JobDialog(context(), std::nullopt); }, "Add Job", "Create a new job in the catalog"},
        {"ar", [&] { return new JobDialog(context(), std::nullopt); }, "إضافة وظيفة", "إنشاء وظيفة جديدة في الكتالوج"},
        {"ar", [&] { return new JobDialog(context(), job); }, "تعديل الوظيفة", "تحديث معلومات الوظيفة"},
    };
    for (const Case& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        std::unique_ptr<HrFormDialog> dialog(c.make());
        // Set back before the checks, so a failed one leaves no foreign language behind. The
        // headers must have taken their texts while being built.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        EXPECT_EQ(dialog->findChild<QLabel*>("hrDialogTitle")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog->findChild<QLabel*>("hrDialogSubtitle")->text(), QString::fromUtf8(c.subtitle));
    }
}

// The dialog's open lists stand on the theme's own panel, light and dark, in
// both directions: every entry readable on its ground, the current one marked
// by a tint of that panel, not by a reversed bar (a light bar on the dark list).
TEST_F(Positions, TheOpenListsReadOnTheirPanelInEitherTheme)
{
    seed();
    const test::KeptTheme kept;
    // Gives the most frequent colour in an area, which is the ground as long as the text covers
    // less than half of it. The area is cut to the picture, since an entry may reach past the
    // visible list. Setting the alpha bits makes equal colours count as one.
    const auto ground = [](const QImage& image, const QRect& area) {
        std::map<QRgb, int> counts;
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
        return std::max_element(counts.begin(), counts.end(), [](const auto& l, const auto& r) { return l.second < r.second; })
            ->first;
    };
    for (const auto& look : test::kLightAndDark) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(std::string(look.name) + (direction == Qt::RightToLeft ? " right to left" : " left to right"));
            // Applied before the dialog is built, so its lists take their colours from this theme
            // from the start.
            test::applyTheme(look.theme());
            PositionDialog dialog(context(), std::nullopt);
            dialog.setLayoutDirection(direction);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            for (const char* name : {"positionJob", "positionOwner"}) {
                SCOPED_TRACE(name);
                auto* box = dialog.findChild<QComboBox*>(QLatin1String(name));
                ASSERT_NE(box, nullptr);
                // Makes the first entry the current one, so the loop below meets the marked row as
                // well as plain ones.
                box->setCurrentIndex(0);
                box->showPopup();
                QAbstractItemView* list = box->view();
                ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
                // Lets pending layout and paint events run before the picture is taken.
                QCoreApplication::processEvents();
                const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // Taken over the whole list, this is the panel's colour, against which each row's
                // own ground is measured.
                const QRgb panel = ground(image, image.rect());
                for (int row = 0; row < box->count(); ++row) {
                    const QRect entry = list->visualRect(box->model()->index(row, 0));
                    // 4.5 to 1 is the usual minimum contrast for normal text under WCAG.
                    EXPECT_GE(test::textContrast(image, entry), 4.5) << "row " << row << " cannot be read";
                    // Equal grounds give a ratio of 1 and black against white gives 21. A light
                    // tint of the panel stays below 2, while a reversed bar goes far above it.
                    EXPECT_LT(test::contrastRatio(ground(image, entry), panel), 2.0)
                        << "row " << row << " stands on a bar of another ground";
                }
                // The list must be gone before the next box opens its own, or before the dialog is
                // destroyed at the end of the round.
                box->hidePopup();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
            }
        }
    }
}

}  // namespace
