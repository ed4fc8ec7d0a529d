// The enrolment form offscreen on a real business file: a new form's
// choices, the required fields and the date of birth, typed phones, emptied
// phones on an edit, stored phones kept exactly, a picked file that is no
// picture, repeated Saves, and grabs of its tabs.
#include "app/features/nursery/pages/student_contact_form.h"
#include "app/features/nursery/widgets/student_photo.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/country_picker.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"
#include "tests/features/nursery/school_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace orvo::test {
namespace {

// Fixture for driving the real enrolment form from a test. Each test opens a form over the base
// fixture's database, finds its widgets by object name and sends them key presses and clicks, then
// checks the outcome in three places: the widgets, the current notification card and the stored
// student rows. Questions the form would put to the user go to the scripted prompts, and each
// close is recorded in a list. The form must be gone before the base fixture tears down.
class StudentContactFormTest : public SchoolFixture {
protected:
    void SetUp() override
    {
        // The base runs first because the database used by open() and studentCount() comes from
        // it.
        SchoolFixture::SetUp();
        prompts = std::make_shared<ScriptedContactPrompts>();
    }
    void TearDown() override
    {
        // The form was built on a reference to the database. As a plain member it would be
        // destroyed only after TearDown, so it is dropped here, before the base cleans up.
        form.reset();
        SchoolFixture::TearDown();
    }
    // Without a student this opens a blank enrolment; with one it opens an edit of that record.
    // The returned reference lasts only until the next open() or form.reset(), since both destroy
    // the form.
    StudentContactForm& open(std::optional<db::Student> student = std::nullopt)
    {
        form = std::make_unique<StudentContactForm>(*db, std::move(student), prompts);
        // Closing is only recorded and the form is not destroyed, so a test can go on calling it
        // after a save or a back press.
        form->setOnClose([this](bool saved) { closes.push_back(saved); });
        form->resize(1200, 760);
        form->show();
        // Lets the pending show and layout events run before a test reads sizes or visibility.
        QCoreApplication::processEvents();
        return *form;
    }
    // Searches the whole form, including tabs not showing. An unknown name gives null, which the
    // callers here do not check, so names must match the form's object names exactly.
    QLineEdit* edit(const QString& name) const { return form->findChild<QLineEdit*>(name); }
    // Sends key events one character at a time, so the field's own handling of typed input runs as
    // it does for a user. Text goes in at the cursor and replaces nothing unless it is selected.
    void type(const QString& name, const QString& text) const { QTest::keyClicks(edit(name), text); }
    // Fills the four required text fields but leaves out the date of birth, so a test can check
    // that rule by itself. A test that expects the save to succeed must also call
    // setDateOfBirth().
    void fillRequired() const
    {
        type(QStringLiteral("firstName"), QStringLiteral("Maya"));
        type(QStringLiteral("lastName"), QStringLiteral("Haddad"));
        type(QStringLiteral("parentName"), QStringLiteral("Rita Haddad"));
        type(QStringLiteral("parentPhone"), QStringLiteral("3123456"));
    }
    // Joins the text of every label on the card, so a check with contains() need not know which
    // label carries the message. With no card showing it returns an empty string, and the check
    // fails instead of crashing.
    static QString lastMessage()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        if (!card) return {};
        QStringList texts;
        for (auto* l : card->findChildren<QLabel*>()) texts << l->text();
        return texts.join(QLatin1Char('|'));
    }
    qint64 studentCount() const { return qint64(db->students().select().size()); }

    // Shared with the form, so a test can script answers after open() and read back what was
    // asked.
    std::shared_ptr<ScriptedContactPrompts> prompts;
    std::unique_ptr<StudentContactForm> form;
    // One entry per close, in order: true after a save, false after leaving without one. Tests
    // compare the whole list so that a second, unwanted close shows up too.
    std::vector<bool> closes;
    TempPreferences preferences;
    // Holds files a test writes; the directory is removed along with the fixture object.
    QTemporaryDir files;
};

TEST_F(StudentContactFormTest, ANewFormStartsOnLebanonActiveAndNoGroup)
{
    auto& f = open();
    EXPECT_EQ(f.tabs()->currentIndex(), StudentContactForm::parentTab);
    for (const char* key : {"parentPhone", "emergencyContactPhone", "doctorPhone"}) {
        // A picker is named after its phone field plus "Country", for example parentPhoneCountry.
        auto* picker = f.findChild<CountryPicker*>(QString::fromLatin1(key) + QStringLiteral("Country"));
        ASSERT_NE(picker, nullptr) << key;
        EXPECT_EQ(picker->isoCode(), QStringLiteral("LB")) << key;
        EXPECT_EQ(picker->dialCode(), QStringLiteral("+961")) << key;
    }
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("status"))->currentText(), QStringLiteral("Active"));
    EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("classGroup"))->currentText(), QStringLiteral("No group"));
    // The preset country, status and group must not count as changes, or leaving an untouched form
    // would ask about saving.
    EXPECT_FALSE(f.hasUnsavedChanges());
    QCoreApplication::processEvents();
    grabToPng(&f, QStringLiteral("student_form_parent"));
    f.tabs()->setCurrentIndex(StudentContactForm::medicalTab);
    QCoreApplication::processEvents();
    grabToPng(&f, QStringLiteral("student_form_medical"));
    f.tabs()->setCurrentIndex(StudentContactForm::emergencyTab);
    QCoreApplication::processEvents();
    grabToPng(&f, QStringLiteral("student_form_emergency"));
}

TEST_F(StudentContactFormTest, RequiredFieldsAndTheDateOfBirthStopTheSave)
{
    auto& f = open();
    f.saveStudentContact();
    EXPECT_EQ(f.fieldError(QStringLiteral("firstName")), QStringLiteral("Please enter first name"));
    EXPECT_EQ(f.fieldError(QStringLiteral("parentPhone")), QStringLiteral("Please enter parent/guardian phone"));
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Please fill in all required fields to save the student.")));
    // The errors from the first save are still set at this point; the second save has to clear
    // them as well as move on to the date.
    fillRequired();
    f.saveStudentContact();
    EXPECT_EQ(f.fieldError(QStringLiteral("firstName")), QString());
    // The date has a message of its own, seen here once the required text fields are filled.
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Please select date of birth")));
    EXPECT_EQ(studentCount(), 0);
    EXPECT_TRUE(closes.empty());
}

// "Show Fields" on the failed save brings the first failed field into view,
// on its own tab, also from another tab and in a window too low to show it.
TEST_F(StudentContactFormTest, ShowFieldsBringsTheFirstFailedFieldIntoView)
{
    auto& f = open();
    f.resize(1200, 230);
    // Everything required before the phone is filled in, which makes the phone the first failed
    // field.
    type(QStringLiteral("firstName"), QStringLiteral("Maya"));
    type(QStringLiteral("lastName"), QStringLiteral("Haddad"));
    type(QStringLiteral("parentName"), QStringLiteral("Rita Haddad"));
    // Starts away from the parent's tab, so the button has to change tab as well as scroll.
    f.tabs()->setCurrentIndex(2);
    f.saveStudentContact();
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    auto* action = card->findChild<QPushButton*>(QStringLiteral("notificationAction"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("Show Fields"));
    QLineEdit* phone = edit(QStringLiteral("parentPhone"));
    // True only when the whole phone field lies inside the visible part of its scroll area. The
    // loop climbs from the field to the widget whose parent is the scroll area, which is the
    // viewport, and the field's rectangle is then compared in the viewport's coordinates.
    const auto inSight = [&] {
        QWidget* viewport = phone->parentWidget();
        while (viewport && !qobject_cast<QScrollArea*>(viewport->parentWidget())) viewport = viewport->parentWidget();
        if (!viewport || !phone->isVisible()) return false;
        const QRect shown(phone->mapTo(viewport, QPoint(0, 0)), phone->size());
        return viewport->rect().contains(shown);
    };
    ASSERT_FALSE(inSight()) << "the phone sits on the Parent/Guardian tab, not shown";
    action->click();
    EXPECT_EQ(f.tabs()->currentIndex(), 0);
    // Polls while events run, because the scrolling need not be finished when click() returns.
    EXPECT_TRUE(QTest::qWaitFor(inSight, 5000));
    QWidget* area = phone->parentWidget();
    while (area && !qobject_cast<QScrollArea*>(area)) area = area->parentWidget();
    ASSERT_TRUE(area);
    // A scroll bar still at 0 would mean the field fitted without scrolling and the low window
    // tested nothing.
    EXPECT_GT(static_cast<QScrollArea*>(area)->verticalScrollBar()->value(), 0) << "the window was too low to show it";
}

TEST_F(StudentContactFormTest, TypedPhonesAreCleanedAndInternationalNumbersMoveCountry)
{
    auto& f = open();
    // The leading +44 moves the picker from LB to GB and leaves the field, so only 7911123456
    // stays as the number.
    type(QStringLiteral("parentPhone"), QStringLiteral("+447911123456"));
    EXPECT_EQ(edit(QStringLiteral("parentPhone"))->text(), QStringLiteral("7911123456"));
    EXPECT_EQ(f.findChild<CountryPicker*>(QStringLiteral("parentPhoneCountry"))->isoCode(), QStringLiteral("GB"));
    EXPECT_EQ(f.phone(QStringLiteral("parentPhone")).composed(), QStringLiteral("+44 7911123456"));
    // A plus after the first digit is no country prefix and is simply dropped: 12+3 becomes 123.
    type(QStringLiteral("doctorPhone"), QStringLiteral("12+3"));
    EXPECT_EQ(edit(QStringLiteral("doctorPhone"))->text(), QStringLiteral("123"));
    EXPECT_TRUE(f.hasUnsavedChanges());
}

TEST_F(StudentContactFormTest, TwoQuickSavesEnrolOneStudent)
{
    auto& f = open();
    fillRequired();
    f.setDateOfBirth(QDate(2021, 3, 7));
    auto* save = f.findChild<QPushButton*>(QStringLiteral("saveButton"));
    save->click();
    save->click();
    // A third save by direct call, which does not depend on the button still being enabled.
    f.saveStudentContact();
    EXPECT_EQ(studentCount(), 1);
    EXPECT_EQ(closes, std::vector<bool>{true});
    const auto row = db->students().select().front();
    // The box shows "Active" while the record stores the lower-case "active".
    EXPECT_EQ(row.status, QStringLiteral("active"));
    // Stored as dial code, space, digits: the default +961 and the typed 3123456.
    EXPECT_EQ(row.parentPhone, QStringLiteral("+961 3123456"));
    // The two optional phones store "nothing" differently: the emergency phone as an empty string,
    // the doctor's as no value at all.
    EXPECT_EQ(row.emergencyContactPhone, QString());
    EXPECT_EQ(row.doctorPhone, std::nullopt);
}

TEST_F(StudentContactFormTest, StoredPhonesLeftAloneAreKeptAndEmptiedOnesCleared)
{
    NewStudent s = ann();
    s.parentPhone = QStringLiteral("03 123 456");  // no "+": must not gain a code
    s.emergencyContactPhone = QStringLiteral("+961 71 000 111");
    s.doctorPhone = QStringLiteral("+96170000222");
    const qint64 id = StudentProfileService(*db).createStudent(s);
    auto& f = open(*db->students().selectOne(QStringLiteral("WHERE id = ?"), {id}));
    // The three stored phones are written in three ways, and loading them must not count as an
    // edit.
    EXPECT_FALSE(f.hasUnsavedChanges());
    edit(QStringLiteral("emergencyContactPhone"))->selectAll();
    // Emptied by key press, as a user would do it, so the form sees an edit and not a programmatic
    // change.
    QTest::keyClick(edit(QStringLiteral("emergencyContactPhone")), Qt::Key_Delete);
    edit(QStringLiteral("doctorPhone"))->selectAll();
    QTest::keyClick(edit(QStringLiteral("doctorPhone")), Qt::Key_Delete);
    f.saveStudentContact();
    ASSERT_EQ(closes, std::vector<bool>{true});
    const auto row = *db->students().selectOne(QStringLiteral("WHERE id = ?"), {id});
    // The untouched phone comes back character for character, spaces included, with no +961 put in
    // front.
    EXPECT_EQ(row.parentPhone, QStringLiteral("03 123 456"));
    EXPECT_EQ(row.emergencyContactPhone, QString());
    EXPECT_EQ(row.doctorPhone, std::nullopt);
    EXPECT_EQ(studentCount(), 1);
}

TEST_F(StudentContactFormTest, AFileThatIsNoPictureIsRefused)
{
    auto& f = open();
    // pickImage() gets this path from the scripted prompts, so no file dialog opens.
    prompts->imagePath = files.filePath(QStringLiteral("report.pdf"));
    QFile pdf(prompts->imagePath);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // Neither the file's name nor its content is that of a picture.
    pdf.write("%PDF-1.4\n%fake\n");
    // Closing flushes the bytes to disk before the form reads the file.
    pdf.close();
    f.pickImage();
    EXPECT_FALSE(f.hasUnsavedChanges());
    EXPECT_TRUE(lastMessage().contains(StudentPhoto::notAnImageMessage(true)));
}

TEST_F(StudentContactFormTest, LeavingWithChangesAsksAndDiscardCloses)
{
    auto& f = open();
    // Nothing has changed yet, so the form closes at once without asking; the list of questions
    // checked at the end confirms it.
    f.handleBackPress();
    EXPECT_EQ(closes, std::vector<bool>{false});
    type(QStringLiteral("firstName"), QStringLiteral("M"));
    // Answers are used in order: the first back press with changes is cancelled, the second
    // discards.
    prompts->unsavedAnswers = {ContactPrompts::Unsaved::cancel, ContactPrompts::Unsaved::discard};
    f.handleBackPress();
    // Still only the close from the first back press, so cancel kept the form open.
    EXPECT_EQ(closes.size(), 1U);
    f.handleBackPress();
    EXPECT_EQ(prompts->asked, (QStringList{QStringLiteral("unsaved:Save & Exit"), QStringLiteral("unsaved:Save & Exit")}));
    EXPECT_EQ(closes, (std::vector<bool>{false, false}));
}

// The date of birth's calendar takes a day from one click on it.
TEST_F(StudentContactFormTest, OneClickOnADayOfTheBirthCalendarTakesIt)
{
    auto& f = open();
    const QDate today = QDate::currentDate();
    const QDate shown = today.addDays(-1095);  // the calendar opens three years back
    // Picks a day other than the one the calendar opens on, so taking the preset date cannot pass
    // for a click. It is the 15th, or the 16th when the calendar opens on a 15th.
    const QDate wanted(shown.year(), shown.month(), shown.day() == 15 ? 16 : 15);
    bool clicked = false;
    // Must be queued before the button is clicked: the click opens a modal dialog and returns only
    // when that closes, so this runs inside the dialog's own event loop. Capturing locals by
    // reference works because they outlive that loop.
    QTimer::singleShot(0, [&] {
        auto* calendar = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->findChild<QCalendarWidget*>()
                                                           : nullptr;
        // The object name Qt gives the day grid inside QCalendarWidget.
        auto* view = calendar ? calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")) : nullptr;
        if (!view) {
            // Closes whatever dialog did open, so the click below returns and the test fails at
            // its assertion instead of hanging.
            if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
            return;
        }
        // The cell showing the wanted day of the shown month (days 15 and 16 show once).
        for (int row = 0; row < view->model()->rowCount() && !clicked; ++row)
            for (int column = 0; column < view->model()->columnCount() && !clicked; ++column) {
                const QModelIndex cell = view->model()->index(row, column);
                if (view->model()->data(cell).toString() != QString::number(wanted.day())) continue;
                // Item views take mouse events on their viewport, and visualRect() is in the
                // viewport's coordinates.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
                clicked = true;
            }
        // Does nothing if the click already closed the dialog; otherwise ends it so the test can
        // go on.
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    });
    form->findChild<QPushButton*>(QStringLiteral("dateOfBirth"))->click();
    ASSERT_TRUE(clicked) << "no calendar cell for " << wanted.day();
    EXPECT_EQ(f.dateOfBirth(), wanted);
}

// A parent contact linked to the pupil fills the parent's name and phone:
// the form saves without either typed again, and the record's phone is the
// contact's number.
TEST_F(StudentContactFormTest, ALinkedParentContactFillsTheParentsNamePhoneAndEmail)
{
    auto& f = open();
    type(QStringLiteral("firstName"), QStringLiteral("Maya"));
    type(QStringLiteral("lastName"), QStringLiteral("Haddad"));
    f.setDateOfBirth(QDate(2021, 3, 7));
    // The saved student refers to the contact by id, so the table gets a row with the same id as
    // the object handed to the form.
    db->connection().exec("INSERT INTO contacts (id, name, phone_number, is_customer, is_vendor, updated_at)"
                          " VALUES ('c-rita', 'Rita Haddad', '+96170111222', 1, 0, 1)");
    Contact rita;
    rita.id = QStringLiteral("c-rita");
    rita.name = QStringLiteral("Rita Haddad");
    rita.phoneNumber = QStringLiteral("+96170111222");
    // The spaces around the address are there on purpose; the field and the record must both hold
    // it trimmed.
    rita.email = QStringLiteral(" rita@example.com ");
    f.setParentContact(rita);
    EXPECT_EQ(edit(QStringLiteral("parentName"))->text(), QStringLiteral("Rita Haddad"));
    EXPECT_FALSE(edit(QStringLiteral("parentPhone"))->text().isEmpty());
    EXPECT_EQ(edit(QStringLiteral("parentEmail"))->text(), QStringLiteral("rita@example.com"));
    f.saveStudentContact();
    // On failure this prints the card's text, which tells why the form refused to save.
    ASSERT_EQ(studentCount(), 1) << lastMessage().toStdString();
    const auto row = db->students().select().front();
    EXPECT_EQ(row.parentName, QStringLiteral("Rita Haddad"));
    // Compares digits only, so the check does not depend on how the form spaces the dial code and
    // the number.
    QString digits;
    for (const QChar c : row.parentPhone)
        if (c.isDigit()) digits += c;
    EXPECT_EQ(digits, QStringLiteral("96170111222"));
    EXPECT_EQ(row.parentContactId, std::optional<QString>(QStringLiteral("c-rita")));
    EXPECT_EQ(row.parentEmail, std::optional<QString>(QStringLiteral("rita@example.com")));
}

// The link to a contact sits at the top of the parent's tab, and Tab reads it
// there, before the parent's name, also after a link or an unlink rebuilt it
// (it was reached last, after the photo).
TEST_F(StudentContactFormTest, TheContactLinkIsReachedJustBeforeTheParentsName)
{
    db->connection().exec("INSERT INTO contacts (id, name, phone_number, is_customer, is_vendor, updated_at)"
                          " VALUES ('c-rita', 'Rita Haddad', '+96170111222', 1, 0, 1)");
    auto& f = open();
    f.activateWindow();
    // Keyboard focus moves only in an active window, so the key presses below would otherwise go
    // nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    Contact rita;
    rita.id = QStringLiteral("c-rita");
    rita.name = QStringLiteral("Rita Haddad");
    // The names follow the state of the link: a search control while unlinked, a remove control
    // once linked, and search again after unlinking. The end of each pass makes the change the
    // next pass expects.
    for (const char* control : {"searchContact", "removeLink", "searchContact"}) {
        SCOPED_TRACE(control);
        // Waits for a visible control of that name, since finding one by name alone does not show
        // that the rebuilt one is on screen.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto shown = f.findChildren<QWidget*>(QString::fromLatin1(control));
            return std::any_of(shown.begin(), shown.end(), [](const QWidget* w) { return w->isVisible(); });
        }));
        QLineEdit* parentName = edit(QStringLiteral("parentName"));
        parentName->setFocus(Qt::TabFocusReason);
        // Backtab must land on the link control, and the Tab after it must return to the name, so
        // nothing else sits between them in either direction.
        QTest::keyClick(parentName, Qt::Key_Backtab);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(control));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), parentName);
        // QByteArray makes this compare the text; comparing two const char pointers would compare
        // addresses.
        f.setParentContact(QByteArray(control) == "searchContact" ? std::optional<Contact>(rita) : std::nullopt);
    }
}

// A name and e-mail already typed are kept when a contact is linked.
TEST_F(StudentContactFormTest, ALinkedContactLeavesATypedParentName)
{
    auto& f = open();
    // Both typed values differ from the contact's, so an overwrite would show.
    type(QStringLiteral("parentName"), QStringLiteral("Mother"));
    type(QStringLiteral("parentEmail"), QStringLiteral("mother@example.com"));
    Contact rita;
    rita.id = QStringLiteral("c-rita");
    rita.name = QStringLiteral("Rita Haddad");
    rita.email = QStringLiteral("rita@example.com");
    f.setParentContact(rita);
    EXPECT_EQ(edit(QStringLiteral("parentName"))->text(), QStringLiteral("Mother"));
    EXPECT_EQ(edit(QStringLiteral("parentEmail"))->text(), QStringLiteral("mother@example.com"));
    EXPECT_TRUE(edit(QStringLiteral("parentPhone"))->text().isEmpty()) << "the contact has no phone";
}

// The header's Save and the date of birth box read under every theme: Save
// wrote white on the dark theme's light grey primary (about 1.9:1), and the
// date box, filled with the primary, hid its primary calendar icon; the
// read-only student ID looked like a field to type in.
TEST_F(StudentContactFormTest, SaveTheDateBoxAndTheStudentIdReadInEveryTheme)
{
    const KeptTheme kept;
    // Set on the first pass and reused on the second, so both themes show the same student.
    std::optional<qint64> kept_id;
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        SCOPED_TRACE(theme().isDark() ? "dark" : "light");
        // Applied before open(), so the form is built under the theme being checked.
        applyTheme(theme());
        auto& f = open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        // A format without alpha, so every pixel read below is a plain opaque colour.
        const QImage shot = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The widget's rectangle in the form's coordinates, drawn in by 3 pixels a side to keep
        // its border out of the measurement.
        const auto area = [&f](QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()).adjusted(3, 3, -3, -3); };
        auto* save = f.findChild<QPushButton*>(QStringLiteral("saveButton"));
        auto* date = f.findChild<QPushButton*>(QStringLiteral("dateOfBirth"));
        ASSERT_TRUE(save && date);
        EXPECT_GE(textContrast(shot, area(save)), 4.5) << "Save's words";
        // Each icon's own colour against what the button shows behind it.
        for (QPushButton* button : {save, date}) {
            // The ink comes from the icon itself and the ground from the screenshot, so an icon
            // drawn in the button's own fill fails even though it cannot be seen in the picture.
            const QRgb ink = test::glyphInk(button->icon());
            const QRect r = area(button);
            // Sampled at mid-height, 5 pixels from the button's left edge: 3 from the inset and 2
            // more.
            const QRgb ground = shot.pixel(r.left() + 2, r.center().y());
            EXPECT_GE(contrastRatio(ink, ground), 3.0) << button->objectName().toStdString();
        }
        // Every text area shows its lines whole, with no scroll bar while empty.
        for (const int tab : {StudentContactForm::parentTab, StudentContactForm::medicalTab, StudentContactForm::emergencyTab}) {
            f.tabs()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (QPlainTextEdit* area : f.findChildren<QPlainTextEdit*>()) {
                // The search returns text areas from all the tabs; those not on the current one
                // are skipped and measured when their tab's turn comes.
                if (!area->isVisible()) continue;
                // A text area without the property reads as 0 and is held to one line.
                const int lines = std::max(1, area->property("lines").toInt());
                // The lines plus the document's margin above and below. With a line spacing of 17,
                // 3 lines and a margin of 4, that is 17 * 3 + 2 * 4 = 59 pixels.
                const int needed = area->fontMetrics().lineSpacing() * lines + 2 * int(area->document()->documentMargin());
                EXPECT_GE(area->viewport()->height(), needed) << area->objectName().toStdString();
                EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << area->objectName().toStdString();
            }
        }
        form.reset();
        // An edit's student ID is shown in a muted fill apart from the fields' own, still readable.
        if (!kept_id) kept_id = StudentProfileService(*db).createStudent(ann());
        // Gives the ID known text to measure. There is no WHERE because this is the only student:
        // the new forms opened here are never saved. It must run before the row is read for the
        // edit form below.
        db->connection().execute("UPDATE students SET student_id = 'S-0007'");
        auto& edit = open(*db->students().selectOne(QStringLiteral("WHERE id = ?"), {*kept_id}));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        const QImage filled = edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Like the area helper above but drawn in by 6 pixels; a missing field gives an invalid
        // rectangle, which the assertion below catches.
        const auto inner = [&edit](const char* name) {
            auto* w = edit.findChild<QLineEdit*>(QLatin1String(name));
            return w ? QRect(w->mapTo(&edit, QPoint(0, 0)), w->size()).adjusted(6, 6, -6, -6) : QRect();
        };
        const QRect id = inner("studentId"), first = inner("firstName");
        ASSERT_TRUE(id.isValid() && first.isValid());
        // Both samples are taken near the right end, which the short texts do not reach, so fills
        // are compared and not letters.
        EXPECT_NE(filled.pixel(id.right() - 4, id.center().y()), filled.pixel(first.right() - 4, first.center().y()))
            << "the ID's fill is the fields' own";
        EXPECT_GE(textContrast(filled, id), 4.5) << "the ID reads";
        // Closes the edit form before the next theme is applied.
        form.reset();
    }
}

}  // namespace
}  // namespace orvo::test
