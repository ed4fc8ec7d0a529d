// The people-management screen as the program composes it, over a signed-in
// user's real business file: the Recruiting card's list opens Job
// Requisitions, whose cards name their position and move on through their
// visible "Actions" button, approval only for the position's budget owner
// signed in; the employee list shows the job title typed when hiring.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/pages/hr_card_moves.h"
#include "app/features/hr/pages/hr_category_card.h"
#include "app/features/hr/pages/hr_main_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"
#include "app/providers/auth_provider.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/startup/composition.h"
#include "app/theme/theme_manager.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace orvo {
namespace {

// Each test works in a temporary data folder of its own. SetUp points LOCALAPPDATA at it, starts
// the logger, opens the user's file and composes the program, in that order; TearDown undoes this
// from the other end. The tests then act on the screen through clickMove and read the outcome from
// the database with c() and status().
class PeopleCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set before the logger and the database start, so that a folder either of them looks up
        // from the environment is the temporary one.
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        // A user name that is an address is the sign-in e-mail as it stands.
        AppDatabase::reinitializeForUser(QStringLiteral("owner@example.com"));
        test::composeOnce();
    }
    void TearDown() override
    {
        // Jobs still running may use the connection, and their results come back as posted events,
        // so both are finished before the database closes.
        orvo::workerPool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        AppDatabase::closeDatabase();
        AppLogger::resetForTesting();
        localData.reset();
    }
    static sql::Connection& c() { return AppDatabase::getInstance().connection(); }
    static QString status()
    {
        // Reads the stored row, not the card, so a card that merely looks moved does not pass. The
        // result is used unchecked: requisition r1 must already be inserted.
        return c().queryValue("SELECT status FROM job_requisitions WHERE id = 'r1'")->text();
    }
    static bool clickMove(HrRecordPage& page, int row, const QString& label)
    {
        // Goes the way a user does: the row's button, the menu it opens, the entry with exactly
        // this text. False means no button, no open menu, no such entry, or a page still loading
        // after 30 seconds. True means only that the entry was clicked and loading ended; a
        // refused move returns true as well, so callers check status().
        const QRect button = page.buttonRect(row, HrCardAction::actions);
        if (button.isEmpty()) return false;
        QTest::mouseClick(page.listView()->viewport(), Qt::LeftButton, {}, button.center());
        QMenu* menu = HrCardMoves::of(&page)->openMenu();
        if (!menu) return false;
        for (QAction* action : menu->actions()) {
            if (action->text() != label) continue;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            // Delivers the calls the click queued before isLoading is read. Otherwise the wait
            // could end at once on a page that has not yet begun to reload.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            return QTest::qWaitFor([&] { return !page.isLoading(); }, 30000);
        }
        // A menu left open would still be a popup in front of the page when the next click comes.
        menu->close();
        return false;
    }

    QTemporaryDir dir;
    test::TempPreferences preferences;
    std::unique_ptr<test::ScopedEnv> localData;
};

TEST_F(PeopleCompositionTest, ARequisitionMovesOnThroughItsActionsButtonAndOnlyItsBudgetOwnerApproves)
{
    // Position p1 starts without a budget owner and hiring manager e1 without a manager, so nobody
    // can approve r1 yet. Employee e2 carries the address the user signed in with.
    c().exec("INSERT INTO employees (id, first_name, last_name, email, updated_at) VALUES "
             "('e1', 'Hala', 'Manager', 'hala@example.com', 1), ('e2', 'Omar', 'Owner', 'owner@example.com', 1);"
             "INSERT INTO jobs (id, title, updated_at) VALUES ('j1', 'Lead Teacher', 1);"
             "INSERT INTO positions (id, job_id, position_code, updated_at) VALUES ('p1', 'j1', 'POS-1', 1);"
             "INSERT INTO job_requisitions (id, requisition_number, position_id, hiring_manager_id, status, created_at, "
             "updated_at) VALUES ('r1', 'REQ-1', 'p1', 'e1', 'draft', 1, 1)");
    const auto factory = PageRegistry::logicalPage(QStringLiteral("hr"));
    ASSERT_TRUE(factory);
    HomeController home(&Composition::readHomeFeatureFlags);
    std::unique_ptr<QWidget> made(factory->factory(home));
    auto* shell = qobject_cast<HrMainPage*>(made.get());
    ASSERT_TRUE(shell);
    // Listens from before the first move, so the list compared at the end holds the messages of
    // all three moves in order.
    QSignalSpy messages(shell, &HrMainPage::messageShown);
    shell->resize(1200, 700);
    shell->show();

    auto* recruiting = shell->findChild<HrCategoryCard*>(QStringLiteral("hrCategory_6"));
    ASSERT_TRUE(recruiting);
    EXPECT_EQ(recruiting->label(), QStringLiteral("Recruiting"));
    recruiting->menu()->actions().at(0)->trigger();  // "Job Requisitions"
    EXPECT_TRUE(recruiting->isCurrent());
    auto* page = qobject_cast<HrRecordPage*>(shell->currentPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 30000));
    ASSERT_EQ(page->listModel()->rowCount(), 1);
    EXPECT_TRUE(page->listModel()->cardAt(0).subtitle.startsWith(QStringLiteral("Lead Teacher (POS-1)")));

    ASSERT_TRUE(clickMove(*page, 0, QStringLiteral("Submit for Approval")));
    EXPECT_EQ(status(), QStringLiteral("pending_approval"));
    // While the position names no budget owner nobody may approve; then its owner, signed in, does.
    c().exec("UPDATE employees SET email = 'nobody@example.com' WHERE id = 'e2'");
    ASSERT_TRUE(clickMove(*page, 0, QStringLiteral("Approve")));
    EXPECT_EQ(status(), QStringLiteral("pending_approval"));
    // The page is not asked to reload between this write and the click, so the approval has to
    // find the new owner in the file.
    c().exec("UPDATE positions SET budget_owner_id = 'e2'; UPDATE employees SET email = 'owner@example.com' WHERE id = 'e2'");
    ASSERT_TRUE(clickMove(*page, 0, QStringLiteral("Approve")));
    EXPECT_EQ(status(), QStringLiteral("open"));
    EXPECT_EQ(c().queryValue("SELECT approved_by_id FROM job_requisitions WHERE id = 'r1'")->text(), "e2");
    QStringList shown;
    for (const auto& args : messages) shown << args.at(0).toString();
    EXPECT_EQ(shown, QStringList({"Requisition submitted for approval",
                                  "Error: Nobody may approve this requisition yet: give its position a budget owner "
                                  "or its hiring manager a manager",
                                  "Requisition approved and opened"}));
}

}  // namespace
}  // namespace orvo
