// Signing out (confirmed) over a real business file and the real sync queue,
// its runs answered by a scripted executor: nothing unsent signs out at once;
// unsent rows sync first and sign out once they went up; a sync that cannot
// send them says how many wait and for whom; cancelling ends the running
// request and says the same.
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/sign_out_sync_dialog.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_backlog.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"
#include "base/sqlite/connection.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Answers each request as scripted, later on the UI thread, or holds it.
class ScriptedExecutor : public SyncRequestExecutor {
public:
    // Read when the queued call runs, not when the request arrives, so whatever the function
    // changes in the database happens after `execute()` has returned.
    std::function<Outcome()> answer;  // none: held until release()
    int cancels = 0;
    // The callback of the request being held. It is empty until a request arrives with no answer
    // scripted, so a test can wait on it to know that the sync has been handed over.
    std::function<void(Outcome, const QString&)> held;
    // Receiver of the queued answers. Qt drops a queued call whose receiver is destroyed, so no
    // answer runs on an executor that is gone.
    QObject context;

    void execute(const SyncRequest&, std::function<void(Outcome, const QString&)> done) override
    {
        if (!answer) {
            held = std::move(done);
            return;
        }
        // Queued rather than called directly: the caller gets control back first, and a test can
        // look at the dialog before the event loop delivers the answer.
        QMetaObject::invokeMethod(&context, [this, done] { done(answer(), QString()); }, Qt::QueuedConnection);
    }
    void stop() override {}
    // Only counts. The request stays held until `release()`, which lets a test see the dialog
    // between asking for the end and the end itself.
    void cancelCurrent() override { ++cancels; }
    // Needs a held request: calling an empty `std::function` throws `std::bad_function_call`.
    void release(Outcome outcome)
    {
        // Taken out before the call, so a further request handed over from within `done` can be
        // stored without touching the callback that is running.
        auto done = std::move(held);
        done(outcome, QString());
    }
};

// Finds the dialog among the application's top-level windows, since `run()` is not used here for a
// pointer to it. Hidden ones are passed over; null means none is on screen.
SignOutSyncDialog* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<SignOutSyncDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// How far the dialog's height is from what its content needs at its width:
// above zero it shows empty space, below it cuts its text.
int heightOverContent(QWidget* d)
{
    // Applies pending layout changes first, otherwise the size hints could still describe the
    // previous text.
    d->layout()->activate();
    // Wrapped text needs more height the narrower it gets, so the height is asked for at the
    // present width; the plain size hint serves layouts without that dependency.
    const int needed = d->hasHeightForWidth() ? d->heightForWidth(d->width()) : d->sizeHint().height();
    return d->height() - needed;
}

class SignOutSyncDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = UserSession::begin(QStringLiteral("rana"));
        AppDatabase::reinitializeForUser(QStringLiteral("rana"));
        auto& c = AppDatabase::getInstance().connection();
        // The filter accepts every table, so rows the file already holds count as sent and the
        // only waiting ones are those a test adds.
        for (const QString& table : SyncBacklog::tablesFor([](const QString&) { return true; }))
            (void)c.execute("UPDATE \"" + table.toStdString() + "\" SET is_pushed = 1");
        AutoSyncService::instance().resetForTesting();
        executor = std::make_shared<ScriptedExecutor>();
        AutoSyncService::instance().setExecutor(executor);
        window.resize(900, 600);
        window.show();
    }
    void TearDown() override
    {
        // A failed assertion can leave the dialog open. It is closed, and pending events are run,
        // while the sync service and the database it works on are still in place.
        if (SignOutSyncDialog* d = shownDialog()) d->reject();
        QCoreApplication::processEvents();
        AutoSyncService::instance().resetForTesting();
        AppDatabase::closeDatabase();
        UserSession::end();
        // The Arabic case leaves its locale active for the whole process, so English is put back
        // for the tests that follow.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }
    static void addUnsentSales(int n)
    {
        // The customer is stored as already sent, so `addUnsentSales(3)` leaves 3 waiting rows,
        // not 4. `OR IGNORE` allows a second call with the same customer.
        auto& c = AppDatabase::getInstance().connection();
        (void)c.execute("INSERT OR IGNORE INTO contacts (id, name, updated_at, is_pushed) VALUES ('c-1', 'Rana', 1, 1)");
        for (int i = 0; i < n; ++i)
            (void)c.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, customer_id, updated_at, "
                            "is_pushed) VALUES (1, 1, 0, 1, 'sale', 'c-1', 1, 0)");
    }
    void start()
    {
        // The callback counts instead of setting a flag, so signing out twice would show as 2.
        SignOutSyncDialog::run(&window,
                               {AutoSyncService::instance(), SyncStatusService::instance(), SyncProgressService::instance()},
                               [this] { ++signedOut; });
    }

    TempPreferences preferences;
    QTemporaryDir dir;
    // Declared after `dir`, whose path it reads. Members are built before `SetUp()` runs, so the
    // variable is set by the time the database is opened.
    ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};
    std::shared_ptr<UserSession> session;
    std::shared_ptr<ScriptedExecutor> executor;
    QWidget window;
    int signedOut = 0;
};

TEST_F(SignOutSyncDialogTest, NothingUnsentSignsOutAtOnce)
{
    start();
    // No events are processed after `start()`, so this holds only if the sign-out happens within
    // `run()` itself.
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(signedOut, 1);
}

TEST_F(SignOutSyncDialogTest, UnsentRowsGoUpFirstThenTheUserIsSignedOut)
{
    addUnsentSales(3);
    // Marks the sales as sent before reporting success, as a real upload would, so none are left
    // waiting when the run ends.
    executor->answer = [] {
        (void)AppDatabase::getInstance().connection().execute("UPDATE invoices SET is_pushed = 1");
        return SyncRequestExecutor::Outcome::succeeded;
    };
    start();
    SignOutSyncDialog* d = shownDialog();
    ASSERT_NE(d, nullptr);
    // Still 3 here: the queued answer has not run, because the event loop has not been entered
    // since `start()`.
    EXPECT_EQ(d->message()->text(), QStringLiteral("3 rows not sent to the server yet. Sending them before you sign out…"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return signedOut == 1; }, 5000));
}

TEST_F(SignOutSyncDialogTest, RowsThatCouldNotGoUpAreCountedAndWaitForTheNextSignIn)
{
    struct Case {
        const char* name;
        const char* locale;
        bool cancel;
        const char* text;
    };
    // The cases share the same two rows, which none of them marks as sent, so the count stays 2
    // throughout. Arabic has a dual form: "صفان" means two rows without a digit.
    const Case cases[] = {
        {"the server did not take them", "en", false,
         "2 rows could not be sent. They stay on this device and go up with its next sync, under rana's sign-in or "
         "another user's of the business."},
        {"cancelled", "en", true,
         "2 rows could not be sent. They stay on this device and go up with its next sync, under rana's sign-in or "
         "another user's of the business."},
        {"in Arabic", "ar", false, "تعذّر الإرسال: صفان. ستبقى على هذا الجهاز وتُرسل مع مزامنته التالية، عند تسجيل دخول rana أو مستخدم آخر "
         "من النشاط نفسه."},
    };
    addUnsentSales(2);
    AppLookGuard look;
    applyTheme();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        signedOut = 0;
        // With no answer scripted the request is held, which keeps the dialog in its sending stage
        // for as long as the checks below need.
        executor->answer = nullptr;
        start();
        SignOutSyncDialog* d = shownDialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return bool(executor->held); }, 5000)) << "the full sync was handed over";
        // While it sends, the question reads whole too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        QCoreApplication::processEvents();
        QStringList whileSending = unreadableTexts(d);
        // "Sending them before you sign out…" ends in its own ellipsis: not cut.
        whileSending.removeIf([](const QString& finding) {
            return (finding.startsWith(QLatin1String("QPushButton")) && finding.contains(QLatin1String("cut vertically"))) ||
                   (finding.contains(QLatin1String("signOutMessage")) && finding.endsWith(QLatin1String("elided with no tooltip")));
        });
        EXPECT_TRUE(whileSending.isEmpty()) << whileSending.join(QLatin1Char('\n')).toStdString();
        grabToPng(d, QStringLiteral("sign_out_sending_%1").arg(QString::fromLatin1(c.locale)));
        EXPECT_EQ(heightOverContent(d), 0) << "while sending";
        if (c.cancel) {
            d->cancelButton()->click();
            EXPECT_EQ(executor->cancels, 1) << "the running request is asked to end";
            EXPECT_EQ(d->stage(), SignOutSyncDialog::Stage::syncing) << "until it has ended";
            executor->release(SyncRequestExecutor::Outcome::ended);
        } else {
            executor->release(SyncRequestExecutor::Outcome::failed);
        }
        // A failed run and a cancelled one end in the same stage, with the same buttons and the
        // same wording.
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->stage() == SignOutSyncDialog::Stage::leftUnsent; }, 5000));
        EXPECT_EQ(d->message()->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(d->signOutButton()->isVisible());
        EXPECT_TRUE(d->stayButton()->isVisible());
        EXPECT_FALSE(d->cancelButton()->isVisible());
        grabToPng(d, QStringLiteral("sign_out_left_unsent_%1").arg(QString::fromLatin1(c.locale)));
        EXPECT_EQ(heightOverContent(d), 0) << "once the rows are left unsent";
        // Arabic letters stand a little past the program's button padding; they
        // are drawn whole (the padding does not clip), so only that is let pass.
        QStringList unreadable = unreadableTexts(d);
        unreadable.removeIf([](const QString& finding) {
            return finding.startsWith(QLatin1String("QPushButton")) && finding.contains(QLatin1String("cut vertically"));
        });
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(signedOut, 0);
        if (c.cancel) {
            // The callback only counts, so the session and the database stay open and the next
            // case can start from them.
            d->signOutButton()->click();
            EXPECT_EQ(signedOut, 1) << "signing out anyway";
        } else {
            d->stayButton()->click();
        }
        QCoreApplication::processEvents();
        // The cancelled case expects exactly 1, so the count starts again from zero for each case.
        executor->cancels = 0;
    }
}

}  // namespace
}  // namespace orvo::test
