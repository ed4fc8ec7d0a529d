/*
 * Takes the version-mismatch screen through its states against a loopback server: preparing,
 * failed look-up or download, downloading, cancelled, ready and a refused install. Showing the
 * screen starts the look-up, and a successful look-up goes on to the download by itself, so a test
 * sets the server's answers, shows the window and waits until the controller is idle. States are
 * judged by which named parts are visible and what their labels say. Answers that stall hold a
 * download open long enough to be examined or cancelled.
 */
#include "app/pages/version_mismatch_screen.h"
#include "app/services/update/self_update_controller.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/pages/page_test_theme.h"
#include "tests/services/update/loopback_http_server.h"
#include "tests/services/update/update_test_support.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using orvo::SelfUpdateController;
using orvo::VersionMismatchScreen;
using orvo::test::LoopbackHttpServer;

// Compared as plain text, 1.0.10 would sort before 1.0.9, so this pair of versions also needs its
// parts compared as numbers.
const QString kInstaller = QStringLiteral("orvo-1.0.10.msi");

class VersionMismatchScreenTest : public ::testing::Test {
protected:
    void SetUp() override { orvo::test::applyTheme(); }
    // The screen goes with its window, and both go before the server and the temporary directory,
    // which are members and destroyed later. Deleting null is fine when a test made no window.
    void TearDown() override { delete window; }

    // This names a path and doesn't create it; a test that wants a file there makes the directory
    // first.
    [[nodiscard]] QString updateDir() const { return QDir(root.path()).filePath(QStringLiteral("update")); }

    // The screen in a window, not yet shown: the look-up starts when it is.
    VersionMismatchScreen* create()
    {
        // The old pointer is overwritten, so a test that calls create() again must delete the
        // earlier window first.
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new VersionMismatchScreen(
            orvo::VersionMismatchException(QStringLiteral("1.0.9"), QStringLiteral("1.0.10")), nullptr,
            orvo::test::settingsFor(server, updateDir()));
        // The layout makes the window the screen's parent, so deleting the window deletes the
        // screen.
        layout->addWidget(screen);
        window->resize(900, 760);
        return screen;
    }

    void showAndSettle()
    {
        window->show();
        settle();
    }

    // Look-up, download and install all have to be over, since one can follow another. A failed
    // ASSERT leaves just this helper, and the test goes on after it.
    void settle() const
    {
        const SelfUpdateController* c = screen->controller();
        ASSERT_TRUE(QTest::qWaitFor([c] { return !c->lookingUp() && !c->downloading() && !c->installing(); }, 20000));
    }

    // isVisibleTo() asks whether the part would be seen if the screen were, so it also answers
    // before the window is shown. A part that doesn't exist counts as not shown.
    [[nodiscard]] bool shows(const char* name) const
    {
        auto* widget = screen->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(screen);
    }
    // A missing label gives a marker text, so the comparison fails with a readable message and no
    // null pointer is followed. Visibility plays no part here.
    [[nodiscard]] QString textOf(const char* name) const
    {
        auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    // QPushButton::click() works on a hidden button too, so visibility is checked first; otherwise
    // a test could press what a user can't see.
    void click(const char* name) const
    {
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisibleTo(screen)) << name;
        button->click();
    }

    // Which of the state-dependent parts are on screen.
    [[nodiscard]] QStringList parts() const
    {
        // Names come out in the order of this fixed list, and expected lists must follow it. The
        // cancelled state, for example, gives downloadButton, cancelledNote, versionChip.
        QStringList on;
        for (const char* name : {"preparingCard", "progressCard", "errorCard", "installButton", "signOutButton",
                                 "downloadButton", "cancelledNote", "versionChip"})
            if (shows(name)) on << QString::fromLatin1(name);
        return on;
    }

    LoopbackHttpServer server;
    QTemporaryDir root;
    QWidget* window = nullptr;
    VersionMismatchScreen* screen = nullptr;
};

TEST_F(VersionMismatchScreenTest, ExplainsTheMismatchAndPreparesTheDownload)
{
    create();
    EXPECT_EQ(textOf("mismatchTitle"), QStringLiteral("Update Required"));
    EXPECT_EQ(textOf("mismatchMessage"),
              QStringLiteral("A newer version (1.0.10) is required. Your current version is 1.0.9. "
                             "Please download and install the latest version."));
    // Comparing the complete list also proves that none of the other parts is visible.
    EXPECT_EQ(parts(), QStringList{QStringLiteral("preparingCard")});
    orvo::test::grabToPng(window, QStringLiteral("mismatch_preparing"));

    // No installer on the site: the look-up's message, and Retry repeats the look-up.
    showAndSettle();
    // The look-up found nothing, so there is no version to name and the chip stays away. After a
    // failed download the chip is there, because the listing had already given the version.
    EXPECT_EQ(parts(), QStringList{QStringLiteral("errorCard")});
    EXPECT_EQ(textOf("errorText"), QString::fromUtf8(SelfUpdateController::kLookupFailed));
    orvo::test::grabToPng(window, QStringLiteral("mismatch_lookup_failed"));

    server.serveListing({kInstaller});
    server.serve(QStringLiteral("/downloads/") + kInstaller, {200, QByteArray(64 * 1024, 'x')});
    // One click covers the look-up and the download after it; the screen reaches "Update Ready"
    // with no further input.
    click("retryButton");
    settle();
    EXPECT_EQ(textOf("mismatchTitle"), QStringLiteral("Update Ready"));
    EXPECT_EQ(textOf("versionChip"), QStringLiteral("Version 1.0.10"));
}

TEST_F(VersionMismatchScreenTest, MissingInstallerShowsTheDownloadFailureWithRetry)
{
    // The installer is listed but its path isn't served, so the look-up succeeds and the download
    // fails.
    server.serveListing({kInstaller});
    create();
    showAndSettle();
    EXPECT_EQ(parts(), (QStringList{QStringLiteral("errorCard"), QStringLiteral("versionChip")}));
    EXPECT_EQ(textOf("errorText"), QStringLiteral("Failed to download update. Please try again."));
    EXPECT_EQ(textOf("mismatchTitle"), QStringLiteral("Update Required"));
    orvo::test::grabToPng(window, QStringLiteral("mismatch_download_failed"));
}

TEST_F(VersionMismatchScreenTest, DownloadCancelAgainReadyAndARefusedInstall)
{
    server.serveListing({kInstaller});
    LoopbackHttpServer::Response stalled{200, QByteArray(256 * 1024, 'x')};
    stalled.stallAfterFirstBlock = true;
    server.serve(QStringLiteral("/downloads/") + kInstaller, stalled);
    create();
    window->show();
    // settle() can't be used here: the stalled download never finishes by itself, and the wait
    // would run out.
    ASSERT_TRUE(QTest::qWaitFor([this] { return screen->controller()->progress() > 0; }, 20000));
    EXPECT_EQ(textOf("mismatchTitle"), QStringLiteral("Downloading Update"));
    EXPECT_EQ(parts(), (QStringList{QStringLiteral("progressCard"), QStringLiteral("versionChip")}));
    // The figures fit a first block of 4096 bytes: 4096 / 262144 is 0.015625, which shows as 1.6%
    // with one decimal, and as 15 when scaled to 1000 and cut to a whole number.
    EXPECT_EQ(textOf("progressText"), QStringLiteral("1.6%"));
    EXPECT_EQ(screen->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value(), 15);
    orvo::test::grabToPng(window, QStringLiteral("mismatch_downloading"));

    click("cancelDownloadButton");
    settle();
    EXPECT_EQ(parts(),
              (QStringList{QStringLiteral("downloadButton"), QStringLiteral("cancelledNote"), QStringLiteral("versionChip")}));
    EXPECT_EQ(textOf("cancelledNote"), QStringLiteral("Download cancelled"));
    EXPECT_EQ(textOf("mismatchTitle"), QStringLiteral("Update Required"));
    // Cancelling must leave no partial file, which a later look in this directory could otherwise
    // come across.
    EXPECT_TRUE(orvo::test::entriesOf(updateDir()).isEmpty());
    orvo::test::grabToPng(window, QStringLiteral("mismatch_cancelled"));

    // Replaces the stalled answer with a complete one. Filler bytes are enough to reach "Update
    // Ready" on this screen, as the file is refused only when it is to be installed.
    server.serve(QStringLiteral("/downloads/") + kInstaller, {200, QByteArray(64 * 1024, 'x')});
    click("downloadButton");
    settle();
    EXPECT_EQ(textOf("mismatchTitle"), QStringLiteral("Update Ready"));
    EXPECT_EQ(parts(), (QStringList{QStringLiteral("installButton"), QStringLiteral("signOutButton"),
                                    QStringLiteral("versionChip")}));
    orvo::test::grabToPng(window, QStringLiteral("mismatch_ready"));

    // No trusted signer is configured here: the file is refused, the dialog
    // closes and the red snackbar tells why.
    click("installButton");
    // The click has returned while the dialog is open, so opening it must not block in an event
    // loop of its own.
    ASSERT_NE(screen->installDialog(), nullptr);
    EXPECT_TRUE(screen->installDialog()->isVisible());
    // QDialog calls reject() when Escape is pressed, so this stands for a user trying to leave
    // during the install.
    screen->installDialog()->reject();
    EXPECT_TRUE(screen->installDialog()->isVisible()) << "the dialog cannot be dismissed";
    orvo::test::grabToPng(screen->installDialog(), QStringLiteral("mismatch_install_dialog"));
    settle();
    EXPECT_EQ(screen->installDialog(), nullptr);
    ASSERT_NE(orvo::EnhancedSnackBar::current(), nullptr);
    EXPECT_TRUE(orvo::EnhancedSnackBar::current()->message().startsWith(QStringLiteral("Error installing update: ")));
    EXPECT_EQ(orvo::EnhancedSnackBar::current()->background(), orvo::appColors().error);
    EXPECT_TRUE(shows("downloadButton"));
    // The card has slid in before the picture (or already left).
    QPointer<orvo::NotificationCard> card = orvo::EnhancedSnackBar::current();
    // The QPointer turns null if the card deletes itself while events run, where a raw pointer
    // would be left dangling.
    EXPECT_TRUE(QTest::qWaitFor([&card] { return !card || card->pos() == card->restingPosition(); }, 30000));
    orvo::test::grabToPng(window, QStringLiteral("mismatch_install_refused"));
}

// Every state the screen can be in reads: the coloured buttons' white labels,
// the red Cancel and the error card's text stand out from what is behind them.
TEST_F(VersionMismatchScreenTest, EveryStateReadsOnItsColours)
{
    // Two themes by two directions make four passes, each through the same five states, so a full
    // run checks and pictures twenty views.
    for (const auto& theme : {orvo::AppTheme::oceanBlueTheme(), orvo::AppTheme::darkTheme()}) {
        for (const bool rtl : {false, true}) {
            const std::string look = std::string(theme.isDark() ? "dark" : "light") + (rtl ? " rtl" : " ltr");
            SCOPED_TRACE(look);
            orvo::test::applyTheme(theme);
            // The pass before ended with a downloaded installer. Left in place it could be offered
            // straight away, and the failed look-up and the download would never be seen.
            QDir(updateDir()).removeRecursively();
            server.serveListing({});
            LoopbackHttpServer::Response stalled{200, QByteArray(256 * 1024, 'x')};
            stalled.stallAfterFirstBlock = true;
            server.serve(QStringLiteral("/downloads/") + kInstaller, stalled);
            // Null on the first pass; later it removes the window that create() is about to
            // replace.
            delete window;
            create();
            window->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            const auto expectReadable = [this, &look](const char* state) {
                window->repaint();
                const QStringList findings = orvo::test::unreadableTexts(window);
                EXPECT_TRUE(findings.isEmpty()) << state << ":\n" << findings.join(QLatin1Char('\n')).toStdString();
                // Spaces become underscores in the picture's name: "dark rtl" and "look-up failed"
                // give mismatch_dark_rtl_look-up_failed.
                orvo::test::grabToPng(window, QStringLiteral("mismatch_%1_%2")
                                                  .arg(QString::fromStdString(look).replace(QLatin1Char(' '), QLatin1Char('_')),
                                                       QString::fromLatin1(state).replace(QLatin1Char(' '), QLatin1Char('_'))));
            };
            window->show();
            // Checked before settle() waits for the look-up, while the preparing card is still up.
            expectReadable("preparing");
            settle();
            ASSERT_TRUE(shows("errorCard"));
            expectReadable("look-up failed");

            // Only the listing changes here. The stalled answer set at the top of the pass is
            // still in force, and it keeps the download open for the next check.
            server.serveListing({kInstaller});
            click("retryButton");
            ASSERT_TRUE(QTest::qWaitFor([this] { return screen->controller()->progress() > 0; }, 20000));
            expectReadable("downloading");

            click("cancelDownloadButton");
            settle();
            ASSERT_TRUE(shows("downloadButton"));
            expectReadable("cancelled");

            server.serve(QStringLiteral("/downloads/") + kInstaller, {200, QByteArray(64 * 1024, 'x')});
            click("downloadButton");
            settle();
            ASSERT_TRUE(shows("installButton"));
            expectReadable("ready");
        }
    }
    orvo::test::applyTheme();
}

TEST_F(VersionMismatchScreenTest, CancelUnderInstallSignsOut)
{
    server.serveListing({kInstaller});
    QDir().mkpath(updateDir());
    // A file with the listed name is already on disk and the server has no answer for its
    // download, so reaching "Update Ready" shows that the local file was taken as it is.
    ASSERT_TRUE(orvo::test::writeFile(QDir(updateDir()).filePath(kInstaller), "x"));
    create();
    showAndSettle();
    EXPECT_EQ(textOf("mismatchTitle"), QStringLiteral("Update Ready"));
    QSignalSpy signOut(screen, &VersionMismatchScreen::signOutRequested);
    click("signOutButton");
    EXPECT_EQ(signOut.count(), 1);
}

}  // namespace
