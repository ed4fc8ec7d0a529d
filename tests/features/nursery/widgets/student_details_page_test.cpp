// The student details page offscreen on a real business file: tabs and the
// position badge, edit mode and its unsaved-changes test, Save and Exit that
// stops, stepping with changes, Backspace, the status picker and its sheet,
// the customer profile link, View Contact, the photo pick, the notes tab with
// late loads dropped, the notes dialog, and grabs.
#include "base/sqlite/transaction.h"
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/nursery/widgets/student_notes_tab.h"
#include "app/features/nursery/widgets/student_photo.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/plain_tool_tip.h"
#include "tests/support/readability.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"
#include "tests/pages/page_test_theme.h"
#include "tests/features/nursery/school_fixture.h"
#include "tests/features/nursery/typed_markup.h"
#include "tests/support/screenshot.h"
#include "tests/support/stand_in_contact_screens.h"
#include "tests/support/temp_preferences.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace orvo::test {
namespace {

// Runs the details page on the database that SchoolFixture opens and judges it by its named child
// widgets, its own accessors and rows read back from the file. A test usually enrols students,
// calls open(), which builds and shows a page and waits for its loads, and then clicks, types or
// calls the page directly. Questions the page asks go to a shared prompts object: the test sets
// the answers before the action and reads what was asked afterwards. Closing and updating only
// reach the counters here, so the page outlives its own close. The page replaces widgets when it
// rebuilds, so they are looked up again through field() after a change.
class StudentDetailsPageTest : public SchoolFixture {
protected:
    // The base goes first because it prepares the database the tests write to. The prompts are
    // shared between test and page: the test keeps its pointer to set answers and read questions
    // while the page holds another.
    void SetUp() override
    {
        SchoolFixture::SetUp();
        prompts = std::make_shared<ScriptedContactPrompts>();
    }
    // The page was built on a reference to the database, so it is destroyed before the base
    // fixture takes its own state down. In the other order the page's destructor could run against
    // a database that is gone.
    void TearDown() override
    {
        page.reset();
        SchoolFixture::TearDown();
    }
    // The program's language with the direction it reads in.
    static void language(const char* locale)
    {
        // Locale and layout direction are set together, and both belong to the whole process, not
        // to one page. A test that switches to Arabic therefore puts "en" back at its end, or
        // later tests would run mirrored.
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        QApplication::setLayoutDirection(qstrcmp(locale, "ar") == 0 ? Qt::RightToLeft : Qt::LeftToRight);
    }

    // Starts from the ready-made ann() draft and replaces the names, then reads the stored row
    // back, so the result carries its database id and the values as stored. The dereference relies
    // on the insert having succeeded.
    db::Student enrol(const QString& first, const QString& last = QStringLiteral("Smith"))
    {
        NewStudent s = ann();
        s.firstName = first;
        s.lastName = last;
        const qint64 id = StudentProfileService(*db).createStudent(s);
        return *db->students().selectOne(QStringLiteral("WHERE id = ?"), {id});
    }
    // The order matters to the stepping tests: the list runs Ann, Ben, Cal, Dina, Eli, so index 0
    // is Ann and one step on from it is Ben.
    std::vector<db::Student> five()
    {
        std::vector<db::Student> all;
        for (const char* name : {"Ann", "Ben", "Cal", "Dina", "Eli"}) all.push_back(enrol(QString::fromLatin1(name)));
        return all;
    }

    // Replaces any earlier page, so a reference returned by a previous call is dead after the next
    // one. Without a list the page has nothing to step through. The default width of 1200 gives
    // the wide layout with the sidebar; tests pass 700 for the narrow one with the header.
    StudentDetailsPage& open(const db::Student& student, std::optional<std::vector<db::Student>> list = std::nullopt,
                             std::optional<int> index = std::nullopt, int tab = 0, int width = 1200)
    {
        StudentDetailsOptions o{.contactDetails = &test::standInContactDetails};
        o.student = student;
        o.students = std::move(list);
        o.currentIndex = index;
        o.initialTabIndex = tab;
        // Closing only raises a counter and does not destroy the page, so a test can still ask the
        // page about its state after it has asked to be closed.
        o.onClose = [this] { ++closed; };
        o.onStudentUpdated = [this](const db::Student& s) { updated.push_back(s); };
        // The picker is copied into the options here, so a test that wants its own must assign
        // pickParentContact before it calls open().
        o.pickParentContact = pickParentContact;
        // The new page is fully built before the assignment destroys the old one, so for a moment
        // two pages exist on the same database.
        page = std::make_unique<StudentDetailsPage>(*db, std::move(o), prompts);
        page->resize(width, 760);
        page->show();
        settle();
        return *page;
    }
    // Waits for the page's load and for the notes tab's, since either may still be running when
    // the other is done. A timeout is reported as a failure but does not stop the test. The last
    // processEvents() lets work posted by those loads, such as layout, run before anything is
    // measured.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && !page->notes()->isLoading(); }));
        QCoreApplication::processEvents();
    }
    // Returns null when no child has that name and type, which tests use to prove a widget is
    // absent. The type defaults to QLineEdit, so a bare field(name) finds a text field. A pointer
    // obtained before a rebuild must not be used after this call, because the flush really deletes
    // the old widgets.
    template <typename W = QLineEdit>
    W* field(const QString& name) const
    {
        // Rebuilt parts leave the old widgets for the event loop to delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChild<W*>(name);
    }
    // Joins the texts of all labels on the current card with "|", so callers look for a part of
    // the result rather than compare the whole. With no card showing the result is empty, and a
    // check for a message then fails.
    static QString lastMessage()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        if (!card) return {};
        QStringList texts;
        for (auto* l : card->findChildren<QLabel*>()) texts << l->text();
        return texts.join(QLatin1Char('|'));
    }
    // Widgets added to a shown page appear on the next turn of the event loop.
    static void grab(QWidget* widget, const QString& name)
    {
        QCoreApplication::processEvents();
        grabToPng(widget, name);
    }
    // Reads the row from the database instead of asking the page, so a test can tell what was
    // stored from what the page merely shows. The row must exist, as the result is dereferenced
    // unchecked.
    db::Student reread(qint64 id) const { return *db->students().selectOne(QStringLiteral("WHERE id = ?"), {id}); }

    std::shared_ptr<ScriptedContactPrompts> prompts;
    // Empty unless a test assigns it, and read only inside open().
    ParentContactPick pickParentContact;
    std::unique_ptr<StudentDetailsPage> page;
    // Counts close requests over the whole test; open() does not reset it, so expected values
    // include those made on earlier pages.
    int closed = 0;
    // Students handed to the update callback, in the order they came. Its size shows how often a
    // save reported back.
    std::vector<db::Student> updated;
    TempPreferences preferences;
};

TEST_F(StudentDetailsPageTest, FirstTabAndPositionBadge)
{
    const auto all = five();
    struct Case {
        int tab;
        int expected;
    };
    // Tab indexes outside the range are pulled to the nearest end: 7 opens the notes tab and -1
    // the overview. The same pages have no list, so the badge and the next button exist but stay
    // hidden.
    for (const Case c : {Case{7, StudentDetailsPage::notesTab}, Case{-1, StudentDetailsPage::overviewTab}}) {
        open(all[0], std::nullopt, std::nullopt, c.tab);
        EXPECT_EQ(page->tabs()->currentIndex(), c.expected) << c.tab;
        EXPECT_FALSE(field<QLabel>(QStringLiteral("positionBadge"))->isVisible());
        EXPECT_FALSE(field<QToolButton>(QStringLiteral("nextStudent"))->isVisible());
    }
    // A list of one has no neighbour to step to, so the badge stays hidden as if there were no
    // list.
    open(all[0], std::vector<db::Student>{all[0]}, 0);
    EXPECT_FALSE(field<QLabel>(QStringLiteral("positionBadge"))->isVisible());

    // An index of -1 means the student has no place in the list. The badge shows index + 1, hence
    // "0 / 5", there is nothing before it, and next goes to index 0. The page opens on Cal, yet
    // the step lands on Ann: the index decides, not the student shown.
    auto& p = open(all[2], all, -1);
    EXPECT_EQ(field<QLabel>(QStringLiteral("positionBadge"))->text(), QStringLiteral("0 / 5"));
    EXPECT_FALSE(field<QToolButton>(QStringLiteral("previousStudent"))->isEnabled());
    field<QToolButton>(QStringLiteral("nextStudent"))->click();
    settle();
    EXPECT_EQ(p.currentStudent().firstName, QStringLiteral("Ann"));
    EXPECT_EQ(field<QLabel>(QStringLiteral("positionBadge"))->text(), QStringLiteral("1 / 5"));
}

// A sync that numbers the pupil while the page is open: the page shows the
// one id the list shows, not "Not synced".
TEST_F(StudentDetailsPageTest, TheStudentIdGivenBySyncShowsAtOnce)
{
    const auto s = enrol(QStringLiteral("Ann"));
    open(s);
    // Looks for a visible label whose whole text matches. Deferred deletions are run first, so a
    // label from before a rebuild cannot answer for the new one, and isVisibleTo() leaves out
    // labels hidden within the page.
    const auto shows = [this](const QString& text) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLabel* label : page->findChildren<QLabel*>())
            if (label->isVisibleTo(page.get()) && label->text() == text) return true;
        return false;
    };
    ASSERT_TRUE(shows(QStringLiteral("Not synced")));
    {
        // The row changes behind the page's back, in one transaction with the mark that names the
        // students table. The test does not touch the page afterwards, so the new number can only
        // appear if the page notices the change by itself.
        sql::Transaction write(db->connection(), sql::Transaction::Mode::deferred);
        db->connection().execute("UPDATE students SET student_id = '1' WHERE id = ?", {s.id});
        db->connection().markChanged(QStringLiteral("students"));
        write.commit();
    }
    // The page learns of the change while the event loop runs, so the text is polled for up to
    // five seconds instead of being checked once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("1")); }, 5000));
    EXPECT_FALSE(shows(QStringLiteral("Not synced")));
}

// A name holding "&" is drawn as typed on the name buttons, not as a
// keyboard mark under the next letter.
TEST_F(StudentDetailsPageTest, ANameWithAnAmpersandShowsAsTyped)
{
    open(enrol(QStringLiteral("Rose & Lily"), QStringLiteral("Haddad")));
    int shown = 0;
    for (const char* name : {"headerName", "profileName"}) {
        // The page's layout shows the name in one or both of these.
        for (auto* button : page->findChildren<QPushButton*>(QString::fromLatin1(name))) {
            ++shown;
            // Qt takes a single "&" in a button's text as the mark of a shortcut letter, so a
            // literal one has to be stored doubled. The comparison therefore uses the text as
            // shown and not text() itself.
            EXPECT_EQ(shownText(button), QStringLiteral("Rose & Lily Haddad")) << name;
        }
    }
    // Without this floor the test would pass with nothing checked if neither button were found.
    EXPECT_GE(shown, 1);
}

// What was typed with markup in it reads as typed in both layouts, and a
// long name is cut in the wide layout's sidebar rather than pushing its cards
// past the window's edge.
TEST_F(StudentDetailsPageTest, TypedMarkupReadsAsTypedAndALongNameStaysInTheSidebar)
{
    db->connection().execute("INSERT INTO student_groups (name) VALUES ('<b>Bold Class</b>')");
    NewStudent pupil = ann();
    pupil.firstName = QStringLiteral("<b>Alexandra-Elisabeth</b>");
    pupil.lastName = QStringLiteral("<i>Montgomery-Smith</i>");
    // Must be read straight after the group's insert: lastInsertRowId() belongs to the latest
    // insert on the connection, and createStudent() below makes another.
    pupil.classGroupId = db->connection().lastInsertRowId();
    pupil.allergies = QStringLiteral("<u>peanuts</u>");
    const qint64 id = StudentProfileService(*db).createStudent(pupil);
    db->connection().execute("UPDATE students SET student_id = '<s>7</s>' WHERE id = ?", {id});
    // The number was written by SQL after the student was created, so the row is read again;
    // otherwise the page would be opened with a student that has no number.
    const db::Student s = reread(id);
    const QStringList typed{QStringLiteral("<b>Bold Class</b>"), QStringLiteral("<u>peanuts</u>"), QStringLiteral("<s>7</s>")};
    for (const int width : {1200, 700}) {
        SCOPED_TRACE(width);
        open(s, std::nullopt, std::nullopt, StudentDetailsPage::overviewTab, width);
        // Makes sure the typed texts are on the page at all. The next check, that no label reads
        // them as markup, would otherwise pass on a page that shows none of them.
        EXPECT_GE(labelsShowing(page.get(), typed), 2);
        EXPECT_EQ(labelsReadingMarkup(page.get(), typed).join(QLatin1Char('|')).toStdString(), "");
    }

    // Under the program's style, a name just short of the sidebar's width and a longer one.
    KeptTheme kept;
    applyTheme();
    for (const auto& [first, last] : {std::pair{"<b>Sam</b>", "<i>Lee</i>"}, std::pair{"<b>Alexandra-Elisabeth</b>", "<i>Montgomery-Smith</i>"}}) {
        SCOPED_TRACE(first);
        const db::Student named = enrol(QString::fromLatin1(first), QString::fromLatin1(last));
        open(named);
        auto* sidebar = field<QScrollArea>(QStringLiteral("studentSidebar"));
        ASSERT_NE(sidebar, nullptr);
        // If the content's minimum width were larger than the viewport, the scroll area could not
        // shrink it to fit and the cards would run past the visible edge.
        EXPECT_LE(sidebar->widget()->minimumSizeHint().width(), sidebar->viewport()->width());
        auto* name = field<QPushButton>(QStringLiteral("profileName"));
        ASSERT_NE(name, nullptr);
        const QString full = named.firstName + QLatin1Char(' ') + named.lastName;
        // Whether a name fits depends on the font, so both outcomes are accepted: the full text,
        // or a text ending in an ellipsis (U+2026) with the whole name as its tool tip. The tip is
        // compared with plainToolTip() because Qt would otherwise read tags in a tool tip as rich
        // text.
        if (name->text() != full) {
            EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
            EXPECT_EQ(name->toolTip(), plainToolTip(full)) << "the whole name on hover";
        }
        // Ends the page here, while the kept theme is still in scope; left alone it would live on
        // until TearDown(), after that object is gone.
        page.reset();
    }
}

TEST_F(StudentDetailsPageTest, EditingWithoutTypingIsNoChangeAndATrailingSpaceIsStoredTrimmed)
{
    const auto s = enrol(QStringLiteral("Ann"));
    auto& p = open(s);
    // A click on the name is one of the ways into edit mode. Leaving again without typing must
    // count as no change, so the prompts are expected to stay unasked.
    field<QPushButton>(QStringLiteral("profileName"))->click();
    ASSERT_TRUE(p.isEditing());
    EXPECT_FALSE(p.hasUnsavedChanges());
    p.cancelEditing();
    EXPECT_FALSE(p.isEditing());
    EXPECT_TRUE(prompts->asked.isEmpty());

    p.enableEditing();
    // The End key puts the cursor behind the last letter, so the space typed next is a trailing
    // one: "Ann" becomes "Ann ".
    QTest::keyClick(field(QStringLiteral("firstName")), Qt::Key_End);
    QTest::keyClicks(field(QStringLiteral("firstName")), QStringLiteral(" "));
    // The change test compares the text as typed, so "Ann " differs from "Ann" and counts as a
    // change, while saving trims it and the row still reads "Ann". The save goes through and
    // reports to the callback once, though the stored name is the same.
    EXPECT_TRUE(p.hasUnsavedChanges());
    field<QPushButton>(QStringLiteral("saveButton"))->click();
    EXPECT_FALSE(p.isEditing());
    EXPECT_EQ(reread(s.id).firstName, QStringLiteral("Ann"));
    ASSERT_EQ(updated.size(), 1U);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Student updated successfully")));
}

TEST_F(StudentDetailsPageTest, PickupAndEmptiedFieldsAreStoredAsTheyRead)
{
    const auto s = enrol(QStringLiteral("Ann"));
    StudentChanges nuts;
    nuts.allergies = std::optional<QString>(QStringLiteral("Nuts"));
    StudentProfileService(*db).updateStudent(s.id, nuts);
    // Opened with the row read afresh, because `s` was read before the allergy was stored and
    // would show the field empty.
    auto& p = open(reread(s.id));
    EXPECT_EQ(p.values().allergies, QStringLiteral("Nuts"));
    p.enableEditing();
    // Commas and line breaks both separate people, and the blanks around a name are dropped: "Ann,
    // Bob\nCarl" is stored as "Ann|Bob|Carl". After saving, the working values still hold the text
    // as it was typed, not the stored form.
    p.values().pickupAuthorizedPersons = QStringLiteral("Ann, Bob\nCarl");
    p.values().allergies.clear();
    p.values().classGroupId.reset();
    p.saveStudent();
    const auto row = reread(s.id);
    EXPECT_EQ(row.pickupAuthorizedPersons, QStringLiteral("Ann|Bob|Carl"));
    // An emptied field is stored as null and not as an empty string, and a class that was reset
    // likewise.
    EXPECT_EQ(row.allergies, std::nullopt);
    EXPECT_EQ(row.classGroupId, std::nullopt);
    EXPECT_EQ(p.values().pickupAuthorizedPersons, QStringLiteral("Ann, Bob\nCarl"));
    p.enableEditing();
    // Nothing but separators and blanks: no part has any text left after trimming, so there is no
    // one to store and the column becomes null instead of a row of bare "|".
    p.values().pickupAuthorizedPersons = QStringLiteral(",, \n");
    p.saveStudent();
    EXPECT_EQ(reread(s.id).pickupAuthorizedPersons, std::nullopt);
}

TEST_F(StudentDetailsPageTest, SaveAndExitThatStopsKeepsThePage)
{
    const auto s = enrol(QStringLiteral("Ann"));
    auto& p = open(s);
    p.enableEditing();
    // The phone is required, so emptying it makes the save fail its check. The answer is set
    // before the back press because the question is asked and answered inside handleBackPress().
    p.values().parentPhone.clear();
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::save};
    p.handleBackPress();
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("unsaved:Save and Exit")});
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Parent/Guardian phone is required")));
    // A save that is refused also cancels the exit: the page stays open in edit mode with the
    // user's input, and the row keeps its earlier phone. Closing here would lose what was typed.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(p.isEditing());
    EXPECT_EQ(reread(s.id).parentPhone, QStringLiteral("555-0100"));

    // With the phone filled in, the same answer to the same question now saves and closes, so it
    // was the refused save that held the page.
    p.values().parentPhone = QStringLiteral("555-0199");
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::save};
    p.handleBackPress();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reread(s.id).parentPhone, QStringLiteral("555-0199"));
}

TEST_F(StudentDetailsPageTest, NextWithChangesThenDiscardStaysOnTheStudent)
{
    const auto all = five();
    auto& p = open(all[0], all, 0);
    p.enableEditing();
    p.values().nationality = QStringLiteral("Lebanese");
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::discard};
    p.navigateToNext();
    // The question offers "Save" when stepping to another student, where the back press offers
    // "Save and Exit".
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("unsaved:Save")});
    // Discarding drops the changes and ends edit mode but does not take the step. The working
    // nationality is back to empty, and only the second call to navigateToNext(), with nothing
    // left to ask about, moves on to Ben.
    EXPECT_EQ(p.currentStudent().firstName, QStringLiteral("Ann"));
    EXPECT_FALSE(p.isEditing());
    EXPECT_EQ(p.values().nationality, QString());
    p.navigateToNext();
    settle();
    EXPECT_EQ(p.currentStudent().firstName, QStringLiteral("Ben"));
}

TEST_F(StudentDetailsPageTest, BackspaceDeletesInAFieldLeavesInViewModeAndDoesNothingWhileEditing)
{
    const auto s = enrol(QStringLiteral("Ann"));
    StudentNotesService(*db).addNote(s.id, QStringLiteral("Likes drawing"), std::nullopt);
    auto& p = open(s, std::nullopt, std::nullopt, StudentDetailsPage::notesTab);
    // setFocus() takes effect at once only in an active window, so the activation is waited for
    // before any key is sent.
    p.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    QLineEdit* search = p.notes()->searchBox();
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("ab"));
    QTest::keyClick(search, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    // The key removed the "b" and went no further. If the page also took it as a way back, closed
    // would be 1.
    EXPECT_EQ(search->text(), QStringLiteral("a"));
    EXPECT_EQ(closed, 0);

    // With the focus on the page itself and edit mode on, Backspace must not leave, or a key
    // pressed outside a field could throw away the editing.
    p.enableEditing();
    p.setFocus();
    QTest::keyClick(&p, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);

    p.cancelEditing();
    p.setFocus();
    QTest::keyClick(&p, Qt::Key_Backspace);
    // Waited for, so that a close which comes by way of the event loop counts as well.
    EXPECT_TRUE(QTest::qWaitFor([this] { return closed == 1; }));
}

TEST_F(StudentDetailsPageTest, StatusPickedInViewModeEntersEditModeAndIsSaved)
{
    const auto s = enrol(QStringLiteral("Ann"));
    auto& p = open(s);
    // A pick made in view mode switches to edit mode, since the new status is an unsaved change
    // like any other. The badge shows it straight away, in capitals, but the row changes only with
    // saveStudent().
    p.pickStatus(QStringLiteral("graduated"));
    EXPECT_TRUE(p.isEditing());
    EXPECT_TRUE(p.hasUnsavedChanges());
    EXPECT_EQ(field<QPushButton>(QStringLiteral("statusBadge"))->text(), QStringLiteral("GRADUATED ▾"));
    p.saveStudent();
    EXPECT_EQ(reread(s.id).status, QStringLiteral("graduated"));
}

TEST_F(StudentDetailsPageTest, CreateProfileLinksAndUnlinkKeepsTheContact)
{
    const auto s = enrol(QStringLiteral("First"), QStringLiteral("Last"));
    auto& p = open(s);
    field<QPushButton>(QStringLiteral("createProfile"))->click();
    ASSERT_TRUE(p.customerProfile().has_value());
    EXPECT_TRUE(p.completeProfileHintShown());
    // The check circle stands inside the chip, on its tint, before "LINKED".
    auto* chip = field<QFrame>(QStringLiteral("linkedChip"));
    ASSERT_NE(chip, nullptr);
    auto* checkIcon = chip->findChild<QLabel*>(QStringLiteral("linkedChipIcon"));
    auto* chipText = chip->findChild<QLabel*>(QStringLiteral("linkedChipText"));
    ASSERT_TRUE(checkIcon && chipText);
    EXPECT_EQ(chipText->text(), QStringLiteral("LINKED"));
    EXPECT_FALSE(checkIcon->pixmap().isNull());
    // Before the layout has run, a label's left edge is still 0 and comparing positions would mean
    // nothing, so a positive value is taken as the sign that the chip is laid out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chipText->geometry().left() > 0; }, 2000)) << "laid out";
    EXPECT_LT(checkIcon->geometry().right(), chipText->geometry().left());
    const QImage chipLook = chip->grab().toImage();
    // Samples two pixels to the right of the icon at half its height, where the chip's own
    // background shows between icon and text. White or grey has equal green and blue, so a green
    // lead of more than 4 tells a tint from a plain background.
    const QColor behindIcon = chipLook.pixelColor(QPoint(checkIcon->geometry().right() + 2, checkIcon->geometry().center().y()));
    EXPECT_GT(behindIcon.green(), behindIcon.blue() + 4) << behindIcon.name().toStdString() << ": the chip's green tint";
    // The avatar's initial on the positive colour's tint, as the chip.
    auto* face = field<QLabel>(QStringLiteral("profileContactAvatar"));
    ASSERT_NE(face, nullptr);
    const QImage avatar = face->pixmap().toImage();
    // Taken four pixels in from the left at half height, near the avatar's rim and away from the
    // initial in its middle, so it is the wash that is measured and not the letter.
    const QColor ring = avatar.pixelColor(QPoint(4, avatar.height() / 2));
    EXPECT_GT(ring.green(), ring.blue() + 4) << ring.name().toStdString() << ": a green wash";
    EXPECT_EQ(field<QLabel>(QStringLiteral("profileContactName"))->text(), QStringLiteral("First Last"));
    EXPECT_NE(field<QPushButton>(QStringLiteral("completeProfileHint")), nullptr);
    grab(&p, QStringLiteral("student_details_profile_hint"));
    // Kept now because customerProfile() is empty once the link is removed, and the contact still
    // has to be looked up then.
    const QString contactId = p.customerProfile()->id;
    // The hint's own close button hides it and opens nothing.
    auto* close = field<QToolButton>(QStringLiteral("completeProfileHintClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(p.completeProfileHintShown());
    // The close button belongs to the hint, and the hint itself opens the profile when clicked, so
    // this checks that the click did not count for both.
    EXPECT_EQ(p.contactOverlay(), nullptr);
    EXPECT_EQ(field<QPushButton>(QStringLiteral("completeProfileHint")), nullptr);

    // Unlinking asks first. After a yes the student's contact id is null, while the contact's own
    // row must still be in the file; only the link goes.
    prompts->confirmAnswers = {true};
    field<QPushButton>(QStringLiteral("unlinkProfile"))->click();
    EXPECT_FALSE(p.customerProfile().has_value());
    EXPECT_EQ(reread(s.id).contactId, std::nullopt);
    EXPECT_TRUE(db->contacts().selectOne(QStringLiteral("WHERE id = ?"), {contactId}).has_value());
    EXPECT_NE(field<QPushButton>(QStringLiteral("createProfile")), nullptr);

    // A tap on the hint itself hides it and opens the profile.
    field<QPushButton>(QStringLiteral("createProfile"))->click();
    // Creating a profile again brings the hint back, so closing it earlier did not switch it off
    // for good.
    ASSERT_TRUE(p.completeProfileHintShown());
    field<QPushButton>(QStringLiteral("completeProfileHint"))->click();
    EXPECT_FALSE(p.completeProfileHintShown());
    // The overlay is the contact details screen the page is handed, made for
    // the profile's contact and laid over the page; leaving it takes it away.
    auto* overlay = dynamic_cast<StandInContactScreen*>(p.contactOverlay());
    // The cast gives null if there is no overlay or if the page laid some other screen over
    // itself, so this covers both.
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->property("contactId").toString(), p.customerProfile()->id);
    EXPECT_TRUE(overlay->property("isEmbedded").toBool());
    overlay->leave();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.contactOverlay() == nullptr; }));
}

// Under the application's own style sheet (white text on buttons) the value
// buttons (Date of Birth, Class), the status badge and Unlink stay readable:
// each label stands out from its own background.
TEST_F(StudentDetailsPageTest, ValueButtonsReadUnderTheApplicationStyle)
{
    // The style sheet applies to the whole application and is emptied again on the test's last
    // line, so that pages in later tests are not drawn with it.
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    db->connection().execute("INSERT INTO student_groups (name) VALUES ('Sunflowers')");
    const qint64 sunflowers = db->connection().lastInsertRowId();
    NewStudent pupil = ann();
    pupil.classGroupId = sunflowers;
    const qint64 id = StudentProfileService(*db).createStudent(pupil);
    const db::Student s = *db->students().selectOne(QStringLiteral("WHERE id = ?"), {id});
    auto& p = open(s);
    // Waits until the button reads the class name, so that the contrast is measured on that text
    // and not on whatever stood there before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field<QPushButton>(QStringLiteral("classGroupView")) &&
                                             field<QPushButton>(QStringLiteral("classGroupView"))->text() == QStringLiteral("Sunflowers"); }));
    // The unlink button measured below exists only once a profile is linked.
    field<QPushButton>(QStringLiteral("createProfile"))->click();
    // Counts the pixels that stand out from the button's background. The button is drawn on white
    // first, so see-through parts come out white, and the background is read near the left edge at
    // half height. With a background grey of 240, dark text below 170 counts, while white text at
    // 255 differs by only 15 and counts nothing.
    const auto contrasted = [](QWidget* button) {
        QImage image(button->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.drawPixmap(0, 0, button->grab());
        }
        const int background = qGray(image.pixel(4, image.height() / 2));
        int strong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::abs(qGray(image.pixel(x, y)) - background) > 70) ++strong;
        return strong;
    };
    for (const char* name : {"dateOfBirth", "classGroupView", "statusBadge", "unlinkProfile"}) {
        auto* button = field<QPushButton>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_GT(contrasted(button), 15) << name;
    }
    grab(&p, QStringLiteral("student_details_app_style"));
    qApp->setStyleSheet(QString());
}

TEST_F(StudentDetailsPageTest, NotesOfTheStudentLeftNeverLandOnTheNextOne)
{
    const auto all = five();
    StudentNotesService notes(*db);
    // The note has a name and data for its file but no type, so it also shows that an attachment
    // is listed without one.
    notes.addNote(all[0].id, QStringLiteral("Banana for Ann"), std::nullopt,
                  {QStringList{QStringLiteral("a-very-long-report.pdf")}, QList<QByteArray>{QByteArray("%PDF-1.4")}, {}});
    notes.addNote(all[1].id, QStringLiteral("Ben's note"), std::nullopt);
    StudentDetailsOptions o{.contactDetails = &test::standInContactDetails};
    o.student = all[0];
    o.students = all;
    o.currentIndex = 0;
    o.initialTabIndex = StudentDetailsPage::notesTab;
    // Built here and not through open(), because open() waits for the loads, and this test has to
    // step on while the first student's are still outstanding.
    page = std::make_unique<StudentDetailsPage>(*db, std::move(o), prompts);
    page->navigateToNext();  // before the first student's loads have run
    settle();
    ASSERT_EQ(page->notes()->noteCount(), 1);
    // The count alone would not settle it: if Ann's late result had replaced Ben's, there would
    // still be exactly one note, so the text is checked too.
    EXPECT_EQ(page->notes()->notes().front().note, QStringLiteral("Ben's note"));

    // Stepping back loads Ann's note again, which shows that her dropped result was not lost for
    // good.
    page->navigateToPrevious();
    page->resize(1200, 760);
    page->show();
    settle();
    ASSERT_EQ(page->notes()->noteCount(), 1);
    EXPECT_EQ(page->notes()->notes().front().attachmentNames, QStringList{QStringLiteral("a-very-long-report.pdf")});
    page->notes()->setSearchQuery(QStringLiteral("a"));
    grab(page.get(), QStringLiteral("student_details_notes"));
}

// The tab's add button says "Add Note"; a note's many attachments wrap onto
// further rows inside its card instead of running past its edge.
TEST_F(StudentDetailsPageTest, NotesTabNamesItsAddButtonAndWrapsManyAttachments)
{
    const db::Student ann = enrol(QStringLiteral("Ann"));
    QStringList names, types;
    QList<QByteArray> data;
    for (int n = 0; n < 14; ++n) {
        // The three lists run in parallel: entry n of each describes the same file, so all three
        // have to grow together in this loop.
        names << QStringLiteral("report-%1.pdf").arg(n);
        data << QByteArray("%PDF-1.4");
        types << QStringLiteral("application/pdf");
    }
    const NoteAttachmentLists files{names, data, types};
    StudentNotesService(*db).addNote(ann.id, QStringLiteral("Term reports"), QStringLiteral("amal"), files);
    open(ann, std::nullopt, std::nullopt, StudentDetailsPage::notesTab);
    page->resize(1000, 700);
    page->show();
    settle();
    auto* add = page->notes()->findChild<QToolButton*>(QStringLiteral("addNote"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), QStringLiteral("Add Note"));
    auto* card = page->notes()->findChild<QFrame*>(QStringLiteral("noteCard"));
    ASSERT_TRUE(card);
    const auto chips = card->findChildren<QPushButton*>(QStringLiteral("attachmentChip"));
    ASSERT_EQ(chips.size(), 14);
    QSet<int> rows;
    for (const QPushButton* chip : chips) {
        // A chip's geometry is relative to its own parent, which may be a widget inside the card,
        // so its corner is mapped into the card's coordinates before it is compared with the
        // card's rectangle.
        const QRect inCard(chip->mapTo(card, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(card->rect().contains(inCard)) << chip->text().toStdString();
        // Chips on one row share a top edge, so the number of distinct tops is the number of rows.
        // With 14 chips, a single entry would mean that they did not wrap.
        rows.insert(inCard.top());
    }
    EXPECT_GT(rows.size(), 1);
}

// More notes than the tab's height holds: the cards keep their height and
// scroll, rather than being squeezed to nothing and never painted.
TEST_F(StudentDetailsPageTest, ManyNotesScrollAtTheirOwnHeight)
{
    const db::Student ann = enrol(QStringLiteral("Ann"));
    StudentNotesService notes(*db);
    for (int n = 0; n < 30; ++n) notes.addNote(ann.id, QStringLiteral("Day %1: nap and lunch.").arg(n), QStringLiteral("amal"));
    open(ann, std::nullopt, std::nullopt, StudentDetailsPage::notesTab);
    ASSERT_EQ(page->notes()->noteCount(), 30);
    QCoreApplication::processEvents();
    const auto cards = page->notes()->findChildren<QFrame*>(QStringLiteral("noteCard"));
    ASSERT_EQ(cards.size(), 30);
    // Two checks, because a card could meet its own minimum hint even if that hint had collapsed
    // to almost nothing; the fixed floor of 20 pixels rules that out.
    EXPECT_GE(cards.front()->height(), cards.front()->minimumSizeHint().height());
    EXPECT_GT(cards.front()->height(), 20);
    auto* area = page->findChild<QScrollArea*>(QStringLiteral("notesScroll"));
    ASSERT_TRUE(area);
    // A scroll bar's maximum is 0 when the whole content fits, so a positive value means that the
    // cards overflow and can be scrolled to.
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
}

// The dialog the Notes figure opens, and the note cards' actions inside it:
// each change closes it and opens it afresh with the reloaded notes, a
// cancelled edit too; a cancelled delete leaves the same dialog open.
TEST_F(StudentDetailsPageTest, NotesDialogOpensAfreshAfterEachChangeMadeFromIt)
{
    const auto s = enrol(QStringLiteral("Ann"));
    StudentNotesService(*db).addNote(s.id, QStringLiteral("Likes drawing"), QStringLiteral("amal"));
    auto& p = open(s);
    // Asks for the current dialog on every call, since the actions replace it, and runs deferred
    // deletions first so that cards already given up are not counted. With no dialog open the list
    // is empty.
    const auto dialogCards = [&p] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDialog* dialog = p.notes()->notesDialog();
        return dialog ? dialog->findChildren<QFrame*>(QStringLiteral("noteCard")) : QList<QFrame*>{};
    };
    QWidget* figure = field<QWidget>(QStringLiteral("notesCard"));
    ASSERT_NE(figure, nullptr);
    // The figure is looked up as a plain widget, which has no click() of its own, so a real mouse
    // click is sent.
    QTest::mouseClick(figure, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p.notes()->notesDialog() && p.notes()->notesDialog()->isVisible(); }));
    QDialog* first = p.notes()->notesDialog();
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("notesDialogSubtitle"))->text(), QStringLiteral("Ann Smith"));
    EXPECT_EQ(dialogCards().size(), 1);
    grab(first, QStringLiteral("student_notes_dialog"));

    // The answer the prompt will give when a new note is asked for. The click returns only after
    // the note is added and the dialog is open again, so the next lines can look at the result
    // directly.
    prompts->noteAnswer = NoteDraft{QStringLiteral("Naps after lunch"), {}, {}, {}};
    first->findChild<QToolButton*>(QStringLiteral("dialogAddNote"))->click();
    // Fetched again because the add closed the dialog behind `first`; that pointer is not used
    // from here on.
    QDialog* afterAdd = p.notes()->notesDialog();
    ASSERT_NE(afterAdd, nullptr);
    EXPECT_TRUE(afterAdd->isVisible());
    EXPECT_EQ(dialogCards().size(), 2);

    // An empty answer stands for a cancelled editor. The edit is still asked for, and a visible
    // dialog must be there afterwards.
    prompts->noteAnswer.reset();
    dialogCards().front()->findChild<QToolButton*>(QStringLiteral("editNote"))->click();
    EXPECT_EQ(prompts->asked.last(), QStringLiteral("note:Edit Note"));
    ASSERT_NE(p.notes()->notesDialog(), nullptr);
    EXPECT_TRUE(p.notes()->notesDialog()->isVisible());

    // The pointer is remembered to tell a dialog that stayed open from one that was closed and
    // opened again: after a refused delete it must be the very same one, still with two cards.
    QDialog* beforeDelete = p.notes()->notesDialog();
    prompts->confirmAnswers = {false};
    dialogCards().front()->findChild<QToolButton*>(QStringLiteral("deleteNote"))->click();
    EXPECT_EQ(p.notes()->notesDialog(), beforeDelete);
    EXPECT_EQ(dialogCards().size(), 2);
    prompts->confirmAnswers = {true};
    dialogCards().front()->findChild<QToolButton*>(QStringLiteral("deleteNote"))->click();
    // The delete is followed through all three places: the dialog's cards, the tab's own list and
    // the rows in the file.
    EXPECT_EQ(dialogCards().size(), 1);
    EXPECT_EQ(p.notes()->noteCount(), 1);
    EXPECT_EQ(StudentNotesService(*db).getNotesByStudentId(s.id).size(), 1U);

    p.notes()->notesDialog()->findChild<QToolButton*>(QStringLiteral("dialogClose"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&p] { return p.notes()->notesDialog() == nullptr; }));
}

TEST_F(StudentDetailsPageTest, NotesDialogWithoutNotesOffersTheFirstOne)
{
    const auto s = enrol(QStringLiteral("Ann"));
    auto& p = open(s);
    p.showNotesDialog();
    QDialog* dialog = p.notes()->notesDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("notesEmptyText"))->text(), QStringLiteral("No notes yet"));
    // Cancels the note that the button asks for. The dialog must be there again afterwards and
    // still have no notes, so a cancel neither leaves the user without the dialog nor stores an
    // empty note.
    prompts->noteAnswer.reset();
    dialog->findChild<QPushButton*>(QStringLiteral("addFirstNote"))->click();
    EXPECT_EQ(prompts->asked, QStringList{QStringLiteral("note:Add Note")});
    ASSERT_NE(p.notes()->notesDialog(), nullptr);
    EXPECT_TRUE(p.notes()->notesDialog()->isVisible());
    EXPECT_EQ(p.notes()->noteCount(), 0);
}

// The badge opens the sheet in view mode too; a pick enters edit mode, a
// dismissed sheet changes nothing.
TEST_F(StudentDetailsPageTest, StatusSheetTicksTheWorkingStatusAndAPickEntersEditMode)
{
    const auto s = enrol(QStringLiteral("Ann"));
    auto& p = open(s);
    // The sheet is found as the application's active modal window, and null means none is open.
    // The click on the badge returns while the sheet is still up, so the test can go on and use
    // it.
    const auto sheet = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); };
    field<QPushButton>(QStringLiteral("statusBadge"))->click();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), QStringLiteral("studentStatusSheet"));
    for (const char* value : {"active", "inactive", "graduated"}) {
        auto* option = sheet()->findChild<QPushButton*>(QStringLiteral("statusOption_") + QLatin1String(value));
        ASSERT_NE(option, nullptr) << value;
        // The working status is recognised by its bold label. The comparison runs both ways, so
        // "active" must be bold and the two others must not be.
        const bool bold = option->findChild<QLabel*>(QStringLiteral("statusOptionLabel"))->styleSheet().contains(
            QStringLiteral("bold"));
        EXPECT_EQ(bold, QLatin1String(value) == QLatin1String("active")) << value;
    }
    // Its rounded top corners are cut out of the window (black without a
    // compositor otherwise); its body and bottom corners stay.
    const QRegion mask = sheet()->mask();
    const int w = sheet()->width(), h = sheet()->height();
    // Points just inside the two top corners must lie outside the mask, while the middle of the
    // top edge and the bottom left corner lie in it. A window without a mask has an empty region
    // that contains no point, so the last two checks also prove that a mask is set.
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_FALSE(mask.contains(QPoint(w - 2, 1)));
    EXPECT_TRUE(mask.contains(QPoint(w / 2, 2)));
    EXPECT_TRUE(mask.contains(QPoint(1, h - 1)));
    grab(sheet(), QStringLiteral("student_status_sheet"));
    // Rejecting stands for dismissing the sheet: no edit mode, and the working status is
    // untouched.
    sheet()->reject();
    EXPECT_FALSE(p.isEditing());
    EXPECT_EQ(p.values().status, QStringLiteral("active"));

    field<QPushButton>(QStringLiteral("statusBadge"))->click();
    ASSERT_NE(sheet(), nullptr);
    sheet()->findChild<QPushButton*>(QStringLiteral("statusOption_inactive"))->click();
    EXPECT_TRUE(p.isEditing());
    EXPECT_TRUE(p.hasUnsavedChanges());
    EXPECT_EQ(field<QPushButton>(QStringLiteral("statusBadge"))->text(), QStringLiteral("INACTIVE ▾"));
    // The pick counts as an unsaved change, so cancelling asks. Discarding returns the working
    // value to "active", and the row never saw "inactive".
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::discard};
    p.cancelEditing();
    EXPECT_EQ(p.values().status, QStringLiteral("active"));
    EXPECT_EQ(reread(s.id).status, QStringLiteral("active"));
}

// "Primary Parent/Guardian" while editing asks the page's picker (the till's
// customer picker in the program) among the file's contacts, and links the
// one chosen.
TEST_F(StudentDetailsPageTest, TheParentContactIsPickedThroughThePagesPickerAndLinked)
{
    Contact mary;
    mary.name = QStringLiteral("Mary Smith");
    const QString maryId = ContactDataService(*db).addContact(mary);
    AppDatabase* pickedOn = nullptr;
    std::vector<Contact> offered;
    std::optional<Contact> current;
    std::function<void(const Contact&)> choose;
    // Records what the page hands over and returns without choosing, as a picker does while the
    // user is still looking. The test calls the kept `choose` later. It writes to locals of this
    // test through references, so it may run only while the test body does.
    pickParentContact = [&](QWidget*, AppDatabase& file, std::vector<Contact> contacts, std::optional<Contact> selected,
                            std::function<void(const Contact&)> chosen) {
        pickedOn = &file;
        offered = std::move(contacts);
        current = std::move(selected);
        choose = std::move(chosen);
    };
    auto& p = open(enrol(QStringLiteral("Ben")), std::nullopt, std::nullopt, StudentDetailsPage::parentTab);
    ASSERT_NE(field<QPushButton>(QStringLiteral("parentContact")), nullptr);
    // In view mode the first click only switches to editing and asks no picker; the field is then
    // looked up again, and the second click brings the picker up.
    field<QPushButton>(QStringLiteral("parentContact"))->click();  // into editing
    ASSERT_TRUE(p.isEditing());
    field<QPushButton>(QStringLiteral("parentContact"))->click();
    ASSERT_TRUE(choose) << "the page's picker was asked";
    // The picker must be given the very database object the page works on, not another one opened
    // on the same file.
    EXPECT_EQ(pickedOn, &*db);
    EXPECT_FALSE(current) << "no contact linked yet";
    const auto found = std::find_if(offered.begin(), offered.end(), [&](const Contact& c) { return c.id == maryId; });
    ASSERT_NE(found, offered.end()) << "the file's contacts are offered";
    // Calling back with the contact does what a pick does: the working values take its id and the
    // button its name. Nothing is saved here.
    choose(*found);
    EXPECT_EQ(p.values().parentContactId, maryId);
    EXPECT_EQ(field<QPushButton>(QStringLiteral("parentContact"))->text(), QStringLiteral("Mary Smith"));
}

TEST_F(StudentDetailsPageTest, ViewContactShowsTheLinkedContactsFilledDetails)
{
    Contact mary;
    mary.name = QStringLiteral("Mary Smith");
    mary.phoneNumber = QStringLiteral("+961 3123456");
    mary.email = QStringLiteral("mary@example.com");
    const QString maryId = ContactDataService(*db).addContact(mary);
    NewStudent linked = ann();
    linked.parentContactId = maryId;
    const qint64 id = StudentProfileService(*db).createStudent(linked);
    auto& p = open(reread(id));
    auto* view = field<QPushButton>(QStringLiteral("viewLinkedContact"));
    ASSERT_NE(view, nullptr);
    view->click();
    // The dialog is a child of the page and is there as soon as the click returns, so it is open
    // without blocking the test.
    auto* dialog = p.findChild<QDialog*>(QStringLiteral("linkedContactDialog"));
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (auto* l : dialog->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts << l->text();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Mary Smith"));
    EXPECT_TRUE(texts.contains(QStringLiteral("+961 3123456")));
    EXPECT_TRUE(texts.contains(QStringLiteral("mary@example.com")));
    EXPECT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();  // name, phone, e-mail; no address
    grab(dialog, QStringLiteral("student_linked_contact"));
    // Taken without a name, so this is whichever push button comes first among the dialog's
    // children, and clicking it has to close the dialog.
    dialog->findChild<QPushButton*>()->click();
    EXPECT_FALSE(dialog->isVisible());

    open(enrol(QStringLiteral("Ben")));
    // Without a linked contact the button is not merely hidden; it does not exist.
    EXPECT_EQ(field<QPushButton>(QStringLiteral("viewLinkedContact")), nullptr);
}

// A linked primary parent reads as a person: the avatar with the initial
// in info blue, the name on the page's own background (no value box), the
// pencil at the end; while editing, the picker's box again.
TEST_F(StudentDetailsPageTest, TheLinkedParentShowsItsAvatarOnThePlainBackground)
{
    KeptTheme kept;
    for (const NamedLook& look : kLightAndDark) {
        SCOPED_TRACE(look.name);
        applyTheme(look.theme());
        Contact mary;
        mary.name = QStringLiteral("mary Smith");
        NewStudent linked = ann();
        linked.parentContactId = ContactDataService(*db).addContact(mary);
        auto& p = open(reread(StudentProfileService(*db).createStudent(linked)), std::nullopt, std::nullopt,
                       StudentDetailsPage::parentTab);
        // This local name hides the fixture's field() from here to the end of the loop body, which
        // is why the later lookup has to be written with this->.
        auto* field = this->field<QPushButton>(QStringLiteral("parentContact"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("mary Smith"));
        EXPECT_NE(field->findChild<QLabel*>(QStringLiteral("parentContactPencil")), nullptr);
        // The avatar: a wash of the info blue holding a dark "M".
        const QImage avatar = field->icon().pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
        int ink = 0;
        for (int y = 0; y < avatar.height(); ++y)
            for (int x = 0; x < avatar.width(); ++x) {
                const QColor px = avatar.pixelColor(x, y);
                // Adds 1 for a pixel that is nearly opaque and whose blue is more than 40 above
                // its red. (30, 90, 200) at full opacity counts, while a grey such as (90, 90, 90)
                // does not.
                ink += px.alpha() > 200 && px.blue() > px.red() + 40;
            }
        EXPECT_GT(ink, 10) << "the initial in info blue";
        // No box: the field's middle, away from its text, is the page behind it.
        QCoreApplication::processEvents();
        // The whole page is grabbed and not the button alone, because only then does the picture
        // hold both the field and the page around it. One point lies 2 pixels inside the field's
        // top edge and the other 4 pixels above it, so equal colours mean that no box is drawn.
        // Both are scaled because the grab is in device pixels.
        const QImage shot = p.grab().toImage();
        const QPoint inside = field->mapTo(&p, QPoint(field->width() / 2, 2));
        const QPoint outside = field->mapTo(&p, QPoint(field->width() / 2, -4));
        EXPECT_EQ(shot.pixelColor(inside * shot.devicePixelRatio()).rgb(), shot.pixelColor(outside * shot.devicePixelRatio()).rgb());
        field->click();  // into editing
        ASSERT_TRUE(p.isEditing());
        auto* editing = this->field<QPushButton>(QStringLiteral("parentContact"));
        ASSERT_NE(editing, nullptr);
        EXPECT_EQ(editing->findChild<QLabel*>(QStringLiteral("parentContactPencil")), nullptr);
        page.reset();
    }
}

// A read-only value starts where the page reads from and its small icon
// stands at the box's other end: in English the date at the left, the
// pencil at the right (both were at the right); mirrored in Arabic.
TEST_F(StudentDetailsPageTest, AValueStartsWhereThePageReadsFromAndItsIconEndsTheBox)
{
    KeptTheme kept;
    applyTheme();
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        language(locale);
        open(enrol(QStringLiteral("Ann")));
        QCoreApplication::processEvents();
        for (const char* name : {"dateOfBirth", "classGroupView"}) {
            SCOPED_TRACE(name);
            auto* value = field<QPushButton>(QString::fromLatin1(name));
            ASSERT_NE(value, nullptr);
            auto* icon = value->findChild<QLabel*>(QStringLiteral("trailingIcon"));
            ASSERT_NE(icon, nullptr);
            const QImage shot = value->grab().toImage();
            const qreal dpr = shot.devicePixelRatio();
            // The box's own colour, read two pixels in from the left at half height. Text and icon
            // are expected to keep clear of that spot, and the ink found below is whatever differs
            // from it.
            const QColor fill = shot.pixelColor(QPoint(2, value->height() / 2) * dpr);
            // The text's ink, away from the icon.
            const QRect iconAt = icon->geometry().adjusted(-2, -2, 2, 2);
            // Starting values that the first ink pixel replaces: any x is below the width and
            // above -1. If no ink is found, right stays at -1, and the check after the loop
            // reports that instead of comparing meaningless edges.
            int left = value->width(), right = -1;
            for (int x = 0; x < value->width(); ++x)
                for (int y = 0; y < value->height(); ++y)
                    if (!iconAt.contains(x, y) &&
                        std::abs(shot.pixelColor(QPoint(x, y) * dpr).lightness() - fill.lightness()) > 60) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, 0);
            // The limits are 24 pixels for the text and the outer quarter for the icon. In a box
            // 200 wide, English text must begin before x = 24 with the icon's centre beyond 150;
            // in Arabic the text must end after 176 with the icon's centre below 50.
            const bool arabic = QString::fromLatin1(locale) == QLatin1String("ar");
            if (arabic) {
                EXPECT_GT(right, value->width() - 24) << "the text at the right";
                EXPECT_LT(icon->geometry().center().x(), value->width() / 4) << "the icon at the left end";
            } else {
                EXPECT_LT(left, 24) << "the text at the left, from " << left;
                EXPECT_GT(icon->geometry().center().x(), value->width() * 3 / 4) << "the icon at the right end";
            }
            // The span from the first to the last ink column, taken at full height, must not touch
            // the icon, so a long value cannot run underneath it.
            EXPECT_FALSE(icon->geometry().intersects(QRect(left, 0, right - left + 1, value->height()))) << "text and icon apart";
        }
        page.reset();
    }
    language("en");
}

// The sidebar's cards fit its width in both languages, the linked customer
// profile's two buttons included: wider content was cut at the window's edge.
TEST_F(StudentDetailsPageTest, TheSidebarsCardsFitItsWidthInBothLanguages)
{
    KeptTheme kept;
    applyTheme();
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        language(locale);
        auto& p = open(enrol(QStringLiteral("Rami"), QStringLiteral("Haddad")));
        // Linking a profile adds its two buttons to the sidebar, so the width is checked with them
        // in place.
        field<QPushButton>(QStringLiteral("createProfile"))->click();
        ASSERT_TRUE(p.customerProfile().has_value());
        QCoreApplication::processEvents();
        auto* sidebar = field<QScrollArea>(QStringLiteral("studentSidebar"));
        ASSERT_NE(sidebar, nullptr);
        EXPECT_LE(sidebar->widget()->minimumSizeHint().width(), sidebar->viewport()->width());
        for (const char* name : {"viewProfile", "unlinkProfile"}) {
            auto* button = field<QPushButton>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            // The buttons sit inside cards, so their corner is mapped to the viewport, the part of
            // the sidebar that can be seen. The whole rectangle has to lie in it; a button cut at
            // either side fails.
            const QRect inSidebar(button->mapTo(sidebar->viewport(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(sidebar->viewport()->rect().contains(inSidebar)) << name;
        }
        page.reset();
    }
    language("en");
}

// While editing, the date of birth is an editor like the fields beside it:
// outlined on the fields' fill, not the read-only value's tint.
TEST_F(StudentDetailsPageTest, TheDateOfBirthWhileEditingIsAnOutlinedEditor)
{
    KeptTheme kept;
    for (const NamedLook& look : kLightAndDark) {
        SCOPED_TRACE(look.name);
        applyTheme(look.theme());
        auto& p = open(enrol(QStringLiteral("Ann")));
        // Returns two pixels at half height: the outermost one, where an outline would be, and one
        // 6 pixels further in, on the fill. A missing button is reported with EXPECT and an early
        // return, because ASSERT cannot be used in a function that returns a value.
        const auto pixels = [&](const char* name) {
            QCoreApplication::processEvents();
            auto* date = field<QPushButton>(QString::fromLatin1(name));
            EXPECT_NE(date, nullptr);
            if (!date) return std::pair<QColor, QColor>{};
            const QImage shot = date->grab().toImage();
            const qreal dpr = shot.devicePixelRatio();
            return std::pair{shot.pixelColor(QPoint(0, date->height() / 2) * dpr), shot.pixelColor(QPoint(6, date->height() / 2) * dpr)};
        };
        const auto [readEdge, readInside] = pixels("dateOfBirth");
        EXPECT_EQ(readEdge.rgb(), readInside.rgb()) << "read-only: a plain tinted box";
        field<QPushButton>(QStringLiteral("dateOfBirth"))->click();  // into editing
        ASSERT_TRUE(p.isEditing());
        const auto [edge, inside] = pixels("dateOfBirth");
        // Worked out from the current theme's input fill and surface, so one check serves the
        // light and the dark look. The lightness may differ by up to 3, which leaves room for
        // rounding when colours are blended.
        const QColor fill = toneOver(AppTheme::current().components.input.fill, AppTheme::current().scheme.surface);
        EXPECT_LE(std::abs(inside.lightness() - fill.lightness()), 3) << "the fields' fill";
        EXPECT_NE(inside.rgb(), readInside.rgb()) << "not the value's tint";
        EXPECT_NE(edge.rgb(), inside.rgb()) << "an outline";
        page.reset();
    }
}

// The profile card's role badges read upper-cased, the camera badge shows
// only while editing, and the four figures are 180 px cards in reading order
// that wrap onto a new row rather than being squeezed or cut.
TEST_F(StudentDetailsPageTest, ProfileBadgesAndFigureCardsReadAsLaidOut)
{
    Contact mary;
    mary.name = QStringLiteral("Mary Smith");
    NewStudent linked = ann();
    linked.parentContactId = ContactDataService(*db).addContact(mary);
    auto& p = open(reread(StudentProfileService(*db).createStudent(linked)));
    EXPECT_EQ(field<QLabel>(QStringLiteral("studentRoleBadge"))->text(), QStringLiteral("STUDENT"));
    EXPECT_EQ(field<QLabel>(QStringLiteral("contactRoleBadge"))->text(), QStringLiteral("CONTACT"));
    // In view mode the camera badge is absent altogether, and it is looked up again after editing
    // begins.
    EXPECT_EQ(field<QLabel>(QStringLiteral("photoBadge")), nullptr);
    grab(&p, QStringLiteral("student_details_linked"));
    p.enableEditing();
    QCoreApplication::processEvents();
    QLabel* camera = field<QLabel>(QStringLiteral("photoBadge"));
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->isVisible());
    p.cancelEditing();

    const QStringList order = {QStringLiteral("ageCard"), QStringLiteral("enrolledCard"), QStringLiteral("attendanceCard"),
                               QStringLiteral("notesCard")};
    for (const int width : {1200, 640}) {
        SCOPED_TRACE(width);
        open(enrol(QStringLiteral("Ben")), std::nullopt, std::nullopt, StudentDetailsPage::overviewTab, width);
        QCoreApplication::processEvents();
        std::vector<QRect> cards;
        for (const QString& name : order) {
            auto* card = field<QFrame>(name);
            ASSERT_NE(card, nullptr) << name.toStdString();
            ASSERT_TRUE(card->isVisible()) << name.toStdString();
            // Position and size in the coordinates of the cards' parent, so that the four can be
            // compared with one another and with the parent's width.
            cards.push_back(QRect(card->mapTo(card->parentWidget(), QPoint(0, 0)), card->size()));
            EXPECT_EQ(card->width(), 180) << name.toStdString();
            EXPECT_LE(cards.back().right(), card->parentWidget()->width()) << name.toStdString() << " is cut";
        }
        const int room = field<QFrame>(order[0])->parentWidget()->width();
        // Four cards of 180 with three gaps of 12 need 720 + 36 = 756 pixels. The parent must have
        // that much in the 1200 window and less in the 640 one, and the fourth card shares the
        // first one's row exactly when it does.
        const bool oneRow = room >= 4 * 180 + 3 * 12;
        EXPECT_EQ(oneRow, width == 1200) << "room " << room;
        EXPECT_EQ(cards[3].top() == cards[0].top(), oneRow) << "room " << room;
        // Only neighbours on the same row are compared. QRect::right() is the last pixel inside,
        // so a card from 0 to 179 is followed, after a gap of 12, by one that starts at 179 + 1 +
        // 12 = 192.
        for (std::size_t i = 1; i < cards.size(); ++i)
            if (cards[i].top() == cards[i - 1].top()) EXPECT_EQ(cards[i].left(), cards[i - 1].right() + 1 + 12);
    }
}

// A picked photo is taken only in edit mode, stored 400 px wide as JPEG on
// Save; a file that is no image is refused with a message.
TEST_F(StudentDetailsPageTest, PhotoPickTakesImagesOnlyInEditMode)
{
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("ann.png"));
    // Three times as wide as the 400 pixels a photo is stored at, so the width checked at the end
    // shows that it was scaled down.
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    // Text under a .png name, so a check of the file's extension alone would let it through; only
    // reading it shows that it is no image.
    const QString text = files.filePath(QStringLiteral("notes.png"));
    {
        // The inner block closes the file, which writes its buffered text to disk before the page
        // opens it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    const auto s = enrol(QStringLiteral("Ann"));
    auto& p = open(s);
    // A usable picture is ready, so if nothing is picked here it is view mode that stopped it and
    // not the file.
    prompts->imagePath = picture;
    field<QToolButton>(QStringLiteral("profilePhoto"))->click();
    EXPECT_FALSE(p.pickedImage().has_value());

    p.enableEditing();
    prompts->imagePath = text;
    field<QToolButton>(QStringLiteral("profilePhoto"))->click();
    EXPECT_FALSE(p.pickedImage().has_value());
    EXPECT_TRUE(lastMessage().contains(StudentPhoto::notAnImageMessage(true))) << lastMessage().toStdString();

    prompts->imagePath = picture;
    field<QToolButton>(QStringLiteral("profilePhoto"))->click();
    // A picked photo counts as an unsaved change by itself, with no field touched, and reaches the
    // row only through saveStudent().
    ASSERT_TRUE(p.pickedImage().has_value());
    EXPECT_TRUE(p.hasUnsavedChanges());
    p.saveStudent();
    const auto stored = reread(s.id).photo;
    ASSERT_TRUE(stored.has_value());
    // A JPEG stream begins with the bytes FF D8, so this shows that the PNG was converted and not
    // stored as it came.
    EXPECT_TRUE(stored->startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(*stored).width(), StudentPhoto::kWidth);

    // The narrow layout's header photo picks the same way, in edit mode only.
    open(reread(s.id), std::nullopt, std::nullopt, StudentDetailsPage::overviewTab, 700);
    // From here the page is reached through `page`: open() has replaced the one that `p` refers
    // to.
    field<QToolButton>(QStringLiteral("headerPhoto"))->click();
    EXPECT_FALSE(page->pickedImage().has_value());
    page->enableEditing();
    field<QToolButton>(QStringLiteral("headerPhoto"))->click();
    EXPECT_TRUE(page->pickedImage().has_value());
}

// The narrow header names the student's number and class under the name, in
// the page's language.
TEST_F(StudentDetailsPageTest, NarrowHeaderShowsTheStudentNumberAndClass)
{
    db->connection().execute("INSERT INTO student_groups (name) VALUES ('Sunflowers')");
    const qint64 sunflowers = db->connection().lastInsertRowId();
    NewStudent pupil = ann();
    pupil.classGroupId = sunflowers;
    const qint64 id = StudentProfileService(*db).createStudent(pupil);
    db->connection().execute("UPDATE students SET student_id = 'S-7' WHERE id = ?", {id});
    const db::Student s = *db->students().selectOne(QStringLiteral("WHERE id = ?"), {id});
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        // The locale is set before the page is opened, so the page is built in that language from
        // the start.
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        open(s, std::nullopt, std::nullopt, StudentDetailsPage::overviewTab, 700);
        // Gives an empty list while there is no header card, so that the retrying check below can
        // keep asking instead of failing on a null pointer.
        const auto headerTexts = [&] {
            QStringList texts;
            if (QWidget* header = page->findChild<QWidget*>(QStringLiteral("studentHeaderCard")))
                for (const QLabel* l : header->findChildren<QLabel*>()) texts << l->text();
            return texts;
        };
        const QString klass = QString::fromUtf8(std::string_view(locale) == "en" ? "Class: " : "الصف: ");
        // Retried, since the class name may arrive after the header is first drawn. Once it is
        // there, the number is checked a single time.
        ORVO_TRY_VERIFY(headerTexts().contains(klass + QStringLiteral("Sunflowers")));
        // The number in its own direction after the Arabic word ("S-7" read "7-S").
        const QString number = std::string_view(locale) == "en" ? QStringLiteral("ID: S-7")
                                                                : QStringLiteral("الرقم: \u2066S-7\u2069");
        // In Arabic the number stands between U+2066 and U+2069, which isolate it as left-to-right
        // text; without them the right-to-left line around it reorders "S-7".
        EXPECT_TRUE(headerTexts().contains(number)) << headerTexts().join(QLatin1Char('|')).toStdString();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// Mostly takes pictures of the page and its dialogs in several states. The few checks make sure
// that a picture really shows what its name says, such as a right-to-left layout.
TEST_F(StudentDetailsPageTest, Grabs)
{
    const auto s = enrol(QStringLiteral("Ann"));
    auto& p = open(s);
    grab(&p, QStringLiteral("student_details_wide"));
    p.enableEditing();
    grab(&p, QStringLiteral("student_details_editing"));
    p.cancelEditing();
    open(s, std::nullopt, std::nullopt, StudentDetailsPage::parentTab, 700);
    grab(page.get(), QStringLiteral("student_details_narrow"));
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    open(s, std::nullopt, std::nullopt, StudentDetailsPage::overviewTab);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->tabs()->tabText(0), QStringLiteral("نظرة عامة"));
    grab(page.get(), QStringLiteral("student_details_arabic"));
    // The notes dialog and the status sheet, right to left.
    StudentNotesService(*db).addNote(s.id, QStringLiteral("ينام بعد الغداء"), QStringLiteral("أمل"));
    // Opened again after the note was added, so that the notes dialog has a card to show.
    open(s);
    page->showNotesDialog();
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->notes()->notesDialog() && page->notes()->notesDialog()->isVisible(); }));
    EXPECT_EQ(page->notes()->notesDialog()->layoutDirection(), Qt::RightToLeft);
    grab(page->notes()->notesDialog(), QStringLiteral("student_notes_dialog_arabic"));
    // The notes dialog is closed before the badge is clicked, so that the active modal window
    // looked up next is the status sheet.
    page->notes()->notesDialog()->close();
    field<QPushButton>(QStringLiteral("statusBadge"))->click();
    auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    grab(sheet, QStringLiteral("student_status_sheet_arabic"));
    sheet->reject();
    // The locale is shared by the whole process, so it goes back to English for the tests that
    // follow.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo::test
