// The reports' filter menu by keyboard alone: Tab goes from its button into
// it and reads it in order (mirrored in Arabic) before the rest of the page;
// Enter presses the focused choice, the focus stays on that choice as the
// menu is made again with it, and Escape, wherever the keys are in the
// page, closes the menu and gives the keys back to its button; the
// date picker a date box opens gives the keys back to that box however it
// closes, though the menu is made again with the date chosen.
#include "app/features/reports/widgets/report_filter_menu.h"
#include "app/widgets/focus_return.h"
#include "tests/features/reports/report_page_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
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

// The last-days field takes the digits an Arabic or Persian keyboard types:
// "٣٠" was refused key by key, and the field stayed empty.
TEST_F(SalesReportPageTest, TheLastDaysFieldTakesArabicDigits)
{
    addSales(1);
    SalesReportPage* page = open();
    ASSERT_TRUE(loaded(page));
    for (const char* typed : {"\u0663\u0660", "\u06F3\u06F0", "30"}) {
        SCOPED_TRACE(typed);
        if (!page->filterMenu() || !page->filterMenu()->isVisible()) page->toggleFilterMenu();
        ASSERT_NE(page->filterMenu(), nullptr);
        auto* field = page->filterMenu()->findChild<QLineEdit*>(QStringLiteral("lastNDaysField"));
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        // Key by key as a keyboard types them (QTest's clicks know ASCII only).
        for (QChar c : QString::fromUtf8(typed)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
        EXPECT_EQ(field->text(), QString::fromUtf8(typed));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(loaded(page));
        ASSERT_TRUE(page->state().startDate.has_value());
        EXPECT_EQ(page->state().startDate->date(), page->now().date().addDays(-29));
        page->setStartDate(QDateTime(page->now().date().addDays(-3), QTime(0, 0)));
        ASSERT_TRUE(loaded(page));
    }
}

// The menu's stops as Tab reads them, each row from its reading start.
const char* const kMenuStops[] = {"resetButton",      "refreshButton",    "group_date",       "group_product",
                                  "group_contact",    "group_category",   "group_paymentMethod", "group_orderType",
                                  "group_order",      "range_today",      "range_thisWeek",   "range_lastWeek",
                                  "range_thisMonth",  "range_lastMonth",  "lastNDaysField",   "lastNDaysApply",
                                  "startDateBox",     "endDateBox",       "includeCancelled", "includeUnpaid",
                                  "showInUsd"};

TEST_F(SalesReportPageTest, TabFromTheFilterButtonReadsTheMenuBeforeThePage)
{
    addSales(1);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "Arabic" : "English");
        AppLocalizations::setActiveLocale(QString::fromLatin1(rtl ? "ar" : "en"));
        SalesReportPage* page = open();
        page->setLayoutDirection(direction);
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page));
        ASSERT_TRUE(loaded(page));
        auto* button = page->findChild<QToolButton*>(QStringLiteral("filterButton"));
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_NE(page->filterMenu(), nullptr);
        // After a choice the menu is made again: its stops keep their place.
        for (const bool afterChoice : {false, true}) {
            SCOPED_TRACE(afterChoice ? "after a choice" : "as opened");
            if (afterChoice) {
                page->filterMenu()->findChild<QPushButton*>(QStringLiteral("group_contact"))->setFocus(Qt::TabFocusReason);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                ASSERT_TRUE(loaded(page));
                settle();
                button->setFocus(Qt::TabFocusReason);
            }
            QStringList read;
            QList<QWidget*> stops;
            for (std::size_t i = 0; i <= std::size(kMenuStops); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget* now = QApplication::focusWidget();
                ASSERT_NE(now, nullptr);
                if (!page->filterMenu()->isAncestorOf(now)) {
                    EXPECT_EQ(now->objectName().toStdString(), "exportButton") << "the page after the menu";
                    break;
                }
                read << now->objectName();
                stops << now;
            }
            QStringList expected;
            for (const char* name : kMenuStops) expected << QString::fromLatin1(name);
            EXPECT_EQ(read.join(u' ').toStdString(), expected.join(u' ').toStdString());
            // Along a row, from its reading start.
            for (int i = 1; i < stops.size(); ++i) {
                const QPoint a = stops[i - 1]->mapTo(page, stops[i - 1]->rect().center());
                const QPoint b = stops[i]->mapTo(page, stops[i]->rect().center());
                if (std::abs(a.y() - b.y()) < 4) EXPECT_TRUE(rtl ? b.x() < a.x() : b.x() > a.x()) << read[i].toStdString();
            }
            // And back: Shift+Tab from the first reaches the button.
            stops.value(0, button)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), button);
        }
        page->toggleFilterMenu();
    }
}

// Escape closes the menu wherever the keys are in the page (on its button,
// as after opening it by keys, or elsewhere), and they go to its button;
// Escape in the period list the menu opens closes that list alone.
TEST_F(SalesReportPageTest, EscapeAnywhereInThePageClosesTheMenu)
{
    addSales(1);
    SalesReportPage* page = open();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    ASSERT_TRUE(loaded(page));
    auto* button = page->findChild<QToolButton*>(QStringLiteral("filterButton"));
    for (const char* focused : {"filterButton", "exportButton", "lastNDaysField"}) {
        SCOPED_TRACE(focused);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        ASSERT_NE(page->filterMenu(), nullptr);
        QPointer<ReportFilterMenu> menu = page->filterMenu();
        auto* target = page->findChild<QWidget*>(QString::fromLatin1(focused));
        ASSERT_NE(target, nullptr);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(!menu || !menu->isVisible()) << "Escape left the menu open";
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
    QTest::keyClick(button, Qt::Key_Space);
    QPointer<ReportFilterMenu> menu = page->filterMenu();
    auto* dateGroup = menu->findChild<QPushButton*>(QStringLiteral("group_date"));
    dateGroup->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dateGroup, Qt::Key_Space);
    QMenu* periods = nullptr;
    ORVO_TRY_VERIFY((periods = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QTest::keyClick(periods, Qt::Key_Escape);
    ORVO_TRY_VERIFY(!QApplication::activePopupWidget());
    EXPECT_TRUE(menu && menu->isVisible()) << "Escape in the period list closed the menu too";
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
