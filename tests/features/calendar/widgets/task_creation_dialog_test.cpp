// The task creation form offscreen on a real business file: refusals that
// store nothing, the series it stores, the typed counts and durations, and
// grabs in both languages at two widths.
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_creation_dialog.h"
#include "app/l10n/app_localizations.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace orvo;

class TaskCreationDialogTest : public test::DataServiceFixture {
protected:
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        DataServiceFixture::TearDown();
    }
    template <typename W>
    static W* field(const QWidget& d, const char* name)
    {
        auto* w = d.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void repeat(TaskCreationDialog& d, const QString& frequency, const QString& count)
    {
        field<QCheckBox>(d, "repeat")->setChecked(true);
        auto* f = field<QComboBox>(d, "frequency");
        f->setCurrentIndex(f->findData(frequency));
        emit f->activated(f->currentIndex());
        field<QLineEdit>(d, "count")->setText(count);
    }
    [[nodiscard]] qint64 stored() const { return scalar("SELECT count(*) FROM tasks"); }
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

    TaskCreationDialog noDays(*db, nextMonday(), std::nullopt);
    field<QLineEdit>(noDays, "title")->setText(QStringLiteral("Call"));
    repeat(noDays, QStringLiteral("custom_days"), QStringLiteral("3"));
    EXPECT_FALSE(noDays.createTask());
    EXPECT_EQ(noDays.lastMessage(), QStringLiteral("Please select at least one day for recurring tasks."));
    EXPECT_EQ(stored(), 0);

    // Count 1 with no weekday: one plain task, no warning.
    field<QLineEdit>(noDays, "count")->setText(QStringLiteral("0"));
    EXPECT_TRUE(noDays.createTask());
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(scalar("SELECT is_recurring FROM tasks"), 0);
}

TEST_F(TaskCreationDialogTest, StoresSeries)
{
    const qint64 calendar = scalar("SELECT id FROM calendars LIMIT 1");
    TaskCreationDialog weekly(*db, nextMonday(), calendar);
    field<QLineEdit>(weekly, "title")->setText(QStringLiteral(" Standup "));
    repeat(weekly, QStringLiteral("weekly"), QStringLiteral("3"));
    ASSERT_TRUE(weekly.createTask());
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
    days.toggleContact(QStringLiteral("c2"));
    days.toggleContact(QStringLiteral("c1"));
    days.toggleContact(QStringLiteral("c2"));
    EXPECT_EQ(field<QToolButton>(days, "contacts")->text(), QStringLiteral("Contacts:  Maya"));
    repeat(days, QStringLiteral("custom_days"), QStringLiteral("2"));
    field<QToolButton>(days, "day5")->setChecked(true);
    field<QToolButton>(days, "day1")->setChecked(true);
    ASSERT_TRUE(days.createTask());
    EXPECT_EQ(scalar("SELECT count(*) FROM tasks WHERE title = 'Gym' AND recurring_days = '1,5'"), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE contact_id = 'c1' AND deleted_at IS NULL"), 4);
    EXPECT_EQ(scalar("SELECT count(*) FROM task_contacts WHERE contact_id = 'c2'"), 0);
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
    test::grabToPng(&ar, QStringLiteral("task_creation_arabic"));
    EXPECT_EQ(ar.layoutDirection(), Qt::RightToLeft);
}
