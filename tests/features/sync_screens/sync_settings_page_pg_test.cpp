// The "Sync & Data" page over a real server: the users sharing the signed-in
// account database come from PostgresService on a worker, the owner first,
// and signing out leaves only the sign-in text.
#include "app/features/sync_screens/pages/sync_settings_page.h"
#include "tests/features/sync_screens/sync_screen_services_fixture.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/services/remote/remote_test_env.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Gathers label texts in child order, leaving out empty ones. It asks isHidden() rather than
// isVisible() because labels on a page that was never shown still count, which the check after
// sign-out relies on: that second page gets no show().
QStringList shownTexts(const QWidget* parent)
{
    QStringList all;
    for (const QLabel* l : parent->findChildren<QLabel*>())
        if (!l->text().isEmpty() && !l->isHidden()) all << l->text();
    return all;
}

TEST(SyncSettingsPagePg, UsersOfTheSignedInDatabase)
{
    RemoteTestEnv env;
    ASSERT_TRUE(env.ready());
    env.useSettings();
    PostgresService& postgres = PostgresService::instance();
    postgres.logout();
    // The service instances are shared by the whole process, so both start from a known state
    // whatever ran before.
    AutoSyncService::instance().resetForTesting();

    // The owner's name is part of the account database's name.
    const QString owner = QStringLiteral("owner%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // With the name owner123 the database is real_user_owner123_db and the server's user
    // real_owner123, while the sign-in and the tile use the bare owner123. real_sami shares that
    // database; real_other has another one and must not get a tile.
    const QString db = QStringLiteral("real_user_%1_db").arg(owner);
    env.addUser(QStringLiteral("real_") + owner, PasswordHasher::sha256Hex(QStringLiteral("pw")), db);
    env.addUser(QStringLiteral("real_sami"), PasswordHasher::sha256Hex(QStringLiteral("pw")), db);
    env.addUser(QStringLiteral("real_other"), PasswordHasher::sha256Hex(QStringLiteral("pw")), QStringLiteral("other_db"));
    ASSERT_TRUE(postgres.authenticateUserWithDetails(owner, QStringLiteral("pw"), {},
                                                     PostgresService::AccountSetup::credentialsOnly).success);

    auto page = std::make_unique<SyncSettingsPage>(test::syncScreenServices());
    page->show();
    // The users come from a worker, so the wait has to keep the event loop running for the answer
    // to reach the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoadingUsers(); }, 20000));
    QCoreApplication::processEvents();
    const auto tiles = page->usersBox()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(owner|user)Tile$")));
    ASSERT_EQ(tiles.size(), 2);
    const QStringList first = shownTexts(tiles[0]);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], owner);
    EXPECT_EQ(first[1], QStringLiteral("Owner"));
    // Only the shape of the date is checked, since the join date depends on the day the test runs.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Joined \\d{1,2}/\\d{1,2}/\\d{4}$")).match(first[2]).hasMatch())
        << first[2].toStdString();
    EXPECT_EQ(shownTexts(tiles[1]).value(0), QStringLiteral("sami"));
    EXPECT_EQ(tiles[1]->objectName(), QStringLiteral("userTile"));
    EXPECT_NE(page->usersBox()->findChild<QWidget*>(QStringLiteral("infoBox")), nullptr) << "the owner is the main user";

    postgres.logout();
    // A new page is built after the logout, so this checks what a page shows when it opens signed
    // out, not how an open one changes.
    page = std::make_unique<SyncSettingsPage>(test::syncScreenServices());
    EXPECT_EQ(shownTexts(page->usersBox()), QStringList{QStringLiteral("Sign in to view database users")});
    page.reset();
    AutoSyncService::instance().resetForTesting();
}

}  // namespace
}  // namespace orvo::test
