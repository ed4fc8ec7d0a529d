// The product page's warehouse stock dialog is its way into adjustments: a
// row's "Adjust Stock" closes the dialog and names that row's warehouse.
#include "app/features/inventory/widgets/product_details_dialogs.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(ProductStockDialogTest, EachRowAdjustsItsOwnWarehouse)
{
    test::applyTheme();
    QWidget page;
    page.show();
    const std::vector<WarehouseStockInfo> breakdown = {{QStringLiteral("main"), QStringLiteral("Main Warehouse"), 4, 4},
                                                       {QStringLiteral("shop"), QStringLiteral("Shop"), 0, -2}};
    QStringList adjusted;
    ProductDetailsDialogs::showWarehouseStock(&page, breakdown, false,
                                              [&](const QString& id) { adjusted << id; });
    QPointer<QDialog> dialog = page.findChild<QDialog*>();
    ASSERT_TRUE(dialog);
    const auto buttons = dialog->findChildren<QToolButton*>(QStringLiteral("adjustStock"));
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Adjust Stock"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Adjust Stock")) << "labelled, not an icon found by hovering";
    EXPECT_TRUE(buttons[1]->isVisibleTo(dialog));
    // The row is as tall as its button: a clipped row left the label unreadable.
    for (QToolButton* button : buttons)
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->height() >= button->sizeHint().height(); }, 5000))
            << button->height() << " of " << button->sizeHint().height();
    buttons[1]->click();
    EXPECT_EQ(adjusted, QStringList{QStringLiteral("shop")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 5000)) << "the stock dialog closes first";

    // Without an adjust action (a loading or empty breakdown) there is nothing to press.
    ProductDetailsDialogs::showWarehouseStock(&page, {}, false);
    dialog = page.findChild<QDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChildren<QToolButton*>(QStringLiteral("adjustStock")).isEmpty());
    dialog->close();
}

}  // namespace
}  // namespace orvo
