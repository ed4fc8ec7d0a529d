/*
 * Drives the sign-in page inside a shown window, first on its own and then through a real
 * AuthProvider against a test server. The first part feeds the shared ConnectivityService prepared
 * probe answers and checks layout, banner, focus and the signal sent on signing in; the later
 * fixture follows whole sign-ins to their dialog, error box or session. Widgets are reached by
 * object name, so renaming one breaks the lookups. Connectivity, language, layout direction and
 * settings are process-wide and have to be set before a window is built, since many checks read
 * the page straight after that. Answers arrive through the event loop, which is why waits stand
 * between action and check.
 */
#include "app/pages/login_page.h"
#include "app/pages/login_failure_text.h"
#include "app/l10n/app_localizations.h"
#include "app/core/env_config.h"
#include "app/theme/readable_tone.h"
#include "app/services/connectivity/connectivity_service.h"
#include "base/workers/worker_pool.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include <functional>

namespace {

using orvo::LoginPage;

// A top-level window filled by one page. The layout gives the page to the window, which deletes
// it; the page pointer is just a shortcut for the tests and must not be deleted.
struct LoginWindow {
    explicit LoginWindow(int width)
    {
        auto* layout = new QVBoxLayout(&window);
        // Without margins the page is exactly as wide as the window, so a test that asks for 901
        // gives the page 901.
        layout->setContentsMargins(0, 0, 0, 0);
        page = new LoginPage;
        layout->addWidget(page);
        window.resize(width, 800);
        // Showing happens in the constructor, so a test must have its probe, language and
        // direction in place before it creates a LoginWindow.
        window.show();
    }
    QWidget window;
    LoginPage* page;
};

TEST(LoginPage, SideBySideOnlyWhenTheWindowIsWiderThan900)
{
    // 900 is the last width with the narrow layout and 901 the first with the wide one, so the
    // pair pins the comparison as strictly greater.
    for (const auto& [width, wide] : {std::pair{900, false}, std::pair{901, true}, std::pair{1280, true}}) {
        LoginWindow w(width);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        EXPECT_EQ(w.page->isWideLayout(), wide) << width;
    }
}

// Before the server's first answer the page claims nothing; the answer shows
// at once, whichever it is, without waiting for the page's own re-check.
TEST(LoginPage, VersionCornerAndReachabilityBanner)
{
    auto& connectivity = orvo::ConnectivityService::instance();
    // Answers to the pages of earlier tests come in first, not during this one.
    orvo::workerPool()->waitForDone();
    // With the workers idle, their results may still sit in this thread's queue. Delivering them
    // before the reset keeps an old answer from arriving afterwards and showing the banner too
    // early.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    connectivity.resetForTesting();
    // Atomic because the probe waits and reads it away from this thread, while the loop below
    // writes it.
    std::atomic<bool> reachable = false;
    // The page asks as soon as it shows; no answer comes before the test lets it.
    std::promise<void> answer;
    // Shared, because the probe can run more than once and each run waits on the same result; a
    // plain future could not be copied into the lambda. Once the promise is fulfilled, later
    // probes pass straight through.
    const std::shared_future<void> answering = answer.get_future().share();
    // The probe refers to the local reachable, but holds its own copy of the future.
    connectivity.setProbe([&reachable, answering] {
        answering.wait();
        return orvo::ConnectivityService::ProbeResult{reachable.load(), {}, false};
    });
    LoginWindow w(1280);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    auto* banner = w.page->findChild<QWidget*>(QStringLiteral("reachabilityBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible()) << "no offline word before the server has answered";
    // What is recorded is the sign-in button's rectangle within its parent, taken while the banner
    // is still hidden, to compare once it shows.
    const QRect cardBefore = w.page->findChild<QPushButton*>(QStringLiteral("signInButton"))->geometry();
    for (const auto& [up, text] :
         {std::pair{true, "Connected"},
          std::pair{false, "No internet connection. Please check your network and try again."}}) {
        reachable = up;
        // The value is written before the gate opens, so the probe that was waiting reads true.
        // The gate is opened in the first pass only: setting a promise a second time throws.
        if (up) answer.set_value();
        bool probed = false;
        // The callback tells when this round's answer is in; reading the banner earlier could
        // still show the round before.
        connectivity.initialize(nullptr, [&probed] { probed = true; });
        ASSERT_TRUE(QTest::qWaitFor([&probed] { return probed; }, 10000));
        EXPECT_TRUE(banner->isVisible()) << text;
        EXPECT_EQ(w.page->bannerText(), QString::fromLatin1(text));
        EXPECT_EQ(w.page->isOffline(), !up);
        // Delivers pending layout requests, so that the geometry compared next is the one the
        // visible banner leads to.
        QCoreApplication::sendPostedEvents();
        if (up) {
            EXPECT_EQ(w.page->findChild<QPushButton*>(QStringLiteral("signInButton"))->geometry(), cardBefore)
                << "the banner's place was kept while it waited";
            // The same word on an Arabic page.
            orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
            // Sent directly rather than posted, so the page has handled the change by the time its
            // text is read on the next line.
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(w.page, &change);
            EXPECT_EQ(w.page->bannerText(), QStringLiteral("Connected"));
            orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
            QCoreApplication::sendEvent(w.page, &change);
        }
    }
    connectivity.resetForTesting();
    const QString version = w.page->findChild<QLabel*>(QStringLiteral("versionLabel"))->text();
    // Only the beginning and the end of the version line are pinned; what stands between the two
    // bullets is left open.
    EXPECT_TRUE(version.startsWith(QStringLiteral("v1.0.19 \u2022 "))) << version.toStdString();
    EXPECT_TRUE(version.endsWith(QStringLiteral(" \u2022 from zibbo")));
}

// The program's style sheet gives the fields a font of their own, applied as
// they are polished: the page is shown laid out for it, so the fields the
// first frame paints are the fields the page settles on, not a frame later.
TEST(LoginPage, TheFirstFrameIsTheSettledLayout)
{
    // Declared first and therefore destroyed last, after the window and its widgets.
    const orvo::test::AppLookGuard look;
    orvo::test::applyTheme();
    // Notes where a widget stood when its first paint event came. The filter runs before the
    // widget handles the event, and the contains check keeps later paints from overwriting the
    // entry, so a layout that shifts after the first frame shows up as a difference.
    struct FirstPaints : QObject {
        QHash<QObject*, QRect> at;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !at.contains(watched))
                at.insert(watched, static_cast<QWidget*>(watched)->geometry());
            // False lets the event go on to the widget; true would swallow the paint.
            return false;
        }
    } firstPaints;
    // Built as the root view builds it: inside its holder, inside a stack.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    auto* holder = new QWidget(stack);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new LoginPage(holder);
    column->addWidget(page);
    stack->addWidget(holder);
    stack->setCurrentWidget(holder);
    const QList<QWidget*> watched{page->findChild<QLineEdit*>(QStringLiteral("usernameField")),
                                  page->findChild<QLineEdit*>(QStringLiteral("passwordField")),
                                  page->findChild<QPushButton*>(QStringLiteral("signInButton"))};
    for (QWidget* widget : watched) {
        ASSERT_NE(widget, nullptr);
        // Installed before the window is shown, so that the very first paint cannot slip by.
        widget->installEventFilter(&firstPaints);
    }
    // The server's first answer comes before the window shows, as it does
    // at a start: the banner it fills was hidden when the page was built.
    auto& connectivity = orvo::ConnectivityService::instance();
    orvo::workerPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    connectivity.resetForTesting();
    connectivity.setProbe([] { return orvo::ConnectivityService::ProbeResult{false, {}, false}; });
    // The spy is made before the probe starts, since it records just the signals sent after its
    // creation.
    QSignalSpy answered(&connectivity, &orvo::ConnectivityService::answered);
    connectivity.probeNow();
    ASSERT_TRUE(answered.wait(10000));
    window.resize(1280, 720);
    // Shown from the event loop, as the program's window is.
    QMetaObject::invokeMethod(&window, &QWidget::show, Qt::QueuedConnection);
    // The map has one entry per painted widget, so reaching the size of watched means all three
    // have been painted at least once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPaints.at.size() == watched.size(); }, 10000));
    // Whatever layout work is still queued runs now; geometry() below is then the settled place to
    // hold against the first painted one.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Turns a rectangle into text such as "40,120 300x48", so that a failed comparison prints both
    // places in readable form.
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    for (QWidget* widget : watched) {
        const std::string name = widget->objectName().toStdString();
        EXPECT_EQ(text(firstPaints.at.value(widget)), text(widget->geometry())) << name << ": first painted, then settled";
        // Equal rectangles alone would also pass for a field squeezed from the start, so the
        // height is held against the size hint as well.
        EXPECT_GE(widget->height(), widget->sizeHint().height()) << name;
    }
    // The shown page may have asked again meanwhile; its workers finish and their results are
    // delivered before the service is reset.
    orvo::workerPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    connectivity.resetForTesting();
}

// A refused certificate is told as such, not as a missing connection; a file
// that asks for a mode which leaves the server's name unchecked is refused,
// so the banner never offers it as a warned-about connection.
TEST(LoginPage, BannerTellsARefusedCertificateAndNoWeakTlsMode)
{
    // A copy of the settings in force, put back at the end because the current settings are shared
    // by the whole process.
    const orvo::EnvConfig saved = orvo::EnvConfig::current();
    auto& connectivity = orvo::ConnectivityService::instance();
    connectivity.resetForTesting();
    connectivity.setProbe([] {
        // The last member, true here, marks the failure as a refused certificate; the cases for a
        // plain network fault leave it false.
        return orvo::ConnectivityService::ProbeResult{false, QStringLiteral("SSL error: certificate verify failed"), true};
    });
    bool probed = false;
    connectivity.initialize(nullptr, [&probed] { probed = true; });
    // The answer is in before any window exists, so the pages below must take it over while they
    // are built: their text is read at once, with no event processing in between.
    ASSERT_TRUE(QTest::qWaitFor([&probed] { return probed; }, 10000));
    const QString refused = QStringLiteral("The server's certificate could not be verified");
    {
        LoginWindow w(1280);
        EXPECT_EQ(w.page->bannerText(), refused);
    }
    orvo::EnvConfig::setCurrent(orvo::EnvConfig::fromText(QStringLiteral("DB_SSLMODE=require\nDB_SSLMODE_INSECURE_OK=1\n")));
    {
        // A second page is built under the changed settings, and the wording must be the same as
        // under the old ones.
        LoginWindow w(1280);
        EXPECT_EQ(w.page->bannerText(), refused);
    }
    orvo::EnvConfig::setCurrent(saved);
    connectivity.resetForTesting();
}

// A settings file the user may not read is named with the system's reason,
// not told as a network fault.
TEST(LoginPage, BannerNamesASettingsFileThatCannotBeRead)
{
    auto& connectivity = orvo::ConnectivityService::instance();
    connectivity.resetForTesting();
    // An ordinary network failure, which alone gives the missing-connection text. The settings
    // file's message has to win over it while the file counts as unreadable.
    connectivity.setProbe([] { return orvo::ConnectivityService::ProbeResult{false, QStringLiteral("no host"), false}; });
    bool probed = false;
    connectivity.initialize(nullptr, [&probed] { probed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&probed] { return probed; }, 10000));
    // Path and reason both come back in the banner's sentence, the reason in brackets after the
    // path.
    orvo::EnvConfig::setUnreadable({QStringLiteral("/etc/orvo/.env.release"), QStringLiteral("Permission denied")});
    {
        LoginWindow w(1280);
        EXPECT_EQ(w.page->bannerText(), QStringLiteral("Cannot read the settings file /etc/orvo/.env.release "
                                                       "(Permission denied). Ask your administrator to let you read it."));
    }
    // With the entry cleared the same probe answer leads to the network text again, which shows
    // that the earlier message came from the settings and not from the probe.
    orvo::EnvConfig::setUnreadable({});
    {
        LoginWindow w(1280);
        EXPECT_EQ(w.page->bannerText(), QStringLiteral("No internet connection. Please check your network and try again."));
    }
    connectivity.resetForTesting();
}

// The reachability banner's words read on its tint in every state, in the
// program's look: reachable, unreachable, the server's certificate refused.
TEST(LoginPage, EveryBannerStateReadsOnItsTint)
{
    orvo::test::AppLookGuard look;
    orvo::test::applyTheme();
    auto& connectivity = orvo::ConnectivityService::instance();
    struct Case {
        const char* state;
        orvo::ConnectivityService::ProbeResult probe;
    };
    // Each row is a whole probe result: reached or not, the error text, and whether the
    // certificate was refused.
    const Case cases[] = {
        {"reachable", {true, {}, false}},
        {"unreachable", {false, QStringLiteral("timeout"), false}},
        {"certificate refused", {false, QStringLiteral("SSL error: certificate verify failed"), true}},
    };
    for (const Case& c : cases) {
        connectivity.resetForTesting();
        // The result is copied into the lambda, so the probe does not depend on the loop variable.
        connectivity.setProbe([probe = c.probe] { return probe; });
        bool probed = false;
        connectivity.initialize(nullptr, [&probed] { probed = true; });
        ASSERT_TRUE(QTest::qWaitFor([&probed] { return probed; }, 10000)) << c.state;
        // Built after the answer, so the banner is already due when the window appears; before a
        // first answer it would be hidden and there would be no words to measure.
        LoginWindow w(1280);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        auto* banner = w.page->findChild<QWidget*>(QStringLiteral("reachabilityBanner"));
        ASSERT_TRUE(banner && banner->isVisible()) << c.state;
        // One entry per text that does not read well; they are joined line by line into the
        // failure message.
        const QStringList findings = orvo::test::unreadableTexts(banner);
        EXPECT_TRUE(findings.isEmpty()) << c.state << ":\n" << findings.join(QLatin1Char('\n')).toStdString();
    }
    connectivity.resetForTesting();
}

// Where a label's letters sit across it: first and last columns that differ
// from its background.
std::pair<int, int> inkColumns(QLabel* label)
{
    // Converted to a format without transparency, so that the pixels compared below are plain
    // opaque colours.
    const QImage image = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The top left pixel stands for the background, which holds as long as no letter reaches that
    // corner.
    const QRgb ground = image.pixel(0, 0);
    // Starting values cross over on purpose: if no column has ink, both returned gaps equal the
    // label's width, which the caller tests for.
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (orvo::test::contrastRatio(image.pixel(x, y), ground) > 1.5) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // The result is two gaps, not two columns. In a label 200 wide with ink from column 0 to 79,
    // the left gap is 0 and the right one 200 - 1 - 79 = 120.
    return {first, image.width() - 1 - last};
}

// The vision texts and the version corner read under the program's look, and
// in a right-to-left page the English taglines sit on the reading side.
TEST(LoginPage, VisionTextsAndVersionCornerReadInBothDirections)
{
    orvo::test::AppLookGuard look;
    // Two themes times two directions make four windows, each built from scratch.
    for (const auto& theme : {orvo::AppTheme::oceanBlueTheme(), orvo::AppTheme::darkTheme()}) {
        orvo::test::applyTheme(theme);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const bool rtl = direction == Qt::RightToLeft;
            SCOPED_TRACE(std::string(theme.isDark() ? "dark" : "light") + (rtl ? " rtl" : " ltr"));
            // As the program does: the language's direction is the application's.
            struct Restore {
                // A destructor does this so that the direction is put back even when a failed
                // ASSERT leaves the test early. Being declared before the window, it runs after
                // the window is gone.
                ~Restore() { QApplication::setLayoutDirection(Qt::LeftToRight); }
            } restore;
            QApplication::setLayoutDirection(direction);
            LoginWindow w(1280);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            auto* version = w.page->findChild<QLabel*>(QStringLiteral("versionLabel"));
            ASSERT_TRUE(version);
            // The search covers the version label's whole parent, which holds other texts too; the
            // loop below keeps the findings about the version and the two taglines.
            const QStringList findings = orvo::test::unreadableTexts(version->parentWidget());
            QStringList mine;
            for (const QString& finding : findings)
                if (finding.contains(QLatin1String("versionLabel")) || finding.contains(QLatin1String("Conversations")) ||
                    finding.contains(QLatin1String("Attendance")))
                    mine << finding;
            EXPECT_TRUE(mine.isEmpty()) << mine.join(QLatin1Char('\n')).toStdString();
            auto* vision = w.page->findChild<QWidget*>(QStringLiteral("visionSection"));
            ASSERT_TRUE(vision);
            // Counts the taglines really measured. Without the check after the loop, changed
            // wording would let the test pass without looking at anything.
            int checked = 0;
            for (QLabel* label : vision->findChildren<QLabel*>()) {
                if (!label->text().contains(QLatin1String("Conversations")) && !label->text().contains(QLatin1String("POS")))
                    continue;
                ++checked;
                // Left to right, the text starts at the left, so the left gap must be the smaller
                // one; right to left it is the other way round.
                const auto [leftGap, rightGap] = inkColumns(label);
                ASSERT_LT(leftGap, label->width()) << label->text().toStdString() << ": nothing drawn";
                if (rtl)
                    EXPECT_LT(rightGap, leftGap) << label->text().toStdString();
                else
                    EXPECT_LT(leftGap, rightGap) << label->text().toStdString();
            }
            EXPECT_EQ(checked, 2);
        }
    }
}

// The two fields are treated differently: blanks around the name are cut, while the two at the end
// of the password are part of it and must arrive. No AuthProvider is set, so the signal itself is
// what is examined.
TEST(LoginPage, SignInHandsOverTheTrimmedNameAndTheExactPassword)
{
    LoginWindow w(1280);
    QSignalSpy requested(w.page, &LoginPage::signInRequested);
    w.page->findChild<QLineEdit*>(QStringLiteral("usernameField"))->setText(QStringLiteral("  amira "));
    auto* password = w.page->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    password->setText(QStringLiteral("secret  "));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    w.page->findChild<QPushButton*>(QStringLiteral("signInButton"))->click();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), QStringLiteral("amira"));
    EXPECT_EQ(requested.at(0).at(1).toString(), QStringLiteral("secret  "));
}

TEST(LoginPage, NameFieldTakesTheFocusAndEnterMovesToThePassword)
{
    // Shown in a new window, and replacing another view inside a window that
    // is already active (as the session wrapper does after start-up).
    for (const bool replacing : {false, true}) {
        // The two passes differ in when the window becomes active. In the first the page is there
        // already; in the second the window is active beforehand, so the page cannot rely on an
        // activation to get the focus.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        window.resize(1280, 800);
        QLineEdit* before = nullptr;
        if (replacing) {
            before = new QLineEdit;
            layout->addWidget(before);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // Gives the focus to the old view first, so that the page has to take it over from a
            // widget that really held it.
            before->setFocus();
        }
        auto* page = new LoginPage;
        layout->addWidget(page);
        if (before) {
            // Hidden at once but deleted later from the event loop, so for a moment both views
            // exist in the layout.
            before->hide();
            before->deleteLater();
        }
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* user = page->findChild<QLineEdit*>(QStringLiteral("usernameField"));
        auto* password = page->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        // The focus may move some events after the window is active, so it is waited for instead
        // of read once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == user; }, 5000)) << replacing;

        QSignalSpy requested(page, &LoginPage::signInRequested);
        // Keys go to whatever widget holds the focus, not to the name field by pointer, so a focus
        // in the wrong place would also put the text there.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("amira"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), password) << replacing;
        EXPECT_EQ(requested.count(), 0) << "Enter in the name field does not sign in";
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(requested.count(), 1) << replacing;
        EXPECT_EQ(requested.at(0).at(0).toString(), QStringLiteral("amira"));
        EXPECT_EQ(requested.at(0).at(1).toString(), QStringLiteral("secret1"));
        // Closes whatever dialog the sign-in may have left open before the next pass builds its
        // own window.
        for (auto* dialog : page->findChildren<QDialog*>()) dialog->close();
    }
}

}  // namespace

// ---- signing in ----

#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"
#include "app/pages/login_failure_dialog.h"
#include "app/providers/auth_provider.h"
#include "app/services/remote/password_hasher.h"
#include "app/services/remote/postgres_service.h"
#include "app/data/app_database.h"
#include "app/services/sync/auto_sync_service.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QTemporaryDir>

#include <pqxx/connection>

namespace {

// Error labels are told apart from other labels by their role property. Index 0 is the name's
// error and 1 the password's, following the order in which findChildren returns them; an index
// past the end gives a null pointer.
QLabel* fieldError(LoginPage* page, int index)
{
    QList<QLabel*> errors;
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->property("role") == QStringLiteral("fieldError")) errors << label;
    return errors.value(index);
}

// Calls `look` before each event delivered to an object of this thread.
class BeforeEachEvent : public QObject {
public:
    explicit BeforeEachEvent(std::function<void()> look) : look_(std::move(look))
    {
        // On the application object the filter sees events before the object they are meant for,
        // which a filter on the page alone would not give. QObject's destructor removes it again.
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent*) override
    {
        look_();
        // The event is just observed; returning true would stop the program's own handling.
        return false;
    }

private:
    std::function<void()> look_;
};

// Replaces whatever an earlier attempt left in the fields, so a test can call it repeatedly on one
// page.
void fill(LoginPage* page, const QString& user, const QString& password)
{
    page->findChild<QLineEdit*>(QStringLiteral("usernameField"))->setText(user);
    page->findChild<QLineEdit*>(QStringLiteral("passwordField"))->setText(password);
}

TEST(LoginPageValidation, FieldsAreCheckedOnlyWhenSigningIn)
{
    struct Case {
        const char* locale;
        QString user;
        QString password;
        QString userMessage;      // empty: passes
        QString passwordMessage;  // empty: passes
    };
    const QString tooShortUser = QStringLiteral("Username must be at least 3 characters");
    const QString shortPassword = QStringLiteral("New password must be at least 6 characters long");
    // The name is measured after trimming: "  ab  " counts as 2 characters and is too short, and
    // three blanks count as no name. The password is measured as typed: "12345" fails with 5, six
    // blanks pass with 6. Both fields are checked in one go, so the first row shows two messages.
    const Case cases[] = {
        {"en", {}, {}, QStringLiteral("Please enter your username"), QStringLiteral("Please enter your password")},
        {"en", QStringLiteral("   "), QStringLiteral("secret1"), QStringLiteral("Please enter your username"), {}},
        {"en", QStringLiteral("  ab  "), QStringLiteral("secret1"), tooShortUser, {}},
        {"en", QStringLiteral("amira"), QStringLiteral("12345"), {}, shortPassword},
        {"en", QStringLiteral("amira"), QStringLiteral("      "), {}, {}},  // spaces count: never trimmed
        {"ar", QStringLiteral("ab"), QStringLiteral("123"),
         QString::fromUtf8("يجب أن يكون اسم المستخدم 3 أحرف على الأقل"),
         QString::fromUtf8("يجب أن تكون كلمة المرور الجديدة 6 أحرف على الأقل")},
    };
    for (const Case& c : cases) {
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        // Built after the language is set, so that the page is made in it from the start.
        LoginWindow w(1280);
        QSignalSpy requested(w.page, &LoginPage::signInRequested);
        fill(w.page, c.user, c.password);
        EXPECT_FALSE(fieldError(w.page, 0)->isVisible()) << "nothing is checked while typing";
        w.page->findChild<QPushButton*>(QStringLiteral("signInButton"))->click();
        // A single wrong field is enough to hold the signal back; among these rows just the one
        // with six blanks sends it.
        const bool valid = c.userMessage.isEmpty() && c.passwordMessage.isEmpty();
        EXPECT_EQ(requested.count(), valid ? 1 : 0) << c.user.toStdString();
        EXPECT_EQ(fieldError(w.page, 0)->isVisible(), !c.userMessage.isEmpty());
        // A field that passes must have its message emptied as well as hidden, since the expected
        // text is then empty.
        EXPECT_EQ(fieldError(w.page, 0)->text(), c.userMessage);
        EXPECT_EQ(fieldError(w.page, 1)->isVisible(), !c.passwordMessage.isEmpty());
        EXPECT_EQ(fieldError(w.page, 1)->text(), c.passwordMessage);
        for (auto* dialog : w.page->findChildren<orvo::LoginFailureDialog*>()) dialog->close();
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The page signing in through a real session holder against the test cluster.
class LoginPageSignIn : public ::testing::Test {
protected:
    // The window and its page already exist when this runs, being members, so the page gets its
    // provider last, once the account and the key store are in place. If the environment is not
    // ready, the failed ASSERT keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(env.ready());
        // The account is stored under a name that begins with "real_", while the tests sign in
        // with the name without it.
        env.addUser(QStringLiteral("real_amira"), orvo::PasswordHasher::hash(QStringLiteral("secret1")),
                    env.newDatabaseName(QStringLiteral("acct")));
        orvo::ConnectivityService::instance().resetForTesting();
        // Set after the reset, not before; the restart test below follows the same order.
        orvo::ConnectivityService::instance().setSecureStore(&store);
        w.page->setAuthProvider(&auth);
    }
    // Runs while the fixture's members still exist. The periodic timer is stopped first, so that
    // it cannot start a sync on a file being closed, and the service is reset before the store it
    // was given a pointer to is destroyed.
    void TearDown() override
    {
        orvo::AutoSyncService::instance().stopPeriodicSyncTimer();
        orvo::AppDatabase::closeDatabase();
        orvo::PostgresService::instance().logout();
        orvo::ConnectivityService::instance().resetForTesting();
    }

    // Runs one attempt to its end, successful or not; the caller has to check which it was. The
    // loading state and the locked name field are tested right after the click, before the event
    // loop runs, so the page must enter that state within the click itself.
    void signIn(const QString& user, const QString& password)
    {
        fill(w.page, user, password);
        w.page->findChild<QPushButton*>(QStringLiteral("signInButton"))->click();
        EXPECT_TRUE(w.page->isLoading());
        EXPECT_FALSE(w.page->findChild<QLineEdit*>(QStringLiteral("usernameField"))->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !w.page->isLoading(); }, 60000));
    }

    // The order of these members matters: store takes its path from storeDir and so comes after
    // it, and w comes last so that the page is destroyed before the provider it points to.
    orvo::test::TempPreferences prefs;
    orvo::test::LogCapture log;
    orvo::test::RemoteTestEnv env;
    QTemporaryDir storeDir;
    orvo::test::FileSecureStore store{storeDir.filePath(QStringLiteral("secrets.json"))};
    orvo::AuthProvider auth;
    LoginWindow w{1280};
};

TEST_F(LoginPageSignIn, AWrongPasswordShowsTheFailureDialogAndKeepsTheValues)
{
    orvo::test::grabToPng(&w.window, QStringLiteral("login_page"));
    signIn(QStringLiteral("amira"), QStringLiteral("wrong-pass"));
    // The dialog is looked up as a child of the page, so a null result also serves below as the
    // sign that it is gone.
    auto* dialog = w.page->findChild<orvo::LoginFailureDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Login Failed"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loginFailureMessage"))->text(),
              QStringLiteral("Password incorrect"));
    EXPECT_EQ(w.page->errorMessage(), QStringLiteral("Password incorrect"));
    EXPECT_EQ(w.page->findChild<QLabel*>(QStringLiteral("loginErrorText"))->text(), QStringLiteral("Password incorrect"));
    // After a failure the typed password stays, and the fields can be used again, so the user can
    // correct one letter.
    EXPECT_EQ(w.page->findChild<QLineEdit*>(QStringLiteral("passwordField"))->text(), QStringLiteral("wrong-pass"));
    EXPECT_TRUE(w.page->findChild<QLineEdit*>(QStringLiteral("usernameField"))->isEnabled());
    orvo::test::grabToPng(&w.window, QStringLiteral("login_page_failed"));
    orvo::test::grabToPng(dialog, QStringLiteral("login_failure_dialog"));
    dialog->findChild<QPushButton*>(QStringLiteral("loginFailureOk"))->click();
    // Closing does not have to delete the dialog at once, so the test waits until the page no
    // longer has it as a child.
    EXPECT_TRUE(QTest::qWaitFor([this] { return w.page->findChild<orvo::LoginFailureDialog*>() == nullptr; }, 30000));

    // A new attempt clears the error box first.
    fill(w.page, QStringLiteral("amira"), QStringLiteral("secret1"));
    w.page->findChild<QPushButton*>(QStringLiteral("signInButton"))->click();
    // Read before any event is processed: the old error has to vanish on the click itself, not
    // when the answer arrives.
    EXPECT_FALSE(w.page->errorMessage().has_value());
    EXPECT_EQ(w.page->statusMessage(), QStringLiteral("Authenticating..."));
    orvo::test::grabToPng(&w.window, QStringLiteral("login_page_signing_in"));
    // Lets the second attempt finish, so that no sign-in is under way when the fixture closes the
    // database and logs out.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !w.page->isLoading(); }, 60000));
}

// The server answers in English; an Arabic page tells them in Arabic, in the
// dialog and the error box alike, and its progress line speaks Arabic too.
TEST_F(LoginPageSignIn, ServerAnswersAreToldInTheProgramsLanguage)
{
    const struct {
        const char* language;
        const char* user;
        const char* told;
        // Failure does not clear the progress text, so it can still be read after the attempt and
        // shows the language it was written in.
        const char* status;  // the progress line's last text, left as it was
    } cases[] = {
        {"en", "amira", "Password incorrect", "Authenticating..."},
        {"ar", "amira", "كلمة المرور غير صحيحة", "جارٍ التحقق من بيانات الدخول..."},
        {"en", "nobody_here", "Username not found", "Authenticating..."},
        {"ar", "nobody_here", "اسم المستخدم غير موجود", "جارٍ التحقق من بيانات الدخول..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.user);
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        // The same wrong password is used for both names: the known one leads to the password
        // message, the unknown one to the name message.
        signIn(QString::fromUtf8(c.user), QStringLiteral("wrong-pass"));
        auto* dialog = w.page->findChild<orvo::LoginFailureDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loginFailureMessage"))->text(), QString::fromUtf8(c.told));
        EXPECT_EQ(w.page->findChild<QLabel*>(QStringLiteral("loginErrorText"))->text(), QString::fromUtf8(c.told));
        EXPECT_EQ(w.page->statusMessage(), QString::fromUtf8(c.status));
        orvo::test::grabToPng(&w.window, QStringLiteral("login_page_told_%1_%2").arg(QLatin1String(c.language),
                                                                                     QLatin1String(c.user)));
        orvo::test::grabToPng(dialog, QStringLiteral("login_dialog_told_%1_%2").arg(QLatin1String(c.language),
                                                                                    QLatin1String(c.user)));
        // Dismissed and waited for in each round; otherwise the next round's lookup could find
        // this dialog with its old text.
        dialog->findChild<QPushButton*>(QStringLiteral("loginFailureOk"))->click();
        EXPECT_TRUE(QTest::qWaitFor([this] { return w.page->findChild<orvo::LoginFailureDialog*>() == nullptr; }, 30000));
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The failure dialog's title follows its error icon in both directions: on
// an Arabic desktop the English words sat at the row's far end.
TEST(LoginFailureDialogLook, TheTitleStandsBesideItsIconInEitherDirection)
{
    orvo::test::AppLookGuard look;
    orvo::test::applyTheme();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // As on a desktop in that language.
        QApplication::setLayoutDirection(direction);
        QWidget host;
        auto* dialog = orvo::LoginFailureDialog::open(QStringLiteral("Invalid password"), &host);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* heading = dialog->findChild<QLabel*>(QStringLiteral("loginFailureTitle"));
        QLabel* icon = nullptr;
        // The icon has no name to look up, so it is recognised as the label that carries a
        // picture.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) icon = label;
        ASSERT_TRUE(heading && icon);
        // The title's inked columns, in the dialog's coordinates.
        const QImage drawn = dialog->grab().toImage();
        // The heading's rectangle is moved into the dialog's coordinates, because the picture
        // searched below is of the whole dialog.
        const QRect words(heading->mapTo(dialog, QPoint(0, 0)), heading->size());
        // A point one pixel inside the heading's corner gives the background colour that the
        // letters are compared with.
        const QColor paper(drawn.pixel(words.left() + 1, words.top() + 1));
        int first = -1, last = -1;
        for (int x = words.left(); x <= words.right(); ++x)
            for (int y = words.top(); y <= words.bottom(); ++y)
                if (orvo::toneContrast(QColor(drawn.pixel(x, y)), paper) > 2) {
                    // The first inked column is kept and the last one moves along. One inked pixel
                    // is enough for a column, so the rest of it is skipped.
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        // Still -1 if no letter was found, in which case the gap would mean nothing.
        ASSERT_GE(first, 0);
        const QRect mark(icon->mapTo(dialog, QPoint(0, 0)), icon->size());
        // Measured to the letters instead of the label's edge, since a label can fill the row
        // while its words sit at the far end. With an icon ending at 43 and the first letter at
        // 52, the left-to-right gap is 9; right to left it runs from the last letter to the icon's
        // left edge.
        const int gap = direction == Qt::LeftToRight ? first - mark.right() : mark.left() - last;
        // A negative gap means that the words overlap the icon or stand on its wrong side; more
        // than 24 means that they have drifted away from it.
        EXPECT_GE(gap, 0) << (direction == Qt::RightToLeft ? "right to left" : "left to right");
        EXPECT_LE(gap, 24) << (direction == Qt::RightToLeft ? "right to left" : "left to right");
        dialog->close();
        // Delivers deferred deletions here, so a dialog that is set to delete itself is gone
        // before its host leaves scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(LoginFailureText, KnownAnswersInArabicWithTheirDetailOthersUnchanged)
{
    const struct {
        const char* language;
        const char* answer;
        const char* told;
    } cases[] = {
        {"en", "Password incorrect", "Password incorrect"},
        {"ar", "Login failed", "فشل تسجيل الدخول"},
        {"ar", "Login failed. Please try again.", "فشل تسجيل الدخول. يرجى المحاولة مرة أخرى."},
        {"ar", "Authentication failed. Please try again.", "فشلت المصادقة. يرجى المحاولة مرة أخرى."},
        {"ar", "The server's certificate could not be verified", "تعذر التحقق من شهادة الخادم"},
        {"ar", "Too many failed sign-in attempts. Try again in 30 seconds.",
         "محاولات تسجيل دخول فاشلة كثيرة. حاول مرة أخرى بعد 30 ثانية."},
        {"ar", "Too many failed sign-in attempts. Signing in is locked for 15 minutes.",
         "محاولات تسجيل دخول فاشلة كثيرة. تسجيل الدخول مقفل لمدة 15 دقيقة."},
        // Not a figure where the figure stands: not taken for the known answer.
        {"ar", "Too many failed sign-in attempts. Try again in a few seconds.",
         "Too many failed sign-in attempts. Try again in a few seconds."},
        {"ar", "The server settings are refused: sslmode=disable is not allowed",
         "رُفضت إعدادات الخادم: sslmode=disable is not allowed"},
        {"ar", "Your business file could not be opened: disk full", "تعذر فتح ملف نشاطك التجاري: disk full"},
        // The local file's refusals, with the file's name and versions kept.
        {"ar",
         "Your business file could not be opened: The database file app_amira.db has schema version 999, newer than "
         "this program supports (174). It was left untouched; update Orvo to open it.",
         "تعذر فتح ملف نشاطك التجاري: ملف قاعدة البيانات \u2066app_amira.db\u2069 بإصدار المخطط 999، وهو أحدث مما يدعمه هذا "
         "البرنامج (174). تُرك كما هو دون تغيير؛ حدِّث Orvo لفتحه."},
        {"ar",
         "Your business file could not be opened: The database file app_amira.db cannot be written: the file is "
         "read-only. It was left untouched; make it writable to open it.",
         "تعذر فتح ملف نشاطك التجاري: لا يمكن الكتابة في ملف قاعدة البيانات \u2066app_amira.db\u2069: الملف للقراءة فقط. تُرك "
         "كما هو دون تغيير؛ اجعله قابلاً للكتابة لفتحه."},
        {"ar", "Your business file could not be opened: file is not a database (code 26) in: PRAGMA journal_mode=WAL",
         "تعذر فتح ملف نشاطك التجاري: الملف ليس قاعدة بيانات. تُرك كما هو دون تغيير."},
        {"ar",
         "Your business file could not be opened: database disk image is malformed (code 11) in: SELECT 1 FROM "
         "sqlite_master",
         "تعذر فتح ملف نشاطك التجاري: ملف قاعدة البيانات تالف أو مقطوع. تُرك كما هو دون تغيير."},
        {"ar", "Your business file could not be opened: Cannot open database /home/amira/Orvo/app_amira.db: unable to "
               "open database file",
         "تعذر فتح ملف نشاطك التجاري: تعذر فتح ملف قاعدة البيانات \u2066/home/amira/Orvo/app_amira.db\u2069."},
        {"en", "Your business file could not be opened: file is not a database (code 26) in: PRAGMA journal_mode=WAL",
         "Your business file could not be opened: file is not a database (code 26) in: PRAGMA journal_mode=WAL"},
        {"ar",
         "Could not confirm the password change: the connection was lost as it was saved. Sign in with your new "
         "password if the old one no longer works.",
         "تعذر التأكد من تغيير كلمة المرور: انقطع الاتصال أثناء حفظها. سجّل الدخول بكلمة المرور الجديدة إن لم تعد "
         "القديمة تعمل."},
        {"ar", "Something the server never said before", "Something the server never said before"},
        {"ar", "", ""},
    };
    for (const auto& c : cases) {
        // Set before of() is called in the next statement, which fetches the texts of the active
        // language.
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        EXPECT_EQ(orvo::loginFailureText(QString::fromUtf8(c.answer), orvo::AppLocalizations::of()),
                  QString::fromUtf8(c.told))
            << c.language << ": " << c.answer;
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(LoginPageSignIn, ASuccessfulSignInReportsTheMigrationAndSignsTheUserIn)
{
    // Migration is a passing state that is over when signIn returns, so it is noted along the way.
    // Flag and text must match at the same moment; one without the other does not count.
    bool sawMigration = false;
    QObject::connect(&auth, &orvo::AuthProvider::changed, [] {});
    // The page is looked at before every event this thread delivers: the state
    // one event leaves is seen by the next, however slowly the machine runs.
    BeforeEachEvent look([&] {
        if (w.page->isMigrating() &&
            w.page->statusMessage() ==
                QStringLiteral("Log in in progress. This may take a long time. Please do not close the app."))
            sawMigration = true;
    });
    // The observer above is already in place, since signIn runs the event loop until the attempt
    // is over.
    signIn(QStringLiteral("  amira "), QStringLiteral("secret1"));
    EXPECT_TRUE(sawMigration);
    // As after a failure, the last progress text stays, here the one for success.
    EXPECT_EQ(w.page->statusMessage(), QStringLiteral("Login successful! Loading..."));
    EXPECT_FALSE(w.page->errorMessage().has_value());
    EXPECT_EQ(w.page->findChild<orvo::LoginFailureDialog*>(), nullptr);
    EXPECT_TRUE(auth.isAuthenticated());
    EXPECT_EQ(auth.username(), QStringLiteral("amira")) << "sent without the surrounding blanks";
}

// A stored session whose business file the program refuses at the next start
// ends on the login page, which says why instead of showing nothing.
TEST_F(LoginPageSignIn, AStoredSessionWhoseFileIsRefusedAtStartIsToldOnTheLoginPage)
{
    // An ordinary sign-in comes first: it leaves behind the stored session and the business file
    // that the rest of the test needs.
    signIn(QStringLiteral("amira"), QStringLiteral("secret1"));
    ASSERT_TRUE(auth.isAuthenticated());
    // The file is closed before it is opened again by its path for the direct change.
    orvo::AppDatabase::closeDatabase();
    // SQLite keeps user_version in the file for the program's own use; here it holds the schema
    // version, and 999 is beyond what this program supports.
    orvo::AppDatabase::open(orvo::AppDatabase::pathFor(QStringLiteral("amira")))
        ->connection()
        .exec("PRAGMA user_version = 999");
    orvo::ConnectivityService::instance().resetForTesting();
    // The same store is handed over again after the reset, so the session saved by the first
    // sign-in can be found, as at a real start.
    orvo::ConnectivityService::instance().setSecureStore(&store);
    orvo::PostgresService::instance().logout();
    // A new provider knows nothing of the first sign-in and has to rebuild the session from what
    // was stored.
    orvo::AuthProvider restarted;
    bool finished = false;
    // Connected before the check starts, so that its end cannot be missed.
    QObject::connect(&restarted, &orvo::AuthProvider::sessionCheckFinished, [&finished] { finished = true; });
    restarted.checkAuthStatus();
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return finished; }, 60000));
    ASSERT_FALSE(restarted.isAuthenticated());

    LoginWindow next{1280};
    // The refusal happened before this page existed. The page must fetch it from the provider when
    // it is handed over, as the message is read right afterwards.
    next.page->setAuthProvider(&restarted);
    // A missing message becomes an empty string, which fails the checks below with a plain report
    // instead of throwing.
    const QString shown = next.page->errorMessage().value_or(QString());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Your business file could not be opened"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("newer than this program"))) << shown.toStdString();
    EXPECT_EQ(next.page->findChild<QLabel*>(QStringLiteral("loginErrorText"))->text(), shown);

    // The same refusal on an Arabic page: Arabic after the Arabic opening too.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    LoginWindow arabic{1280};
    arabic.page->setAuthProvider(&restarted);
    // Fetched while Arabic is still active; the language is put back before the checks so that a
    // failure cannot leave it set.
    const QString told = arabic.page->errorMessage().value_or(QString());
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    EXPECT_TRUE(told.startsWith(QStringLiteral("تعذر فتح ملف نشاطك التجاري: ملف قاعدة البيانات \u2066app_amira.db\u2069 بإصدار المخطط 999")))
        << told.toStdString();
    // The English detail must be replaced, not appended: "newer" comes from the English sentence
    // about the version.
    EXPECT_FALSE(told.contains(QStringLiteral("newer"))) << told.toStdString();
}

// Every session the installation's login role may hold is taken (other tills
// signing in at once): the page tells the limit, in both languages, never a
// wrong password; once a seat is free the same sign-in goes through.
TEST_F(LoginPageSignIn, TheLoginRolesLimitIsToldAsSuchAndASeatFreedSignsIn)
{
    const QString db = env.newDatabaseName(QStringLiteral("tills"));
    (void)env.provisionAccount(db);
    env.addUser(QStringLiteral("real_tilla"), orvo::PasswordHasher::hash(QStringLiteral("till-pw")), db);
    const auto login = env.provisionInstallation();
    // From here on the program connects with the installation's own role, the same one the seats
    // below use, so both draw on one limit.
    orvo::EnvConfig::setCurrent(orvo::EnvConfig::fromText(env.envTextAs(login)));
    std::vector<std::unique_ptr<pqxx::connection>> seats;
    // Opens sessions until the server refuses one and the constructor throws. A refused session is
    // not added to seats, so the vector holds exactly those that are open.
    for (;;) {
        try {
            seats.push_back(std::make_unique<pqxx::connection>(
                "host=" + env.server().host.toStdString() + " port=" + std::to_string(env.server().port) +
                " dbname=" + env.mainDatabase().toStdString() + " user=" + login.name.toStdString() + " password=" +
                login.password.toStdString() + " sslmode=verify-full sslrootcert=" + env.server().rootCert.toStdString()));
        } catch (const std::exception&) {
            break;
        }
        // Ends the loop if the role turns out to have no limit; it fails once an eleventh session
        // is open.
        ASSERT_LE(seats.size(), 10u);
    }
    // Confirms that the limit of 4 was what ended the loop: a server that could not be reached at
    // all would leave 0 seats.
    ASSERT_EQ(seats.size(), 4u);
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        // Built after the language switch, so the expected text follows the language of the round.
        const QString told = orvo::AppLocalizations::of().sync().tooManyDevices(4);
        signIn(QStringLiteral("tilla"), QStringLiteral("till-pw"));
        auto* dialog = w.page->findChild<orvo::LoginFailureDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loginFailureMessage"))->text(), told);
        EXPECT_EQ(w.page->errorMessage().value_or(QString()), told);
        // The limit has to appear as the digit 4 in the Arabic sentence as well.
        EXPECT_TRUE(told.contains(QLatin1String("4")));
        orvo::test::grabToPng(&w.window, QStringLiteral("login_page_limit_") + QLatin1String(language));
        dialog->findChild<QPushButton*>(QStringLiteral("loginFailureOk"))->click();
        EXPECT_TRUE(QTest::qWaitFor([this] { return w.page->findChild<orvo::LoginFailureDialog*>() == nullptr; }, 30000));
        EXPECT_FALSE(auth.isAuthenticated());
    }
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    // Comparing the page with the same text source would not notice changed wording, so the
    // English sentence is also written out here once.
    EXPECT_EQ(orvo::AppLocalizations::of().sync().tooManyDevices(4),
              QStringLiteral("Too many devices are signed in for this business right now (limit 4); try again in a minute"));

    // Destroying the connection closes its session and leaves 3 of 4 seats taken. The name and
    // password are the ones refused above, so the freed seat is what makes the difference.
    seats.pop_back();
    signIn(QStringLiteral("tilla"), QStringLiteral("till-pw"));
    EXPECT_EQ(w.page->findChild<orvo::LoginFailureDialog*>(), nullptr) << w.page->errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(auth.isAuthenticated());
}

}  // namespace
