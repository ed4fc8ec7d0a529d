// The till's cart sidebar picks a purchase order's warehouse with the shared
// selector: only for purchase orders, required, the default chosen once and
// told to the till, which answers with new inputs that must not echo back.
#include "app/data/app_database.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/widgets/warehouse_selector.h"
#include "app/l10n/app_localizations.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// The till's side: keeps the order type and warehouse and redraws the panel.
struct WarehouseTill {
    CartSidebar sidebar;
    OrderType type = OrderType::purchaseOrder;
    // Empty until the sidebar reports a warehouse or a test sets one; the empty state is what
    // makes the selector choose and report the default.
    std::optional<QString> warehouseId;
    // The reported ids in order, so a default chosen twice or an echoed input shows up as an extra
    // entry.
    QStringList told;

    WarehouseTill() { sidebar.resize(380, 720); }

    // Runs again from inside both callbacks: a report of "main" stores the id and hands the
    // sidebar fresh inputs before the report has returned. A sidebar that reported its inputs back
    // would recurse here.
    void redraw()
    {
        CartSidebarInputs in;
        in.orderType = type;
        in.warehouseId = warehouseId;
        in.database = &AppDatabase::getInstance();
        // The callbacks hold this pointer, so a till must stay where it was built for as long as
        // its sidebar lives.
        in.onOrderTypeChanged = [this](OrderType t) {
            type = t;
            redraw();
        };
        in.onWarehouseChanged = [this](const QString& id) {
            told << id;
            warehouseId = id;
            redraw();
        };
        sidebar.setInputs(std::move(in));
    }

    // Gives null when the sidebar has no selector. Otherwise waits up to five seconds for the
    // warehouses and then handles events still queued, so that a default reported after loading is
    // already in told.
    WarehouseSelector* loadedSelector()
    {
        WarehouseSelector* selector = sidebar.warehouseSelector();
        if (selector) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !selector->isLoading(); }, 5000));
        }
        QCoreApplication::processEvents();
        return selector;
    }
};

class CartSidebarWarehouseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::applyTheme();
        // Opens the cashier's file and begins the session.
        AppDatabase::reinitializeForUser(QStringLiteral("cashier"));
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the file is closed by the time dir_ removes
        // its folder.
        AppDatabase::closeDatabase();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
    }

    static void addWarehouse(const QString& id, const QString& name, bool isDefault = false)
    {
        WarehouseService service(AppDatabase::getInstance());
        db::WarehousesCompanion w;
        w.id = id;
        w.code = id.toUpper();
        w.name = name;
        w.isActive = true;
        service.createWarehouse(w);
        if (isDefault) service.setDefaultWarehouse(id);
    }

    // isVisibleTo asks whether the label would show if the selector did, so the sidebar need not
    // be on screen.
    static bool showsLabel(QWidget* selector, const QString& text)
    {
        for (const QLabel* label : selector->findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisibleTo(selector)) return true;
        }
        return false;
    }

    // Declared before appData_, which reads its path, and destroyed after it.
    QTemporaryDir dir_;
    test::ScopedEnv appData_{"LOCALAPPDATA", dir_.path().toUtf8()};
};

TEST_F(CartSidebarWarehouseTest, APurchaseOrderGetsTheDefaultOnceAndOtherOrdersNone)
{
    addWarehouse(QStringLiteral("annex"), QStringLiteral("Annex"));
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true);
    WarehouseTill till;
    till.type = OrderType::posOrder;
    till.redraw();
    EXPECT_EQ(till.sidebar.warehouseSelector(), nullptr) << "only a purchase order has a warehouse";

    till.type = OrderType::purchaseOrder;
    till.redraw();
    WarehouseSelector* selector = till.loadedSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(till.told, QStringList{QStringLiteral("main")}) << "the default, once, although the till redrew";
    EXPECT_EQ(till.sidebar.warehouseSelector(), selector) << "a redraw keeps the selector";
    EXPECT_EQ(selector->selectedWarehouseId(), QStringLiteral("main"));
    EXPECT_TRUE(selector->validate().isEmpty());
    EXPECT_TRUE(showsLabel(selector, QStringLiteral("Warehouse")));
    test::grabToPng(&till.sidebar, QStringLiteral("cart_sidebar_warehouse_en"));

    // The user's pick goes to the till and comes back as its input.
    selector->comboBox()->setCurrentIndex(0);
    emit selector->comboBox()->activated(0);  // as a user's pick does
    EXPECT_EQ(till.told.last(), QStringLiteral("annex"));
    EXPECT_EQ(selector->selectedWarehouseId(), QStringLiteral("annex"));
    EXPECT_EQ(selector->comboBox()->currentIndex(), 0);
    // One entry for the default and one for the pick; an echo of either would make three.
    EXPECT_EQ(till.told.size(), 2);

    till.type = OrderType::posOrder;
    // Leaving the purchase order takes the selector away, so the pointer held above must not be
    // used after this redraw.
    till.redraw();
    EXPECT_EQ(till.sidebar.warehouseSelector(), nullptr);
}

TEST_F(CartSidebarWarehouseTest, AKeptChoiceIsShownWithoutACallback)
{
    // The default is not the kept "annex", so a selector that applied the default would show the
    // wrong entry and fill told.
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true);
    addWarehouse(QStringLiteral("annex"), QStringLiteral("Annex"));
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    WarehouseTill till;
    till.warehouseId = QStringLiteral("annex");
    till.redraw();
    WarehouseSelector* selector = till.loadedSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(till.told.isEmpty());
    EXPECT_EQ(selector->comboBox()->currentData().toString(), QStringLiteral("annex"));
    EXPECT_TRUE(showsLabel(selector, QString::fromUtf8("المستودع")));
}

TEST_F(CartSidebarWarehouseTest, NoActiveWarehouseLeavesTheTillUntold)
{
    WarehouseTill till;
    till.redraw();
    WarehouseSelector* selector = till.loadedSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->comboBox()->isEnabled());
    EXPECT_TRUE(showsLabel(selector, QStringLiteral("No warehouses available")));
    // An empty text means valid, so with nothing to choose the required field still reports its
    // message.
    EXPECT_EQ(selector->validate(), QStringLiteral("Please select a warehouse"));
    EXPECT_TRUE(till.told.isEmpty());
}

}  // namespace
}  // namespace orvo
