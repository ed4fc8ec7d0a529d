// A scanner's burst typed into the real till page on a business file of
// 20,000 products, through the application's key chain: the product lands in
// the cart although it is far past the shown tiles and in another category
// than the chosen one, and a burst into the open search field stays the
// field's text. Offscreen, keys sent back to back as a scanner sends them.
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/product_grid.h"
#include "app/features/pos/widgets/product_grid_model.h"
#include "app/features/pos/widgets/till_page.h"
#include "base/sqlite/transaction.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kBurstProducts = 20'000;

QString burstBarcode(int i)
{
    return QStringLiteral("77%1").arg(i, 8, 10, QLatin1Char('0'));
}

class TillScanBurstTest : public orvo::test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        orvo::test::applyTheme();
        orvo::sql::Transaction write(db->connection());
        for (int i = 0; i < kBurstProducts; ++i) {
            auto row = orvo::db::ProductsCompanion::insert(QStringLiteral("p%1").arg(i),
                                                           QStringLiteral("Item %1").arg(i), 1.25 + i % 7, 0.5);
            row.barcode = burstBarcode(i);
            row.categoryName = QStringLiteral("Shelf %1").arg(i % 12);
            db->products().insert(row);
        }
        write.commit();
        page = std::make_unique<orvo::TillPage>(*db);
        page->resize(1280, 800);
        page->show();
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 120000));
        page->setFocus();
    }
    void TearDown() override
    {
        page.reset();
        DataServiceFixture::TearDown();
    }

    // A scanner's keys: the code and Return, back to back, to whatever has
    // the keyboard focus.
    void scan(const QString& code)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : page.get();
        QTest::keyClicks(target, code);
        QTest::keyClick(target, Qt::Key_Return);
    }

    [[nodiscard]] int quantityOf(const QString& productId) const
    {
        for (const auto& line : page->tabs().activeCart()) {
            if (line->product.id == productId) return static_cast<int>(line->quantity);
        }
        return 0;
    }

    std::unique_ptr<orvo::TillPage> page;
};

TEST_F(TillScanBurstTest, ABurstAddsAProductFarPastTheShownTilesOfAnotherCategory)
{
    ASSERT_EQ(page->content()->grid()->model()->productCount(), kBurstProducts);
    page->selectCategory(QStringLiteral("Shelf 0"));
    // p19999 is on shelf 7 and would be far beyond the first 100 tiles anyway.
    QSignalSpy changed(page.get(), &orvo::TillPage::cartChanged);
    scan(burstBarcode(19'999));
    EXPECT_TRUE(QTest::qWaitFor([&] { return quantityOf(QStringLiteral("p19999")) == 1; }, 30000));
    scan(burstBarcode(19'999));
    scan(burstBarcode(4'321));
    EXPECT_TRUE(QTest::qWaitFor([&] { return quantityOf(QStringLiteral("p4321")) == 1; }, 30000));
    EXPECT_EQ(quantityOf(QStringLiteral("p19999")), 2);
    EXPECT_EQ(page->tabs().activeCart().size(), 2u);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(page->content()->grid()->model()->productCount(), (kBurstProducts + 11) / 12) << "the chosen shelf stays";
    orvo::test::grabToPng(page.get(), QStringLiteral("till_scan_burst_20000"));
}

TEST_F(TillScanBurstTest, ABurstIntoTheOpenSearchFieldIsTheFieldsText)
{
    QTest::keyClick(page.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(page->isSearchVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page->searchField(); }, 30000));
    scan(burstBarcode(12'345));
    EXPECT_EQ(page->searchField()->text(), burstBarcode(12'345)) << "a burst into a text field was taken as a scan";
    EXPECT_EQ(page->content()->grid()->model()->productCount(), 1) << "the search finds the product by its code";
    // The burst's Return is the search's own: it adds the one match once.
    ASSERT_EQ(page->tabs().activeCart().size(), 1u);
    EXPECT_EQ(page->tabs().activeCart().front()->quantity, 1);
}

}  // namespace
