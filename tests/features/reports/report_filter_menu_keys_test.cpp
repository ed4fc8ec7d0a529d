// The reports' filter menu by keyboard alone: Enter presses the focused
// choice, the focus stays on that choice as the menu is made again with it,
// and Escape closes the menu and gives the keys back to its button; the
// date picker a date box opens gives the keys back to that box however it
// closes, though the menu is made again with the date chosen.
#include "app/features/reports/widgets/report_filter_menu.h"
#include "app/widgets/focus_return.h"
#include "tests/features/reports/report_page_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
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

TEST_F(SalesReportPageTest, TheDatePickerGivesTheKeysBackToTheDateBoxItWasOpenedFrom)
{
    FocusReturn::install(*qApp);
    addSales(1);
    SalesReportPage* page = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    ASSERT_TRUE(loaded(page));
    page->toggleFilterMenu();
    ASSERT_NE(page->filterMenu(), nullptr);
    const auto pressOk = [](QDialog& picker) {
        picker.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    };
    const auto pressCancel = [](QDialog& picker) {
        picker.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    };
    const auto pressEscape = [](QDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); };
    const struct {
        const char* how;
        const char* box;
        std::function<void(QDialog&)> close;
    } cases[] = {{"OK", "startDateBox", pressOk},      {"Cancel", "startDateBox", pressCancel},
                 {"Escape", "endDateBox", pressEscape}, {"OK", "endDateBox", pressOk}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " from " + c.box);
        const QString box = QString::fromLatin1(c.box);
        auto* opener = page->filterMenu()->findChild<QPushButton*>(box);
        ASSERT_NE(opener, nullptr);
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Space);
        QPointer<MonthGridDatePicker> picker;
        ORVO_TRY_VERIFY(picker = page->findChild<MonthGridDatePicker*>());
        ORVO_TRY_VERIFY(QApplication::activeWindow() == picker.data() && QApplication::focusWidget());
        c.close(*picker);
        ORVO_TRY_VERIFY(picker.isNull());
        ORVO_TRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == box &&
                        page->filterMenu()->isAncestorOf(QApplication::focusWidget()) &&
                        QApplication::focusWidget()->isVisible());
    }
}

// The answer of a picker is taken while the window has not got the keys back
// yet (it comes back only after the picker is gone): the menu made again
// with the chosen date keeps the date box as the control they return to.
TEST_F(SalesReportPageTest, TheMenuMadeAgainWhileTheKeysAreAwayKeepsTheirPlace)
{
    addSales(1);
    SalesReportPage* page = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    ASSERT_TRUE(loaded(page));
    page->toggleFilterMenu();
    page->filterMenu()->findChild<QPushButton*>(QStringLiteral("endDateBox"))->setFocus(Qt::TabFocusReason);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    page->setEndDate(now.addDays(-3));
    ASSERT_TRUE(loaded(page));
    settle();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName().toStdString(), "endDateBox");
    EXPECT_TRUE(page->filterMenu()->isAncestorOf(focus) && focus->isVisible());
}

}  // namespace
}  // namespace orvo::test
