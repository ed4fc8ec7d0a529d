// The point-of-sale settings over a real business file: what loads, what
// counts as an edit, what a save stores (payment methods, the POS warehouse's
// default flag in the same transaction), what it refuses and what it leaves
// alone when a write or a read fails.
#include "app/data/app_database.h"
#include "app/data/repositories/local_settings_repository.h"
#include "app/features/settings/pages/pos_settings_page_state.h"
#include "app/services/money/currency_service.h"
#include "app/models/money_settings.h"
#include "app/services/money/pos_display_settings.h"
#include "app/services/money/tax_service.h"
#include "tests/features/core/feature_test_fixture.h"

#include <functional>

namespace orvo::test {
namespace {

// The page's state object is driven without any widget: a test loads it, edits its values in place
// and saves, then reads back the settings row, the warehouses or the money services. stored() and
// store() use the repository directly, so checks do not rest on what the state believes it wrote.
// Failures are forced in SQL, either by a trigger that aborts an update or by renaming the
// settings table away.
class PosSettingsStateTest : public FeatureTest {
protected:
    void TearDown() override
    {
        // A save writes into process-wide statics as well as the database, so they are put back
        // here or the next test would start with this one's values.
        MoneySettings::resetForTesting();
        PosDisplaySettings::productTileStyle = QStringLiteral("classic");
        PosDisplaySettings::slimCartStyle = false;
        FeatureTest::TearDown();
    }
    // Takes the value without checking for an error, so it is meant for moments when the settings
    // table can be read; the failure test renames the table back before calling it.
    static AppSettings stored() { return LocalSettingsRepository().load().value(); }
    // ASSERT_TRUE returns from this helper only: after a failed store the calling test is marked
    // failed but still runs on.
    static void store(const AppSettings& s) { ASSERT_TRUE(LocalSettingsRepository().save(s).isOk()); }
    static qint64 scalar(const QString& sql)
    {
        // The result is dereferenced unchecked, so the query must yield a value, as SELECT
        // COUNT(*) does even when nothing matches.
        return AppDatabase::getInstance().connection().queryValue(sql.toStdString())->integer();
    }
    static void addWarehouse(const char* id, bool isDefault)
    {
        // The id doubles as name and code. Rows start with is_pushed at 1, so that one touched by
        // a save stands out by its 0.
        AppDatabase::getInstance().connection().execute(
            "INSERT INTO warehouses (id, name, code, is_default, is_pushed) VALUES (?, ?, ?, ?, 1)",
            {QString::fromLatin1(id), QString::fromLatin1(id), QString::fromLatin1(id), isDefault});
    }
    static QString defaults()
    {
        // Lists every default, so two flagged rows would read "a,b" and comparing with "b" also
        // proves that no other is flagged. With none flagged group_concat gives NULL, which
        // becomes an empty string below.
        const auto value = AppDatabase::getInstance().connection().queryValue(
            "SELECT group_concat(id) FROM (SELECT id FROM warehouses WHERE is_default = 1 ORDER BY id)");
        return value && !value->isNull() ? value->text() : QString();
    }
    PosSettingsPageState loaded()
    {
        PosSettingsPageState state([]() -> AppDatabase& { return AppDatabase::getInstance(); });
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(state.load());
        return state;
    }
};

TEST_F(PosSettingsStateTest, LoadsDefaultsWithoutARowAndComparesTheNumberFieldsAsTexts)
{
    PosSettingsPageState state = loaded();
    EXPECT_TRUE(state.values().requirePosSessionBeforeSelling);
    EXPECT_EQ(state.values().exchangeRateText, QStringLiteral("1.0"));
    EXPECT_EQ(state.values().taxText, QStringLiteral("10.0"));
    EXPECT_FALSE(state.hasUnsavedChanges());

    // The same number in another spelling counts as an edit, and typing the old text back clears
    // it.
    state.values().exchangeRateText = QStringLiteral("1");
    EXPECT_TRUE(state.hasUnsavedChanges());
    state.values().exchangeRateText = QStringLiteral("1.0");
    EXPECT_FALSE(state.hasUnsavedChanges());
    // NaN is unequal to everything, itself included, so the comparison reports an edit.
    state.values().usdRoundingIncrement = std::nan("");
    EXPECT_TRUE(state.hasUnsavedChanges());
    // Back to the loaded value, so that the added payment method alone explains the next result.
    state.values().usdRoundingIncrement = 0.01;
    state.values().paymentMethods.append(QStringLiteral("Card"));
    EXPECT_TRUE(state.hasUnsavedChanges());
}

TEST_F(PosSettingsStateTest, StoredNumbersReadAsTheirShortestText)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{90000, "90000.0"}, {89500.5, "89500.5"}, {0.1, "0.1"}, {12.345, "12.345"}, {1e7, "10000000.0"}};
    // Whole numbers keep one decimal, as in 90000 to "90000.0", and 1e7 is written out in full
    // instead of with an exponent.
    for (const auto& c : cases) {
        EXPECT_EQ(PosSettingsPageState::decimalText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
    AppSettings s;
    s.exchangeRate = 90000;
    s.taxPercentage = 11;
    store(s);
    const PosSettingsPageState state = loaded();
    EXPECT_EQ(state.values().exchangeRateText, QStringLiteral("90000.0"));
    EXPECT_EQ(state.values().taxText, QStringLiteral("11.0"));
}

TEST_F(PosSettingsStateTest, PaymentMethodsAreCleanedOnSaveAndCashStays)
{
    PosSettingsPageState state = loaded();
    state.values().paymentMethods = {QStringLiteral(" card "), QStringLiteral("Card"), QString(), QStringLiteral("CASH"),
                                     QStringLiteral("Visa")};
    EXPECT_FALSE(state.removePaymentMethod(QStringLiteral("CASH")));
    EXPECT_FALSE(state.removePaymentMethod(QStringLiteral("cash")));
    ASSERT_TRUE(state.save().saved);
    // " card " is trimmed and kept, "Card" is dropped as the same name in another case, the empty
    // entry goes, and "CASH" becomes "Cash" at the front. Five entries end as three.
    EXPECT_EQ(stored().paymentMethods, (QStringList{"Cash", "card", "Visa"}));
    // The page's own list keeps what was typed until it is read again.
    EXPECT_EQ(state.values().paymentMethods.size(), 5);

    state.values().paymentMethods = {QStringLiteral("Cash")};
    EXPECT_TRUE(state.addPaymentMethod(QStringLiteral("CASH")));  // clears the field, adds nothing
    EXPECT_FALSE(state.addPaymentMethod(QStringLiteral("   ")));  // the field keeps it
    EXPECT_TRUE(state.addPaymentMethod(QStringLiteral(" Card ")));
    EXPECT_EQ(state.values().paymentMethods, (QStringList{"Cash", "Card"}));
    EXPECT_TRUE(state.removePaymentMethod(QStringLiteral("Card")));
    EXPECT_EQ(state.values().paymentMethods, QStringList{"Cash"});
}

TEST_F(PosSettingsStateTest, ReturnsOffTurnsUnreferencedReturnsOff)
{
    PosSettingsPageState state = loaded();
    state.setEnablePosReturns(true);
    state.values().allowUnreferencedReturns = true;
    state.setEnablePosReturns(false);
    EXPECT_FALSE(state.values().allowUnreferencedReturns);
    // Turning returns on again does not bring the earlier choice back: switching them off cleared
    // the flag itself.
    state.setEnablePosReturns(true);
    EXPECT_FALSE(state.values().allowUnreferencedReturns);
}

TEST_F(PosSettingsStateTest, AChosenWarehouseBecomesTheOnlyDefaultInTheSettingsTransaction)
{
    addWarehouse("a", true);
    addWarehouse("b", false);
    PosSettingsPageState state = loaded();

    ASSERT_TRUE(state.save().saved);  // unchanged: no warehouse write
    // Both rows were added as pushed, so a count of 0 shows that the save touched neither.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM warehouses WHERE is_pushed = 0")), 0);

    state.values().defaultWarehouseId = QStringLiteral("b");
    ASSERT_TRUE(state.save().saved);
    EXPECT_EQ(defaults(), QStringLiteral("b"));
    // Two rows are waiting to be pushed: "a", which lost the flag, and "b", which gained it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM warehouses WHERE is_pushed = 0")), 2);
    EXPECT_EQ(stored().defaultWarehouseId, QStringLiteral("b"));

    // Clears the marks of the previous save, so that the next count shows only what the next save
    // does.
    AppDatabase::getInstance().connection().exec("UPDATE warehouses SET is_pushed = 1");
    state.values().defaultWarehouseId.reset();  // none: no write
    ASSERT_TRUE(state.save().saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM warehouses WHERE is_pushed = 0")), 0);
    EXPECT_EQ(defaults(), QStringLiteral("b"));

    // A warehouse write that fails takes the settings row back with it.
    state.values().defaultWarehouseId = QStringLiteral("a");
    state.values().exchangeRateText = QStringLiteral("77.0");
    // Fires only for a row that ends up as default, so an update that merely takes the flag from
    // "b" can still pass. That "b" is the default afterwards therefore shows that the whole
    // transaction was undone.
    execute("CREATE TRIGGER refuse_flag BEFORE UPDATE ON warehouses WHEN NEW.is_default = 1 "
            "BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    const auto outcome = state.save();
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Error saving settings: "))) << outcome.message.toStdString();
    // The typed rate was valid, so its absence from the row comes from the failed warehouse write.
    EXPECT_NE(stored().exchangeRate, 77.0);
    EXPECT_EQ(defaults(), QStringLiteral("b"));
    EXPECT_TRUE(state.hasUnsavedChanges());
}

TEST_F(PosSettingsStateTest, ASaveUpdatesTheMoneyServicesAndLeavesTheCompanyFields)
{
    AppSettings s;
    s.companyName = QStringLiteral("Cedar Shop");
    s.serverName = QStringLiteral("Rima");
    s.logo = QByteArray("logo-bytes");
    store(s);
    PosSettingsPageState state = loaded();
    // The spaces around the number are accepted, and 11.5 is what gets stored.
    state.values().taxText = QStringLiteral(" 11.5 ");
    state.values().exchangeRateText = QStringLiteral("89500");
    state.values().taxIncluded = true;
    state.values().productTileStyle = QStringLiteral("overlay");
    state.values().slimCartStyle = true;
    state.values().usdDecimalPlaces = 3;
    state.values().lbpRoundingIncrement = 5000;
    const auto outcome = state.save();
    ASSERT_TRUE(outcome.saved) << outcome.message.toStdString();
    EXPECT_EQ(outcome.message, QStringLiteral("POS settings saved"));
    // The rate was typed as "89500" while a stored one reads "89500.0", and the fields are
    // compared as texts. The save therefore has to bring the values and what they are compared
    // with back into line.
    EXPECT_FALSE(state.hasUnsavedChanges());

    const AppSettings after = stored();
    EXPECT_EQ(after.companyName, QStringLiteral("Cedar Shop"));
    EXPECT_EQ(after.serverName, QStringLiteral("Rima"));
    EXPECT_EQ(after.logo, QByteArray("logo-bytes"));
    EXPECT_EQ(after.taxPercentage, 11.5);
    EXPECT_EQ(after.exchangeRate, 89500);
    EXPECT_EQ(TaxService::taxPercentage(), 11.5);
    EXPECT_TRUE(TaxService::taxIncluded());
    EXPECT_EQ(PosDisplaySettings::productTileStyle, QStringLiteral("overlay"));
    EXPECT_TRUE(PosDisplaySettings::slimCartStyle);
    EXPECT_EQ(CurrencyService::getDecimalPlaces(QStringLiteral("USD")), 3);
    EXPECT_EQ(CurrencyService::getRoundingIncrement(QStringLiteral("LBP")), 5000);
    // A second save without edits writes the same row again.
    ASSERT_TRUE(state.save().saved);
    // Compares the whole row, so a field that changed on its own between two saves would show up
    // here.
    EXPECT_EQ(stored(), after);
}

// What a sync stored while the page was open stays: only what the user
// changed goes over it, and the page and the money services then hold the
// row as stored.
TEST_F(PosSettingsStateTest, ASaveWritesOnlyWhatWasChangedHereOverWhatASyncBrought)
{
    struct Case {
        const char* name;
        std::function<void(PosSettingsValues&)> edit;
        double exchangeRate;
        double tax;
        bool slim;
    };
    // The first case leaves tax alone, so the pulled 12 stays. The second edits the very field
    // that was pulled, and the 15 typed here wins over 12, while the rate still comes from the
    // sync as 90000.
    const Case cases[] = {
        {"another setting", [](PosSettingsValues& v) { v.slimCartStyle = true; }, 90000, 12, true},
        {"the same setting", [](PosSettingsValues& v) { v.taxText = QStringLiteral("15"); }, 90000, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings s;
        s.exchangeRate = 89500;
        s.taxPercentage = 11;
        s.paymentMethods = {QStringLiteral("Cash")};
        store(s);
        PosSettingsPageState state = loaded();
        // The business's row, pulled by a sync meanwhile.
        AppDatabase::getInstance().connection().execute(
            "UPDATE settings SET exchange_rate = 90000, tax_percentage = 12, payment_methods = '[\"Cash\",\"Card\"]', "
            "is_pushed = 1");
        // The state still holds 89500, 11 and Cash from its load, because the update went around
        // it. Writing all its values back would undo the pulled ones.
        c.edit(state.values());
        ASSERT_TRUE(state.save().saved);
        const AppSettings after = stored();
        EXPECT_EQ(after.exchangeRate, c.exchangeRate);
        EXPECT_EQ(after.taxPercentage, c.tax);
        EXPECT_EQ(after.paymentMethods, (QStringList{"Cash", "Card"}));
        EXPECT_EQ(after.slimCartStyle, c.slim);
        EXPECT_FALSE(state.hasUnsavedChanges());
        // The user never touched the rate, yet its text is renewed from the row. Left at
        // "89500.0", it would show a rate that is no longer stored.
        EXPECT_EQ(state.values().exchangeRateText, QStringLiteral("90000.0"));
        EXPECT_EQ(TaxService::taxPercentage(), c.tax);
    }
}

TEST_F(PosSettingsStateTest, ValuesThatWouldBreakAmountsAreRefusedAndNothingIsWritten)
{
    // Gives the table a row of defaults to compare with after each refusal.
    store(AppSettings{});
    const AppSettings before = stored();
    // Each case breaks one field and keeps the others valid, so the message must name that field.
    // "inf" needs a check of its own, since Qt's number parsing accepts it and it is greater than
    // 0.
    const struct {
        const char* rate;
        const char* tax;
        int decimals;
        double increment;
        const char* message;
    } cases[] = {
        {"abc", "10", 2, 0.01, "Exchange rate must be a number greater than 0"},
        {"", "10", 2, 0.01, "Exchange rate must be a number greater than 0"},
        {"0", "10", 2, 0.01, "Exchange rate must be a number greater than 0"},
        {"-5", "10", 2, 0.01, "Exchange rate must be a number greater than 0"},
        {"inf", "10", 2, 0.01, "Exchange rate must be a number greater than 0"},
        {"1", "101", 2, 0.01, "Tax percentage must be a number from 0 to 100"},
        {"1", "", 2, 0.01, "Tax percentage must be a number from 0 to 100"},
        {"1", "-1", 2, 0.01, "Tax percentage must be a number from 0 to 100"},
        {"1", "10", 7, 0.01, "Decimal places must be from 0 to 6"},
        {"1", "10", -1, 0.01, "Decimal places must be from 0 to 6"},
        {"1", "10", 2, 0, "Rounding increment must be greater than 0"},
        {"1", "10", 2, -0.5, "Rounding increment must be greater than 0"},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, so that no refused value carries over into the next one.
        PosSettingsPageState state = loaded();
        state.values().exchangeRateText = QString::fromUtf8(c.rate);
        state.values().taxText = QString::fromUtf8(c.tax);
        state.values().usdDecimalPlaces = c.decimals;
        state.values().usdRoundingIncrement = c.increment;
        const auto outcome = state.save();
        EXPECT_FALSE(outcome.saved) << c.rate << " " << c.tax;
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message)) << c.rate << " " << c.tax;
        EXPECT_TRUE(state.hasUnsavedChanges());
        EXPECT_EQ(stored(), before);
    }
    // The edges themselves are taken.
    PosSettingsPageState state = loaded();
    // These are the inclusive limits: 100 percent, 6 places and 0 places pass where 101, 7 and -1
    // were refused above.
    state.values().taxText = QStringLiteral("100");
    state.values().usdDecimalPlaces = 6;
    state.values().lbpDecimalPlaces = 0;
    EXPECT_TRUE(state.save().saved);

    // Figures typed on an Arabic or a Persian keyboard are the same figures:
    // before, "٨٩٥٠٠٫٥" was refused as no number.
    PosSettingsPageState typed = loaded();
    // The rate uses Arabic-Indic digits with the Arabic decimal separator, and the tax uses
    // Persian digits, which are different characters. They must come out as 89500.5 and 11.
    typed.values().exchangeRateText = QStringLiteral("٨٩٥٠٠٫٥");
    typed.values().taxText = QStringLiteral("۱۱");
    const auto outcome = typed.save();
    EXPECT_TRUE(outcome.saved) << outcome.message.toStdString();
    EXPECT_EQ(stored().exchangeRate, 89500.5);
    EXPECT_EQ(stored().taxPercentage, 11);
}

TEST_F(PosSettingsStateTest, AFailedWriteOrReadStoresNothingAndKeepsTheEdits)
{
    // The trigger below fires on updates and not on a first insert, so a row has to exist already.
    store(AppSettings{});
    PosSettingsPageState state = loaded();
    state.values().taxText = QStringLiteral("12");
    execute("CREATE TRIGGER refuse_settings BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    // Noted before the save to show that the tax service keeps its old value when the write fails,
    // and does not run ahead of the stored row.
    const double taxBefore = TaxService::taxPercentage();
    auto outcome = state.save();
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, QStringLiteral("Error saving settings: Save settings failed"));
    EXPECT_TRUE(state.hasUnsavedChanges());
    EXPECT_EQ(TaxService::taxPercentage(), taxBefore);
    execute("DROP TRIGGER refuse_settings");

    // Unreadable at save time: no stand-in company fields are written.
    execute("ALTER TABLE settings RENAME TO settings_away");
    outcome = state.save();
    EXPECT_FALSE(outcome.saved);
    // The message names the load, not the save: the row is read before anything is written over
    // it.
    EXPECT_EQ(outcome.message, QStringLiteral("Error saving settings: Load settings failed"));
    execute("ALTER TABLE settings_away RENAME TO settings");
    // Still the default 10, so neither failed save stored the 12 that was typed.
    EXPECT_EQ(stored().taxPercentage, 10.0);

    // A page whose load failed keeps the stand-in values and reads clean.
    execute("ALTER TABLE settings RENAME TO settings_away");
    PosSettingsPageState failed([]() -> AppDatabase& { return AppDatabase::getInstance(); });
    EXPECT_FALSE(failed.load());
    // A failed load gives the values and what they are compared with the same content, so the
    // empty texts do not count as edits.
    EXPECT_FALSE(failed.hasUnsavedChanges());
    EXPECT_TRUE(failed.values().exchangeRateText.isEmpty());
    EXPECT_FALSE(failed.save().saved);  // empty fields are refused, not stored as stand-ins
    execute("ALTER TABLE settings_away RENAME TO settings");
}

}  // namespace
}  // namespace orvo::test
