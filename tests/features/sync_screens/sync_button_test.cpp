// The sync button and its progress panel offscreen, against the real sync
// services: the label and state for an idle service, a queued request and a
// running full sync; the panel's figures for a table of reports; the failure
// notices of the completion events; and a grab during a run.
#include "app/features/sync_screens/widgets/busy_button.h"
#include "app/l10n/app_localizations.h"
#include "tests/features/sync_screens/sync_screen_services_fixture.h"
#include "app/features/sync_screens/widgets/sync_button.h"
#include "app/features/sync_screens/widgets/sync_progress_indicator.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/widgets/accessible_names.h"
#include "tests/features/sync_screens/sync_screens_test_support.h"
#include "tests/services/sync/quiet_sync_environment.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace orvo::test {
namespace {

// Runs the sync button against process-wide services, which the fixture resets before and after
// each test. The tests click the button, run syncs on worker threads or send completion events,
// then poll with qWaitFor(), since the widgets catch up through the event loop. A promise holds a
// run open while its display is checked; it must be released and the worker joined before the
// locals it uses go away. The panel's figures are checked on panels built directly from a report,
// without any service.
class SyncButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AutoSyncService::instance().resetForTesting();
        SyncProgressService::instance().resetSyncStatus();
        // Shortens the delay so that the tests need not wait it out; TearDown() puts 2000 back for
        // whatever runs later in the same process.
        SyncProgressService::instance().setClearDelayForTesting(50);
        // Delivers what the resets queued now, before a button exists that could take it for news
        // of its own test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The button goes first, so that the resets below no longer reach a widget.
        button.reset();
        AutoSyncService::instance().resetForTesting();
        SyncProgressService::instance().resetSyncStatus();
        SyncProgressService::instance().setClearDelayForTesting(2000);
        QCoreApplication::processEvents();
    }
    // Replaces any earlier button, so a reference from a previous call is no longer valid. The
    // button reads the shared services, so whatever state they are in shows at once.
    SyncButton& open()
    {
        button = std::make_unique<SyncButton>(test::syncScreenServices());
        button->resize(420, 260);
        button->show();
        QCoreApplication::processEvents();
        return *button;
    }
    std::unique_ptr<SyncButton> button;
};

TEST_F(SyncButtonTest, TheLabelFollowsTheQueueAndTheRunningSync)
{
    // What assistive tools read follows the caption, not the one it showed with.
    AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    auto& b = open();
    // Reads the name anew at each call, so the same lambda can follow the caption through all the
    // changes below.
    const auto reads = [&b] { return AccessibleNames::readName(b.button()).toStdString(); };
    EXPECT_EQ(b.button()->label(), QStringLiteral("Sync now"));
    EXPECT_TRUE(b.button()->isEnabled());
    EXPECT_TRUE(b.indicator()->isHidden()) << "no sync, no report";

    // Pressing queues the manual request; no executor runs it, so it waits.
    QTest::mouseClick(b.button(), Qt::LeftButton);
    EXPECT_EQ(AutoSyncService::instance().getStatus().value(QStringLiteral("queueLength")).toInt(), 1);
    // The queue already counted the request right after the click, but the caption changes later
    // through the event loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.button()->label() == QStringLiteral("Auto-sync running…"); }, 3000));
    EXPECT_EQ(reads(), "Auto-sync running…");
    EXPECT_FALSE(b.button()->isEnabled());
    EXPECT_TRUE(b.button()->isBusy());
    QTest::mouseClick(b.button(), Qt::LeftButton);
    EXPECT_EQ(AutoSyncService::instance().getStatus().value(QStringLiteral("queueLength")).toInt(), 1)
        << "a disabled button queues nothing more";

    // A full sync runs on a worker until released.
    std::promise<void> release;
    // A shared_future can be copied, so the lambda that captures it can be too. A plain
    // std::future would make the lambda move-only, which std::function does not accept.
    std::shared_future<void> released = release.get_future().share();
    FunctionSyncStep groups([released](const SyncProgressCallback& report, const SyncClashResolver&) {
        // One report and then a wait: the run stays at 1 of 3, so the figures checked below cannot
        // move on in the meantime.
        report(SyncOperation::pull, 1, 3, QStringLiteral("Rana Haddad"), QStringLiteral("Pulling groups"));
        released.wait();
    });
    // The step is passed by address, so groups has to outlive the run; the join() below ensures
    // that.
    const std::vector<FullSyncStep> steps{{{.key = QStringLiteral("groups"), .label = QStringLiteral("Groups: ")}, &groups, {}}};
    QuietSyncEnvironment environment;
    // The run needs its own thread because this one must stay free to process events and to
    // release the step. Until join(), use EXPECT and not ASSERT: an early return would destroy a
    // joinable std::thread, which ends the whole program.
    std::thread worker([&] {
        SyncProgressService::instance().startSync(steps, environment);
        // As the chain runner ends a run.
        SyncRunResult result;
        // With only the finish time set, the result counts as a complete success, which is what
        // the result line is checked for at the end.
        result.finishedAt = QDateTime::currentDateTimeUtc();
        SyncProgressService::instance().publishResult(result);
    });
    // The manual request is still queued at this point, so both states hold at once and the
    // caption has to choose.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.button()->label() == QStringLiteral("Syncing…"); }, 5000))
        << "a running full sync wins over the queue";
    EXPECT_EQ(reads(), "Syncing…");
    // 1 of 3 is 33.3 %, shown as 33%. The wait covers the report's way from the worker to the
    // panel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.indicator()->percentLabel()->text() == QLatin1String("33%"); }, 5000));
    EXPECT_FALSE(b.indicator()->isHidden());
    EXPECT_EQ(b.indicator()->headerLabel()->text(), QStringLiteral("Pulling from remote..."));
    EXPECT_EQ(b.indicator()->countLabel()->text(), QStringLiteral("1/3 products"));
    EXPECT_EQ(b.indicator()->currentLabel()->text(), QStringLiteral("Processing: Rana Haddad"));
    EXPECT_FALSE(b.button()->isEnabled());
    for (const ThemeCase& t : kGrabThemes) {
        applyTheme(t.theme());
        // The step is blocked and sends nothing more, so this second button can show the run only
        // by asking the services for their present state when it is built.
        SyncButton themed(test::syncScreenServices());  // built in the theme; takes the running flag and the last report
        themed.resize(420, 240);
        themed.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(themed.button()->label(), QStringLiteral("Syncing…"));
        EXPECT_FALSE(themed.indicator()->isHidden());
        grabToPng(&themed, QStringLiteral("sync_button_running_") + QLatin1String(t.suffix));
    }
    applyTheme();

    // Releasing must come before join(); the other way round, this thread would wait for a worker
    // that waits for it.
    release.set_value();
    worker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.button()->label() == QStringLiteral("Auto-sync running…"); }, 5000))
        << "the manual request still waits in the queue";
    EXPECT_EQ(reads(), "Auto-sync running…");
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.indicator()->isHidden(); }, 5000))
        << "the last report is complete and no sync runs";
    // Only the end of the line is compared, as the part before the dash is not fixed by the test.
    EXPECT_TRUE(b.resultLine()->text().endsWith(QStringLiteral(" — Sync completed: everything was sent")))
        << b.resultLine()->text().toStdString();

    // The queue emptied: the button is there to press again, and reads so.
    AutoSyncService::instance().resetForTesting();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.button()->label() == QStringLiteral("Sync now"); }, 5000));
    EXPECT_EQ(reads(), "Sync now");
    EXPECT_TRUE(b.button()->isEnabled());
}

TEST_F(SyncButtonTest, ThePanelShowsTheReport)
{
    struct Case {
        SyncProgress progress;
        const char* percent;
        // The bar's fill in thousandths, so the table does not depend on the range the bar uses.
        int barPermille;
        const char* count;
        bool currentShown, messageShown;
    };
    // The label rounds to whole percents while the bar is finer: 1 of 8 is 12.5 %, shown as 13%
    // with the bar at 125. A total of 0 gives 0% without a division. With 5 of 4 the label says
    // 125% but the bar stops at its maximum. The current item is hidden for a null as well as for
    // an empty name.
    const Case cases[] = {
        {{SyncOperation::push, 1, 3, QStringLiteral("Coffee"), QStringLiteral("Pushing products")}, "33%", 333, "1/3 products", true, true},
        {{SyncOperation::push, 2, 3, std::nullopt, QString()}, "67%", 667, "2/3 products", false, false},
        {{SyncOperation::pull, 1, 8, QString(), QStringLiteral("x")}, "13%", 125, "1/8 products", false, true},
        {{SyncOperation::pull, 0, 0, QString(), QString()}, "0%", 0, "0/0 products", false, false},
        {{SyncOperation::push, 5, 4, QString(), QString()}, "125%", 1000, "5/4 products", false, false},
    };
    for (const Case& c : cases) {
        SyncProgressIndicator panel(nullptr, true, c.progress);
        panel.resize(400, 160);
        panel.show();
        const std::string what = c.progress.toString().toStdString();
        EXPECT_EQ(panel.percentLabel()->text(), QLatin1String(c.percent)) << what;
        // Multiplies before dividing, because integer division the other way round would give 0
        // for any bar that is not full.
        EXPECT_EQ(panel.bar()->value() * 1000 / panel.bar()->maximum(), c.barPermille) << what;
        EXPECT_EQ(panel.countLabel()->text(), QLatin1String(c.count)) << what;
        // isHidden() reads the label's own flag, so the result does not depend on whether the
        // panel has been put on screen.
        EXPECT_EQ(!panel.currentLabel()->isHidden(), c.currentShown) << what;
        EXPECT_EQ(!panel.messageLabel()->isHidden(), c.messageShown) << what;
        EXPECT_EQ(panel.headerLabel()->text(), c.progress.operation == SyncOperation::pull
                                                   ? QStringLiteral("Pulling from remote...")
                                                   : QStringLiteral("Pushing to remote..."));
    }
    SyncProgressIndicator hidden(nullptr, false, SyncProgress{});
    EXPECT_TRUE(hidden.isHidden());
    // Differs from the case above in that the running flag is set; having no report is enough to
    // hide the panel.
    SyncProgressIndicator empty(nullptr, true, std::nullopt);
    EXPECT_TRUE(empty.isHidden()) << "nothing to show yet";
    SyncProgressIndicator done(nullptr, true, SyncProgress{SyncOperation::push, 1, 1, std::nullopt, QString(), true});
    // isVisible() is true only when the parents are shown too, so the panel has to be shown before
    // its mark is checked.
    done.show();
    EXPECT_TRUE(done.completeMark()->isVisible());
}

// A new run does not open on the last run's closing report: a failed run's
// "Sync failed" and its 100 % stay away while the next one has not reported.
TEST_F(SyncButtonTest, ANewRunDoesNotShowTheLastRunsReport)
{
    auto& b = open();
    QuietSyncEnvironment environment;
    // Performs one whole run on the calling thread's behalf, closing result included. It uses
    // environment by reference, so each thread running it must be joined before the test returns.
    const auto run = [&](FunctionSyncStep& step) {
        const std::vector<FullSyncStep> steps{{{.key = QStringLiteral("products"), .label = QStringLiteral("Products: ")}, &step, {}}};
        SyncProgressService::instance().startSync(steps, environment);
        SyncRunResult result;
        result.finishedAt = QDateTime::currentDateTimeUtc();
        SyncProgressService::instance().publishResult(result);
    };
    FunctionSyncStep reporting([](const SyncProgressCallback& report, const SyncClashResolver&) {
        report(SyncOperation::push, 2, 2, QString(), QStringLiteral("Pushing products"));
    });
    std::thread first([&] { run(reporting); });
    // This step does not wait for anything, so the join can follow at once. The button still
    // learns of the run afterwards, in the waits below.
    first.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.indicator()->progress() && b.indicator()->progress()->complete; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.indicator()->isHidden(); }, 5000)) << "no run, a finished report";

    // The server was away when last asked: the status line says so while idle.
    const bool wasConnected = ConnectivityService::instance().isPostgresConnected();
    ConnectivityService::instance().reportServerUnreachable();
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.statusLine()->text().startsWith(QLatin1String("Offline")); }, 3000))
        << b.statusLine()->text().toStdString();

    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Never reports, so anything the panel showed during this run could only come from the run
    // before.
    FunctionSyncStep silent([released](const SyncProgressCallback&, const SyncClashResolver&) { released.wait(); });
    std::thread second([&] { run(silent); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.button()->label() == QStringLiteral("Syncing…"); }, 5000));
    // The next checks are about things that must not appear. Pending events are delivered first,
    // or the checks could pass merely because an old report had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(b.indicator()->isHidden()) << "the panel showed the last run's report: "
                                           << b.indicator()->messageLabel()->text().toStdString();
    // Checks the stored report as well as the visibility, since a hidden panel could still hold
    // the old one and show it later.
    EXPECT_FALSE(b.indicator()->progress().has_value());
    EXPECT_FALSE(b.statusLine()->text().startsWith(QLatin1String("Offline")))
        << "the last run's offline beside a run under way: " << b.statusLine()->text().toStdString();
    release.set_value();
    second.join();
    if (wasConnected) ConnectivityService::instance().reportServerAnswered();
    // The old report was seen to be gone above, so a complete one found here belongs to the second
    // run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.indicator()->progress() && b.indicator()->progress()->complete; }, 5000))
        << "the run's own closing report still arrives";
}

// The panel and the failure notice speak the program's language.
TEST_F(SyncButtonTest, ThePanelAndTheNoticeFollowTheLanguage)
{
    struct Case {
        const char* locale;
        const char* push;
        const char* pull;
        const char* count;
        const char* current;
        const char* unknown;
    };
    const Case cases[] = {
        {"en", "Pushing to remote...", "Pulling from remote...", "2/3 products", "Processing: Coffee",
         "Sync failed: Unknown error"},
        {"ar", "جارٍ الإرسال إلى الخادم...", "جارٍ الجلب من الخادم...", "2/3 منتج", "قيد المعالجة: Coffee",
         "فشلت المزامنة: خطأ غير معروف"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Switched before the panels and the button are built, so they take their texts in this
        // locale.
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        for (const SyncOperation operation : {SyncOperation::push, SyncOperation::pull}) {
            SyncProgressIndicator panel(nullptr, true,
                                        SyncProgress{operation, 2, 3, QStringLiteral("Coffee"), QStringLiteral("x")});
            // The panel is never shown here; its texts are already set by the constructor.
            EXPECT_EQ(panel.headerLabel()->text(), QString::fromUtf8(operation == SyncOperation::pull ? c.pull : c.push));
            EXPECT_EQ(panel.countLabel()->text(), QString::fromUtf8(c.count));
            EXPECT_EQ(panel.currentLabel()->text(), QString::fromUtf8(c.current));
            EXPECT_EQ(panel.percentLabel()->text(), QStringLiteral("67%"));
        }
        // The notice comes from a living button, so one has to be open before the event is sent.
        open();
        SyncCompletionEvent failed{QStringLiteral("products")};
        // A failure with no error text, which must be worded as an unknown error in the current
        // language.
        failed.success = false;
        SyncCompletionService::instance().notifySyncCompleted(failed);
        const QString expected = QString::fromUtf8(c.unknown);
        EXPECT_TRUE(QTest::qWaitFor([&] { return snackMessage() == expected; }, 3000)) << snackMessage().toStdString();
        // Removes the button before the locale changes, so that the next event is answered by one
        // built in the new language.
        button.reset();
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(SyncButtonTest, FailedSyncsAreToldWhoeverStartedThem)
{
    auto& b = open();
    SyncCompletionEvent failed{QStringLiteral("products")};
    failed.success = false;
    SyncCompletionService::instance().notifySyncCompleted(failed);
    EXPECT_TRUE(QTest::qWaitFor([] { return snackMessage() == QLatin1String("Sync failed: Unknown error"); }, 3000));
    SyncCompletionService::instance().notifySyncFailed(QStringLiteral("server refused"), QStringLiteral("contacts"));
    // Each expected text differs from the one before it, so a match here proves a new notice and
    // not a leftover.
    EXPECT_TRUE(QTest::qWaitFor([] { return snackMessage() == QLatin1String("Sync failed: server refused"); }, 3000));
    SyncCompletionService::instance().notifyProductsSynced();
    // Gives a wrongly raised notice the chance to appear before the message is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(snackMessage(), QStringLiteral("Sync failed: server refused")) << "a success says nothing";
    // The driver's refused connection: two lines, the hint after a tab.
    SyncCompletionService::instance().notifySyncFailed(
        QStringLiteral("connection to server at \"localhost\" (127.0.0.1), port 5432 failed: Connection refused\n"
                       "\tIs the server running on that host and accepting TCP/IP connections?\n"),
        QStringLiteral("manual"));
    // The line break and the tab between the two lines become one space, and the final line break
    // disappears, so the notice fits on a single line.
    const QString oneLine = QStringLiteral("Sync failed: connection to server at \"localhost\" (127.0.0.1), port 5432 "
                                           "failed: Connection refused Is the server running on that host and "
                                           "accepting TCP/IP connections?");
    EXPECT_TRUE(QTest::qWaitFor([&] { return snackMessage() == oneLine; }, 3000)) << snackMessage().toStdString();
    // Blank after trimming counts as no reason.
    SyncCompletionService::instance().notifySyncFailed(QStringLiteral(" \n\t"), QStringLiteral("manual"));
    EXPECT_TRUE(QTest::qWaitFor([] { return snackMessage() == QLatin1String("Sync failed: Unknown error"); }, 3000));
    (void)b;
}

}  // namespace
}  // namespace orvo::test
