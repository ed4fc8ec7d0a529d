// The settings row, the feature switches and the sync watermarks: defaults
// of an empty insert, nullable columns with defaults, keys and replace writes.
#include "tests/data/tables/local_business_file.h"

#include "base/sqlite/sql_error.h"
#include "app/data/tables/settings_tables.h"
#include "app/data/tables/stock_tables.h"

#include <gtest/gtest.h>

using namespace orvo;
using orvo::test::LocalBusinessFile;
using orvo::test::nowSeconds;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own file and without
// rows left by another test.
class SettingsTables : public ::testing::Test {
protected:
    LocalBusinessFile file;
    db::SettingsTable& settings() { return file.db().settings(); }
};

TEST_F(SettingsTables, EmptyInsertTakesEveryDefault)
{
    // No settings column is required, so an insert that sets nothing has to pass the check and
    // leave every value to the defaults.
    EXPECT_TRUE(settings().validateIntegrity(db::SettingsCompanion{}, true).isEmpty());
    const qint64 before = nowSeconds();
    const qint64 id = settings().insert(db::SettingsCompanion{});
    const qint64 after = nowSeconds();
    const auto row = settings().findByKey(id);
    ASSERT_TRUE(row.has_value());
    // The update stamp cannot be predicted, so it only has to lie between the two clock readings
    // around the insert.
    EXPECT_GE(row->updatedAt.toSecsSinceEpoch(), before);
    EXPECT_LE(row->updatedAt.toSecsSinceEpoch(), after);

    // The row is compared as a whole. Fields not set below keep what a new Setting holds, and the
    // stored row must agree in those as well.
    db::Setting expected;
    expected.id = 1;
    expected.mainCurrency = "USD";
    expected.exchangeRate = 1.0;
    expected.taxPercentage = 10.0;
    expected.showTaxes = true;
    expected.taxIncluded = false;
    expected.showPriceInLabels = true;
    expected.showQrCodeInLabels = true;
    expected.labelRatio = "52:26";
    expected.usdDecimalPlaces = 2;
    // Each currency has its own precision: dollars go by two decimals in steps of 0.01, LBP by
    // none in steps of 1000.
    expected.usdRoundingIncrement = 0.01;
    expected.lbpDecimalPlaces = 0;
    expected.lbpRoundingIncrement = 1000.0;
    expected.roundIntermediateValues = true;
    expected.showCustomerPhoneOnReceipt = true;
    expected.showProductItemCountOnReceipt = true;
    expected.productTileStyle = "classic";
    expected.showPriceInGrid = true;
    expected.showStockInGrid = true;
    expected.slimCartStyle = false;
    // Copied from the stored row, since its range was checked above; otherwise the comparison
    // would depend on the clock.
    expected.updatedAt = row->updatedAt;
    EXPECT_EQ(*row, expected) << qPrintable(row->toString());

    // The rounding steps are REAL columns, not integers that happen to fit.
    EXPECT_EQ(file.connection().queryValue("SELECT typeof(lbp_rounding_increment) FROM settings")->text(),
              QStringLiteral("real"));
}

TEST_F(SettingsTables, NullableDefaultsApplyOnlyWhenTheColumnIsLeftOut)
{
    // A row object leaves its null fields out, so their defaults apply.
    db::Setting row;
    // The row is stored under a key chosen here, so that it can be found again as 1 and kept apart
    // from the second row.
    row.id = 1;
    row.mainCurrency = "LBP";
    settings().insert(row);
    auto stored = settings().findByKey(1);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->labelRatio, QStringLiteral("52:26"));
    EXPECT_EQ(stored->usdDecimalPlaces, 2);

    // A present null in the companion stores NULL, and NULL reads back as null, not the default.
    db::SettingsCompanion explicitNulls;
    explicitNulls.id = 2;
    // Assigning nullopt makes the field present with a null in it. A field that is never assigned
    // stays absent, and only then does the column default apply.
    explicitNulls.labelRatio = std::nullopt;
    explicitNulls.usdDecimalPlaces = std::nullopt;
    explicitNulls.slimCartStyle = std::nullopt;
    settings().insert(explicitNulls);
    stored = settings().findByKey(2);
    ASSERT_TRUE(stored.has_value());
    // These columns default to "52:26", 2 and false, so reading any of those here would mean that
    // the null was lost on the way.
    EXPECT_FALSE(stored->labelRatio.has_value());
    EXPECT_FALSE(stored->usdDecimalPlaces.has_value());
    EXPECT_FALSE(stored->slimCartStyle.has_value());
}

// The first write sets the name and the logo, the second only the currency and the pushed flag. An
// upsert that rewrote the whole row would lose the first two.
TEST_F(SettingsTables, UpsertOnIdKeepsTheColumnsItLeavesOut)
{
    db::SettingsCompanion first;
    first.id = 1;
    first.companyName = std::optional<QString>("Corner Shop");
    first.logo = std::optional<QByteArray>(QByteArray("\x89PNG", 4));
    settings().upsert(first);

    db::SettingsCompanion second;
    second.id = 1;
    second.mainCurrency = QStringLiteral("EUR");
    second.isPushed = false;
    settings().upsert(second);

    const auto rows = settings().select();
    // One row shows that the second write updated the first instead of adding to it, and it makes
    // the indexing below valid.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].companyName, QStringLiteral("Corner Shop"));
    EXPECT_EQ(rows[0].logo, QByteArray("\x89PNG", 4));
    EXPECT_EQ(rows[0].mainCurrency, QStringLiteral("EUR"));
}

TEST_F(SettingsTables, BooleanColumnsRefuseValuesOtherThanZeroAndOne)
{
    // An update on an empty table touches no row, so without this insert the checks would not run
    // and nothing would throw.
    settings().insert(db::SettingsCompanion{});
    EXPECT_THROW(file.connection().execute("UPDATE settings SET show_taxes = 2"), sql::SqlError);
    EXPECT_THROW(file.connection().execute("UPDATE settings SET slim_cart_style = -1"), sql::SqlError);
    // This column is nullable although it has a default, so NULL is a third value that it accepts.
    EXPECT_NO_THROW(file.connection().execute("UPDATE settings SET slim_cart_style = NULL"));
}

TEST_F(SettingsTables, DefaultWarehouseMustNameAWarehouse)
{
    db::SettingsCompanion onlyWarehouse;
    onlyWarehouse.defaultWarehouseId = std::optional<QString>("no-such-warehouse");
    // The column is optional, but a value in it has to be the key of an existing warehouse.
    EXPECT_THROW(settings().insert(onlyWarehouse), sql::SqlError);
    EXPECT_EQ(file.count("settings"), 0);

    file.db().warehouses().insert(db::WarehousesCompanion::insert("w1", "Main", "MAIN"));
    // The same companion is used again with only the warehouse changed, so the earlier refusal can
    // have had no other cause.
    onlyWarehouse.defaultWarehouseId = std::optional<QString>("w1");
    const qint64 id = settings().insert(onlyWarehouse);
    const auto row = settings().findByKey(id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->defaultWarehouseId, QStringLiteral("w1"));
    EXPECT_EQ(row->mainCurrency, QStringLiteral("USD"));
}

TEST_F(SettingsTables, EqualLogosInSeparateBuffersCompareAndHashAlike)
{
    db::Setting a;
    a.logo = QByteArray("\x01\x02\x03", 3);
    db::Setting b = a;
    // After the copy both logos may share one buffer, as Qt shares data until it is written to.
    // Building the bytes anew forces two buffers, so equality has to come from the contents.
    b.logo = QByteArray(3, '\0');
    (*b.logo)[0] = 1;
    (*b.logo)[1] = 2;
    (*b.logo)[2] = 3;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    (*b.logo)[2] = 4;
    // One changed byte is enough to make the rows differ. Hashes are not compared here, because
    // unequal rows may still have the same hash.
    EXPECT_NE(a, b);
}

class FeatureAndSyncTables : public ::testing::Test {
protected:
    LocalBusinessFile file;
    db::SchemaFeaturesTable& features() { return file.db().schemaFeatures(); }
    db::SyncStatesTable& syncStates() { return file.db().syncStates(); }
};

TEST_F(FeatureAndSyncTables, InsertChecksNameTheKeyColumns)
{
    EXPECT_EQ(features().validateIntegrity(db::SchemaFeaturesCompanion{}, true),
              QStringList{"featureName: required but not present"});
    EXPECT_EQ(syncStates().validateIntegrity(db::SyncStatesCompanion{}, true),
              QStringList{"entity: required but not present"});
    EXPECT_THROW(features().insert(db::SchemaFeaturesCompanion{}), sql::InvalidDataError);
    EXPECT_THROW(syncStates().insert(db::SyncStatesCompanion{}), sql::InvalidDataError);
    // Counts cannot be negative, so a sum of 0 proves that both tables are empty.
    EXPECT_EQ(file.count("schema_features") + file.count("sync_states"), 0);
}

TEST_F(FeatureAndSyncTables, AFeatureInsertedByNameIsOffAndStampedOnce)
{
    const qint64 before = nowSeconds();
    const qint64 id = features().insert(db::SchemaFeaturesCompanion::insert("warehouse"));
    const auto row = features().findByKey(id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->id, 1);
    EXPECT_FALSE(row->isEnabled);
    EXPECT_FALSE(row->enabledAt.has_value());
    EXPECT_FALSE(row->isPushed);
    // Both stamps must come from the same moment. Reading the clock separately for each column
    // could put them a second apart.
    EXPECT_EQ(row->createdAt, row->updatedAt);
    EXPECT_GE(row->createdAt.toSecsSinceEpoch(), before);
    EXPECT_LE(row->createdAt.toSecsSinceEpoch(), nowSeconds());
}

TEST_F(FeatureAndSyncTables, FeatureIdsAreNotReusedAndNamesAreNotUnique)
{
    features().insert(db::SchemaFeaturesCompanion::insert("pos"));
    // The keys run 1, 2, and row 2 is then deleted. The next insert must get 3; a plain SQLite row
    // id would hand out 2 again, as it continues from the highest key still present.
    const qint64 second = features().insert(db::SchemaFeaturesCompanion::insert("expenses"));
    features().deleteByKey(second);
    // The file keeps one row per name only through its writers.
    const qint64 third = features().insert(db::SchemaFeaturesCompanion::insert("pos"));
    EXPECT_EQ(third, second + 1);
    // The name carries no unique key, so both "pos" rows are stored.
    EXPECT_EQ(features().count("feature_name = ?", {"pos"}), 2);
}

TEST_F(FeatureAndSyncTables, ReplacingAWatermarkRowClearsWhatTheWriteLeavesOut)
{
    auto both = db::SyncStatesCompanion::insert("contacts");
    both.lastPulledAt = std::optional<QString>("2024-05-01T10:00:00.000Z");
    // The watermarks are plain text, and the table does not check that they are dates.
    both.lastPushedAt = std::optional<QString>("not a date");
    syncStates().insert(both);
    auto stored = syncStates().findByKey("contacts");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->lastPushedAt, QStringLiteral("not a date"));  // kept as written

    // A plain insert of a second row for the entity is refused by the key...
    EXPECT_THROW(syncStates().insert(db::SyncStatesCompanion::insert("contacts")), sql::SqlError);

    // ...while insert-or-replace replaces the whole row.
    auto pushOnly = db::SyncStatesCompanion::insert("contacts");
    pushOnly.lastPushedAt = std::optional<QString>("2024-05-02T08:00:00.000Z");
    // Unlike the upsert on settings, this drops the old row first. The pull mark is not in the new
    // companion and so becomes null; a writer that wants to keep it has to pass it again.
    syncStates().insertOrReplace(pushOnly);
    stored = syncStates().findByKey("contacts");
    ASSERT_TRUE(stored.has_value());
    EXPECT_FALSE(stored->lastPulledAt.has_value());
    EXPECT_EQ(stored->lastPushedAt, QStringLiteral("2024-05-02T08:00:00.000Z"));
    EXPECT_EQ(file.count("sync_states"), 1);

    // With neither mark given, both are cleared and only the entity is left.
    syncStates().insertOrReplace(db::SyncStatesCompanion::insert("contacts"));
    stored = syncStates().findByKey("contacts");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->toString(), QStringLiteral("SyncState(entity: contacts, lastPulledAt: null, lastPushedAt: null)"));
}

}  // namespace
