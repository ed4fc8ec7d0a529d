// The packaging tab's own dialogs and face, offscreen: a quantity that is no
// whole number of at least 1 is refused with the error notice and the dialog
// stays; the base product's rows carry an avatar and the chosen one a check
// mark; the tab shows a running bar while it loads and a bin in the error
// colour on each package card in edit mode.
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/packaging_dialogs.h"
#include "app/features/inventory/widgets/product_packaging_tab.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/theme/app_theme.h"
#include "app/services/money/currency_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"
#include "tests/support/readability.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Shown over a window: the dialog the call opened, once on screen.
QDialog* openedOver(QWidget& window)
{
    // The search takes the first dialog under the window, so a window should hold one at a time.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a timeout the result may be null, and callers assert on it.
    QDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = window.findChild<QDialog*>()) && dialog->isVisible(); }, 10000));
    return dialog;
}

// A missing or hidden card gives an empty string, so a comparison with the expected message fails
// plainly instead of reading through a null pointer.
QString shownNotice()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card && card->isVisible() ? card->message() : QString();
}

TEST(PackagingDialogs, AQuantityThatIsNoWholeNumberIsRefusedWithTheErrorNotice)
{
    // These are plain tests without the page fixture, so each one applies the theme itself.
    test::applyTheme();
    Product water;
    water.id = QStringLiteral("p-water");
    water.name = QStringLiteral("Water");
    water.price = 1.0;
    for (const char* dialogName : {"create", "base"}) {
        // Six refused texts and one accepted: zero, negative, fraction, letters, blank and
        // 3000000000. The last is a whole number above the 32-bit limit of 2147483647, refused
        // although the qint64 that receives the answer could hold it.
        for (const char* text : {"0", "-3", "2.5", "abc", "", "3000000000", "6"}) {
            SCOPED_TRACE(std::string(dialogName) + " '" + text + "'");
            // Each round gets its own window, so openedOver cannot pick up a dialog left from the
            // round before.
            QWidget window;
            window.resize(900, 640);
            window.show();
            std::optional<qint64> answered;
            // Starts with a value on purpose: if it is empty after the 6 was accepted, the
            // callback emptied it, and the check cannot pass just because nothing was written.
            std::optional<QString> barcode = QStringLiteral("unset");
            QString accept;
            QString field;
            if (QLatin1String(dialogName) == QLatin1String("create")) {
                PackagingDialogs::createPackage(&window, QStringLiteral("Water Pack"), [&](const NewPackageForm& f) {
                    answered = f.quantity;
                    barcode = f.barcode;
                });
                accept = QStringLiteral("package_create");
                field = QStringLiteral("package_quantity");
            } else {
                // No earlier choice is handed in and the test picks no row, so accepting 6 relies
                // on the dialog settling on the only product offered.
                PackagingDialogs::selectBaseProduct(&window, {water}, std::nullopt,
                                                    [&](const BaseProductChoice& c) { answered = c.quantity; });
                accept = QStringLiteral("base_product_save");
                field = QStringLiteral("base_product_quantity");
            }
            QDialog* dialog = openedOver(window);
            ASSERT_TRUE(dialog);
            auto* quantity = dialog->findChild<QLineEdit*>(field);
            ASSERT_TRUE(quantity);
            quantity->setText(QString::fromLatin1(text));
            dialog->findChild<QPushButton*>(accept)->click();
            const bool valid = QLatin1String(text) == QLatin1String("6");
            if (valid) {
                // Comparing the optional with 6 also fails when it is empty, so this covers both
                // that the callback ran and that it got the right number.
                EXPECT_EQ(answered, 6);
                EXPECT_FALSE(dialog && dialog->isVisible());
                if (QLatin1String(dialogName) == QLatin1String("create")) EXPECT_FALSE(barcode) << "a blank barcode is none";
            } else {
                EXPECT_FALSE(answered);
                EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
                EXPECT_EQ(shownNotice(), QStringLiteral("Please enter a valid quantity"));
                // The notice has to belong to the dialog and not to the window beneath it, so that
                // it shows over the dialog the user is working in.
                EXPECT_EQ(EnhancedSnackBar::current()->parentWidget(), dialog);
                EXPECT_TRUE(test::buttonsUnderNotices(dialog).isEmpty());
                // A refused dialog is still open, so it is closed before its window goes out of
                // scope at the end of the round.
                dialog->reject();
            }
            // The current notice is shared by all windows. Left standing, it could answer
            // shownNotice() in the next round and hide that no new one came.
            if (NotificationCard* card = EnhancedSnackBar::current()) card->dismiss();
        }
    }
}

// The package name opens on the suggested name, selected: typing replaces it
// (it once appended, "Pizza PackPizza Box"), and untouched it is kept.
TEST(PackagingDialogs, TheSuggestedPackageNameIsSelectedSoTypingReplacesIt)
{
    test::applyTheme();
    // The second case types nothing, which checks that the selected suggestion survives when it is
    // left alone.
    for (const char* typed : {"Pizza Box", ""}) {
        SCOPED_TRACE(typed);
        QWidget window;
        window.resize(900, 640);
        window.show();
        std::optional<QString> answered;
        PackagingDialogs::createPackage(&window, QStringLiteral("Pizza Pack"),
                                        [&](const NewPackageForm& f) { answered = f.name; });
        QDialog* dialog = openedOver(window);
        ASSERT_TRUE(dialog);
        // A widget gets keyboard focus only in an active window, so this wait comes before the one
        // for the name's focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("package_name"));
        ASSERT_TRUE(name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
        EXPECT_EQ(name->text(), QStringLiteral("Pizza Pack"));
        // The keys go to whatever holds the focus, as a user's would, and the field is not cleared
        // first: the selection alone has to make typing replace the suggestion.
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        // Create refuses a form without a valid quantity, so one is filled in although the test is
        // about the name.
        dialog->findChild<QLineEdit*>(QStringLiteral("package_quantity"))->setText(QStringLiteral("6"));
        dialog->findChild<QPushButton*>(QStringLiteral("package_create"))->click();
        ASSERT_TRUE(answered);
        // The first character tells the cases apart: for an empty text it is the terminating zero,
        // and the suggested name is expected back.
        EXPECT_EQ(answered->toStdString(), *typed ? std::string(typed) : std::string("Pizza Pack"));
    }
}

// "Calculated Values:" is a box of four lines for the chosen product, its
// package figures (times the quantity, or once when the quantity does not
// read as a whole number) in the primary colour; no box without a quantity.
TEST(PackagingDialogs, TheCalculatedValuesAreABoxOfFourLinesWithThePackageInPrimary)
{
    test::applyTheme();
    Product water;
    water.id = QStringLiteral("w");
    water.name = QStringLiteral("Water");
    water.cost = 0.5;
    water.price = 1.25;
    QWidget window;
    window.resize(900, 640);
    window.show();
    // Water is chosen beforehand with a quantity of 1, so there are figures to show. The answer
    // callback is left empty because this dialog is only ever rejected.
    PackagingDialogs::selectBaseProduct(&window, {water}, BaseProductChoice{QStringLiteral("w"), 1}, {});
    QDialog* dialog = openedOver(window);
    ASSERT_TRUE(dialog);
    auto* box = dialog->findChild<QFrame*>(QStringLiteral("base_product_calculated"));
    ASSERT_TRUE(box);
    auto* quantity = dialog->findChild<QLineEdit*>(QStringLiteral("base_product_quantity"));
    // The product's amounts are in US dollars and the box shows the current currency. Converting
    // here as well keeps the expected texts right whichever currency is set.
    const double cost = CurrencyService::convertFromUSD(0.5), price = CurrencyService::convertFromUSD(1.25);
    // With 6 the package cost is six times the base, 3.00 for 0.5 before conversion. With "x" the
    // factor is 1, so the package lines repeat the base figures. Without text the box is hidden
    // and the factor goes unused.
    const struct {
        QString typed;
        bool shown;
        double times;
    } cases[] = {{QStringLiteral("6"), true, 6}, {QStringLiteral("x"), true, 1}, {QString(), false, 0}};
    const QColor primary = AppTheme::current().scheme.primary;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        quantity->setText(c.typed);
        EXPECT_EQ(box->isVisibleTo(dialog), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("base_product_calculated_heading"))->text(),
                  QStringLiteral("Calculated Values:"));
        const struct {
            const char* name;
            QString text;
            bool primaryInk;
        } lines[] = {
            {"base_product_base_cost", QStringLiteral("Base Cost: ") + QString::number(cost, 'f', 2), false},
            {"base_product_package_cost", QStringLiteral("Package Cost: ") + QString::number(cost * c.times, 'f', 2), true},
            {"base_product_base_price", QStringLiteral("Base Price: ") + QString::number(price, 'f', 2), false},
            {"base_product_package_price", QStringLiteral("Package Price: ") + QString::number(price * c.times, 'f', 2), true},
        };
        for (const auto& l : lines) {
            auto* label = box->findChild<QLabel*>(QString::fromLatin1(l.name));
            ASSERT_TRUE(label) << l.name;
            EXPECT_EQ(label->text(), l.text);
            // The comparison works both ways: the package lines must be in the primary colour and
            // the base lines must not be.
            EXPECT_EQ(label->palette().color(QPalette::WindowText) == primary, l.primaryInk) << l.name;
        }
    }
    dialog->reject();
}

TEST(PackagingDialogs, TheBaseProductsRowsShowAnAvatarAndTheChosenOneACheckMark)
{
    test::applyTheme();
    std::vector<Product> offered(3);
    for (int i = 0; i < 3; ++i) {
        offered[std::size_t(i)].id = QStringLiteral("p%1").arg(i);
        offered[std::size_t(i)].name = QStringLiteral("Bottle %1").arg(i);
    }
    // Only the middle product has a barcode, so rows with and without one are both drawn and both
    // pass through the readability check.
    offered[1].barcode = QStringLiteral("B1");
    QWidget window;
    window.resize(900, 640);
    window.show();
    PackagingDialogs::selectBaseProduct(&window, offered, BaseProductChoice{QStringLiteral("p1"), 6}, {});
    QDialog* dialog = openedOver(window);
    ASSERT_TRUE(dialog);
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("base_product_list"));
    ASSERT_TRUE(list);
    // Asks the list for its row widgets on every call, so the checks after a new choice hold even
    // if the rows were built again.
    const auto rows = [&] {
        QList<QWidget*> out;
        for (int i = 0; i < list->count(); ++i) out << list->itemWidget(list->item(i));
        return out;
    };
    // Checks all three rows, not just the chosen one, so a mark left on the former choice fails
    // too. The ASSERTs leave only this lambda, and the test goes on after them.
    const auto expectChosen = [&](int chosen) {
        const QList<QWidget*> shown = rows();
        ASSERT_EQ(shown.size(), 3);
        for (int i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            auto* avatar = shown[i]->findChild<QLabel*>(QStringLiteral("base_product_avatar"));
            auto* check = shown[i]->findChild<QLabel*>(QStringLiteral("base_product_check"));
            auto* name = shown[i]->findChild<QLabel*>(QStringLiteral("base_product_name"));
            ASSERT_TRUE(avatar && check && name);
            EXPECT_FALSE(avatar->pixmap().isNull());
            EXPECT_EQ(check->isVisibleTo(shown[i]), i == chosen);
            EXPECT_EQ(name->font().bold(), i == chosen);
            // The chosen avatar in the primary colour, the others pale.
            const QImage face = avatar->pixmap().toImage();
            // A point near the left edge at half height lies within the avatar's fill but away
            // from whatever is drawn in its middle. For a face 40 wide and high it is (6, 20).
            const QColor middleLeft = face.pixelColor(face.width() / 8 + 1, face.height() / 2);
            EXPECT_EQ(middleLeft.rgb() == AppTheme::current().scheme.primary.rgb(), i == chosen);
        }
    };
    expectChosen(1);
    // Pending layout and paint work is finished first, so that the readability check and the
    // picture see the rows as they end up.
    QCoreApplication::processEvents();
    const QStringList unreadable = test::unreadableTexts(dialog);
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
    test::grabToPng(dialog, QStringLiteral("packaging_base_product_rows"));
    // Moving the current row by code has to shift the check mark, the bold name and the primary
    // avatar from row 1 to row 2, as a click would.
    list->setCurrentRow(2);
    expectChosen(2);
    dialog->reject();
}

using PackagingTabTest = test::ProductPageFixture;

TEST_F(PackagingTabTest, ABarRunsWhileLoadingAndEachCardHasABinInTheErrorColour)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    const QString packId = addProductRow(QStringLiteral("Cola 6"), 7.5);
    // Both rows must exist before this call, as it ties them by their ids: Cola 6 becomes a
    // package of six Cola. The product is loaded and the page opened only afterwards, so the tab
    // has one package card to show.
    PackagingService(*db).createPackage(packId, cola, 6);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    options.startInEditMode = true;
    auto page = open(options);
    page->tabs()->setCurrentIndex(2);
    auto* tab = page->findChild<ProductPackagingTab*>();
    ASSERT_TRUE(tab);
    auto* bar = tab->findChild<QProgressBar*>(QStringLiteral("packaging_loading"));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisibleTo(tab)) << "loaded";
    // The loading flag is set by hand because a real load may be over before it can be seen.
    // refresh() then has to follow the flag alone, in both directions.
    page->state().isLoadingPackages_ = true;
    tab->refresh();
    EXPECT_TRUE(bar->isVisibleTo(tab));
    // A progress bar whose minimum and maximum are both 0 shows a busy indicator instead of a
    // percentage.
    EXPECT_EQ(bar->maximum(), 0) << "a running bar, not a figure";
    for (const QLabel* label : tab->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("Loading...")) << "no words while loading";
    page->state().isLoadingPackages_ = false;
    tab->refresh();
    EXPECT_FALSE(bar->isVisibleTo(tab));

    auto* remove = tab->findChild<QToolButton*>(QStringLiteral("package_delete"));
    ASSERT_TRUE(remove);
    // A button may keep a text for other uses as long as its style shows the icon only, so either
    // condition is enough.
    EXPECT_TRUE(remove->text().isEmpty() || remove->toolButtonStyle() == Qt::ToolButtonIconOnly);
    const QImage bin = remove->icon().pixmap(20, 20).toImage();
    int red = 0;
    // Counts nearly opaque pixels that match the error colour exactly. Soft edges are blended and
    // drop out, so the bar is low: more than 20 of the 400 in a 20 by 20 picture.
    for (int y = 0; y < bin.height(); ++y)
        for (int x = 0; x < bin.width(); ++x) red += bin.pixelColor(x, y).alpha() > 200 && bin.pixelColor(x, y).rgb() == appColors().error.rgb();
    EXPECT_GT(red, 20) << "the bin is drawn in the error colour";
    EXPECT_FALSE(tab->findChild<QPushButton*>(QStringLiteral("product_create_package"))->icon().isNull());
    EXPECT_FALSE(tab->findChildren<QLabel*>(QStringLiteral("packaging_section_icon")).isEmpty());
    QCoreApplication::processEvents();
    // isVisible() needs every parent to be shown too, unlike isVisibleTo above, so this proves the
    // bin can be seen on the open tab and does not merely exist.
    EXPECT_TRUE(remove->isVisible());
    orvo::test::grabToPng(page.get(), QStringLiteral("packaging_tab_editing"));
}

}  // namespace
