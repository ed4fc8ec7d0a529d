// The warehouse screens under the program's own theme, light and dark, in
// English and Arabic: the stock page, the adjustments history, the
// warehouse management page and the adjustment, create and quick transfer
// dialogs, the transfers page and its receive and details dialogs read whole
// (contrast, nothing cut).
#include "base/workers/worker_pool.h"
#include "tests/pages/page_test_theme.h"
#include "tests/features/warehouse/warehouse_ui_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include "app/pages/busy_spinner.h"

#include "app/features/warehouse/pages/stock_adjustments_history_page.h"
#include "app/features/warehouse/pages/transfer_orders_page.h"
#include "app/features/warehouse/pages/warehouse_management_page.h"
#include "app/features/warehouse/pages/warehouse_stock_page.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/widgets/create_transfer_order_dialog.h"
#include "app/features/warehouse/widgets/partial_receive_dialog.h"
#include "app/features/warehouse/widgets/transfer_order_details_dialog.h"
#include "app/features/warehouse/widgets/quick_transfer_dialog.h"
#include "app/features/warehouse/widgets/stock_adjustment_dialog.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace orvo {
namespace {

class WarehouseReadability : public test::WarehouseUiFixture {
protected:
    void TearDown() override
    {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        test::applyTheme();
        WarehouseUiFixture::TearDown();
    }
};

// While a page reads its list on a worker, its body is a turning ring; it
// gives way to the list once the answer is in. (The management page reads its
// short list at once.)
TEST_F(WarehouseReadability, PagesShowATurningRingWhileTheyLoad)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Store"), true, true);
    const Product salt = addProduct(QStringLiteral("Salt"), 2.0);
    setStock(salt.id, QStringLiteral("main"), 12);
    const std::pair<const char*, std::function<QWidget*()>> pages[] = {
        {"warehouse_stock", [&] { return new WarehouseStockPage(*db, {salt}); }},
        {"stock_history", [&] { return new StockAdjustmentsHistoryPage(*db, [] {}); }},
        {"transfer_orders", [&] { return new TransferOrdersPage(*db); }},
    };
    for (const auto& [name, make] : pages) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> page(make());
        page->resize(900, 600);
        page->show();
        auto* ring = page->findChild<QWidget*>(QStringLiteral("loadingRing"));
        ASSERT_TRUE(ring);
        EXPECT_TRUE(ring->isVisible());
        EXPECT_TRUE(ring->findChild<BusySpinner*>());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ring->isVisible(); }, 10000));
        orvo::workerPool()->waitForDone();
        QCoreApplication::processEvents();
    }
}

TEST_F(WarehouseReadability, ScreensAndDialogsReadInBothThemesAndLanguages)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Store"), true, true);
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop Floor"));
    const Product salt = addProduct(QStringLiteral("Salt"), 2.0, QStringLiteral("Pantry"));
    const Product tea = addProduct(QStringLiteral("Tea"), 3.0);
    setStock(salt.id, QStringLiteral("main"), 12);
    setStock(tea.id, QStringLiteral("shop"), 3);
    stock().adjustStock(salt.id, QStringLiteral("main"), 5, QStringLiteral("Found behind shelf"));
    stock().adjustStock(tea.id, QStringLiteral("shop"), -2, QStringLiteral("Broken"));
    // An order on its way with one line arrived in part and one not yet: the
    // receive dialog shows a chip of each kind.
    TransferService transfers(*db);
    auto order = db::TransferOrdersCompanion::insert(QString(), QString(), QStringLiteral("main"), QStringLiteral("shop"));
    const QString shipping = transfers.createTransferOrderWithLines(
        order, {db::TransferOrderLinesCompanion::insert(QString(), salt.id, 4),
                db::TransferOrderLinesCompanion::insert(QString(), tea.id, 2)});
    transfers.updateTransferOrderStatus(shipping, QStringLiteral("requested"));
    transfers.updateTransferOrderStatus(shipping, QStringLiteral("approved"));
    transfers.updateTransferOrderStatus(shipping, QStringLiteral("in_transit"));
    const auto firstLine = transfers.getTransferOrderLines(shipping).front();
    db::TransferOrderLinesCompanion arrived;
    arrived.id = firstLine.id;
    arrived.quantityReceived = 1;
    transfers.updateTransferOrderLine(arrived);

    const auto& looks = orvo::test::kLightAndDark;
    const std::pair<const char*, std::function<QWidget*()>> screens[] = {
        {"warehouse_stock", [&] { return new WarehouseStockPage(*db, {salt, tea}); }},
        {"stock_history", [&] { return new StockAdjustmentsHistoryPage(*db, [] {}); }},
        {"warehouse_management", [&] { return new WarehouseManagementPage(*db); }},
        {"stock_adjustment", [&] { return new StockAdjustmentDialog(*db, salt.id, salt.name, QStringLiteral("main")); }},
        // With a count typed: the preview's new stock (and a rise over it, in each mode).
        {"stock_adjustment_preview", [&] {
             auto* d = new StockAdjustmentDialog(*db, salt.id, salt.name, QStringLiteral("main"));
             d->setQuantityText(QStringLiteral("7"));
             return d;
         }},
        {"stock_adjustment_rise", [&] {
             auto* d = new StockAdjustmentDialog(*db, salt.id, salt.name, QStringLiteral("main"));
             d->toggleMode(false);
             d->setQuantityText(QStringLiteral("+30"));
             return d;
         }},
        {"transfer_create", [&] { return new CreateTransferOrderDialog(*db); }},
        {"transfer_quick", [&] { return new QuickTransferDialog(*db, salt.id, salt.name); }},
        {"transfer_orders", [&] { return new TransferOrdersPage(*db); }},
        {"transfer_receive", [&] { return new PartialReceiveDialog(*db, shipping); }},
        {"transfer_details", [&] { return new TransferOrderDetailsDialog(*db, shipping); }},
    };
    QStringList all;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        for (const char* language : {"en", "ar"}) {
            AppLocalizations::setActiveLocale(QString::fromLatin1(language));
            QApplication::setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                           : Qt::LeftToRight);
            for (const auto& [name, make] : screens) {
                std::unique_ptr<QWidget> screen(make());
                if (screen->isWindow() && qobject_cast<QDialog*>(screen.get()) == nullptr) screen->resize(1000, 700);
                screen->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get())) << name;
                // Lists load on a worker: wait for their first answer.
                const auto loaded = [&] {
                    if (auto* p = qobject_cast<WarehouseStockPage*>(screen.get())) return !p->isLoading();
                    if (auto* p = qobject_cast<StockAdjustmentsHistoryPage*>(screen.get())) return !p->isLoading();
                    if (auto* p = qobject_cast<TransferOrdersPage*>(screen.get())) return !p->isLoading();
                    return true;
                };
                EXPECT_TRUE(QTest::qWaitFor(loaded, 10000)) << name;
                orvo::workerPool()->waitForDone();
                QCoreApplication::processEvents();
                const QString shot = QStringLiteral("%1_read_%2_%3").arg(QLatin1String(name), QLatin1String(look.name),
                                                                           QLatin1String(language));
                test::grabToPng(screen.get(), shot);
                for (const QString& finding : test::unreadableTexts(screen.get()))
                    if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
                for (const QString& finding : test::clippedFields(screen.get())) all << shot + QStringLiteral(": ") + finding;
                // A dialog's scrolled body stands on the dialog's surface, not a panel of the page's colour.
                auto* scroll = qobject_cast<QDialog*>(screen.get()) ? screen->findChild<QScrollArea*>() : nullptr;
                if (scroll && scroll->widget()) {
                    const QImage drawn = screen->grab().toImage();
                    const QColor surface(drawn.pixel(2, drawn.height() / 2));
                    const QPoint inBody = scroll->widget()->mapTo(screen.get(), QPoint(scroll->widget()->width() / 2, 1));
                    if (QColor(drawn.pixel(inBody)) != surface)
                        all << shot + QStringLiteral(": the scrolled body is %1 on a %2 dialog")
                                          .arg(QColor(drawn.pixel(inBody)).name(), surface.name());
                }
            }
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// The buttons filled with the primary colour ("New Transfer", "Add Warehouse",
// the adjustment's active mode) write in the colour made for that fill: white
// on the dark theme's light grey read at 1.9:1.
TEST_F(WarehouseReadability, ButtonsOnThePrimaryFillReadInEveryTheme)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Store"), true, true);
    const Product salt = addProduct(QStringLiteral("Salt"), 2.0);
    const auto named = [](QWidget* screen, const QString& name) { return screen->findChild<QPushButton*>(name); };
    const auto reading = [](QWidget* screen, const QString& text) -> QPushButton* {
        for (auto* b : screen->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    };
    for (const auto& look : orvo::test::kLightAndDark) {
        test::applyTheme(look.theme());
        const std::tuple<const char*, std::function<QWidget*()>, std::function<QPushButton*(QWidget*, const QString&)>>
            screens[] = {
                {"newTransferButton", [&] { return new TransferOrdersPage(*db); }, named},
                {"addWarehouseButton", [&] { return new WarehouseManagementPage(*db); }, named},
                {"New Total",
                 [&] { return new StockAdjustmentDialog(*db, salt.id, salt.name, QStringLiteral("main")); }, reading},
            };
        for (const auto& [name, make, find] : screens) {
            SCOPED_TRACE(std::string(look.name) + " " + name);
            std::unique_ptr<QWidget> screen(make());
            if (!qobject_cast<QDialog*>(screen.get())) screen->resize(1000, 600);
            screen->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
            QPushButton* button = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (button = find(screen.get(), QString::fromLatin1(name))) &&
                                                     button->isVisible(); }, 5000));
            const QImage face = button->grab().toImage();
            // Inside the rounded ends, so what lies behind them does not count.
            const int inset = face.height() / 2;
            EXPECT_GE(test::textContrast(face, face.rect().adjusted(inset, 3, -inset, -3)), 4.5);
        }
    }
}

// A category header's stock and value pills read on their tint in either
// theme: at zero their orange on its pale tint was at 2:1 on the light theme.
TEST_F(WarehouseReadability, TheCategoryHeadersPillsReadOnTheirTintInEveryTheme)
{
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Store"), true, true);
    const Product salt = addProduct(QStringLiteral("Salt"), 2.0, QStringLiteral("Pantry"));
    const Product tea = addProduct(QStringLiteral("Tea"), 3.0, QStringLiteral("Drinks"));
    const Product oil = addProduct(QStringLiteral("Oil"), 4.0, QStringLiteral("Food"));
    setStock(salt.id, QStringLiteral("main"), 12);
    setStock(oil.id, QStringLiteral("main"), -3);
    for (ThemeData (*theme)() : {&AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        WarehouseStockPage page(*db, {salt, tea, oil});
        page.resize(1000, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 10000));
        orvo::workerPool()->waitForDone();
        QCoreApplication::processEvents();
        page.setGroupByCategory(true);
        QCoreApplication::processEvents();
        auto* list = page.findChild<QListView*>(QStringLiteral("stockList"));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->model()->rowCount(), 3) << "three collapsed categories";
        // Inside the value pill at each header's end. The list lays out its
        // new rows when it next gets to it: on a busy machine after the first
        // look, so the look is taken again until they are laid out.
        const auto contrasts = [&] {
            const QImage drawn = list->viewport()->grab().toImage();
            std::vector<double> found;
            for (int row = 0; row < 3; ++row) {
                const QRect r = list->visualRect(list->model()->index(row, 0));
                found.push_back(test::textContrast(drawn, QRect(r.right() - 40, r.center().y() - 8, 26, 14)));
            }
            return found;
        };
        (void)QTest::qWaitFor([&] {
            const std::vector<double> c = contrasts();
            return std::all_of(c.begin(), c.end(), [](double x) { return x >= 4.3; });
        }, 10000);
        const std::vector<double> found = contrasts();
        for (int row = 0; row < 3; ++row) EXPECT_GE(found[size_t(row)], 4.3) << "value pill, row " << row;
    }
}

}  // namespace
}  // namespace orvo
