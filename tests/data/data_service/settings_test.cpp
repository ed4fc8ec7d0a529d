// Settings: one set of defaults for both readers, saves that keep one row,
// partial writes that keep what they leave out, payment methods read the same
// by both readers, sync watermarks.
#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/settings_queries.h"
#include "app/data/repositories/local_settings_repository.h"
#include "app/domain/load_settings.h"
#include "app/domain/save_settings.h"
#include "app/data/tables/settings_tables.h"

using namespace orvo;
using orvo::test::DataServiceFixture;

namespace {

// Checks that the two ways of reading the settings, the data service's map with its payment method
// list and the repository's typed AppSettings, agree on what is stored. Both work on a single row
// with id 1, which full saves through the repository and partial writes through SettingsQueries
// also share. Tests write by one route and read by another, or check the row with raw SQL, so a
// default or a column handled differently on one side shows up. The last test covers the separate
// sync state rows, kept per entity.
class SettingsTest : public DataServiceFixture {
protected:
    // Each call makes a new repository, so a load after a save cannot be answered from what the
    // earlier object held. The callback captures this, so a repository must not outlive the test.
    std::shared_ptr<LocalSettingsRepository> repository()
    {
        return std::make_shared<LocalSettingsRepository>([this]() -> AppDatabase& { return *db; });
    }
    void storePaymentMethods(const sql::SqlValue& value)
    {
        // The old row goes first because the insert always uses id 1. Columns other than
        // payment_methods get their database defaults.
        db->connection().exec("DELETE FROM settings");
        db->connection().execute("INSERT INTO settings (id, payment_methods) VALUES (1, ?)", {value});
    }
};

}  // namespace

TEST_F(SettingsTest, BothReadersAnswerTheSameDefaultsWithoutARow)
{
    // Runs once without a row and once with a nearly empty one; the text passed in tells the two
    // apart when a check fails.
    const auto checkDefaults = [&](const char* when) {
        const auto loaded = LoadSettings(repository()).call();
        // The assert leaves only this lambda, not the test, but it does stop value() from being
        // read on a failed load.
        ASSERT_TRUE(loaded.isOk()) << when;
        const auto map = ds().settings().loadSettings();
        EXPECT_TRUE(loaded.value().requirePosSessionBeforeSelling) << when;
        EXPECT_TRUE(map.value(QStringLiteral("requirePosSessionBeforeSelling")).toBool()) << when;
        EXPECT_EQ(map.value(QStringLiteral("companyName")).toString(), loaded.value().companyName) << when;
        EXPECT_EQ(loaded.value().paymentMethods, QStringList{QStringLiteral("Cash")}) << when;
        // The map reports null when nothing is stored, while the typed settings and
        // loadPaymentMethods() fill in Cash. A caller of the map has to handle the null itself.
        EXPECT_TRUE(map.value(QStringLiteral("paymentMethods")).isNull()) << when;
        EXPECT_EQ(ds().settings().loadPaymentMethods(), QStringList{QStringLiteral("Cash")}) << when;
    };
    checkDefaults("no row");
    // The first row may be the one naming the default warehouse: it reads the same.
    db->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('w1', 'Main', 'M')");
    SettingsQueries(*db).setDefaultWarehouseId(QStringLiteral("w1"));
    // Proves that the call created the row; otherwise the second round would just repeat the
    // first.
    ASSERT_EQ(scalar("SELECT COUNT(*) FROM settings"), 1);
    checkDefaults("a row holding only the default warehouse");
}

TEST_F(SettingsTest, PaymentMethodTexts)
{
    const QStringList cash{QStringLiteral("Cash")};
    // Only a JSON list with entries is used, in its stored order. An empty list, broken JSON, NULL
    // or a bare word such as Card all fall back to Cash, so the shop is never left without a
    // payment method.
    const struct {
        sql::SqlValue stored;
        QStringList expected;
    } cases[] = {
        {sql::SqlValue("[]"), cash},
        {sql::SqlValue(""), cash},
        {sql::SqlValue("{oops"), cash},
        {sql::SqlValue(), cash},
        {sql::SqlValue("Card"), cash},
        {sql::SqlValue(R"(["Cash","Card"])"), {QStringLiteral("Cash"), QStringLiteral("Card")}},
    };
    for (const auto& c : cases) {
        storePaymentMethods(c.stored);
        // Both readers are checked against the same expectation, so neither can treat a damaged
        // text differently from the other.
        EXPECT_EQ(ds().settings().loadPaymentMethods(), c.expected) << c.stored.toDebugString().toStdString();
        EXPECT_EQ(repository()->load().value().paymentMethods, c.expected) << c.stored.toDebugString().toStdString();
    }
}

TEST_F(SettingsTest, SavingTwiceLeavesOneUnpushedRow)
{
    AppSettings settings;
    settings.companyName = QStringLiteral("Cedar Shop");
    settings.mainCurrency = QStringLiteral("LBP");
    settings.exchangeRate = 89500;
    settings.paymentMethods = {QStringLiteral("Cash"), QStringLiteral("Card")};
    // The length is given so that the logo is taken as 4 raw bytes, not as text.
    settings.logo = QByteArray("\x89PNG", 4);
    ASSERT_TRUE(SaveSettings(repository()).call(settings).isOk());
    // Puts the row in the state after a push and a soft delete, both of which the next save has to
    // undo.
    db->connection().exec("UPDATE settings SET is_pushed = 1, deleted_at = 5");
    settings.showCustomerPhoneOnReceipt = false;
    ASSERT_TRUE(SaveSettings(repository()).call(settings).isOk());

    // The second save reuses row 1, brings it back to life and marks it as unpushed. A second row
    // would leave it open which one the readers use.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings"), 1);
    EXPECT_EQ(scalar("SELECT id FROM settings"), 1);
    EXPECT_EQ(scalar("SELECT is_pushed FROM settings"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE deleted_at IS NULL"), 1);
    // Compares the whole value, so a field that is saved but not read back, the logo included,
    // fails here.
    EXPECT_EQ(repository()->load().value(), settings);
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("settings")));
}

TEST_F(SettingsTest, APartialWriteKeepsTheColumnsItLeavesOut)
{
    db->connection().exec("INSERT INTO warehouses (id, name, code) VALUES ('w1', 'Main', 'M')");
    AppSettings settings;
    settings.companyName = QStringLiteral("Cedar Shop");
    // This and the values around it differ from the defaults, so a partial write that reset them
    // would be noticed.
    settings.defaultWarehouseId = QStringLiteral("w1");
    settings.requirePosSessionBeforeSelling = false;
    settings.paymentMethods = {QStringLiteral("Cash"), QStringLiteral("Card")};
    ASSERT_TRUE(SaveSettings(repository()).call(settings).isOk());

    // As the settings pull writes: the business's columns, not this device's warehouse.
    db::SettingsCompanion pulled;
    // The id aims the write at the existing row. Fields that are not assigned here are left out of
    // the write, not set to NULL.
    pulled.id = 1;
    pulled.mainCurrency = QStringLiteral("LBP");
    pulled.exchangeRate = 89500.0;
    pulled.isPushed = true;
    SettingsQueries(*db).upsertSettings(pulled);

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings"), 1);
    const AppSettings stored = repository()->load().value();
    EXPECT_EQ(stored.mainCurrency, QStringLiteral("LBP"));
    EXPECT_EQ(stored.defaultWarehouseId, std::optional<QString>(QStringLiteral("w1")));
    EXPECT_EQ(stored.companyName, QStringLiteral("Cedar Shop"));
    EXPECT_FALSE(stored.requirePosSessionBeforeSelling);
    EXPECT_EQ(stored.paymentMethods, settings.paymentMethods);
    // The partial write stores the flag it was given, where a full save resets it to 0. Otherwise
    // settings just pulled would be queued to be pushed back.
    EXPECT_EQ(scalar("SELECT is_pushed FROM settings"), 1);
}

TEST_F(SettingsTest, ASaveWithoutSyncEngineStillSucceeds)
{
    // Empties the service locator, so the save finds nobody to tell about the change and still has
    // to report success.
    sl().resetForTesting();
    EXPECT_TRUE(repository()->save(AppSettings{}).isOk());
}

TEST_F(SettingsTest, SyncWatermarks)
{
    SettingsQueries queries(*db);
    // An entity that was never synced gives an empty result, not an error.
    EXPECT_FALSE(queries.getSyncState(QStringLiteral("products")));
    db::SyncStatesCompanion state;
    state.entity = QStringLiteral("products");
    // Assigned as an empty optional, so the row is created without a time and reads back as not
    // yet pulled.
    state.lastPulledAt = std::optional<QString>();
    state.lastPushedAt = std::optional<QString>();
    queries.upsertSyncState(state);
    const auto row = queries.getSyncState(QStringLiteral("products"));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->lastPulledAt);
    state.lastPulledAt = std::optional<QString>(QStringLiteral("2024-01-01T00:00:00.000Z"));
    // The same entity is written again, so its row is updated, and the time must come back as the
    // same text.
    queries.upsertSyncState(state);
    EXPECT_EQ(queries.getSyncState(QStringLiteral("products"))->lastPulledAt,
              QStringLiteral("2024-01-01T00:00:00.000Z"));
}
