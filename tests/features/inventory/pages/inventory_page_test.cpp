// The inventory page offscreen on a real business file: grid and list, tabs,
// scans through the key chain, bulk archive and its refused writes, restore
// failures, overlapping stock loads, and the image cache behind the cards.
#include "app/data/queries/stock_queries.h"
#include "app/features/inventory/models/inventory_product_model.h"
#include "app/features/inventory/pages/category_chip.h"
#include "app/features/inventory/pages/inventory_card_delegate.h"
#include "app/features/inventory/pages/inventory_card_delegate_parts.h"
#include "app/features/inventory/pages/inventory_content.h"
#include "app/features/inventory/pages/inventory_filter_popup.h"
#include "app/features/inventory/pages/inventory_grid_view.h"
#include "app/features/inventory/pages/inventory_page.h"
#include "app/features/inventory/pages/price_filter_sheet.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/l10n/locale_service.h"
#include "app/pages/page_registry.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/idle_warm_up.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/product_image_cache.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/accessibility_check.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QAction>
#include <map>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFrame>
#include <QToolButton>
#include <QImage>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <algorithm>
#include <climits>
#include <tuple>

namespace orvo::test {
namespace {

QString snackText()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

QByteArray pngBytes(QColor colour, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class InventoryPageTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        applyTheme();
        prompts.confirmArchive = [this](QWidget*, int count) {
            asked << QStringLiteral("Archive %1?").arg(count);
            return true;
        };
        prompts.chooseCategory = [](QWidget*, const QString&, const QStringList&) { return std::optional<QString>("Drinks"); };
        prompts.priceSheet = [](QWidget*, const InventoryFilter&) { return std::nullopt; };
        prompts.chooseWarehouse = [this](QWidget*, const std::vector<InventoryWarehouseChoice>& active) {
            QStringList names;
            for (const auto& w : active) names << w.name + (w.isDefault ? QStringLiteral(" *") : QString());
            offeredWarehouses << names.join(QLatin1Char(','));
            return warehouseAnswer;
        };
        // The stock card's tab holds the page registered for it.
        PageRegistry::registerPage(routes::warehouseStock, [](const QVariantMap&) {
            auto* stock = new QLabel(QStringLiteral("stock"));
            stock->setObjectName(QStringLiteral("registeredStockPage"));
            return stock;
        }, PageRegistry::Registration::replaces);
    }
    void TearDown() override
    {
        page.reset();
        PageRegistry::unregisterPage(routes::warehouseStock);
        DataServiceFixture::TearDown();
    }

    InventoryPage& open()
    {
        // Every module switch off: the products tab alone.
        page = std::make_unique<InventoryPage>(*db, [](const QString&) { return false; }, StockAdjust(),
                                               std::make_unique<InventoryPrompts>(prompts));
        page->resize(1000, 700);
        page->show();
        InventoryPage* raw = page.get();
        EXPECT_TRUE(QTest::qWaitFor([raw] { return !raw->isLoadingProducts() && raw->content() &&
                                                   raw->content()->pendingStockLoads() == 0; }, 20000));
        QCoreApplication::processEvents();
        return *page;
    }

    InventoryContent& content() { return *page->content(); }

    InventoryPrompts prompts;
    QStringList asked;
    QStringList offeredWarehouses;
    std::optional<QString> warehouseAnswer;
    std::unique_ptr<InventoryPage> page;
};

TEST_F(InventoryPageTest, GridListAndTabsWithWarehousesOff)
{
    for (int i = 0; i < 130; ++i)
        addProductRow(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), 1 + i % 40, QStringLiteral("B%1").arg(i), i % 7);
    db->connection().execute("UPDATE products SET category_name = 'Meals' WHERE name LIKE 'Item 00%'");
    db->connection().execute("UPDATE products SET category_name = 'Drinks', type = 'service' WHERE name LIKE 'Item 01%'");
    open();
    EXPECT_EQ(page->tabCount(), 2);
    EXPECT_TRUE(page->findChild<QLabel*>("registeredStockPage"));
    EXPECT_EQ(content().model()->rowCount(), 100);
    grabToPng(page.get(), "inventory_grid");
    content().grid()->view()->verticalScrollBar()->setValue(content().grid()->view()->verticalScrollBar()->maximum());
    EXPECT_TRUE(QTest::qWaitFor([&] { return content().model()->displayedCount() == 130; }, 5000));
    content().setViewMode(InventoryViewMode::list);
    QCoreApplication::processEvents();
    grabToPng(page.get(), "inventory_list");
    content().enterMultiSelectMode(content().model()->productAt(0)->id);
    content().toggleProductSelection(content().model()->productAt(2)->id);
    content().setViewMode(InventoryViewMode::grid);
    QCoreApplication::processEvents();
    grabToPng(page.get(), "inventory_selection");
    content().exitMultiSelectMode();
    page->setCurrentTab(1);
    EXPECT_EQ(page->currentTab(), 1);
    page->setProductsView("categories");
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_FALSE(page->content());
}

// Scrolled to within 200 pixels of the end, in the grid and in the list, the
// next 50 come by themselves; far from the end nothing more comes.
TEST_F(InventoryPageTest, ScrollingNearTheEndShowsMore)
{
    for (int i = 0; i < 180; ++i) addProductRow(QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), 1);
    for (const InventoryViewMode mode : {InventoryViewMode::grid, InventoryViewMode::list}) {
        SCOPED_TRACE(int(mode));
        page.reset();
        open();
        content().setViewMode(mode);
        QCoreApplication::processEvents();
        QScrollBar* bar = content().grid()->view()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 400);
        bar->setValue(bar->maximum() - 400);
        QCoreApplication::processEvents();
        EXPECT_FALSE(content().model()->isLoadingMore()) << "far from the end";
        bar->setValue(bar->maximum() - 150);
        ORVO_TRY_COMPARE(content().model()->displayedCount(), 150);
    }
}

// The view's warm-up after sign-in paints samples into the caches the page
// paints from (card pictures, icons, laid texts): it leaves no window behind
// and the page looks exactly as it did without it.
TEST_F(InventoryPageTest, WarmUpAfterSignInLeavesThePageLookingTheSame)
{
    for (int i = 0; i < 12; ++i)
        addProductRow((i % 2 ? QStringLiteral("abcdefghijklmnopqrstuvwxyz %1") : QStringLiteral("Item %1")).arg(i), 1.25 + i, std::nullopt, i);
    db->connection().execute("UPDATE products SET category_name = 'Category' WHERE name LIKE 'Item%'");
    open();
    const QImage before = page->grab().toImage();
    page.reset();
    const QWidgetList windows = QApplication::topLevelWidgets();
    InventoryContent::warmUp();  // the fixture's user is signed in
    ASSERT_TRUE(QTest::qWaitFor([] { return IdleWarmUp::isDone(); }, 20000));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(windows.contains(w) || !w->isVisible()) << w->metaObject()->className();
    open();
    EXPECT_EQ(page->grab().toImage(), before);
}

// The stock read on a worker lands after the first paint: it changes the
// shown figures in place; listing the products again laid the grid out anew.
TEST_F(InventoryPageTest, StockLandingChangesTheShownFiguresWithoutListingAgain)
{
    const QString tea = addProductRow(QStringLiteral("Tea"), 2, std::nullopt, 1);
    addProductRow(QStringLiteral("Cups"), 3, std::nullopt, 1);
    db->connection().exec("INSERT INTO warehouses (id, name, code, created_at, updated_at) VALUES ('w1','Main','W1',0,0)");
    open();
    StockQueries(*db).setDisplayStock(tea, QStringLiteral("w1"), 42);
    QSignalSpy resets(content().model(), &QAbstractItemModel::modelReset);
    content().reloadWarehouseStock();  // the stock's own change may ask for a load too: the newest counts
    const auto shown = [this](int row) {
        return content().model()->index(row).data(InventoryProductModel::StockTextRole).toString();
    };
    ASSERT_EQ(content().model()->rowCount(), 2);
    const int teaRow = content().model()->productAt(0)->id == tea ? 0 : 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(teaRow) == QStringLiteral("42"); }, 20000)) << shown(teaRow).toStdString();
    EXPECT_EQ(shown(1 - teaRow), QStringLiteral("0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content().pendingStockLoads() == 0; }, 20000));
    EXPECT_EQ(resets.count(), 0) << "the products were listed again";
}

// "Add Product" follows its plus with a gap in both reading directions (Qt
// set the label 2 px from the icon's box, which the plus fills: it read
// "+Add Product"); narrow, the plus alone keeps its own box.
TEST_F(InventoryPageTest, TheAddButtonsLabelStandsApartFromItsPlus)
{
    const auto restore = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    struct Case {
        const char* locale;
        Qt::LayoutDirection direction;
    };
    for (const Case& c : {Case{"en", Qt::LeftToRight}, Case{"ar", Qt::RightToLeft}}) {
        SCOPED_TRACE(c.locale);
        // As the program switches a language: the application takes its direction.
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        QApplication::setLayoutDirection(c.direction);
        open();
        QCoreApplication::processEvents();
        auto* add = content().findChild<QToolButton*>(QStringLiteral("addProductButton"));
        ASSERT_NE(add, nullptr);
        ASSERT_EQ(add->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        const QImage shot = add->grab().toImage();
        const QColor fill = AppTheme::current().scheme.primary;
        // Columns holding ink (anything far from the fill) across the button's middle rows.
        std::vector<bool> ink(shot.width(), false);
        for (int x = 0; x < shot.width(); ++x)
            for (int y = shot.height() / 3; y < shot.height() * 2 / 3; ++y) {
                const QColor at = shot.pixelColor(x, y);
                if (std::abs(at.red() - fill.red()) + std::abs(at.green() - fill.green()) +
                        std::abs(at.blue() - fill.blue()) > 150)
                    ink[x] = true;
            }
        // The plus is the run of ink at the reading start; the gap is the blank run after it.
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < shot.width(); ++x)
            if (ink[x] && (runs.empty() || runs.back().second != x - 1)) runs.emplace_back(x, x);
            else if (ink[x]) runs.back().second = x;
        ASSERT_GE(runs.size(), 3u) << "the plus and the label's letters";
        const int gap = c.direction == Qt::LeftToRight ? runs[1].first - runs[0].second - 1
                                                       : runs.back().first - runs[runs.size() - 2].second - 1;
        const auto plus = c.direction == Qt::LeftToRight ? runs.front() : runs.back();
        EXPECT_GE(gap, 6) << "the label against its plus";
        EXPECT_LE(gap, 14) << "the label far from its plus";
        EXPECT_LE(plus.second - plus.first + 1, 16) << "the first run is the plus alone";
        grabToPng(add, QStringLiteral("inventory_add_button_%1").arg(QString::fromLatin1(c.locale)));
        page->resize(650, 700);
        ORVO_TRY_COMPARE(add->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(add->iconSize(), QSize(20, 20));
        page.reset();
    }
}

TEST_F(InventoryPageTest, ArabicLayoutAndFilterPopup)
{
    addProductRow("Soup", 4);
    addProductRow("Bread", 2);
    db->connection().execute("UPDATE products SET category_name = 'Meals', subcategory_name = 'Soups' WHERE name = 'Soup'");
    db->connection().execute("UPDATE products SET category_name = 'Meals' WHERE name = 'Bread'");
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    open();
    content().selectCategory("Meals");
    QCoreApplication::processEvents();
    grabToPng(page.get(), "inventory_arabic");
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    page.reset();
    open();
    content().filter().selectedType = ProductType::service;
    page->findChild<QToolButton*>("filterButton")->click();
    QFrame* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = page->findChild<QFrame*>("inventoryFilterPopup")) != nullptr; }, 5000));
    QCoreApplication::processEvents();
    grabToPng(popup, "inventory_filter_popup");
    popup->findChild<QPushButton*>("filterOption_show_archived")->click();
    EXPECT_TRUE(content().filter().showArchived);
}

TEST_F(InventoryPageTest, ScansTypedFastThroughTheKeyChain)
{
    addProductRow("Cola", 1, QStringLiteral("ABC123"));
    addProductRow("Lemon", 1, QStringLiteral("xyz999"));
    open();
    // The store keeps barcodes unique; a list handed over may still hold a code twice.
    std::vector<Product> list = content().products();
    list.push_back(list.front());
    list.back().id = QStringLiteral("p-Cola2");
    list.back().name = QStringLiteral("Cola Light");
    content().setProducts(list);
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // Typed into the search box: a fast burst ended by Enter is a scan there too.
    auto* search = page->findChild<QLineEdit*>("inventorySearch");
    search->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == search; }, 10000));
    const auto scan = [&](const QString& code) {
        search->clear();
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    scan(" ab ");
    EXPECT_EQ(snackText(), "Invalid barcode: too short");
    EXPECT_TRUE(content().filter().searchQuery.isEmpty());
    scan("ABC123");
    EXPECT_EQ(snackText(), "Found 2 product(s) with barcode \"ABC123\"");
    EXPECT_EQ(content().filter().searchQuery, "ABC123");
    scan("XYZ999");
    EXPECT_EQ(snackText(), "No products found with barcode \"XYZ999\"");
    // Listed all the same: the search ignores case.
    EXPECT_EQ(content().model()->productCount(), 1);
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    EXPECT_GT(card->durationMs(), 3600 * 1000);
    auto* action = card->findChild<QPushButton*>();
    ASSERT_TRUE(action);
    action->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->detailsPage() != nullptr; }, 5000));
    auto* barcode = page->detailsPage()->findChild<QLineEdit*>("product_barcode");
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->text(), "XYZ999");
}

// By keyboard alone: Tab reaches Add Product, Space presses it (the page's
// scanner input lets a lone Space by), and the form starts on the name field.
TEST_F(InventoryPageTest, AddProductByKeyboardOpensTheFormOnItsNameField)
{
    open();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* add = page->findChild<QToolButton*>("addProductButton");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    add->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->hasFocus(); }, 5000));
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->detailsPage() != nullptr; }, 5000));
    auto* name = page->detailsPage()->findChild<QLineEdit*>("product_name_textfield");
    ASSERT_TRUE(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 5000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
}

TEST_F(InventoryPageTest, SearchClearButtonShowsWithTextAndClearsTheSearch)
{
    addProductRow("Cola", 1);
    addProductRow("Lemon", 1);
    open();
    auto* search = page->findChild<QLineEdit*>("inventorySearch");
    ASSERT_TRUE(search);
    auto* clear = search->findChild<QAction*>("inventorySearchClear");
    ASSERT_TRUE(clear);
    EXPECT_FALSE(clear->isVisible());
    search->setText(QStringLiteral("col"));
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(content().model()->productCount(), 1);
    clear->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(content().filter().searchQuery.isEmpty());
    EXPECT_EQ(content().model()->productCount(), 2);
    EXPECT_FALSE(clear->isVisible());
}

// An Arabic page's bulk actions ask and report in Arabic: the category
// choice's title and both notices.
TEST_F(InventoryPageTest, AnArabicPagesBulkNoticesReadInArabic)
{
    const QString pen = addProductRow("Pen", 1);
    const QString ink = addProductRow("Ink", 2);
    const QString cup = addProductRow("Cup", 3);
    QStringList titles;
    prompts.chooseCategory = [&titles](QWidget*, const QString& title, const QStringList&) {
        titles << title;
        return std::optional<QString>("Drinks");
    };
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    const auto english = qScopeGuard([] { LocaleService::instance().setLocale(QStringLiteral("en"), false); });
    open();
    content().enterMultiSelectMode(pen);
    content().bulkArchiveProducts();
    EXPECT_EQ(snackText(), QStringLiteral("تمت أرشفة منتج واحد"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoadingProducts() && content().products().size() == 2; }, 10000));
    content().enterMultiSelectMode(ink);
    content().toggleProductSelection(cup);
    content().bulkChangeCategory();
    EXPECT_EQ(titles, QStringList{QStringLiteral("تغيير فئة 2 من المنتجات")});
    EXPECT_EQ(snackText(), QStringLiteral("تم نقل 2 من المنتجات إلى \"Drinks\""));
    page.reset();
}

TEST_F(InventoryPageTest, BulkArchiveCountsAndReportsRefusals)
{
    const QString pen = addProductRow("Pen", 1);
    const QString ink = addProductRow("Ink", 2);
    open();
    content().enterMultiSelectMode(pen);
    content().bulkArchiveProducts();
    EXPECT_EQ(asked, QStringList{"Archive 1?"});
    EXPECT_EQ(snackText(), "1 product archived");
    EXPECT_FALSE(content().isMultiSelectMode());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoadingProducts() && content().products().size() == 1; }, 10000));
    db->connection().execute(
        "CREATE TRIGGER refuse_ink BEFORE UPDATE OF deleted_at ON products WHEN NEW.name = 'Ink' "
        "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    content().enterMultiSelectMode(ink);
    content().bulkArchiveProducts();
    EXPECT_TRUE(snackText().startsWith("0 products archived; not archived: Ink: locked")) << snackText().toStdString();
    EXPECT_EQ(EnhancedSnackBar::current()->background(), AppTheme::current().colors.error);
}

// The page's loads wait for its first frame; one that lists nothing (every
// product archived, no grid shown) still ends them, and the archived list
// then comes from the load, not from a read of its own.
TEST_F(InventoryPageTest, AFirstFrameListingNothingStillEndsTheLoads)
{
    const QString pen = addProductRow("Pen", 1);
    db->connection().execute("UPDATE products SET deleted_at = 5 WHERE id = ?", {pen});
    open();
    ASSERT_EQ(content().pendingStockLoads(), 0);
    EXPECT_EQ(content().model()->productCount(), 0);
    content().filter().showArchived = true;
    content().setSearchQuery(QStringLiteral("Pen"));
    ASSERT_EQ(content().model()->productCount(), 1);
    EXPECT_EQ(content().model()->productAt(0)->id, pen);
}

TEST_F(InventoryPageTest, FailedRestoreSaysSoAndArchivedCategoryFilter)
{
    const QString pen = addProductRow("Pen", 1);
    db->connection().execute("UPDATE products SET category_name = 'Office', deleted_at = 5 WHERE id = ?", {pen});
    addProductRow("Desk", 1);
    db->connection().execute("UPDATE products SET category_name = 'Office' WHERE name = 'Desk'");
    db->connection().execute(
        "CREATE TRIGGER refuse_restore BEFORE UPDATE OF deleted_at ON products WHEN NEW.deleted_at IS NULL "
        "BEGIN SELECT RAISE(ABORT, 'read only'); END");
    open();
    content().chooseFilterOption("show_archived");
    content().selectCategory("Office");
    ASSERT_EQ(content().model()->productCount(), 1);
    EXPECT_EQ(content().model()->productAt(0)->id, pen);
    grabToPng(page.get(), "inventory_archived");
    content().restoreProduct(0);
    EXPECT_TRUE(snackText().startsWith("Failed to unarchive product: ")) << snackText().toStdString();
    EXPECT_TRUE(snackText().contains("read only"));
}

// An archived row's restore button answers where it is drawn, in either
// reading direction, and names itself; the rest of the row opens the product.
// (Right to left, the press was looked for where the button would be left to
// right, so the button did nothing and the other end of the row restored.)
TEST_F(InventoryPageTest, TheRowsRestoreButtonAnswersWhereItIsDrawn)
{
    const QString pen = addProductRow("Pen", 1);
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        db->connection().execute("UPDATE products SET deleted_at = 5 WHERE id = ?", {pen});
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        page.reset();
        open();
        content().chooseFilterOption("show_archived");
        content().setViewMode(InventoryViewMode::list);
        QCoreApplication::processEvents();
        ASSERT_EQ(content().model()->productCount(), 1);
        InventoryListView* view = content().grid()->view();
        const QRect row = view->visualRect(content().model()->index(0));
        const QImage shot = view->viewport()->grab().toImage();
        const QColor green = AppTheme::current().colors.success;
        QRect button;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (shot.pixelColor(x, y) == green) button |= QRect(x, y, 1, 1);
        ASSERT_FALSE(button.isEmpty());
        const QPoint mirrored(row.left() + row.right() - button.center().x(), button.center().y());

        QHelpEvent help(QEvent::ToolTip, button.center(), view->viewport()->mapToGlobal(button.center()));
        QCoreApplication::sendEvent(view->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("Unarchive"));
        QToolTip::hideText();

        QSignalSpy restores(view, &InventoryListView::restoreRequested);
        QSignalSpy taps(view, &InventoryListView::tapped);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mirrored);
        EXPECT_EQ(restores.count(), 0);
        EXPECT_EQ(taps.count(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
        EXPECT_EQ(restores.count(), 1);
        EXPECT_EQ(taps.count(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return content().model()->productCount() == 0; }, 5000)) << "restored";
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// A card without a picture starts its stock strip and price badge from the
// reading start: the left in English, the right in Arabic.
TEST_F(InventoryPageTest, ACardsStripAndPriceBadgeStartFromTheReadingStart)
{
    addProductRow("Bread", 2);
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        const bool rtl = QLatin1String(locale) == QLatin1String("ar");
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        page.reset();
        open();
        InventoryListView* view = content().grid()->view();
        auto* delegate = qobject_cast<InventoryCardDelegate*>(view->itemDelegate());
        ASSERT_TRUE(delegate);
        const QRect card = delegate->cardRect(view->visualRect(content().model()->index(0))).toAlignedRect();
        const QImage shot = view->viewport()->grab().toImage();
        const ThemeData& theme = AppTheme::current();
        // The strip: the rows the strip's colour fills just inside the border.
        int stripTop = -1, stripBottom = -1;
        for (int y = card.top(); y < card.bottom(); ++y)
            if (shot.pixelColor(card.left() + 3, y) == theme.scheme.primary) {
                if (stripTop < 0) stripTop = y;
                stripBottom = y;
            }
        ASSERT_GE(stripTop, 0);
        const auto inked = [&](int top, int bottom, const QColor& ground) {
            QRect box;
            for (int y = top; y <= bottom; ++y)
                for (int x = card.left() + 4; x < card.right() - 4; ++x)
                    if (shot.pixelColor(x, y) != ground) box |= QRect(x, y, 1, 1);
            return box;
        };
        const QRect strip = inked(stripTop, stripBottom, theme.scheme.primary);
        const QRect badge = inked(stripBottom + 2, card.bottom() - 5, theme.colors.surfaceVariant);
        ASSERT_FALSE(strip.isEmpty());
        ASSERT_FALSE(badge.isEmpty());
        if (rtl) {
            EXPECT_GE(strip.right(), card.right() - 12);
            EXPECT_GT(badge.left(), card.center().x());
        } else {
            EXPECT_LE(strip.left(), card.left() + 12);
            EXPECT_LT(badge.right(), card.center().x());
        }
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// In Arabic a negative stock keeps its sign before its digits on the card's
// strip, laid out right to left or forced left to right (it read "1-").
TEST_F(InventoryPageTest, ANegativeStockReadsWithItsSignFirstInArabic)
{
    addProductRow(QStringLiteral("Bread"), 2, std::nullopt, -1);
    for (const bool forceLtr : {false, true}) {
        SCOPED_TRACE(forceLtr ? "forced left to right" : "right to left");
        LocaleService::instance().setLocale(QStringLiteral("ar"), forceLtr);
        QApplication::setLayoutDirection(LocaleService::instance().layoutDirection());
        page.reset();
        open();
        InventoryListView* view = content().grid()->view();
        auto* delegate = qobject_cast<InventoryCardDelegate*>(view->itemDelegate());
        ASSERT_TRUE(delegate);
        const QRect card = delegate->cardRect(view->visualRect(content().model()->index(0))).toAlignedRect();
        const QImage shot = view->viewport()->grab().toImage();
        int stripTop = -1, stripBottom = -1;
        for (int y = card.top(); y < card.bottom(); ++y)
            if (shot.pixelColor(card.center().x(), y) == AppTheme::current().scheme.onSurface ||
                shot.pixelColor(card.left() + 3, y) == AppTheme::current().scheme.onSurface) {
                if (stripTop < 0) stripTop = y;
                stripBottom = y;
            }
        ASSERT_GE(stripTop, 0);
        // The strip's light ink in runs of columns, each with its height.
        struct Run {
            int left, right, top, bottom;
        };
        std::vector<Run> runs;
        for (int x = card.left() + 4; x < card.right() - 4; ++x) {
            int top = INT_MAX, bottom = -1;
            for (int y = stripTop; y <= stripBottom; ++y)
                if (qGray(shot.pixel(x, y)) > 200) top = std::min(top, y), bottom = std::max(bottom, y);
            if (bottom < 0) continue;
            if (!runs.empty() && runs.back().right == x - 1) {
                Run& r = runs.back();
                r.right = x, r.top = std::min(r.top, top), r.bottom = std::max(r.bottom, bottom);
            } else {
                runs.push_back({x, x, top, bottom});
            }
        }
        // The flat run is the minus; the digit's tall run follows it on its right.
        const auto minus = std::find_if(runs.begin(), runs.end(),
                                        [](const Run& r) { return r.bottom - r.top <= 2 && r.right - r.left >= 2; });
        ASSERT_NE(minus, runs.end()) << "no minus painted";
        ASSERT_NE(minus + 1, runs.end()) << "the minus stands after the digit: the figure reads \"1-\"";
        EXPECT_GE((minus + 1)->bottom - (minus + 1)->top, 6) << "the minus is followed by the digit";
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST_F(InventoryPageTest, AServiceShowsItsFirstPlanAndPlanCount)
{
    const QString gym = addProductRow("Gym", 30);
    db->connection().execute("UPDATE products SET type = 'service' WHERE id = ?", {gym});
    for (const auto& [id, months, active] : {std::tuple{"r1", 3, 1}, std::tuple{"r2", 1, 1}, std::tuple{"r3", 12, 0}})
        db->connection().execute("INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, "
                                 "price, is_active, created_at, updated_at) VALUES (?, ?, ?, 'months', 'default', ?, ?, 0, 0)",
                                 {QString::fromLatin1(id), gym, months, 10.0 * months, active});
    open();
    const ServicePlanSummary* plan = content().model()->planOf(gym);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->planCount, 2);
    EXPECT_EQ(plan->periodText, "1 month");
    EXPECT_DOUBLE_EQ(plan->price, 10.0);
}

TEST_F(InventoryPageTest, OnlyTheLatestWarehouseChoiceShows)
{
    const QString tea = addProductRow("Tea", 1);
    db->connection().execute(
        "INSERT INTO warehouses (id, name, code, created_at, updated_at) VALUES ('w1','One','W1',0,0),('w2','Two','W2',0,0)");
    StockQueries(*db).setDisplayStock(tea, "w1", 11);
    StockQueries(*db).setDisplayStock(tea, "w2", 22);
    open();
    EXPECT_EQ(content().stockMap().value(tea), 33);
    for (int i = 0; i < 5; ++i) {
        content().chooseWarehouse(QStringLiteral("w1"));
        content().chooseWarehouse(QStringLiteral("w2"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return content().pendingStockLoads() == 0; }, 20000));
    EXPECT_EQ(content().stockMap().value(tea), 22);
    EXPECT_EQ(content().model()->productAt(0)->displayStockQuantity, 22);
}

// The header's search box shows its hint whole, in either language and
// layout: drawn at its own width it reads as it does with room to spare (an
// English "Search by name or barcode" was cut at "barc…").
TEST_F(InventoryPageTest, TheSearchHintIsShownWhole)
{
    addProductRow("Tea", 1);
    struct Case {
        const char* locale;
        int pageWidth;
    };
    for (const Case& c : {Case{"en", 1000}, Case{"ar", 1000}, Case{"en", 600}, Case{"ar", 600}}) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.pageWidth));
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        page.reset();
        open();
        page->resize(c.pageWidth, 700);
        QCoreApplication::processEvents();
        auto* search = content().findChild<QLineEdit*>(QStringLiteral("inventorySearch"));
        ASSERT_TRUE(search);
        ASSERT_FALSE(search->placeholderText().isEmpty());
        search->clearFocus();  // no blinking cursor in either picture
        const int width = search->width();
        const QImage own = search->grab().toImage();
        search->setFixedWidth(width + 300);
        const QImage roomy = search->grab().toImage();
        // The hint starts at the box's reading start: compare from that side.
        const int x = search->layoutDirection() == Qt::RightToLeft ? roomy.width() - own.width() : 0;
        EXPECT_TRUE(own == roomy.copy(x, 0, own.width(), own.height())) << search->placeholderText().toStdString();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The active card's accent bar stands before its icon: at the left in
// English, at the right in Arabic.
TEST_F(InventoryPageTest, TheActiveCardsAccentBarStandsBeforeItsIcon)
{
    addProductRow("Tea", 1);
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        page.reset();
        open();
        auto* card = page->findChild<QToolButton*>(QStringLiteral("inventoryCard"));
        ASSERT_TRUE(card);
        const QImage image = card->grab().toImage();
        const QColor accent = AppTheme::current().scheme.primary;
        // The bar is the side whose third column in from the edge is still the accent.
        const auto barAt = [&](int x) {
            int count = 0;
            for (int y = 12; y < image.height() - 12; ++y) count += image.pixelColor(x, y) == accent;
            return count > (image.height() - 24) / 2;
        };
        const bool rtl = QLatin1String(locale) == QLatin1String("ar");
        EXPECT_EQ(barAt(2), !rtl);
        EXPECT_EQ(barAt(image.width() - 3), rtl);
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The products card is one button: a press anywhere on it opens its dropdown
// (its arrow turned over meanwhile) and only a chosen entry changes the tab;
// pressing it from the Stock tab and leaving the dropdown keeps that tab.
TEST_F(InventoryPageTest, TheProductsCardOpensItsDropdownWhereverPressed)
{
    addProductRow("Tea", 1);
    open();
    auto* card = page->findChild<QToolButton*>(QStringLiteral("inventoryCard"));
    ASSERT_TRUE(card);
    struct Case {
        const char* name;
        QPoint at;
        const char* choice;  // none: the dropdown is left with Escape
        int tabAfter;
        const char* viewAfter;
    };
    const Case cases[] = {
        {"centre, Categories", card->rect().center(), "categories", 0, "categories"},
        {"start edge, Products", QPoint(20, card->height() / 2), "products", 0, "products"},
        {"centre, left alone", card->rect().center(), nullptr, 1, "products"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->setCurrentTab(1);
        QString seen;
        QTimer::singleShot(0, card, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen = menu->objectName() + (card->property("dropdownOpen").toBool() ? " open" : " closed");
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions())
                if (c.choice && a->data().toString() == QLatin1String(c.choice)) chosen = a;
            if (chosen) chosen->trigger();
            menu->close();
        });
        QTest::mouseClick(card, Qt::LeftButton, {}, c.at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 5000));
        EXPECT_EQ(seen, QStringLiteral("productsDropdown open"));
        EXPECT_FALSE(card->property("dropdownOpen").toBool());
        EXPECT_EQ(page->currentTab(), c.tabAfter);
        EXPECT_EQ(page->productsView(), QLatin1String(c.viewAfter));
    }
}

// The header's wide layout (selection chip, long search hint) from 700 wide,
// also for a products view made again after another view of the first tab:
// made before it was laid out, it kept the narrow header of width 0.
TEST_F(InventoryPageTest, TheHeaderFollowsTheWidthItHas)
{
    addProductRow("Tea", 1);
    open();
    const auto header = [this] {
        auto* chip = content().findChild<QToolButton*>(QStringLiteral("selectionChip"));
        auto* search = content().findChild<QLineEdit*>(QStringLiteral("inventorySearch"));
        return QStringLiteral("%1 %2").arg(chip && chip->isVisible() ? "chip" : "no-chip",
                                           search ? search->placeholderText() : QStringLiteral("?"));
    };
    const QString wide = QStringLiteral("chip Search by name or barcode");
    EXPECT_EQ(header(), wide);
    for (const char* view : {"categories", "productAttributes", "products"}) {
        SCOPED_TRACE(view);
        page->setProductsView(QString::fromLatin1(view));
        QCoreApplication::processEvents();
        page->setProductsView(QStringLiteral("products"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->content() && header() == wide; }, 5000)) << header().toStdString();
    }
}

// Below 700 the header narrows: no selection chip, the short hint, a smaller
// title and the add button as its icon alone; the layout tooltips read the
// same in both languages.
TEST_F(InventoryPageTest, TheHeaderNarrowsBelowSevenHundred)
{
    addProductRow("Tea", 1);
    open();
    struct Case {
        int width;
        bool wide;
    };
    const int around = page->width() - content().width();
    for (const Case c : {Case{1000, true}, Case{650, false}, Case{700, true}, Case{699, false}}) {
        SCOPED_TRACE(c.width);
        page->resize(c.width + around, 700);
        ORVO_TRY_COMPARE(content().width(), c.width);
        QCoreApplication::processEvents();
        auto* add = content().findChild<QToolButton*>(QStringLiteral("addProductButton"));
        auto* chip = content().findChild<QToolButton*>(QStringLiteral("selectionChip"));
        auto* search = content().findChild<QLineEdit*>(QStringLiteral("inventorySearch"));
        ASSERT_TRUE(add && chip && search);
        EXPECT_EQ(add->toolButtonStyle(), c.wide ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        EXPECT_EQ(add->toolTip(), QStringLiteral("Add Product"));
        EXPECT_EQ(chip->isVisible(), c.wide);
        EXPECT_EQ(search->placeholderText(), c.wide ? QStringLiteral("Search by name or barcode") : QStringLiteral("Search"));
        EXPECT_EQ(content().findChild<QLabel*>(QStringLiteral("inventoryTitle"))->font().pixelSize(), c.wide ? 18 : 16);
        // Nothing of the header is pushed out of the view.
        EXPECT_LE(add->mapTo(&content(), QPoint(add->width(), 0)).x(), content().width());
        auto* filter = content().findChild<QToolButton*>(QStringLiteral("filterButton"));
        EXPECT_LE(search->mapTo(&content(), QPoint(search->width(), 0)).x(), filter->mapTo(&content(), QPoint()).x());
        grabToPng(page.get(), QStringLiteral("inventory_header_%1").arg(c.width));
    }
    // Asked for less than the narrow row needs, the view keeps what it needs.
    page->resize(300 + around, 700);
    QCoreApplication::processEvents();
    {
        auto* add = content().findChild<QToolButton*>(QStringLiteral("addProductButton"));
        auto* title = content().findChild<QLabel*>(QStringLiteral("inventoryTitle"));
        auto* tools = content().findChild<QWidget*>(QStringLiteral("inventoryTools"));
        EXPECT_LE(add->mapTo(&content(), QPoint(add->width(), 0)).x(), content().width() - 16);
        EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is cut";
        EXPECT_GE(add->width(), add->sizeHint().width()) << "the add button is squeezed";
        EXPECT_GE(tools->width(), tools->minimumSizeHint().width()) << "the tools are squeezed";
        grabToPng(page.get(), "inventory_header_300");
        EXPECT_LE(title->mapTo(&content(), QPoint(title->width(), 0)).x(), tools->mapTo(&content(), QPoint()).x());
    }
    // Just over 700 with a chip in the tools: the chip, the box and the
    // filter button still stand side by side.
    page->resize(705 + around, 700);
    ORVO_TRY_COMPARE(content().width(), 705);
    content().chooseFilterOption("show_archived");
    QCoreApplication::processEvents();
    const auto leftOf = [this](const char* name) {
        auto* w = content().findChild<QWidget*>(QString::fromLatin1(name));
        return std::make_pair(w->mapTo(&content(), QPoint()).x(), w->mapTo(&content(), QPoint(w->width(), 0)).x());
    };
    EXPECT_LE(leftOf("archivedChip").second, leftOf("inventorySearch").first);
    EXPECT_LE(leftOf("inventorySearch").second, leftOf("filterButton").first);
    page.reset();
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    open();
    const QString gridTip = content().findChild<QToolButton*>(QStringLiteral("gridViewButton"))->toolTip();
    const QString listTip = content().findChild<QToolButton*>(QStringLiteral("listViewButton"))->toolTip();
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    EXPECT_EQ(gridTip, QStringLiteral("Grid view"));
    EXPECT_EQ(listTip, QStringLiteral("List view"));
}

// The layout switch shows which layout is on: its button is tinted and drawn
// in the primary colour, the other is not.
TEST_F(InventoryPageTest, TheLayoutSwitchShowsTheCurrentLayout)
{
    addProductRow("Tea", 1);
    open();
    auto* grid = content().findChild<QToolButton*>(QStringLiteral("gridViewButton"));
    auto* list = content().findChild<QToolButton*>(QStringLiteral("listViewButton"));
    ASSERT_TRUE(grid && list);
    const auto look = [](QToolButton* b) { return b->grab().toImage().pixelColor(4, b->height() / 2); };
    for (const InventoryViewMode mode : {InventoryViewMode::list, InventoryViewMode::grid}) {
        SCOPED_TRACE(int(mode));
        content().setViewMode(mode);
        QCoreApplication::processEvents();
        QToolButton* on = mode == InventoryViewMode::grid ? grid : list;
        QToolButton* off = on == grid ? list : grid;
        EXPECT_TRUE(on->isChecked());
        EXPECT_FALSE(off->isChecked());
        EXPECT_NE(look(on), look(off)) << "both drawn alike";
    }
}

// The list's column menu ticks the columns shown, through changes made from
// it and through a selection entered and left.
TEST_F(InventoryPageTest, TheColumnMenuTicksTheColumnsShown)
{
    addProductRow("Tea", 1);
    open();
    content().setViewMode(InventoryViewMode::list);
    auto* button = content().findChild<QToolButton*>(QStringLiteral("columnSettingsButton"));
    ASSERT_TRUE(button && button->menu());
    const auto ticked = [button] {
        QStringList on;
        for (QAction* action : button->menu()->actions())
            if (action->isChecked()) on << action->text();
        return on;
    };
    const auto choose = [button](const QString& label) {
        for (QAction* action : button->menu()->actions())
            if (action->text() == label) action->trigger();
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("Category"), QStringLiteral("Price"), QStringLiteral("Stock")}));
    choose(QStringLiteral("Barcode"));
    choose(QStringLiteral("Price"));
    const QStringList chosen{QStringLiteral("Category"), QStringLiteral("Barcode"), QStringLiteral("Stock")};
    EXPECT_EQ(ticked(), chosen);
    content().enterMultiSelectMode();
    EXPECT_EQ(ticked(), chosen);
    content().exitMultiSelectMode();
    EXPECT_EQ(ticked(), chosen);
    choose(QStringLiteral("Barcode"));
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("Category"), QStringLiteral("Stock")}));
}

// The Warehouses tab sets a new default warehouse: the list, showing the
// default's figures while none is chosen, reads them again by itself.
TEST_F(InventoryPageTest, ANewDefaultWarehouseChangesTheListedFigures)
{
    const QString tea = addProductRow("Tea", 1);
    db->connection().execute(
        "INSERT INTO warehouses (id, name, code, created_at, updated_at) VALUES ('w1','One','W1',0,0),('w2','Two','W2',0,0)");
    StockQueries(*db).setDisplayStock(tea, "w1", 11);
    StockQueries(*db).setDisplayStock(tea, "w2", 22);
    open();
    ASSERT_EQ(content().stockMap().value(tea), 33);
    WarehouseService(*db).setDefaultWarehouse(QStringLiteral("w2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content().stockMap().value(tea) == 22; }, 20000))
        << content().stockMap().value(tea);
    WarehouseService(*db).setDefaultWarehouse(QStringLiteral("w1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return content().stockMap().value(tea) == 11; }, 20000))
        << content().stockMap().value(tea);
}

// "Select Warehouse..." offers the active warehouses, the default marked; a
// dismissal clears the choice. With none to offer, or an unreadable list, the
// dialog is not shown and the choice stays.
TEST_F(InventoryPageTest, SelectWarehouseOffersTheActiveOnesAndKeepsTheChoiceWithoutAny)
{
    const QString tea = addProductRow("Tea", 1);
    db->connection().execute("INSERT INTO warehouses (id, name, code, is_active, is_default, created_at, updated_at) VALUES "
                             "('w1','One','W1',1,1,0,0),('w2','Two','W2',0,0,0,0),('w3','Three','W3',1,0,0,0)");
    StockQueries(*db).setDisplayStock(tea, "w1", 11);
    StockQueries(*db).setDisplayStock(tea, "w3", 33);
    open();
    const qint64 unchosen = content().stockMap().value(tea);
    struct Step {
        const char* setup;
        std::optional<QString> answer;
        const char* offered;  // empty: the dialog is not shown
        qint64 stock;         // -1: the figure without a chosen warehouse
    };
    const Step steps[] = {
        {"", QStringLiteral("w3"), "One *,Three", 33},
        {"", std::nullopt, "One *,Three", -1},
        {"", QStringLiteral("w1"), "One *,Three", 11},
        {"UPDATE warehouses SET is_active = 0", QStringLiteral("w3"), "", 11},
        {"ALTER TABLE warehouses RENAME TO warehouses_gone", QStringLiteral("w3"), "", 11},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.setup);
        if (*step.setup) db->connection().execute(step.setup);
        offeredWarehouses.clear();
        warehouseAnswer = step.answer;
        content().chooseFilterOption(QStringLiteral("warehouse_select"));
        EXPECT_EQ(offeredWarehouses.join(QLatin1Char('|')), QString::fromLatin1(step.offered));
        const qint64 expected = step.stock < 0 ? unchosen : step.stock;
        EXPECT_TRUE(QTest::qWaitFor([&] { return content().pendingStockLoads() == 0 &&
                                                 content().stockMap().value(tea) == expected; }, 20000))
            << content().stockMap().value(tea);
    }
}

// The program's own warehouse dialog: "All Warehouses" first, then each
// active warehouse, the orders warehouse marked; a click answers its row, a
// dismissal nothing. Read in English and in Arabic.
TEST_F(InventoryPageTest, TheWarehouseDialogAnswersTheClickedRow)
{
    const InventoryPrompts dialogs = InventoryPrompts::dialogs(*db);
    const std::vector<InventoryWarehouseChoice> active{{"w1", "Main store", true}, {"w2", "Back room", false}};
    const struct {
        const char* locale;
        const char* click;  // nullptr: dismissed
        std::optional<QString> answer;
    } cases[] = {{"en", "warehouseChoice_w2", QStringLiteral("w2")},
                 {"en", "warehouseChoice_all", std::nullopt},
                 {"ar", "warehouseChoice_w1", QStringLiteral("w1")},
                 {"ar", nullptr, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + (c.click ? c.click : "dismissed"));
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        QStringList seen;
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || answered) return;
            answered = true;
            for (auto* label : dialog->findChildren<QLabel*>()) seen << label->text();
            grabToPng(dialog, QStringLiteral("inventory_warehouse_dialog_%1").arg(QString::fromLatin1(c.locale)));
            if (!c.click) return dialog->reject();
            auto* row = dialog->findChild<QPushButton*>(QString::fromLatin1(c.click));
            if (row) row->click();
            else dialog->reject();
        });
        poll.start();
        const std::optional<QString> answer = dialogs.chooseWarehouse(nullptr, active);
        EXPECT_TRUE(answered);
        EXPECT_EQ(answer, c.answer);
        const bool arabic = QString::fromLatin1(c.locale) == QLatin1String("ar");
        EXPECT_TRUE(seen.contains(arabic ? QStringLiteral("جميع المستودعات") : QStringLiteral("All Warehouses"))) << seen.join('|').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("Main store")) && seen.contains(QStringLiteral("Back room")));
        EXPECT_EQ(seen.count(QStringLiteral("Orders WH")), 1);
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// By keys alone: the list takes the keys on its first product, marked on
// screen 3:1 against the same pixels without the keys; the arrows move the
// mark, Return opens the marked product, Space taps it and Shift+Return
// long-presses it, in both layouts.
TEST_F(InventoryPageTest, TheKeysMarkAProductAndReturnOpensIt)
{
    addProductRow("Ink", 2);
    addProductRow("Pen", 1);
    for (const InventoryViewMode mode : {InventoryViewMode::grid, InventoryViewMode::list}) {
        SCOPED_TRACE(int(mode));
        open();
        content().setViewMode(mode);
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        InventoryListView* view = content().grid()->view();
        view->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(view->currentIndex().row(), 0);
        const QRect item(view->viewport()->mapTo(page.get(), view->visualRect(view->currentIndex()).topLeft()),
                         view->visualRect(view->currentIndex()).size());
        const QRect area = item.adjusted(-8, -8, 8, 8) & page->rect();
        const QImage marked = orvo::test::onScreen(page.get(), area);
        view->clearFocus();
        const QImage plain = orvo::test::onScreen(page.get(), area);
        EXPECT_GE(orvo::test::focusContrast(marked, plain, item.translated(-area.topLeft())), 3.0) << "no visible mark";
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, mode == InventoryViewMode::grid ? Qt::Key_Right : Qt::Key_Down);
        EXPECT_EQ(view->currentIndex().row(), 1);
        QSignalSpy taps(view, &InventoryListView::tapped);
        QSignalSpy holds(view, &InventoryListView::longPressed);
        QTest::keyClick(view, Qt::Key_Space);
        QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(taps.count(), 1);
        EXPECT_EQ(holds.count(), 1);
        open();
        content().setViewMode(mode);
        view = content().grid()->view();
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Return);
        auto* details = qobject_cast<ProductDetailsPage*>(page->detailsPage());
        ASSERT_TRUE(details) << "Return opened nothing";
    }
}

// The main window asks the page it shows before leaving it (rail, drawer,
// grid, profile menu): a product with edits open over the lists answers.
TEST_F(InventoryPageTest, AProductWithEditsOpenOverTheListsIsAskedAboutBeforeLeaving)
{
    const QString tea = addProductRow("Tea", 1);
    open();
    UnsavedChangesPage* guarded = UnsavedChangesPage::of(page.get());
    ASSERT_TRUE(guarded) << "the main window finds the inventory page's guard";
    EXPECT_FALSE(guarded->hasUnsavedChanges()) << "nothing open";
    ASSERT_TRUE(content().model()->productAt(0));
    page->openProductDetails(*content().model()->productAt(0), std::nullopt, true);
    auto* details = qobject_cast<ProductDetailsPage*>(page->detailsPage());
    ASSERT_TRUE(details);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->state().hasSnapshot(); }, 30000));
    EXPECT_FALSE(guarded->hasUnsavedChanges()) << "open, not edited";
    auto* name = details->findChild<QLineEdit*>(QStringLiteral("product_name_textfield"));
    ASSERT_TRUE(name);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Green tea"));
    EXPECT_TRUE(guarded->hasUnsavedChanges());

    std::optional<bool> saved;
    guarded->saveChanges([&](bool ok) { saved = ok; });
    ASSERT_EQ(saved, true);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE id = ? AND name = 'Green tea'", {tea}), 1);
    EXPECT_FALSE(guarded->hasUnsavedChanges());
}

// Pictures written outside the page (a sync pulling another device's edit,
// an import) show once the file says its products changed: a new picture, a
// first one for a product that had none, and one taken away.
TEST_F(InventoryPageTest, PicturesChangedOutsideThePageShowAfterTheChange)
{
    const QString tea = addProductRow("Tea", 2);
    const QString cups = addProductRow("Cups", 3);
    db->connection().execute("UPDATE products SET image = ? WHERE id = ?", {pngBytes(Qt::red), tea});
    open();
    ProductImageCache& images = *page->images();
    const auto colourOf = [&](const QString& id) {
        const QPixmap picture = images.image(id, std::nullopt);
        return picture.isNull() ? QColor() : picture.toImage().pixelColor(1, 1);
    };
    ORVO_TRY_COMPARE(colourOf(tea), QColor(Qt::red));
    ORVO_TRY_VERIFY(images.hasNone(cups));

    db->connection().execute("UPDATE products SET image = ? WHERE id = ?", {pngBytes(Qt::blue), tea});
    db->connection().execute("UPDATE products SET image = ? WHERE id = ?", {pngBytes(Qt::green), cups});
    ORVO_TRY_COMPARE(colourOf(tea), QColor(Qt::blue));
    ORVO_TRY_COMPARE(colourOf(cups), QColor(Qt::green));

    db->connection().execute("UPDATE products SET image = NULL WHERE id = ?", {tea});
    ORVO_TRY_VERIFY(images.hasNone(tea));
    EXPECT_TRUE(images.image(tea, std::nullopt).isNull());
}

TEST(ProductImageCacheTest, RecordBytesWinEvictionAndBadBytes)
{
    int reads = 0;
    QByteArray stored = pngBytes(Qt::red);
    ProductImageCache cache([&](const QString&) {
        ++reads;
        return std::optional<QByteArray>(stored);
    });
    (void)cache.image("p", std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.image("p", std::nullopt).isNull(); }, 5000));
    EXPECT_EQ(cache.image("p", std::nullopt).toImage().pixelColor(1, 1), QColor(Qt::red));
    // The product carries a new picture: it wins over the cached one.
    EXPECT_EQ(cache.image("p", pngBytes(Qt::blue)).toImage().pixelColor(1, 1), QColor(Qt::blue));
    stored = pngBytes(Qt::green);
    ProductImageCache::evictEverywhere("p");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cache.image("p", std::nullopt).isNull(); }, 5000));
    EXPECT_EQ(cache.image("p", std::nullopt).toImage().pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(reads, 2);
    // Corrupt and oversized bytes give no picture (the placeholder), no crash.
    EXPECT_TRUE(cache.image("bad", QByteArray("\x89PNG\r\n\x1a\n garbage")).isNull());
    EXPECT_TRUE(ProductImageCache::decode(QByteArray(ProductImageCache::kMaxBytes + 1, 'x')).isNull());
    QImage huge(8000, 6000, QImage::Format_Mono);
    huge.fill(0);
    QByteArray hugeBytes;
    QBuffer buffer(&hugeBytes);
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "PNG");
    EXPECT_TRUE(ProductImageCache::decode(hugeBytes).isNull());
    EXPECT_LE(ProductImageCache::decode(pngBytes(Qt::red, 1024)).width(), ProductImageCache::kSide);
}

// A product without a stored picture (none, or empty bytes, from the record
// or the database) is read once and then shows its placeholder for good; two
// views of one product share one read.
TEST(ProductImageCacheTest, NoPictureIsReadOnceAndSharedReadsAreOne)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;
        std::optional<QByteArray> carried;
    };
    for (const Case& c : {Case{"none stored", std::nullopt, std::nullopt}, Case{"empty stored", QByteArray(), std::nullopt},
                          Case{"empty carried", std::nullopt, QByteArray()}}) {
        SCOPED_TRACE(c.name);
        QStringList reads;
        ProductImageCache cache([&](const QString& id) {
            reads << id;
            return c.stored;
        });
        EXPECT_TRUE(cache.image("p", c.carried).isNull());
        ORVO_TRY_VERIFY(cache.hasNone("p"));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(cache.image("p", c.carried).isNull());
        QCoreApplication::processEvents();
        EXPECT_EQ(reads, QStringList{QStringLiteral("p")});
    }
    int reads = 0;
    ProductImageCache shared([&](const QString&) {
        ++reads;
        return std::optional<QByteArray>(pngBytes(Qt::red));
    });
    (void)shared.image("q", std::nullopt);  // the first view
    (void)shared.image("q", std::nullopt);  // the second, before the read
    ORVO_TRY_VERIFY(!shared.image("q", std::nullopt).isNull());
    EXPECT_EQ(reads, 1);
}

// Cards without a picture are blitted from frames kept per look: each card
// must still show its own type bar and border, whatever was painted before it.
TEST(InventoryCardLookTest, EachCardShowsItsOwnTypeBarAndBorderWhateverWasPaintedBefore)
{
    applyTheme();
    const ThemeData& theme = AppTheme::current();
    std::vector<Product> products(3);
    const ProductType types[] = {ProductType::product, ProductType::service, ProductType::consumable};
    for (int i = 0; i < 3; ++i) {
        products[size_t(i)].id = QStringLiteral("p%1").arg(i);
        products[size_t(i)].name = QStringLiteral("Card %1").arg(i);
        products[size_t(i)].type = types[i];
    }
    InventoryProductModel model;
    model.setProducts(products);
    InventoryCardDelegate delegate(nullptr);
    delegate.setCellWidth(150);
    struct Case {
        int row;
        bool hovered;
        QColor bar, border;
    };
    const Case cases[] = {
        {0, false, theme.colors.info, theme.colors.border},
        {1, false, theme.colors.accentPurple, theme.colors.border},
        {1, true, theme.colors.accentPurple, theme.scheme.primary},
        {2, false, theme.colors.warning, theme.colors.border},
        {0, true, theme.colors.info, theme.scheme.primary},
        {0, false, theme.colors.info, theme.colors.border},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.hovered ? " hovered" : ""));
        QImage image(170, 170, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        delegate.setHover(c.hovered ? c.row : -1, false);
        {
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(10, 10, 160, 160);
            delegate.paint(&painter, option, model.index(c.row));
        }
        const int left = 10, top = 10, bottom = 10 + 150;
        EXPECT_EQ(image.pixelColor(left, top + 75), c.border);           // the left edge, half way down
        EXPECT_EQ(image.pixelColor(left + 75, bottom - 3), c.bar);       // the type bar above the bottom edge
        EXPECT_EQ(image.pixelColor(left + 75, bottom - 1), c.border);    // the bottom edge over the bar
        EXPECT_EQ(image.pixelColor(left + 4, top + 20), theme.colors.surfaceVariant);
        // The frame goes on in bands: no seam, gap or overlap where one meets the next.
        for (const int y : {top + 63, top + 64, top + 127, top + 128}) {
            EXPECT_EQ(image.pixelColor(left, y), c.border) << "line " << y;
            EXPECT_EQ(image.pixelColor(left + 4, y), theme.colors.surfaceVariant) << "line " << y;
        }
        EXPECT_EQ(image.pixelColor(left + 1, top + 1), QColor(Qt::white));  // outside the rounded corner
        EXPECT_EQ(image.pixelColor(left + 160 - 5, top + 75), QColor(Qt::white));  // beside the card, in the gap
    }
}

// A card's picture is kept while what it shows stays the same: a figure,
// a selection or a name that changed shows at the next paint, and the card
// as it was looks as it did.
TEST(InventoryCardLookTest, ACardShowsWhatChangedSinceItWasLastPainted)
{
    applyTheme();
    Product tea;
    tea.id = QStringLiteral("tea");
    tea.name = QStringLiteral("Green tea");
    tea.price = 2.5;
    tea.displayStockQuantity = 5;
    InventoryProductModel model;
    model.setProducts({tea});
    InventoryCardDelegate delegate(nullptr);
    delegate.setCellWidth(150);
    const auto paint = [&] {
        QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 160, 160);
        delegate.paint(&painter, option, model.index(0));
        return image;
    };
    const QImage first = paint();
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    Product renamed = tea;
    renamed.name = QStringLiteral("Black tea");
    const Change changes[] = {
        {"stock figure", [&] { model.setStock({{tea.id, 9}}); }},
        {"selected", [&] { model.setSelection(true, {tea.id}); }},
        {"selection left", [&] { model.setSelection(false, {}); }},
        {"renamed", [&] { model.setProducts({renamed}); }},
    };
    QImage before = paint();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        const QImage after = paint();
        EXPECT_NE(after, before) << "painted as before the change";
        before = after;
    }
    model.setProducts({tea});
    EXPECT_EQ(paint(), first) << "the card as it was first";
}

// A card is drawn where it shows the first time and from its kept picture
// after that: the two look the same, for each kind of card and state.
TEST(InventoryCardLookTest, ACardLooksTheSameDrawnFirstAndFromItsPicture)
{
    applyTheme();
    Product tea;
    tea.id = QStringLiteral("tea");
    tea.name = QStringLiteral("Green tea from the high gardens, loose leaf");
    tea.price = 2.5;
    Product plan = tea;
    plan.id = QStringLiteral("plan");
    plan.name = QStringLiteral("Monthly box");
    plan.type = ProductType::service;
    struct Case {
        const char* name;
        Product product;
        bool multiSelect;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {"product", tea, false, Qt::LeftToRight},
        {"service", plan, false, Qt::LeftToRight},
        {"in a selection", tea, true, Qt::LeftToRight},
        {"right to left", tea, false, Qt::RightToLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InventoryProductModel model;
        model.setProducts({c.product});
        model.setStock({{c.product.id, 7}});
        model.setSelection(c.multiSelect, {c.product.id});
        InventoryCardDelegate delegate(nullptr);
        delegate.setCellWidth(150);
        const auto paint = [&] {
            QImage image(190, 190, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(0xf4, 0xf6, 0xf8));
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(17, 23, 160, 160);
            option.direction = c.direction;
            delegate.paint(&painter, option, model.index(0));
            return image;
        };
        const QImage first = paint();
        EXPECT_EQ(paint(), first) << "the picture made at the second paint";
        EXPECT_EQ(paint(), first) << "the picture kept";
    }
}

// A row's name is cut with an ellipsis where it does not fit its cell,
// whichever widths the same name was painted at before (whole where it
// fitted): the row looks as the row of a product named with the cut text.
TEST(InventoryCardLookTest, ANameIsCutWhereItDoesNotFitWhateverWidthCameBefore)
{
    applyTheme();
    InventoryCardDelegate delegate(nullptr);
    delegate.setMode(InventoryViewMode::list);
    const QSet<ListViewColumn> columns{ListViewColumn::price};
    delegate.setColumns(columns);
    const auto paintRow = [&](const QString& name, int width) {
        Product product;
        product.id = QStringLiteral("row");
        product.name = name;
        product.type = ProductType::service;
        InventoryProductModel model;
        model.setProducts({product});
        QImage image(width, 52, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, 52);
        delegate.paint(&painter, option, model.index(0));
        return image;
    };
    // The name's face and cell as the row lays them out.
    QFont face;
    {
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        face = QPainter(&probe).font();
    }
    face.setPixelSize(14);
    face.setWeight(QFont::Medium);
    const auto cut = [&](const QString& name, int width) {
        for (const ListCell& cell : listCells(width - 16, 52, columns, false))
            if (cell.kind == ListCell::name) return QFontMetricsF(face).elidedText(name, Qt::ElideRight, cell.box.width());
        return name;
    };
    const QString names[] = {QStringLiteral("Extra large stainless steel insulated water bottle with a bamboo lid"),
                             QStringLiteral("Stainless steel water bottle, large")};
    for (const QString& name : names)
        for (const int width : {1400, 900, 420, 320, 900, 1400, 320}) {
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(width));
            const QString shown = cut(name, width);
            if (shown != name) EXPECT_EQ(paintRow(name, width), paintRow(shown, width)) << "not cut as its cell cuts it";
            else (void)paintRow(name, width);
        }
    // The second name fits the widest row and is cut in the narrowest.
    EXPECT_EQ(cut(names[1], 1400), names[1]);
    EXPECT_NE(cut(names[1], 320), names[1]);
}

// A card's name is at most its lines with "…" ending the last one: a long
// name was wrapped whole, centred and cut off at the box's top and bottom,
// so half lines showed and nothing said the name went on.
TEST(InventoryCardLookTest, ANameShowsWholeLinesAndEndsInAnEllipsisWhenItGoesOn)
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    const double line = QFontMetricsF(font).lineSpacing();
    const QString longName = QStringLiteral("Single Origin Ethiopian Yirgacheffe Light Roast Whole Bean 1kg Bag");
    struct Case {
        QString name;
        double height;  // the box's height in lines
        int maxLines;
        int lines;      // lines shown, when cut
        bool cut;
    };
    const Case cases[] = {
        {longName, 2.4, 3, 2, true},
        {longName, 3.2, 3, 3, true},
        {longName, 0.6, 3, 1, true},
        {longName, 9, 3, 3, true},
        {QStringLiteral("Old Grinder"), 2.4, 3, 0, false},
        {QStringLiteral("Single Origin Ethiopian"), 3.2, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.toStdString() << " in " << c.height << " lines");
        const QRectF box(0, 0, 115, c.height * line);
        const QString shown = inventory_paint::shownText(font, c.name, box, c.maxLines);
        if (!c.cut) {
            EXPECT_EQ(shown, c.name) << "a name that fits is wrapped whole";
            continue;
        }
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        const QStringList lines = shown.split(QChar(QChar::LineSeparator));
        EXPECT_EQ(lines.size(), c.lines);
        for (const QString& l : lines) EXPECT_LE(QFontMetricsF(font).horizontalAdvance(l), 115.5) << l.toStdString();
        QString read = lines.join(QLatin1Char(' '));
        read.chop(1);
        EXPECT_TRUE(c.name.startsWith(read)) << read.toStdString() << ": the name's start, in order";
    }
}

// A service's plan badge keeps its period and shows the other plans' count
// in a pill at the badge's reading end; the amount gives way first. The
// count was "  +2" after the period, cut off with it on a narrow card.
TEST(InventoryCardLookTest, APlanBadgeShowsTheOtherPlansInAPillAtItsReadingEnd)
{
    applyTheme();
    const ThemeData& theme = AppTheme::current();
    Product gym;
    gym.id = QStringLiteral("gym");
    gym.name = QStringLiteral("Gym");
    gym.type = ProductType::service;
    InventoryProductModel model;
    model.setProducts({gym});
    model.setServicePlans({{gym.id, ServicePlanSummary{40.0, QStringLiteral("1 month"), 3}}});
    // The pill's ground as painted: the badge's tint, and the pill's over it.
    QColor tint = theme.colors.accentPurple;
    tint.setAlpha(36);
    QColor ground = theme.colors.accentPurple;
    ground.setAlpha(36 * 2 + 40);
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(theme.colors.surfaceVariant);
    {
        QPainter p(&probe);
        p.fillRect(probe.rect(), tint);
        p.fillRect(probe.rect(), ground);
    }
    const QColor pillGround = probe.pixelColor(0, 0);
    InventoryCardDelegate delegate(nullptr);
    for (const int width : {135, 200})
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(testing::Message() << width << (rtl ? " right to left" : " left to right"));
            delegate.setCellWidth(width);
            QImage image(width + 20, width + 20, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QRect card;
            {
                QPainter painter(&image);
                QStyleOptionViewItem option;
                option.rect = QRect(0, 0, width + 20, width + 20);
                option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
                card = delegate.cardRect(option.rect).toAlignedRect();
                delegate.paint(&painter, option, model.index(0));
            }
            int first = -1, last = -1;
            const int y = card.bottom() - 18;
            for (int x = card.left(); x <= card.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - pillGround.red()) > 2 || std::abs(c.green() - pillGround.green()) > 2 ||
                    std::abs(c.blue() - pillGround.blue()) > 2)
                    continue;
                if (first < 0) first = x;
                last = x;
            }
            ASSERT_GE(first, 0) << "no pill";
            EXPECT_GE(last - first, 12);
            if (rtl) EXPECT_LT(last, card.center().x()) << "the pill at the badge's left end";
            else EXPECT_GT(first, card.center().x()) << "the pill at the badge's right end";
        }
}

// In multi-select mode a chosen card's check stands apart from its
// backdrop in every theme: the dark theme's light primary check sat on a
// white backdrop (1.6:1), hardly apart from an empty circle.
TEST(InventoryCardLookTest, AChosenCardsCheckReadsOnItsBackdropInEveryTheme)
{
    Product bread;
    bread.id = QStringLiteral("bread");
    bread.name = QStringLiteral("Bread");
    InventoryProductModel model;
    model.setProducts({bread});
    model.setSelection(true, {bread.id});
    InventoryCardDelegate delegate(nullptr);
    delegate.setCellWidth(150);
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(appThemeOptionName(theme.option).toStdString());
        applyTheme(theme);
        QImage image(170, 170, QImage::Format_ARGB32_Premultiplied);
        image.fill(theme.pageBackground);
        {
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 170, 170);
            delegate.paint(&painter, option, model.index(0));
        }
        // Inside the mark's filled circle (centred 18 px in from the corner):
        // the check, cut out of it to the backdrop, against its primary fill.
        double best = 1;
        for (int y = 11; y <= 25; ++y)
            for (int x = 11; x <= 25; ++x)
                if ((x - 18) * (x - 18) + (y - 18) * (y - 18) <= 49)
                    best = std::max(best, toneContrast(image.pixelColor(x, y), theme.scheme.primary));
        EXPECT_GE(best, 3.0);
    }
    applyTheme();
}

// A category chip is as wide as its label in the chosen (bolder) weight:
// the chosen Arabic "All Products" was cut at its end.
TEST(CategoryChipTest, ALabelFitsItsChipChosenOrNot)
{
    for (const QString& label : {QStringLiteral("All Products"), QStringLiteral("جميع المنتجات"), QStringLiteral("Hot Drinks")})
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(label.toStdString() + (chosen ? " chosen" : ""));
            const CategoryChip chip(label, chosen, 0xe5c3);
            QFont bold = chip.font();
            bold.setPixelSize(13);
            bold.setWeight(QFont::DemiBold);
            // Padding, icon and gap around the label, as the chip paints them.
            const int room = chip.sizeHint().width() - (14 + 18 + 6 + 14);
            EXPECT_GE(room, QFontMetrics(bold).horizontalAdvance(label));
        }
}

// A chip's pill has no seam where its ends meet its middle, at any width,
// chosen or not: its edges are those of the rounded outline drawn whole.
TEST(CategoryChipTest, ThePillIsTheRoundedOutlineAtEveryWidth)
{
    applyTheme();
    const QColor primary = AppTheme::current().scheme.primary;
    for (const QString& label : {QStringLiteral("Tea"), QStringLiteral("Hot Drinks"), QStringLiteral("A much longer category")})
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(label.toStdString() + (chosen ? " chosen" : ""));
            CategoryChip chip(label, chosen, 0xe5c3);
            chip.resize(chip.sizeHint());
            QImage shown(chip.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            chip.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
            QImage outline(chip.size(), QImage::Format_ARGB32_Premultiplied);
            outline.fill(Qt::transparent);
            {
                QPainter p(&outline);
                p.setRenderHint(QPainter::Antialiasing);
                const QRectF pill = QRectF(outline.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
                p.setPen(chosen ? QPen(primary) : QPen(AppTheme::current().colors.border));
                p.setBrush(chosen ? primary : AppTheme::current().cardColor);
                p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            }
            ASSERT_EQ(shown.size(), outline.size());
            // The bands with neither icon nor label: the top and bottom lines,
            // the ends beyond the icon and the label.
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const bool band = y < 5 || y >= shown.height() - 5 || x < 12 || x >= shown.width() - 12;
                    if (band && shown.pixel(x, y) != outline.pixel(x, y))
                        FAIL() << "differs at " << x << "," << y << " of " << shown.width();
                }
        }
}

// In every theme a chip is drawn from the theme's colours and its label
// reads on its pill, chosen or not: the dark theme's chips were white, and
// the chosen one's white label sat on its light grey primary.
TEST(CategoryChipTest, EachThemesChipsAreItsOwnAndTheirLabelsRead)
{
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()})
        for (const bool chosen : {false, true}) {
            SCOPED_TRACE(appThemeOptionName(theme.option).toStdString() + (chosen ? " chosen" : ""));
            applyTheme(theme);
            CategoryChip chip(QStringLiteral("Hot Drinks"), chosen, 0xe5c3);
            chip.resize(chip.sizeHint());
            QImage shown(chip.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(theme.pageBackground);
            chip.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
            // The fill inside the pill, beside the label's start.
            const QColor fill = shown.pixelColor(chip.width() / 2, 3);
            EXPECT_EQ(fill, chosen ? theme.scheme.primary : theme.cardColor);
            // The label's strongest ink against that fill.
            double best = 1;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 40; x < shown.width() - 14; ++x)
                    best = std::max(best, toneContrast(shown.pixelColor(x, y), fill));
            EXPECT_GE(best, 4.5);
        }
    applyTheme();
}

// The stock strip of a card is drawn in the theme's primary with its
// on-primary text, so it is no white band on the dark theme's dark cards.
TEST_F(InventoryPageTest, TheStockStripIsThePrimaryBandInEveryTheme)
{
    addProductRow("Bread", 0);
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(appThemeOptionName(theme.option).toStdString());
        applyTheme(theme);
        page.reset();
        open();
        InventoryListView* view = content().grid()->view();
        auto* delegate = qobject_cast<InventoryCardDelegate*>(view->itemDelegate());
        ASSERT_TRUE(delegate);
        const QRect card = delegate->cardRect(view->visualRect(content().model()->index(0))).toAlignedRect();
        const QImage shot = view->viewport()->grab().toImage();
        int stripRows = 0;
        double best = 1;
        for (int y = card.top(); y < card.bottom(); ++y) {
            if (shot.pixelColor(card.left() + 3, y) != theme.scheme.primary) continue;
            ++stripRows;
            for (int x = card.left() + 4; x < card.right() - 4; ++x)
                best = std::max(best, toneContrast(shot.pixelColor(x, y), theme.scheme.primary));
        }
        EXPECT_GE(stripRows, 20);
        EXPECT_GE(best, 4.5);
        EXPECT_GE(toneContrast(theme.scheme.primary, theme.colors.surfaceVariant), 1.5) << "a band apart from the card";
    }
    applyTheme();
}

// The search box's upright divider before the filter button is a thin line
// in the theme's divider colour in every theme (it was the frame's own
// near-black line).
TEST_F(InventoryPageTest, TheToolsDividerIsAThinLineInTheDividerColour)
{
    addProductRow("Bread", 2);
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(appThemeOptionName(theme.option).toStdString());
        applyTheme(theme);
        page.reset();
        open();
        auto* divider = page->findChild<QFrame*>(QStringLiteral("toolsDivider"));
        ASSERT_TRUE(divider);
        EXPECT_EQ(divider->width(), 1);
        const QImage shot = page->grab().toImage();
        const QPoint middle = divider->mapTo(page.get(), QPoint(0, divider->height() / 2)) * shot.devicePixelRatio();
        EXPECT_EQ(shot.pixelColor(middle).rgb(), theme.colors.divider.rgb());
    }
    applyTheme();
}

// Painted, the chips are the bar's buttons for assistive tools: named by
// their labels, the chosen one selected, a press choosing as a click does.
TEST_F(InventoryPageTest, ToolsReadEachChipWithTheChosenOneSelectedAndPressThem)
{
    AccessibleNames::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    addProductRow("Soup", 4);
    addProductRow("Tea", 1);
    db->connection().execute("UPDATE products SET category_name = 'Meals' WHERE name = 'Soup'");
    db->connection().execute("UPDATE products SET category_name = 'Drinks' WHERE name = 'Tea'");
    open();
    auto* bar = content().findChild<CategoryChipBar*>(QStringLiteral("inventoryChips"));
    ASSERT_TRUE(bar);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(face);
    const auto read = [&] {
        QStringList chips;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* chip = face->child(i);
            if (!chip || chip->role() != QAccessible::Button) continue;
            chips << chip->text(QAccessible::Name) + (chip->state().selected ? QStringLiteral("*") : QString());
        }
        return chips;
    };
    ASSERT_EQ(read().size(), bar->count());
    EXPECT_EQ(read().first(), bar->chip(0).label + QStringLiteral("*"));
    EXPECT_EQ(read().mid(1), (QStringList{QStringLiteral("Drinks"), QStringLiteral("Meals")}));
    QAccessibleInterface* meals = face->child(face->childCount() - 1);
    ASSERT_TRUE(meals && meals->actionInterface());
    meals->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return content().model()->productCount() == 1; }, 5000));
    EXPECT_TRUE(read().contains(QStringLiteral("Meals*"))) << read().join(QLatin1Char(',')).toStdString();
}

// The chips are one painted bar: a click on a chip chooses its category
// (the bar made again from inside its own click), a press released on
// another chip or between chips chooses nothing.
TEST_F(InventoryPageTest, AChipClickedInTheBarChoosesItsCategory)
{
    addProductRow("Soup", 4);
    addProductRow("Bread", 2);
    addProductRow("Tea", 1);
    db->connection().execute("UPDATE products SET category_name = 'Meals', subcategory_name = 'Soups' WHERE name = 'Soup'");
    db->connection().execute("UPDATE products SET category_name = 'Meals' WHERE name = 'Bread'");
    db->connection().execute("UPDATE products SET category_name = 'Drinks' WHERE name = 'Tea'");
    open();
    auto* bar = content().findChild<CategoryChipBar*>(QStringLiteral("inventoryChips"));
    ASSERT_TRUE(bar);
    const auto shown = [bar] {
        QStringList chips;
        for (int i = 0; i < bar->count(); ++i)
            chips << bar->chip(i).entry + (bar->chip(i).selected ? QStringLiteral("*") : QString());
        return chips.join(QLatin1Char(','));
    };
    const auto centre = [bar](const QString& entry) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->chip(i).entry == entry) return bar->chipGeometry(i).center();
        ADD_FAILURE() << "no chip " << entry.toStdString();
        return QPoint();
    };
    EXPECT_EQ(shown(), QStringLiteral("All*,Drinks,Meals"));
    EXPECT_EQ(content().model()->productCount(), 3);

    QTest::mousePress(bar, Qt::LeftButton, {}, centre("Drinks"));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, centre("Meals"));
    const QPoint between = bar->chipGeometry(1).topLeft() - QPoint(4, -10);
    QTest::mouseClick(bar, Qt::LeftButton, {}, between);
    QTest::mouseClick(bar, Qt::RightButton, {}, centre("Meals"));
    EXPECT_EQ(bar->chipAt(between), -1);
    EXPECT_EQ(shown(), QStringLiteral("All*,Drinks,Meals"));
    EXPECT_EQ(content().model()->productCount(), 3);

    QTest::mouseClick(bar, Qt::LeftButton, {}, centre("Meals"));
    EXPECT_EQ(shown(), QStringLiteral("All,Meals*,Soups"));
    EXPECT_EQ(content().model()->productCount(), 2);
    QTest::mouseClick(bar, Qt::LeftButton, {}, centre("Soups"));
    EXPECT_EQ(shown(), QStringLiteral("All,Meals,Soups*"));
    EXPECT_EQ(content().model()->productCount(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, centre("All"));
    EXPECT_EQ(shown(), QStringLiteral("All*,Drinks,Meals"));
    EXPECT_EQ(content().model()->productCount(), 3);
}

// The view's first frame does not wait for the price bounds (they read every
// product); a price sheet asked for before any frame still gets them, and the
// range chosen there filters.
TEST_F(InventoryPageTest, APriceSheetAskedBeforeTheFirstFrameIsOfferedTheProductsBounds)
{
    std::optional<std::pair<double, double>> offered;
    prompts.priceSheet = [&offered](QWidget*, const InventoryFilter& f) {
        offered = std::pair{f.minPrice, f.maxPrice};
        return std::optional(std::pair{3.0, 10.0});
    };
    ProductImageCache images{[](const QString&) { return std::optional<QByteArray>(); }};
    InventoryContentInputs inputs;
    inputs.featureOn = [](const QString&) { return false; };
    InventoryContent view(*db, &images, std::move(inputs), prompts);
    std::vector<Product> products;
    for (const double price : {4.0, 2.0, 30.0}) {
        Product p;
        p.id = p.name = QStringLiteral("P%1").arg(price);
        p.price = price;
        products.push_back(p);
    }
    view.setProducts(std::move(products));
    view.chooseFilterOption(QStringLiteral("price_filter"));
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(*offered, (std::pair{2.0, 30.0}));
    ASSERT_EQ(view.filteredProducts().size(), 1u);
    EXPECT_EQ(view.filteredProducts().front().price, 4.0);
}

// The select-all button, the archived and price chips and the bulk buttons
// are made when first needed: each comes in its place and does its work.
TEST_F(InventoryPageTest, HeaderChipsAndBulkButtonsComeWhenNeeded)
{
    addProductRow("Soup", 4);
    addProductRow("Bread", 2);
    addProductRow("Tea", 30);
    prompts.priceSheet = [](QWidget*, const InventoryFilter&) { return std::optional(std::pair{3.0, 10.0}); };
    open();
    const auto shown = [this](const char* name) {
        auto* button = content().findChild<QToolButton*>(QString::fromLatin1(name));
        return button && button->isVisible() ? button : nullptr;
    };
    for (const char* name : {"archivedChip", "priceChip", "selectAllButton", "bulkArchiveButton", "bulkCategoryButton"})
        EXPECT_FALSE(shown(name)) << name;

    content().chooseFilterOption(QStringLiteral("price_filter"));
    content().filter().showArchived = true;
    content().selectCategory(QStringLiteral("All"));
    QToolButton* archived = shown("archivedChip");
    QToolButton* price = shown("priceChip");
    ASSERT_TRUE(archived && price);
    QCoreApplication::processEvents();
    // In the tools' frame, before the search box, the archived chip first.
    auto* search = content().findChild<QLineEdit*>(QStringLiteral("inventorySearch"));
    EXPECT_EQ(price->parentWidget(), search->parentWidget());
    EXPECT_LT(archived->geometry().right(), price->geometry().left());
    EXPECT_LT(price->geometry().right(), search->geometry().left());
    EXPECT_TRUE(price->text().startsWith(QStringLiteral("$3.00 - $10.00"))) << price->text().toStdString();
    price->click();
    EXPECT_FALSE(content().filter().hasPriceFilter());
    EXPECT_FALSE(shown("priceChip"));
    archived->click();
    EXPECT_FALSE(content().filter().showArchived);
    EXPECT_FALSE(shown("archivedChip"));

    content().enterMultiSelectMode();
    QToolButton* selectAll = shown("selectAllButton");
    ASSERT_TRUE(selectAll);
    EXPECT_FALSE(shown("bulkArchiveButton"));
    selectAll->click();
    EXPECT_EQ(content().selectedIds().size(), 3);
    EXPECT_TRUE(shown("bulkArchiveButton") && shown("bulkCategoryButton"));
    shown("bulkArchiveButton")->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Archive 3?")});
    content().exitMultiSelectMode();
    EXPECT_FALSE(shown("selectAllButton"));
    EXPECT_FALSE(shown("bulkArchiveButton"));
}

// While selecting, the selection chip is tinted in the primary colour; the
// bulk buttons are small circles, each its symbol's colour on a tint of it.
TEST_F(InventoryPageTest, TheSelectionChipAndTheBulkButtonsAreTinted)
{
    addProductRow("Soup", 4);
    addProductRow("Tea", 30);
    open();
    auto* chip = content().findChild<QToolButton*>(QStringLiteral("selectionChip"));
    ASSERT_TRUE(chip);
    const auto near = [](const QColor& a, const QColor& b, int within) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= within;
    };
    const auto tinted = [](QColor colour, const QColor& over) {
        colour.setAlpha(36);
        return toneOver(colour, over);
    };
    const auto at = [this](QWidget* w, QPoint p) { return content().grab(QRect(w->mapTo(&content(), p), QSize(1, 1))).toImage().pixelColor(0, 0); };
    const QPoint inside(3, chip->height() / 2);
    const QColor page = at(chip, inside);
    content().enterMultiSelectMode();
    QCoreApplication::processEvents();
    EXPECT_TRUE(near(at(chip, inside), tinted(AppTheme::current().scheme.primary, page), 6))
        << at(chip, inside).name().toStdString() << " on " << page.name().toStdString();
    content().selectAllVisible();
    QCoreApplication::processEvents();
    for (auto [name, colour] : {std::pair{"bulkArchiveButton", AppTheme::current().colors.error},
                                std::pair{"bulkCategoryButton", AppTheme::current().colors.info}}) {
        SCOPED_TRACE(name);
        auto* button = content().findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible());
        EXPECT_EQ(button->width(), button->height());
        // Just beside the button: what lies behind it.
        const QColor behind = at(button, QPoint(-2, button->height() / 2));
        EXPECT_TRUE(near(at(button, QPoint(4, button->height() / 2)), tinted(colour, behind), 8))
            << at(button, QPoint(4, button->height() / 2)).name().toStdString() << " by its edge";
        EXPECT_TRUE(near(at(button, QPoint(1, 1)), behind, 6)) << "its corner is not round";
    }
    content().exitMultiSelectMode();
    QCoreApplication::processEvents();
    EXPECT_TRUE(near(at(chip, inside), page, 3)) << "off, the chip lies on the page";
}

// The bulk archive question draws its title inside (no window frame draws it
// here) and fills Archive in the error colour, its words in the surface
// colour, after an unfilled Cancel; it answers which was pressed.
TEST_F(InventoryPageTest, TheBulkArchiveQuestionShowsItsTitleAndAnArchiveInTheErrorColour)
{
    addProductRow("Tea", 30);
    open();
    const InventoryPrompts prompts = InventoryPrompts::dialogs(*db);
    struct Case {
        int count;
        const char* press;
        const char* question;
        bool answer;
    };
    for (const Case c : {Case{1, "bulkArchiveConfirm", "Archive 1 product?", true},
                         Case{2, "bulkArchiveCancel", "Archive 2 products?", false}}) {
        SCOPED_TRACE(c.count);
        QString title, question, fill, ink, cancelFill;
        QTimer::singleShot(0, [&] {
            QDialog* dialog = nullptr;
            if (!QTest::qWaitFor([&] { return (dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) != nullptr; }))
                return;
            auto* heading = dialog->findChild<QLabel*>(QStringLiteral("bulkArchiveTitle"));
            auto* words = dialog->findChild<QLabel*>(QStringLiteral("bulkArchiveQuestion"));
            auto* yes = dialog->findChild<QPushButton*>(QStringLiteral("bulkArchiveConfirm"));
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("bulkArchiveCancel"));
            if (heading && heading->isVisible()) title = heading->text();
            if (words) question = words->text();
            if (yes && cancel) {
                const QImage shot = yes->grab().toImage();
                fill = shot.pixelColor(6, yes->height() / 2).name();
                yes->ensurePolished();
                ink = yes->palette().color(QPalette::ButtonText).name();
                cancelFill = cancel->grab().toImage().pixelColor(6, cancel->height() / 2).name();
            }
            if (auto* press = dialog->findChild<QPushButton*>(QString::fromLatin1(c.press))) press->click();
            else dialog->reject();
        });
        EXPECT_EQ(prompts.confirmArchive(&content(), c.count), c.answer);
        EXPECT_EQ(title, QStringLiteral("Archive"));
        EXPECT_EQ(question, QString::fromLatin1(c.question));
        EXPECT_EQ(fill, AppTheme::current().scheme.error.name());
        EXPECT_EQ(ink, AppTheme::current().scheme.surface.name());
        EXPECT_NE(cancelFill, fill) << "Cancel is filled like Archive";
    }
}

// The bar places its chips as lines that wrap, mirrored right to left, and
// draws each as a chip of its own draws it, hovered included.
TEST(CategoryChipTest, TheBarWrapsMirrorsAndDrawsEachChipAsALoneChip)
{
    applyTheme();
    std::vector<CategoryChipBar::Chip> chips;
    for (const QString& label : {QStringLiteral("All Products"), QStringLiteral("Hot Drinks"), QStringLiteral("جميع المنتجات"),
                                 QStringLiteral("Tea"), QStringLiteral("A much longer category")})
        chips.push_back({label, label, chips.empty(), chips.empty() ? char16_t(0xe5c3) : char16_t(0xe574)});
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget holder;
        holder.setLayoutDirection(direction);
        auto* bar = new CategoryChipBar(&holder);
        bar->setChips(chips);
        bar->resize(330, bar->heightForWidth(330));
        holder.resize(bar->size());
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
        QTest::mouseMove(bar, bar->chipGeometry(3).center());
        ASSERT_EQ(bar->count(), 5);
        int lines = 1;
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(i);
            const QRect box = bar->chipGeometry(i);
            EXPECT_TRUE(bar->rect().contains(box));
            if (i > 0 && box.top() > bar->chipGeometry(i - 1).top()) ++lines;
            else if (i > 0) {
                // Beside the one before, 8 pixels on in the reading direction.
                const QRect before = bar->chipGeometry(i - 1);
                EXPECT_EQ(direction == Qt::RightToLeft ? before.left() - box.right() - 1 : box.left() - before.right() - 1, 8);
            }
            if (i == 0 || box.top() > bar->chipGeometry(i - 1).top())
                EXPECT_EQ(direction == Qt::RightToLeft ? box.right() : box.left(),
                          direction == Qt::RightToLeft ? bar->width() - 1 : 0);
            EXPECT_EQ(bar->chipAt(box.center()), i);
        }
        EXPECT_GE(lines, 2);
        EXPECT_EQ(bar->heightForWidth(330), bar->chipGeometry(4).bottom() + 1);
        QImage drawn(bar->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        bar->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int i = 0; i < bar->count(); ++i) {
            SCOPED_TRACE(chips[std::size_t(i)].label.toStdString());
            QWidget alone;
            alone.setLayoutDirection(direction);
            auto* chip = new CategoryChip(chips[std::size_t(i)].label, chips[std::size_t(i)].selected, chips[std::size_t(i)].icon, &alone);
            chip->resize(chip->sizeHint());
            alone.resize(chip->size());
            alone.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
            // Hovered as the bar's chip under the pointer is, whatever the pointer does here.
            chip->setAttribute(Qt::WA_UnderMouse, i == 3);
            ASSERT_EQ(chip->size(), bar->chipGeometry(i).size());
            QImage own(chip->size(), QImage::Format_ARGB32_Premultiplied);
            own.fill(Qt::transparent);
            chip->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
            EXPECT_EQ(drawn.copy(bar->chipGeometry(i)), own);
        }
    }
}

// The archived count is "a small badge with the count in white on warning
// orange" at its own height (it was stretched to the row's, a tall pill).
TEST(InventoryFilterPopupTest, TheArchivedCountIsASmallBadge)
{
    applyTheme();
    InventoryFilterPopupInputs inputs;
    inputs.archivedCount = 3;
    auto* popup = new InventoryFilterPopup(inputs, nullptr);
    popup->show();
    QCoreApplication::processEvents();
    auto* badge = popup->findChild<QLabel*>(QStringLiteral("filterBadge"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    EXPECT_LE(badge->height(), badge->sizeHint().height()) << "stretched to " << badge->height() << " px";
    EXPECT_EQ(badge->grab().toImage().pixelColor(badge->width() / 2, 2), AppTheme::current().colors.warning);
    popup->close();
}

// The popup's groups are separated by dividers (no empty titles), the
// warehouse group only while warehouses are on; the price filter's mark is a
// small dot in the primary colour, shown only while the filter is on.
TEST(InventoryFilterPopupTest, GroupsStandBetweenDividersAndThePriceMarkIsASmallDot)
{
    applyTheme();
    const struct {
        bool warehouses;
        bool priceFilter;
        int dividers;
    } cases[] = {{false, false, 2}, {true, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.warehouses) * 2 + int(c.priceFilter));
        InventoryFilterPopupInputs inputs;
        inputs.showWarehouseFilter = c.warehouses;
        inputs.hasPriceFilter = c.priceFilter;
        auto* popup = new InventoryFilterPopup(inputs, nullptr);
        popup->show();
        QCoreApplication::processEvents();
        int dividers = 0;
        for (QFrame* f : popup->findChildren<QFrame*>(QStringLiteral("filterDivider"))) {
            ++dividers;
            EXPECT_EQ(f->height(), 1);
            EXPECT_EQ(f->grab().toImage().pixelColor(f->width() / 2, 0), AppTheme::current().colors.divider);
        }
        EXPECT_EQ(dividers, c.dividers);
        for (QLabel* l : popup->findChildren<QLabel*>())
            EXPECT_FALSE(l->text().isEmpty() && l->pixmap().isNull() && l->objectName() != QLatin1String("priceFilterDot"))
                << "an empty title stands for a divider";
        auto* dot = popup->findChild<QLabel*>(QStringLiteral("priceFilterDot"));
        EXPECT_EQ(dot != nullptr, c.priceFilter);
        if (dot) {
            EXPECT_TRUE(dot->text().isEmpty());
            EXPECT_LE(dot->height(), 10);
            EXPECT_EQ(dot->grab().toImage().pixelColor(4, 4), AppTheme::current().scheme.primary);
        }
        popup->close();
    }
}

// The price sheet rises from the bottom of the window it opens over, its
// title after a filter-list icon and the whole span in a box of its own.
TEST(PriceFilterSheetTest, ASheetFromTheBottomWithItsIconAndBoxedRange)
{
    applyTheme();
    QWidget window;
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PriceFilterSheet sheet(10, 60, 10, 60, &window);
    sheet.show();
    QCoreApplication::processEvents();
    const QRect area = window.geometry();
    EXPECT_EQ(sheet.geometry().bottom(), area.bottom());
    EXPECT_NEAR(sheet.geometry().center().x(), area.center().x(), 1);
    auto* icon = sheet.findChild<QLabel*>(QStringLiteral("priceSheetIcon"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap().isNull());
    auto* box = sheet.findChild<QFrame*>(QStringLiteral("priceRangeBox"));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isAncestorOf(sheet.findChild<QLabel*>(QStringLiteral("priceBounds"))));
    sheet.reject();
}

// The sheet keeps to the window's bottom edge while that window changes, and
// one opened from a dialog rests on the window under the dialog.
TEST(PriceFilterSheetTest, KeepsToTheBottomEdgeOfTheWindowUnderIt)
{
    applyTheme();
    QWidget window;
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto onTheEdge = [&](const QWidget& sheet) {
        const QRect area = window.geometry();
        return sheet.geometry().bottom() == area.bottom() && std::abs(sheet.geometry().center().x() - area.center().x()) <= 1 &&
               area.contains(sheet.geometry());
    };
    {
        PriceFilterSheet sheet(10, 60, 10, 60, &window);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return onTheEdge(sheet); }));
        EXPECT_EQ(sheet.width(), 560);
        // The window grows and moves: the sheet follows it.
        window.setGeometry(window.x() + 40, window.y() + 20, 1200, 760);
        EXPECT_TRUE(QTest::qWaitFor([&] { return onTheEdge(sheet); }))
            << "sheet " << sheet.geometry().bottom() << " window " << window.geometry().bottom();
        // Narrower than the sheet likes: it takes the window's width, never less than its minimum.
        window.resize(480, 600);
        EXPECT_TRUE(QTest::qWaitFor([&] { return onTheEdge(sheet) && sheet.width() == 480; })) << sheet.width();
        sheet.reject();
    }
    window.resize(1000, 700);
    QDialog dialog(&window);
    dialog.setGeometry(window.geometry().center().x() - 150, window.geometry().y() + 40, 300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    PriceFilterSheet sheet(10, 60, 10, 60, &dialog);
    sheet.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return onTheEdge(sheet); }))
        << "sheet " << sheet.geometry().bottom() << " dialog " << dialog.geometry().bottom();
    sheet.reject();
}

// Clear is the program's outlined button beside the filled Apply, both of
// one size (Clear's own sheet made it 13 px lower); on an Arabic page the
// span reads lowest first, as the slider under it does.
TEST(PriceFilterSheetTest, ClearAndApplyShareOneSizeAndTheSpanReadsLowestFirst)
{
    applyTheme();
    const QString sheetBefore = qApp->styleSheet();
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(sheetBefore);
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
    });
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PriceFilterSheet sheet(10, 60, 10, 60, &window);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        auto* clear = sheet.findChild<QPushButton*>(QStringLiteral("clearPriceButton"));
        auto* apply = sheet.findChild<QPushButton*>(QStringLiteral("applyPriceButton"));
        ASSERT_TRUE(clear && apply);
        EXPECT_EQ(clear->height(), apply->height());
        EXPECT_LE(std::abs(clear->width() - apply->width()), 1) << "the row's odd pixel goes to one of them";
        EXPECT_EQ(clear->property("variant").toString(), QStringLiteral("outlined"));
        // The span is one left-to-right run inside the Arabic line, else its
        // two amounts trade places and it reads "$60.00 - $10.00".
        auto* span = sheet.findChild<QLabel*>(QStringLiteral("priceBounds"));
        ASSERT_TRUE(span);
        const QString text = span->text();
        EXPECT_TRUE(text.contains(QStringLiteral("$10.00 - $60.00"))) << text.toStdString();
        if (sheet.layoutDirection() == Qt::RightToLeft)
            EXPECT_TRUE(text.startsWith(QChar(0x2066)) && text.endsWith(QChar(0x2069))) << "not isolated left to right";
        sheet.reject();
    }
}

TEST(PriceFilterSheetTest, TypedAmountsAndAnUpsideDownRange)
{
    applyTheme();
    PriceFilterSheet sheet(10, 60, 10, 60);
    QTest::keyClicks(sheet.minField(), "");
    sheet.minField()->clear();
    QTest::keyClicks(sheet.minField(), "12,5");
    EXPECT_DOUBLE_EQ(sheet.working().first, 12.5);
    sheet.maxField()->clear();
    QTest::keyClicks(sheet.maxField(), "11");
    // Typed above the maximum: the two ends are ordered.
    EXPECT_EQ(sheet.working(), std::make_pair(11.0, 12.5));
    sheet.maxField()->clear();
    QTest::keyClicks(sheet.maxField(), "999");
    EXPECT_DOUBLE_EQ(sheet.working().second, 60);
    EXPECT_EQ(sheet.maxField()->text(), "999");
    // Typed on an Arabic keyboard: Arabic-Indic digits and its decimal sign.
    sheet.maxField()->clear();
    for (const QChar c : QStringLiteral("٤٠٫٥")) {  // key presses with their text: QTest's clicks know only ASCII
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(sheet.maxField(), &press);
    }
    EXPECT_EQ(sheet.maxField()->text(), QStringLiteral("٤٠٫٥"));
    EXPECT_DOUBLE_EQ(sheet.working().second, 40.5);
    sheet.maxField()->clear();
    QTest::keyClicks(sheet.maxField(), "999");
    sheet.resize(440, 220);
    sheet.show();
    grabToPng(&sheet, "inventory_price_sheet");
    sheet.findChild<QPushButton*>("applyPriceButton")->click();
    ASSERT_TRUE(sheet.result());
    EXPECT_EQ(*sheet.result(), std::make_pair(12.5, 60.0));
}

}  // namespace
// The x ranges of a row that hold ink, runs closer than 8 pixels merged.
static std::vector<std::pair<int, int>> inkRuns(const QImage& shot, const QRect& row)
{
    const QColor background = shot.pixelColor(row.left() + row.width() / 2, row.top() + 2);
    std::vector<std::pair<int, int>> runs;
    for (int x = row.left(); x <= row.right(); ++x) {
        bool ink = false;
        for (int y = row.top() + 2; y < row.bottom() - 2 && !ink; ++y) ink = shot.pixelColor(x, y) != background;
        if (!ink) continue;
        if (!runs.empty() && x - runs.back().second < 8) runs.back().second = x;
        else runs.emplace_back(x, x);
    }
    return runs;
}

// Right to left the list is the left-to-right list mirrored: each row's
// texts stand at the mirrored places (start texts at the right edge of their
// cells, prices at the left), the titles over them, and the column button at
// the reading end of the header.
TEST_F(InventoryPageTest, TheListMirrorsRightToLeft)
{
    addProductRow("Soup", 4, QStringLiteral("B1"));
    db->connection().execute("UPDATE products SET category_name = 'Meals'");
    std::map<std::string, std::vector<std::pair<int, int>>> rows, titles;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        page.reset();
        open();
        content().setViewMode(InventoryViewMode::list);
        QCoreApplication::processEvents();
        InventoryListView* view = content().grid()->view();
        rows[locale] = inkRuns(view->viewport()->grab().toImage(), view->visualRect(content().model()->index(0)));
        QWidget* header = content().grid()->header();
        auto* button = header->findChild<QToolButton*>(QStringLiteral("columnSettingsButton"));
        if (!button) {
            ADD_FAILURE() << "no column button";
            break;
        }
        EXPECT_TRUE(button->isVisible());
        const int centre = button->geometry().center().x();
        EXPECT_TRUE(std::string(locale) == "ar" ? centre < header->width() / 4 : centre > header->width() * 3 / 4) << centre;
        button->hide();  // the titles alone
        titles[locale] = inkRuns(header->grab().toImage(), header->rect().adjusted(0, 0, -1, -1));
        button->show();
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    const auto mirroredMatch = [](const auto& ltr, const auto& rtl, int width) {
        if (ltr.size() != rtl.size()) return false;
        for (size_t i = 0; i < ltr.size(); ++i) {
            const auto& m = rtl[rtl.size() - 1 - i];
            if (std::abs(ltr[i].first - (width - 1 - m.second)) > 3 || std::abs(ltr[i].second - (width - 1 - m.first)) > 3)
                return false;
        }
        return true;
    };
    const int rowWidth = content().grid()->view()->visualRect(content().model()->index(0)).width();
    EXPECT_GE(rows["en"].size(), 5u) << "image, name, category, price, stock";
    const auto print = [](const auto& runs) {
        std::string out;
        for (const auto& [a, b] : runs) out += std::to_string(a) + "-" + std::to_string(b) + " ";
        return out;
    };
    EXPECT_TRUE(mirroredMatch(rows["en"], rows["ar"], rowWidth)) << print(rows["en"]) << "| " << print(rows["ar"]) << rowWidth;
    EXPECT_EQ(titles["en"].size(), 4u) << "Product, Category, Price, Stock";
    EXPECT_TRUE(mirroredMatch(titles["en"], titles["ar"], content().grid()->header()->width()))
        << print(titles["en"]) << "| " << print(titles["ar"]);
}

}  // namespace orvo::test
