// The enrolment form opened from the students page on a navigator, as the
// program shows it: Save, the back button, Escape and Alt+Left each leave it
// by popping its route, a second form after a save saves again, and the
// parent typed on the form becomes the pupils' linked contact; the side
// panel's note editor and the full page's notes.
#include "tests/support/stand_in_contact_screens.h"
#include "tests/support/unavailable_chat_road.h"
#include "app/features/documents/documents_registration.h"
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/pages/student_contact_form.h"
#include "app/features/nursery/pages/student_list_model.h"
#include "app/features/nursery/pages/students_page.h"
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"
#include "tests/features/nursery/school_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace orvo::test {
namespace {

// Drives the enrolment form as a route that the students page pushes on a navigator, over the
// fixture's database. SetUp builds the page with a worker opener on the same database path, a
// confirm that agrees and scripted prompts, pushes it and waits for its first load. Tests then
// open a form through the page, fill its fields by object name, and read back the navigator's
// depth, the stored rows and the snack text. Depth 1 is the page alone, depth 2 a form above it.
// The form is looked up afresh from the current page, so a popped one is not held.
class StudentsPageFormRouteTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        navigator = std::make_unique<Navigator>();
        StudentsPageOptions o{.chatRoad = test::UnavailableChatRoad::make(), .contactDetails = &test::standInContactDetails, .makeDocumentDetails = &makeDocumentDetailsPage};
        // The page loads through a connection of its own, so it gets an opener instead of db. The
        // path is copied into the lambda, which therefore does not reach back into the fixture.
        o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        o.confirm = [](QWidget*, const QString&, const QString&, const QString&) { return true; };
        o.users = [] { return QList<QVariantMap>{}; };
        o.prompts = prompts;
        page = new StudentsPage(*db, std::move(o));
        navigator->push(page);
        navigator->resize(1200, 760);
        navigator->show();
        // Loading ends through the event loop, so it has to be spun here. A fatal failure in SetUp
        // makes the framework skip the test body, so no test starts on a half-loaded page.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }));
    }
    void TearDown() override
    {
        // The page was built on *db, so the widgets go first, while the database is still there.
        navigator.reset();
        DataServiceFixture::TearDown();
    }
    // Gives null when the page on top is not the form, so ASSERT_TRUE(form()) checks both that
    // something opened and that it is the form.
    StudentContactForm* form() const { return qobject_cast<StudentContactForm*>(navigator->currentPage()); }
    // The assertion returns from this helper only: a missing field fails the test, but the caller
    // carries on with its next line.
    void type(const QString& name, const QString& text) const
    {
        auto* edit = form()->findChild<QLineEdit*>(name);
        ASSERT_TRUE(edit);
        edit->setText(text);
    }
    // Sets what a save needs to be accepted: four texts by object name and the birth date through
    // the form's setter. With the first name alone the save is refused, which the navigation test
    // relies on.
    void fillRequired(const QString& first) const
    {
        type(QStringLiteral("firstName"), first);
        type(QStringLiteral("lastName"), QStringLiteral("Haddad"));
        type(QStringLiteral("parentName"), QStringLiteral("Rita Haddad"));
        type(QStringLiteral("parentPhone"), QStringLiteral("3123456"));
        form()->setDateOfBirth(QDate(2021, 4, 2));
    }
    void save() const { form()->findChild<QPushButton*>(QStringLiteral("saveButton"))->click(); }
    // No card on show gives a null string, so isEmpty() on the result means that nothing was said.
    static QString snack()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }

    // Shared with the page's options, so a test can change the scripted answer after the page was
    // built.
    std::shared_ptr<ScriptedContactPrompts> prompts = std::make_shared<ScriptedContactPrompts>();
    std::unique_ptr<Navigator> navigator;
    StudentsPage* page = nullptr;
};

// Two enrolments run through the same page, then an edit. The second round shows that popping the
// first form left the page able to open another.
TEST_F(StudentsPageFormRouteTest, SaveLeavesTheFormAndASecondFormSavesAgain)
{
    for (const QString& first : {QStringLiteral("Maya"), QStringLiteral("Omar")}) {
        page->addStudent();
        ASSERT_TRUE(form());
        EXPECT_EQ(navigator->depth(), 2);
        fillRequired(first);
        save();
        // Checked with no wait after the click, so the save has to store the pupil and pop its
        // route within the click itself.
        EXPECT_EQ(navigator->depth(), 1) << first.toStdString();
        EXPECT_EQ(navigator->currentPage(), page);
        EXPECT_EQ(snack(), QStringLiteral("Student added successfully"));
    }
    EXPECT_EQ(db->students().select().size(), 2U);
    // The parent typed on both forms is one contact, linked to both pupils as their primary parent.
    const auto parents = db->contacts().select(QStringLiteral("WHERE name = ? AND deleted_at IS NULL"), {QStringLiteral("Rita Haddad")});
    ASSERT_EQ(parents.size(), 1U);
    for (const auto& pupil : db->students().select()) EXPECT_EQ(pupil.parentContactId, parents.front().id);

    const qint64 id = db->students().select().front().id;
    // The list has to have read both pupils again before one of them is opened for editing.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && page->model().students().size() == 2; }));
    page->editStudent(id);
    ASSERT_TRUE(form());
    type(QStringLiteral("firstName"), QStringLiteral("Mira"));
    save();
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(db->students().findByKey(id)->firstName, QStringLiteral("Mira"));
}

// Asked by the navigation (the form in a split pane about to be replaced),
// the form saves as its Save does and says how it ended: refused, it stays
// with its edits; stored, it leaves.
TEST_F(StudentsPageFormRouteTest, TheNavigationsSaveSaysHowItEnded)
{
    page->addStudent();
    ASSERT_TRUE(form());
    type(QStringLiteral("firstName"), QStringLiteral("Nour"));
    // An optional separates a callback that has not run (no value) from one that answered false.
    std::optional<bool> ended;
    // Called through the base class, the interface that the navigation knows. The answer is
    // checked on the next line, so it has to come before saveChanges returns.
    static_cast<UnsavedChangesPage*>(form())->saveChanges([&](bool saved) { ended = saved; });
    ASSERT_TRUE(ended.has_value());
    EXPECT_FALSE(*ended);
    EXPECT_EQ(navigator->depth(), 2);
    ASSERT_TRUE(form());

    fillRequired(QStringLiteral("Nour"));
    // Emptied so that the first answer cannot pass for the second one.
    ended.reset();
    static_cast<UnsavedChangesPage*>(form())->saveChanges([&](bool saved) { ended = saved; });
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(*ended);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(db->students().select().size(), 1U);
}

// Leaves three untouched forms, one by the back button, one by Escape and one by Alt+Left, and
// checks that nothing was stored.
TEST_F(StudentsPageFormRouteTest, BackEscapeAndAltLeftLeaveAnUnchangedForm)
{
    const std::vector<std::function<void(StudentContactForm*)>> ways = {
        [](StudentContactForm* f) { f->findChild<QToolButton*>(QStringLiteral("backButton"))->click(); },
        [](StudentContactForm* f) { QTest::keyClick(f->findChild<QLineEdit*>(QStringLiteral("firstName")), Qt::Key_Escape); },
        [](StudentContactForm* f) {
            QTest::keyClick(f->findChild<QLineEdit*>(QStringLiteral("lastName")), Qt::Key_Left, Qt::AltModifier);
        },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        // A fresh form for each way, because the one before was popped with its route.
        page->addStudent();
        StudentContactForm* f = form();
        ASSERT_TRUE(f);
        navigator->activateWindow();
        f->findChild<QLineEdit*>(QStringLiteral("firstName"))->setFocus();
        ways[i](f);
        // Polled, not read at once, so a pop that waits for the event loop also passes. The
        // pointer f is not used after this step.
        EXPECT_TRUE(QTest::qWaitFor([this] { return navigator->depth() == 1; })) << "way " << i;
    }
    EXPECT_TRUE(db->students().select().empty());
}

// Enrols through the service and returns the new student's id, under which the notes are looked up
// later.
qint64 enrolMaya(AppDatabase& db)
{
    NewStudent s;
    s.firstName = QStringLiteral("Maya");
    s.lastName = QStringLiteral("Haddad");
    s.dateOfBirth = sql::DateTime::fromLocal(2021, 4, 2);
    s.parentName = QStringLiteral("Rita");
    s.parentPhone = QStringLiteral("+96170123456");
    s.status = QStringLiteral("active");
    return StudentProfileService(db).createStudent(s);
}

// The panel's "Add" opens the note editor on the page itself: a cancelled
// or blank answer adds nothing and says nothing; a note is stored for the
// student, told, and listed in the panel.
TEST_F(StudentsPageFormRouteTest, ThePanelsAddNoteOpensTheEditorAndListsTheNote)
{
    const qint64 maya = enrolMaya(*db);
    page->loadStudents();
    // Waits for the list, the panel's figures and the panel itself, because the next step emits a
    // signal on that panel.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && !page->panelFiguresLoading() && page->sidePanel(); }));
    // The storing case has to stay last: notes pile up over the loop, and the first two cases
    // expect none in the database and no snack.
    const struct {
        std::optional<NoteDraft> answer;
        bool stored;
    } cases[] = {{std::nullopt, false}, {NoteDraft{QString(), {}, {}, {}}, false},
                 {NoteDraft{QStringLiteral("Loves painting"), {QStringLiteral("a.txt")}, {QByteArray("hi")},
                            {QStringLiteral("text/plain")}},
                  true}};
    for (const auto& c : cases) {
        prompts->asked.clear();
        prompts->noteAnswer = c.answer;
        emit page->sidePanel()->addNoteRequested();
        EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("note:Add Note")});
        // The editor must open over the list without the full details page being created.
        EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("studentDetailsPage")));
        const auto notes = StudentNotesService(*db).getNotesByStudentId(maya);
        ASSERT_EQ(notes.size(), c.stored ? 1U : 0U);
        if (!c.stored) {
            EXPECT_TRUE(snack().isEmpty());
            continue;
        }
        EXPECT_EQ(notes.front().note, QStringLiteral("Loves painting"));
        // The names are stored as the text of a JSON array, so one file a.txt reads ["a.txt"].
        EXPECT_EQ(notes.front().attachmentNames.value_or(QString()), QStringLiteral("[\"a.txt\"]"));
        EXPECT_TRUE(QTest::qWaitFor([] { return snack() == QStringLiteral("Note added successfully"); }));
        EXPECT_TRUE(QTest::qWaitFor([this] {
            return page->sidePanel()->shownTexts().join(QLatin1Char(' ')).contains(QStringLiteral("Loves painting"));
        }));
    }
}

// A note added on the full page (opened from the panel's full view on its
// Notes tab) shows in the panel as soon as the full page closes.
TEST_F(StudentsPageFormRouteTest, ANoteAddedOnTheFullPageShowsInThePanelOnReturn)
{
    NewStudent s;
    s.firstName = QStringLiteral("Maya");
    s.lastName = QStringLiteral("Haddad");
    s.dateOfBirth = sql::DateTime::fromLocal(2021, 4, 2);
    s.parentName = QStringLiteral("Rita");
    s.parentPhone = QStringLiteral("+96170123456");
    s.status = QStringLiteral("active");
    const qint64 maya = StudentProfileService(*db).createStudent(s);
    page->loadStudents();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && !page->panelFiguresLoading() && page->sidePanel(); }));
    // Emitting the panel's own signal takes the road of its full view button, with the Notes tab
    // as the one to open on.
    emit page->sidePanel()->fullViewRequested(StudentDetailsPage::notesTab);
    QWidget* details = page->findChild<QWidget*>(QStringLiteral("studentDetailsPage"));
    ASSERT_TRUE(details);
    (void)StudentNotesService(*db).addNote(maya, QStringLiteral("Loves painting"), std::nullopt);
    details->findChild<QToolButton*>(QStringLiteral("backButton"))->click();
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return page->sidePanel()->shownTexts().join(QLatin1Char(' ')).contains(QStringLiteral("Loves painting"));
    }));
}

}  // namespace
}  // namespace orvo::test
