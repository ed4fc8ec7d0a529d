// The reports' filter menu by keyboard alone: Enter presses the focused
// choice, the focus stays on that choice as the menu is made again with it,
// and Escape closes the menu and gives the keys back to its button.
#include "app/features/reports/widgets/report_filter_menu.h"
#include "tests/features/reports/report_page_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>

namespace orvo::test {
namespace {

TEST_F(SalesReportPageTest, TheFilterMenuWorksByKeyboard)
{
    addSales(1);
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    page->toggleFilterMenu();
    ASSERT_NE(page->filterMenu(), nullptr);
    const auto pill = [page](const char* name) {
        return page->filterMenu()->findChild<QPushButton*>(QString::fromLatin1(name));
    };
    pill("group_product")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(loaded(page));
    EXPECT_EQ(page->state().selectedGroupBy, ReportGroupBy::product) << "Enter did not press the focused choice";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keys went nowhere as the menu was made again";
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("group_product"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(!page->filterMenu() || !page->filterMenu()->isVisible()) << "Escape left the menu open";
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("filterButton"));
}

}  // namespace
}  // namespace orvo::test
