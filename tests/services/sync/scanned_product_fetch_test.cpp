// A barcode scanned on a device that does not hold its product yet: the
// product is fetched from the account's database by that barcode and stored
// as the pull stores it, once; a code no live product carries fetches nothing.
#include "app/services/sync/scanned_product_fetch.h"
#include "tests/services/sync/stock_test_support.h"

namespace orvo::test {
namespace {

class ScannedProductFetchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { account_ = new StockAccount(); }
    static void TearDownTestSuite()
    {
        delete account_;
        account_ = nullptr;
    }
    void SetUp() override { account_->resetStock(); }

    // On a worker, as the till asks it (never the UI thread).
    static bool fetch(const Device& device, const QString& barcode)
    {
        bool found = false;
        device.run([&](AppDatabase&) { found = ScannedProductFetch::fetch(device.path(), barcode); });
        return found;
    }

    static StockAccount* account_;
};

StockAccount* ScannedProductFetchTest::account_ = nullptr;

TEST_F(ScannedProductFetchTest, TheScannedProductIsStoredAsPulledOnceAndOnlyALiveOneIsFound)
{
    const QString tea = newUuid(), gone = newUuid();
    account_->remoteExec("INSERT INTO public.products (id, name, barcode, price, cost, stock_qty) VALUES (" + q(tea) +
                         ", 'Tea', '4006381333931', 4.5, 2, 40), (" + q(gone) +
                         ", 'Old tea', '4006381333948', 1, 1, 0)");
    account_->remoteExec("UPDATE public.products SET deleted_at = now() WHERE id = " + q(gone));
    const Device device = account_->newDevice();
    const struct {
        const char* barcode;
        bool found;
    } cases[] = {{"4006381333931", true}, {" 4006381333931 ", true}, {"4006381333948", false}, {"0000", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(fetch(device, QString::fromLatin1(c.barcode)), c.found) << c.barcode;
    // Stored once, as the pull stores it: under the server's id, already sent
    // (its stock per warehouse comes with the stock step).
    EXPECT_EQ(localText(device, "SELECT COUNT(*) || ' ' || MAX(name) || ' ' || MAX(barcode) || ' ' || MAX(is_pushed) "
                                "FROM products WHERE id = ?",
                        {tea}),
              QStringLiteral("1 Tea 4006381333931 1"));
    EXPECT_EQ(localText(device, "SELECT COUNT(*) FROM products"), QStringLiteral("1"));
}

}  // namespace
}  // namespace orvo::test
