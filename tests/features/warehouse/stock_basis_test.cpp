// One stock figure per product and warehouse, whatever made the product: the
// product service, an import, a pull, or a file from before warehouse rows.
// Every screen that shows the figure and every movement must agree, or the
// till sells from one number while the stock page shows another.
#include "base/workers/worker_pool.h"
#include "tests/features/warehouse/warehouse_ui_fixture.h"

#include "app/data/data_service/product_data_service.h"
#include "app/data/queries/settings_queries.h"
#include "app/features/inventory/services/inventory_stock_service.h"
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/table_export/services/table_import.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/models/warehouse_stock_list_model.h"
#include "app/features/warehouse/pages/warehouse_stock_page.h"
#include "app/features/warehouse/widgets/create_transfer_order_dialog.h"
#include "app/features/warehouse/widgets/quick_transfer_dialog.h"
#include "app/features/warehouse/widgets/stock_adjustment_dialog.h"
#include "app/features/warehouse/widgets/warehouse_filter_chips.h"
#include "app/widgets/warehouse_selector.h"

#include <QSignalSpy>

namespace orvo {
namespace {

using test::WarehouseUiFixture;

// make() turns each value into a product holding 50, with the same figure reached through
// different rows and columns; a new value needs a case there and an entry in the sources table.
enum class Source { productService, importedFile, pulled, earlierRelease };
// What move() does to the 50: nothing, an adjustment of -3, a count entered as 47, or a sale of
// one.
enum class Movement { none, adjustMinus3, countOf47, saleOfOne };

class StockBasisTest : public WarehouseUiFixture {
protected:
    void SetUp() override
    {
        WarehouseUiFixture::SetUp();
        addWarehouse(kMain, QStringLiteral("Main Warehouse"), true, true);
        addWarehouse(kBack, QStringLiteral("Back Room"));
    }

    // A product holding 50, made the way `source` says; its id.
    QString make(Source source, const QString& name)
    {
        switch (source) {
        case Source::productService: {
            Product p;
            p.name = name;
            p.price = 4;
            p.cost = 2;
            p.stockQuantity = 50;
            p.displayStockQuantity = 50;
            return ProductDataService(*db).addProduct(p);
        }
        case Source::importedFile: {
            const QStringList headers{QStringLiteral("Name"), QStringLiteral("Price"), QStringLiteral("Stock Quantity")};
            const ColumnMapping::Mapping mapping{{QStringLiteral("name"), headers[0]},
                                                 {QStringLiteral("price"), headers[1]},
                                                 {QStringLiteral("stockqty"), headers[2]}};
            // The importer pulls rows until the callback returns false; this flag gives it one row
            // and then ends the import.
            bool given = false;
            const auto report = TableImport::importRows(*db, ImportKind::products, headers, mapping,
                                                        [&](QStringList& row) {
                                                            if (given) return false;
                                                            row = {name, QStringLiteral("4"), QStringLiteral("50")};
                                                            given = true;
                                                            return true;
                                                        });
            EXPECT_EQ(report.imported, 1);
            // The product is found again by its name, so the names passed to make() must be unique
            // in the file.
            return idOf(name);
        }
        case Source::pulled:
            // As the product pull writes it: the synced stock on show, clean, no stock row.
            db->connection().execute(
                "INSERT INTO products (id, remote_id, name, price, cost, stock_qty, display_stock_qty, is_pushed) "
                "VALUES (?, 77, ?, 4, 2, 50, 50, 1)",
                {QStringLiteral("pulled-") + name, name});
            return QStringLiteral("pulled-") + name;
        case Source::earlierRelease:
            // A file from before stock rows: the product's own figures only.
            db->connection().execute(
                "INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty) VALUES (?, ?, 4, 2, 50, 50)",
                {QStringLiteral("old-") + name, name});
            return QStringLiteral("old-") + name;
        }
        return {};
    }

    // Returns an empty string when no product has the name, which the caller's ASSERT_FALSE on the
    // id turns into a failure.
    [[nodiscard]] QString idOf(const QString& name) const
    {
        const auto v = db->connection().queryValue("SELECT id FROM products WHERE name = ?", {name});
        return v ? v->text() : QString();
    }

    // Moves the stock; the change the movement's document line records (0 for none).
    qint64 move(Movement movement, const QString& id, const QString& name)
    {
        switch (movement) {
        // Leaves before the query at the end, as an untouched product has no document line to
        // read.
        case Movement::none: return 0;
        case Movement::adjustMinus3: stock().adjustStock(id, kMain, -3, QStringLiteral("broken")); break;
        case Movement::countOf47: {
            StockAdjustmentDialog dialog(*db, id, name, kMain);
            QSignalSpy loaded(dialog.warehouseSelector(), &WarehouseSelector::loaded);
            EXPECT_TRUE(loaded.wait(5000));
            // The count is recorded as a difference from the figure the dialog loaded, so 50 must
            // be there before 47 is entered: 47 - 50 gives the -3 read back below.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.currentStock() == 50; }, 5000))
                << "the count dialog shows " << dialog.currentStock();
            dialog.toggleMode(true);
            dialog.setQuantityText(QStringLiteral("47"));
            dialog.setReasonText(QStringLiteral("shelf count"));
            dialog.handleAdjustment();
            EXPECT_EQ(dialog.lastError(), QString());
            break;
        }
        // A sale returns 0 without reading its invoice line; its effect is checked through the
        // figures afterwards, 50 - 1 = 49.
        case Movement::saleOfOne: {
            Contact buyer = customer();
            InvoiceOptions options;
            options.warehouseId = kMain;
            (void)ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(id, 1, 4.0)},
                                              OrderType::posOrder, PaymentStatus::paid, options);
            return 0;
        }
        }
        // The highest id is taken as the line of the movement just made; for both the adjustment
        // and the count it holds -3.
        return scalar("SELECT quantity FROM invoice_lines WHERE product_id = ? ORDER BY id DESC LIMIT 1", {id});
    }

    // Opens a fresh dialog, switches its source to main and waits for the figure to load. The text
    // and the number must agree, so a label left behind by an older figure is caught as well.
    qint64 quickTransferFigure(const QString& id, const QString& name)
    {
        QuickTransferDialog dialog(*db, id, name);
        QSignalSpy loaded(&dialog, &QuickTransferDialog::stockLoaded);
        dialog.handleSourceWarehouseChanged(kMain);
        EXPECT_TRUE(loaded.wait(5000));
        EXPECT_EQ(dialog.stockText(), QStringLiteral("Available Stock: %1").arg(dialog.availableStock()));
        return dialog.availableStock();
    }

    // Returns -9999 when the product is missing or its line does not appear in time; no expected
    // figure has that value, so the comparison in the test fails instead of passing by chance.
    qint64 transferOrderFigure(const QString& id)
    {
        CreateTransferOrderDialog dialog(*db);
        dialog.handleSourceWarehouseChanged(kMain);
        QCoreApplication::processEvents();
        const auto row = db->products().findByKey(id);
        if (!row) return -9999;
        dialog.addProduct(*row);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.lineCount() == 1; }, 5000));
        return dialog.lineCount() == 1 ? dialog.availableStock(0) : -9999;
    }

    const QString kMain = QStringLiteral("main");
    const QString kBack = QStringLiteral("back");
};

TEST_F(StockBasisTest, EveryScreenShowsTheSameFigureAndEveryMovementStartsFromIt)
{
    struct Case {
        Source source;
        const char* label;
    };
    const Case sources[] = {{Source::productService, "made in the product service"},
                            {Source::importedFile, "imported from a file"},
                            {Source::pulled, "pulled by sync"},
                            {Source::earlierRelease, "from a file without stock rows"}};
    // recorded and after go separate ways for the sale: its change is not compared, so recorded is
    // 0, while after drops from 50 to 49.
    struct Step {
        Movement movement;
        const char* label;
        qint64 recorded;  // the change on the movement's document line
        qint64 after;
    };
    const Step steps[] = {{Movement::none, "untouched", 0, 50},
                          {Movement::adjustMinus3, "adjusted by -3", -3, 47},
                          {Movement::countOf47, "counted 47", -3, 47},
                          {Movement::saleOfOne, "one sold", 0, 49}};

    struct Made {
        QString id;
        QString name;
        QString label;
        qint64 expected;
    };
    // Four sources times four steps give 16 products. Each pair has its own product, so every
    // movement starts from 50 and no step builds on another.
    std::vector<Made> made;
    for (const Case& c : sources) {
        for (const Step& s : steps) {
            // Joins both labels, as in "pulled by sync counted 47", which keeps names unique;
            // make() also builds the pulled and old ids from it.
            const QString name = QStringLiteral("%1 %2").arg(QLatin1String(c.label), QLatin1String(s.label));
            SCOPED_TRACE(name.toStdString());
            const QString id = make(c.source, name);
            ASSERT_FALSE(id.isEmpty());
            EXPECT_EQ(stock().getWarehouseStock(id, kMain), 50) << "before any movement";
            EXPECT_EQ(move(s.movement, id, name), s.recorded);
            made.push_back({id, name, name, s.after});
        }
    }

    // The till and inventory maps and the page are loaded after the last movement, so each one
    // covers all 16 products in their final state.
    const auto till = TillCatalogue::loadPosWarehouseStock(*db);
    EXPECT_EQ(till.warehouseId, kMain);
    const auto inventory = InventoryStockService(*db).loadStockMap(std::nullopt);
    auto page = std::make_unique<WarehouseStockPage>(*db, ds().products().loadProducts());
    page->resize(1000, 700);
    page->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->chips() && !page->chips()->isLoading(); }, 5000));
    // The chips come first, then the pool is drained, and the last wait runs the event loop so
    // that finished results reach the page and its model.
    orvo::workerPool()->waitForDone();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading() && !page->listModel()->isSearching(); }, 5000));

    for (const Made& m : made) {
        SCOPED_TRACE(m.label.toStdString());
        EXPECT_EQ(till.stock.value(m.id, -9999), m.expected) << "the till";
        EXPECT_EQ(inventory.value(m.id, -9999), m.expected) << "the inventory";
        // The sum over all warehouses equals main's figure here because back holds 0, as checked
        // at the end of the loop.
        qint64 header = 0;
        // Stays at -9999 if the breakdown has no entry for main, so a missing entry is told apart
        // from a figure of 0.
        qint64 inMain = -9999;
        for (const auto& w : stock().getWarehouseStockBreakdown(m.id)) {
            header += w.displayStockQuantity;
            if (w.warehouseId == kMain) inMain = w.displayStockQuantity;
        }
        EXPECT_EQ(header, m.expected) << "the product header";
        EXPECT_EQ(inMain, m.expected) << "the product's warehouse dialog";
        Product shown;
        // With the id alone filled in, the figure has to come from the model's own stock and not
        // from the product passed in.
        shown.id = m.id;
        EXPECT_EQ(page->listModel()->stockOf(shown), m.expected) << "the stock page";
        EXPECT_EQ(quickTransferFigure(m.id, m.name), m.expected) << "a quick transfer";
        EXPECT_EQ(transferOrderFigure(m.id), m.expected) << "a transfer order";
        EXPECT_EQ(stock().getWarehouseStock(m.id, kBack), 0);
    }
}

// A transfer out of the default warehouse takes from the product's own figure
// (no row yet) and is not refused as short of stock.
TEST_F(StockBasisTest, ATransferFromAProductsOwnFigureMovesIt)
{
    const QString id = make(Source::earlierRelease, QStringLiteral("Tea"));
    (void)TransferService(*db).quickTransfer(kMain, kBack, id, 20, QStringLiteral("Quick transfer"));
    EXPECT_EQ(stock().getWarehouseStock(id, kMain), 30);
    EXPECT_EQ(stock().getWarehouseStock(id, kBack), 20);
    // 30 and not 50: with no warehouse given, the map holds main's figure, not the sum of 30 and
    // 20 over both.
    EXPECT_EQ(InventoryStockService(*db).loadStockMap(std::nullopt).value(id), 30) << "the default warehouse";
}

}  // namespace
}  // namespace orvo
