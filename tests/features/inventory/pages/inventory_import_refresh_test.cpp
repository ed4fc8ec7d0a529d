// An import while the inventory and the till are open: the file is written on
// a worker's connection, and both show the imported products with their stock
// without the user leaving the page.
#include "app/data/app_database.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/inventory/pages/inventory_content.h"
#include "app/features/inventory/pages/inventory_page.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/table_export/services/import_list_refresh.h"
#include "app/features/table_export/services/import_result.h"
#include "app/features/table_export/widgets/table_import_flow.h"
#include "app/widgets/product_image_cache.h"
#include "base/sqlite/connection.h"
#include "base/workers/worker_pool.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/temp_env.h"
#include "tests/support/program_imports.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Dialogs are found among the application's top-level widgets by object name. Hidden ones are
// skipped, so a dialog that has been closed but not yet deleted is not picked up; the result is
// null when none is showing.
QWidget* shownInventoryImportDialog(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName)) return w;
    return nullptr;
}

// Waits up to 20 seconds, because the dialog opens some time after the step before it. The button
// is looked up again on each poll, so no pointer to an earlier dialog is kept. A failed ASSERT
// leaves this helper but not the calling test.
void clickInDialog(const char* dialog, const char* button)
{
    QPushButton* found = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* d = shownInventoryImportDialog(dialog);
        found = d ? d->findChild<QPushButton*>(QString::fromLatin1(button)) : nullptr;
        return found != nullptr;
    }, 20000)) << dialog;
    found->click();
}

// Gives each test its own database and keeps both screens as members, so they can be destroyed
// before that database is closed.
class InventoryImportRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::applyTheme();
        AppDatabase::reinitializeForUser(QStringLiteral("inventoryimport"));
        (void)WarehouseQueries(AppDatabase::getInstance()).ensureDefaultWarehouse();
        // As the main window does; no sync here.
        ImportListRefresh::attach(&window_, test::programImports(),
                                  []() -> AppDatabase& { return AppDatabase::getInstance(); }, {});
    }
    void TearDown() override
    {
        // The import leaves its report dialog open; it is closed here so that it does not remain
        // among the top-level widgets for the next test.
        if (QWidget* report = shownInventoryImportDialog("importReportDialog")) report->close();
        // The order matters: the screens go first because they read the database, then the worker
        // pool is drained so that no running task still uses it, and the database is closed last.
        till_.reset();
        page_.reset();
        orvo::workerPool()->waitForDone();
        AppDatabase::closeDatabase();
    }

    // Declared before local_, whose initializer takes a path from it. Members are destroyed in
    // reverse, so the environment override ends before the directory is removed.
    QTemporaryDir dir_;
    test::ScopedEnv local_{"LOCALAPPDATA", QFile::encodeName(dir_.filePath("local"))};
    // Plays the part of the main window as the object the import refresh is attached to.
    QObject window_;
    std::unique_ptr<InventoryPage> page_;
    std::unique_ptr<TillPage> till_;
};

TEST_F(InventoryImportRefreshTest, TheOpenListShowsImportedProductsWithTheirStock)
{
    // Every module switch off: the products tab alone.
    page_ = std::make_unique<InventoryPage>(AppDatabase::getInstance(), [](const QString&) { return false; }, StockAdjust());
    page_->resize(1000, 700);
    page_->show();
    InventoryPage* page = page_.get();
    // The content has to be checked as well as the loading flag, since content() can be null.
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoadingProducts() && page->content(); }, 20000));
    // Starting from an empty list means that the products seen later came from the import.
    ASSERT_TRUE(page->content()->filteredProducts().empty());
    till_ = std::make_unique<TillPage>(AppDatabase::getInstance());
    till_->resize(1000, 700);
    till_->show();
    TillPage* till = till_.get();
    ASSERT_TRUE(QTest::qWaitFor([till] { return till->isLoaded(); }, 20000));

    QByteArray csv = "name,barcode,price,stockQty\n";  // the headers of an exported file
    // Row i holds barcode 50000 + i, price i and stock 2i; the last one is "Item
    // 100,50100,100,200". With a different stock in each row, figures given to the wrong product
    // would show.
    for (int i = 1; i <= 100; ++i) csv += QStringLiteral("Item %1,%2,%3,%4\n").arg(i).arg(50000 + i).arg(i).arg(i * 2).toUtf8();
    QFile file(dir_.filePath("products.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv);
    // Closing flushes the text to disk before the import opens the file by its path.
    file.close();

    std::optional<ImportRun> run;
    TableImportFlow::Options options;
    // Returns the prepared path in place of a file dialog, which the test could not operate.
    options.pickFiles = [path = file.fileName()](QWidget*, FileFormat) { return QStringList{path}; };
    // The import receives the database's path, from which the worker can open a connection of its
    // own.
    options.databasePath = AppDatabase::getInstance().connection().path();
    options.lbpPerUsd = 89500;
    // The callback writes into the local run, so the test waits below until it holds a value
    // before reading it.
    TableImportFlow::importFromFiles(page, FileFormat::csv, test::programImports(), options,
                                     [&run](ImportRun r) { run = r; });
    // The two dialogs come one after the other, column mapping before currency, and have to be
    // answered in that order.
    clickInDialog("columnMappingDialog", "mappingImport");
    clickInDialog("currencySelectionDialog", "currencyContinue");
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.has_value(); }, 30000));
    ASSERT_EQ(run->files.size(), 1);
    ASSERT_EQ(run->files[0].report.imported, 100);

    // No page change: the page hears of the import and reads again.
    const auto shown = [page] {
        // An empty map is returned while the page has no content, so polling during a reload
        // simply tries again.
        std::map<QString, qint64> stock;
        if (!page->content()) return stock;
        for (const Product& p : page->content()->filteredProducts()) stock[p.name] = p.displayStockQuantity;
        return stock;
    };
    // Waits for the figure as well as the row count, because the products can be listed before
    // their stock is filled in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown().size() == 100 && shown()["Item 100"] == 200; }, 20000))
        << "shown: " << shown().size() << ", Item 100: " << shown()["Item 100"];
    // One snapshot is checked here row by row and again at the end against the till, so both
    // screens are held to the same figures.
    const auto stock = shown();
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(stock.at(QStringLiteral("Item %1").arg(i)), i * 2) << i;

    // The open till sells from the imported catalogue with the same stock.
    const auto sold = [till] {
        std::map<QString, qint64> stock;
        for (const Product& p : till->catalogue().products()) stock[p.name] = p.displayStockQuantity;
        return stock;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return sold().size() == 100 && sold()["Item 100"] == 200; }, 20000))
        << "till: " << sold().size() << ", Item 100: " << sold()["Item 100"];
    EXPECT_EQ(sold(), stock);
}

// A picture a sync pulls (another device's edit of a product) shows on the
// open inventory and the open till: the new one, and none once taken away.
TEST_F(InventoryImportRefreshTest, APulledPictureShowsOnTheOpenInventoryAndTill)
{
    AppDatabase& db = AppDatabase::getInstance();
    // Builds a small PNG of a single colour. PNG is lossless, so the colour read back can be
    // compared exactly.
    const auto picture = [](QColor colour) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    (void)db.products().insert(db::ProductsCompanion::insert(QStringLiteral("p-tea"), QStringLiteral("Tea"), 2, 1));
    db.connection().execute("UPDATE products SET image = ? WHERE id = 'p-tea'", {picture(Qt::red)});
    page_ = std::make_unique<InventoryPage>(db, [](const QString&) { return false; }, StockAdjust());
    page_->resize(1000, 700);
    page_->show();
    till_ = std::make_unique<TillPage>(db);
    till_->resize(1000, 700);
    till_->show();
    TillPage* till = till_.get();
    InventoryPage* page = page_.get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoadingProducts() && page->content() && till->isLoaded(); }, 20000));
    // A picture that is not available yet gives a null pixmap and so an invalid colour, which
    // equals neither red nor blue; the callers therefore poll until the expected one appears.
    const auto colourIn = [](ProductImageCache* images) {
        const QPixmap shown = images->image(QStringLiteral("p-tea"), std::nullopt);
        return shown.isNull() ? QColor() : shown.toImage().pixelColor(1, 1);
    };
    // The inventory and the till each have an image cache, so both are waited for separately.
    for (ProductImageCache* images : {page->images(), till->images()})
        EXPECT_TRUE(QTest::qWaitFor([&] { return colourIn(images) == QColor(Qt::red); }, 20000));

    // Just the row is written and no screen is told by the test. A cache that kept the old picture
    // would go on returning red until the wait runs out.
    db.connection().execute("UPDATE products SET image = ? WHERE id = 'p-tea'", {picture(Qt::blue)});
    for (ProductImageCache* images : {page->images(), till->images()})
        EXPECT_TRUE(QTest::qWaitFor([&] { return colourIn(images) == QColor(Qt::blue); }, 20000));

    // Asks hasNone() instead of testing for a null pixmap, which is also what a picture still
    // being loaded looks like.
    db.connection().execute("UPDATE products SET image = NULL WHERE id = 'p-tea'");
    for (ProductImageCache* images : {page->images(), till->images()})
        EXPECT_TRUE(QTest::qWaitFor([&] { return images->hasNone(QStringLiteral("p-tea")); }, 20000));
}

// A sync's pull commits products while the inventory or the till is open and
// a person's keys are on one of its controls: the page reads its rows again
// and the keys stay on that control, not fallen to nothing.
TEST_F(InventoryImportRefreshTest, APulledProductKeepsTheFocusOnTheOpenPagesControl)
{
    struct Case {
        const char* name;
        bool till;
        const char* control;
    };
    // The database is kept across the four cases, so this counter gives each inserted product an
    // id, barcode and name not used before.
    int pulled = 0;
    for (const Case& c : {Case{"inventory search", false, "inventorySearch"}, Case{"inventory list", false, "inventoryProducts"},
                          Case{"till search button", true, "searchButton"}, Case{"till new order", true, "newOrderButton"}}) {
        SCOPED_TRACE(c.name);
        // Owns the screen for one pass and destroys it at the end of that pass. It is declared
        // before the two functions, which hold a raw pointer to the screen and are gone before it.
        std::unique_ptr<QWidget> screen;
        std::function<bool(const QString&)> lists;
        std::function<bool()> loaded;
        if (c.till) {
            auto* till = new TillPage(AppDatabase::getInstance());
            screen.reset(till);
            loaded = [till] { return till->isLoaded(); };
            lists = [till](const QString& name) {
                const auto& products = till->catalogue().products();
                return std::any_of(products.begin(), products.end(), [&](const Product& p) { return p.name == name; });
            };
        } else {
            auto* page = new InventoryPage(AppDatabase::getInstance(), [](const QString&) { return false; }, StockAdjust());
            screen.reset(page);
            loaded = [page] { return !page->isLoadingProducts() && page->content(); };
            lists = [page](const QString& name) {
                if (!page->content()) return false;
                // Held in a local so that begin and end belong to the same container.
                const auto products = page->content()->filteredProducts();
                return std::any_of(products.begin(), products.end(), [&](const Product& p) { return p.name == name; });
            };
        }
        screen->resize(1000, 700);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        // From the second case on, a product from the first must already be listed. That ensures
        // the opening load is over before the focus is set, so a later reload is caused by the
        // insert below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded() && (pulled == 0 || lists(QStringLiteral("Pulled 0"))); }, 20000));
        QWidget* control = screen->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_TRUE(control && control->isVisible()) << c.control;
        control->setFocus(Qt::TabFocusReason);
        // Asks the screen for its focus widget rather than the application, whose answer depends
        // on which window is active.
        ASSERT_EQ(screen->focusWidget(), control);
        // As a pull's commit: the products table written, the open views told.
        const QString name = QStringLiteral("Pulled %1").arg(pulled);
        AppDatabase::getInstance().connection().execute(
            "INSERT INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty) VALUES (?, ?, ?, 3, 1, 5, 5)",
            {sql::SqlValue(QStringLiteral("p-pulled-%1").arg(pulled)), sql::SqlValue(QStringLiteral("99000%1").arg(pulled)),
             sql::SqlValue(name)});
        // Raised after the name is built, so the wait below still looks for the product just
        // inserted.
        ++pulled;
        ASSERT_TRUE(QTest::qWaitFor([&] { return lists(name); }, 20000));
        // Lets events queued by the reload run first, so a focus change that comes late is seen by
        // the checks below.
        QCoreApplication::processEvents();
        QWidget* now = screen->focusWidget();
        ASSERT_TRUE(now) << "the focus fell to nothing";
        // Compared by object name and not by pointer, so a page that rebuilds the control passes
        // as long as the focus is on the new one.
        EXPECT_EQ(now->objectName(), QString::fromLatin1(c.control));
        EXPECT_TRUE(now->isVisible());
    }
}

}  // namespace
}  // namespace orvo
