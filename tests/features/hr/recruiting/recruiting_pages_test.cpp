// The recruiting tabs offscreen on a real business file: what the cards say,
// searches and filters, the moves each card offers and what they write and
// report, and the dialogs' lists, defaults, checks and stored edits.
#include "app/features/hr/pages/application_dialog.h"
#include "app/features/hr/pages/applications_page.h"
#include "app/features/hr/pages/interview_dialog.h"
#include "app/features/hr/pages/interviews_page.h"
#include "app/features/hr/pages/job_requisition_dialog.h"
#include "app/features/hr/pages/job_requisitions_page.h"
#include "app/features/hr/pages/offer_dialog.h"
#include "app/features/hr/pages/offers_page.h"
#include "app/features/hr/pages/hr_record_delegate.h"
#include "app/features/hr/pages/positions_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/interview_service.h"
#include "app/features/hr/services/offer_service.h"
#include "app/features/hr/services/requisition_service.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"
#include "tests/features/hr/pages/hr_empty_state_check.h"
#include "tests/features/hr/recruiting/recruiting_page_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QSet>
#include <QDateEdit>
#include <QTimer>
#include <QTimeEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

#include <ctime>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Adds the two writes the recruiting cards need beyond the base fixture. A requisition number is
// set by plain SQL, since addRequisition leaves it out, while an offer goes through OfferService
// and so is stored as the app stores one.
class RecruitingPages : public test::RecruitingPageFixture {
public:
    void setNumber(const QString& id, std::optional<QString> number)
    {
        db->connection().execute("UPDATE job_requisitions SET requisition_number = ? WHERE id = ?", {number, id});
    }
    QString addOffer(const QString& application, std::optional<double> salary, const QString& currency,
                     std::optional<sql::DateTime> expires = std::nullopt, const QString& type = "full_time")
    {
        // The offer is built from the given fields alone and its new id is returned, so a case can
        // follow the row later. Without an expiry argument it has none.
        OfferFields f;
        f.salary = salary;
        f.currency = currency;
        f.employmentType = type;
        f.expiresAt = expires;
        return OfferService(context()).createOffer(application, f).id;
    }
};

// Runs without seed(), so the four pages open over a file in which this case has put no recruiting
// rows and show their empty state. What the empty state's button must open is given as the
// dialog's class name with its namespace.
TEST_F(RecruitingPages, EmptyStatesOfferTheirAdd)
{
    using Maker = HrRecordPage* (*)(const HrServiceContext&);
    const struct {
        Maker make;
        const char* button;
        const char* dialog;
    } cases[] = {{makeJobRequisitionsPage, "Add Requisition", "orvo::JobRequisitionDialog"},
                 {makeApplicationsPage, "Add Application", "orvo::ApplicationDialog"},
                 {makeInterviewsPage, "Schedule Interview", "orvo::InterviewDialog"},
                 {makeOffersPage, "Add Offer", "orvo::OfferDialog"}};
    for (const auto& c : cases) {
        // The page lives for one pass of the loop, so it is gone before the next tab opens over
        // the same file.
        auto page = open(c.make(context()));
        test::expectEmptyStateAdd(*page, c.button, c.dialog);
    }
}

// Walks three requisitions in three states (r1 open, r2 draft without a number, r3 waiting for
// approval) through search, filter, approval and a declined move. The moves on a card follow from
// its status, so the rows are set up to differ in it.
TEST_F(RecruitingPages, RequisitionCardsSearchAndMoves)
{
    seed();
    setNumber("r1", QStringLiteral("REQ-260303-0007"));
    addRequisition("r2", "draft");
    addRequisition("r3", "pending_approval");
    setNumber("r3", QStringLiteral("REQ-260303-0009"));
    auto page = open(makeJobRequisitionsPage(signedInContext()));
    grabBoth(page.get(), "hr_job_requisitions_page");
    // The search ignores case and looks at the stored number, not at the title shown: r2's card
    // reads "REQ-PENDING" and would match "req-", yet two cards come back, r1 and r3.
    EXPECT_EQ(titlesUnder(*page, "req-", std::nullopt).size(), 2);
    EXPECT_EQ(titlesUnder(*page, "dev-1").size(), 3);  // by position code
    EXPECT_EQ(titlesUnder(*page, "", QStringLiteral("draft")), QStringList{"REQ-PENDING"});
    // Drops the "draft" filter left by the line before. rowOf looks through the rows the model
    // holds now, so the numbered cards would not be found under it.
    page->setValues({});
    EXPECT_EQ(moveLabels(*page, rowOf(*page, "REQ-PENDING")), QStringList{"Submit for Approval"});
    EXPECT_EQ(moveLabels(*page, rowOf(*page, "REQ-260303-0007")), QStringList({"Mark as Filled", "Cancel"}));

    // Read from the opened menu, where the two checks before it ask HrCardMoves directly, so this
    // one also covers the button and the entries as shown.
    EXPECT_EQ(menuLabels(*page, rowOf(*page, "REQ-260303-0009")), QStringList{"Approve"});
    // Approving needs the right: the position's budget owner, signed in.
    db->connection().execute("UPDATE positions SET budget_owner_id = 'e2'");
    // The e-mail is on the owner's record but nobody is signed in yet, so the first Approve is
    // refused and the row stays pending. Setting signedInEmail afterwards is enough for the open
    // page, because its context reads the member anew.
    setEmail("e2", "owner@example.com");
    move(*page, rowOf(*page, "REQ-260303-0009"), "Approve");
    EXPECT_EQ(lastMessage(), "Error: Your sign-in is linked to no employee, so it cannot approve requisitions");
    EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = 'r3'"), "pending_approval");
    signedInEmail = QStringLiteral("owner@example.com");
    move(*page, rowOf(*page, "REQ-260303-0009"), "Approve");
    EXPECT_EQ(lastMessage(), "Requisition approved and opened");
    // Approving does more than change the status: it also stamps the approval and opening dates
    // and records as approver e2, the employee whose e-mail matches the signed-in one.
    const auto approved = *RequisitionService(context()).getRequisitionById("r3");
    EXPECT_EQ(approved.status, "open");
    EXPECT_TRUE(approved.approvedAt && approved.openDate);
    EXPECT_EQ(approved.approvedById.value_or(""), "e2");

    answer = false;
    // Status and change time are joined into one value, so a difference in either shows when it is
    // read again after the "No".
    const QString before = text("SELECT status || updated_at FROM job_requisitions WHERE id = 'r1'");
    ASSERT_TRUE(clickMove(*page, rowOf(*page, "REQ-260303-0007"), "Mark as Filled"));
    EXPECT_EQ(asked.last(), "Mark this requisition as filled?");
    EXPECT_EQ(text("SELECT status || updated_at FROM job_requisitions WHERE id = 'r1'"), before);
    EXPECT_EQ(text("SELECT close_date FROM job_requisitions WHERE id = 'r1'"), "<null>");
}

// Covers the two ways the position list is filled: editing keeps the requisition's own position
// even when it is filled, and locks it, while adding offers the vacant ones.
TEST_F(RecruitingPages, RequisitionDialogKeepsAFilledPositionAndStoresEdits)
{
    seed();
    addPosition("p2", "OPS-2");
    // p1 is taken out of the vacant positions while r1 still refers to it. A list built from
    // vacant positions alone would leave the edit dialog with no entry for its own requisition.
    db->connection().execute("UPDATE positions SET status = 'filled' WHERE id = 'p1'");
    db->connection().execute("UPDATE positions SET status = 'vacant' WHERE id = 'p2'");
    JobRequisitionDialog dialog(context(), *RequisitionService(context()).getRequisitionById("r1"));
    test::grabToPng(&dialog, "hr_job_requisition_dialog_edit");
    EXPECT_EQ(dialog.positionField()->itemText(0), "DEV-1");
    EXPECT_FALSE(dialog.positionField()->isEnabled());
    EXPECT_EQ(dialog.positionField()->value().value_or(""), "p1");
    // The spaces at both ends are there to be trimmed: "  new notes " is stored as "new notes".
    dialog.notesField()->setPlainText(QStringLiteral("  new notes "));
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(text("SELECT notes FROM job_requisitions WHERE id = 'r1'"), "new notes");

    JobRequisitionDialog create(context(), std::nullopt);
    test::grabToPng(&create, "hr_job_requisition_dialog_add");
    EXPECT_EQ(create.positionField()->count(), 1);  // vacant only
}

// Recruiting from an empty start: positions go by their job's name, the
// requisition's Edit moves its status (approval needing the right), and the
// application dialog then lists it, so an application can be filed.
TEST_F(RecruitingPages, APositionsNameLeadsFromRequisitionToApplication)
{
    seed();
    db->connection().execute("INSERT INTO jobs (id, title, updated_at) VALUES ('j1', 'Lead Teacher', ?)", {now});
    // Without a WHERE this reaches p1 alone, since p2 is inserted by the next statement. p1 then
    // has a code and a job, p2 a job and no code, which gives the two title forms "Lead Teacher
    // (DEV-1)" and "Lead Teacher".
    db->connection().execute("UPDATE positions SET job_id = 'j1'");
    db->connection().execute("INSERT INTO positions (id, job_id, updated_at) VALUES ('p2', 'j1', ?)", {now});
    // Cancelling r1 also matters at the end: the application dialog must then list exactly one
    // requisition, the one created and approved here.
    db->connection().execute("UPDATE job_requisitions SET status = 'cancelled'");  // r1: nothing open yet

    auto positions = open(makePositionsPage(context()));
    EXPECT_EQ(titles(*positions), QStringList({"Lead Teacher", "Lead Teacher (DEV-1)"}))
        << "a position without a code goes by its job, not the field's placeholder";

    JobRequisitionDialog create(context(), std::nullopt);
    QStringList offered;
    for (int i = 0; i < create.positionField()->count(); ++i) offered << create.positionField()->itemText(i);
    EXPECT_EQ(offered, QStringList({"Lead Teacher", "Lead Teacher (DEV-1)"}));
    // The service starts a requisition as a draft and gives it a number; the card is then looked
    // up by that number, which is its title.
    const QString id = RequisitionService(context()).createRequisition("p1", "e1", std::nullopt).id;
    auto requisitions = open(makeJobRequisitionsPage(signedInContext()));
    const QString number = *RequisitionService(context()).getRequisitionById(id)->requisitionNumber;
    EXPECT_TRUE(requisitions->listModel()->cardAt(rowOf(*requisitions, number)).subtitle.startsWith("Lead Teacher (DEV-1)"));

    // Builds a new dialog from the row as stored now, because the statuses it offers depend on the
    // current one. Returns whether the form was accepted and the last message it showed, empty
    // when it showed none. The spy is attached before submit so that it catches the refusal.
    auto editTo = [&](const QString& status) {
        JobRequisitionDialog edit(signedInContext(), *RequisitionService(context()).getRequisitionById(id));
        QSignalSpy shown(&edit, &HrFormDialog::messageShown);
        edit.statusField()->select(status);
        edit.submit();
        return std::make_pair(edit.result() == QDialog::Accepted, shown.isEmpty() ? QString() : shown.last().at(0).toString());
    };
    {
        JobRequisitionDialog edit(context(), *RequisitionService(context()).getRequisitionById(id));
        QStringList moves;
        for (int i = 0; i < edit.statusField()->count(); ++i) moves << edit.statusField()->itemText(i);
        // A draft offers itself and the next step, not "Open". The way to open therefore takes two
        // edits, draft to pending_approval and pending_approval to open.
        EXPECT_EQ(moves, QStringList({"Draft", "Pending Approval"}));
    }
    EXPECT_TRUE(editTo("pending_approval").first);
    // At this point the positions have no budget owner and nobody is signed in, so the form stays
    // unaccepted, explains itself and leaves the row pending.
    const auto refused = editTo("open");
    EXPECT_FALSE(refused.first);
    EXPECT_TRUE(refused.second.contains("Nobody may approve this requisition yet")) << refused.second.toStdString();
    EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = ?", {id}), "pending_approval");
    // Approval needs three things to meet: the position names an owner, the owner's record has an
    // e-mail, and that e-mail is the signed-in one. With all three in place the same edit goes
    // through.
    db->connection().execute("UPDATE positions SET budget_owner_id = 'e1'");
    setEmail("e1", "owner@example.com");
    signedInEmail = QStringLiteral("owner@example.com");
    EXPECT_TRUE(editTo("open").first);
    EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = ?", {id}), "open");

    ApplicationDialog apply(context(), std::nullopt);
    ASSERT_EQ(apply.requisitionField()->count(), 1);
    // The entry joins the requisition's number and the position's name with a middle dot, so the
    // name built from job and code carries through to this form.
    EXPECT_EQ(apply.requisitionField()->itemText(0), number + QStringLiteral(" \u00B7 Lead Teacher (DEV-1)"));
    apply.requisitionField()->setCurrentIndex(0);
    apply.candidateField()->select(QStringLiteral("e2"));
    apply.submit();
    EXPECT_EQ(apply.result(), QDialog::Accepted);
    // The form was given no stage, so a new application starts at "applied".
    EXPECT_EQ(text("SELECT stage FROM applications WHERE requisition_id = ?", {id}), "applied");

    // Someone from outside: the dialog says candidates are employee records
    // and its way there closes it for Add Employee; back, the new one is chosen.
    ApplicationDialog outside(context(), std::nullopt);
    auto* note = outside.findChild<QLabel*>(QStringLiteral("candidateNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().contains("add them as an employee first")) << note->text().toStdString();
    outside.findChild<QPushButton*>(QStringLiteral("addCandidateEmployee"))->click();
    // The flag tells the caller why the dialog closed: its result is Rejected, the same as for a
    // plain cancel, and nothing has been stored. The count of one is the application filed above.
    EXPECT_TRUE(outside.addEmployeeFirstRequested());
    EXPECT_EQ(outside.result(), QDialog::Rejected);
    EXPECT_EQ(text("SELECT COUNT(*) FROM applications"), "1") << "nothing filed";
    addEmployee(QStringLiteral("newcomer"), QStringLiteral("Outsider"));
    // A new dialog is needed because the employee was added after the previous one was built. The
    // request flag belongs to a single dialog, so it starts out false here.
    ApplicationDialog back(context(), std::nullopt);
    back.chooseCandidate(QStringLiteral("newcomer"));
    EXPECT_EQ(back.candidateField()->value(), QStringLiteral("newcomer"));
    EXPECT_FALSE(back.addEmployeeFirstRequested());
}

// Moves an application on from its card and then edits it in the dialog, checking that the move
// leaves the notes alone and that the dialog's own changes to them are stored.
TEST_F(RecruitingPages, ApplicationMovesKeepNotesAndEditsStoreThem)
{
    seed();
    setNumber("r1", QStringLiteral("REQ-1"));
    addApplication("a1", "screening");
    addApplication("a2", "hired", "e1");
    auto page = open(makeApplicationsPage(context()));
    grabBoth(page.get(), "hr_applications_page");
    // Cards show the full name: the employee added as "Manager" under id e1 appears as "Fe1
    // Manager", and e2 as "Fe2 Candidate". Titles are looked up in that form throughout.
    const int hired = rowOf(*page, "Fe1 Manager");
    // An application can go to any of the six stages but its own. Even a hired one may move back,
    // so five moves follow "Edit", and "Mark as Hired" is the one left out.
    EXPECT_EQ(moveLabels(*page, hired), QStringList({"Edit", "Move to Applied", "Move to Screening",
                                                    "Move to Interview", "Move to Offer", "Mark as Rejected"}));
    move(*page, rowOf(*page, "Fe2 Candidate"), "Move to Interview");
    EXPECT_EQ(lastMessage(), "Application moved to Interview");
    // addApplication stores "keep me" as the notes. Stage and notes are read as one value, so a
    // move that rewrote the row without its notes would fail here.
    EXPECT_EQ(text("SELECT stage || '/' || notes FROM applications WHERE id = 'a1'"), "interview/keep me");
    // The search also reaches the number of the application's requisition, again ignoring case.
    // Both applications belong to r1, so both remain.
    EXPECT_EQ(titlesUnder(*page, "req-1").size(), 2);
    EXPECT_EQ(titlesUnder(*page, "", QStringLiteral("hired")), QStringList{"Fe1 Manager"});

    // Loaded after the move, so the stage the dialog shows is the new one, interview.
    ApplicationDialog dialog(context(), *ApplicationService(context()).getApplicationById("a1"));
    test::grabToPng(&dialog, "hr_application_dialog_edit");
    EXPECT_FALSE(dialog.candidateField()->isEnabled());
    EXPECT_EQ(dialog.stageField()->value().value_or(""), "interview");
    dialog.notesField()->clear();
    dialog.submit();
    // Cleared notes are stored as text and not as NULL. The query folds both conditions into one
    // number, which is 0 if the notes were NULL.
    EXPECT_EQ(text("SELECT notes IS NOT NULL AND notes = '' FROM applications WHERE id = 'a1'"), "1");
}

// Every stage draws its own glyph of the icon font, none an empty box.
TEST_F(RecruitingPages, EveryStageIconIsAGlyphOfTheIconFont)
{
    // Must succeed before the font below is made: without the family loaded Qt would substitute
    // another font, and inFont would answer for that one.
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    const QFontMetrics icons{QFont(QString::fromLatin1(MaterialIcons::kFamily))};
    seed();
    const char* stages[] = {"applied", "screening", "interview", "offer", "hired", "rejected", "on_hold"};
    // The stage name doubles as the row's id, which keeps the seven ids distinct. "on_hold" is the
    // stage the cards do not know.
    for (const char* stage : stages) addApplication(QString::fromLatin1(stage), QString::fromLatin1(stage));
    auto page = open(makeApplicationsPage(context()));
    ASSERT_EQ(page->listModel()->rowCount(), int(std::size(stages)));
    QSet<char16_t> seen;
    for (int row = 0; row < page->listModel()->rowCount(); ++row) {
        const HrCard& card = page->listModel()->cardAt(row);
        EXPECT_TRUE(icons.inFont(QChar(card.icon))) << card.badge.toStdString() << " " << int(card.icon);
        // The icon code is collected per card. Seven cards should give six codes because "on_hold"
        // borrows the icon of "applied"; two known stages sharing an icon would give five, and an
        // icon of its own for "on_hold" would give seven.
        seen.insert(card.icon);
    }
    EXPECT_EQ(seen.size(), 6) << "six stages, the unknown one as \"applied\"";
}

// The card's menu: "Edit" above a divider, then the moves, the two final
// ones marked by their icons; its "Edit" opens the application's dialog.
TEST_F(RecruitingPages, ApplicationMenuLeadsWithEditAndMarksTheFinalMoves)
{
    seed();
    addApplication("a1", "screening");
    auto page = open(makeApplicationsPage(context()));
    const int row = rowOf(*page, "Fe2 Candidate");
    // The button's rectangle is used for a click in the viewport, so the card is scrolled into
    // view first, as clickMove does.
    page->listView()->scrollTo(page->listModel()->index(row, 0));
    EXPECT_EQ(page->toolTipAt(page->buttonRect(row, HrCardAction::actions).center()), "Actions");
    // Opened by hand because the menu itself is examined here; clickMove would go on to choose an
    // entry.
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, page->buttonRect(row, HrCardAction::actions).center());
    QMenu* menu = HrCardMoves::of(page.get())->openMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    // The five moves are the six stages less screening, where the application stands. A separator
    // counts as an action of the menu, which brings the total to seven.
    ASSERT_EQ(actions.size(), 7);  // Edit, divider, five moves
    EXPECT_EQ(actions[0]->text(), "Edit");
    EXPECT_TRUE(actions[1]->isSeparator());
    const struct {
        const char* label;
        bool icon;
    } cases[] = {{"Move to Applied", false}, {"Move to Interview", false}, {"Move to Offer", false},
                 {"Mark as Hired", true}, {"Mark as Rejected", true}};
    for (const auto& c : cases) {
        QAction* found = nullptr;
        for (QAction* a : actions)
            if (a->text() == c.label) found = a;
        // Stops the case here, since the next check reads the action's icon.
        ASSERT_NE(found, nullptr) << c.label;
        EXPECT_EQ(!found->icon().isNull(), c.icon) << c.label;
    }
    // Closed before clickMove below, which opens the menu again by clicking the same button.
    menu->close();

    // Closes the dialog once it is up (the menu closes first).
    QString opened;
    // The move opens a modal dialog that runs its own event loop, so clickMove does not return
    // until the dialog closes. The timer keeps ticking inside that loop: while the menu is still
    // up no modal dialog is found and the tick does nothing, and once one is there it notes its
    // class and rejects it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->reject();
            closer.stop();
        }
    });
    closer.start(10);
    ASSERT_TRUE(clickMove(*page, row, "Edit"));
    // Ends the polling also when no dialog came up; `opened` is then still empty and the next
    // check fails.
    closer.stop();
    EXPECT_EQ(opened, "orvo::ApplicationDialog");
    EXPECT_EQ(text("SELECT stage FROM applications WHERE id = 'a1'"), "screening");
}

// Follows the interviews tab from cards to forms: the search, the two moves drawn as buttons, the
// defaults of the scheduling dialog with its time picker, and the conditions for completing an
// interview.
TEST_F(RecruitingPages, InterviewCardsDialogAndCompletion)
{
    seed();
    addApplication("a1", "screening");
    addApplication("a2", "applied");
    addApplication("a3", "interview");
    // Scheduling also moves the application on: a1 goes from screening to interview. That is why
    // the dialog further down offers a1 together with a3, and leaves out a2, which is still at
    // applied.
    InterviewService(context()).scheduleInterview("a1", {"onsite", "e1", QStringLiteral("Room 4"), now});
    auto page = open(makeInterviewsPage(context()));
    grabBoth(page.get(), "hr_interviews_page");
    // The search looks at the stored kind, "onsite", and not at the label the card shows for it,
    // so "On-site" finds nothing.
    EXPECT_EQ(titlesUnder(*page, "onsite").size(), 1);
    EXPECT_EQ(titlesUnder(*page, "On-site").size(), 0);
    page->setValues({});
    EXPECT_EQ(moveLabels(*page, 0), QStringList({"Complete", "Cancel"}));
    // They stand on the card as a green and a red button with those tooltips,
    // in reading order from the trailing end, in either direction.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        page->setLayoutDirection(direction);
        // Lets the posted layout and paint work run, so the picture and the rectangles below
        // belong to the new direction.
        QCoreApplication::processEvents();
        const QImage shot = page->listView()->viewport()->grab().toImage();
        const QRect card = page->cardRect(0);
        const struct {
            int index;
            const char* tip;
            QColor ink;
        } buttons[] = {{0, "Complete", TalentCardStyle::green}, {1, "Cancel", TalentCardStyle::red}};
        for (const auto& b : buttons) {
            const QRect r = page->moveButtonRect(0, b.index);
            ASSERT_FALSE(r.isEmpty()) << b.tip;
            EXPECT_EQ(page->toolTipAt(r.center()), b.tip);
            // Trailing means the right half of the card when reading left to right and the left
            // half otherwise, so the test is mirrored with the direction.
            EXPECT_TRUE(direction == Qt::LeftToRight ? r.left() > card.center().x() : r.right() < card.center().x())
                << b.tip << " at the trailing end";
            int inked = 0;
            // Counts the pixels whose contrast to the button's colour is below 1.3, that is, those
            // nearly as light as it. More than 20 are asked for, so a few blended edge pixels do
            // not pass as a drawn button.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    inked += test::contrastRatio(shot.pixel(x, y), b.ink.rgb()) < 1.3 ? 1 : 0;
            EXPECT_GT(inked, 20) << b.tip << " drawn in its colour";
        }
        // Where moves stand as buttons, no "Actions" button may answer at its usual place.
        EXPECT_TRUE(page->toolTipAt(page->buttonRect(0, HrCardAction::actions).center()) != "Actions");
    }
    page->setLayoutDirection(Qt::LeftToRight);

    InterviewDialog dialog(context(), std::nullopt);
    test::grabToPng(&dialog, "hr_interview_dialog_add");
    // The default is ten o'clock on the day after the fixed clock's: it stands on June 15, 2026,
    // so the dialog starts at June 16, 10:00.
    EXPECT_EQ(dialog.combinedDateTime(), sql::DateTime::fromLocal(2026, 6, 16, 10, 0));
    EXPECT_EQ(dialog.findChild<QDateEdit*>("date")->text(), "Jun 16, 2026");
    EXPECT_EQ(dialog.applicationField()->count(), 2);  // a1 (now interview) and a3
    // The time is picked, starting at the chosen one; a dismissed pick keeps it.
    EXPECT_EQ(dialog.timeField()->text(), "10:00 AM");
    EXPECT_TRUE(dialog.timeField()->isReadOnly());
    QList<QTime> starts;
    std::optional<QTime> picked;
    // Takes the place of the time picker. It notes the time it was asked to open at and returns
    // whatever `picked` holds at that moment, so the loop can change the reply without setting it
    // again.
    dialog.setPickTime([&](QWidget*, QTime initial) {
        starts << initial;
        return picked;
    });
    const struct {
        std::optional<QTime> pick;
        QTime start;
        const char* shown;
        // The rows build on each other, so their order counts. 10:00 becomes 14:30, a dismissed
        // picker keeps 14:30, and the third opens at 14:30 and turns 9:05:40 into 9:05: the
        // seconds are dropped.
        int hour, minute;
    } times[] = {{QTime(14, 30), QTime(10, 0), "2:30 PM", 14, 30},
                 {std::nullopt, QTime(14, 30), "2:30 PM", 14, 30},
                 {QTime(9, 5, 40), QTime(14, 30), "9:05 AM", 9, 5}};
    for (const auto& t : times) {
        starts.clear();
        picked = t.pick;
        // The field cannot be typed in, so a click on it is what opens the picker.
        QTest::mouseClick(dialog.timeField(), Qt::LeftButton);
        EXPECT_EQ(starts, QList<QTime>{t.start});
        EXPECT_EQ(dialog.timeField()->text(), t.shown);
        EXPECT_EQ(dialog.combinedDateTime(), sql::DateTime::fromLocal(2026, 6, 16, t.hour, t.minute)) << t.shown;
    }

    CompleteInterviewDialog complete;
    test::grabToPng(&complete, "hr_complete_interview_dialog");
    EXPECT_FALSE(complete.completeButton()->isEnabled());
    // Spaces alone do not count as feedback, so the button stays off. The rating is optional: the
    // button comes on while no rating is set.
    complete.feedbackField()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(complete.completeButton()->isEnabled());
    complete.feedbackField()->setPlainText(QStringLiteral(" good "));
    EXPECT_TRUE(complete.completeButton()->isEnabled());
    EXPECT_FALSE(complete.rating().has_value());
    complete.setRating(4);
    EXPECT_EQ(complete.rating(), 4);
}

// On the day the clocks go forward the hour they skip holds no interview: it
// was stored an hour later than picked, and the card showed 3:30 for 2:30.
TEST_F(RecruitingPages, AnInterviewAtATimeTheClocksSkipIsRefused)
{
    seed();
    addApplication("a1", "screening");
    // The zone belongs to the whole process, so the old value is kept for the guard below. An
    // empty result is put back by removing the variable.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // The C library keeps its own copy of the zone, which is read again from the environment here.
    // The same call is needed after restoring it.
    tzset();
    const auto restore = qScopeGuard([zone] {
        if (zone.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", zone);
        tzset();
    });
    // Built after the zone is set, and after the guard, so the dialog is destroyed before the zone
    // goes back.
    InterviewDialog dialog(context(), std::nullopt);
    dialog.applicationField()->select(QStringLiteral("a1"));
    dialog.interviewerField()->select(QStringLiteral("e1"));
    // The second Sunday of March 2027: in New York the clocks jump from 2:00 to 3:00, so 2:30 does
    // not exist on that day while 3:30 does.
    dialog.dateField()->setDate(QDate(2027, 3, 14));
    QTime picked;
    dialog.setPickTime([&](QWidget*, QTime) { return std::optional<QTime>(picked); });
    picked = QTime(2, 30);
    QTest::mouseClick(dialog.timeField(), Qt::LeftButton);
    dialog.submit();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The error is attached to the time field and nothing is stored. The dialog stays usable, so
    // the next pick is made in the same one.
    EXPECT_EQ(dialog.fieldError("time"), "The clocks skip this time on that day; please pick another");
    EXPECT_EQ(count("interviews"), 0);
    picked = QTime(3, 30);
    QTest::mouseClick(dialog.timeField(), Qt::LeftButton);
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The second pick is stored as the very time chosen, so the refusal of 2:30 does not come with
    // a shift of the times after the jump.
    EXPECT_EQ(InterviewService(context()).getAllInterviews().front().scheduledDate,
              sql::DateTime::fromLocal(2027, 3, 14, 3, 30));
}

// The interview's time picker on an Arabic page shows the clock as typed:
// laid out right to left it drew ten o'clock as "00:10".
TEST_F(RecruitingPages, TheTimePickerReadsTheClockAsTypedInArabic)
{
    seed();
    // Language and direction are both set before the dialog is built, and the guard puts both
    // back, as they would otherwise carry over into later cases.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const auto restore = qScopeGuard([] {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    });
    InterviewDialog dialog(context(), std::nullopt);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Where the selected hours and the rest of the clock's ink end, from the left.
    int hoursEnd = -1, inkEnd = -1;
    // Queued before the click because the click does not return while the picker is open. The
    // timer fires inside the picker's own event loop, takes its picture and closes it.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* edit = picker ? picker->findChild<QTimeEdit*>() : nullptr;
        auto* line = edit ? edit->findChild<QLineEdit*>() : nullptr;
        if (line) {
            const QImage shot = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QColor selected = line->palette().color(QPalette::Highlight);
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor p = shot.pixelColor(x, y);
                    // A pixel belongs to the selection when its red, green and blue are each
                    // within 40 of the highlight colour. Any other dark pixel, with a lightness
                    // under 100, counts as ink. For both the rightmost column is kept.
                    const bool inSelection = std::abs(p.red() - selected.red()) < 40 &&
                                             std::abs(p.green() - selected.green()) < 40 &&
                                             std::abs(p.blue() - selected.blue()) < 40;
                    if (inSelection) hoursEnd = std::max(hoursEnd, x);
                    else if (p.lightness() < 100) inkEnd = std::max(inkEnd, x);
                }
        }
        // Outside the check for the line edit, so the picker is closed even if its editor was not
        // found. Left open, it would keep the click below from returning.
        if (picker) picker->reject();
    });
    QTest::mouseClick(dialog.timeField(), Qt::LeftButton);
    // Still -1 when the picker did not open or showed no selection, and comparing the two
    // positions would then say nothing.
    ASSERT_GE(hoursEnd, 0) << "the picker opened with its hours selected";
    // With "10:00" the selected 10 ends left of the last zero. Drawn as "00:10" the selection
    // would reach the right end instead.
    EXPECT_LT(hoursEnd, inkEnd) << "the hours stand first, the minutes after them";
}

// Typed keys land in the feedback the dialog asks for, and Cancel is a plain
// word before the filled Complete: the keys landed on a filled Cancel, so
// typing did nothing and Return threw the dialog away.
TEST_F(RecruitingPages, CompletingAnInterviewTakesTheKeysInItsFeedback)
{
    CompleteInterviewDialog complete;
    complete.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&complete));
    // Focus is settled once the window is up, hence the wait before it. The keys below go to
    // whichever widget has the focus, not to the feedback field by name, so a wrong focus shows up
    // as missing text.
    ASSERT_EQ(QApplication::focusWidget(), complete.feedbackField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Strong answers"));
    EXPECT_EQ(complete.feedback(), "Strong answers");
    auto* cancel = complete.findChild<QPushButton*>("completeCancel");
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->property("variant").toString(), "text");
    EXPECT_TRUE(complete.completeButton()->isDefault());
    EXPECT_LT(cancel->x(), complete.completeButton()->x()) << "Cancel first, as on the other people forms";
    // Escape closes the dialog as rejected even though feedback has been typed.
    QTest::keyClick(&complete, Qt::Key_Escape);
    EXPECT_EQ(complete.result(), QDialog::Rejected);
}

// The runs of rows holding ink in a card's text column (past the leading
// circle, short of the card's middle), top to bottom, in `direction`.
QList<QPair<int, int>> textBands(HrRecordPage& page, int row, Qt::LayoutDirection direction, QImage* shown = nullptr)
{
    // The page keeps this direction after the call, so callers that go on using it set it back.
    page.setLayoutDirection(direction);
    QCoreApplication::processEvents();
    const QImage shot = page.listView()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown) *shown = shot;
    const QRect card = page.cardRect(row);
    // The text column is cut 80 pixels in from the leading edge, past the circle, and at the
    // card's middle. For right to left the same column is mirrored: from the middle to 80 pixels
    // short of the right edge.
    const int from = direction == Qt::LeftToRight ? card.left() + 80 : card.center().x();
    const int to = direction == Qt::LeftToRight ? card.center().x() : card.right() - 80;
    // The background is sampled in the column's first pixel, 8 rows below the card's top, so that
    // spot has to be free of text.
    const QRgb ground = shot.pixel(from, card.top() + 8);
    QList<QPair<int, int>> bands;
    bool inked = false;
    // Leaves out 8 rows at the top and bottom, which keeps the card's edges from counting as text.
    for (int y = card.top() + 8; y < card.bottom() - 8; ++y) {
        bool ink = false;
        // A row counts as ink as soon as one pixel stands out from the background by a contrast
        // above 2, so faint tints are passed over.
        for (int x = from; x < to && !ink; ++x) ink = test::contrastRatio(shot.pixel(x, y), ground) > 2.0;
        // A band starts where an inked row follows a blank one and grows while the ink goes on.
        // With ink in rows 20 to 30 and 36 to 44 the result is {20, 30} and {36, 44}; lines
        // without a blank row between them would merge into one band.
        if (ink && !inked) bands.append({y, y});
        if (ink) bands.last().second = y;
        inked = ink;
    }
    return bands;
}

// An interview card gives each detail a line of its own (the time; the kind
// and the interviewer; the place), in either direction; the card grows to
// hold them.
TEST_F(RecruitingPages, InterviewCardsShowALinePerDetail)
{
    seed();
    addApplication("a1", "screening");
    InterviewService(context()).scheduleInterview("a1", {"onsite", "e1", QStringLiteral("Room 4"), now});
    auto page = open(makeInterviewsPage(context()));
    page->setValues({});
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        EXPECT_EQ(textBands(*page, 0, direction).size(), 4) << "the title and three detail lines";
        // Three detail lines need at least two line rows more than the plain card height.
        EXPECT_GE(page->cardRect(0).height(), HrRecordDelegate::cardHeight + 2 * HrRecordDelegate::lineRow);
    }
    page->setLayoutDirection(Qt::LeftToRight);
}

// An offer card: the salary and the expiry on lines of their own, a passed
// expiry in red.
TEST_F(RecruitingPages, OfferCardsShowALinePerDetailAndAPassedExpiryInRed)
{
    seed();
    addApplication("a1", "interview");
    // One day before the fixed clock's June 15, so the offer has expired.
    addOffer("a1", 50000, "USD", sql::DateTime::fromLocal(2026, 6, 14));
    auto page = open(makeOffersPage(context()));
    page->setValues({});
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        QImage shot;
        const auto bands = textBands(*page, 0, direction, &shot);
        // Stops here on a wrong count, because the last band is then not the expiry, and with no
        // band at all there would be no last one to read.
        ASSERT_EQ(bands.size(), 3) << "the title, the salary, the expiry";
        const QRect card = page->cardRect(0);
        int red = 0;
        // Looks through the rows of the last band alone, so red elsewhere on the card, such as on
        // a button or badge in other rows, does not count.
        for (int y = bands.last().first; y <= bands.last().second; ++y)
            for (int x = card.left(); x < card.right(); ++x)
                red += test::contrastRatio(shot.pixel(x, y), TalentCardStyle::red.rgb()) < 1.3 ? 1 : 0;
        EXPECT_GT(red, 10) << "the passed expiry in red";
    }
    page->setLayoutDirection(Qt::LeftToRight);
    // On the dark theme's card the red is lightened until it reads.
    const test::KeptTheme kept;
    // Applied before the second page is opened, so that page is built under the dark theme.
    test::applyTheme(AppTheme::darkTheme());
    auto dark = open(makeOffersPage(context()));
    dark->setValues({});
    QImage shot;
    const auto bands = textBands(*dark, 0, Qt::LeftToRight, &shot);
    ASSERT_EQ(bands.size(), 3);
    const QRect card = dark->cardRect(0);
    // A box round the expiry line: from 60 pixels inside the card to its middle, with two rows to
    // spare above and below. For a band from 40 to 50 it starts at 38 and is 15 rows high, ending
    // at 52.
    const QRect expiry(card.left() + 60, bands.last().first - 2, card.width() / 2 - 60, bands.last().second - bands.last().first + 5);
    // 4.5 to 1 is the contrast WCAG asks of normal-sized text at level AA.
    EXPECT_GE(test::textContrast(shot, expiry), 4.5);
}

// Cancelling asks first; a "No" leaves the interview, a "Yes, Cancel"
// cancels it and the page reloads without a snackbar.
TEST_F(RecruitingPages, CancellingAnInterviewAsksAndReportsNothingMore)
{
    seed();
    addApplication("a1", "screening");
    const QString id = InterviewService(context()).scheduleInterview("a1", {"video", "e1", std::nullopt, now}).id;
    auto page = open(makeInterviewsPage(context()));
    const struct {
        bool yes;
        const char* status;
    } cases[] = {{false, "scheduled"}, {true, "cancelled"}};
    for (const auto& c : cases) {
        answer = c.yes;
        // Both logs are emptied per pass, so the question and the absence of messages are judged
        // for this click alone.
        asked.clear();
        messages->clear();
        move(*page, 0, "Cancel");
        EXPECT_EQ(asked, QStringList{"Are you sure you want to cancel this interview?"});
        EXPECT_EQ(text("SELECT status FROM interviews WHERE id = ?", {id}), c.status);
        EXPECT_TRUE(messages->isEmpty()) << lastMessage().toStdString();
    }
    // A cancelled interview offers no further moves.
    EXPECT_TRUE(moveLabels(*page, 0).isEmpty());
}

// Covers how an offer card words money, employment type and expiry, and what happens when the data
// behind a card has changed since the page loaded: first the offer's application is deleted, then
// the offer itself.
TEST_F(RecruitingPages, OfferCardsMoneyExpiryAndAcceptance)
{
    seed();
    addApplication("a1", "interview");
    addApplication("a2", "interview", "e1");
    // Expiry goes by the day: June 15 is the fixed clock's own day and still reads "Expires",
    // while June 14 on the next offer reads "Expired". The currencies differ as well, since the
    // dollar amount leads with its sign and the euro amount ends with its code.
    addOffer("a1", 50000, "EUR", sql::DateTime::fromLocal(2026, 6, 15));
    now = sql::DateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + 1000);
    const QString orphan = addOffer("a2", 50000, "USD", sql::DateTime::fromLocal(2026, 6, 14), "contract");
    auto page = open(makeOffersPage(context()));
    grabBoth(page.get(), "hr_offers_page");
    const auto& eur = page->listModel()->cardAt(rowOf(*page, "Fe2 Candidate"));
    EXPECT_TRUE(eur.subtitle.startsWith("50,000.00 EUR • Full-time")) << eur.subtitle.toStdString();
    EXPECT_TRUE(eur.subtitle.contains("Expires: Jun 15, 2026"));
    const auto& usd = page->listModel()->cardAt(rowOf(*page, "Fe1 Manager"));
    EXPECT_TRUE(usd.subtitle.startsWith("$50,000.00 • Contract")) << usd.subtitle.toStdString();
    EXPECT_TRUE(usd.subtitle.contains("Expired: Jun 14, 2026"));
    // As with interviews, the search sees the stored type and not its label: "full" finds
    // full_time, while "Full-time" with its hyphen finds nothing.
    EXPECT_EQ(titlesUnder(*page, "full"), QStringList{"Fe2 Candidate"});
    EXPECT_TRUE(titlesUnder(*page, "Full-time").isEmpty());
    page->setValues({});

    // Deleted in the file while the page still shows the old card, so "Accept" is still there to
    // click and the service has to refuse it. The offer stays pending.
    db->connection().execute("UPDATE applications SET deleted_at = updated_at WHERE id = 'a2'");
    move(*page, rowOf(*page, "Fe1 Manager"), "Accept");
    EXPECT_EQ(lastMessage(), "Error: The offer's application no longer exists");
    EXPECT_EQ(text("SELECT status FROM offers WHERE id = ?", {orphan}), "pending");
    // The refusal reloads the page: the offer of a deleted application has no candidate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles(*page).contains("Unknown Candidate"); }));

    // Also renames the row, so the id the card holds matches nothing at all. Withdrawing then
    // reports that the record is gone, which differs from the refusal above, where the offer was
    // still found.
    db->connection().execute("UPDATE offers SET deleted_at = updated_at, id = 'moved' WHERE id = ?", {orphan});
    move(*page, rowOf(*page, "Unknown Candidate"), "Withdraw");
    EXPECT_EQ(lastMessage(), HrCardMoves::goneMessage);

    ExtendOfferDialog extend(std::nullopt, QDate(2026, 6, 15));
    test::grabToPng(&extend, "hr_extend_offer_dialog");
    EXPECT_EQ(extend.expiry(), std::nullopt);
}

// Extending shows the current expiry in a read-only box until a day is
// picked from a calendar (from today, opening two weeks ahead); without a
// pick the current expiry stays, none included. Cancel is a text button.
TEST_F(RecruitingPages, ExtendingPicksTheNewExpiryFromACalendar)
{
    // The dialog is handed its "today", so these cases do not depend on any clock.
    const QDate today(2026, 6, 15);
    const struct {
        const char* what;
        std::optional<sql::DateTime> current;
        std::optional<QDate> pick;  // none: the calendar is dismissed
        QString shown;
        std::optional<sql::DateTime> expiry;
    } cases[] = {
        {"no pick keeps the expiry", sql::DateTime::fromLocal(2026, 6, 20), std::nullopt, "2026-06-20",
         sql::DateTime::fromLocal(2026, 6, 20)},
        {"no pick and no expiry", std::nullopt, std::nullopt, "", std::nullopt},
        {"a picked day", sql::DateTime::fromLocal(2026, 6, 20), QDate(2026, 8, 3), "2026-08-03",
         sql::DateTime::fromLocal(2026, 8, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExtendOfferDialog extend(c.current, today);
        QLineEdit* box = extend.dateField();
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(extend.cancelButton()->property("variant").toString(), "text");
        DayPicks picks;
        picks.answer = c.pick;
        extend.dayBox()->setPickDay(picks.picker());
        // The calendar symbol at the box's start is the calendar button.
        QAction* calendar = nullptr;
        // Keeps the first visible action and ignores later ones, since the box can carry more than
        // one.
        for (QAction* action : box->actions())
            if (action->isVisible()) calendar = calendar ? calendar : action;
        ASSERT_TRUE(calendar);
        calendar->trigger();
        ASSERT_EQ(picks.asks.size(), 1);
        // The calendar opens at today plus 14 days, June 29, even where the current expiry is June
        // 20, and takes today as its first day.
        EXPECT_EQ(picks.asks.front(), qMakePair(today.addDays(14), today));
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(extend.expiry(), c.expiry);
    }
}

// Accepting says what changed (the application, not the employee record)
// and what it left (the open requisition, the vacant position), then offers
// to settle both: declined, they stay; taken, the requisition closes as
// filled and the position is filled by the candidate.
TEST_F(RecruitingPages, AcceptingAnOfferSaysWhatItLeftAndOffersToCloseAndFill)
{
    seed();
    db->connection().execute("UPDATE job_requisitions SET requisition_number = 'REQ-260615-0001'");
    // Both applications belong to the same candidate, so their offer cards have the same title and
    // rows must be told apart by something else.
    addApplication("a1", "offer");
    addApplication("a2", "offer");
    addOffer("a1", 50000, "EUR", sql::DateTime::fromLocal(2026, 7, 15));
    const qint64 employees = count("employees");
    auto page = open(makeOffersPage(context()));
    // Yes to the acceptance, then `settle` to the offer that follows it.
    const auto accept = [&](bool settle) {
        asked.clear();
        // Replaces the single yes-or-no reply installed by open(), which could not answer two
        // questions differently. The question is noted before the reply, so a size of one means
        // the acceptance, answered yes, and the next gets `settle`. That is copied because the
        // callback stays on the page after this call returns.
        HrCardMoves::of(page.get())->setAsk([&, settle](QWidget*, const QStringList& question) {
            asked << question.value(1);
            return asked.size() == 1 || settle;
        });
        int row = -1;
        for (int r = 0; r < page->listModel()->rowCount(); ++r)
            if (moveLabels(*page, r).contains("Accept")) row = r;
        // A failed ASSERT leaves the lambda and not the test, so the calls below are wrapped in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_GE(row, 0);
        move(*page, row, "Accept");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    };

    ASSERT_NO_FATAL_FAILURE(accept(false));
    ASSERT_EQ(asked.size(), 2) << asked.join('|').toStdString();
    EXPECT_EQ(asked[1], "Also close requisition REQ-260615-0001 as filled and mark position DEV-1 filled by Fe2 Candidate?");
    EXPECT_EQ(messages->at(messages->size() - 1).at(0).toString(),
              "Offer accepted: Fe2 Candidate's application is now Hired; the employee record stays as it was. Left as "
              "it was: requisition REQ-260615-0001 is still open, position DEV-1 is still vacant.");
    // With the second question declined, the hiring stands while the requisition and the position
    // keep their status. The second half of the case relies on that, as it needs them still open
    // and vacant.
    EXPECT_EQ(text("SELECT stage FROM applications WHERE id = 'a1'"), "hired");
    EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = 'r1'"), "open");
    EXPECT_EQ(text("SELECT status FROM positions WHERE id = 'p1'"), "vacant");
    EXPECT_EQ(count("employees"), employees) << "no employee record is made";

    now = sql::DateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() + 1000);
    addOffer("a2", 52000, "EUR", sql::DateTime::fromLocal(2026, 7, 20));
    // The offer was added through the service, not through the page, so the page learns of it by
    // reloading.
    page->reload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    ASSERT_NO_FATAL_FAILURE(accept(true));
    ASSERT_EQ(asked.size(), 2) << asked.join('|').toStdString();
    EXPECT_EQ(lastMessage(), "The requisition is closed as filled and the position filled");
    EXPECT_EQ(text("SELECT status FROM job_requisitions WHERE id = 'r1'"), "filled");
    EXPECT_EQ(text("SELECT close_date IS NOT NULL FROM job_requisitions WHERE id = 'r1'"), "1");
    // The position gets its new status and its holder in one go: e2 is the candidate of the
    // accepted application.
    EXPECT_EQ(text("SELECT status || ' ' || current_employee_id FROM positions WHERE id = 'p1'"), "filled e2");
    EXPECT_EQ(count("employees"), employees);
}

// The offer's start and expiry are boxes: "Select date" until a day is
// picked from a calendar from today on (opening two weeks ahead for the start,
// one for the expiry, else at the chosen day), shown as "MMM d, yyyy", with a
// clear button; the days are stored as their local midnights, a cleared one as none.
TEST_F(RecruitingPages, OfferDaysArePickedFromACalendarAndCanBeCleared)
{
    seed();
    addApplication("a1", "interview");
    OfferDialog add(context(), std::nullopt);
    const QDate today = now.toQDateTime().date();
    DayPicks picks;
    // References into `picks`, so setting `answer` changes what the picker returns. The name hides
    // the fixture's own yes-or-no `answer` for the rest of this case.
    auto& [asks, answer] = picks;
    add.setPickDay(picks.picker());
    const struct {
        QLineEdit* box;
        QDate opensAt;
    } boxes[] = {{add.startField(), today.addDays(14)}, {add.expiresField(), today.addDays(7)}};
    for (const auto& b : boxes) {
        EXPECT_TRUE(b.box->isReadOnly());
        EXPECT_EQ(b.box->placeholderText(), "Select date");
        const struct {
            std::optional<QDate> pick;  // none: dismissed
            QDate initial;
            QString shown;
        } picks[] = {{std::nullopt, b.opensAt, ""},
                     {QDate(2027, 3, 5), b.opensAt, "Mar 5, 2027"},
                     {std::nullopt, QDate(2027, 3, 5), "Mar 5, 2027"}};
        for (const auto& p : picks) {
            asks.clear();
            answer = p.pick;
            QTest::mouseClick(b.box, Qt::LeftButton);
            ASSERT_EQ(asks.size(), 1);
            EXPECT_EQ(asks[0].first, p.initial);
            EXPECT_EQ(asks[0].second, today);
            EXPECT_EQ(b.box->text(), p.shown);
        }
    }
    // The clear button of the expiry empties it.
    QAction* clear = nullptr;
    for (QAction* action : add.expiresField()->actions())
        if (action->toolTip() == QLatin1String("Clear")) clear = action;
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_EQ(add.expiresField()->text(), "");
    // The clear button shows while there is a day to clear, so it goes away with the day.
    EXPECT_FALSE(clear->isVisible());
    add.applicationField()->select(QStringLiteral("a1"));
    add.submit();
    ASSERT_EQ(add.result(), QDialog::Accepted);
    const auto stored = OfferService(context()).getAllOffers().front();
    // The start was left at the picked day and the expiry was cleared, so one comes back as local
    // midnight and the other as no value.
    EXPECT_EQ(stored.startDate, sql::DateTime::fromLocal(2027, 3, 5));
    EXPECT_FALSE(stored.expiresAt.has_value());
    // Editing shows the stored days.
    OfferDialog edit(context(), stored);
    EXPECT_EQ(edit.startField()->text(), "Mar 5, 2027");
    EXPECT_EQ(edit.expiresField()->text(), "");
}

// The recruiting forms set their pairs side by side, in reading order: the
// interview's date and time, the offer's salary and currency, its start and expiry.
TEST_F(RecruitingPages, PairedFieldsStandSideBySideInReadingOrder)
{
    seed();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // New dialogs for each direction, so the second layout does not inherit anything from the
        // first.
        InterviewDialog interview(context(), std::nullopt);
        OfferDialog offer(context(), std::nullopt);
        const std::vector<std::tuple<const char*, QDialog*, const QWidget*, const QWidget*>> pairs{
            {"date and time", &interview, interview.dateField(), interview.timeField()},
            {"salary and currency", &offer, offer.salaryField(), offer.currencyField()},
            {"start and expiry", &offer, offer.startField(), offer.expiresField()}};
        for (const auto& [what, dialog, first, second] : pairs) {
            dialog->setLayoutDirection(direction);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // Positions are taken relative to the dialog, because the two fields may sit in
            // different containers and their own x and y would not compare.
            const auto at = [dialog](const QWidget* w) { return w->mapTo(dialog, QPoint(0, 0)); };
            EXPECT_EQ(at(first).y(), at(second).y()) << what << " side by side";
            // Compares two truth values: the first field must be to the left exactly when the
            // direction is left to right, and otherwise to the right.
            EXPECT_EQ(at(first).x() < at(second).x(), direction == Qt::LeftToRight) << what << " in reading order";
            EXPECT_GT(first->width(), 120) << what;
        }
    }
}

// Goes from a refused salary to a stored offer, then edits that offer, and last checks how amounts
// are rounded to the places of their currency.
TEST_F(RecruitingPages, OfferDialogRefusesAnUnreadableSalaryAndStoresEdits)
{
    seed();
    addApplication("a1", "interview");
    addApplication("a9", "rejected");
    OfferDialog add(context(), std::nullopt);
    test::grabToPng(&add, "hr_offer_dialog_add");
    // The rejected application is not on offer, so one entry is left, a1.
    EXPECT_EQ(add.applicationField()->count(), 1);
    add.applicationField()->select(QStringLiteral("a1"));
    // A grouping comma is refused, not guessed at, and the error sits on the salary field. The
    // same dialog then takes "50000".
    add.salaryField()->setText(QStringLiteral("50,000"));
    add.submit();
    EXPECT_NE(add.result(), QDialog::Accepted);
    EXPECT_FALSE(add.fieldError("salary").isEmpty());
    EXPECT_EQ(count("offers"), 0);
    add.salaryField()->setText(QStringLiteral("50000"));
    add.currencyField()->select(QStringLiteral("EUR"));
    add.submit();
    EXPECT_EQ(add.result(), QDialog::Accepted);
    // The salary is stored as a floating-point number, which SQLite writes with a decimal when
    // joining it to text, hence "50000.0".
    EXPECT_EQ(text("SELECT salary || ' ' || currency FROM offers"), "50000.0 EUR");

    OfferDialog edit(context(), OfferService(context()).getAllOffers().front());
    EXPECT_FALSE(edit.applicationField()->isEnabled());
    // The box shows the stored amount with two decimals and without grouping, a form the same box
    // can read back.
    EXPECT_EQ(edit.salaryField()->text(), "50000.00");
    edit.salaryField()->setText(QStringLiteral("52000"));
    edit.setPickDay([](QWidget*, QDate, QDate) { return QDate(2026, 7, 1); });
    QTest::mouseClick(edit.expiresField(), Qt::LeftButton);
    edit.submit();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
    const auto stored = OfferService(context()).getAllOffers().front();
    EXPECT_EQ(stored.salary, 52000);
    EXPECT_EQ(stored.expiresAt, sql::DateTime::fromLocal(2026, 7, 1));

    // Stored to the places it is shown in: 50000.125 showed 50,000.13 and the
    // edit box gave it back as 50000.12; an LBP amount has none.
    const struct {
        const char* typed;
        const char* code;
        // Halves are rounded up: 50000.125 and 1500000.5 lie exactly between two values and become
        // 50000.13 and 1500001, the second to whole units. 99.994 is below the half and drops to
        // 99.99.
        double stored;
    } amounts[] = {{"50000.125", "USD", 50000.13}, {"1500000.5", "LBP", 1500001}, {"99.994", "EUR", 99.99}};
    for (const auto& a : amounts) {
        // Reads the offer back for each amount, so a pass edits what the one before it has stored.
        OfferDialog again(context(), OfferService(context()).getAllOffers().front());
        again.salaryField()->setText(QString::fromLatin1(a.typed));
        again.currencyField()->select(QString::fromLatin1(a.code));
        again.submit();
        ASSERT_EQ(again.result(), QDialog::Accepted) << a.typed;
        EXPECT_EQ(OfferService(context()).getAllOffers().front().salary, a.stored) << a.typed;
    }
}

}  // namespace

namespace {

// The recruiting cards in each language: the badge, the dates (Arabic month
// names, Western digits), the move labels and the empty state; in Arabic no
// English word is left but the stored names and codes.
TEST_F(RecruitingPages, TheCardsInEachLanguage)
{
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    seed();
    setNumber("r1", QStringLiteral("REQ-260303-0007"));
    // Set directly because addRequisition leaves the opening date out, and the card needs one to
    // show the "Opened" text.
    db->connection().execute("UPDATE job_requisitions SET open_date = ? WHERE id = 'r1'",
                             {sql::DateTime::fromLocal(2026, 3, 3)});
    addApplication("a1", "interview");
    addOffer("a1", 50000, "EUR", sql::DateTime::fromLocal(2026, 6, 15));
    InterviewService(context()).scheduleInterview("a1", {"onsite", "e1", QStringLiteral("Room 4"),
                                                         sql::DateTime::fromLocal(2026, 6, 18, 14, 30)});
    struct Tab {
        const char* name;
        // Makes the page on demand, because the language has to be active before the page is
        // built.
        std::function<HrRecordPage*()> make;
        QStringList en;  // fragments of the card and its moves in English
        QStringList ar;  // the same in Arabic
    };
    const std::vector<Tab> tabs{
        {"requisitions", [&] { return makeJobRequisitionsPage(signedInContext()); },
         {"Opened: Mar 3, 2026", "Open", "Mark as Filled"},
         {"فُتح: 3 مارس، 2026", "مفتوح", "تعيين كمشغول"}},
        {"applications", [&] { return makeApplicationsPage(context()); },
         {"Interview", "Move to Offer"},
         {"مقابلة", "نقل إلى عرض"}},
        {"interviews", [&] { return makeInterviewsPage(context()); },
         {"Jun 18, 2026 at 2:30 PM", "On-site", "Scheduled", "Complete"},
         {"18 يونيو، 2026 في 14:30", "حضوري", "مجدول", "إكمال"}},
        {"offers", [&] { return makeOffersPage(context()); },
         {"50,000.00 EUR • Full-time", "Expires: Jun 15, 2026", "Pending", "Accept", "Withdraw"},
         // The amount isolated, so it reads as typed: it was drawn "EUR 50,000.00".
         {QStringLiteral(u"\u206650,000.00 EUR\u2069 • دوام كامل"), "ينتهي: 15 يونيو، 2026", "معلق", "قبول", "سحب"}},
    };
    // Stored as typed, or a code: they stay as they are in any language.
    const QStringList stored{"REQ-260303-0007", "DEV-1", "Fe2 Candidate", "Fe1 Manager", "Room 4", "EUR", "keep me"};
    // Matches two or more Latin letters in a row, so a single letter does not count as a leftover
    // word.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    for (const bool arabic : {false, true}) {
        AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        for (const Tab& tab : tabs) {
            SCOPED_TRACE(std::string(tab.name) + (arabic ? " ar" : " en"));
            auto page = open(tab.make());
            ASSERT_GE(page->listModel()->rowCount(), 1);
            QStringList shown;
            for (int row = 0; row < page->listModel()->rowCount(); ++row) {
                const HrCard& card = page->listModel()->cardAt(row);
                // Gathers the card's texts and the labels of its moves, so an untranslated word is
                // noticed wherever it stands.
                shown << card.title << card.subtitle << card.badge << card.chips << moveLabels(*page, row);
            }
            // The bar keeps the parts apart, so a fragment cannot be found across the end of one
            // and the start of the next.
            const QString all = shown.join(QLatin1Char('|'));
            for (const QString& fragment : arabic ? tab.ar : tab.en)
                EXPECT_TRUE(all.contains(fragment)) << fragment.toStdString() << " not in " << all.toStdString();
            // The search for leftover Latin words makes sense for the Arabic pass alone.
            if (!arabic) continue;
            // Takes a copy of the text, since the stored names and codes are cut out of it before
            // the check. "50,000.00 EUR" loses its "EUR" and passes, while a label left in English
            // would remain and fail.
            for (QString text : shown) {
                for (const QString& kept : stored) text.remove(kept);
                EXPECT_FALSE(text.contains(latin)) << text.toStdString();
            }
        }
    }
}

}  // namespace
