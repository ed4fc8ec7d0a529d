// The board's state over a real file: what another connection commits shows
// within the data-version poll, the filter, the manual order, the selection,
// and what a failing file or write leaves.
#include "app/features/kitchen_display/services/kitchen_board_controller.h"
#include "app/features/kitchen_display/services/kitchen_orders_service.h"
#include "tests/features/kitchen_display/services/kitchen_orders_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

using namespace orvo;

namespace {

// Drives a KitchenBoardController over a real database file, with `db` writing as the till or as
// another board. The board reads either through `kitchen`, a second connection to the same file,
// or through the connection of `db` itself; the two learn of changes in different ways, so tests
// choose one of the start methods. Both return after the first install, so orders added before the
// start are already on the board. After that a test writes, calls waitForInstall to let the event
// loop run, and compares what the board shows with what the file holds.
class KitchenBoardControllerTest : public test::KitchenOrdersFixture {
protected:
    void TearDown() override
    {
        // The board goes first because its callback hands out `*kitchen`, and the connection goes
        // before the base fixture cleans up, since it holds the file open.
        board.reset();
        kitchen.reset();
        KitchenOrdersFixture::TearDown();
    }
    // The board on a connection of its own, as in the kitchen window.
    void startOwnConnection()
    {
        (void)db->connection().userVersion();  // the file exists at this version
        kitchen = KitchenOrdersService::openUserFile(path);
        // The board gets a callback and not a connection, and the callback dereferences `kitchen`
        // at each call, so `kitchen` must be set before the start and live as long as the board.
        board = std::make_unique<KitchenBoardController>([this]() -> sql::Connection& { return *kitchen; });
        startAndWait(false);
    }
    // The board on the main connection, as the page inside the main window.
    void startSharedConnection()
    {
        board = std::make_unique<KitchenBoardController>([this]() -> sql::Connection& { return db->connection(); });
        startAndWait(true);
    }
    // `followWrites` is true just for the shared connection. SQLite's data version doesn't move
    // for a connection's own commits, so there the board has to follow the writes themselves.
    void startAndWait(bool followWrites)
    {
        // The spy is connected before start, so an install can't slip by between the two.
        QSignalSpy installed(board.get(), &KitchenBoardController::installed);
        board->start(followWrites);
        ASSERT_TRUE(QTest::qWaitFor([&] { return installed.count() > 0; }));
    }
    // Sooner than the safety check (the only other way a commit comes in), however loaded the machine.
    static constexpr int kBeforeTheSafetyCheckMs = KitchenBoardController::kSafetyCheckMs / 2;
    // Counts installs from this call on. A write made just before it is still seen because the
    // board installs from the event loop, which runs in the wait. It returns false after half the
    // safety check's interval, so a true result can't be owed to that check.
    bool waitForInstall()
    {
        QSignalSpy installed(board.get(), &KitchenBoardController::installed);
        return QTest::qWaitFor([&] { return installed.count() > 0; }, kBeforeTheSafetyCheckMs);
    }
    // The ids in the sequence shown, after the filter and the manual order.
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (const auto& o : board->filteredOrders()) ids << o.id;
        return ids;
    }
    // Looks through all loaded orders whatever the filter is; an order that isn't on the board
    // gives an empty string.
    QString shownStatus(qint64 id) const
    {
        for (const auto& o : board->orders())
            if (o.id == id) return o.status;
        return {};
    }

    // Declared before `board`, so that it is also destroyed after it.
    std::unique_ptr<sql::Connection> kitchen;
    std::unique_ptr<KitchenBoardController> board;
};

TEST_F(KitchenBoardControllerTest, CommitsOfAnotherConnectionShowWithinThePoll)
{
    const qint64 first = addOrder(kBase);
    const qint64 second = addOrder(kBase + 60);
    startOwnConnection();
    ASSERT_EQ(shownIds(), (QList<qint64>{first, second}));

    // Written on `db` while the board reads on `kitchen`, so the data version the board sees
    // moves.
    const qint64 third = addOrder(kBase + 120);  // the till sends one more
    ASSERT_TRUE(waitForInstall());
    EXPECT_EQ(shownIds(), (QList<qint64>{first, second, third}));

    db->connection().execute("UPDATE invoices SET preparation_status = 'completed' WHERE id = ?", {first});
    ASSERT_TRUE(waitForInstall());
    EXPECT_EQ(shownIds(), (QList<qint64>{second, third}));

    // Same ids, another status (another board, or a pull): the badge follows.
    db->connection().execute("UPDATE invoices SET preparation_status = 'ready' WHERE id = ?", {second});
    ASSERT_TRUE(waitForInstall());
    EXPECT_EQ(shownStatus(second), QStringLiteral("ready"));
}

// A quiet board stops polling once its file is watched; the file's change on
// disk still brings a commit in at once, and a few quick looks follow it.
TEST_F(KitchenBoardControllerTest, AnIdleBoardPollsRarelyYetSeesACommitAtOnce)
{
    addOrder(kBase);
    startOwnConnection();
    ASSERT_TRUE(board->isWatchingFile());
    // The quick looks that follow the start have to end first, or one of them could bring in the
    // commit meant for the watch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !board->isPolling(); }, 8 * KitchenBoardController::kFollowUpPollMaxMs));
    // What the board does as the commit comes in, not once the test looks (the quick looks end by themselves).
    std::optional<std::pair<bool, int>> pollAtInstall;
    QObject::connect(board.get(), &KitchenBoardController::installed, board.get(), [&] {
        // Keeps the first install alone; a later one would find the polling already slowed or
        // ended.
        if (!pollAtInstall) pollAtInstall = {board->isPolling(), board->pollInterval()};
    });
    const qint64 order = addOrder(kBase + 60);
    // Nothing polls, and a watched board's safety check is minutes away: only the watch can bring it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pollAtInstall.has_value(); }, KitchenBoardController::kWatchedSafetyCheckMs / 10));
    EXPECT_TRUE(shownIds().contains(order));
    EXPECT_TRUE(pollAtInstall->first) << "no quick looks followed the change";
    // The quick looks start again at the base interval.
    EXPECT_EQ(pollAtInstall->second, KitchenBoardController::kPollIntervalMs);
}

// The safety check costs a data-version look while nothing changed, and
// reloads after a failed load or a commit the watch missed.
TEST_F(KitchenBoardControllerTest, TheSafetyCheckReloadsOnlyWhenNeeded)
{
    addOrder(kBase);
    startOwnConnection();
    board->stop();  // no watch, no poll: only the calls below look
    QSignalSpy installed(board.get(), &KitchenBoardController::installed);
    board->safetyCheck();
    // Absence can only be shown by waiting, so this check takes its full 300 ms each time it
    // passes.
    EXPECT_FALSE(QTest::qWaitFor([&] { return installed.count() > 0; }, 300)) << "nothing changed";

    // With the lines table away the read of an order's details fails, while the invoices can still
    // be read and written.
    db->connection().exec("ALTER TABLE invoice_lines RENAME TO invoice_lines_away");
    addOrder(kBase + 60);
    // True means that the look saw the commits of `db`; the load it sets off then fails, so
    // nothing is installed.
    EXPECT_TRUE(board->pollOnce());
    EXPECT_FALSE(QTest::qWaitFor([&] { return installed.count() > 0; }, 300)) << "the detail read failed";
    // The board's own connection puts it back: its data version does not move.
    kitchen->exec("ALTER TABLE invoice_lines_away RENAME TO invoice_lines");
    // The data version has not moved since the last look, so a poll alone would never repeat the
    // failed load.
    EXPECT_FALSE(board->pollOnce());
    // The safety check has to reload here because the last load failed, not because of a new
    // commit.
    board->safetyCheck();
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.count() > 0; }, kBeforeTheSafetyCheckMs));
    EXPECT_EQ(board->orders().size(), 2u);

    const qint64 third = addOrder(kBase + 120);  // a commit no watch reported
    board->safetyCheck();
    // The spy has counted since the top of the test and already holds the install above, so this
    // one is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed.count() > 1; }, kBeforeTheSafetyCheckMs));
    EXPECT_TRUE(shownIds().contains(third));
}

TEST_F(KitchenBoardControllerTest, ItemsAddedToAnOpenOrderShowWithinThePoll)
{
    const qint64 order = addOrder(kBase);
    addLine(order, QStringLiteral("Soup"));
    startOwnConnection();
    // The order keeps its id and its status; just its lines differ, and that must be enough for an
    // install.
    addLine(order, QStringLiteral("Bread"), qint64(2));  // the table orders more
    ASSERT_TRUE(waitForInstall());
    ASSERT_EQ(board->orders()[0].lines.size(), 2u);
    // The row stays in the table. A line with deleted_at set must leave the card.
    db->connection().execute("UPDATE invoice_lines SET deleted_at = 9 WHERE product_name = 'Soup'");
    ASSERT_TRUE(waitForInstall());
    ASSERT_EQ(board->orders()[0].lines.size(), 1u);
    EXPECT_EQ(board->orders()[0].lines[0].productName, QStringLiteral("Bread"));
}

// The ids and statuses stay while what a card shows changes: the order moved
// to another table, its table renamed or its note edited at the till.
TEST_F(KitchenBoardControllerTest, ACardFollowsItsTableAndNoteWithinThePoll)
{
    const qint64 order = addOrder(kBase);
    addTable(order, QStringLiteral("T1"));
    // The second table exists before the board starts, so the move below changes nothing but the
    // order's link.
    db->connection().execute("INSERT INTO restaurant_tables (id, section_id, name, updated_at) VALUES ('t-T5', 's', "
                             "'T5', 0)");
    // The cases build on each other and must run in this order: the rename applies to the table
    // the order was moved to, and the last case still expects "Terrace 5".
    const struct {
        const char* change;
        const char* statement;
        const char* table;
        const char* notes;
    } cases[] = {
        {"moved to another table", "UPDATE table_orders SET table_id = 't-T5' WHERE invoice_id = ?", "T5", ""},
        {"table renamed",
         "UPDATE restaurant_tables SET name = 'Terrace 5' WHERE id = (SELECT table_id FROM table_orders "
         "WHERE invoice_id = ?)",
         "Terrace 5", ""},
        {"note edited", "UPDATE invoices SET notes = 'No onions' WHERE id = ?", "Terrace 5", "No onions"},
    };
    // Each round runs all the cases, once with changes found by the data version and once with the
    // writes followed on the shared connection.
    for (const bool ownConnection : {true, false}) {
        SCOPED_TRACE(ownConnection ? "kitchen window" : "main window");
        // The first round leaves the order at "Terrace 5" with a note. These three writes put back
        // T1, the name T5 and no note before the next board loads.
        db->connection().execute("UPDATE table_orders SET table_id = 't-T1' WHERE id = 'o-T1'");
        db->connection().execute("UPDATE restaurant_tables SET name = 'T5' WHERE id = 't-T5'");
        db->connection().execute("UPDATE invoices SET notes = NULL WHERE id = ?", {order});
        // The old board has to go before a new start, as startOwnConnection replaces the
        // connection its callback hands out.
        board.reset();
        if (ownConnection) startOwnConnection();
        else startSharedConnection();
        ASSERT_EQ(board->orders().size(), 1u);
        ASSERT_EQ(board->orders()[0].tableName, QStringLiteral("T1"));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.change);
            // Each statement has a single placeholder, the invoice id.
            db->connection().execute(c.statement, {order});
            ASSERT_TRUE(waitForInstall());
            EXPECT_EQ(board->orders()[0].tableName, QString::fromLatin1(c.table));
            EXPECT_EQ(board->orders()[0].notes, QString::fromLatin1(c.notes));
        }
    }
}

TEST_F(KitchenBoardControllerTest, InTheMainWindowItFollowsTheSharedConnectionsWrites)
{
    startSharedConnection();
    // An empty board installs too: startAndWait has already seen that signal.
    EXPECT_TRUE(board->orders().empty());
    const qint64 order = addOrder(kBase);
    // The write came from the board's own connection, so its data version stays still and just the
    // followed write can bring this install.
    ASSERT_TRUE(waitForInstall());
    EXPECT_EQ(shownIds(), QList<qint64>{order});
}

TEST_F(KitchenBoardControllerTest, AFailedDetailReadIsTriedAgainByTheNextReload)
{
    addOrder(kBase);
    startOwnConnection();
    // Renamed before the second order goes in, so that the load which finds the new id can't read
    // its lines.
    db->connection().exec("ALTER TABLE invoice_lines RENAME TO invoice_lines_away");
    const qint64 second = addOrder(kBase + 60);
    board->loadSilently();
    EXPECT_FALSE(waitForInstall()) << "the detail read failed";
    EXPECT_EQ(board->orders().size(), 1u) << "the cards stay";
    db->connection().exec("ALTER TABLE invoice_lines_away RENAME TO invoice_lines");
    // Gives the second order a line, so the check at the end shows that its details were read and
    // not just its id.
    addLine(second, QStringLiteral("Soup"));
    board->loadSilently();
    ASSERT_TRUE(waitForInstall()) << "the new id set was not stored by the failed load";
    ASSERT_EQ(shownIds().size(), 2);
    EXPECT_EQ(board->orders()[1].lines.size(), 1u);
}

TEST_F(KitchenBoardControllerTest, FilterAndManualOrder)
{
    const qint64 a = addOrder(kBase, "new");
    const qint64 b = addOrder(kBase + 60, "ready");
    const qint64 c = addOrder(kBase + 120, "cancelled");
    const qint64 d = addOrder(kBase + 180, sql::SqlValue(QStringLiteral("preparing")));
    startSharedConnection();

    // Goes through each filter that names a status; the cancelled order matches none of them.
    for (const char* filter : {"new", "preparing", "ready"}) {
        board->setStatusFilter(QString::fromLatin1(filter));
        EXPECT_FALSE(shownIds().contains(c)) << "an unknown status passes only \"all\"";
    }
    board->setStatusFilter(QStringLiteral("ready"));
    EXPECT_EQ(shownIds(), QList<qint64>{b});
    // The filter is still "ready", so the order leaves the shown list once its new status is
    // installed.
    db->connection().execute("UPDATE invoices SET preparation_status = 'new' WHERE id = ?", {b});
    ASSERT_TRUE(waitForInstall());
    EXPECT_TRUE(shownIds().isEmpty());
    // Back to all four cards, so the indexes below count the whole board.
    board->setStatusFilter(QStringLiteral("all"));

    // From a, b, c, d the card at index 3 goes to index 0.
    board->onReorder(3, 0);  // d to the top
    EXPECT_EQ(shownIds(), (QList<qint64>{d, a, b, c}));
    // Target 3 is counted with d still in the list d, a, b, c. Once d is taken out that place is
    // index 2, so d lands between b and c.
    board->onReorder(0, 3);  // moving down: the list's index counts the card itself
    EXPECT_EQ(shownIds(), (QList<qint64>{a, b, d, c}));
    // By date it would come first. After a drag the manual order holds, and an order it doesn't
    // know goes to the end.
    const qint64 late = addOrder(kBase - 600);  // the oldest, but arrived after the drag
    ASSERT_TRUE(waitForInstall());
    EXPECT_EQ(shownIds(), (QList<qint64>{a, b, d, c, late}));
}

TEST_F(KitchenBoardControllerTest, SelectionAndBulkChanges)
{
    const qint64 a = addOrder(kBase, "ready");
    const qint64 b = addOrder(kBase + 60, "new");
    startSharedConnection();

    // Entering with an id selects that order at once, so the toggle below takes out the only one.
    board->enterMultiSelectMode(a);
    board->toggleOrderSelection(a);
    EXPECT_FALSE(board->isMultiSelectMode()) << "untoggling the last selected ends selection mode";

    board->enterMultiSelectMode();
    board->selectAllVisible();
    EXPECT_EQ(board->selection(), (QList<qint64>{a, b}));
    // Unlike untoggling the last order, clearing the selection this way keeps the selection mode.
    board->deselectAll();
    EXPECT_TRUE(board->isMultiSelectMode());
    EXPECT_TRUE(board->selection().isEmpty());

    board->selectAllVisible();
    // The write is done when this returns, so the file is checked at once; the cards follow with
    // the install waited for below.
    ASSERT_TRUE(board->applyToSelection(QStringLiteral("preparing")));
    EXPECT_EQ(statusOf(a), QStringLiteral("preparing")) << "bulk moves a ready order back";
    EXPECT_EQ(statusOf(b), QStringLiteral("preparing"));
    EXPECT_FALSE(board->isMultiSelectMode());
    ASSERT_TRUE(waitForInstall());
    EXPECT_EQ(shownStatus(a), QStringLiteral("preparing"));
}

// Another board (another process on the file) moved the order on; this one
// still shows the old step until its next load.
TEST_F(KitchenBoardControllerTest, ACardOfAStaleBoardDoesNotUndoAnotherBoardsStep)
{
    const qint64 a = addOrder(kBase, "new");
    const qint64 b = addOrder(kBase + 60, "new");
    startSharedConnection();
    ASSERT_EQ(board->orders().size(), 2u);
    // The event loop doesn't run between these writes and the setStatus calls, so the board still
    // holds both orders as new.
    db->connection().execute("UPDATE invoices SET preparation_status = 'ready' WHERE id = ?", {a});
    db->connection().execute("UPDATE invoices SET preparation_status = 'completed' WHERE id = ?", {b});

    // Returns true though the order is not moved: being overtaken by another board is not a failed
    // write.
    EXPECT_TRUE(board->setStatus(a, QStringLiteral("preparing")));
    EXPECT_TRUE(board->setStatus(b, QStringLiteral("preparing")));
    EXPECT_EQ(statusOf(a), QStringLiteral("ready"));
    EXPECT_EQ(statusOf(b), QStringLiteral("completed")) << "a completed order stays off the boards";
    // Waits for the result and not for one install, since the writes above may bring more than
    // one. Order b has to be gone and a has to stay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIds() == QList<qint64>{a}; }, kBeforeTheSafetyCheckMs));
    EXPECT_EQ(shownStatus(a), QStringLiteral("ready"));
}

TEST_F(KitchenBoardControllerTest, AFailedWriteKeepsCardsAndSelectionAndSaysSo)
{
    const qint64 a = addOrder(kBase);
    const qint64 b = addOrder(kBase + 60);
    startSharedConnection();
    // From here an update of b fails, while a alone could still be written.
    refuseUpdatesOf(b);
    QSignalSpy failed(board.get(), &KitchenBoardController::writeFailed);

    board->enterMultiSelectMode();
    board->selectAllVisible();
    // Both orders are in one change, so the failure of b must also undo a.
    EXPECT_FALSE(board->applyToSelection(QStringLiteral("completed")));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(board->isMultiSelectMode());
    // The selection stays whole, so the same action can be tried again.
    EXPECT_EQ(board->selection().size(), 2);
    EXPECT_EQ(statusOf(a), QStringLiteral("new")) << "one transaction: nothing half done";
    // A change to a single order reports its failure the same way, with one more signal.
    EXPECT_FALSE(board->setStatus(b, QStringLiteral("ready")));
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(board->orders().size(), 2u);
}

TEST_F(KitchenBoardControllerTest, ASelectedOrderCompletedElsewhereLeavesTheSelection)
{
    const qint64 a = addOrder(kBase);
    const qint64 b = addOrder(kBase + 60);
    startOwnConnection();
    board->enterMultiSelectMode();
    board->selectAllVisible();
    db->connection().execute("UPDATE invoices SET preparation_status = 'completed' WHERE id = ?", {a});
    ASSERT_TRUE(waitForInstall());
    // The install drops a from the selection along with its card, so the bulk change below writes
    // b alone.
    EXPECT_EQ(board->selection(), QList<qint64>{b});
    ASSERT_TRUE(board->applyToSelection(QStringLiteral("ready")));
    EXPECT_EQ(statusOf(a), QStringLiteral("completed")) << "a bulk action never brings it back";
}

TEST_F(KitchenBoardControllerTest, BulkCompletionsWhileTheTillWritesLoseNothing)
{
    startOwnConnection();
    QSignalSpy failed(board.get(), &KitchenBoardController::writeFailed);
    // A real customer, as the inserts below leave the foreign key check on.
    const QString customerId = walkIn();
    // Written by the till's thread and read by the test's, hence atomic.
    std::atomic<int> tillFailures = 0;
    std::atomic<bool> tillDone = false;
    // The thread opens its own connection, so its 200 inserts compete with the board's bulk writes
    // for the file.
    std::thread till([&] {
        auto connection = AppDatabase::open(path);
        for (int i = 0; i < 200; ++i) {
            try {
                connection->connection().execute(
                    "INSERT INTO invoices (date, customer_id, subtotal, tax, total, preparation_status) "
                    "VALUES (?, ?, 1, 0, 1, 'new')",
                    {kBase + i, customerId});
            } catch (const std::exception&) {
                // Caught and counted here, because an exception that leaves a thread's function
                // ends the whole program.
                ++tillFailures;
            }
        }
        // Set after the last insert, so the loop below keeps completing orders for as long as the
        // till writes.
        tillDone = true;
    });
    int rounds = 0;
    // One round: load, wait for the install, then complete what the board shows. Orders that
    // arrive after the load are left to a later round, and a round that finds no cards isn't
    // counted.
    auto completeAll = [&] {
        board->load();
        waitForInstall();
        if (board->orders().empty()) return;
        board->enterMultiSelectMode();
        board->selectAllVisible();
        board->applyToSelection(QStringLiteral("completed"));
        ++rounds;
    };
    while (!tillDone) completeAll();
    // Joined before the counting, so no insert can come in after it.
    till.join();
    // The last inserts may have come after the last round's load; up to five more rounds pick them
    // up.
    for (int i = 0; i < 5 && scalar("SELECT COUNT(*) FROM invoices WHERE preparation_status = 'new'") > 0; ++i)
        completeAll();

    EXPECT_EQ(tillFailures, 0);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(db->connection().queryValue("PRAGMA integrity_check")->text(), QStringLiteral("ok"));
    // Each of the 200 orders must be completed exactly once in the file, with is_pushed at 0.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE preparation_status = 'completed' AND is_pushed = 0"), 200);
}

TEST_F(KitchenBoardControllerTest, NoUserAndAFileThatCannotBeOpenedShowTheirState)
{
    // The callback throws where it would hand out a connection; the board has to turn that into a
    // state of its own.
    board = std::make_unique<KitchenBoardController>([]() -> sql::Connection& { throw KitchenNoUserError(); });
    board->start(false);
    // Without an install to wait for, the end of loading marks the end of the try.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !board->isLoading(); }));
    EXPECT_EQ(board->state(), KitchenBoardController::BoardState::noUser);

    const QString later = dir.filePath(QStringLiteral("app_later.db"));
    // `kitchen` stays null while the file can't be opened, so each later load tries again; once
    // open, the same connection is used from then on.
    board = std::make_unique<KitchenBoardController>([&]() -> sql::Connection& {
        if (!kitchen) kitchen = KitchenOrdersService::openUserFile(later);
        return *kitchen;
    });
    board->start(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !board->isLoading(); }));
    EXPECT_EQ(board->state(), KitchenBoardController::BoardState::cannotOpen);

    // The main program creates the file; the next try shows its orders.
    auto main = AppDatabase::open(later);
    main->connection().exec("PRAGMA foreign_keys = OFF");
    main->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, preparation_status) "
                               "VALUES (1, '', 1, 0, 1, 'new')");
    // Asked for directly, so the test doesn't depend on when the board would try again by itself.
    board->load();
    ASSERT_TRUE(waitForInstall());
    EXPECT_EQ(board->state(), KitchenBoardController::BoardState::ready);
    EXPECT_EQ(board->orders().size(), 1u);
    // The callback refers to the local `later`, so the board goes before this test's variables do,
    // and then its connection.
    board.reset();
    kitchen.reset();
}

}  // namespace
