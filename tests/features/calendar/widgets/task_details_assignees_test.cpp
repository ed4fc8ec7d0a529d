// The assignees of the task details dialog offscreen on a real business
// file: pills and add buttons, the contact list whose ticks are stored at
// once, the student list, removing pills, and failed writes (made real by a
// trigger that aborts them) that change nothing on screen.
#include "app/features/calendar/services/task_actions.h"
#include "app/features/calendar/services/task_assignees.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_assignee_pill.h"
#include "app/features/calendar/widgets/task_contact_management_dialog.h"
#include "app/features/calendar/widgets/task_details_dialog.h"
#include "app/features/calendar/widgets/task_student_selection_dialog.h"
#include "app/l10n/app_localizations.h"
#include "tests/features/calendar/widgets/task_form_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvo;

// Seeds a real database with three contacts and three students, opens the details dialog on a
// stored task, and checks that the pills, the stored links and the change callback agree. A test
// stores its task through stored(), works the widgets it finds by object name, then compares
// pills() and addButtons() with what links() and scalar() read from the tables. Where failures
// matter, failWrites() installs a trigger after the task is stored, so that the set-up itself can
// still write. Several tests count callback calls, because a change has to be reported once and a
// failed or empty visit not at all.
class TaskDetailsAssigneesTest : public test::TaskFormFixture {
protected:
    // The call names DataServiceFixture, so a SetUp of the direct base TaskFormFixture would be
    // passed over. It has to come first, as the inserts need db to be open.
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // Each contact can be found through a field the others lack: "driver" is only in c3's
        // position, "harbour" only in c2's company, "@cedar" only in c1's mail address. The search
        // cases rely on this, so a new contact must not repeat those words. c3 carries a
        // deleted_at and is still expected in the contact list.
        db->connection().execute(
            "INSERT INTO contacts (id, name, position, company, email, deleted_at) VALUES "
            "('c1', 'Maya Haddad', 'Buyer', 'Cedar Foods', 'maya@cedar.test', NULL),"
            "('c2', 'Omar Saleh', NULL, 'Harbour Lines', NULL, NULL),"
            "('c3', 'Rana Khoury', 'Driver', NULL, 'rana@post.test', 1735689600)");
        // Lina active with a parent, Karim inactive, Sara deleted: the details list offers all three.
        db->connection().execute(
            "INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, enrollment_date, status, deleted_at) VALUES "
            "(1, 'Lina', 'Aoun ', 0, 'Hana Aoun', '1', 'x', '1', 0, 'active', NULL),"
            "(2, 'Karim', 'Nasr', 0, '', '1', 'x', '1', 0, 'inactive', NULL),"
            "(3, 'Sara', 'Itani', 0, '', '1', 'x', '1', 0, 'active', 1735689600)");
    }
    // A stored task with these contacts and student, read back as a listing reads it.
    Task stored(const QStringList& contacts, std::optional<qint64> student)
    {
        Task t;
        t.title = QStringLiteral("Visit the supplier");
        t.dateTime = QDateTime::currentDateTime().addDays(2);
        t.assignedStudentId = student;
        for (const QString& id : contacts) {
            // Only the id is set. The names the pills show come from the contacts rows once the
            // task is read back.
            Contact c;
            c.id = id;
            t.assignedContacts.push_back(c);
        }
        // A student whose row has not arrived on this device: stored with the checks off.
        const bool missing = student && scalar("SELECT count(*) FROM students WHERE id = ?", {*student}) == 0;
        if (missing) db->connection().execute("PRAGMA foreign_keys = OFF");
        const qint64 id = TaskService(*db).addTask(t);
        // Later writes of the test are checked again. Switching the checks on does not examine
        // rows already stored, so the reference to the absent student stays.
        if (missing) db->connection().execute("PRAGMA foreign_keys = ON");
        return *TaskService(*db).getListedTask(id);
    }
    // Gives the labels in the order of the object tree, not by position on screen; the tests
    // expect contacts first and the student last. findChildren returns hidden widgets too, so a
    // removed pill has to leave the tree, not merely be hidden, before it drops out of this list.
    static QStringList pills(const QWidget& d)
    {
        QStringList labels;
        for (const auto* p : d.findChildren<TaskAssigneePill*>()) labels << p->label();
        return labels;
    }
    // Asks for existence by object name, not for visibility, and in a fixed order: contact before
    // student, however the dialog lays them out.
    static QStringList addButtons(const QWidget& d)
    {
        QStringList names;
        for (const char* name : {"Add Contact", "Add Student"})
            if (d.findChild<QPushButton*>(QString::fromLatin1(name))) names << QString::fromLatin1(name);
        return names;
    }
    // Reads the links straight from the table, so that a test sees what was stored and not what
    // the dialog believes. Rows with a deleted_at count as removed. The order by row id shows the
    // order of storing: ticking c2 and then c1 gives c2, c1.
    [[nodiscard]] QStringList links(qint64 taskId) const
    {
        QStringList ids;
        for (const auto& r : db->connection().query(
                 "SELECT contact_id FROM task_contacts WHERE task_id = ? AND deleted_at IS NULL ORDER BY id", {taskId}))
            ids << r.value(QStringLiteral("contact_id")).text();
        return ids;
    }
    // Makes one kind of write on one table fail until the trigger is dropped. RAISE(ABORT) undoes
    // the running statement and hands its caller an error. SQLite fires such a trigger per row, so
    // a statement that touches no row still succeeds. The name is built from both arguments:
    // "tasks" and "UPDATE" give fail_tasks_UPDATE, the name needed to drop it again.
    void failWrites(const char* table, const char* event) const
    {
        db->connection().execute(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, "
                                                "'disk is full'); END")
                                     .arg(QLatin1String(table), QLatin1String(event))
                                     .toStdString());
    }
};

TEST_F(TaskDetailsAssigneesTest, PillsAndAddButtonsFollowTheAssignees)
{
    // An add button is expected only for a kind that has no assignee yet. Student 99 has no row
    // but is still assigned, so that case shows "Unknown Student" and offers no "Add Student".
    const struct {
        const char* name;
        QStringList contacts;
        std::optional<qint64> student;
        QStringList pills;
        QStringList buttons;
    } cases[] = {
        {"contacts only", {"c1", "c2"}, std::nullopt, {"Maya Haddad", "Omar Saleh"}, {"Add Student"}},
        // The name is shown without the blank stored after it.
        {"student only", {}, 1, {"Lina Aoun"}, {"Add Contact"}},
        {"student row gone", {"c1"}, 99, {"Maya Haddad", "Unknown Student"}, {}},
        {"nobody", {}, std::nullopt, {}, {"Add Contact", "Add Student"}},
    };
    for (const auto& c : cases) {
        TaskDetailsDialog dialog(*db, stored(c.contacts, c.student), {});
        EXPECT_EQ(pills(dialog), c.pills) << c.name;
        EXPECT_EQ(addButtons(dialog), c.buttons) << c.name;
        // The container of the pills exists only when there is a pill to hold; with nobody
        // assigned it is not built at all.
        EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("assignees")) != nullptr, !c.pills.isEmpty()) << c.name;
    }
}

// "Add Contact" and "Add Student" are pills: their corners stand on the
// dialog's ground, the middle of their ends in the pill's fill.
TEST_F(TaskDetailsAssigneesTest, TheAddButtonsArePills)
{
    TaskDetailsDialog dialog(*db, stored({}, std::nullopt), {});
    dialog.show();
    // Positions and sizes are read below, so the window has to be laid out and shown first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const char* name : {"Add Contact", "Add Student"}) {
        SCOPED_TRACE(name);
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        // The picture reaches 2 px beyond the button on each side, which puts the button's own top
        // left corner at (2, 2) and leaves a rim of the dialog's ground around it.
        const QImage drawn =
            dialog.grab(QRect(button->mapTo(&dialog, QPoint(0, 0)) - QPoint(2, 2), button->size() + QSize(4, 4))).toImage();
        // The outermost corner lies in that rim and serves as the sample of the ground.
        const QColor ground = drawn.pixelColor(0, 0);
        // Adds up the differences of the three channels and allows 9 in total, for example 3 in
        // each, so that slight smoothing at an edge does not count as another colour.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 9;
        };
        // 2 px inside each corner of the button: outside a pill's rounded end.
        const int w = button->width(), h = button->height();
        // With a button 100 wide and 32 high, the button covers x 2 to 101 and y 2 to 33 of the
        // picture, and the four points are x 3 or 100 with y 3 or 32. The sums treat widget pixels
        // as picture pixels, which holds at a device pixel ratio of 1.
        for (const QPoint corner : {QPoint(2 + 1, 2 + 1), QPoint(2 + w - 2, 2 + 1), QPoint(2 + 1, 2 + h - 2), QPoint(2 + w - 2, 2 + h - 2)})
            EXPECT_TRUE(near(drawn.pixelColor(corner), ground)) << corner.x() << "," << corner.y() << " "
                                                                << drawn.pixelColor(corner).name().toStdString();
        // The counter-check: without it a button that draws no fill at all would pass the corner
        // test too.
        EXPECT_FALSE(near(drawn.pixelColor(2 + 3, 2 + h / 2), ground)) << "the pill's end is filled";
    }
}

TEST_F(TaskDetailsAssigneesTest, ContactTicksAreStoredAtOnceAndShownAfterDone)
{
    const Task task = stored({}, 1);
    int changed = 0;
    TaskDetailsDialog dialog(*db, task, [&] { ++changed; });
    dialog.show();
    // The click returns while the contact list is still open, so the test can go on working in it.
    // The list is found as a child of the details dialog.
    dialog.findChild<QPushButton*>(QStringLiteral("Add Contact"))->click();
    auto* manager = dialog.findChild<TaskContactManagementDialog*>();
    ASSERT_NE(manager, nullptr);
    // Deleted contacts are offered too, in the file's order.
    EXPECT_EQ(manager->shownNames(), QStringList({"Maya Haddad", "Omar Saleh", "Rana Khoury"}));

    auto* search = manager->findChild<QLineEdit*>(QStringLiteral("search"));
    // One search for each field: name, position, company and mail address, with "MAYA" showing
    // that case does not matter. "zz" matches nobody, and the empty text brings back the whole
    // list.
    const struct {
        const char* text;
        QStringList names;
    } searches[] = {{"MAYA", {"Maya Haddad"}},   {"driver", {"Rana Khoury"}}, {"harbour", {"Omar Saleh"}},
                    {"@cedar", {"Maya Haddad"}}, {"zz", {}},                  {"", {"Maya Haddad", "Omar Saleh", "Rana Khoury"}}};
    for (const auto& s : searches) {
        search->setText(QString::fromLatin1(s.text));
        EXPECT_EQ(manager->shownNames(), s.names) << s.text;
    }
    search->setText(QStringLiteral("zz"));
    EXPECT_EQ(manager->emptyText(), QStringLiteral("No contacts found for \"zz\""));
    // The text stands in the list's place: no empty list box above it.
    auto* emptyLabel = manager->findChild<QLabel*>(QStringLiteral("emptyText"));
    auto* rowsArea = manager->findChild<QScrollArea*>();
    ASSERT_TRUE(emptyLabel && rowsArea);
    EXPECT_FALSE(rowsArea->isVisibleTo(manager));
    EXPECT_TRUE(emptyLabel->isVisibleTo(manager));
    search->setText(QString());
    EXPECT_TRUE(rowsArea->isVisibleTo(manager));

    // Ticked against the order of the list, so that the links can show that they follow the order
    // of ticking.
    manager->findChild<QCheckBox*>(QStringLiteral("contact:c2"))->click();
    manager->findChild<QCheckBox*>(QStringLiteral("contact:c1"))->click();
    EXPECT_EQ(links(task.id), QStringList({"c2", "c1"}));
    // The details dialog follows only after "Done".
    EXPECT_EQ(pills(dialog), QStringList({"Lina Aoun"}));
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(manager));
    test::grabToPng(manager, QStringLiteral("task_manage_contacts"));
    manager->findChild<QPushButton*>(QStringLiteral("done"))->click();
    EXPECT_EQ(pills(dialog), QStringList({"Omar Saleh", "Maya Haddad", "Lina Aoun"}));
    // A contact and a student are now assigned, so neither add button is left.
    EXPECT_EQ(addButtons(dialog), QStringList());
    // Two ticks were stored, but the callback runs once, on closing.
    EXPECT_EQ(changed, 1);

    // Unticking takes every entry of that contact.
    Task doubled = dialog.currentTask();
    // The front entry is c2, so the list becomes c2, c1, c2. Taking out only the first match would
    // leave Omar in the names.
    doubled.assignedContacts.push_back(doubled.assignedContacts.front());
    // This second list is opened without the details dialog, which therefore hears nothing of the
    // removal and still shows c2 until it next reads the task.
    TaskContactManagementDialog direct(*db, doubled, TaskAssignees(*db).allContacts());
    direct.setTicked(QStringLiteral("c2"), false);
    EXPECT_EQ(direct.shownTask().assignedContactNames(), QStringLiteral("Maya Haddad"));
    EXPECT_EQ(links(task.id), QStringList({"c1"}));

    // Closing other than by "Done" keeps what was stored and shows it too: a
    // later action writes the shown task back, which must not bring the
    // removed contacts back.
    auto* closed = dialog.showContactManagementDialog();
    // c1 is ticked when the list opens, so this click removes it. Afterwards both contacts are
    // gone from the pills, although only c1 was unticked here: c2 went through the separate list
    // above.
    closed->findChild<QCheckBox*>(QStringLiteral("contact:c1"))->click();
    closed->reject();
    EXPECT_TRUE(links(task.id).isEmpty());
    EXPECT_EQ(pills(dialog), QStringList({"Lina Aoun"}));
    EXPECT_EQ(changed, 2);
    (void)TaskActions(*db).toggleComplete(dialog.currentTask());
    EXPECT_TRUE(links(task.id).isEmpty());

    // Closed untouched: nothing to read again, nobody called.
    dialog.showContactManagementDialog()->reject();
    EXPECT_EQ(changed, 2);
}

TEST_F(TaskDetailsAssigneesTest, FailedTickIsShownAndPutBack)
{
    const Task task = stored({"c1"}, std::nullopt);
    int changed = 0;
    TaskDetailsDialog dialog(*db, task, [&] { ++changed; });
    dialog.show();
    auto* manager = dialog.showContactManagementDialog();
    // Installed after stored(), whose own insert of the c1 link would be refused otherwise.
    failWrites("task_contacts", "INSERT");
    auto* tick = manager->findChild<QCheckBox*>(QStringLiteral("contact:c2"));
    tick->click();
    // The click has already turned the box on by the time the write fails, so the box has to be
    // set back to match the table.
    EXPECT_FALSE(tick->isChecked());
    EXPECT_EQ(manager->shownTask().assignedContactNames(), QStringLiteral("Maya Haddad"));
    // The list counts as untouched after a failed tick, which is why "Done" below does not reach
    // the callback.
    EXPECT_FALSE(manager->changed());
    EXPECT_EQ(links(task.id), QStringList({"c1"}));
    manager->findChild<QPushButton*>(QStringLiteral("done"))->click();
    EXPECT_EQ(changed, 0);
}

TEST_F(TaskDetailsAssigneesTest, RemovingPillsStoresAtOnce)
{
    const Task task = stored({"c1", "c2"}, 1);
    int changed = 0;
    TaskDetailsDialog dialog(*db, task, [&] { ++changed; });
    dialog.show();
    // Looks the pill up anew at each use, because the set of pills changes with each removal:
    // index 1 is Omar at first and Lina once Maya is gone.
    const auto removeMark = [&](int index) {
        return dialog.findChildren<TaskAssigneePill*>().at(index)->findChild<QToolButton*>(QStringLiteral("removePill"));
    };

    removeMark(0)->click();
    // The removal may finish only after click() has returned, so events are processed until the
    // callback has counted it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed == 1; }));
    EXPECT_EQ(links(task.id), QStringList({"c2"}));
    EXPECT_EQ(pills(dialog), QStringList({"Omar Saleh", "Lina Aoun"}));

    removeMark(1)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return changed == 2; }));
    // The SQL expression yields 1 when the column is empty, so this checks that the student was
    // cleared in the table as well.
    EXPECT_EQ(scalar("SELECT assigned_student_id IS NULL FROM tasks"), 1);
    EXPECT_EQ(scalar("SELECT is_pushed FROM tasks"), 0);
    EXPECT_EQ(pills(dialog), QStringList({"Omar Saleh"}));
    EXPECT_EQ(addButtons(dialog), QStringList({"Add Student"}));

    // A failed removal keeps the pill and skips the callback.
    failWrites("task_contacts", "UPDATE");
    dialog.removeContact(QStringLiteral("c2"));
    EXPECT_EQ(pills(dialog), QStringList({"Omar Saleh"}));
    EXPECT_EQ(changed, 2);

    // Tapping a pill opens the contact list.
    QTest::mouseClick(dialog.findChild<TaskAssigneePill*>(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<TaskContactManagementDialog*>() != nullptr; }));
}

TEST_F(TaskDetailsAssigneesTest, StudentListOffersEveryStudentAndStoresTheChoice)
{
    const Task task = stored({"c1"}, 2);
    int changed = 0;
    TaskDetailsDialog dialog(*db, task, [&] { ++changed; });
    dialog.show();
    // The contact c1 has the first pill, so index 1 is the student's.
    QTest::mouseClick(dialog.findChildren<TaskAssigneePill*>().at(1), Qt::LeftButton, {}, QPoint(8, 8));
    TaskStudentSelectionDialog* picker = nullptr;
    // The lambda also stores the pointer it finds, so picker is set once the wait succeeds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return (picker = dialog.findChild<TaskStudentSelectionDialog*>()) != nullptr; }));
    ASSERT_NE(picker, nullptr);
    // Inactive and deleted students too; the current one ticked; the parent under the name.
    EXPECT_EQ(picker->shownNames(), QStringList({"Lina Aoun ", "Karim Nasr", "Sara Itani"}));
    const auto* current = picker->findChild<QLabel*>(QStringLiteral("currentStudent"));
    ASSERT_NE(current, nullptr);
    // The mark is a child of the row it belongs to, so its parent's name tells which student is
    // ticked.
    EXPECT_EQ(current->parentWidget()->objectName(), QStringLiteral("student:2"));
    // Collects the texts of one row and skips empty labels, such as the mark of the current
    // student, which holds no text.
    const auto texts = [&](const char* row) {
        QStringList all;
        for (const auto* l : picker->findChild<QPushButton*>(QString::fromLatin1(row))->findChildren<QLabel*>())
            if (!l->text().isEmpty()) all << l->text();
        return all;
    };
    // The list shows the name with its stored blank, unlike the pill, which trims it. Karim has an
    // empty parent name, and his row gets no parent line.
    EXPECT_EQ(texts("student:1"), QStringList({"Lina Aoun ", "Parent: Hana Aoun"}));
    EXPECT_EQ(texts("student:2"), QStringList({"Karim Nasr"}));
    test::grabToPng(picker, QStringLiteral("task_select_student"));
    auto* search = picker->findChild<QLineEdit*>(QStringLiteral("search"));
    search->setText(QStringLiteral("SARA"));
    EXPECT_EQ(picker->shownNames(), QStringList({"Sara Itani"}));
    search->setText(QStringLiteral("zz"));
    EXPECT_EQ(picker->emptyText(), QStringLiteral("No students found for \"zz\""));
    // Brings all the rows back before student:1 is pressed below.
    search->clear();
    // Its one action is a text button on the dialog's ground, not a filled one.
    const orvo::test::KeptTheme kept;
    orvo::test::applyTheme();
    QPushButton* cancel = nullptr;
    for (auto* b : picker->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Cancel")) cancel = b;
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    const QImage shot = picker->grab().toImage();
    // One point lies 4 px inside the button's left edge, the other 6 px outside it, both at half
    // height. Lightness runs from 0 to 255, so a difference of at most 8 means that the button has
    // no fill of its own.
    const QPoint inButton = cancel->mapTo(picker, QPoint(4, cancel->height() / 2));
    const QPoint beside = cancel->mapTo(picker, QPoint(-6, cancel->height() / 2));
    EXPECT_LE(std::abs(shot.pixelColor(inButton).lightness() - shot.pixelColor(beside).lightness()), 8)
        << shot.pixelColor(inButton).name().toStdString() << " on " << shot.pixelColor(beside).name().toStdString();

    // A failed write leaves the list open and the task as it was.
    failWrites("tasks", "UPDATE");
    picker->findChild<QPushButton*>(QStringLiteral("student:1"))->click();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(changed, 0);
    // With the trigger gone, the same click in the same open list has to succeed, which shows that
    // the failure left the list usable.
    db->connection().execute("DROP TRIGGER fail_tasks_UPDATE");

    picker->findChild<QPushButton*>(QStringLiteral("student:1"))->click();
    EXPECT_EQ(scalar("SELECT assigned_student_id FROM tasks"), 1);
    EXPECT_EQ(links(task.id), QStringList({"c1"}));
    EXPECT_EQ(pills(dialog), QStringList({"Maya Haddad", "Lina Aoun"}));
    EXPECT_EQ(changed, 1);
    // The closed list may leave the object tree only after further events, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<TaskStudentSelectionDialog*>() == nullptr; }));
}

// A student chosen in a dialog opened before an edit was stored (another
// device's, another window's) keeps that edit.
TEST_F(TaskDetailsAssigneesTest, ChoosingAStudentKeepsWhatWasStoredSinceTheDialogOpened)
{
    const Task task = stored({"c1"}, std::nullopt);
    TaskDetailsDialog dialog(*db, task, [] {});
    dialog.show();
    // Edits the task through the service while the dialog still holds the old title and c1 alone.
    Task edited = *TaskService(*db).getTask(task.id);
    edited.title = QStringLiteral("Visit the new supplier");
    Contact omar;
    omar.id = QStringLiteral("c2");
    edited.assignedContacts.push_back(omar);
    TaskService(*db).updateTask(edited);

    TaskStudentSelectionDialog* picker = dialog.showStudentSelectionDialog();
    ASSERT_NE(picker, nullptr);
    picker->findChild<QPushButton*>(QStringLiteral("student:1"))->click();
    EXPECT_EQ(scalar("SELECT assigned_student_id FROM tasks WHERE id = ?", {task.id}), 1);
    // Writing back the task the dialog was opened with would restore the old title and lose c2;
    // only the student may change.
    EXPECT_EQ(TaskService(*db).getTask(task.id)->title, QStringLiteral("Visit the new supplier"));
    EXPECT_EQ(links(task.id), QStringList({"c1", "c2"}));
}

TEST_F(TaskDetailsAssigneesTest, GrabsWithPillsInBothDirections)
{
    for (const char* locale : {"en", "ar"}) {
        // Set before the dialog is built, so that texts and layout direction start out in that
        // language.
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        TaskDetailsDialog dialog(*db, stored({"c1", "c2", "c3"}, 1), {});
        dialog.resize(420, 560);
        dialog.show();
        EXPECT_EQ(dialog.layoutDirection(), QLatin1String(locale) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                          : Qt::LeftToRight);
        // Three contacts, the deleted c3 among them, and the student.
        EXPECT_EQ(pills(dialog).size(), 4);
        test::grabToPng(&dialog, QStringLiteral("task_details_pills_%1").arg(QLatin1String(locale)));
    }
}

// The details dialog with its pills, in both languages and themes: every
// text stands out from its ground.
TEST_F(TaskDetailsAssigneesTest, PillsAndRowsAreReadableInBothThemes)
{
    Task task = stored({"c1", "c2"}, 1);
    // Each priority's colour on its row.
    task.priority = QStringLiteral("medium");
    task.category = QStringLiteral("work");
    // The dialog is built inside the function, so each round gets a new one in the language and
    // look then in force.
    inEachLanguageAndLook([&](const char*) {
        TaskDetailsDialog dialog(*db, task, [] {});
        dialog.resize(420, 900);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Compared as text with the empty string, so that a failure prints what was found
        // unreadable.
        EXPECT_EQ(unreadableOn(&dialog).toStdString(), "");
    });
}

// Right to left every row's value stands under its caption at the right
// edge, Latin words ("MEDIUM", "Work") as well as Arabic ones.
TEST_F(TaskDetailsAssigneesTest, RowValuesStartAtTheReadingSide)
{
    Task task = stored({"c1"}, std::nullopt);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    TaskDetailsDialog dialog(*db, task, [] {});
    dialog.resize(420, 900);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    int checked = 0;
    for (QLabel* value : dialog.findChildren<QLabel*>()) {
        if (!value->objectName().startsWith(QLatin1String("value:")) || !value->isVisible()) continue;
        // The bounds of the drawn text are compared with the label's own width below. The label's
        // frame alone would not do, since a wide label can reach the right edge while its words
        // stand at the left.
        const QRect ink = orvo::test::inkBounds(&dialog, value);
        ASSERT_FALSE(ink.isEmpty()) << value->text().toStdString();
        // In a label 200 wide the ink has to reach at least x 194; ink flush with the edge ends at
        // 199.
        EXPECT_GE(ink.right(), value->width() - 6) << value->text().toStdString() << ": ink ends at " << ink.right()
                                                   << " of " << value->width();
        ++checked;
    }
    // Keeps the test from passing with nothing examined, should the object names change or the
    // rows stay hidden.
    EXPECT_GE(checked, 2);
}
