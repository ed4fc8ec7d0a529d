// The Services page's dialogs worked by keyboard alone, offscreen on a real
// file. The subscribe dialog: a
// customer is taken from the suggestions with the arrow keys and Enter, and
// Enter in a field never opens a date picker by the way; Escape asks before
// it drops what was typed.
#include "app/data/data_service.h"
#include "app/features/recurring/widgets/add_price_sheet.h"
#include "app/features/recurring/widgets/subscribe_dialog.h"
#include "tests/features/recurring/recurring_fixture.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace orvo::test {
namespace {

class SubscribeDialogKeysTest : public RecurringFixture {
protected:
    void SetUp() override
    {
        RecurringFixture::SetUp();
        applyTheme();
        Contact omar;
        omar.name = QStringLiteral("Omar");
        omar.id = ds().contacts().addContact(omar);
        QHash<QString, std::vector<RecurringPrice>> byProduct;
        byProduct.insert(product, plans().getRecurringPricesForProduct(product));
        dialog = std::make_unique<SubscribeDialog>(*db, std::vector<Contact>{rana, omar},
                                                   ds().products().loadProducts(), byProduct, false, true);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // A picker opened by a stray key would hold the test in its own loop:
        // it is noted and closed.
        QObject::connect(&watch, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || modal == dialog.get() || qobject_cast<QMessageBox*>(modal)) return;
            strayDialogs << modal->windowTitle();
            modal->reject();
        });
        watch.start(20);
    }
    void TearDown() override
    {
        watch.stop();
        dialog.reset();
        RecurringFixture::TearDown();
    }
    // Presses a key on the focused widget, as a keyboard does.
    void press(Qt::Key key)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        QApplication::processEvents();
    }

    std::unique_ptr<SubscribeDialog> dialog;
    QTimer watch;
    QStringList strayDialogs;
};

TEST_F(SubscribeDialogKeysTest, ACustomerIsTakenFromTheSuggestionsWithArrowsAndEnter)
{
    dialog->customerField()->setFocus();
    QTest::keyClicks(dialog->customerField(), QStringLiteral("om"));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("customerSuggestions"));
    ASSERT_TRUE(list && list->isVisible());
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list) << "Down does not reach the suggestions";
    EXPECT_EQ(list->currentRow(), 0);
    press(Qt::Key_Return);
    ASSERT_TRUE(dialog->customer().has_value()) << "Enter on a suggestion did not take it";
    EXPECT_EQ(dialog->customer()->name, QStringLiteral("Omar"));
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog->productBox()) << "the next field takes the keys";
    EXPECT_TRUE(strayDialogs.isEmpty()) << strayDialogs.join(QLatin1Char(',')).toStdString();
}

TEST_F(SubscribeDialogKeysTest, EnterInAFieldOpensNoPickerAndOnAButtonPressesIt)
{
    for (QWidget* field : {static_cast<QWidget*>(dialog->customerField()), static_cast<QWidget*>(dialog->quantityField())}) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(strayDialogs.isEmpty()) << "opened: " << strayDialogs.join(QLatin1Char(',')).toStdString();
    auto* start = dialog->findChild<QPushButton*>(QStringLiteral("startDate"));
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(strayDialogs, QStringList{QStringLiteral("Start Date")}) << "Enter on the focused date button";
}

TEST_F(SubscribeDialogKeysTest, EscapeAsksOnceSomethingWasTyped)
{
    QTest::keyClicks(dialog->quantityField(), QStringLiteral("3"));
    QTest::keyClick(dialog->quantityField(), Qt::Key_Escape);
    ASSERT_TRUE(dialog->isVisible()) << "Escape dropped the typed quantity without asking";
    auto* box = dialog->findChild<QMessageBox*>(QStringLiteral("discardEditsQuestion"));
    ASSERT_NE(box, nullptr);
    box->findChild<QAbstractButton*>(QStringLiteral("continueEditing"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->findChild<QMessageBox*>() == nullptr; }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("3"));
    dialog->quantityField()->clear();
    QTest::keyClick(dialog->quantityField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << "back as it opened, Escape closes at once";
}

// The price sheet: Escape after a price was typed asks first; Enter adds.
class AddPriceSheetKeysTest : public RecurringFixture {};

TEST_F(AddPriceSheetKeysTest, EscapeAsksOnceAPriceWasTypedAndEnterAdds)
{
    const auto plansNow = [this] { return plans().getRecurringPricesForProduct(product).size(); };
    const std::size_t before = plansNow();
    AddPriceSheet sheet(*db, product);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    // The keys start in the period, its "1" taken over by what is typed.
    ASSERT_EQ(QApplication::focusWidget(), sheet.periodValueField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));  // the fixture has a monthly plan
    EXPECT_EQ(sheet.periodValueField()->text(), QStringLiteral("3"));
    QTest::keyClicks(sheet.priceField(), QStringLiteral("45"));
    QTest::keyClick(sheet.priceField(), Qt::Key_Escape);
    ASSERT_TRUE(sheet.isVisible()) << "Escape dropped the typed price without asking";
    auto* box = sheet.findChild<QMessageBox*>(QStringLiteral("discardEditsQuestion"));
    ASSERT_NE(box, nullptr);
    box->findChild<QAbstractButton*>(QStringLiteral("continueEditing"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.findChild<QMessageBox*>() == nullptr; }));
    QTest::keyClick(sheet.priceField(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return plansNow() == before + 1; })) << "Enter added no price";
}

}  // namespace
}  // namespace orvo::test
