// The task creation form offscreen on a real business file: refusals that
// store nothing, the series it stores, the typed counts and durations, and
// grabs in both languages at two widths.
#include "app/features/calendar/services/task_schedule.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_assignee_cards.h"
#include "app/features/calendar/widgets/task_creation_dialog.h"
#include "app/features/calendar/widgets/task_panel_handle.h"
#include "app/features/core/feature_row_store.h"
#include "app/l10n/app_localizations.h"
#include "tests/features/calendar/widgets/task_form_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/readability.h"
#include "tests/pages/page_test_theme.h"
#include "app/theme/app_theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace orvo;

class TaskCreationDialogTest : public test::TaskFormFixture {
protected:
    static void repeat(TaskCreationDialog& d, const QString& frequency, const QString& count)
    {
        field<QCheckBox>(d, "repeat")->setChecked(true);
        auto* f = field<QComboBox>(d, "frequency");
        f->setCurrentIndex(f->findData(frequency));
        emit f->activated(f->currentIndex());
        field<QLineEdit>(d, "count")->setText(count);
    }
    [[nodiscard]] qint64 stored() const { return scalar("SELECT count(*) FROM tasks"); }
    // "Create Task" until stored (a series is stored on a worker): whether the dialog holds its task.
    static bool created(TaskCreationDialog& d)
    {
        if (!d.createTask()) return false;
        return QTest::qWaitFor([&] { return !d.storing(); }, 30000) && d.result().has_value();
    }
    // The next Monday at 10:00, at least a day ahead.
    static QDateTime nextMonday()
    {
        QDate d = QDate::currentDate().addDays(1);
        while (d.dayOfWeek() != 1) d = d.addDays(1);
        return QDateTime(d, QTime(10, 0));
    }
};

TEST_F(TaskCreationDialogTest, RefusalsStoreNothing)
{
    TaskCreationDialog blank(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(blank, "title")->setText(QStringLiteral("   "));
    EXPECT_FALSE(blank.createTask());
    EXPECT_EQ(blank.lastMessage(), QStringLiteral("Please fill in all required fields to create the task."));

    TaskCreationDialog past(*db, QDateTime(QDate::currentDate().addDays(-3), QTime(10, 0)), std::nullopt);
    field<QLineEdit>(past, "title")->setText(QStringLiteral("Call"));
    EXPECT_FALSE(past.createTask());
    EXPECT_EQ(past.lastMessage(), QStringLiteral("Cannot schedule tasks in the past. Please select a future time."));

    // Passing over the start field changes nothing and says nothing (Tab
    // through a dialog opened on a past hour popped an error over the form);
    // a past time typed there is refused at once.
    auto* startDate = field<QDateTimeEdit>(past, "startDate");
    auto* startTime = field<QDateTimeEdit>(past, "startTime");
    ASSERT_TRUE(startDate && startTime);
    const QString before = past.lastMessage();
    emit startDate->editingFinished();
    emit startTime->editingFinished();
    EXPECT_EQ(past.lastMessage(), before);
    startTime->setTime(QTime(11, 0));
    emit startTime->editingFinished();
    EXPECT_EQ(past.lastMessage(), QStringLiteral("Please select a future time."));

    TaskCreationDialog noDays(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(noDays, "title")->setText(QStringLiteral("Call"));
    repeat(noDays, QStringLiteral("custom_days"), QStringLiteral("3"));
    EXPECT_FALSE(noDays.createTask());
    EXPECT_EQ(noDays.lastMessage(), QStringLiteral("Please select at least one day for recurring tasks."));
    EXPECT_EQ(stored(), 0);

    // Count 1 with no weekday: one plain task, no warning.
    field<QLineEdit>(noDays, "count")->setText(QStringLiteral("0"));
    EXPECT_TRUE(created(noDays));
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(scalar("SELECT is_recurring FROM tasks"), 0);
}

TEST_F(TaskCreationDialogTest, StoresSeries)
{
    const qint64 calendar = scalar("SELECT id FROM calendars LIMIT 1");
    TaskCreationDialog weekly(*db, nextMonday(), calendar);
    field<QLineEdit>(weekly, "title")->setText(QStringLiteral(" Standup "));
    repeat(weekly, QStringLiteral("weekly"), QStringLiteral("3"));
    ASSERT_TRUE(created(weekly));
    const auto tasks = TaskService(*db).getAllTasks();
    ASSERT_EQ(tasks.size(), 3u);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(tasks[i].dateTime, nextMonday().addDays(7 * qint64(i)));
        EXPECT_EQ(tasks[i].recurringParentId, tasks[0].recurringParentId);
        EXPECT_EQ(tasks[i].title, QStringLiteral("Standup"));
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM tasks WHERE calendar_id = ?", {calendar}), 3);

    db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Maya'), ('c2', 'Omar')");
    TaskCreationDialog days(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(days, "title")->setText(QStringLiteral("Gym"));
    days.assignees().toggleContact(QStringLiteral("c2"));
    days.assignees().toggleContact(QStringLiteral("c1"));
    days.assignees().toggleContact(QStringLiteral("c2"));
    EXPECT_EQ(days.assignees().contactCardText(), QStringLiteral("Contacts:  Maya"));
    repeat(days, QStringLiteral("custom_days"), QStringLiteral("2"));
    field<QToolButton>(days, "day5")->setChecked(true);
    field<QToolButton>(days, "day1")->setChecked(true);
    ASSERT_TRUE(created(days));
    EXPECT_EQ(scalar("SELECT count(*) FROM tasks WHERE title = 'Gym' AND recurring_days = '1,5'"), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE contact_id = 'c1' AND deleted_at IS NULL"), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE contact_id = 'c2'"), 0);
}

// In Date Range mode the count field is hidden: a 1 left in it from Count
// mode must not turn the announced series into one plain task.
TEST_F(TaskCreationDialogTest, ADateRangeTakesInItsEndDay)
{
    for (const char* hiddenCount : {"5", "1"}) {
        db->connection().execute("DELETE FROM tasks");
        TaskCreationDialog d(*db, nextMonday(), std::nullopt);
        field<QLineEdit>(d, "title")->setText(QStringLiteral("Standup"));
        repeat(d, QStringLiteral("weekly"), QString::fromLatin1(hiddenCount));
        field<QRadioButton>(d, "dateRange")->setChecked(true);
        // Ends on the third Monday: its 10:00 meeting is the last one.
        field<QDateEdit>(d, "endDate")->setDate(nextMonday().date().addDays(14));
        EXPECT_EQ(field<QLabel>(d, "willCreate")->text(), QStringLiteral("Will create 3 tasks"));
        ASSERT_TRUE(created(d));
        EXPECT_EQ(stored(), 3) << hiddenCount;
        EXPECT_EQ(scalar("SELECT count(*) FROM tasks WHERE is_recurring = 1"), 3) << hiddenCount;
        EXPECT_EQ(scalar("SELECT count(*) FROM tasks WHERE task_date_time > ?",
                         {sql::DateTime::fromQDateTime(nextMonday().addDays(13))}),
                  1);
    }

    // Nor does it let a day series without a weekday through.
    TaskCreationDialog days(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(days, "title")->setText(QStringLiteral("Class"));
    repeat(days, QStringLiteral("custom_days"), QStringLiteral("1"));
    field<QRadioButton>(days, "dateRange")->setChecked(true);
    field<QDateEdit>(days, "endDate")->setDate(nextMonday().date().addDays(13));
    EXPECT_FALSE(days.createTask());
    EXPECT_EQ(days.lastMessage(), QStringLiteral("Please select at least one day for recurring tasks."));
    EXPECT_EQ(stored(), 3);
}

// The count of a custom-day range is the weekdays the series will hold.
TEST_F(TaskCreationDialogTest, ACustomDayRangeCountsItsWeekdays)
{
    TaskCreationDialog d(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(d, "title")->setText(QStringLiteral("Class"));
    repeat(d, QStringLiteral("custom_days"), QStringLiteral("5"));
    field<QRadioButton>(d, "dateRange")->setChecked(true);
    field<QDateEdit>(d, "endDate")->setDate(nextMonday().date().addDays(13));
    field<QToolButton>(d, "day1")->setChecked(true);
    field<QToolButton>(d, "day3")->setChecked(true);
    // Mondays and Wednesdays of two weeks.
    EXPECT_EQ(field<QLabel>(d, "willCreate")->text(), QStringLiteral("Will create 4 tasks"));
    ASSERT_TRUE(created(d));
    EXPECT_EQ(stored(), 4);
}

// A series has a stated ceiling, refused in either language before anything
// is stored; a long one is stored on a worker, the form waiting for it.
TEST_F(TaskCreationDialogTest, ALongSeriesIsBoundedAndStoredOffTheWindow)
{
    struct Case {
        const char* locale;
        const char* limit;
        const char* refusal;
    };
    const Case cases[] = {
        {"en", "Up to 728 tasks in one series",
         "A series holds at most 728 tasks. Choose fewer occurrences or an earlier end date."},
        {"ar", "حتى 728 مهمة في السلسلة الواحدة",
         "تضم السلسلة 728 مهمة على الأكثر. اختر عدد تكرارات أقل أو تاريخ نهاية أقرب."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        TaskCreationDialog d(*db, nextMonday(), std::nullopt);
        field<QLineEdit>(d, "title")->setText(QStringLiteral("Water the plants"));
        repeat(d, QStringLiteral("daily"), QStringLiteral("100000"));
        EXPECT_EQ(field<QLabel>(d, "seriesLimit")->text(), QString::fromUtf8(c.limit));
        EXPECT_FALSE(d.createTask());
        EXPECT_FALSE(d.storing());
        EXPECT_EQ(d.lastMessage(), QString::fromUtf8(c.refusal));
        // A range longer than that says so where the count stands, and is refused too.
        field<QRadioButton>(d, "dateRange")->setChecked(true);
        field<QDateEdit>(d, "endDate")->setDate(nextMonday().date().addDays(TaskSchedule::kMaxSeriesTasks));
        EXPECT_EQ(field<QLabel>(d, "willCreate")->text(), QString::fromUtf8(c.refusal));
        EXPECT_FALSE(d.createTask());
        EXPECT_EQ(stored(), 0);
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));

    // The ceiling itself is stored, whole, by a worker: the form is still
    // storing when "Create Task" returns, and holds off a close meanwhile.
    TaskCreationDialog d(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(d, "title")->setText(QStringLiteral("Water the plants"));
    repeat(d, QStringLiteral("daily"), QString::number(TaskSchedule::kMaxSeriesTasks));
    ASSERT_TRUE(d.createTask());
    EXPECT_TRUE(d.storing());
    EXPECT_FALSE(field<QPushButton>(d, "create")->isEnabled());
    d.reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.storing(); }, 30000));
    EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
    ASSERT_TRUE(d.result().has_value());
    EXPECT_EQ(d.result()->recurringOccurrences, TaskSchedule::kMaxSeriesTasks);
    EXPECT_EQ(stored(), TaskSchedule::kMaxSeriesTasks);
    EXPECT_EQ(scalar("SELECT count(DISTINCT recurring_parent_id) FROM tasks"), 1);
}

// Enter in a field is "Create Task", refusal included, never "Cancel".
TEST_F(TaskCreationDialogTest, EnterInAFieldCreatesTheTask)
{
    TaskCreationDialog d(*db, nextMonday(), std::nullopt);
    d.show();
    auto* title = field<QLineEdit>(d, "title");
    title->setText(QStringLiteral("Standup"));
    repeat(d, QStringLiteral("daily"), QStringLiteral("100000"));
    auto* count = field<QLineEdit>(d, "count");
    count->setFocus();
    QTest::keyClick(count, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.lastMessage().startsWith(QStringLiteral("A series holds at most"))) << d.lastMessage().toStdString();
    count->setText(QStringLiteral("3"));
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.storing(); }, 30000));
    EXPECT_EQ(d.QDialog::result(), QDialog::Accepted);
    EXPECT_EQ(stored(), 3);
}

TEST_F(TaskCreationDialogTest, TypedNumbersAndGrabs)
{
    TaskCreationDialog d(*db, nextMonday(), std::nullopt);
    auto* duration = field<QComboBox>(d, "duration");
    duration->setCurrentIndex(duration->findData(90));
    emit duration->activated(duration->currentIndex());
    duration->setCurrentIndex(duration->findData(-1));
    emit duration->activated(duration->currentIndex());
    EXPECT_EQ(field<QLineEdit>(d, "hours")->text(), QStringLiteral("1"));
    EXPECT_EQ(field<QLineEdit>(d, "minutes")->text(), QStringLiteral("30"));
    EXPECT_EQ(d.durationMinutes(), 90);
    field<QLineEdit>(d, "hours")->setText(QStringLiteral("abc"));
    field<QLineEdit>(d, "minutes")->setText(QStringLiteral("45"));
    EXPECT_EQ(d.durationMinutes(), 45);

    repeat(d, QStringLiteral("custom_days"), QStringLiteral("4"));
    field<QToolButton>(d, "day3")->setChecked(true);
    d.resize(360, 900);
    d.show();
    test::grabToPng(&d, QStringLiteral("task_creation_narrow"));
    d.resize(520, 900);
    test::grabToPng(&d, QStringLiteral("task_creation_wide"));

    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    TaskCreationDialog ar(*db, nextMonday(), std::nullopt);
    repeat(ar, QStringLiteral("daily"), QStringLiteral("5"));
    field<QRadioButton>(ar, "dateRange")->setChecked(true);
    ar.resize(520, 900);
    ar.show();
    // The start stands beside the duration once the panel is laid out
    QWidget* start = field<QWidget>(ar, "start");
    QWidget* durationList = field<QWidget>(ar, "duration");
    // (on the right, the screen reading from right to left).
    EXPECT_TRUE(QTest::qWaitFor([&] { return start->mapTo(&ar, QPoint()).x() >= durationList->mapTo(&ar, QPoint(durationList->width(), 0)).x(); },
                                5000));
    test::grabToPng(&ar, QStringLiteral("task_creation_arabic"));
    EXPECT_EQ(ar.layoutDirection(), Qt::RightToLeft);
}

TEST_F(TaskCreationDialogTest, StudentCardOnlyWithTheNurseryModule)
{
    db->connection().execute(
        "INSERT INTO contacts (id, name) VALUES ('c1', 'Maya'), ('c2', 'Omar')");
    db->connection().execute(
        "INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
        "emergency_contact_name, emergency_contact_phone, enrollment_date, status, deleted_at) VALUES "
        "(1, 'Lina', 'Aoun', 0, '', '1', 'x', '1', 0, 'active', NULL),"
        "(2, 'Karim', 'Nasr', 0, '', '1', 'x', '1', 0, 'inactive', NULL),"
        "(3, 'Sara', 'Itani', 0, '', '1', 'x', '1', 0, 'active', 1735689600),"
        "(4, 'Adam', 'Haddad', 0, '', '1', 'x', '1', 0, 'active', NULL)");
    {
        TaskCreationDialog off(*db, nextMonday(), std::nullopt);
        EXPECT_FALSE(off.assignees().offersStudents());
        EXPECT_EQ(off.findChild<QToolButton*>(QStringLiteral("student")), nullptr);
    }
    ASSERT_TRUE(FeatureRowStore::write(*db, QStringLiteral("nursery"), {.value = true}));

    TaskCreationDialog d(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(d, "title")->setText(QStringLiteral("Pick up"));
    TaskAssigneeCards& cards = d.assignees();
    EXPECT_EQ(cards.studentCardText(), QStringLiteral("Student:  None"));
    cards.toggleContact(QStringLiteral("c1"));
    cards.toggleContact(QStringLiteral("c2"));
    EXPECT_EQ(cards.contactCardText(), QStringLiteral("Contacts:  2 selected"));

    // Only active students not deleted are offered; a row chooses and closes.
    QDialog* picker = cards.showStudentSelection();
    auto* list = picker->findChild<QListWidget*>(QStringLiteral("students"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Lina Aoun"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Adam Haddad"));
    EXPECT_EQ(picker->findChild<QPushButton*>(QStringLiteral("clearSelection")), nullptr);
    emit list->itemClicked(list->item(1));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(cards.selectedStudentId(), 4);
    EXPECT_EQ(cards.studentCardText(), QStringLiteral("Student:  Adam Haddad"));

    // The card's remove mark and "Clear selection" (offered while one is chosen) clear it.
    field<QToolButton>(d, "studentEnd")->click();
    EXPECT_EQ(cards.selectedStudentId(), std::nullopt);
    cards.chooseStudent(4);
    picker = cards.showStudentSelection();
    picker->findChild<QPushButton*>(QStringLiteral("clearSelection"))->click();
    EXPECT_EQ(cards.selectedStudentId(), std::nullopt);
    picker = cards.showStudentSelection();
    list = picker->findChild<QListWidget*>(QStringLiteral("students"));
    emit list->itemClicked(list->item(0));

    ASSERT_TRUE(created(d));
    EXPECT_EQ(scalar("SELECT assigned_student_id FROM tasks"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE deleted_at IS NULL"), 2);

    // Arabic counts read "2 محدد"; no students offered: the empty line.
    db->connection().execute("UPDATE students SET status = 'left'");
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    TaskCreationDialog ar(*db, nextMonday(), std::nullopt);
    ar.assignees().toggleContact(QStringLiteral("c1"));
    ar.assignees().toggleContact(QStringLiteral("c2"));
    EXPECT_EQ(ar.assignees().contactCardText(), QStringLiteral("جهات الاتصال:  2 محدد"));
    picker = ar.assignees().showStudentSelection();
    list = picker->findChild<QListWidget*>(QStringLiteral("students"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("لا يوجد طلاب متاحون"));
    picker->reject();
    ar.resize(520, 900);
    ar.show();
    // Side by side from 400 pixels wide, stacked below.
    auto* contactsCard = field<QToolButton>(ar, "contacts");
    auto* studentCard = field<QToolButton>(ar, "student");
    EXPECT_TRUE(QTest::qWaitFor([&] { return contactsCard->mapToGlobal(QPoint()).y() == studentCard->mapToGlobal(QPoint()).y(); }));
    // In Arabic the contacts card stands on the right.
    EXPECT_GT(contactsCard->mapToGlobal(QPoint()).x(), studentCard->mapToGlobal(QPoint()).x());
    test::grabToPng(&ar, QStringLiteral("task_creation_students_arabic"));
    ar.resize(360, 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return contactsCard->mapToGlobal(QPoint()).y() < studentCard->mapToGlobal(QPoint()).y(); }));
    test::grabToPng(&ar, QStringLiteral("task_creation_students_arabic_narrow"));
}

TEST_F(TaskCreationDialogTest, PullingTheGripDownDismisses)
{
    TaskCreationDialog d(*db, nextMonday(), std::nullopt);
    d.resize(420, 700);
    d.show();
    auto* grip = field<TaskPanelHandle>(d, "panelHandle");
    auto* header = d.findChild<QScrollArea*>();
    const int restY = header->y();

    // Upward at rest does nothing; a short slow pull springs back.
    grip->dragStart();
    grip->dragUpdate(-30);
    EXPECT_EQ(grip->offset(), 0);
    grip->dragUpdate(100);
    EXPECT_EQ(grip->offset(), 100);
    grip->dragEnd(120);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return grip->offset() == 0; }));
    d.layout()->activate();
    EXPECT_EQ(header->y(), restY);

    // A short flick dismisses.
    grip->dragStart();
    grip->dragUpdate(40);
    grip->dragEnd(900);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.QDialog::result(), QDialog::Rejected);

    // A long pull with the mouse dismisses too.
    TaskCreationDialog pulled(*db, nextMonday(), std::nullopt);
    pulled.resize(420, 700);
    pulled.show();
    auto* handle = field<TaskPanelHandle>(pulled, "panelHandle");
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 5));
    QTest::mouseMove(handle, QPoint(100, 90), 20);
    QTest::mouseMove(handle, QPoint(100, 200), 200);
    EXPECT_GT(handle->offset(), 150);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 200), 300);
    EXPECT_FALSE(pulled.isVisible());
    EXPECT_TRUE(TaskService(*db).getAllTasks().empty());
}

// The description box is filled and framed in the theme's field colours, its
// "No attachments" readable on it: fixed light greys made a white box on the dark dialog.
TEST_F(TaskCreationDialogTest, TheDescriptionBoxTakesTheThemesFieldColours)
{
    const orvo::test::KeptTheme kept;
    for (const orvo::test::NamedLook& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        orvo::test::applyTheme(look.theme());
        const AppColors& colors = AppTheme::current().colors;
        TaskCreationDialog d(*db, QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)), std::nullopt);
        d.resize(520, 900);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto* box = d.findChild<QFrame*>(QStringLiteral("descriptionBox"));
        ASSERT_TRUE(box);
        const QImage image = box->grab().toImage();
        // Inside the frame, in the margin beside the text field.
        EXPECT_EQ(image.pixelColor(4, image.height() / 2).rgb(), colors.surfaceVariant.rgb());
        auto* none = field<QLabel>(d, "noAttachments");
        const QImage words = none->grab().toImage();
        EXPECT_GE(orvo::test::textContrast(words, words.rect()), 4.5);
    }
}

// The start field's drop-down button is drawn as the program's drop-downs
// are, on the field's fill: no dark frame line beside the arrow, in either theme.
TEST_F(TaskCreationDialogTest, TheStartFieldsDropDownHasNoDarkFrame)
{
    const orvo::test::KeptTheme kept;
    for (const orvo::test::NamedLook& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        orvo::test::applyTheme(look.theme());
        TaskCreationDialog d(*db, QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)), std::nullopt);
        d.resize(520, 900);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto* start = field<QDateTimeEdit>(d, "startDate");
        // Grabbed with its card behind it: the box itself is clear.
        const QImage image = d.grab(QRect(start->mapTo(&d, QPoint()), start->size())).toImage();
        // The box is drawn on its card's field fill.
        const QColor fill = AppTheme::current().colors.surfaceVariant;
        // The button's strip: the last 30 px, out to the field's edges.
        int off = 0;
        for (int x = image.width() - 30; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                const int diff = std::abs(c.lightness() - fill.lightness());
                // The arrow's few pixels aside, nothing far from the fill.
                off += diff > 120 ? 1 : 0;
            }
        EXPECT_LT(off, 30) << off << " pixels far from the field's fill";
    }
}

// In both languages and both themes: the header's day chip in the theme's
// primary on its tint, the start field in Western digits left to right (the
// hours first), and a footer of an outlined Cancel beside a filled Create
// Task of the same height.
TEST_F(TaskCreationDialogTest, TheHeaderChipStartFieldAndFooterFollowTheThemeAndLanguage)
{
    inEachLanguageAndLook([&](const char* language) {
        // As the program switches: the texts and the locale the fields write numbers in.
        QLocale::setDefault(QLocale(QString::fromLatin1(language)));
        const QDateTime start(QDate(QDate::currentDate().year() + 1, 3, 7), QTime(9, 5));
        TaskCreationDialog d(*db, start, std::nullopt);
        d.resize(520, 900);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        const QColor primary = AppTheme::current().scheme.primary;
        auto* chip = field<QFrame>(d, "dateChipFrame");
        // Grabbed with what stands behind: a child's own grab leaves its tint on nothing.
        const auto onDialog = [&](const QWidget* w) {
            return d.grab(QRect(w->mapTo(&d, QPoint(0, 0)), w->size())).toImage();
        };
        const QImage drawn = onDialog(chip);
        // The header's ground beside the chip, on its trailing side.
        const QPoint beside = chip->mapTo(&d, chip->isRightToLeft() ? QPoint(-12, chip->height() / 2)
                                                                    : QPoint(chip->width() + 12, chip->height() / 2));
        const QColor ground = d.grab(QRect(beside, QSize(1, 1))).toImage().pixelColor(0, 0);
        // In the chip's padding, clear of its icon and words.
        const QColor inside = drawn.pixelColor(4, drawn.height() / 2);
        const auto blend = [&](qreal a) {
            return QColor::fromRgbF(primary.redF() * a + ground.redF() * (1 - a), primary.greenF() * a + ground.greenF() * (1 - a),
                                    primary.blueF() * a + ground.blueF() * (1 - a));
        };
        const QColor wanted = blend(0.15);
        EXPECT_LE(std::abs(inside.red() - wanted.red()) + std::abs(inside.green() - wanted.green()) +
                      std::abs(inside.blue() - wanted.blue()), 12)
            << inside.name().toStdString() << " for " << wanted.name().toStdString();
        EXPECT_GE(orvo::test::textContrast(drawn, drawn.rect()), 3.0);

        auto* startDate = field<QDateTimeEdit>(d, "startDate");
        auto* startTime = field<QDateTimeEdit>(d, "startTime");
        EXPECT_EQ(startDate->text(), QStringLiteral("7/3/%1").arg(start.date().year()));
        EXPECT_EQ(startTime->text(), QStringLiteral("09:05"));
        EXPECT_EQ(startDate->layoutDirection(), Qt::LeftToRight);
        EXPECT_EQ(startTime->layoutDirection(), Qt::LeftToRight);

        auto* cancel = field<QPushButton>(d, "cancel");
        auto* create = field<QPushButton>(d, "create");
        EXPECT_EQ(cancel->height(), create->height());
        const QImage button = onDialog(cancel);
        const QColor middle = button.pixelColor(6, button.height() / 2);
        const QColor footer = onDialog(d.findChild<QWidget*>(QStringLiteral("footer"))).pixelColor(2, 2);
        EXPECT_LE(std::abs(middle.lightness() - footer.lightness()), 8)
            << "Cancel is not filled: " << middle.name().toStdString() << " on " << footer.name().toStdString();
    });
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    QLocale::setDefault(QLocale(QLocale::English));
}

TEST_F(TaskCreationDialogTest, PanelHeaderAndAttachmentBar)
{
    // The header chip reads the start's day without leading zeros.
    const QDateTime start(QDate(QDate::currentDate().year() + 1, 3, 7), QTime(10, 0));
    TaskCreationDialog d(*db, start, std::nullopt);
    EXPECT_EQ(field<QLabel>(d, "dateChip")->text(), QStringLiteral("7/3/%1").arg(start.date().year()));
    EXPECT_EQ(field<QPlainTextEdit>(d, "description")->placeholderText(),
              QStringLiteral("Add more details about this task..."));

    // Empty bar shows its line; chips replace it, the name cut past 80 pixels,
    // and only the close mark removes, the others keeping their order.
    d.resize(520, 900);
    d.show();
    auto* none = field<QLabel>(d, "noAttachments");
    EXPECT_TRUE(none->isVisible());
    d.addAttachments({{.name = QStringLiteral("a-very-long-quarterly-report-name.pdf"), .data = QStringLiteral("eA=="),
                       .type = QStringLiteral("application/pdf")},
                      {.name = QStringLiteral("b.txt"), .data = QStringLiteral("eA=="), .type = QStringLiteral("text/plain")}});
    EXPECT_FALSE(none->isVisible());
    auto names = d.findChildren<QLabel*>(QStringLiteral("attachmentName"));
    ASSERT_EQ(names.size(), 2);
    EXPECT_LE(names[0]->fontMetrics().horizontalAdvance(names[0]->text()), 80);
    EXPECT_TRUE(names[0]->text().endsWith(QChar(0x2026)));
    d.findChildren<QToolButton*>(QStringLiteral("removeAttachment")).at(0)->click();
    names = d.findChildren<QLabel*>(QStringLiteral("attachmentName"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0]->text(), QStringLiteral("b.txt"));
    d.findChildren<QToolButton*>(QStringLiteral("removeAttachment")).at(0)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return none->isVisible(); }));

    // Only the chosen circle shows the white check mark; a click moves it.
    const auto dots = d.findChildren<QToolButton*>(QStringLiteral("colour"));
    ASSERT_EQ(dots.size(), 8);
    const auto marked = [](QToolButton* dot) {
        const QImage image = dot->grab().toImage();
        int white = 0;
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
                white += QColor(image.pixel(x, y)).lightness() > 230 ? 1 : 0;
        return white > 10;
    };
    EXPECT_TRUE(marked(dots[0]));
    EXPECT_FALSE(marked(dots[1]));
    dots[1]->click();
    EXPECT_FALSE(marked(dots[0]));
    EXPECT_TRUE(marked(dots[1]));

    // Shown over a window: bottom centre, 520 wide past 600, else the window's width.
    struct Case {
        int windowWidth;
        int panelWidth;
    };
    for (const Case c : {Case{1000, 520}, Case{560, 560}}) {
        QWidget window;
        window.setGeometry(40, 40, c.windowWidth, 700);
        window.show();
        TaskCreationDialog panel(*db, start, std::nullopt, &window);
        panel.show();
        EXPECT_EQ(panel.width(), c.panelWidth) << c.windowWidth;
        EXPECT_LE(panel.height(), 630) << c.windowWidth;
        EXPECT_EQ(panel.geometry().bottom(), window.geometry().bottom()) << c.windowWidth;
        EXPECT_LE(std::abs(panel.geometry().center().x() - window.geometry().center().x()), 1) << c.windowWidth;
    }
}

// The panel keeps its place on the window's bottom edge while it is open: as the
// window is resized or moved, as its form grows, and opened from a dialog over
// the window it rests on the window, not on that dialog.
TEST_F(TaskCreationDialogTest, ThePanelStaysOnTheWindowsBottomEdge)
{
    QWidget window;
    window.setGeometry(40, 40, 1000, 900);
    window.show();
    TaskCreationDialog panel(*db, nextMonday(), std::nullopt, &window);
    panel.show();
    const auto onTheEdge = [&] {
        const QRect area = window.geometry();
        return panel.geometry().bottom() == area.bottom() &&
               std::abs(panel.geometry().center().x() - area.center().x()) <= 1 &&
               panel.height() <= area.height() * 9 / 10;
    };
    EXPECT_TRUE(onTheEdge());
    EXPECT_EQ(panel.width(), 520);

    // A repeating task's fields: the panel grows upwards, its bottom kept.
    const int before = panel.height();
    field<QCheckBox>(panel, "repeat")->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.height() > before && onTheEdge(); }))
        << before << " -> " << panel.height();

    struct Step {
        QRect window;
        int panelWidth;
    };
    for (const Step step : {Step{QRect(40, 40, 560, 500), 560}, Step{QRect(100, 20, 1024, 600), 520},
                            Step{QRect(0, 0, 1280, 720), 520}}) {
        window.setGeometry(step.window);
        EXPECT_TRUE(QTest::qWaitFor([&] { return onTheEdge() && panel.width() == step.panelWidth; }))
            << step.window.width() << "x" << step.window.height() << ": " << panel.geometry().x() << ","
            << panel.geometry().y() << " " << panel.width() << "x" << panel.height();
    }
    panel.close();

    QDialog over(&window);
    over.setGeometry(300, 200, 400, 300);
    over.show();
    TaskCreationDialog fromDialog(*db, nextMonday(), std::nullopt, &over);
    fromDialog.show();
    EXPECT_EQ(fromDialog.geometry().bottom(), window.geometry().bottom());
    EXPECT_EQ(fromDialog.width(), 520);
}

TEST_F(TaskCreationDialogTest, LayoutFollowsTheWidthAndARefusedTitleComesBack)
{
    // Lists side by side from 400 pixels, and so the start beside the
    // duration over the Repeat switch (else the three stacked); footer in one
    // row from 300, else "Create Task" above "Cancel".
    struct Case {
        int width;
        bool listsInRow;
        bool footerInRow;
    };
    TaskCreationDialog d(*db, nextMonday(), std::nullopt);
    d.show();
    auto* priority = field<QComboBox>(d, "priority");
    auto* category = field<QComboBox>(d, "category");
    auto* cancel = field<QPushButton>(d, "cancel");
    auto* create = field<QPushButton>(d, "create");
    for (const Case c : {Case{560, true, true}, Case{420, false, true}, Case{280, false, false}}) {
        d.resize(c.width, 900);
        const auto y = [](QWidget* w) { return w->mapTo(w->window(), w->rect().center()).y(); };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return (y(priority) == y(category)) == c.listsInRow && (y(cancel) == y(create)) == c.footerInRow;
        })) << c.width;
        if (c.footerInRow) {
            EXPECT_NEAR(create->width(), 2 * cancel->width(), 12) << c.width;
        } else {
            EXPECT_LT(y(create), y(cancel)) << c.width;
            EXPECT_EQ(create->width(), cancel->width()) << c.width;
        }
        if (!c.listsInRow) {
            EXPECT_LT(y(priority), y(category)) << c.width;
        }
        QWidget* start = field<QWidget>(d, "start");
        QWidget* duration = field<QWidget>(d, "duration");
        QWidget* repeatSwitch = field<QWidget>(d, "repeat");
        const auto x = [](QWidget* w) { return w->mapTo(w->window(), w->rect().center()).x(); };
        EXPECT_LT(y(duration), y(repeatSwitch)) << c.width;
        EXPECT_EQ(x(duration) == x(start), !c.listsInRow) << c.width;
        if (c.listsInRow) {
            EXPECT_LT(start->mapTo(&d, QPoint(start->width(), 0)).x(), duration->mapTo(&d, QPoint(0, 0)).x()) << c.width;
        } else {
            EXPECT_LT(y(start), y(duration)) << c.width;
        }
    }

    // A blank title at the bottom of a short panel: the form returns to the top.
    d.resize(420, 360);
    auto* bar = d.findChild<QScrollArea*>()->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    EXPECT_FALSE(d.createTask());
    EXPECT_TRUE(field<QLabel>(d, "titleError")->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 5000));
    EXPECT_EQ(d.focusWidget(), field<QLineEdit>(d, "title"));
    EXPECT_EQ(stored(), 0);
}

TEST_F(TaskCreationDialogTest, ScheduleCaptionsInBothLanguages)
{
    struct Case {
        const char* locale;
        QStringList captions;
        QString repeatOn;
    };
    const Case cases[] = {
        {"en", {"Duration", "Repeat", "Repeat Settings", "Frequency", "Select Days", "Number of Occurrences", "Priority", "Category", "Color"}, "ON"},
        {"ar", {"المدة", "تكرار", "إعدادات التكرار", "التكرار", "اختر الأيام", "عدد التكرارات", "الأولوية", "الفئة", "اللون"}, "مفعل"},
    };
    for (const Case& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        TaskCreationDialog d(*db, nextMonday(), std::nullopt);
        repeat(d, QStringLiteral("custom_days"), QStringLiteral("3"));
        d.resize(520, 900);
        d.show();
        QStringList shown;
        for (QLabel* label : d.findChildren<QLabel*>())
            if (label->isVisible()) shown << label->text();
        for (const QString& caption : c.captions) EXPECT_TRUE(shown.contains(caption)) << c.locale << " " << caption.toStdString();
        EXPECT_EQ(field<QLabel>(d, "repeatState")->text(), c.repeatOn) << c.locale;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        test::grabToPng(&d, QStringLiteral("task_creation_repeat_%1").arg(QString::fromLatin1(c.locale)));
        // Date Range hides the count and its caption.
        field<QRadioButton>(d, "dateRange")->setChecked(true);
        EXPECT_FALSE(field<QLineEdit>(d, "count")->isVisible()) << c.locale;
    }
}
