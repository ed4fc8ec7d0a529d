// The "Sync & Data" page offscreen: row counts and date texts; a signed-in
// file's unsent rows per table, last result and conflict records; the users card
// signed out, loading on a worker, failing and filled; the switches acting at
// once; export and import through a scripted transfer (busy, failed, done,
// cancelled, declined, page closed meanwhile); and grabs in both languages.
#include "app/features/sync_screens/pages/sync_settings_page.h"
#include "tests/features/sync_screens/sync_screen_services_fixture.h"
#include "app/features/sync_screens/widgets/busy_button.h"
#include "app/features/sync_screens/widgets/sync_button.h"
#include "app/features/sync_screens/widgets/sync_result_text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/sync_texts.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/data/app_database.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/sync_screens/sync_screens_test_support.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace orvo::test {
namespace {

// Answers the format choice as scripted (later, like a dialog) and holds
// the export and import answers until the test gives them.
class ScriptedTransfer : public TableTransfer {
public:
    // The answer to the next format choice; an empty value plays a cancelled dialog.
    std::optional<TransferFormat> format = TransferFormat::csv;
    // One title per choice asked, so its size also tells how often the page has asked.
    QStringList titles;
    // Set once an export has started and held until the test calls it. Tests take it out with
    // std::exchange, so the field is empty again and a later wait on it can only be met by a new
    // export.
    std::function<void(TransferOutcome<ExportedTables>)> exportDone;
    // Stays set after the export has ended, which lets a test send a progress report that comes
    // too late.
    ExportProgress exportProgress;
    std::function<void(TransferOutcome<ImportCounts>)> importDone;

    void chooseFormat(QWidget* context, const QString& title, const QString&,
                      std::function<void(std::optional<TransferFormat>)> chosen) override
    {
        titles << title;
        // The answer arrives on a later pass of the event loop, so a test has to wait after the
        // click. The format is copied when the question is asked, and with the context widget as
        // receiver the call is dropped if that widget is destroyed first.
        QTimer::singleShot(0, context, [chosen, f = format] { chosen(f); });
    }
    void exportAllTables(TransferFormat, ExportProgress progress,
                         std::function<void(TransferOutcome<ExportedTables>)> done) override
    {
        exportProgress = std::move(progress);
        exportDone = std::move(done);
    }
    void importFromFiles(QWidget*, TransferFormat, std::function<void(TransferOutcome<ImportCounts>)> done) override
    {
        importDone = std::move(done);
    }
};

// Builds one user row as the loader returns it. An invalid variant leaves its key out altogether
// instead of storing an empty value, so user(QVariant(), QVariant()) holds nothing but the id.
QVariantMap user(const QVariant& name, const QVariant& createdAt)
{
    QVariantMap row{{QStringLiteral("id"), 1}};
    if (name.isValid()) row.insert(QStringLiteral("username"), name);
    if (createdAt.isValid()) row.insert(QStringLiteral("created_at"), createdAt);
    return row;
}

// Finds a dialog by object name among the top-level widgets. Those no longer visible are passed
// over, because a closed dialog from an earlier step may still exist; the result is null when none
// is open.
QDialog* openDialog(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

// The non-empty texts of labels not hidden themselves, in child order. Comparing the whole list
// also catches a label that should not be there.
QStringList texts(const QWidget* parent)
{
    QStringList all;
    for (const QLabel* l : parent->findChildren<QLabel*>())
        if (!l->text().isEmpty() && !l->isHidden()) all << l->text();
    return all;
}

// Each test gets its own page, scripted transfer and parked rows, while the services behind the
// page are process-wide and have to be put back by hand. Tests that need a signed-in file call
// signInWithUnsentRows() before open() and signOut() at the end.
class SyncSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AutoSyncService::instance().resetForTesting();
        transfer = std::make_shared<ScriptedTransfer>();
    }
    void TearDown() override
    {
        // The page goes first, so it is no longer there when the services it shows are reset, and
        // its loaders can no longer read this fixture's members.
        page.reset();
        // Dialogs are top-level widgets, and one left open would be found by openDialog() in a
        // later test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) w->deleteLater();
        QCoreApplication::processEvents();
        AutoSyncService::instance().resetForTesting();
        // The active locale is shared by all tests. Restoring it here also covers a test that
        // stopped at a failed ASSERT in the middle of its Arabic pass.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }
    // Builds and shows a page over scripted loaders; no dbname means signed out. It replaces the
    // previous page, so a reference from an earlier open() is dead after the next one. Without a
    // users loader the answer is an empty list.
    SyncSettingsPage& open(std::optional<QString> dbname, std::function<DatabaseUsers()> users = {})
    {
        SyncSettingsPageOptions options;
        // The page and the fixture share one transfer, which is how a test can finish an export or
        // import the page has started.
        options.transfer = transfer;
        options.dbname = [dbname] { return dbname; };
        options.loadUsers = users ? users : [] { return DatabaseUsers{}; };
        // Reads the fixture's vector at the time of the call, not a copy taken here, so a test can
        // change the parked rows while the page is open.
        options.loadParked = [this] { return parked; };
        // The signed-in file's records, as the composition reads them.
        options.loadConflicts = [] {
            return AppDatabase::hasInstance() ? SyncConflictStore(AppDatabase::getInstance().connection()).all(50)
                                              : std::vector<SyncConflict>{};
        };
        options.markConflictSeen = [](const QString& id) { SyncConflictStore(AppDatabase::getInstance().connection()).markSeen(id); };
        page = std::make_unique<SyncSettingsPage>(test::syncScreenServices(), std::move(options));
        page->resize(1100, 760);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    // A failed ASSERT here leaves only this helper: the calling test is marked failed but carries
    // on with its next line.
    void waitForUsers() { ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoadingUsers(); }, 5000)); }

    // A signed-in file with one unsent contact and product, the last run's
    // result (the contact refused) and one conflict record.
    void signInWithUnsentRows()
    {
        AppDatabase::reinitializeForUser(QStringLiteral("till"));
        auto& c = AppDatabase::getInstance().connection();
        // Whatever rows the new file already holds are marked as sent, in every table the backlog
        // lists. Only the two rows inserted below with is_pushed = 0 are then waiting, which gives
        // the exact count of 2 the tests expect.
        for (const QString& table : SyncBacklog::tablesFor([](const QString&) { return true; }))
            (void)c.execute("UPDATE \"" + table.toStdString() + "\" SET is_pushed = 1");
        (void)c.execute("INSERT INTO contacts (id, name, updated_at, is_pushed) VALUES ('c-1', 'Rana', 1, 0)");
        (void)c.execute("INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES ('p-1', 'Box', 2, 1, 1, 0)");
        // Two tills changed the same price: Till B at 9:30 is kept, Till A at 9:00 is replaced.
        // The differing values, devices and times let the expected sentence show that no pair has
        // been swapped.
        SyncConflict conflict;
        conflict.id = QStringLiteral("k-1");
        conflict.table = QStringLiteral("products");
        conflict.rowId = QStringLiteral("p-1");
        conflict.column = QStringLiteral("price");
        conflict.keptValue = QStringLiteral("2.50");
        conflict.lostValue = QStringLiteral("2.00");
        conflict.keptDevice = QStringLiteral("Till B");
        conflict.lostDevice = QStringLiteral("Till A");
        conflict.keptAt = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
        conflict.lostAt = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
        conflict.recordedAt = conflict.keptAt;
        SyncConflictStore(c).record(conflict);
        // Without this the status line could tell of an unreachable server instead of the unsent
        // rows.
        ConnectivityService::instance().reportServerAnswered();
        // Comes after the database has been opened, since it is the file current at this moment
        // that gets watched.
        SyncStatusService::instance().watchCurrentFile();
        SyncRunResult last;
        last.outcome = SyncRunResult::Outcome::incomplete;
        last.finishedAt = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        // Agrees with the tables below, one contact and one product, and with the rows actually
        // waiting in the file.
        last.unsent = 2;
        // One table for each reason: a refusal carries the server's own text, which the page
        // appends, while a waiting row has none.
        last.tables = {{QStringLiteral("contacts"), 1, SyncShortfallReason::refused, QStringLiteral("duplicate key")},
                       {QStringLiteral("products"), 1, SyncShortfallReason::waiting, {}}};
        // Ties the result to the file just opened.
        last.file = c.path();
        // Emitting the service's signal by hand plays the end of a run without any server. No page
        // is open yet in the tests that call this, so the page has to find the result when it is
        // built, not by hearing the signal.
        emit SyncProgressService::instance().runFinished(last);
    }
    void signOut()
    {
        // The order matters: the page reads conflicts through the open database, so it is
        // destroyed before the file is closed. The status service is then told to look again, now
        // that no file is open.
        page.reset();
        AppDatabase::closeDatabase();
        SyncStatusService::instance().watchCurrentFile();
        ConnectivityService::instance().resetForTesting();
    }
    // Unlike texts(), this picks labels by object name and keeps hidden and empty ones, so a stale
    // row that was merely hidden would still be counted.
    static QStringList labels(const QWidget* box, const char* name)
    {
        QStringList all;
        for (const QLabel* l : box->findChildren<QLabel*>(QString::fromLatin1(name))) all << l->text();
        return all;
    }

    TempPreferences preferences;
    QTemporaryDir dir;
    // Has to be declared after dir, whose path it reads while the members are being initialised.
    ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};

    std::shared_ptr<ScriptedTransfer> transfer;
    std::unique_ptr<SyncSettingsPage> page;
    // What loadParked hands to the page; empty unless a test fills it.
    std::vector<ParkedRow> parked;
};

TEST(SyncSettingsPageTexts, RowCountsAndJoinDates)
{
    const SyncTexts english(false);
    const SyncTexts arabic(true);
    // The numbers are picked for the Arabic forms: one and two are written as words without a
    // digit, 3 takes the plural, 11 the form for eleven and up, and 0 and 100 the plain singular.
    // English only sets 1 apart.
    const std::tuple<int, const char*, const char*> counts[] = {
        {0, "0 rows", "0 صف"}, {1, "1 row", "صف واحد"}, {2, "2 rows", "صفان"},
        {3, "3 rows", "3 صفوف"}, {11, "11 rows", "11 صفاً"}, {100, "100 rows", "100 صف"},
    };
    for (const auto& [n, en, ar] : counts) {
        EXPECT_EQ(english.rows(n), QString::fromUtf8(en));
        EXPECT_EQ(arabic.rows(n), QString::fromUtf8(ar));
    }

    // Day and month are written without leading zeros. The first value, 23:00 UTC on 5 March, must
    // stay on the 5th even where local time is ahead of UTC. Text that is no date, and a value of
    // another type such as 42, give an empty string.
    const std::pair<QVariant, const char*> dates[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC), "5/3/2024"},
        {QStringLiteral("2024-03-05T10:00:00Z"), "5/3/2024"},
        {QStringLiteral("2024-12-25T10:00:00.123+02:00"), "25/12/2024"},
        {QStringLiteral("2024-03-05"), "5/3/2024"},
        {QStringLiteral("yesterday"), ""},
        {QVariant(42), ""},
    };
    for (const auto& [value, text] : dates)
        EXPECT_EQ(SyncSettingsPage::formatDate(value), QLatin1String(text)) << value.toString().toStdString();
}

// A run refused a session because the business's limit was reached: the
// result says the limit (from the text the connection gave, or the user
// role's figure for the server's own text), never an unreachable server.
TEST(SyncSettingsPageTexts, ALimitReachedIsToldAsTheLimitNotAsAnUnreachableServer)
{
    struct Case {
        const char* error;
        bool arabic;
        const char* headline;
    };
    // The first error already holds the full sentence, and the headline keeps it without the
    // server text in brackets. The second is the server's text alone, naming a role but no figure,
    // yet the headline has to give the limit of 3. The third has nothing to do with a limit and
    // stays an unreachable server.
    const Case cases[] = {
        {"Too many devices are signed in for this business right now (limit 3); try again in a minute "
         "(FATAL:  too many connections for role \"orvo_user_1\")", false,
         "Too many devices are signed in for this business right now (limit 3); try again in a minute · 2 rows not sent"},
        {"FATAL:  too many connections for role \"orvo_user_1\"", true,
         "عدد الأجهزة المسجّلة الدخول لهذا النشاط التجاري كبير جدًا الآن (الحد 3)؛ حاول مرة أخرى بعد دقيقة · لم يُرسل: صفان"},
        {"connection to server at \"db\" failed: Connection refused", false,
         "The server could not be reached · 2 rows not sent"},
    };
    for (const Case& c : cases) {
        SyncRunResult result;
        // Every case has the same outcome, so only the error text can decide which headline is
        // chosen.
        result.outcome = SyncRunResult::Outcome::offline;
        result.error = QString::fromUtf8(c.error);
        // Adds the closing part about unsent rows: "2 rows not sent" in English, the dual form in
        // Arabic.
        result.unsent = 2;
        EXPECT_EQ(SyncResultText::headline(result, SyncTexts(c.arabic)), QString::fromUtf8(c.headline)) << c.error;
    }
}

// The settings search's results for this page name its cards by their titles,
// which are also the cards' highlight ids: "Manual Sync" found no card titled "Sync".
TEST_F(SyncSettingsPageTest, TheSearchesSectionsNameThePagesCards)
{
    struct Case {
        const char* locale;
        const char* sections[2];
    } cases[] = {{"en", {"Manual Sync", "Auto-Sync Settings"}},
                 {"ar", {"المزامنة اليدوية", "إعدادات المزامنة التلقائية"}}};
    for (const Case& c : cases) {
        // Set before open(), so that the page of this pass is built with its titles in this
        // language.
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        SyncSettingsPage& p = open(QStringLiteral("t_db"));
        for (const char* section : c.sections)
            EXPECT_NE(p.card(QString::fromUtf8(section)), nullptr) << section;
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The rows the sync parked are listed with their reason and tries, and leave the list once applied.
TEST_F(SyncSettingsPageTest, ParkedRowsAreShownUntilTheyApply)
{
    // Of the three closing numbers the fifth value is the count of tries: 1, 2, 2 is shown as
    // "tried 2 times" and 1, 0, 2 as "tried 0 times".
    parked = {{QStringLiteral("contacts"), QStringLiteral("c-7"), QStringLiteral("a row it refers to is not here"), 1, 2, 2},
              {QStringLiteral("warehouse_stock"), QStringLiteral("s-1"), QStringLiteral("no local product"), 1, 0, 2}};
    SyncSettingsPage& p = open(QStringLiteral("t_db"));
    ASSERT_NE(p.card(QStringLiteral("Rows waiting to sync")), nullptr);
    // Looks the labels up again on each call, because pointers kept from before a refresh might no
    // longer be valid.
    const auto shown = [&p] {
        QStringList texts;
        for (const QLabel* label : p.parkedBox()->findChildren<QLabel*>(QStringLiteral("parkedRow"))) texts << label->text();
        return texts;
    };
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("contacts c-7: a row it refers to is not here (tried 2 times)"),
                                    QStringLiteral("warehouse_stock s-1: no local product (tried 0 times)")}));
    grabToPng(&p, QStringLiteral("sync_settings_page_parked_rows"));
    parked.clear();
    // Emptying the vector alone changes nothing on screen; this call makes the page read the
    // parked rows again.
    p.updateAutoSyncStatus();
    EXPECT_TRUE(shown().isEmpty());
    const auto none = p.parkedBox()->findChildren<QLabel*>();
    // Hidden labels would be found too, so a count of one shows that the old row labels are really
    // gone and only the "None" text is left.
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.front()->text(), QStringLiteral("None"));
}

TEST_F(SyncSettingsPageTest, SignedOutShowsOnlyTheSignInText)
{
    bool asked = false;
    // The loader would deliver a user if it were called. That the box shows the sign-in text and
    // the flag stays false proves that a missing database name stops the load before it begins.
    auto& p = open(std::nullopt, [&asked] {
        asked = true;
        return DatabaseUsers{{user(QStringLiteral("owner"), {})}, true};
    });
    EXPECT_EQ(texts(p.usersBox()), QStringList{QStringLiteral("Sign in to view database users")});
    EXPECT_EQ(p.usersBox()->findChild<QWidget*>(QStringLiteral("infoBox")), nullptr);
    EXPECT_FALSE(asked);
}

TEST_F(SyncSettingsPageTest, UsersLoadOnAWorkerAndShowTheOwner)
{
    // Holds the worker inside the loader until the test lets it go, so the loading state can be
    // checked without racing a quick answer. The future is shared because a std::function needs a
    // callable that can be copied.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Written on the worker and read by the test, hence atomic. It starts as true so that a loader
    // that never ran fails the check below.
    std::atomic<bool> onUiThread = true;
    auto& p = open(QStringLiteral("acme"), [&, released] {
        onUiThread = QThread::currentThread() == qApp->thread();
        released.wait();
        // Three rows for three cases: a good date, a date that cannot be read, which leaves
        // "Joined " with nothing after it, and a row without name or date, which becomes "Unknown"
        // without a second line.
        return DatabaseUsers{{user(QStringLiteral("owner"), QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC)),
                              user(QStringLiteral("sami"), QStringLiteral("not a date")),
                              user(QVariant(), QVariant())},
                             true};
    });
    // These two checks are EXPECT and not ASSERT, so a failure still reaches set_value() and the
    // worker is not left waiting.
    EXPECT_TRUE(p.isLoadingUsers());
    EXPECT_NE(p.usersBox()->findChild<QWidget*>(QStringLiteral("usersSpinner")), nullptr);
    release.set_value();
    waitForUsers();
    EXPECT_FALSE(onUiThread);
    QCoreApplication::processEvents();

    const auto tiles = p.usersBox()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(owner|user)Tile$")));
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles[0]->objectName(), QStringLiteral("ownerTile"));
    EXPECT_EQ(texts(tiles[0]), (QStringList{QStringLiteral("owner"), QStringLiteral("Owner"), QStringLiteral("Joined 5/3/2024")}));
    EXPECT_EQ(texts(tiles[1]), (QStringList{QStringLiteral("sami"), QStringLiteral("Joined ")}));
    EXPECT_EQ(texts(tiles[2]), QStringList{QStringLiteral("Unknown")}) << "no created_at: no subtitle";
    EXPECT_NE(p.usersBox()->findChild<QWidget*>(QStringLiteral("infoBox")), nullptr) << "the owner sees how to add users";
}

TEST_F(SyncSettingsPageTest, AFailedLoadShowsNoUsers)
{
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // exception is raised on the worker and has to end there as an empty list, with the loading
    // state cleared.
    auto& p = open(QStringLiteral("acme"), []() -> DatabaseUsers { throw std::runtime_error("connection refused"); });
    waitForUsers();
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(p.usersBox()), QStringList{QStringLiteral("No users found")});
}

TEST_F(SyncSettingsPageTest, SwitchesActAtOnceAndTheQueueShows)
{
    // Reported before the page opens, so that the status below reads "Idle" and not "Offline".
    ConnectivityService::instance().reportServerAnswered();
    auto& p = open(std::nullopt);
    EXPECT_TRUE(p.autoSyncSwitch()->isChecked());
    EXPECT_EQ(p.queueLabel()->text(), QStringLiteral("0 rows")) << "nobody signed in: nothing waits";
    EXPECT_EQ(p.statusLabel()->text(), QStringLiteral("Idle"));
    EXPECT_TRUE(p.statusMark()->isHidden());

    // After the reset both switches are on, so one click on each turns it off.
    QTest::mouseClick(p.autoSyncSwitch(), Qt::LeftButton);
    QTest::mouseClick(p.periodicSyncSwitch(), Qt::LeftButton);
    EXPECT_FALSE(p.status().value(QStringLiteral("autoSyncEnabled")).toBool()) << "read back before the next poll";
    EXPECT_FALSE(p.status().value(QStringLiteral("periodicSyncEnabled")).toBool());
    // Asks the service itself, so a page that only changed its own copy of the status would fail.
    EXPECT_FALSE(AutoSyncService::instance().getStatus().value(QStringLiteral("autoSyncEnabled")).toBool());
    EXPECT_FALSE(p.autoSyncSwitch()->isChecked());

    ConnectivityService::instance().reportServerUnreachable();
    // No events are processed between the report and this check, so the label has to change during
    // the report itself.
    EXPECT_EQ(p.statusLabel()->text(), QStringLiteral("Offline")) << "told at once";
    ConnectivityService::instance().resetForTesting();
}

TEST_F(SyncSettingsPageTest, ExportBusyThenFailedOrDone)
{
    auto& p = open(std::nullopt);
    QTest::mouseClick(p.exportButton(), Qt::LeftButton);
    // The format choice is answered from a timer, so the export has not yet started when the click
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([this] { return bool(transfer->exportDone); }, 3000));
    EXPECT_EQ(transfer->titles, QStringList{QStringLiteral("Export Data")});
    EXPECT_FALSE(p.exportButton()->isEnabled());
    EXPECT_TRUE(p.exportButton()->isBusy());
    EXPECT_TRUE(p.importButton()->isEnabled()) << "export does not block import";
    transfer->exportProgress(3, 10);
    EXPECT_EQ(p.exportButton()->label(), QStringLiteral("Exporting 3/10"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // the longer label laid out
    grabToPng(p.exportButton()->parentWidget(), QStringLiteral("sync_settings_export_progress_en"));

    // An outcome is a value and an error text: the empty value with "disk full" plays a failure.
    // Taking the callback out of the field first lets the second export below be waited for in the
    // same way.
    std::exchange(transfer->exportDone, nullptr)({{}, QStringLiteral("disk full")});
    EXPECT_TRUE(p.exportButton()->isEnabled());
    EXPECT_FALSE(p.exportButton()->isBusy());
    EXPECT_EQ(p.exportButton()->label(), QStringLiteral("Export Data"));
    transfer->exportProgress(4, 10);  // a late report after the end changes nothing
    EXPECT_EQ(p.exportButton()->label(), QStringLiteral("Export Data"));
    EXPECT_EQ(snackMessage(), QStringLiteral("Error: disk full"));

    QTest::mouseClick(p.exportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bool(transfer->exportDone); }, 3000));
    // The success case has no error text. The summary's figure of 3 comes from the three file
    // names, and the directory is shown as given.
    std::exchange(transfer->exportDone, nullptr)({{{QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("c.csv")}, QStringLiteral("/home/u/Documents/exports")}, {}});
    QDialog* done = openDialog("exportSuccessDialog");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->findChild<QLabel*>(QStringLiteral("exportSummary"))->text(),
              QStringLiteral("Successfully exported 3 database tables to CSV files."));
    EXPECT_EQ(done->findChild<QLabel*>(QStringLiteral("exportDirectory"))->text(), QStringLiteral("/home/u/Documents/exports"));
    QTest::mouseClick(done->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    EXPECT_FALSE(done->isVisible());

    // No format chosen: nothing starts.
    transfer->format.reset();
    QTest::mouseClick(p.exportButton(), Qt::LeftButton);
    // Two exports have asked before, so a third title shows that the page got as far as asking.
    // The empty answer may still be on its way then, and the next line delivers it before the
    // checks.
    EXPECT_TRUE(QTest::qWaitFor([this] { return transfer->titles.size() == 3; }, 3000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(transfer->exportDone);
    EXPECT_TRUE(p.exportButton()->isEnabled());
}

TEST_F(SyncSettingsPageTest, ImportAsksThenReportsWhatCameIn)
{
    struct Case {
        const char* locale;
        const char* subtitle;
        const char* question;
        const char* none;
        const char* added;
        const char* merged;
        const char* one;
    };
    // The import merges rows with what is here, and a row it updated is a
    // row it imported: the question and the notice say so, in the page's language.
    const Case cases[] = {
        {"en", "Export or import your data in CSV or Excel format",
         "This will import EXCEL files for contacts and products only. Products already here (found by id, barcode or "
         "name) are updated and contacts already here are kept; other rows become new records. Continue?",
         "No EXCEL files were selected or imported", "Imported 5 records", "Imported 2 records (0 new, 2 updated)",
         "Imported 1 record"},
        {"ar", "تصدير أو استيراد بياناتك بتنسيق CSV أو Excel",
         "سيتم استيراد ملفات EXCEL لجهات الاتصال والمنتجات فقط. تُحدَّث المنتجات الموجودة (بالمعرّف أو الباركود أو "
         "الاسم) وتبقى جهات الاتصال الموجودة كما هي؛ وتُضاف الصفوف الأخرى سجلات جديدة. متابعة؟",
         "لم يتم تحديد أو استيراد ملفات EXCEL", "تم استيراد السجلات: 5", "تم استيراد السجلات: 2 (جديدة: 0، محدَّثة: 2)",
         "تم استيراد السجلات: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        auto& p = open(std::nullopt);
        EXPECT_TRUE(texts(&p).contains(QString::fromUtf8(c.subtitle)));
        // Clicks import, waits for the question and answers it. The dialog is found inside the
        // wait's own condition; if it never appears the lambda returns early so that no null
        // pointer is used.
        const auto start = [&](bool accept) {
            QTest::mouseClick(p.importButton(), Qt::LeftButton);
            QDialog* confirm = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] { return (confirm = openDialog("importConfirmDialog")) != nullptr; }, 3000));
            if (!confirm) return;
            EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("importQuestion"))->text(), QString::fromUtf8(c.question));
            QTest::mouseClick(confirm->findChild<QPushButton*>(accept ? QStringLiteral("importButton") : QStringLiteral("cancelButton")),
                              Qt::LeftButton);
            // Lets whatever the dialog's answer has queued run, so that an accepted import has
            // reached the transfer by the time the caller looks.
            QCoreApplication::processEvents();
        };
        // Runs one import from the question to its outcome. The button has to be disabled while
        // the transfer holds the callback, and enabled again as soon as the callback returns.
        const auto finish = [&](const TransferOutcome<ImportCounts>& outcome) {
            start(true);
            ASSERT_TRUE(transfer->importDone);
            EXPECT_FALSE(p.importButton()->isEnabled());
            std::exchange(transfer->importDone, nullptr)(outcome);
            EXPECT_TRUE(p.importButton()->isEnabled());
        };
        // The chosen format is named in the question and in the notice for an empty import, which
        // is why the expected texts say EXCEL.
        transfer->format = TransferFormat::excel;
        // Declined first, while no import callback has been stored in this pass, so an empty field
        // really means that nothing was started.
        start(false);
        EXPECT_FALSE(transfer->importDone) << "declined: nothing imported";

        // No tables and no error: nothing was picked, which gets its own notice instead of a count
        // of 0.
        finish({{}, {}});
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.none));

        finish({{{QStringLiteral("contacts"), {{QStringLiteral("imported"), 2}}},
                 {QStringLiteral("products"), {{QStringLiteral("imported"), 3}, {QStringLiteral("skipped"), 1}}},
                 {QStringLiteral("groups"), {}}},
                {}});
        // 2 contacts and 3 products make 5. The skipped product is not counted, and the groups
        // table without any counts adds nothing.
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.added));

        // A file of two changed products and an unchanged contact.
        finish({{{QStringLiteral("contacts"), {{QStringLiteral("imported"), 0}, {QStringLiteral("skipped"), 1}}},
                 {QStringLiteral("products"), {{QStringLiteral("imported"), 0}, {QStringLiteral("updated"), 2}}}},
                {}});
        // 0 new and 2 updated rows make 2 records. Once there are updates the notice splits the
        // total, while the skipped contact is still left out.
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.merged));

        finish({{{QStringLiteral("contacts"), {{QStringLiteral("imported"), 1}}}}, {}});
        // A single record takes the singular in English; the Arabic wording puts the figure last
        // and stays the same.
        EXPECT_EQ(snackMessage(), QString::fromUtf8(c.one));

        finish({{}, QStringLiteral("bad header")});
        EXPECT_EQ(snackMessage(), QStringLiteral("Error: bad header"));
        EXPECT_FALSE(p.importButton()->isBusy());
    }
}

TEST_F(SyncSettingsPageTest, APageClosedMeanwhileIsLeftAlone)
{
    open(std::nullopt);
    QTest::mouseClick(page->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return bool(transfer->exportDone); }, 3000));
    // The snack bar does not belong to the page and may still show an earlier message, so the text
    // is compared with what was there before, not with an empty one.
    const QString before = snackMessage();
    page.reset();
    // The transfer still holds the callback although the page is destroyed. Calling it must
    // neither touch the dead page nor show a message.
    std::exchange(transfer->exportDone, nullptr)({{}, QStringLiteral("late failure")});
    EXPECT_EQ(snackMessage(), before);
}

TEST_F(SyncSettingsPageTest, TheUnsentRowsTheLastResultAndTheConflictsShowInBothLanguages)
{
    struct Case {
        const char* locale;
        const char* queue;
        QStringList rows;
        const char* status;
        const char* result;
        const char* conflict;
    };
    // The Arabic lines mix in Latin text, so they carry direction marks: U+200F at the start makes
    // the line read from the right, and the pair U+2068 and U+2069 keeps an id, value or device
    // name from disturbing the order around it. Days and months have no leading zero, hours do.
    const Case cases[] = {
        {"en", "2 rows",
         {QStringLiteral("contacts: 1 row — refused by the server: duplicate key"),
          QStringLiteral("products: 1 row — waiting for the next sync")},
         "2 rows not sent yet", "Last sync: 5/3/2024 10:00 — 2 rows not sent",
         "price of products p-1: kept “2.50” (Till B, 5/3/2024 09:30), replaced “2.00” (Till A, 5/3/2024 09:00)"},
        {"ar", "صفان",
         {QStringLiteral("\u200Fجهات الاتصال: صف واحد — رفضها الخادم: duplicate key"),
          QStringLiteral("\u200Fالمنتجات: صف واحد — بانتظار المزامنة التالية")},
         "لم يُرسل بعد: صفان", "آخر مزامنة: 5/3/2024 10:00 — لم يُرسل: صفان",
         "\u200Fالسعر في المنتجات \u2068p-1\u2069: بقي «\u20682.50\u2069» (\u2068Till B، 5/3/2024 09:30\u2069)، "
         "واستُبدل «\u20682.00\u2069» (\u2068Till A، 5/3/2024 09:00\u2069)"},
    };
    // Done once for both languages: the file and the last result stay the same, and only the page
    // is built anew in each pass.
    signInWithUnsentRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        auto& p = open(QStringLiteral("acme"));
        EXPECT_EQ(p.queueLabel()->text(), QString::fromUtf8(c.queue));
        EXPECT_EQ(labels(p.queueBox(), "queueRow"), c.rows);
        EXPECT_EQ(p.syncButton()->statusLine()->text(), QString::fromUtf8(c.status));
        EXPECT_FALSE(p.syncButton()->resultLine()->isHidden());
        EXPECT_EQ(p.syncButton()->resultLine()->text(), QString::fromUtf8(c.result));
        EXPECT_EQ(labels(p.conflictsBox(), "conflictText"), QStringList{QString::fromUtf8(c.conflict)});
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    auto& p = open(QStringLiteral("acme"));

    // A row that goes up leaves the queue without a page refresh.
    (void)AppDatabase::getInstance().connection().execute("UPDATE contacts SET is_pushed = 1");
    // The change is written straight to the database and the page is not told, so the wait covers
    // the time until the page notices by itself.
    EXPECT_TRUE(QTest::qWaitFor([&p] { return p.queueLabel()->text() == QLatin1String("1 row"); }, 5000));
    EXPECT_EQ(labels(p.queueBox(), "queueRow"), QStringList{QStringLiteral("products: 1 row — waiting for the next sync")});
    EXPECT_EQ(p.syncButton()->statusLine()->text(), QStringLiteral("1 row not sent yet"));

    // A record marked seen keeps its line and loses its button.
    auto* seen = p.conflictsBox()->findChild<QPushButton*>(QStringLiteral("markConflictSeen"));
    ASSERT_NE(seen, nullptr);
    // The page may rebuild its conflict list on this click, so the old pointer is not used again
    // and the button is looked up afresh.
    seen->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.conflictsBox()->findChild<QPushButton*>(QStringLiteral("markConflictSeen")), nullptr);
    EXPECT_EQ(labels(p.conflictsBox(), "conflictText").size(), 1);
    // Counted by a new store on the open database, which shows that the mark was saved and not
    // only drawn.
    EXPECT_EQ(SyncConflictStore(AppDatabase::getInstance().connection()).unseenCount(), 0);

    // The server gone: the status says offline at once, the count stays.
    ConnectivityService::instance().reportServerUnreachable();
    // Losing the server adds the offline notice in front, but the one row still waiting is counted
    // as before.
    EXPECT_EQ(p.syncButton()->statusLine()->text(),
              QStringLiteral("Offline: the server cannot be reached · 1 row not sent yet"));
    EXPECT_EQ(p.statusLabel()->text(), QStringLiteral("Offline"));
    signOut();
}

TEST_F(SyncSettingsPageTest, GrabsInBothLanguages)
{
    signInWithUnsentRows();
    for (const ThemeCase& t : kGrabThemes) {
        // The theme and the language are both set before the page is built, so each of the four
        // grabs comes from a page made for its own combination.
        applyTheme(t.theme());
        for (const char* language : {"en", "ar"}) {
            AppLocalizations::setActiveLocale(QString::fromLatin1(language));
            auto& p = open(QStringLiteral("acme"), [] {
                return DatabaseUsers{{user(QStringLiteral("owner"), QStringLiteral("2024-03-05T09:00:00Z")),
                                      user(QStringLiteral("sami"), QStringLiteral("2024-06-11T09:00:00Z"))},
                                     true};
            });
            waitForUsers();
            QCoreApplication::processEvents();
            const bool arabic = QLatin1String(language) == QLatin1String("ar");
            // The grab shows the users, not the spinner of their load.
            const auto tiles = p.usersBox()->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^(owner|user)Tile$")));
            ASSERT_EQ(tiles.size(), 2);
            EXPECT_TRUE(texts(tiles[0]).contains(arabic ? QStringLiteral("المالك") : QStringLiteral("Owner")));
            // Every row of the card stands whole: the card grew with the users it shows.
            const auto whole = [](const QWidget* w) {
                // A widget with wrapped text needs more height the narrower it is, so its need is
                // asked for at its present width. The plain size hint is used only where height
                // does not depend on width.
                const QSize hint = w->sizeHint();
                return w->height() >= (w->hasHeightForWidth() ? w->heightForWidth(w->width()) : hint.height());
            };
            QWidget* info = p.usersBox()->findChild<QWidget*>(QStringLiteral("infoBox"));
            ASSERT_NE(info, nullptr);
            // The tiles arrive after the page was first laid out, and the new heights may take
            // several passes of the event loop to settle.
            EXPECT_TRUE(QTest::qWaitFor([&] { return whole(tiles[0]) && whole(tiles[1]) && whole(info); }, 3000))
                << tiles[0]->height() << " " << tiles[1]->height() << " " << info->height();
            EXPECT_EQ(p.layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_NE(p.card(arabic ? QStringLiteral("مستخدمو قاعدة البيانات") : QStringLiteral("Database Users")), nullptr);
            EXPECT_EQ(p.queueLabel()->text(), arabic ? QStringLiteral("صفان") : QStringLiteral("2 rows"));
            EXPECT_EQ(labels(p.queueBox(), "queueRow").size(), 2);
            EXPECT_EQ(labels(p.conflictsBox(), "conflictText").size(), 1);
            EXPECT_EQ(p.syncButton()->button()->label(), arabic ? QStringLiteral("مزامنة الآن") : QStringLiteral("Sync now"));
            // The name holds language and theme, such as sync_settings_page_ar_dark, so no grab
            // overwrites another.
            grabToPng(&p, QStringLiteral("sync_settings_page_%1_%2").arg(QLatin1String(language), QLatin1String(t.suffix)));
            // Brings the shared service back to its starting state before the next combination
            // opens its page.
            AutoSyncService::instance().resetForTesting();
        }
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    // Theme and language outlive the test, so both are put back before the file is closed.
    applyTheme();
    signOut();
}

}  // namespace
}  // namespace orvo::test
