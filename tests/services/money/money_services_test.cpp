// The money format of the system: rounding per currency (increment first,
// then decimals, halves away from zero, a half held a hair under by the double
// still a half), the text forms, conversions, document amounts back to USD, and the tax formulas.
#include "app/services/money/currency_service.h"
#include "app/services/money/historical_currency_service.h"
#include "app/services/money/pos_display_settings.h"
#include "app/services/money/tax_service.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/services/money/money_settings_loader.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// A signed-in user: the money settings are the session's.
class MoneyTest : public ::testing::Test {
protected:
    void SetUp() override { UserSession::begin(QStringLiteral("cashier")); }
    void TearDown() override { UserSession::end(); }
};

}  // namespace

TEST_F(MoneyTest, FormatsTheMoneyTable)
{
    const struct {
        const char* currency;
        double amount;
        const char* text;
    } cases[] = {
        {"USD", 1234567.891, "$1,234,567.89"}, {"USD", 999.995, "$1,000.00"}, {"USD", 0.005, "$0.01"},
        {"USD", 2.675, "$2.68"},               {"USD", 1.005, "$1.01"},       {"USD", -5, "-$5.00"},
        {"USD", 0.145, "$0.15"},        {"USD", -1.005, "-$1.01"},
        {"USD", -1234.5, "-$1,234.50"},        {"USD", -0.004, "$0.00"},      {"LBP", 1234567, "1,235,000 LBP"},
        {"LBP", 1500, "2,000 LBP"},            {"LBP", 500, "1,000 LBP"},     {"LBP", 499, "0 LBP"},
        {"LBP", -1500, "-2,000 LBP"},          {"LBP", 0, "0 LBP"},           {"usd", 1500, "2,000 LBP"},
        {"EUR", 1500, "2,000 LBP"},
        // The largest amounts a form takes read as typed, not a cent or a pound above.
        {"USD", 999999999999.99, "$999,999,999,999.99"}, {"USD", 5e11, "$500,000,000,000.00"},
        {"LBP", 5e13, "50,000,000,000,000 LBP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CurrencyService::formatCurrency(QString::fromLatin1(c.currency), c.amount),
                  QString::fromUtf8(c.text))
            << c.currency << " " << c.amount;
    }
}

// A unit price keeps the places it was sold at, and below zero the minus
// still comes before the symbol.
TEST_F(MoneyTest, FormatsUnitPricesWithTheirPlaces)
{
    const struct {
        const char* currency;
        double amount;
        const char* text;
    } cases[] = {
        {"USD", 2.125, "$2.125"}, {"USD", 2.5, "$2.50"},   {"USD", -2.125, "-$2.125"},
        {"USD", -2.5, "-$2.50"},  {"LBP", 450000, "450,000 LBP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CurrencyService::formatUnitPrice(QString::fromLatin1(c.currency), c.amount),
                  QString::fromUtf8(c.text))
            << c.currency << " " << c.amount;
    }
}

TEST_F(MoneyTest, OtherIncrementsAndDecimals)
{
    CurrencyService::setRounding(2, 0.05, 0, 1000);
    EXPECT_EQ(CurrencyService::formatCurrency(QStringLiteral("USD"), 12.47), QStringLiteral("$12.45"));
    EXPECT_EQ(CurrencyService::formatCurrency(QStringLiteral("USD"), 12.5), QStringLiteral("$12.50"));
    CurrencyService::setRounding(0, 0.01, 0, 0);
    EXPECT_EQ(CurrencyService::formatCurrency(QStringLiteral("USD"), 12.5), QStringLiteral("$13"));
    // No increment: only the decimals round.
    EXPECT_EQ(CurrencyService::formatCurrency(QStringLiteral("LBP"), 1499.6), QStringLiteral("1,500 LBP"));
}

TEST_F(MoneyTest, ConversionsFollowTheMainCurrency)
{
    CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
    EXPECT_DOUBLE_EQ(CurrencyService::convertFromUSD(10), 895000);
    EXPECT_DOUBLE_EQ(CurrencyService::convertToUSD(895000), 10);
    EXPECT_DOUBLE_EQ(CurrencyService::convertToSecondary(895000), 10);
    EXPECT_EQ(CurrencyService::secondaryCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(CurrencyService::mainCurrencySymbol(), QStringLiteral("LBP "));
    EXPECT_EQ(CurrencyService::formatMainCurrency(895000), QStringLiteral("895,000 LBP"));

    CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
    EXPECT_DOUBLE_EQ(CurrencyService::convertToSecondary(10), 895000);
    EXPECT_DOUBLE_EQ(CurrencyService::convertFromUSD(10), 10);
    EXPECT_DOUBLE_EQ(CurrencyService::convertToUSD(10), 10);
    EXPECT_EQ(CurrencyService::formatSecondaryCurrency(895000), QStringLiteral("895,000 LBP"));
}

TEST_F(MoneyTest, DocumentAmountsComeBackToUsdWithTheirOwnRate)
{
    CurrencyService::updateSettings(QStringLiteral("USD"), 1);  // today's settings play no part
    EXPECT_DOUBLE_EQ(HistoricalCurrencyService::convertToUSD(QStringLiteral("LBP"), 895000, 89500), 10);
    EXPECT_DOUBLE_EQ(HistoricalCurrencyService::convertToUSD(QStringLiteral("USD"), 42.5, 89500), 42.5);
}

TEST_F(MoneyTest, TaxIncludedAndExcluded)
{
    TaxService::updateTaxPercentage(10);
    EXPECT_DOUBLE_EQ(TaxService::calculateTotalWithTax(100), 110);
    EXPECT_NEAR(TaxService::calculateTaxFromTaxIncluded(110), 10, 1e-9);
    TaxService::updateTaxIncluded(true);
    // The formulas ignore the flags; callers choose by them.
    EXPECT_DOUBLE_EQ(TaxService::calculateTotalWithTax(100), 110);
    EXPECT_TRUE(TaxService::taxIncluded());
}

TEST_F(MoneyTest, InitializeReadsTheSettingsRowAndKeepsValuesWithoutOne)
{
    QTemporaryDir dir;
    auto db = AppDatabase::open(dir.filePath(QStringLiteral("app_money.db")));
    CurrencyService::updateSettings(QStringLiteral("LBP"), 90000);
    CurrencyService::initialize(*db);
    TaxService::initialize(*db);
    PosDisplaySettings::initialize(*db);
    EXPECT_EQ(CurrencyService::mainCurrency(), QStringLiteral("LBP"));  // no row: unchanged

    db->connection().exec("INSERT INTO settings (main_currency, exchange_rate, tax_percentage, tax_included, "
                          "usd_decimal_places, lbp_rounding_increment, slim_cart_style) "
                          "VALUES ('USD', 89500, 11, 1, NULL, 500, 1)");
    CurrencyService::initialize(*db);
    TaxService::initialize(*db);
    PosDisplaySettings::initialize(*db);
    EXPECT_EQ(CurrencyService::mainCurrency(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(CurrencyService::exchangeRate(), 89500);
    EXPECT_EQ(CurrencyService::getDecimalPlaces(QStringLiteral("USD")), 2);  // NULL reads as the fallback
    EXPECT_DOUBLE_EQ(CurrencyService::getRoundingIncrement(QStringLiteral("LBP")), 500);
    EXPECT_DOUBLE_EQ(TaxService::taxPercentage(), 11);
    EXPECT_TRUE(TaxService::taxIncluded());
    EXPECT_TRUE(PosDisplaySettings::slimCartStyle);
    PosDisplaySettings::slimCartStyle = false;
}

// A settings row can come from another device, an import or an older release
// that checked nothing: a figure no amount can be converted or rounded by is
// not taken, and every conversion stays a number.
TEST_F(MoneyTest, ASettingsRowWithUnusableFiguresKeepsUsableOnes)
{
    struct Case {
        const char* values;  // main_currency, exchange_rate, usd_decimal_places, usd_rounding_increment
    };
    const Case cases[] = {
        {"'LBP', 0, 2, 0.01"},
        {"'LBP', -89500, 2, 0.01"},
        {"'LBP', 89500, 400, 0.01"},
        {"'LBP', 89500, -3, 0.01"},
        {"'ABCDEFGHIJ', 89500, 2, 0.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        QTemporaryDir dir;
        auto db = AppDatabase::open(dir.filePath(QStringLiteral("app_money.db")));
        db->connection().exec(std::string("INSERT INTO settings (main_currency, exchange_rate, usd_decimal_places, "
                                          "usd_rounding_increment) VALUES (") + c.values + ")");
        MoneySettingsLoader::load(*db);
        const QString main = CurrencyService::mainCurrency();
        EXPECT_TRUE(main == QLatin1String("USD") || main == QLatin1String("LBP")) << main.toStdString();
        EXPECT_GT(CurrencyService::exchangeRate(), 0);
        EXPECT_TRUE(std::isfinite(CurrencyService::convertToUSD(90000)));
        EXPECT_TRUE(std::isfinite(CurrencyService::convertFromUSD(10)));
        const int places = CurrencyService::getDecimalPlaces(QStringLiteral("USD"));
        EXPECT_TRUE(places >= 0 && places <= 6) << places;
        EXPECT_TRUE(std::isfinite(CurrencyService::roundForCurrency(QStringLiteral("USD"), 12.345)));
    }
}

TEST_F(MoneyTest, EachUserStartsFromTheirOwnFileNeverFromThePreviousUsers)
{
    QTemporaryDir dir;
    auto lbpFile = AppDatabase::open(dir.filePath(QStringLiteral("app_lbp.db")));
    lbpFile->connection().exec("INSERT INTO settings (main_currency, exchange_rate, tax_percentage, tax_included, "
                               "lbp_rounding_increment) VALUES ('LBP', 89500, 11, 1, 500)");
    auto emptyFile = AppDatabase::open(dir.filePath(QStringLiteral("app_new.db")));

    EXPECT_FALSE(MoneySettings::loaded()) << "nothing is read before the file is";
    MoneySettingsLoader::load(*lbpFile);
    ASSERT_TRUE(MoneySettings::loaded());
    EXPECT_EQ(CurrencyService::mainCurrency(), QStringLiteral("LBP"));
    EXPECT_DOUBLE_EQ(CurrencyService::exchangeRate(), 89500);
    EXPECT_DOUBLE_EQ(CurrencyService::getRoundingIncrement(QStringLiteral("LBP")), 500);
    EXPECT_DOUBLE_EQ(TaxService::taxPercentage(), 11);
    EXPECT_TRUE(TaxService::taxIncluded());

    // The next user's file has no settings row: the start values, not the LBP user's.
    UserSession::begin(QStringLiteral("next"));
    EXPECT_FALSE(MoneySettings::loaded());
    EXPECT_EQ(MoneySettings::current(), MoneySettings{});
    MoneySettingsLoader::load(*emptyFile);
    EXPECT_EQ(MoneySettings::loaded(), MoneySettings{});

    // Signed out: nothing to read, nothing to change.
    UserSession::end();
    EXPECT_FALSE(MoneySettings::loaded());
    EXPECT_EQ(CurrencyService::mainCurrency(), QStringLiteral("USD"));
    EXPECT_THROW(CurrencyService::updateSettings(QStringLiteral("LBP"), 1), std::logic_error);
    EXPECT_THROW(MoneySettingsLoader::load(*lbpFile), std::logic_error);
}

TEST_F(MoneyTest, AFileThatCannotBeReadLeavesTheSettingsNotLoaded)
{
    QTemporaryDir dir;
    auto db = AppDatabase::open(dir.filePath(QStringLiteral("app_broken.db")));
    db->connection().exec("DROP TABLE settings");
    EXPECT_ANY_THROW(MoneySettingsLoader::load(*db));
    EXPECT_FALSE(MoneySettings::loaded());
}

// A settings row that arrives in the file after it was opened (the first pull
// of a new device, another till's saved tax) is what the session sells with,
// until the session ends.
TEST_F(MoneyTest, ASettingsRowWrittenAfterTheFileOpenedIsFollowedUntilSignOut)
{
    QTemporaryDir dir;
    auto db = AppDatabase::open(dir.filePath(QStringLiteral("app_follow.db")));
    MoneySettingsLoader::loadAndFollow(*db);
    EXPECT_DOUBLE_EQ(TaxService::taxPercentage(), 10);
    db->connection().exec("INSERT INTO settings (main_currency, exchange_rate, tax_percentage, tax_included) "
                          "VALUES ('USD', 89500, 11, 0)");
    EXPECT_DOUBLE_EQ(TaxService::taxPercentage(), 11);
    db->connection().exec("UPDATE settings SET tax_percentage = 5, main_currency = 'LBP'");
    EXPECT_DOUBLE_EQ(TaxService::taxPercentage(), 5);
    EXPECT_EQ(CurrencyService::mainCurrency(), QStringLiteral("LBP"));

    // The next user's session does not follow the previous user's file.
    UserSession::begin(QStringLiteral("next"));
    db->connection().exec("UPDATE settings SET tax_percentage = 7");
    EXPECT_FALSE(MoneySettings::loaded());
    EXPECT_DOUBLE_EQ(TaxService::taxPercentage(), 10);
}
