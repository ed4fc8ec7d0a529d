/*
 * Exercises the update card and the status button as real widgets in a shown window, first alone
 * and then driven by a controller that talks to a loopback HTTP server. Cards delete themselves,
 * so the tests hold them in a QPointer or count the window's children, and let the event loop run
 * until they are gone. The controller tests all go the same way: the fixture wires up controller,
 * button and presenter, the test decides what the site serves, starts the controller and waits for
 * it to come to rest. The active language is shared by the whole process, so tests that change it
 * put English back for those that compare English words.
 */
#include "app/l10n/app_localizations.h"
#include "app/pages/update_card.h"
#include "app/pages/update_presenter.h"
#include "app/pages/update_status_button.h"
#include "app/services/update/update_check_controller.h"
#include "tests/pages/page_test_theme.h"
#include "tests/services/update/loopback_http_server.h"
#include "tests/services/update/signing_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvo::UpdateCard;
using orvo::UpdateCheckController;
using orvo::UpdateStatusButton;
using orvo::test::LoopbackHttpServer;

// Decodes as UTF-8 because a status constant may hold non-ASCII text, which fromLatin1 would turn
// into other characters.
QString text(const char* value) { return QString::fromUtf8(value); }

struct Window {
    Window()
    {
        window.resize(1280, 800);
        window.show();
    }
    // The search covers the window's whole widget tree and counts a card until it is really
    // deleted, so one that is still on its way out is in the list.
    [[nodiscard]] QList<UpdateCard*> cards() const { return window.findChildren<UpdateCard*>(); }
    QWidget window;
};

TEST(UpdateCard, CentredCardWhoseChoicesRemoveIt)
{
    orvo::test::applyTheme();
    // The language is set before the card is built, so each pass builds its texts in that
    // language.
    for (const char* locale : {"en", "ar"}) {
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        Window w;
        auto* card = new UpdateCard(&w.window, QStringLiteral("orvo-1.0.20.msi"));
        // The UpdateCard widget is the backdrop and fills the window; card() is the smaller panel
        // inside it. In a window of 1280 by 800 both centres must be (639, 399), since the last
        // pixel column is 1279 and the last row 799.
        EXPECT_EQ(card->geometry(), w.window.rect());
        EXPECT_EQ(card->card()->width(), UpdateCard::kCardWidth);
        EXPECT_EQ(card->card()->geometry().center(), w.window.rect().center());
        const bool arabic = QLatin1String(locale) == QLatin1String("ar");
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("updateCardTitle"))->text(),
                  arabic ? QString::fromUtf8("التحديث جاهز") : QStringLiteral("Update Ready"));
        // The version line carries the whole file name handed to the constructor, not a number cut
        // out of it.
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("updateCardVersion"))->text(),
                  (arabic ? QString::fromUtf8("الإصدار ") : QStringLiteral("Version ")) +
                      QStringLiteral("orvo-1.0.20.msi"));
        if (!arabic) orvo::test::grabToPng(&w.window, QStringLiteral("update_card"));
        delete card;
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));

    // A click inside the card keeps it; on the backdrop, Later and Install Now remove it.
    Window w;
    // Apart from "backdrop", which is clicked by position, each entry is the object name of the
    // button to press.
    const struct {
        const char* what;
        bool install;
    } choices[] = {{"backdrop", false}, {"updateLaterButton", false}, {"updateInstallButton", true}};
    for (const auto& choice : choices) {
        // Each choice ends in the card's deletion, so every round needs a new one.
        QPointer<UpdateCard> card = new UpdateCard(&w.window, QStringLiteral("orvo-1.0.20.msi"));
        QSignalSpy install(card.data(), &UpdateCard::installRequested);
        // The event goes straight to the backdrop widget, in its own coordinates, so the backdrop
        // has to tell by position that the point, 10 pixels into the panel, is not a click beside
        // it.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->card()->geometry().topLeft() + QPoint(10, 10));
        ASSERT_TRUE(card) << "a click on the card itself";
        if (QLatin1String(choice.what) == QLatin1String("backdrop"))
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
        else
            card->findChild<QPushButton*>(QString::fromLatin1(choice.what))->click();
        // The signal must have come by the time the click returns; no event loop runs between the
        // two.
        EXPECT_EQ(install.count(), choice.install ? 1 : 0) << choice.what;
        // Deletion may come later than the click. The QPointer turns null when the card is
        // destroyed, and waiting lets the events that lead there run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return card.isNull(); }, 5000)) << choice.what;
    }
}

// Under the program's look: Install Now is filled green (not the program's
// primary blue), Later is the quiet choice, the note's dot is round, and every
// text on the card reads, in both languages.
TEST(UpdateCard, InstallIsTheGreenChoiceAndEveryTextReads)
{
    orvo::test::applyTheme();
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        // As the program does: the language's direction is the application's.
        struct Restore {
            // As a destructor this runs at the end of each pass and also when a failed ASSERT
            // leaves the test early, so a right-to-left layout can't leak into later tests.
            ~Restore() { QApplication::setLayoutDirection(Qt::LeftToRight); }
        } restore;
        const bool arabic = QLatin1String(locale) == QLatin1String("ar");
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        Window w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        auto* card = new UpdateCard(&w.window, QStringLiteral("orvo-1.0.20.msi"));
        card->show();
        // Delivers pending layout events, so the widgets have their final sizes before points on
        // them are mapped and sampled.
        QCoreApplication::sendPostedEvents();
        auto* install = card->findChild<QPushButton*>(QStringLiteral("updateInstallButton"));
        auto* later = card->findChild<QPushButton*>(QStringLiteral("updateLaterButton"));
        auto* dot = card->findChild<QLabel*>(QStringLiteral("updateCardDot"));
        ASSERT_TRUE(install && later && dot);
        // The whole window is grabbed, not the card, so each pixel shows what is really seen, with
        // anything translucent blended over what lies behind it. Widget positions are used as
        // pixel positions, which holds at a device pixel ratio of 1.
        const QImage image = w.window.grab().toImage();
        const auto at = [&](QWidget* widget, QPoint p) { return image.pixelColor(widget->mapTo(&w.window, p)); };
        // Taken near the left edge at half height, clear of the corners and of a centred label, so
        // it reads the fill.
        const QColor installFill = at(install, QPoint(8, install->height() / 2));
        const QColor laterFill = at(later, QPoint(8, later->height() / 2));
        const QColor primary = orvo::AppTheme::current().scheme.primary;
        const QColor green = orvo::appColors().success;
        // Only the hue is compared, within 8 degrees, which leaves room for a lighter or darker
        // shade. A grey has no hue and reports -1, so it can't pass for green.
        EXPECT_NEAR(installFill.hslHue(), green.hslHue(), 8) << installFill.name().toStdString();
        EXPECT_NE(laterFill.rgb(), primary.rgb()) << "Later is not filled";
        EXPECT_NE(laterFill.rgb(), installFill.rgb());
        // Round: the dot's corner shows what is behind it, its centre the green.
        EXPECT_NEAR(at(dot, QPoint(4, 4)).hslHue(), green.hslHue(), 8);
        EXPECT_NE(at(dot, QPoint(0, 0)).rgb(), at(dot, QPoint(4, 4)).rgb());
        const QStringList unreadable = orvo::test::unreadableTexts(card);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        if (arabic) orvo::test::grabToPng(&w.window, QStringLiteral("update_card_ar"));
        delete card;
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// Two cards for the same installer can stand side by side, and each has its own end. The second
// goes by its button and the first by its timer, so this test really lasts about kLifetimeMs.
TEST(UpdateCard, EachCardGoesByItselfAfterItsOwnTime)
{
    Window w;
    QPointer<UpdateCard> first = new UpdateCard(&w.window, QStringLiteral("orvo-1.0.20.msi"));
    QPointer<UpdateCard> second = new UpdateCard(&w.window, QStringLiteral("orvo-1.0.20.msi"));
    EXPECT_EQ(w.cards().size(), 2);
    second->findChild<QPushButton*>(QStringLiteral("updateLaterButton"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 5000));
    EXPECT_TRUE(first) << "Later removes only its own card";
    // The extra ten seconds are slack for a slow machine; the wait ends as soon as the card is
    // gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, UpdateCard::kLifetimeMs + 10000));
}

// The button and the presenter over a controller talking to a loopback site.
class UpdateStatusButtonTest : public ::testing::Test {
protected:
    // The site lists 1.0.20 but doesn't serve the file yet, so a download fails until a test adds
    // it. Nothing is started here, which lets each test set the server's answers first.
    void SetUp() override
    {
        orvo::test::applyTheme();
        site.serve(QStringLiteral("/"), {200, "<html></html>"});
        site.serveListing({QStringLiteral("orvo-1.0.20.msi")});
        orvo::UpdateSettings settings;
        settings.baseUrl = site.baseUrl();
        settings.allowLoopbackHttpForTesting = true;
        settings.updateDir = dir.filePath(QStringLiteral("update"));
        // A downloaded installer is offered only once it verified.
        ASSERT_TRUE(signing().error.isEmpty()) << signing().error.toStdString();
        settings.signerCertPath = signing().trustedCert;
        // With no pause between attempts, a failing check or download reaches its final state
        // quickly.
        settings.firstRetryDelay = settings.secondRetryDelay = std::chrono::milliseconds(0);
        // The running version is one below the listed one, so there is an update to offer. Button
        // and presenter are created before any start(), so they see the first change of state.
        controller = new UpdateCheckController(settings, QStringLiteral("1.0.19"), &w.window);
        button = new UpdateStatusButton(controller, &w.window);
        new orvo::UpdatePresenter(controller, &w.window);
    }

    // Both conditions are needed because a check can lead on to a download. If no work has begun
    // it returns at once, so call it after start() or a click.
    void settle() const
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !controller->checking() && !controller->isDownloading(); }, 30000));
    }
    static const orvo::test::SigningFixture& signing() { return orvo::test::SigningFixture::get(); }

    // Members are destroyed in reverse order: the window goes first, while the directory and the
    // server still exist.
    LoopbackHttpServer site;
    QTemporaryDir dir;
    Window w;
    UpdateCheckController* controller = nullptr;
    UpdateStatusButton* button = nullptr;
};

TEST_F(UpdateStatusButtonTest, ShowsTheStateAndItsClickRetriesOrOpensTheCard)
{
    EXPECT_FALSE(button->isVisible()) << "no state yet";

    // The installer is listed but not there: the download fails.
    controller->start();
    settle();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Update Failed - Click to Check Again"));
    EXPECT_TRUE(button->look().clickable);
    EXPECT_TRUE(w.cards().isEmpty());

    // Its click checks again; the file is there now, so the card opens.
    site.serve(QStringLiteral("/downloads/orvo-1.0.20.msi"), {200, signing().signedByTrusted});
    button->click();
    // Read before any events run, so the click itself must have put the controller into its
    // checking state, which the button words as unknown.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Unknown Status")) << "checking";
    settle();
    EXPECT_EQ(button->toolTip(), QStringLiteral("Update Ready - Click to Install"));
    ASSERT_EQ(w.cards().size(), 1);
    orvo::test::grabToPng(button, QStringLiteral("update_status_button_ready"));
    w.cards().first()->findChild<QPushButton*>(QStringLiteral("updateLaterButton"))->click();
    // The old card must be gone first, or the count of one below could be that card and not a new
    // one.
    EXPECT_TRUE(QTest::qWaitFor([this] { return w.cards().isEmpty(); }, 5000));

    // The ready button brings the card back.
    button->click();
    EXPECT_EQ(w.cards().size(), 1);
}

TEST_F(UpdateStatusButtonTest, DownloadShowsItsProgress)
{
    // The answer stops after its first block, which holds the download open. No length is
    // announced, so there is no total to work out a share from, and the tooltip is expected to
    // read 50.0%.
    LoopbackHttpServer::Response stalled{200, QByteArray(1024 * 1024, 'x')};
    stalled.announceLength = false;
    stalled.stallAfterFirstBlock = true;
    site.serve(QStringLiteral("/downloads/orvo-1.0.20.msi"), stalled);
    controller->start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return controller->downloadProgress() > 0; }, 30000));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Downloading Update... 50.0%"));
    EXPECT_TRUE(button->look().ring);
    EXPECT_FALSE(button->look().clickable);
    orvo::test::grabToPng(button, QStringLiteral("update_status_button_downloading"));
}

TEST(UpdateStatusButtonLook, EveryStateHasItsTooltip)
{
    // Status text goes through stateOf() and then lookFor(), both static, so no button, controller
    // or server is needed. Text that matches no known status still gets a look, "Unknown Status".
    const struct {
        std::optional<QString> status;
        const char* tooltip;
    } cases[] = {
        {text(UpdateCheckController::kUpdateAvailable), "Update Available - Downloading..."},
        {text(UpdateCheckController::kUpToDate), "Up to Date"},
        {text(UpdateCheckController::kCurrentVersion), "Current Version"},
        {text(UpdateCheckController::kCheckFailed), "Version Check Failed"},
        {text(UpdateCheckController::kReadyArabic), "Update Ready - Click to Install"},
        {text(UpdateCheckController::kChecking), "Unknown Status"},
        {QStringLiteral("something else"), "Unknown Status"},
    };
    for (const auto& c : cases) {
        const auto state = UpdateCheckController::stateOf(c.status);
        EXPECT_EQ(UpdateStatusButton::lookFor(state, 0).tooltip, QString::fromLatin1(c.tooltip))
            << c.status.value_or(QString()).toStdString();
    }
}

}  // namespace
