// The Account page signed in to a real account on the test cluster: the
// password change through its dialog (a wrong current password shows the
// server's answer and keeps the dialog; the right one changes it and says
// so; opened by keys it has them), and the sign-out question (Cancel, a
// click outside and Escape keep the session, Logout ends it).
#include "app/data/app_database.h"
#include "app/features/settings/pages/account_settings_page.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "app/features/settings/pages/change_password_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/sign_out_sync_dialog.h"
#include "app/providers/auth_provider.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/modal_barrier.h"
#include "app/widgets/notification_card.h"
#include "tests/pages/page_test_theme.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// A fresh file's own rows (settings, the main warehouse, the calendar) are not
// on the server before its first sync; with no sync service here the sign-out
// says how many wait, and signing out anyway goes on.
void signOutAnywayPastTheUnsentRows()
{
    SignOutSyncDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&dialog] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if ((dialog = qobject_cast<SignOutSyncDialog*>(w)) && dialog->isVisible()) return true;
            return false;
        },
        30000));
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->stage() == SignOutSyncDialog::Stage::leftUnsent; }, 30000));
    EXPECT_TRUE(dialog->message()->text().contains(QStringLiteral("could not be sent"))) << dialog->message()->text().toStdString();
    dialog->signOutButton()->click();
}

QString accountSnackText()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

class AccountSettingsRemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applyTheme();
        ASSERT_TRUE(env.ready());
        accountDb = env.newBusinessWithUser(QStringLiteral("acct"), QStringLiteral("real_amira"),
                                            PasswordHasher::hash(QStringLiteral("secret1")));
        ConnectivityService::instance().resetForTesting();
        ConnectivityService::instance().setSecureStore(&store);
        std::optional<LoginResult> result;
        QObject context;
        auth.login(QStringLiteral("amira"), QStringLiteral("secret1"), &context,
                   [&result](const LoginResult& r) { result = r; });
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 60000));
        ASSERT_TRUE(result->success) << result->message.value_or(QString()).toStdString();
        page = std::make_unique<AccountSettingsPage>(test::settingsServices(), AccountSettingsOptions{&auth, {}, {}},
                                                     SettingsPageContext{});
        page->resize(900, 640);
        page->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        page.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AutoSyncService::instance().stopPeriodicSyncTimer();
        AppDatabase::closeDatabase();
        PostgresService::instance().logout();
        ConnectivityService::instance().resetForTesting();
    }
    ChangePasswordDialog* openDialog()
    {
        page->changePasswordButton()->click();
        return page->findChild<ChangePasswordDialog*>();
    }
    static void fill(ChangePasswordDialog& dialog, const char* current, const char* wanted)
    {
        dialog.currentField()->setText(QString::fromUtf8(current));
        dialog.newField()->setText(QString::fromUtf8(wanted));
        dialog.confirmField()->setText(QString::fromUtf8(wanted));
    }

    TempPreferences prefs;
    LogCapture log;  // also the local-data folder of the user files
    RemoteTestEnv env;
    QTemporaryDir storeDir;
    FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    QString accountDb;
    AuthProvider auth;
    std::unique_ptr<AccountSettingsPage> page;
};

TEST_F(AccountSettingsRemoteTest, PasswordChangeShowsTheServersRefusalThenSucceeds)
{
    EXPECT_TRUE(page->changePasswordButton()->isEnabled());
    // Opened by keys, it has them: typing goes into its first field.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->changePasswordButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->changePasswordButton(), Qt::Key_Space);
    QPointer<ChangePasswordDialog> dialog = page->findChild<ChangePasswordDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QApplication::focusWidget(), dialog->currentField()) << "the keys stayed behind the dialog";
    fill(*dialog, "wrong-pass", "secret22");
    dialog->changeButton()->click();
    EXPECT_TRUE(dialog->isLoading());
    // While the change runs a click outside, or Escape, leaves the dialog up.
    QTest::mouseClick(ModalBarrier::of(dialog), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(ModalBarrier::of(dialog), Qt::Key_Escape);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog->isLoading(); }, 30000));
    EXPECT_EQ(accountSnackText(), QStringLiteral("Current password is incorrect"));
    grabToPng(page.get(), QStringLiteral("settings_account_password_refused_en"));

    fill(*dialog, "secret1", "secret22");
    dialog->changeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog || !dialog->isLoading(); }, 30000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog) << "closed after the change";
    EXPECT_EQ(accountSnackText(), QStringLiteral("Password changed successfully"));
    EXPECT_TRUE(auth.isAuthenticated());
    EXPECT_TRUE(PostgresService::instance().changePassword(auth.username().value_or(QString()), QStringLiteral("secret22"),
                                                           QStringLiteral("secret1")).success)
        << "the server took the new password";
}

// The server answers in English; an Arabic page tells its refusal in Arabic.
TEST_F(AccountSettingsRemoteTest, AnArabicPageTellsTheServersRefusalInArabic)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    page = std::make_unique<AccountSettingsPage>(test::settingsServices(), AccountSettingsOptions{&auth, {}, {}},
                                                 SettingsPageContext{});
    page->resize(900, 640);
    page->show();
    QPointer<ChangePasswordDialog> dialog = openDialog();
    ASSERT_TRUE(dialog);
    fill(*dialog, "wrong-pass", "secret22");
    dialog->changeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog->isLoading(); }, 30000));
    EXPECT_EQ(accountSnackText(), QStringLiteral("كلمة المرور الحالية غير صحيحة"));
}

TEST_F(AccountSettingsRemoteTest, SignOutAsksFirstAndOnlyLogoutEndsTheSession)
{
    bool signedOut = false;
    QObject::connect(&auth, &AuthProvider::signedOut, [&signedOut] { signedOut = true; });
    ASSERT_TRUE(page->logoutButton()->isEnabled());
    const auto barrier = [this] { return page->findChild<ModalBarrier*>(); };
    for (const char* answer : {"cancel", "outside", "escape"}) {
        page->logoutButton()->click();
        ModalBarrier* b = barrier();
        ASSERT_TRUE(b) << answer;
        if (QString::fromLatin1(answer) == QLatin1String("cancel")) {
            grabToPng(page.get(), QStringLiteral("settings_account_sign_out_en"));
            b->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        } else if (QString::fromLatin1(answer) == QLatin1String("escape")) {
            QTest::keyClick(b, Qt::Key_Escape);
        } else {
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(3, 3));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(barrier()) << answer;
        EXPECT_TRUE(auth.isAuthenticated()) << answer;
    }
    page->logoutButton()->click();
    ASSERT_TRUE(barrier());
    barrier()->findChild<QPushButton*>(QStringLiteral("confirmLogoutButton"))->click();
    EXPECT_FALSE(signedOut) << "the unsent rows are told first";
    signOutAnywayPastTheUnsentRows();
    ASSERT_TRUE(QTest::qWaitFor([&signedOut] { return signedOut; }, 30000));
    EXPECT_FALSE(auth.isAuthenticated());
}

}  // namespace
}  // namespace orvo::test
