// The composed pages by keyboard: Return on a focused button presses it on
// the pages the program builds (a header's tool button, a popup's choice),
// as Space does.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "tests/startup/composed_screens.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Supplies the rows the pages show and two helpers: shown() brings a page up in an active window,
// and pressReturnOn() then types on one of its controls.
class PageKeys : public test::ComposedScreens {
protected:
    PageKeys() : ComposedScreens(QStringLiteral("keys@example.com")) {}

    void seed() override
    {
        AppDatabase::getInstance().connection().exec(
            "INSERT INTO products (id, name, price, cost, stock_qty, display_stock_qty) VALUES"
            " ('p-tea', 'Green Tea', 4, 2, 10, 10);"
            "INSERT INTO contacts (id, name, phone_number, is_customer, is_vendor, updated_at) VALUES"
            " ('c-lina', 'Lina Haddad', '+96170333444', 1, 0, 1);");
    }

    // The page shown in its own window, with the keys.
    static std::unique_ptr<QWidget> shown(const QString& key)
    {
        std::unique_ptr<QWidget> page(logical(key));
        // A page that could not be made is handed back as null, as is one whose window never
        // became active, so each test checks the result first.
        if (!page) return page;
        page->resize(1280, 720);
        page->show();
        page->activateWindow();
        // A widget gets the application's focus in an active window; without this wait the focus
        // check in pressReturnOn() could fail on a slow desktop.
        if (!QTest::qWaitForWindowActive(page.get())) return nullptr;
        test::settleCompositionLoads();
        return page;
    }
    static void pressReturnOn(QWidget* control)
    {
        control->setFocus(Qt::TabFocusReason);
        // keyClick() sends the key to the widget it is given, focused or not, so the focus is
        // checked separately. A failure here leaves this helper, not the calling test.
        ASSERT_EQ(QApplication::focusWidget(), control) << control->objectName().toStdString();
        QTest::keyClick(control, Qt::Key_Return);
    }
};

TEST_F(PageKeys, ReturnPressesTheFocusedButtonOfTheInventoryHeader)
{
    const auto page = shown(QStringLiteral("inventory"));
    ASSERT_NE(page, nullptr);
    auto* list = page->findChild<QToolButton*>(QStringLiteral("listViewButton"));
    auto* grid = page->findChild<QToolButton*>(QStringLiteral("gridViewButton"));
    ASSERT_TRUE(list && grid);
    // The list view must start unchecked, or finding it checked later would not show that Return
    // did it.
    ASSERT_FALSE(list->isChecked());
    pressReturnOn(list);
    EXPECT_TRUE(list->isChecked()) << "Return on the list view button did not press it";
    pressReturnOn(grid);
    // The two buttons exclude each other: choosing the grid has to release the list.
    EXPECT_TRUE(grid->isChecked() && !list->isChecked());
}

TEST_F(PageKeys, ReturnOpensTheContactsFilterAndChoosesInIt)
{
    const auto page = shown(QStringLiteral("contacts"));
    ASSERT_NE(page, nullptr);
    auto* filter = page->findChild<QToolButton*>(QStringLiteral("filterButton"));
    ASSERT_NE(filter, nullptr);
    pressReturnOn(filter);
    QWidget* popup = nullptr;
    // The popup may open a moment after the key, so it is polled for and kept in `popup` by the
    // condition itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }))
        << "Return on the filter button opened no list";
    // Searched below the popup, since the choice belongs to the open list.
    auto* business = popup->findChild<QPushButton*>(QStringLiteral("filter_business"));
    ASSERT_NE(business, nullptr);
    pressReturnOn(business);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }))
        << "Return on a choice left the list open";
}

}  // namespace
}  // namespace orvo
