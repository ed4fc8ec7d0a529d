// The cancellation reason dialog by keyboard alone, offscreen: a reason is
// chosen with the keys, Enter confirms it, and Enter before any reason leaves
// the dialog open.
#include "app/features/sales_orders/services/sales_order_offers.h"
#include "app/features/sales_orders/widgets/cancellation_reason_dialog.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(CancellationReasonKeysTest, EnterConfirmsTheReasonChosenByKeys)
{
    CancellationReasonDialog dialog(QStringLiteral("4"), true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const QString first = SalesOrderOffers::cancellationReasons().front();
    auto* option = dialog.findChild<QRadioButton*>(first);
    ASSERT_NE(option, nullptr);
    option->setFocus(Qt::TabFocusReason);
    QTest::keyClick(option, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Enter with no reason chosen closed the dialog";
    QTest::keyClick(option, Qt::Key_Space);
    ASSERT_TRUE(dialog.canConfirm());
    QTest::keyClick(option, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter pressed Cancel, not the confirmation";
    EXPECT_EQ(dialog.reason(), first);
}

}  // namespace
}  // namespace orvo
