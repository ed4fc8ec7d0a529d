// The till keeps the keyboard focus through a sync's redraw: a save asks for
// a sync, whose pull writes the saved product again (a new version, a new
// category) while the person's keys are on one of the till's controls. The
// till reads its catalogue again, the cart's lines take the fresh product and
// the chips are made anew, and the keys are still on the same control: the
// same tile, the same line, the same chip, the same button.
#include "app/features/pos/services/till_catalogue.h"
#include "app/features/pos/widgets/cart_line_row.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/cart_sidebar_order_button.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/product_grid.h"
#include "app/features/pos/widgets/product_grid_model.h"
#include "app/features/pos/widgets/till_page.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using orvo::TillPage;

class TillFocusTest : public orvo::test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        orvo::test::applyTheme();
        for (const char* name : {"Tea", "Coffee", "Milk"}) {
            auto row = orvo::db::ProductsCompanion::insert(QStringLiteral("p-%1").arg(QLatin1String(name)),
                                                           QString::fromLatin1(name), 2.5, 1);
            row.categoryName = QStringLiteral("Drinks");
            db->products().insert(row);
        }
    }
    // As a pull's commit of the saved product: its row written again with a
    // new price and, from the second pull on, a category the till did not have.
    void pullSavedProduct(int pull)
    {
        db->connection().execute("UPDATE products SET price = ?, category_name = ? WHERE id = 'p-Tea'",
                                 {orvo::sql::SqlValue(3.0 + pull),
                                  orvo::sql::SqlValue(pull == 0 ? QStringLiteral("Drinks") : QStringLiteral("Hot %1").arg(pull))});
    }
    // The till shown and loaded, with Tea and Milk in its cart.
    static void showWithTeaAndMilk(TillPage& till)
    {
        till.resize(1300, 760);
        till.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till));
        ASSERT_TRUE(QTest::qWaitFor([&] { return till.isLoaded(); }, 30000));
        for (const char* name : {"Tea", "Milk"}) {
            const auto& products = till.catalogue().products();
            till.addToCart(*std::find_if(products.begin(), products.end(),
                                         [&](const orvo::Product& p) { return p.name == QLatin1String(name); }));
        }
        ASSERT_EQ(sidebarOf(till)->lineRows().size(), 2u);
    }
    static double shownPrice(TillPage& till)
    {
        const auto& products = till.catalogue().products();
        const auto tea = std::find_if(products.begin(), products.end(), [](const orvo::Product& p) { return p.id == QLatin1String("p-Tea"); });
        return tea == products.end() ? 0.0 : tea->price;
    }
    static orvo::CartSidebar* sidebarOf(TillPage& till)
    {
        return till.findChild<orvo::CartSidebar*>(QStringLiteral("cartSidebar"));
    }
};

// Where the keys are put, and whether they are still on that control after the pull.
struct FocusCase {
    const char* name;
    std::function<QWidget*(TillPage&)> focus;
    std::function<bool(TillPage&, QWidget*)> same;
};

orvo::CartLineRow* rowOf(TillPage& till, const QString& productId)
{
    const auto rows = till.findChild<orvo::CartSidebar*>(QStringLiteral("cartSidebar"))->lineRows();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](orvo::CartLineRow* r) { return r->line()->product.id == productId; });
    return at == rows.end() ? nullptr : *at;
}

QWidget* stepOf(TillPage& till, const QString& productId, bool plus)
{
    orvo::CartLineRow* row = rowOf(till, productId);
    if (!row) return nullptr;
    return plus ? static_cast<QWidget*>(row->plusButton()) : row->minusButton();
}

// The grid with its current tile on the product `id`.
QWidget* onTile(TillPage& till, const QString& id)
{
    orvo::ProductGrid* grid = till.content()->grid();
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (const auto* p = grid->model()->productAt(row); p && p->id == id) grid->view()->setCurrentIndex(grid->model()->index(row, 0));
    return grid->view();
}

QString tileProduct(TillPage& till)
{
    orvo::ProductGrid* grid = till.content()->grid();
    const auto* p = grid->model()->productAt(grid->view()->currentIndex().row());
    return p ? p->id : QString();
}

QWidget* chipOf(TillPage& till, const QString& entry)
{
    for (auto* chip : till.content()->chipsRow()->findChildren<QPushButton*>(QStringLiteral("categoryChip")))
        if (chip->isVisible() && chip->property("entry").toString() == entry) return chip;
    return nullptr;
}

TEST_F(TillFocusTest, ThePullAfterASaveLeavesTheKeysOnTheSameTillControl)
{
    const FocusCase cases[] = {
        {"the saved product's tile",
         [](TillPage& till) { return onTile(till, QStringLiteral("p-Tea")); },
         [](TillPage& till, QWidget* now) {
             return now == till.content()->grid()->view() && tileProduct(till) == QLatin1String("p-Tea");
         }},
        {"another product's tile",
         [](TillPage& till) { return onTile(till, QStringLiteral("p-Coffee")); },
         [](TillPage& till, QWidget* now) {
             return now == till.content()->grid()->view() && tileProduct(till) == QLatin1String("p-Coffee");
         }},
        {"the + of the saved product's cart line", [](TillPage& till) { return stepOf(till, QStringLiteral("p-Tea"), true); },
         [](TillPage& till, QWidget* now) { return now && now == stepOf(till, QStringLiteral("p-Tea"), true); }},
        {"the - of another cart line", [](TillPage& till) { return stepOf(till, QStringLiteral("p-Milk"), false); },
         [](TillPage& till, QWidget* now) { return now && now == stepOf(till, QStringLiteral("p-Milk"), false); }},
        {"the saved product's cart line", [](TillPage& till) { return rowOf(till, QStringLiteral("p-Tea")); },
         [](TillPage& till, QWidget* now) { return now && now == rowOf(till, QStringLiteral("p-Tea")); }},
        {"the chosen category chip", [](TillPage& till) { return chipOf(till, QString::fromLatin1(orvo::TillCatalogue::kAll)); },
         [](TillPage& till, QWidget* now) {
             return now && now == chipOf(till, QString::fromLatin1(orvo::TillCatalogue::kAll));
         }},
        {"another category chip", [](TillPage& till) { return chipOf(till, QStringLiteral("Drinks")); },
         [](TillPage& till, QWidget* now) { return now && now == chipOf(till, QStringLiteral("Drinks")); }},
        {"the order button", [](TillPage& till) -> QWidget* { return sidebarOf(till)->orderButton(); },
         [](TillPage& till, QWidget* now) { return now && now == sidebarOf(till)->orderButton(); }},
    };
    TillPage till(*db);
    ASSERT_NO_FATAL_FAILURE(showWithTeaAndMilk(till));

    int pull = 0;
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = c.focus(till);
        ASSERT_TRUE(control && control->isVisible());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(till.focusWidget(), control);
        const double price = 3.0 + pull;
        pullSavedProduct(pull++);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return shownPrice(till) == price && rowOf(till, QStringLiteral("p-Tea")) &&
                   rowOf(till, QStringLiteral("p-Tea"))->line()->product.price == price;
        }, 20000));
        QCoreApplication::processEvents();
        QWidget* now = till.focusWidget();
        ASSERT_TRUE(now) << "the focus fell to nothing";
        EXPECT_TRUE(now->isVisible()) << now->objectName().toStdString();
        EXPECT_TRUE(c.same(till, now)) << "the focus is on " << now->objectName().toStdString();
    }
}

// Lines added after the till was built are reached where they read: Tab
// walks every line's controls, top line first, before the bar under the
// cart (the order button), not after it.
TEST_F(TillFocusTest, TabReachesTheCartLinesBeforeTheBarUnderThem)
{
    TillPage till(*db);
    ASSERT_NO_FATAL_FAILURE(showWithTeaAndMilk(till));
    QCoreApplication::processEvents();
    QList<QWidget*> walked;
    QWidget* order = sidebarOf(till)->orderButton();
    for (QWidget* w = till.nextInFocusChain(); w && w != &till && walked.size() < 400; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible()) walked << w;
    const qsizetype orderAt = walked.indexOf(order);
    ASSERT_GE(orderAt, 0);
    qsizetype previous = -1;
    for (const char* id : {"p-Tea", "p-Milk"}) {
        SCOPED_TRACE(id);
        const qsizetype minus = walked.indexOf(stepOf(till, QString::fromLatin1(id), false));
        const qsizetype plus = walked.indexOf(stepOf(till, QString::fromLatin1(id), true));
        ASSERT_GE(minus, 0);
        ASSERT_GE(plus, 0);
        EXPECT_LT(std::max(minus, plus), orderAt) << "the line is reached after the order button";
        EXPECT_GT(std::min(minus, plus), previous) << "the lines are reached out of their order";
        previous = std::max(minus, plus);
    }
}

}  // namespace
