// The settings row and the module switches between two device files and the
// account database of the test cluster, also with the device clock minutes
// off the server's.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/services/sync/schema_features_sync_service.h"
#include "app/services/sync/settings_sync_service.h"
#include "app/services/sync/sync_refusals.h"
#include "app/services/sync/sync_values.h"
#include "tests/services/sync/sync_test_env.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <pqxx/transaction>

namespace {

using namespace orvo;
using orvo::test::Device;
using orvo::test::SyncAccount;

// Puts rows into a device file or the account database, runs the settings or the switches service
// for that device, and reads both sides back as plain values. The business tables are emptied
// before each test, while devices are made new by the tests themselves and carry their rows, sent
// marks and cursors from one run to the next. Many tests therefore begin with a run that changes
// little: it decides whether the device still counts as one joining the business. The clock-skew
// fixture further down builds on this one and shifts only the device's clock.
class SettingsSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new SyncAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override
    {
        // A test that stops halfway would leave its constraint on the shared account and make
        // later tests fail; IF EXISTS covers the usual case where there is none.
        remote("ALTER TABLE public.schema_features DROP CONSTRAINT IF EXISTS refuse_for_test");
        remote("TRUNCATE public.settings, public.schema_features");
    }

    // Takes one statement a call, as PostgreSQL allows no more when parameters are bound; that is
    // why SetUp calls it twice. An empty optional goes as SQL NULL.
    static void remote(const std::string& sql, const std::vector<std::optional<std::string>>& params = {})
    {
        auto c = account_->connect();
        pqxx::work tx(*c);
        std::vector<const char*> p;
        // These pointers look into the strings of params, which must stay unchanged until the
        // statement has run.
        for (const auto& v : params) p.push_back(v ? v->c_str() : nullptr);
        tx.exec_params(sql, pqxx::prepare::make_dynamic_params(p));
        tx.commit();
    }
    // The query must give exactly one row, or exec1 throws; callers that may find none use an
    // aggregate. A NULL comes back as the text "null".
    static std::string remoteText(const std::string& sql)
    {
        auto c = account_->connect();
        pqxx::read_transaction tx(*c);
        const auto r = tx.exec1(sql);
        return r[0].is_null() ? std::string("null") : r[0].c_str();
    }
    static void syncSettings(const Device& device)
    {
        device.run([](AppDatabase& db) { SettingsSyncService(db).pullThenPush(); });
    }
    // How many committed batches of the run changed the switches here.
    static int syncSwitches(const Device& device, int* refreshed = nullptr)
    {
        int batches = 0;
        device.run([&](AppDatabase& db) {
            // Adds to the caller's counter and never resets it, so one counter passed to two runs
            // shows 2 when each run read the switches again once.
            SchemaFeaturesSyncService service(db, [refreshed] {
                if (refreshed) ++*refreshed;
            });
            // The direct connection counts while the run is going on; a queued one would deliver
            // after batches had been returned. With the service as context, the connection ends
            // with it.
            QObject::connect(&service, &BaseSyncService::tablesChanged, &service, [&batches](const QStringList& tables) {
                if (tables.contains(QStringLiteral("schema_features"))) ++batches;
            }, Qt::DirectConnection);
            service.pullThenPush();
        });
        return batches;
    }
    // No row and a NULL both come back as an empty value, so a test that must tell them apart
    // counts the rows as well.
    static sql::SqlValue local(const Device& device, const char* sql)
    {
        sql::SqlValue out;
        device.run([&](AppDatabase& db) { out = db.connection().queryValue(sql).value_or(sql::SqlValue()); });
        return out;
    }
    static void exec(const Device& device, const char* sql, const sql::Args& args = {})
    {
        device.run([&](AppDatabase& db) { db.connection().execute(sql, args); });
    }
    // A business row as another device left it.
    static void addRemoteSettings(const std::string& company, const std::string& paymentMethods)
    {
        // Gives no updated_at, so the stamp is the server's own. The rate has six decimals to show
        // any rounding on its way to the device.
        remote("INSERT INTO public.settings (id, company_name, main_currency, exchange_rate, payment_methods) "
               "VALUES (1, $1, 'LBP', 89500.123456, $2::jsonb)",
               {company, paymentMethods});
    }

    // The clock-skew suite inherits this pointer along with the set-up and tear-down. GoogleTest
    // ends one suite before it starts the next, so it holds one account at a time.
    static SyncAccount* account_;
};

SyncAccount* SettingsSyncTest::account_ = nullptr;

TEST_F(SettingsSyncTest, ANewDeviceAdoptsTheBusinessRowAndKeepsItsDefaultWarehouse)
{
    addRemoteSettings("Acme", R"(["Card", "Cash"])");
    // Taken as text before the run, so that even a change of a fraction of a second would show
    // when it is compared at the end.
    const std::string stamp = remoteText("SELECT updated_at::text FROM public.settings");
    const Device device = account_->newDevice();
    // Its own first row: only the default warehouse, as made at start-up.
    exec(device, "INSERT INTO warehouses (id, name, code) VALUES ('w-main', 'Main', 'MAIN')");
    // Stamped a minute ahead, so a plain "latest stamp wins" would keep this nearly empty row and
    // send it over the business's. The test passes only if a first row made on the device gives
    // way, whatever its stamp.
    exec(device, "INSERT INTO settings (id, default_warehouse_id, updated_at, is_pushed) VALUES (1, 'w-main', ?, 0)",
         {QDateTime::currentSecsSinceEpoch() + 60});
    syncSettings(device);
    EXPECT_EQ(local(device, "SELECT company_name FROM settings WHERE id = 1").text(), QStringLiteral("Acme"));
    EXPECT_EQ(local(device, "SELECT is_pushed FROM settings WHERE id = 1").integer(), 1);
    EXPECT_EQ(local(device, "SELECT exchange_rate FROM settings").real(), 89500.123456) << "six decimals kept";
    EXPECT_EQ(local(device, "SELECT default_warehouse_id FROM settings").text(), QStringLiteral("w-main"));
    EXPECT_EQ(local(device, "SELECT count(*) FROM settings").integer(), 1);
    EXPECT_EQ(remoteText("SELECT updated_at::text FROM public.settings"), stamp) << "nothing pushed";
}

TEST_F(SettingsSyncTest, PaymentMethodsThatSayNothingBecomeCash)
{
    struct Case {
        const char* remote;
        const char* local;
    };
    // All three are valid jsonb, so the server stores them and the device has to cope: an empty
    // list and a bare string both end as Cash, while a list with a number in it keeps its entries,
    // the 5 turned into "5".
    const Case cases[] = {
        {"[]", R"(["Cash"])"}, {R"("not json")", R"(["Cash"])"}, {R"(["Card", 5])", R"(["Card","5"])"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        // Each case puts in row 1 again, so the former one has to go first. The new device keeps
        // an earlier case's row or cursor from deciding the result.
        remote("TRUNCATE public.settings");
        addRemoteSettings("Acme", c.remote);
        const Device device = account_->newDevice();
        syncSettings(device);
        EXPECT_EQ(local(device, "SELECT payment_methods FROM settings").text(), QString::fromLatin1(c.local));
    }
}

TEST_F(SettingsSyncTest, ALogoGoesUpAsBase64AndComesBackEqual)
{
    QByteArray logo(2048, '\0');
    // 37 is odd, so each stretch of 256 bytes holds every byte value once: 0, 37, 74 and so on,
    // with 7 giving 259 - 256 = 3. Zero bytes and bytes that are not text are thus among them, and
    // a logo handled as a string would not come back equal.
    for (int i = 0; i < logo.size(); ++i) logo[i] = char((i * 37) % 256);
    const Device a = account_->newDevice();
    exec(a, "INSERT INTO settings (id, company_name, logo, payment_methods, updated_at, is_pushed) "
            "VALUES (1, 'Logo Co', ?, '[\"Cash\"]', ?, 0)",
         {logo, QDateTime::currentSecsSinceEpoch()});
    syncSettings(a);
    // 2048 bytes are 682 groups of three and two bytes over, so 683 groups of four characters:
    // 2732, padding included. Line breaks in the encoded text would make it longer.
    EXPECT_EQ(remoteText("SELECT length(logo_b64)::text FROM public.settings"), "2732");
    EXPECT_EQ(local(a, "SELECT is_pushed FROM settings").integer(), 1);
    const Device b = account_->newDevice();
    syncSettings(b);
    EXPECT_EQ(local(b, "SELECT logo FROM settings").bytes(), logo);
    EXPECT_EQ(local(b, "SELECT company_name FROM settings").text(), QStringLiteral("Logo Co"));
}

TEST_F(SettingsSyncTest, AnEditMadeAfterAPushSurvivesTheNextPullAndReachesTheOtherDevice)
{
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    exec(a, "INSERT INTO settings (id, company_name, payment_methods, updated_at, is_pushed) "
            "VALUES (1, 'First', '[\"Cash\"]', ?, 0)",
         {QDateTime::currentSecsSinceEpoch()});
    syncSettings(a);
    syncSettings(b);
    EXPECT_EQ(local(b, "SELECT company_name FROM settings").text(), QStringLiteral("First"));

    // The stamp counts whole seconds, so this edit can bear the same one as the first save. The
    // unsent mark is what sets it apart from the row that already went up.
    exec(a, "UPDATE settings SET company_name = 'Second', updated_at = ?, is_pushed = 0",
         {QDateTime::currentSecsSinceEpoch()});
    syncSettings(a);  // its pull brings back its own first push
    EXPECT_EQ(local(a, "SELECT company_name FROM settings").text(), QStringLiteral("Second"));
    EXPECT_EQ(remoteText("SELECT company_name FROM public.settings"), "Second");
    // Both marks are columns of the one sync_states row for this entity, so a push that wrote the
    // row anew would wipe the pull's mark. A missing row would read as null too and fail here.
    EXPECT_FALSE(local(a, "SELECT last_pulled_at FROM sync_states WHERE entity = 'settings'").isNull())
        << "the push kept the pull watermark";
    EXPECT_FALSE(local(a, "SELECT last_pushed_at FROM sync_states WHERE entity = 'settings'").isNull());
    syncSettings(b);
    EXPECT_EQ(local(b, "SELECT company_name FROM settings").text(), QStringLiteral("Second"));
}

TEST_F(SettingsSyncTest, DuplicateSwitchesLeaveOneAndEveryPullReadsTheSwitchesAgain)
{
    for (int i = 0; i < 12; ++i)
        remote("INSERT INTO public.schema_features (feature_name, is_enabled) VALUES ($1, true)",
               {"module_" + std::to_string(i)});
    const Device device = account_->newDevice();
    // Three rows of one module, all marked sent and with the oldest possible stamp, so nothing
    // here is waiting to go up and the server's row decides the value.
    for (int i = 0; i < 3; ++i)
        exec(device, "INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) "
                     "VALUES ('module_3', 1, 0, 1)");
    const qint64 first = local(device, "SELECT min(id) FROM schema_features").integer();
    int refreshed = 0;
    // At least one, as the number of batches a pull is split into is no concern of this test; the
    // switches are still read again just once for the run.
    EXPECT_GE(syncSwitches(device, &refreshed), 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(local(device, "SELECT count(*) FROM schema_features WHERE feature_name = 'module_3'").integer(), 1);
    EXPECT_EQ(local(device, "SELECT id FROM schema_features WHERE feature_name = 'module_3'").integer(), first);
    // The module left from the three repeated rows plus the eleven that were new here. Had the
    // repeats stayed, the count could reach 14.
    EXPECT_EQ(local(device, "SELECT count(*) FROM schema_features WHERE is_enabled = 1 AND is_pushed = 1").integer(),
              12);
    EXPECT_EQ(syncSwitches(device, &refreshed), 0) << "nothing changed since";
    EXPECT_EQ(refreshed, 2) << "an empty pull re-reads the switches too";
}

// Repeated rows of one module (older files): the one the screens read, the
// latest, is what stays and goes up, in the lowest row.
TEST_F(SettingsSyncTest, DuplicateSwitchesKeepWhatTheLatestSaid)
{
    const Device device = account_->newDevice();
    syncSwitches(device);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The stamps are bound in the order 30, 10 and 20 seconds ago, so the latest word is the
    // middle row: on and unsent. Neither the first nor the last row inserted says so, and a rule
    // that went by position would end with the module off.
    exec(device, "INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) VALUES "
                 "('nursery', 0, ?, 1), ('nursery', 1, ?, 0), ('nursery', 0, ?, 1)",
         {now - 30, now - 10, now - 20});
    const qint64 first = local(device, "SELECT min(id) FROM schema_features").integer();
    syncSwitches(device);
    // One row is expected: the lowest id, the value of the middle row, and marked sent once the
    // push is through, as in "1/1/1" when the first id is 1.
    EXPECT_EQ(local(device, "SELECT group_concat(id || '/' || is_enabled || '/' || is_pushed) FROM schema_features "
                            "WHERE feature_name = 'nursery'")
                  .text(),
              QStringLiteral("%1/1/1").arg(first));
    EXPECT_EQ(remoteText("SELECT is_enabled::text FROM public.schema_features WHERE feature_name = 'nursery'"), "true");
}

TEST_F(SettingsSyncTest, ASwitchOffReachesTheOtherDeviceButANewDevicesDefaultsDoNot)
{
    remote("INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES "
           "('warehouse', true, now()), ('nursery', true, now()), ('pos', true, now())");
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    syncSwitches(a);
    syncSwitches(b);

    // A new device whose modules are all off, stamped later than the business's switches.
    const Device fresh = account_->newDevice();
    // Unsent and stamped a minute ahead, these rows would win on their stamps and turn off three
    // modules for the whole business. On a device's first run the business's switches come first.
    for (const char* feature : {"warehouse", "nursery", "pos"})
        exec(fresh, "INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) VALUES (?, 0, ?, 0)",
             {feature, QDateTime::currentSecsSinceEpoch() + 60});
    syncSwitches(fresh);
    EXPECT_EQ(remoteText("SELECT count(*)::text FROM public.schema_features WHERE is_enabled"), "3");
    EXPECT_EQ(local(fresh, "SELECT count(*) FROM schema_features WHERE is_enabled = 1").integer(), 3);

    exec(a, "UPDATE schema_features SET is_enabled = 0, enabled_at = NULL, updated_at = ?, is_pushed = 0 "
            "WHERE feature_name = 'nursery'",
         {QDateTime::currentSecsSinceEpoch()});
    syncSwitches(a);
    EXPECT_EQ(remoteText("SELECT is_enabled::text FROM public.schema_features WHERE feature_name = 'nursery'"),
              "false");
    syncSwitches(b);
    // The second device learns of the change from its pull alone, and a module nobody touched must
    // stay as it was.
    EXPECT_EQ(local(b, "SELECT is_enabled FROM schema_features WHERE feature_name = 'nursery'").integer(), 0);
    EXPECT_EQ(local(b, "SELECT is_enabled FROM schema_features WHERE feature_name = 'warehouse'").integer(), 1);
}

// A module turned off here that the business never had a switch of makes no
// row there, yet is no longer unsent; the point of sale always has one. A
// device joining the business takes its switch of a module it has off here.
TEST_F(SettingsSyncTest, ASwitchOffHereMakesNoRowTheBusinessNeverHadExceptThePointOfSale)
{
    remote("INSERT INTO public.schema_features (feature_name, is_enabled) VALUES ('warehouse', true)");
    struct Case {
        const char* feature;
        const char* server;  // its row there after the run
    };
    const Case cases[] = {{"restaurant", "none"}, {"pos", "false"}, {"warehouse", "true"}};
    const Device a = account_->newDevice();
    for (const Case& c : cases)
        exec(a, "INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) VALUES (?, 0, ?, 0)",
             {QString::fromLatin1(c.feature), QDateTime::currentSecsSinceEpoch()});
    syncSwitches(a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        // The aggregate gives one row even when the module has none there, which remoteText needs;
        // min is then NULL and reads as 'none'.
        EXPECT_EQ(remoteText("SELECT coalesce(min(is_enabled::text), 'none') FROM public.schema_features WHERE "
                             "feature_name = '" + std::string(c.feature) + "'"),
                  c.server);
    }
    // Counts the restaurant row too: it made no row on the server, yet must not be tried again on
    // each run.
    EXPECT_EQ(local(a, "SELECT count(*) FROM schema_features WHERE is_pushed = 0").integer(), 0);
    EXPECT_EQ(local(a, "SELECT is_enabled FROM schema_features WHERE feature_name = 'warehouse'").integer(), 1);
    // Switched off again later, with the business's row there now: it goes.
    exec(a, "UPDATE schema_features SET is_enabled = 0, updated_at = ?, is_pushed = 0 WHERE feature_name = 'warehouse'",
         {QDateTime::currentSecsSinceEpoch() + 5});
    syncSwitches(a);
    EXPECT_EQ(remoteText("SELECT is_enabled::text FROM public.schema_features WHERE feature_name = 'warehouse'"), "false");
}

// A switch the server refuses stays unsent and is named in the run's
// refusals (the push used to log it and go on as if sent); the others go up,
// and so does it once the server takes it.
TEST_F(SettingsSyncTest, ASwitchTheServerRefusesStaysUnsentAndIsNamed)
{
    const Device a = account_->newDevice();
    syncSwitches(a);
    for (const char* feature : {"warehouse", "nursery"})
        exec(a, "INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) VALUES (?, 1, ?, 0)",
             {feature, QDateTime::currentSecsSinceEpoch()});
    // Added while the table is still empty there, as PostgreSQL checks existing rows too. It
    // refuses one module and lets the other through, so a single run shows both outcomes.
    remote("ALTER TABLE public.schema_features ADD CONSTRAINT refuse_for_test CHECK (feature_name <> 'nursery')");
    (void)SyncRefusals::take();
    syncSwitches(a);
    // The list is static and not tied to one service, so it was emptied before the run; what is
    // taken here comes from this run alone.
    const std::vector<SyncRefusal> refused = SyncRefusals::take();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].entity, QStringLiteral("schema_features"));
    // A refusal carries the id of the row on the device, as text, and not one from the server.
    EXPECT_EQ(refused[0].id.toLongLong(), local(a, "SELECT id FROM schema_features WHERE feature_name = 'nursery'").integer());
    EXPECT_TRUE(refused[0].reason.contains(QStringLiteral("refuse_for_test"))) << refused[0].reason.toStdString();
    EXPECT_EQ(local(a, "SELECT is_pushed FROM schema_features WHERE feature_name = 'nursery'").integer(), 0);
    EXPECT_EQ(remoteText("SELECT string_agg(feature_name, ',') FROM public.schema_features"), "warehouse");

    remote("ALTER TABLE public.schema_features DROP CONSTRAINT refuse_for_test");
    // Nothing was edited in between: the unsent mark that the refusal left in place is enough to
    // send the switch again.
    syncSwitches(a);
    EXPECT_TRUE(SyncRefusals::take().empty());
    EXPECT_EQ(local(a, "SELECT is_pushed FROM schema_features WHERE feature_name = 'nursery'").integer(), 1);
    EXPECT_EQ(remoteText("SELECT is_enabled::text FROM public.schema_features WHERE feature_name = 'nursery'"), "true");
}

// A switch one device makes is what every device holds after it, however many
// runs follow on either side: no later run of the other device turns it back.
TEST_F(SettingsSyncTest, ASwitchMadeOnOneDeviceHoldsOnEveryDeviceThroughLaterRuns)
{
    struct Case {
        const char* name;
        const char* feature;
        const char* business;  // the account's row before: "true", "false" or none
        bool value;            // what device A switches it to
    };
    const Case cases[] = {
        {"on to off", "hr", "true", false},
        {"off to on", "hr", "false", true},
        {"never there, on", "kitchen_display", nullptr, true},
        {"point of sale off", "pos", "true", false},
        {"point of sale back on", "pos", "false", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remote("TRUNCATE public.schema_features");
        if (c.business)
            remote("INSERT INTO public.schema_features (feature_name, is_enabled) VALUES ($1, $2::boolean)",
                   {c.feature, c.business});
        const Device a = account_->newDevice();
        const Device b = account_->newDevice();
        syncSwitches(a);
        syncSwitches(b);
        // As the module writes its row.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const sql::SqlValue enabledAt = c.value ? sql::SqlValue(now) : sql::SqlValue();
        // The number of rows changed tells whether the device has the module at all. It is 0 for
        // the module the business never had, which then gets a new row below; a row that came with
        // the first run is updated in place.
        const int updated = [&] {
            int n = 0;
            a.run([&](AppDatabase& db) {
                n = db.connection().execute("UPDATE schema_features SET is_enabled = ?, enabled_at = ?, updated_at = ?, "
                                            "is_pushed = 0 WHERE feature_name = ?",
                                            {c.value, enabledAt, now, QString::fromLatin1(c.feature)});
            });
            return n;
        }();
        if (updated == 0)
            exec(a, "INSERT INTO schema_features (feature_name, is_enabled, enabled_at, updated_at, is_pushed) "
                    "VALUES (?, ?, ?, ?, 0)",
                 {QString::fromLatin1(c.feature), c.value, enabledAt, now});
        const qint64 want = c.value ? 1 : 0;
        const std::string sql =
            "SELECT is_enabled FROM schema_features WHERE feature_name = '" + std::string(c.feature) + "'";
        // In the first round the second device runs after the first has pushed, so it must already
        // agree. The later rounds would catch a device that sends its old value back or leaves a
        // pulled switch marked unsent.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            syncSwitches(a);
            syncSwitches(b);
            EXPECT_EQ(remoteText("SELECT is_enabled::text FROM public.schema_features WHERE feature_name = '" +
                                 std::string(c.feature) + "'"),
                      c.value ? "true" : "false");
            EXPECT_EQ(local(a, sql.c_str()).integer(), want);
            EXPECT_EQ(local(b, sql.c_str()).integer(), want);
            EXPECT_EQ(local(b, "SELECT count(*) FROM schema_features WHERE is_pushed = 0").integer(), 0);
        }
    }
}

// A switch that fails to apply here keeps the cursor before it: once it can apply, the next pull brings it.
TEST_F(SettingsSyncTest, ASwitchThatFailedToApplyArrivesWithALaterPull)
{
    const Device a = account_->newDevice();
    syncSwitches(a);
    remote("INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES "
           "('warehouse', true, now()), ('nursery', true, now())");
    // Fires on inserts only, so the device must not hold the module yet; the run on the empty
    // business before it makes sure of that. The abort stops one row, and the other switch from
    // the same pull must still be stored.
    exec(a, "CREATE TRIGGER refuse_switch BEFORE INSERT ON schema_features WHEN NEW.feature_name = 'nursery' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    syncSwitches(a);
    EXPECT_EQ(local(a, "SELECT count(*) FROM schema_features WHERE feature_name = 'warehouse'").integer(), 1);
    EXPECT_EQ(local(a, "SELECT count(*) FROM schema_features WHERE feature_name = 'nursery'").integer(), 0);
    exec(a, "DROP TRIGGER refuse_switch");
    // The server's row has not changed since the failed run, so a cursor that had moved past it
    // would never fetch it again.
    syncSwitches(a);
    EXPECT_EQ(local(a, "SELECT is_enabled FROM schema_features WHERE feature_name = 'nursery'").integer(), 1);
}

}  // namespace

namespace {

// The device clock minutes off the server's (device minus server, seconds).
class SwitchClockSkewTest : public SettingsSyncTest, public ::testing::WithParamInterface<qint64> {
protected:
    void SetUp() override
    {
        SettingsSyncTest::SetUp();
        const qint64 skew = GetParam();
        // Only the code that asks sync_values for the time sees the shift, 300 seconds being
        // 300000 ms; the server keeps its own clock. The skew is captured by value because the
        // function is called long after SetUp has returned.
        sync_values::setDeviceClockForTesting([skew] { return QDateTime::currentMSecsSinceEpoch() + skew * 1000; });
    }
    // The replaced clock belongs to the process and not to the fixture, so leaving it in place
    // would shift the stamps of tests that run later.
    void TearDown() override { sync_values::setDeviceClockForTesting({}); }
    static qint64 deviceSecs() { return sync_values::deviceNowMs() / 1000; }
    // A switch made on this device, stamped by its own clock, not yet sent.
    static void switchHere(const Device& d, bool on, qint64 stamp)
    {
        // The old row is dropped first, so there is one row for the module and it is unsent
        // whatever runs came before. The caller picks the stamp to place the switch before or
        // after a change on the server.
        exec(d, "DELETE FROM schema_features WHERE feature_name = 'nursery'");
        exec(d, "INSERT INTO schema_features (feature_name, is_enabled, updated_at, is_pushed) VALUES ('nursery', ?, ?, 0)",
             {on, stamp});
    }
    // The business switches it on another device: the server stamps it on its own clock.
    static void switchThere(bool on)
    {
        // Changes nothing when the module has no row there, which is why the tests first assert
        // that the device's own switch arrived.
        remote(std::string("UPDATE public.schema_features SET is_enabled = ") + (on ? "true" : "false") +
               " WHERE feature_name = 'nursery'");
    }
    static qint64 here(const Device& d)
    {
        return local(d, "SELECT is_enabled FROM schema_features WHERE feature_name = 'nursery'").integer();
    }
    static std::string there()
    {
        return remoteText("SELECT is_enabled::text FROM public.schema_features WHERE feature_name = 'nursery'");
    }
};

TEST_P(SwitchClockSkewTest, TheBusinesssLaterSwitchReachesADeviceThatSentItsOwn)
{
    const Device a = account_->newDevice();
    switchHere(a, true, deviceSecs());
    syncSwitches(a);
    ASSERT_EQ(there(), "true");
    // With the device 300 seconds ahead, its own switch is stamped T + 300 and this later one
    // about T. Comparing the bare stamps would take the device's for the newer and the change
    // would never show there.
    switchThere(false);
    syncSwitches(a);
    EXPECT_EQ(here(a), 0);
    EXPECT_EQ(there(), "false");
}

TEST_P(SwitchClockSkewTest, AnUnsentSwitchIsWeighedOnTheServersClock)
{
    const Device a = account_->newDevice();
    switchHere(a, true, deviceSecs());
    syncSwitches(a);
    ASSERT_EQ(there(), "true");

    // Switched off here a minute before the business switched it back on: the business wins.
    switchThere(false);
    syncSwitches(a);
    // In server time this is a minute before the business's change at T. With the clock 300
    // seconds ahead the bare stamp reads T + 240 and would win, so this half fails unless the skew
    // is taken off.
    switchHere(a, false, deviceSecs() - 60);
    switchThere(true);
    syncSwitches(a);
    EXPECT_EQ(here(a), 1);
    EXPECT_EQ(there(), "true");

    // Switched off here a second after the business's change: this device wins
    // and sends it (within one second the row the server holds stays).
    switchHere(a, false, deviceSecs() + 1);
    syncSwitches(a);
    EXPECT_EQ(here(a), 0);
    EXPECT_EQ(there(), "false");
}

INSTANTIATE_TEST_SUITE_P(Skews, SwitchClockSkewTest, ::testing::Values(qint64(300), qint64(-120)),
                         [](const ::testing::TestParamInfo<qint64>& info) {
                             // The sign alone picks the name, and GoogleTest wants each name once;
                             // a third skew needs a name of its own here.
                             return info.param > 0 ? std::string("FiveMinutesAhead") : std::string("TwoMinutesBehind");
                         });

}  // namespace
