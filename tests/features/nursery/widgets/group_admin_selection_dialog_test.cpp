// The class admin dialog offscreen on a real business file: what it shows
// with and without an admin, an empty or failing account list, Remove and a
// failed Assign, and an answer that arrives after it closed.
#include "app/features/nursery/widgets/group_admin_selection_dialog.h"
#include "app/services/remote/postgres_service.h"
#include "base/workers/worker_pool.h"
#include "tests/features/nursery/school_fixture.h"
#include "tests/support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <stdexcept>

namespace orvo {
namespace {

// Runs the class admin dialog against a student_groups row in the fixture's database, with the
// account list supplied by a function that each test may replace. The helper open() shows the
// dialog and waits until that list has arrived or failed, so the tests can look at the buttons
// straight away. The last test builds its dialog itself, because it has to hold the list back. The
// accounts' numeric ids come back as text, both in the selected id and in the radio button names
// such as "user_9".
QList<QVariantMap> accounts()
{
    return {QVariantMap{{"id", 7}, {"username", "sara"}}, QVariantMap{{"id", 9}, {"username", "omar"}}};
}

class GroupAdminSelectionDialogTest : public test::SchoolFixture {
protected:
    void SetUp() override
    {
        SchoolFixture::SetUp();
        db->connection().execute("INSERT INTO student_groups (name, coach_user_id) VALUES ('Blue', '42')");
        // The id is read right after the insert, before another insert on this connection can
        // replace it.
        groupId = db->connection().lastInsertRowId();
    }

    // A group of 0 stands for the row made in SetUp, and another id is used as given. The admin
    // and the name go to the dialog as passed, whatever the row holds. Waiting runs the event
    // loop, which the answer needs to reach the dialog.
    std::unique_ptr<GroupAdminSelectionDialog> open(std::optional<QString> admin, std::optional<QString> name,
                                                    BusinessUsersSource users = accounts, qint64 group = 0)
    {
        auto dialog = std::make_unique<GroupAdminSelectionDialog>(group ? group : groupId, admin, name, *db, users);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading(); }, 10000));
        return dialog;
    }
    static QPushButton* button(QWidget* d, const char* name) { return d->findChild<QPushButton*>(name); }
    // A missing label and a blank one both read as empty, so a test can ask for "no admin" without
    // caring which it is.
    static QString current(QWidget* d)
    {
        auto* label = d->findChild<QLabel*>("currentAdmin");
        return label ? label->text() : QString();
    }

    qint64 groupId = 0;
};

TEST_F(GroupAdminSelectionDialogTest, WithoutAdminAssignWaitsForAPick)
{
    auto dialog = open(std::nullopt, std::nullopt);
    test::grabToPng(dialog.get(), QStringLiteral("group_admin_none"));
    EXPECT_TRUE(current(dialog.get()).isEmpty());
    EXPECT_FALSE(button(dialog.get(), "removeButton")->isVisible());
    EXPECT_FALSE(button(dialog.get(), "assignButton")->isEnabled());
    dialog->findChild<QRadioButton*>("user_9")->click();
    EXPECT_EQ(dialog->selectedUserId(), QStringLiteral("9"));
    EXPECT_TRUE(button(dialog.get(), "assignButton")->isEnabled());
}

TEST_F(GroupAdminSelectionDialogTest, AdminWithoutUserNameShowsItsIdAndReselectingItKeepsAssignOff)
{
    auto dialog = open(QStringLiteral("42"), std::nullopt);
    test::grabToPng(dialog.get(), QStringLiteral("group_admin_by_id"));
    EXPECT_TRUE(current(dialog.get()).contains("User ID: 42"));
    EXPECT_TRUE(button(dialog.get(), "removeButton")->isVisible());
    // Picking the admin the class already has is no change, so there is nothing to assign.
    dialog->selectUser(QStringLiteral("42"));
    EXPECT_FALSE(button(dialog.get(), "assignButton")->isEnabled());
}

TEST_F(GroupAdminSelectionDialogTest, EmptyOrFailingAccountListsAreShown)
{
    // Nobody signed in to the server: its list is empty.
    auto empty = open(std::nullopt, std::nullopt, [] { return PostgresService::instance().getUsersInSameDatabase(); });
    test::grabToPng(empty.get(), QStringLiteral("group_admin_no_users"));
    EXPECT_TRUE(empty->findChild<QLabel*>("noUsers")->isVisible());

    // The throwing source stands for a server out of reach. The current admin comes from the
    // arguments and not from the list, so it still shows.
    auto failing = open(QStringLiteral("7"), QStringLiteral("sara"),
                        [] () -> QList<QVariantMap> { throw std::runtime_error("connection refused"); });
    test::grabToPng(failing.get(), QStringLiteral("group_admin_offline"));
    EXPECT_EQ(failing->findChild<QLabel*>("errorText")->text(),
              "Unable to load users from server. You may be offline.");
    EXPECT_TRUE(current(failing.get()).contains("sara"));
}

TEST_F(GroupAdminSelectionDialogTest, RemoveWritesAtOnceAndCloses)
{
    auto dialog = open(QStringLiteral("42"), QStringLiteral("lee"));
    button(dialog.get(), "removeButton")->click();
    // Nothing is waited for here: the result and the emptied column must be there as soon as
    // click() returns.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(db->studentGroups().findByKey(groupId)->coachUserId);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("student_groups")));
}

TEST_F(GroupAdminSelectionDialogTest, AssignClosesOrStaysOpenWithTheSelectionOnFailure)
{
    // No class has the id 404, so the write fails. The dialog then has to stay open with the pick
    // intact and Assign enabled for another try.
    auto missing = open(std::nullopt, std::nullopt, accounts, 404);
    missing->selectUser(QStringLiteral("7"));
    missing->assignAdmin();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !missing->isSaving(); }, 10000));
    test::grabToPng(missing.get(), QStringLiteral("group_admin_failed_assign"));
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->selectedUserId(), QStringLiteral("7"));
    EXPECT_TRUE(button(missing.get(), "assignButton")->isEnabled());

    auto dialog = open(QStringLiteral("42"), std::nullopt);
    dialog->selectUser(QStringLiteral("7"));
    button(dialog.get(), "assignButton")->click();
    // Assign finishes later, unlike Remove, so the test waits for the dialog to close before
    // reading the row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10000));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(db->studentGroups().findByKey(groupId)->coachUserId, QStringLiteral("7"));
}

TEST_F(GroupAdminSelectionDialogTest, AnAnswerAfterClosingChangesNothing)
{
    // The semaphore starts at 0 and holds the account source until release() is called. It is
    // declared before the dialog so that it outlives it.
    QSemaphore release;
    GroupAdminSelectionDialog dialog(groupId, std::nullopt, std::nullopt, *db, [&release] {
        release.acquire();
        return accounts();
    });
    dialog.show();
    dialog.reject();
    release.release();
    // First the worker has to finish, then the events it posted have to run. Without both steps
    // the checks could pass merely because the answer had not arrived yet.
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
    // The late answer is dropped whole: the loading state stays as it was and no radio button is
    // made.
    EXPECT_TRUE(dialog.isLoading());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("user_7"));
}

}  // namespace
}  // namespace orvo
