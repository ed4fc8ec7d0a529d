// The inventory page and a product open over it while the program's language
// is switched: both speak the new language and read in its direction, and the
// product's unsaved edits stay on the page.
#include "app/features/inventory/pages/inventory_page.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/language_change.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {
namespace {

class InventoryLanguageTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        applyTheme();
    }
    void TearDown() override
    {
        page.reset();
        DataServiceFixture::TearDown();
    }

    static void switchTo(const char* code)
    {
        LocaleService::instance().setLocale(QString::fromLatin1(code), false);
        switchLanguage(LocaleService::instance());
    }

    void open()
    {
        // Every module switch off: the products tab and the stock card.
        page = std::make_unique<InventoryPage>(*db, [](const QString&) { return false; }, StockAdjust());
        page->resize(1100, 760);
        page->show();
        InventoryPage* raw = page.get();
        ASSERT_TRUE(QTest::qWaitFor([raw] { return !raw->isLoadingProducts() && raw->content(); }, 20000));
    }

    ProductDetailsPage* openProduct(const QString& id)
    {
        page->openProductDetails(*ProductEditorService(*db).loadProduct(id), std::nullopt, true);
        auto* details = qobject_cast<ProductDetailsPage*>(page->detailsPage());
        EXPECT_TRUE(details);
        if (!details) return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([details] {
            const auto& s = details->state();
            return !s.isLoadingVendors_ && !s.isLoadingCustomFields_;
        }, 30000));
        QCoreApplication::processEvents();
        return details;
    }

    std::unique_ptr<InventoryPage> page;
};

// Where a piece of the product page stands across the page, by its middle.
int middleX(QWidget* page, const char* name)
{
    auto* piece = page->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_TRUE(piece && piece->isVisible()) << name;
    return piece ? piece->mapTo(page, piece->rect().center()).x() : -1;
}

// In Arabic the top bar and the header strip run from the right: back before
// the title, Save/Edit and New at the left end; Status first, Actions last.
void expectMirroredHeader(ProductDetailsPage* details)
{
    ASSERT_TRUE(details);
    EXPECT_EQ(details->layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(middleX(details, "product_back"), middleX(details, "product_title"));
    EXPECT_GT(middleX(details, "product_title"), middleX(details, "product_save_or_edit"));
    EXPECT_GT(middleX(details, "product_save_or_edit"), middleX(details, "product_new"));
    EXPECT_GT(middleX(details, "product_status_chip"), middleX(details, "product_type_chip"));
    EXPECT_GT(middleX(details, "product_type_chip"), middleX(details, "product_actions"));
}

TEST_F(InventoryLanguageTest, AnOpenProductAndTheFrameFollowASwitchToArabicKeepingTheEdits)
{
    const QString tea = addProductRow(QStringLiteral("Tea"), 2.5, QStringLiteral("T1"), 3);
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    const auto english = qScopeGuard([] { switchTo("en"); });
    switchTo("en");
    open();
    ProductDetailsPage* details = openProduct(tea);
    ASSERT_TRUE(details);
    auto* name = details->findChild<QLineEdit*>(QStringLiteral("product_name_textfield"));
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Green tea"));
    ASSERT_TRUE(details->hasUnsavedChanges());

    switchTo("ar");
    auto* title = details->findChild<QLabel*>(QStringLiteral("product_title"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            title = details->findChild<QLabel*>(QStringLiteral("product_title"));
            return title && title->text() == QStringLiteral("تفاصيل المنتج");
        },
        10000))
        << (title ? title->text().toStdString() : "no title");
    EXPECT_EQ(page->detailsPage(), details) << "the open product stays open";
    EXPECT_TRUE(details->hasUnsavedChanges());
    name = details->findChild<QLineEdit*>(QStringLiteral("product_name_textfield"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Green tea"));
    auto* actions = details->findChild<QToolButton*>(QStringLiteral("product_actions"));
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->text(), QStringLiteral("الإجراءات"));
    QCoreApplication::processEvents();
    expectMirroredHeader(details);

    // The frame under it: its cards and the products view in Arabic, from the right.
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    auto* stock = page->findChild<QToolButton*>(QStringLiteral("stockCard"));
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->text(), QStringLiteral("المخزون"));
    EXPECT_EQ(page->content()->layoutDirection(), Qt::RightToLeft);

    // A product opened after the switch reads from the right as well.
    details->state().isEditing_ = false;
    details->state().captureSnapshot();
    details->handleBackPress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->detailsPage() == nullptr; }, 10000));
    ProductDetailsPage* next = openProduct(cola);
    expectMirroredHeader(next);
}

}  // namespace
}  // namespace orvo::test
