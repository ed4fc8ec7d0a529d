// The chains and the full sync run by the real sync worker over recording
// stub services, in the program's own order of synced tables: which tables
// run in which order, what is published, retries from the first step,
// sign-out in the middle of a run and the clash resolver asked from the worker.
#include "app/core/version_mismatch_exception.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_worker.h"
#include "app/services/sync/ui_call.h"
#include "app/services/remote/postgres_service.h"
#include "tests/services/sync/fake_sync_clock.h"
#include "tests/support/log_capture.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"

#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <utility>

namespace {

using namespace orvo;

// What the stub services did, in order; shared with the worker thread.
struct Recorder {
    QMutex mutex;
    QStringList steps;
    QSet<QString> failAlways;
    std::map<QString, int> failTimes;  // fails the first n calls
    std::function<void(const QString&, const SyncClashResolver&)> hook;

    void ran(const QString& key, const SyncClashResolver& resolver)
    {
        std::function<void(const QString&, const SyncClashResolver&)> h;
        {
            QMutexLocker lock(&mutex);
            steps << key;
            h = hook;
        }
        if (h) h(key, resolver);
        QMutexLocker lock(&mutex);
        if (failAlways.contains(key)) throw std::runtime_error(key.toStdString() + " refused by the server");
        if (failTimes[key] > 0) {
            --failTimes[key];
            throw std::runtime_error(key.toStdString() + " refused once");
        }
    }
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return steps;
    }
};

// The people tables, in their order.
QStringList peopleKeys()
{
    QStringList keys;
    for (const SyncedTable* table : test::programSyncOrder().tablesOf(QStringLiteral("hr"))) keys << table->key;
    return keys;
}

std::unique_ptr<SyncServiceRegistry> stubRegistry(const std::shared_ptr<Recorder>& recorder)
{
    auto registry = std::make_unique<SyncServiceRegistry>(test::programSyncOrder());
    for (const QString& key : test::programSyncOrder().keys()) {
        registry->add(key, std::make_unique<FunctionSyncStep>(
                               [recorder, key](const SyncProgressCallback&, const SyncClashResolver& resolver) {
                                   recorder->ran(key, resolver);
                               }));
    }
    return registry;
}

// The worker as the queue sees it, counting what it was handed and what it
// answered: a run of a session that ended answers no queue, so a test waits
// for the worker itself.
class CountedExecutor : public SyncRequestExecutor {
public:
    explicit CountedExecutor(std::shared_ptr<SyncRequestExecutor> worker) : worker_(std::move(worker)) {}
    void execute(const SyncRequest& request, std::function<void(Outcome, const QString&)> done) override
    {
        ++counts_->handed;
        worker_->execute(request, [counts = counts_, done](Outcome outcome, const QString& error) {
            ++counts->answered;
            done(outcome, error);
        });
    }
    void stop() override { worker_->stop(); }
    void cancelCurrent() override { worker_->cancelCurrent(); }
    [[nodiscard]] bool idle() const { return counts_->answered == counts_->handed; }

private:
    struct Counts {
        int handed = 0;
        int answered = 0;  // on the UI thread, as the answers come
    };
    std::shared_ptr<SyncRequestExecutor> worker_;
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

class SyncChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runs belong to a signed-in account; the stubs never reach it.
        PostgresService::instance().restoreSignedIn(QStringLiteral("chain"), QStringLiteral("chain_account"));
        service.resetForTesting(AutoSyncService::kDebounceMs, AutoSyncService::kPeriodicIntervalMs, &clock);
        SyncProgressService::instance().resetSyncStatus();
        // Events a previous test published and nobody received yet.
        QCoreApplication::sendPostedEvents();
        QObject::connect(&SyncCompletionService::instance(), &SyncCompletionService::completed, &context,
                         [this](const SyncCompletionEvent& e) {
                             events << (e.success ? e.entityType : QStringLiteral("!") + e.entityType);
                         });
        QObject::connect(&SyncProgressService::instance(), &SyncProgressService::progressChanged, &context,
                         [this](const SyncProgress& p) { progress.push_back(p); });
    }
    void TearDown() override
    {
        service.resetForTesting();
        PostgresService::instance().logout();
    }

    void start(const QSet<QString>& features, SyncWorker::Options options = {})
    {
        service.setFeatureGate([features](const QString& id) { return features.contains(id); });
        executor = std::make_shared<CountedExecutor>(std::make_shared<SyncWorker>(service, stubRegistry(recorder), std::move(options)));
        service.setExecutor(executor);
    }
    void waitDrained()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !service.isProcessingQueue() && service.queuedRequests().empty() && (!executor || executor->idle());
            },
            20000));
    }

    QObject context;
    test::FakeSyncClock clock;
    AutoSyncService& service = AutoSyncService::instance();
    std::shared_ptr<CountedExecutor> executor;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    QStringList events;
    std::vector<SyncProgress> progress;
};

// Every module switched off: the warehouses and the settings that name one
// come before the catalogue (a new device's till then sells under the
// business's rules), a contact names its group, a product its vendor, the
// stock its warehouse and product, a sale its customer, products and
// warehouse; the products are pulled again after the sales (the server books
// their stock).
const QStringList kQuietFullRun = {"schema_features", "warehouses", "settings", "groups", "contacts", "products",
                                   "product_packages", "warehouse_stock", "invoices", "products",
                                   "product_attributes", "preparation_printers", "calendars", "tasks", "order_events"};
const QStringList kQuietEvents = {"warehouses", "settings", "contacts", "products", "invoices",
                                  "calendars", "tasks", "order_events"};

TEST_F(SyncChainTest, EachRequestRunsItsChainInOrderAndPublishesItsEvents)
{
    using Queue = std::function<void(AutoSyncService&, test::FakeSyncClock&)>;
    const auto changed = [](SyncRequestType type) -> Queue {
        return [type](AutoSyncService& s, test::FakeSyncClock& c) {
            s.requestFollowUp(type);
            c.advance(AutoSyncService::kDebounceMs);
        };
    };
    const Queue periodic = [](AutoSyncService& s, test::FakeSyncClock& c) {
        s.startPeriodicSyncIfEnabled();
        c.advance(AutoSyncService::kPeriodicIntervalMs);
        s.stopPeriodicSyncTimer();
    };
    // An employee names a contact: its group and the contact go first.
    const QStringList hrChain = QStringList{"groups", "contacts"} + peopleKeys();
    const QStringList hrTwice = hrChain.mid(0, 7) + hrChain;
    QStringList fullWithHr = kQuietFullRun;
    for (const QString& key : peopleKeys()) fullWithHr.insert(fullWithHr.indexOf(QStringLiteral("order_events")), key);
    QStringList fullWithTables = kQuietFullRun;
    fullWithTables.insert(fullWithTables.indexOf(QStringLiteral("order_events")), QStringLiteral("restaurant"));
    struct Case {
        const char* name;
        Queue queue;
        QSet<QString> features;
        std::map<QString, int> failTimes;
        QStringList steps;
        QStringList events;
    };
    const Case cases[] = {
        {"recurring prices", changed(SyncRequestType::recurringPricesChange), {}, {},
         {"groups", "contacts", "products", "products"}, {"contacts", "products", "recurring_prices"}},
        {"invoice, subscriptions off", changed(SyncRequestType::invoiceChange), {}, {},
         {"warehouses", "groups", "contacts", "products", "invoices", "products"},
         {"warehouses", "contacts", "products", "invoices", "products"}},
        {"invoice, subscriptions on", changed(SyncRequestType::invoiceChange), {"recurring_subscriptions"}, {},
         {"warehouses", "groups", "contacts", "products", "subscriptions", "invoices", "products"},
         {"warehouses", "contacts", "products", "subscriptions", "invoices", "products"}},
        {"periodic, hr off", periodic, {}, {}, kQuietFullRun, kQuietEvents},
        {"employees, a service fails once", changed(SyncRequestType::employeeChange), {"hr"},
         {{"hr.employees", 1}}, hrTwice, {"contacts", "!employeeChange", "contacts"}},
        // The till's default warehouse, which names nothing.
        {"settings", changed(SyncRequestType::settingsChange), {}, {}, {"warehouses", "settings"},
         {"warehouses", "settings"}},
        {"contact", changed(SyncRequestType::contactChange), {}, {}, {"groups", "contacts"}, {"contacts"}},
        {"product", changed(SyncRequestType::productChange), {}, {}, {"groups", "contacts", "products"},
         {"contacts", "products"}},
        {"expense", changed(SyncRequestType::expenseChange), {"expenses"}, {}, {"expenses"}, {"expenses"}},
        {"expense, expenses off", changed(SyncRequestType::expenseChange), {}, {}, {}, {}},
        // The student and task chains end by arming the school push, which has no gate of its own.
        {"student", changed(SyncRequestType::studentChange), {"nursery"}, {},
         {"groups", "contacts", "student_groups", "students", "supabase_nursery"}, {"contacts", "students"}},
        {"student, nursery off", changed(SyncRequestType::studentChange), {}, {}, {}, {}},
        {"task, nursery off", changed(SyncRequestType::taskChange), {}, {},
         {"groups", "contacts", "calendars", "tasks", "supabase_nursery"}, {"contacts", "calendars", "tasks"}},
        {"student group", changed(SyncRequestType::studentGroupChange), {"nursery"}, {}, {"student_groups"}, {}},
        {"student notes", changed(SyncRequestType::studentNoteChange), {"nursery"}, {},
         {"groups", "contacts", "student_groups", "students", "student_notes"}, {"contacts", "students"}},
        // A subject may name a subscription: it goes first when that module is on.
        {"attendance, subscriptions on", changed(SyncRequestType::attendanceChange),
         {"nursery", "recurring_subscriptions"}, {},
         {"groups", "contacts", "products", "student_groups", "students", "subscriptions", "attendance",
          "attendance_events"},
         {"contacts", "products", "students", "subscriptions"}},
        // The warehouses and their stock, which names the products.
        {"warehouse", changed(SyncRequestType::warehouseChange), {"warehouse"}, {},
         {"warehouses", "groups", "contacts", "products", "warehouse_stock"}, {"warehouses", "contacts", "products"}},
        {"transfer order, stock pulled after", changed(SyncRequestType::transferOrderChange), {"warehouse"}, {},
         {"warehouses", "groups", "contacts", "products", "transfer_orders", "warehouse_stock"},
         {"warehouses", "contacts", "products", "transfer_orders"}},
        {"schema features", changed(SyncRequestType::schemaFeaturesChange), {}, {}, {"schema_features"}, {}},
        {"periodic, hr on", periodic, {"hr"}, {}, fullWithHr, kQuietEvents},
        {"periodic, tables on", periodic, {"tables_management"}, {}, fullWithTables, kQuietEvents},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.resetForTesting(AutoSyncService::kDebounceMs, AutoSyncService::kPeriodicIntervalMs, &clock);
        recorder = std::make_shared<Recorder>();
        recorder->failTimes = c.failTimes;
        events.clear();
        start(c.features);
        c.queue(service, clock);
        waitDrained();
        clock.advance(AutoSyncService::kDebounceMs);  // a trigger armed by the chain itself
        waitDrained();
        EXPECT_EQ(recorder->taken(), c.steps);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(SyncChainTest, WithNobodySignedInARunSkipsAndNeverSaysCompleted)
{
    PostgresService::instance().logout();
    test::LogCapture log;
    start({"warehouse"});
    service.requestFollowUp(SyncRequestType::transferOrderChange);
    clock.advance(AutoSyncService::kDebounceMs);
    waitDrained();
    service.startPeriodicSyncIfEnabled();
    clock.advance(AutoSyncService::kPeriodicIntervalMs);
    service.stopPeriodicSyncTimer();
    waitDrained();
    EXPECT_TRUE(recorder->taken().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() == 2; }, 10000));
    EXPECT_EQ(events, (QStringList{"!transferOrderChange", "!periodic"})) << "a failure event, once each, no retry";
    EXPECT_TRUE(log.text().contains(QStringLiteral("Sync skipped: no user logged in - Periodic sync (1 min)")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("completed"))) << log.text().toStdString();
}

TEST_F(SyncChainTest, AVersionMismatchFailsEveryAttemptTwice)
{
    SyncWorker::Options options;
    options.versionCheck = [] { throw VersionMismatchException(QStringLiteral("1.0.0"), QStringLiteral("2.0.0")); };
    start({}, options);
    service.startPeriodicSyncIfEnabled();
    clock.advance(AutoSyncService::kPeriodicIntervalMs);
    service.stopPeriodicSyncTimer();
    waitDrained();
    EXPECT_TRUE(recorder->taken().isEmpty()) << "no table is synced";
    EXPECT_EQ(events, QStringList(6, QStringLiteral("!periodic")));
}

TEST_F(SyncChainTest, AFailedInvoiceStepEndsTheManualRun)
{
    recorder->failAlways = {QStringLiteral("invoices")};
    start({});
    ASSERT_TRUE(service.triggerManualSync());
    waitDrained();
    EXPECT_EQ(recorder->taken(), kQuietFullRun.mid(0, kQuietFullRun.indexOf(QStringLiteral("invoices")) + 1))
        << "nothing after the invoices";
    EXPECT_EQ(events, (QStringList{"!manual", "!manual"})) << "the full sync's event, then the chain's";
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(progress.back().complete);
    EXPECT_EQ(progress.back().message, QStringLiteral("Sync failed: invoices refused by the server"));
    EXPECT_FALSE(SyncProgressService::instance().isSyncRunning());
}

// Answers the switches it is given; a stopped run is never asked about.
class FixedEnvironment : public SyncRunEnvironment {
public:
    void checkAppVersion() override {}
    bool isFeatureEnabled(const QString& id) override { return features.contains(id); }
    std::optional<QString> accountDatabase() override { return std::nullopt; }
    void checkStillCurrent() override {}
    void triggerSupabaseNurserySync() override {}
    SyncClashResolver productClashResolver() override { return {}; }
    QSet<QString> features;
};

TEST_F(SyncChainTest, AFullSyncRunsEveryModuleSwitchedOnInTheOneOrder)
{
    struct Case {
        const char* name;
        QSet<QString> features;
        QStringList steps;
        QStringList events;
    };
    const Case cases[] = {
        {"every module off", {}, kQuietFullRun, kQuietEvents},
        // A sale may name a subscription, a subscription a pupil, an event's
        // subject a subscription: each goes up before what names it.
        {"the modules on",
         {"nursery", "recurring_subscriptions", "expenses", "warehouse", "ecommerce"},
         {"schema_features", "warehouses", "settings", "groups", "contacts", "products", "product_packages",
          "warehouse_stock", "student_groups", "students", "subscriptions", "invoices", "products",
          "product_attributes", "preparation_printers", "student_notes", "attendance", "attendance_events",
          "calendars", "tasks", "supabase_nursery", "expenses", "delivery_orders", "transfer_orders",
          "warehouse_stock", "order_events"},
         {"warehouses", "settings", "contacts", "products", "students", "subscriptions", "invoices", "calendars",
          "tasks", "expenses", "transfer_orders", "order_events"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = std::make_shared<Recorder>();
        events.clear();
        auto registry = stubRegistry(recorder);
        FixedEnvironment environment;
        environment.features = c.features;
        SyncChainRunner(*registry, environment)
            .executeSync({SyncRequestType::manual, SyncPriority::high, QStringLiteral("Manual sync"), std::nullopt});
        EXPECT_EQ(recorder->taken(), c.steps);
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= c.events.size(); }, 10000));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(SyncChainTest, SignOutEndsTheRunBeforeItsNextStepAndKeepsItsWritesInItsOwnFile)
{
    QTemporaryDir dir;
    test::ScopedEnv localData("LOCALAPPDATA", dir.path().toUtf8());
    AppDatabase::reinitializeForUser(QStringLiteral("alice"));
    const QString aliceFile = AppDatabase::pathFor(QStringLiteral("alice"));
    const QString bobFile = AppDatabase::pathFor(QStringLiteral("bob"));

    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    recorder->hook = [&entered, released](const QString& key, const SyncClashResolver&) {
        if (key != QLatin1String("contacts")) return;
        entered.set_value();
        released.wait();
        // Still this run's file, whoever is signed in now.
        SyncRun::current()->database()->connection().execute(
            "INSERT INTO sync_states (entity, last_pulled_at) VALUES ('probe', 'written by the run')");
    };
    start({});
    service.requestFollowUp(SyncRequestType::productChange);
    clock.advance(AutoSyncService::kDebounceMs);
    auto step = entered.get_future();
    ASSERT_TRUE(QTest::qWaitFor([&step] { return step.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    AppDatabase::reinitializeForUser(QStringLiteral("bob"));
    AppDatabase::getInstance().connection().execute("SELECT 1");
    release.set_value();
    waitDrained();
    EXPECT_EQ(recorder->taken(), (QStringList{"groups", "contacts"})) << "no step after the sign-out";
    EXPECT_EQ(events, QStringList{"contacts"}) << "the finished step's event; an ended run is no failure";

    const auto probes = [](const QString& path) {
        long long n = -1;
        std::thread([&] {
            n = AppDatabase::open(path)->connection().queryValue(
                     "SELECT count(*) FROM sync_states WHERE entity = 'probe'")->integer();
        }).join();
        return n;
    };
    EXPECT_EQ(probes(bobFile), 0);
    EXPECT_EQ(probes(aliceFile), 1);
    AppDatabase::closeDatabase();
}

// The switches in memory are the signed-in user's: once another user signed
// in, a run of the one before takes none of them as its gate.
TEST_F(SyncChainTest, ARunIsNeverGatedByTheSwitchesOfAUserWhoSignedInSinceItStarted)
{
    test::LogCapture log;
    QTemporaryDir dir;
    test::ScopedEnv localData("LOCALAPPDATA", dir.path().toUtf8());
    AppDatabase::reinitializeForUser(QStringLiteral("alice"));
    start({});
    // Bob signs in just as the run asks for the expenses switch, which is his, and on.
    service.setFeatureGate([](const QString& id) {
        if (id != QLatin1String("expenses")) return false;
        if (!AppDatabase::currentUsername() || *AppDatabase::currentUsername() != QLatin1String("bob"))
            AppDatabase::reinitializeForUser(QStringLiteral("bob"));
        return true;
    });
    ASSERT_TRUE(service.triggerManualSync());
    waitDrained();
    const QStringList ran = recorder->taken();
    EXPECT_TRUE(ran.contains(QStringLiteral("schema_features")));
    EXPECT_FALSE(ran.contains(QStringLiteral("expenses"))) << ran.join(u' ').toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Sync stopped")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Could not count the rows left unsent"))) << "an ended run is no error";
    AppDatabase::closeDatabase();
}

TEST_F(SyncChainTest, ACancelEndsTheRunningRequestBeforeItsNextStepAndNoLaterOne)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    recorder->hook = [&](const QString& key, const SyncClashResolver&) {
        if (key != QLatin1String("contacts") || !std::exchange(first, false)) return;
        entered.set_value();
        released.wait();
    };
    auto worker = std::make_shared<SyncWorker>(service, stubRegistry(recorder));
    service.setFeatureGate([](const QString&) { return false; });
    service.setExecutor(worker);
    service.requestFollowUp(SyncRequestType::recurringPricesChange);
    clock.advance(AutoSyncService::kDebounceMs);
    auto step = entered.get_future();
    ASSERT_TRUE(QTest::qWaitFor([&step] { return step.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    bool idle = false;
    QObject::connect(&service, &AutoSyncService::queueIdle, &context, [&idle] { idle = true; });
    service.cancelAll();
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&idle] { return idle; }, 20000));
    EXPECT_EQ(recorder->taken(), (QStringList{"groups", "contacts"})) << "no step after the cancel";

    // A cancel that comes when its request has already ended is not the next one's.
    worker->cancelCurrent();
    service.requestFollowUp(SyncRequestType::recurringPricesChange);
    clock.advance(AutoSyncService::kDebounceMs);
    waitDrained();
    EXPECT_EQ(recorder->taken(), (QStringList{"groups", "contacts", "groups", "contacts", "products", "products"}));
}

// A clash never holds the worker: the row is set aside (named in the run's
// refusals) and the run goes on through its later tables while the dialog
// is open on the UI thread; the choice made there brings a product sync that
// applies it. Without a window nothing is asked and the row waits.
TEST_F(SyncChainTest, AClashDialogNeverHoldsTheWorkerAndItsChoiceIsAppliedByTheNextRun)
{
    const QVariantMap clash{{QStringLiteral("localProduct"), QVariantMap{{QStringLiteral("id"), QStringLiteral("p1")},
                                                                        {QStringLiteral("name"), QStringLiteral("Tea")}}},
                            {QStringLiteral("remoteName"), QStringLiteral("Green Tea")},
                            {QStringLiteral("conflictType"), QStringLiteral("barcode")},
                            {QStringLiteral("message"), QStringLiteral("Barcode 42 clashes")}};
    QStringList answers;
    QMutex answersMutex;
    recorder->hook = [&](const QString& key, const SyncClashResolver& resolver) {
        if (key != QLatin1String("products") || !resolver) return;
        const auto answer = resolver(clash);
        QMutexLocker lock(&answersMutex);
        answers << (answer ? answer->value(QStringLiteral("choice")).toString() : QStringLiteral("none"));
    };
    const auto taken = [&] {
        QMutexLocker lock(&answersMutex);
        return answers;
    };
    bool window = true;
    std::vector<SyncClashDialogs::Done> open;
    service.setClashDialogs({[&window] { return window; },
                             [&open](const QString& kind, const QVariantMap& info, SyncClashDialogs::Done done) {
                                 EXPECT_EQ(QThread::currentThread(), qApp->thread());
                                 EXPECT_EQ(kind, QStringLiteral("product"));
                                 EXPECT_EQ(info.value(QStringLiteral("remoteName")), QStringLiteral("Green Tea"));
                                 open.push_back(std::move(done));  // left open: nobody answers yet
                             }});
    start({});
    (void)SyncRefusals::take();
    ASSERT_TRUE(service.triggerManualSync());
    waitDrained();
    ASSERT_FALSE(taken().isEmpty());
    EXPECT_EQ(taken().count(QStringLiteral("none")), taken().size());
    const QStringList ran = recorder->taken();
    EXPECT_GT(ran.size(), ran.lastIndexOf(QStringLiteral("products")) + 1) << "the tables after products ran";
    EXPECT_TRUE(ran.contains(QStringLiteral("invoices")));
    const std::vector<SyncRefusal> refused = SyncProgressService::instance().lastRefusals();
    ASSERT_EQ(refused.size(), 1u) << "the run's result names the product set aside";
    EXPECT_EQ(refused[0].entity, QStringLiteral("products"));
    EXPECT_EQ(refused[0].id, QStringLiteral("p1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.size() == 1; }, 10000));

    // Another run while the dialog is up: set aside again, not asked twice.
    service.requestFollowUp(SyncRequestType::productChange);
    clock.advance(AutoSyncService::kDebounceMs);
    waitDrained();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(taken().last(), QStringLiteral("none"));
    EXPECT_EQ(open.size(), 1u);

    // The user chooses: a product sync follows and applies the choice, once.
    const qsizetype before = taken().size();
    open[0](QVariantMap{{QStringLiteral("choice"), QStringLiteral("keep both")}});
    clock.advance(AutoSyncService::kDebounceMs);
    waitDrained();
    EXPECT_EQ(taken().mid(before), QStringList{"keep both"});

    window = false;
    service.requestFollowUp(SyncRequestType::productChange);
    clock.advance(AutoSyncService::kDebounceMs);
    waitDrained();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(taken().mid(before), (QStringList{"keep both", "none"}));
    EXPECT_EQ(open.size(), 1u) << "no window: nothing asked";
    (void)SyncRefusals::take();
}

TEST_F(SyncChainTest, QuittingWhileTheWorkerWaitsOnTheUiThreadStopsTheRunWithoutHanging)
{
    std::promise<void> entered;
    bool answered = false;
    recorder->hook = [&](const QString& key, const SyncClashResolver&) {
        if (key != QLatin1String("contacts")) return;
        entered.set_value();
        // As a clash dialog would: the UI thread is busy quitting and never answers.
        answered = UiCall::run<bool>(&context, [] { return true; });
    };
    start({});
    service.requestFollowUp(SyncRequestType::productChange);
    clock.advance(AutoSyncService::kDebounceMs);
    entered.get_future().wait();
    service.stopAllTimers();  // the shutdown path: returns once the worker stopped
    EXPECT_FALSE(answered);
    EXPECT_EQ(recorder->taken(), (QStringList{"groups", "contacts"})) << "no step after the quit";
    EXPECT_FALSE(SyncProgressService::instance().isSyncRunning());
}

// A run's closing report stays a moment and then goes, so the progress panel
// of the next run starts empty instead of at "done"; a report made meanwhile stays.
TEST_F(SyncChainTest, TheClosingReportOfARunGoesAfterTheDelayUnlessANewerCame)
{
    auto& reports = SyncProgressService::instance();
    constexpr int kDelay = 200;
    reports.setClearDelayForTesting(kDelay);
    const struct Restore {
        ~Restore() { SyncProgressService::instance().setClearDelayForTesting(2000); }
    } restore;
    start({});
    service.requestFollowUp(SyncRequestType::contactChange);
    clock.advance(AutoSyncService::kDebounceMs);
    waitDrained();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !progress.empty() && progress.back().complete; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&reports] { return !reports.lastProgress(); }, 10000));

    service.requestFollowUp(SyncRequestType::contactChange);
    clock.advance(AutoSyncService::kDebounceMs);
    waitDrained();
    reports.updateProgress({SyncOperation::pull, 1, 4, std::nullopt, QStringLiteral("Products: 1 of 4"), false});
    QObject wait;
    bool passed = false;
    QTimer::singleShot(kDelay * 3, &wait, [&passed] { passed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&passed] { return passed; }, 10000));
    ASSERT_TRUE(reports.lastProgress());
    EXPECT_EQ(reports.lastProgress()->message, QStringLiteral("Products: 1 of 4"));
}

}  // namespace
