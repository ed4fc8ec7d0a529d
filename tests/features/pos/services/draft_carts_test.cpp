// Cart tabs and their drafts on a real business file: what a save keeps, the
// restore, the debounce, and the order of saves and removals that keeps a
// sold order from coming back after a restart.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/pos/models/draft_json_writer.h"
#include "app/features/pos/services/cart_editor.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/draft_cart_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace orvo {
namespace {

// A debounce timer on a clock the test moves by hand.
class ManualTimer : public DebounceTimer {
public:
    // A second start replaces both the deadline and the callback, which is what makes it a
    // debounce: started at 0 ms and again at 380 ms with a 500 ms delay, it fires once, at 880 ms.
    void start(int ms, std::function<void()> onTimeout) override
    {
        due_ = now_ + ms;
        onTimeout_ = std::move(onTimeout);
    }
    // Clears only the deadline. The old callback stays in onTimeout_, but advance() calls it only
    // while a deadline is set.
    void stop() override { due_.reset(); }
    [[nodiscard]] bool isActive() const override { return due_.has_value(); }
    void advance(qint64 ms)
    {
        // Moves the clock in one jump, so one call fires the callback at most once. A deadline
        // that equals the new time counts as reached.
        now_ += ms;
        if (due_ && *due_ <= now_) {
            // Cleared before the call, so the callback already sees an inactive timer and can
            // start it again without losing the new deadline.
            due_.reset();
            onTimeout_();
        }
    }

private:
    qint64 now_ = 0;
    std::optional<qint64> due_;
    std::function<void()> onTimeout_;
};

// Holds the draft worker inside a save until the test opens it.
class Gate {
public:
    // Runs on the thread that does the save. It reports its arrival first and then sleeps until
    // open(). The predicate is checked under the lock, so an open() that came earlier is not
    // missed.
    void enterAndWait()
    {
        std::unique_lock lock(m_);
        entered_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return open_; });
    }
    // Runs on the test's thread. The 30 seconds turn a save that never starts into a failure
    // instead of a hang. ASSERT_TRUE leaves just this function, so the test's own body carries on
    // after a timeout.
    void waitEntered()
    {
        std::unique_lock lock(m_);
        ASSERT_TRUE(cv_.wait_for(lock, std::chrono::seconds(30), [this] { return entered_; }));
    }
    // The flag stays true, so a later enterAndWait() passes straight through.
    void open()
    {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    // One mutex guards both flags, and one condition variable carries the news in both directions,
    // so the two notifications use notify_all and each waiter checks its own flag.
    std::mutex m_;
    std::condition_variable cv_;
    bool entered_ = false;
    bool open_ = false;
};

// Waits for a future while the event loop of the test's thread keeps turning, so work that is
// delivered to this thread as events can still run. For a void future there is no value to hand
// back, and the function ends after the wait.
template <typename T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
    if constexpr (!std::is_void_v<T>) return future.result();
}

// Gives each test a temporary directory with its own database file. The draft service is handed
// the path while the fixture looks at the rows through its own AppDatabase, so the expectations
// read what was really written to the file.
class DraftCartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("app_test.db"));
        db = AppDatabase::open(path);
        tea.id = QStringLiteral("tea");
        tea.name = QStringLiteral("Tea");
        tea.price = 3;
    }

    // A stored row written as an earlier run of the till would have.
    void storeRow(const QString& id, const QString& text, qint64 createdAt = 1000)
    {
        // Both times get the same value. The default of 1000 is far from any present-day clock
        // reading, so a created_at that was written anew would show.
        db->connection().execute(
            "INSERT INTO draft_cart_sessions (id, session_data, created_at, updated_at) VALUES (?, ?, ?, ?)",
            {id, text, createdAt, createdAt});
    }
    void storeTab(const QString& id, bool withLine = true, std::optional<QString> table = std::nullopt)
    {
        // The row goes through the same toJson and encoder as the application's own types, so it
        // has the real draft format. By default it holds one line of two teas and no table.
        CartSession tab(id);
        if (withLine) tab.cart.push_back(CartItem::make(tea, 2));
        tab.selectedTableId = std::move(table);
        storeRow(id, QString::fromUtf8(DraftJsonWriter::encode(tab.toJson())));
    }
    [[nodiscard]] QStringList storedIds() const
    {
        // Sorted by rowid so that the list can be compared with the order in which the rows were
        // put in. Tests that don't care about that order sort the result themselves.
        QStringList ids;
        for (const auto& row : db->connection().query("SELECT id FROM draft_cart_sessions ORDER BY rowid"))
            ids << row.value(QStringLiteral("id")).text();
        return ids;
    }
    [[nodiscard]] QString storedText(const QString& id) const
    {
        // A missing row gives an empty string, so a comparison with expected text fails without a
        // crash.
        const auto v = db->connection().queryValue("SELECT session_data FROM draft_cart_sessions WHERE id = ?", {id});
        return v ? v->text() : QString();
    }
    [[nodiscard]] qint64 createdAt(const QString& id) const
    {
        // The row must exist, because the optional result is dereferenced without a check.
        return db->connection().queryValue("SELECT created_at FROM draft_cart_sessions WHERE id = ?", {id})->integer();
    }

    // Members are destroyed from the last to the first, so the database goes before the temporary
    // directory that holds its file.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppDatabase> db;
    Product tea;
};

// The till of one run: a draft store, its tabs on a hand-moved clock and the
// line operations.
struct Till {
    // The raw pointer is taken before the timer moves into CartTabs, which owns it from then on.
    // timer can therefore be used only as long as tabs lives.
    explicit Till(const QString& path) : drafts(path)
    {
        auto manual = std::make_unique<ManualTimer>();
        timer = manual.get();
        tabs = std::make_unique<CartTabs>(drafts, std::move(manual));
        editor = std::make_unique<CartEditor>(*tabs, PackageLookup{});
    }
    // Blocks until the drafts are back. Tests that expect a save call it first, because CartTabs
    // writes nothing before its restore.
    CartTabs::RestoreResult restore(const std::vector<Product>& products)
    {
        return await(tabs->restoreDrafts(products, {}));
    }
    // Fires the pending debounce and waits for what it handed to the store.
    void saveAndSettle()
    {
        // Advancing by the full delay reaches any deadline set up to now. With no save pending
        // nothing fires, and the wait is then for a store that may already be idle.
        timer->advance(CartTabs::kSaveDelayMs);
        await(drafts.whenIdle());
    }

    // Declared first and so destroyed last: the editor refers to the tabs, and the tabs refer to
    // this service.
    DraftCartService drafts;
    ManualTimer* timer = nullptr;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<CartEditor> editor;
};

// Builds a bare document by hand, without CartSession. Zero lines give an empty array, not a
// missing key, and no table gives an explicit JSON null. The lines carry just a product id, so the
// line count is what tells two documents apart.
QJsonObject tabDocument(const char* id, int lines, const char* table = nullptr)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), QString::fromLatin1(id));
    QJsonArray cart;
    for (int i = 0; i < lines; ++i) cart.append(QJsonObject{{QStringLiteral("productId"), QStringLiteral("tea")}});
    o.insert(QStringLiteral("cart"), cart);
    o.insert(QStringLiteral("selectedTableId"), table ? QJsonValue(QString::fromLatin1(table)) : QJsonValue());
    return o;
}

// The list handed to a save is the whole truth. A is replaced, stored C is missing from the list
// and goes, B has neither lines nor a table and is not written, and D is kept for its table alone.
TEST_F(DraftCartsTest, ASaveKeepsExactlyTheTabsWithLinesOrATable)
{
    storeTab(QStringLiteral("A"));
    storeTab(QStringLiteral("C"));
    DraftCartService drafts(path);
    await(drafts.saveAllSessions({tabDocument("A", 2), tabDocument("B", 0), tabDocument("D", 0, "t1")}));
    EXPECT_EQ(storedIds(), (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
    EXPECT_EQ(createdAt(QStringLiteral("A")), 1000);  // an update keeps the first write's time
    // Compared as JSON objects, so spacing and the order of keys in the stored text don't matter.
    EXPECT_EQ(QJsonDocument::fromJson(storedText(QStringLiteral("A")).toUtf8()).object(), tabDocument("A", 2));

    // An empty list is a valid save too: it removes the rows that are left.
    await(drafts.saveAllSessions({}));
    EXPECT_TRUE(storedIds().isEmpty());
}

// Covers three ways to be unreadable: text that is not JSON, JSON that is not an object, and an
// object whose cart is not an array. They are stored as "Order 2" to "Order 4", after one good
// draft.
TEST_F(DraftCartsTest, UndecodableDraftsAreKeptAsideAndLoggedNeverDeleted)
{
    storeTab(QStringLiteral("Order 1"));
    const QStringList bad{QStringLiteral("not json {"), QStringLiteral("[1, 2]"),
                          QStringLiteral(R"({"id": "Order 4", "cart": 5})")};
    for (int i = 0; i < bad.size(); ++i) storeRow(QStringLiteral("Order %1").arg(i + 2), bad[i]);

    DraftCartService drafts(path);
    const auto loaded = await(drafts.loadSessionsJson());
    // Bad rows don't make the load incomplete. They are left out of rowIds, so the good draft is
    // the only one reported.
    EXPECT_TRUE(loaded.complete);
    EXPECT_EQ(loaded.rowIds, QStringList{QStringLiteral("Order 1")});

    // Every text is still stored, under an id nothing reads or prunes.
    await(drafts.saveAllSessions({}));
    QStringList kept;
    for (const QString& id : storedIds()) {
        EXPECT_TRUE(id.startsWith(QLatin1String(DraftCartService::kSetAsidePrefix))) << id.toStdString();
        kept << storedText(id);
    }
    EXPECT_EQ(kept, bad);
    EXPECT_TRUE(await(drafts.loadSessionsJson()).sessions.isEmpty());
}

// The first save is held in the hook, so the second has to queue and the third finds it still
// waiting. Saves carry the full list of tabs, so skipping the middle one loses nothing that the
// newest does not replace.
TEST_F(DraftCartsTest, ASaveWaitingBehindAnotherIsReplacedByTheNewerOne)
{
    DraftCartService drafts(path);
    Gate gate;
    bool held = false;
    drafts.setSaveHookForTesting([&] {
        // The hook runs for the later save as well. The exchange lets just the first call enter
        // the gate.
        if (!std::exchange(held, true)) gate.enterAndWait();
    });
    auto first = drafts.saveAllSessions({tabDocument("Order 1", 1)});
    gate.waitEntered();
    auto older = drafts.saveAllSessions({tabDocument("Order 1", 2), tabDocument("Order 2", 1)});
    auto newer = drafts.saveAllSessions({tabDocument("Order 2", 3)});
    // Dropped unwritten while the first still writes, not left hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return older.isFinished(); }, 30000));
    gate.open();
    await(newer);
    // "Order 1" was written by the first save and then removed by the newest, which does not list
    // it. The three lines checked next tell the newest "Order 2" from the dropped one, which had a
    // single line.
    EXPECT_EQ(storedIds(), QStringList{QStringLiteral("Order 2")});
    EXPECT_EQ(QJsonDocument::fromJson(storedText(QStringLiteral("Order 2")).toUtf8()).object()[QStringLiteral("cart")].toArray().size(), 3);
}

// The next number is the highest one found plus one: 3 and 7 give "Order 8", not the free 4.
// "Table A" has no number and does not disturb the count, and the tab without lines comes back
// because it has a table.
TEST_F(DraftCartsTest, RestoredTabsComeBackInStoreOrderAndTheNextTabFollowsTheHighestNumber)
{
    storeTab(QStringLiteral("Order 3"));
    storeTab(QStringLiteral("Order 7"), false, QStringLiteral("t7"));
    storeTab(QStringLiteral("Table A"));
    Till till(path);
    const auto result = till.restore({tea});
    EXPECT_EQ(result.read, 3);
    EXPECT_EQ(result.kept, 3);
    EXPECT_EQ(result.tableIds, QStringList{QStringLiteral("t7")});
    QStringList labels;
    for (const CartTab& tab : till.tabs->sessions()) labels << tab->id;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Order 3"), QStringLiteral("Order 7"), QStringLiteral("Table A")}));
    EXPECT_EQ(till.tabs->active()->id, QStringLiteral("Order 3"));
    EXPECT_EQ(till.tabs->active()->cart.front()->product, tea);
    EXPECT_EQ(till.tabs->createNewSession()->id, QStringLiteral("Order 8"));

    EXPECT_EQ(CartTabs::restoredNotice(1), QStringLiteral("Previous session restored"));
    EXPECT_EQ(CartTabs::restoredNotice(2), QStringLiteral("2 previous sessions restored"));
    // A second restore does nothing.
    EXPECT_EQ(till.restore({tea}).read, 0);
    // Three restored tabs and the one created above. The second restore added no copies.
    EXPECT_EQ(till.tabs->sessions().size(), 4u);
}

TEST_F(DraftCartsTest, ATabThatCannotBeRebuiltIsKeptAsideAndATabOfGoneProductsIsDropped)
{
    // An original line without its product name is a bad draft; a tab whose
    // products were all deleted is simply over.
    storeRow(QStringLiteral("Order 1"), QStringLiteral(R"({"id": "Order 1", "cart": [{"productId": "tea"}],
        "originalItems": {"tea": {"productId": "tea", "quantity": 1, "price": 3}}})"));
    storeRow(QStringLiteral("Order 2"), QStringLiteral(R"({"id": "Order 2", "cart": [{"productId": "gone"}]})"));
    Till till(path);
    // Neither tab is kept, for different reasons. The cart of "Order 1" names a known product, but
    // its original item lacks a name. The single product of "Order 2" is not in the catalogue
    // passed in.
    EXPECT_EQ(till.restore({tea}).kept, 0);
    till.tabs->createNewSession();
    // The new tab is empty, so this save lists nothing to keep and leaves no row for "Order 2".
    // The draft set aside must outlive it, with its former id readable in the new one.
    till.tabs->saveNow();
    await(till.drafts.whenIdle());
    const QStringList ids = storedIds();
    ASSERT_EQ(ids.size(), 1);
    EXPECT_TRUE(ids[0].startsWith(QLatin1String("unreadable:Order 1:"))) << ids[0].toStdString();
}

// Changes come at 0, 20, up to 380 ms, and each has to push the deadline back. The loop leaves the
// clock at 400, so 479 more gives 879 ms, one short of 380 + 500.
TEST_F(DraftCartsTest, TwentyChangesWithinFourHundredMillisecondsMakeOneSave)
{
    Till till(path);
    till.restore({tea});
    till.tabs->createNewSession();
    QSignalSpy saves(till.tabs.get(), &CartTabs::saveStarted);
    for (int i = 0; i < 20; ++i) {
        till.editor->addProduct(tea, {tea});
        till.timer->advance(20);
    }
    // The last change came at 380 ms; its save is due 500 ms later.
    till.timer->advance(499 - 20);
    EXPECT_EQ(saves.count(), 0);
    till.timer->advance(1);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_FALSE(till.timer->isActive());
    await(till.drafts.whenIdle());
    const auto stored = QJsonDocument::fromJson(storedText(QStringLiteral("Order 1")).toUtf8()).object();
    // Twenty additions of the same product end up as one line of quantity 20, so the single save
    // holds the last change and not just the first.
    EXPECT_EQ(stored[QStringLiteral("cart")].toArray()[0].toObject()[QStringLiteral("quantity")].toInt(), 20);
}

// Uses the timer CartTabs makes for itself, on real time. saves.wait() runs the event loop the
// timer needs. The signal tells that a save started, so the store must still become idle before
// the rows are read.
TEST_F(DraftCartsTest, TheTillsOwnTimerSavesAfterTheLastChange)
{
    DraftCartService drafts(path);
    CartTabs tabs(drafts);
    await(tabs.restoreDrafts({tea}, {}));
    tabs.createNewSession();
    QSignalSpy saves(&tabs, &CartTabs::saveStarted);
    tabs.editActive([&](CartSession& tab) { tab.cart.push_back(CartItem::make(tea)); });
    ASSERT_TRUE(saves.wait(30000));
    await(drafts.whenIdle());
    EXPECT_EQ(storedIds(), QStringList{QStringLiteral("Order 1")});
}

// Leaving the inner block destroys the till with its save possibly still queued. The draft service
// has to finish that write before it is gone, or the second till on the same file would find no
// tab.
TEST_F(DraftCartsTest, ClosingTheTillWritesTheLastChangesBeforeItEnds)
{
    {
        Till till(path);
        till.restore({tea});
        till.tabs->createNewSession();
        till.editor->addProduct(tea, {tea}, {}, 3);
        till.tabs->saveNow();  // the till closing: handed in, not waited for
    }
    Till next(path);
    ASSERT_EQ(next.restore({tea}).kept, 1);
    EXPECT_EQ(next.tabs->active()->cart.front()->quantity, 3);
}

// The open tabs take the labels "Order 1" and "Order 2", which stored drafts already use. A save
// now would overwrite the first draft, and closing the empty tab would delete the second, so both
// must wait for the restore.
TEST_F(DraftCartsTest, NothingIsSavedOrDeletedBeforeTheRestoreAndAnOpenLabelDoesNotOverwriteAStoredTab)
{
    storeTab(QStringLiteral("Order 1"));
    storeTab(QStringLiteral("Order 2"));
    const QString storedFirst = storedText(QStringLiteral("Order 1"));
    Till till(path);
    QSignalSpy saves(till.tabs.get(), &CartTabs::saveStarted);

    // The till opens its first tabs before the drafts are back.
    till.tabs->createNewSession();
    Product cake = tea;
    // A different product from the stored tea, so the open "Order 1" and the stored one can be
    // told apart by their contents.
    cake.id = QStringLiteral("cake");
    till.editor->addProduct(cake, {});
    till.tabs->createNewSession();
    till.tabs->closeSession(1);  // "Order 2", empty
    till.tabs->saveNow();
    till.saveAndSettle();
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(storedIds(), (QStringList{QStringLiteral("Order 1"), QStringLiteral("Order 2")}));

    const auto result = till.restore({tea, cake});
    EXPECT_EQ(result.kept, 2);
    // The stored tab gives way, not the open one. Its new label follows the highest number in use,
    // 2, so it becomes "Order 3"; the list reports the label it had before.
    EXPECT_EQ(result.relabelled, QStringList{QStringLiteral("Order 1")});
    till.saveAndSettle();
    // The restore itself leaves a save pending, since the relabelled tab and the open one are not
    // yet stored under their present labels.
    EXPECT_EQ(saves.count(), 1);

    // The stored "Order 1" lives on as "Order 3"; the open "Order 1" is stored too.
    QStringList labels;
    for (const CartTab& tab : till.tabs->sessions()) labels << tab->id;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Order 1"), QStringLiteral("Order 3"), QStringLiteral("Order 2")}));
    EXPECT_EQ(till.tabs->createNewSession()->id, QStringLiteral("Order 4"));
    QStringList ids = storedIds();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("Order 1"), QStringLiteral("Order 2"), QStringLiteral("Order 3")}));
    const auto third = QJsonDocument::fromJson(storedText(QStringLiteral("Order 3")).toUtf8()).object();
    // The cart moved to the new label unchanged.
    EXPECT_EQ(third[QStringLiteral("cart")], QJsonDocument::fromJson(storedFirst.toUtf8()).object()[QStringLiteral("cart")]);
}

// The save under way lists both tabs. If the removal of the sold one ran before that save finished
// writing, the save would put its row back and the next start would offer a sold order again.
TEST_F(DraftCartsTest, ACompletedTabNeverComesBackAfterARestartEvenWithASaveInFlight)
{
    {
        Till till(path);
        till.restore({tea});
        till.tabs->createNewSession();
        till.editor->addProduct(tea, {tea});
        // Keeps the handle of the first tab, because the next createNewSession makes another tab
        // the active one.
        const CartTab sold = till.tabs->active();
        till.tabs->createNewSession();
        till.editor->addProduct(tea, {tea});

        Gate gate;
        bool held = false;
        till.drafts.setSaveHookForTesting([&] {
            if (!std::exchange(held, true)) gate.enterAndWait();
        });
        till.timer->advance(CartTabs::kSaveDelayMs);  // the save of both tabs starts writing
        gate.waitEntered();
        auto removed = till.tabs->completeSession(sold);
        // The tab leaves the screen at once, while the save is still held. Only the removal of its
        // row has to wait its turn.
        EXPECT_EQ(till.tabs->sessions().size(), 1u);
        gate.open();
        await(removed);
        EXPECT_EQ(storedIds(), QStringList{QStringLiteral("Order 2")});
    }
    // The next run of the till.
    Till next(path);
    const auto result = next.restore({tea});
    EXPECT_EQ(result.kept, 1);
    EXPECT_EQ(next.tabs->sessions().front()->id, QStringLiteral("Order 2"));
}

}  // namespace
}  // namespace orvo
