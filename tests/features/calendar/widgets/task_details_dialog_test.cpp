// The task details dialog offscreen on a real business file: the status and
// rows it shows, the arranged change records, the actions it offers and
// runs, and attachments saved twice as two files.
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/task_assignee_pill.h"
#include "app/features/calendar/widgets/task_delete_scope_dialog.h"
#include "app/features/calendar/widgets/task_details_dialog.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <algorithm>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace orvo;

// Opens the details dialog on a stored task and compares its labels, actions and files with what
// the task holds, then reads the task back to see what an action did. Questions are answered
// through setPrompts(), whose three functions stand for the confirmation, the series scope and the
// new time, so that runAction() does not wait for a user. Only the test of the series question
// runs the real modal window, and it answers from a timer. stored() supplies the filled task for
// the tests that need rows, attachments and a series.
class TaskDetailsDialogTest : public test::DataServiceFixture {
protected:
    // Fills each part that has a row or section of its own and returns the task as the listing
    // reads it. front() is this task only while the file holds no other, so it is meant to be
    // called once per test.
    Task stored()
    {
        db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Maya Haddad')");
        Task t;
        t.title = QStringLiteral("Visit the supplier");
        // The two dated records stand before the text here, while the dialog is expected to open
        // the section with "Call the supplier" and a blank line.
        t.description = QStringLiteral("[Mar 5, 2:30 PM] Cancelled\n[Mar 7, 9:00 AM] Completed\n\nCall the supplier");
        t.dateTime = QDateTime::currentDateTime().addDays(2);
        t.color = 0xFF4CAF50;
        t.priority = QStringLiteral("High");
        t.category = QStringLiteral("work");
        t.durationMinutes = 90;
        t.isRecurring = true;
        // Shown as "Mon, Fri": day 1 is Monday and day 5 is Friday.
        t.recurringDays = std::vector<int>{1, 5};
        t.recurringOccurrences = 10;
        // Makes the task a member of a series, so deleting it asks for the scope instead of a
        // plain confirmation.
        t.recurringParentId = QStringLiteral("123");
        Contact c;
        c.id = QStringLiteral("c1");
        t.assignedContacts = {c};
        // The three lists belong together by index: entry 0 of each describes report.pdf, entry 1
        // prices.xlsx. A new attachment needs an entry in all three.
        t.attachmentNames = QStringList{QStringLiteral("report.pdf"), QStringLiteral("prices.xlsx")};
        t.attachmentData = QStringList{QStringLiteral("JVBERg=="), QStringLiteral("UEs=")};
        t.attachmentTypes = QStringList{QStringLiteral("application/pdf"),
                                        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")};
        TaskService(*db).addTask(t);
        return TaskService(*db).getAllTasks().front();
    }
    // Answers with a marker when the label does not exist, so that a test fails with a readable
    // text instead of following a null pointer.
    static QString label(const QWidget& w, const QString& name)
    {
        const auto* l = w.findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<missing>");
    }
    // Recognises the actions by their tooltips, in the order of the object tree. "Download" and
    // "Remove" are left out, so that the list holds only what is offered for the task as a whole.
    static QStringList actions(const QWidget& w)
    {
        QStringList names;
        for (const auto* b : w.findChildren<QToolButton*>())
            if (!b->toolTip().isEmpty() && b->toolTip() != QLatin1String("Download") &&
                b->toolTip() != QLatin1String("Remove"))
                names << b->toolTip();
        return names;
    }
};

TEST_F(TaskDetailsDialogTest, ShowsTheTaskAndRunsItsActions)
{
    const Task task = stored();
    int changed = 0;
    TaskDetailsDialog dialog(*db, task, [&] { ++changed; });
    dialog.resize(420, 760);
    dialog.show();
    test::grabToPng(&dialog, QStringLiteral("task_details_narrow"));
    dialog.resize(500, 900);
    test::grabToPng(&dialog, QStringLiteral("task_details_wide"));

    EXPECT_EQ(label(dialog, QStringLiteral("status")), QStringLiteral("Pending"));
    EXPECT_EQ(label(dialog, QStringLiteral("value:Priority")), QStringLiteral("HIGH"));
    // 90 minutes are split into one hour and the 30 that remain.
    EXPECT_EQ(label(dialog, QStringLiteral("value:Duration")), QStringLiteral("1 hour 30 minutes"));
    EXPECT_EQ(label(dialog, QStringLiteral("value:Recurring Task")), QStringLiteral("Every Mon, Fri (10 occurrences)"));
    ASSERT_NE(dialog.findChild<TaskAssigneePill*>(), nullptr);
    EXPECT_EQ(dialog.findChild<TaskAssigneePill*>()->label(), QStringLiteral("Maya Haddad"));
    EXPECT_TRUE(label(dialog, QStringLiteral("changes")).startsWith(QStringLiteral("Call the supplier\n\n")));
    // The changes and the attachments each open under a divider.
    EXPECT_EQ(dialog.findChildren<QFrame*>(QStringLiteral("divider")).size(), 2);
    EXPECT_EQ(actions(dialog), QStringList({QStringLiteral("Cancel Task"), QStringLiteral("Postpone Task"),
                                            QStringLiteral("Delete Task"), QStringLiteral("Mark Complete")}));

    // The listed task has not read its contents: saving reads them, twice gives two files.
    QTemporaryDir folder;
    const QString first = dialog.downloadAttachment(0, folder.path());
    // The name is taken by the first file, so a number is put before the extension and the first
    // file stays as it was.
    const QString second = dialog.downloadAttachment(0, folder.path());
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("report.pdf"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("report (1).pdf"));

    // A series member asks for the scope; dismissing deletes nothing and keeps the dialog.
    QString scope;
    // The scope function captures the variable by reference, so the test changes the answer
    // between the two runs without setting the prompts again. The empty string of the first run
    // stands for a dismissed question.
    dialog.setPrompts({[](const QString&, const QString&, const QString&, const QString&) { return true; }, [&] { return scope; },
                       [](const QDateTime&) { return QDateTime(); }});
    dialog.runAction(QStringLiteral("Delete Task"));
    EXPECT_EQ(changed, 0);
    EXPECT_TRUE(dialog.isVisible());
    scope = QStringLiteral("single");
    dialog.runAction(QStringLiteral("Delete Task"));
    // Now the delete goes through: one callback, the dialog closed, and the task gone from the
    // listing.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(TaskService(*db).getAllTasks().empty());
}

// A title, category, change record, file or contact name typed with angle
// brackets reads as typed: as markup "Call<br>supplier" stood on two lines.
TEST_F(TaskDetailsDialogTest, TypedTextsReadAsTypedNeverAsMarkup)
{
    // The contact has to exist before the task that links to it, and its name is what the pill
    // shows.
    db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c2', '<i>Maya</i>')");
    Task t;
    t.title = QStringLiteral("Call<br>supplier");
    t.description = QStringLiteral("<b>bring</b> samples");
    t.dateTime = QDateTime::currentDateTime().addDays(2);
    t.category = QStringLiteral("<u>misc</u>");
    Contact c;
    c.id = QStringLiteral("c2");
    t.assignedContacts = {c};
    t.attachmentNames = QStringList{QStringLiteral("<s>a</s>.pdf")};
    t.attachmentData = QStringList{QStringLiteral("JVBERg==")};
    t.attachmentTypes = QStringList{QStringLiteral("application/pdf")};
    TaskService(*db).addTask(t);
    TaskDetailsDialog dialog(*db, TaskService(*db).getAllTasks().front(), [] {});
    dialog.show();
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    for (const char* typed : {"Call<br>supplier", "<b>bring</b> samples", "<s>a</s>.pdf", "<i>Maya</i>"}) {
        const auto shown = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == typed; });
        ASSERT_NE(shown, labels.end()) << typed;
        // Finding the text is not enough: QLabel returns the string it was given even when it
        // draws it as markup. Its default format guesses from the content, so only an explicit
        // plain format keeps the brackets visible.
        EXPECT_EQ((*shown)->textFormat(), Qt::PlainText) << typed;
    }
}

// Each confirmation names its own two buttons; postponing shows where the
// task stands and where it goes. A refusal changes nothing.
TEST_F(TaskDetailsDialogTest, ConfirmationsNameTheirButtonsAndThePostponementBothTimes)
{
    Task task = stored();
    task.recurringParentId.reset();  // asked alone, not as a series member
    // A fixed time of day, so that the expected text can say "3:30 PM" whenever the test runs.
    const QDateTime to(QDate::currentDate().addDays(2), QTime(15, 30));
    struct Case {
        const char* action;
        const char* confirm;
        const char* refuse;
        QStringList lines;  // what the question carries
    };
    // The "From" line is checked only up to " at ", because the task's time of day is the moment
    // at which it was stored.
    const Case cases[] = {
        {"Cancel Task", "Cancel Task", "Keep Task", {"This will mark the task as cancelled."}},
        {"Postpone Task", "Postpone", "Cancel",
         {QStringLiteral("From: ") + task.dateTime.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at "),
          QStringLiteral("To: ") + to.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at 3:30 PM")}},
        {"Delete Task", "Delete", "Cancel", {QStringLiteral("Are you sure you want to delete \"%1\"?").arg(task.title)}},
    };
    for (const Case& c : cases) {
        int changed = 0;
        TaskDetailsDialog dialog(*db, task, [&] { ++changed; });
        QString text, confirm, refuse;
        // Records what the question was given and answers no, so each action stops at its
        // confirmation. The time function returns a real target, without which postponing would
        // have nothing to ask about.
        dialog.setPrompts({[&](const QString&, const QString& t, const QString& yes, const QString& no) {
                               text = t;
                               confirm = yes;
                               refuse = no;
                               return false;
                           },
                           [] { return QString(); }, [&](const QDateTime&) { return to; }});
        dialog.runAction(QString::fromLatin1(c.action));
        EXPECT_EQ(confirm, QString::fromLatin1(c.confirm)) << c.action;
        EXPECT_EQ(refuse, QString::fromLatin1(c.refuse)) << c.action;
        for (const QString& line : c.lines) EXPECT_TRUE(text.contains(line)) << c.action << ": " << text.toStdString();
        EXPECT_EQ(changed, 0) << c.action;
        const Task kept = *TaskService(*db).getTask(task.id);
        EXPECT_FALSE(kept.isCancelled) << c.action;
        // Both times were read from the database, so any rounding in storing affects them alike.
        EXPECT_EQ(kept.dateTime, task.dateTime) << c.action;
    }
}

// The program's own question for a series member: a notice, two cards that
// say what each deletes, and Cancel; each answers its scope.
TEST_F(TaskDetailsDialogTest, TheSeriesQuestionOffersTwoCardsThatSayWhatTheyDelete)
{
    struct Case {
        const char* press;  // object name of the button pressed
        const char* answer;
        const char* singleSubtitle;
        const char* seriesSubtitle;
    };
    // Cancel answers with the empty string, the same value the dialog's delete action takes as
    // dismissed.
    const Case cases[] = {
        {"deleteSingle", "single", "Delete only this instance", "Delete all tasks in this recurring series"},
        {"deleteSeries", "series", "Delete only this instance", "Delete all tasks in this recurring series"},
        {"deleteScopeCancel", "", "Delete only this instance", "Delete all tasks in this recurring series"},
    };
    QWidget parent;
    for (const Case& c : cases) {
        QStringList subtitles;
        bool notice = false;
        // ask() blocks in its own event loop, so the press has to be queued beforehand. The timer
        // fires once that loop runs, when the question is the active modal window.
        QTimer::singleShot(0, &parent, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            notice = dialog->findChild<QFrame*>(QStringLiteral("seriesNotice")) != nullptr;
            for (const char* name : {"deleteSingleSubtitle", "deleteSeriesSubtitle"})
                if (auto* l = dialog->findChild<QLabel*>(QString::fromLatin1(name))) subtitles << l->text();
            auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.press));
            ASSERT_NE(button, nullptr) << c.press;
            button->click();
        });
        // By the time ask() returns the timer function has run, so notice and subtitles are filled
        // for the checks below.
        EXPECT_EQ(TaskDeleteScopeDialog::ask(&parent), QString::fromUtf8(c.answer)) << c.press;
        EXPECT_TRUE(notice);
        EXPECT_EQ(subtitles, (QStringList{QString::fromUtf8(c.singleSubtitle), QString::fromUtf8(c.seriesSubtitle)})) << c.press;
    }
}

TEST_F(TaskDetailsDialogTest, CompletedTaskOffersOnlyDeleteAndIncomplete)
{
    Task task = stored();
    int changed = 0;
    TaskDetailsDialog open(*db, task, [&] { ++changed; });
    open.runAction(QStringLiteral("Mark Complete"));
    EXPECT_EQ(changed, 1);
    // Read again because the task in hand still says that it is open; the second dialog has to be
    // built from the completed state.
    const Task done = *TaskService(*db).getTask(task.id);
    ASSERT_TRUE(done.isCompleted);
    TaskDetailsDialog dialog(*db, done, {});
    dialog.resize(420, 700);
    dialog.show();
    test::grabToPng(&dialog, QStringLiteral("task_details_completed"));
    EXPECT_EQ(label(dialog, QStringLiteral("status")), QStringLiteral("Completed"));
    // Cancelling and postponing are no longer offered, and the completion button now names the way
    // back.
    EXPECT_EQ(actions(dialog), QStringList({QStringLiteral("Delete Task"), QStringLiteral("Mark Incomplete")}));
}
