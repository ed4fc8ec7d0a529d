/*
 * Drives the print options and label size dialogs through their child widgets and checks what they
 * hand back and what ends up in the preferences. A print options test seeds the stored JSON string
 * first, builds the dialog on it, clicks widgets found by object name, then compares workingCopy()
 * or the stored string. The ask() tests go through the static entry point instead: it returns with
 * the dialog still open as a child of the page, and the answer arrives by callback on closing.
 */
#include "app/core/preferences.h"
#include "app/widgets/print_dialogs/label_size_dialog.h"
#include "app/widgets/print_dialogs/print_options_dialog.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace orvo {
namespace {

// googletest builds a new fixture for each test, so prefs_ exists before a body seeds a preference
// and goes away after the dialogs local to that body.
class PrintOptionsDialogTest : public ::testing::Test {
protected:
    test::TempPreferences prefs_;
    // findChild matches the object name, so these check boxes are named by their English label. A
    // missing box gives null, which the tests use to show that an order type does not offer that
    // row.
    static QCheckBox* check(QWidget& d, const char* label) { return d.findChild<QCheckBox*>(QString::fromUtf8(label)); }
    // The assertion returns from this helper alone: after a missing button the test is marked
    // failed but its body carries on with the next step.
    static void click(QWidget& d, const char* name)
    {
        auto* b = d.findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
};

TEST_F(PrintOptionsDialogTest, DefaultsAndTheDeliverySection)
{
    PrintOptionsDialog sales(OrderType::salesOrder);
    EXPECT_EQ(sales.workingCopy(), SalesOrderPrintOptions());
    EXPECT_TRUE(sales.findChild<QRadioButton*>() != nullptr);
    EXPECT_EQ(check(sales, "Show Address 1"), nullptr);
    EXPECT_FALSE(check(sales, "Show Product Barcodes")->isChecked());
    EXPECT_TRUE(check(sales, "Show Company Logo")->isChecked());

    PrintOptionsDialog delivery(OrderType::deliveryOrder);
    ASSERT_NE(check(delivery, "Show Number of Bags"), nullptr);
    EXPECT_TRUE(check(delivery, "Show Number of Bags")->isChecked());
    delivery.show();
    test::grabToPng(&delivery, QStringLiteral("print_options_dialog_delivery"));
}

// The application's fonts are sized in pixels, whose point size reads -1: the
// titles must still come out larger than the text, not at a point size of 3.
TEST_F(PrintOptionsDialogTest, TheTitleIsLargerThanTheTextWithAPixelSizedFont)
{
    // The application font is process-wide. Both dialogs are built while the 13 px font is set,
    // and the old font is put back before the first assertion that can leave the test early, so
    // later tests are not affected.
    const QFont before = QApplication::font();
    QFont pixels = before;
    pixels.setPixelSize(13);
    QApplication::setFont(pixels);
    PrintOptionsDialog options(OrderType::salesOrder);
    LabelSizeDialog sizes;
    QApplication::setFont(before);
    for (const auto& [dialog, name] : {std::pair<QWidget*, const char*>{&options, "printOptionsTitle"},
                                       std::pair<QWidget*, const char*>{&sizes, "labelSizeTitle"}}) {
        auto* title = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(title, nullptr) << name;
        EXPECT_TRUE(title->font().bold()) << name;
        // QFontInfo gives the resolved size in pixels even when a font was set in points. Four
        // points are about 5.3 px at 96 dpi, so the title passes 17 px there, while a title that
        // took the pixel font's -1 as its point size would be far smaller than the text.
        EXPECT_GT(QFontInfo(title->font()).pixelSize(), 13 + 4) << name << ": four points larger than the 13 px text";
    }
}

TEST_F(PrintOptionsDialogTest, ControlsChangeTheCopyAndOnlyPrintStoresIt)
{
    Preferences::setString(QStringLiteral("sales_order_print_options"),
                           QStringLiteral(R"({"showProductQRCodes":true,"imageSize":75,"customFooterText":"Thanks"})"));
    PrintOptionsDialog d(OrderType::salesOrder);
    // isVisible() is true only when the ancestors are shown too, so without show() the slider
    // would read as hidden whatever the check box says.
    d.show();
    auto* heading = d.findChild<QSlider*>(QStringLiteral("print_options_image_size"));
    EXPECT_EQ(heading->value(), 75);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("print_options_footer"))->text(), QStringLiteral("Thanks"));

    check(d, "Show Product Images")->click();
    EXPECT_FALSE(heading->isVisible());
    check(d, "Show Product Images")->click();
    EXPECT_TRUE(heading->isVisible());
    // Hiding the slider and showing it again must not lose its value: the 75 read from the stored
    // string is still in the working copy.
    EXPECT_DOUBLE_EQ(d.workingCopy().imageSize, 75);
    d.findChildren<QRadioButton*>().at(1)->click();  // Landscape
    EXPECT_TRUE(d.workingCopy().isLandscape());
    d.findChild<QLineEdit*>(QStringLiteral("print_options_footer"))->clear();
    // An emptied footer field means no footer text at all, not an empty string, and that
    // difference survives the store and load below.
    EXPECT_FALSE(d.workingCopy().customFooterText.has_value());
    EXPECT_TRUE(d.workingCopy().showProductQRCodes);

    click(d, "print_options_print");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const SalesOrderPrintOptions stored = SalesOrderPrintOptions::load();
    EXPECT_TRUE(stored.showProductQRCodes);
    EXPECT_TRUE(stored.isLandscape());
    EXPECT_FALSE(stored.customFooterText.has_value());
}

TEST_F(PrintOptionsDialogTest, ResetThenCancelStoresNothing)
{
    // The stored string differs from the defaults, so a reset that wrote straight through to the
    // preferences would change it.
    Preferences::setString(QStringLiteral("sales_order_print_options"), QStringLiteral(R"({"showFooter":false})"));
    PrintOptionsDialog d(OrderType::salesOrder);
    click(d, "print_options_reset");
    EXPECT_EQ(d.workingCopy(), SalesOrderPrintOptions());
    click(d, "print_options_cancel");
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The raw text is compared rather than the loaded options, so even a rewrite with equal values
    // and more keys would fail.
    EXPECT_EQ(*Preferences::getString(QStringLiteral("sales_order_print_options")), QStringLiteral(R"({"showFooter":false})"));
}

TEST_F(PrintOptionsDialogTest, AskAnswersOnceTheDialogCloses)
{
    QWidget page;
    // Two levels of optional tell the states apart: an empty outer one means the callback has not
    // run, an empty inner one means it ran and the user cancelled.
    std::optional<std::optional<SalesOrderPrintOptions>> answer;
    PrintOptionsDialog::ask(&page, OrderType::quotation, [&](std::optional<SalesOrderPrintOptions> o) { answer = o; });
    auto* d = page.findChild<PrintOptionsDialog*>();
    ASSERT_NE(d, nullptr);
    d->findChild<QPushButton*>(QStringLiteral("print_options_cancel"))->click();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

// Return on a focused foot button is that button's click; Return in a field
// takes the default, Print. Qt alone hands the key to Print whatever has the focus.
TEST_F(PrintOptionsDialogTest, ReturnPressesTheFocusedButtonAndPrintFromAField)
{
    struct Case {
        const char* focused;
        int finishedCount;  // 0: still open
        bool accepted;
        bool reset;  // the working copy is back to the defaults
    };
    const Case cases[] = {
        {"print_options_cancel", 1, false, false},
        {"print_options_reset", 0, false, true},
        {"print_options_print", 1, true, false},
        {"print_options_footer", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focused);
        // The image size of 75 sets the working copy apart from the defaults, which lets the reset
        // column tell a real reset from an untouched dialog.
        Preferences::setString(QStringLiteral("sales_order_print_options"), QStringLiteral(R"({"showFooter":true,"imageSize":75})"));
        PrintOptionsDialog d(OrderType::salesOrder);
        QSignalSpy finished(&d, &QDialog::finished);
        d.show();
        d.activateWindow();
        // A widget reports focus only inside the active window, so the focus check below depends
        // on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* target = d.findChild<QWidget*>(QString::fromLatin1(c.focused));
        ASSERT_NE(target, nullptr);
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Return);
        ASSERT_EQ(finished.count(), c.finishedCount);
        // The spy's first emission carries one argument, the dialog result. When the dialog is
        // still open there is no emission to read.
        if (c.finishedCount == 1) EXPECT_EQ(finished.front().front().toInt() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(d.workingCopy() == SalesOrderPrintOptions(), c.reset);
    }
}

TEST(LabelSizeDialogTest, PrintAtOnceAnswersTheDefault)
{
    QWidget page;
    // As with the print options, the outer optional records that the callback ran and the inner
    // one holds the chosen key.
    std::optional<std::optional<QString>> answer;
    LabelSizeDialog::ask(&page, [&](std::optional<QString> key) { answer = key; });
    auto* d = page.findChild<LabelSizeDialog*>();
    ASSERT_NE(d, nullptr);
    test::grabToPng(d, QStringLiteral("label_size_dialog"));
    d->findChild<QPushButton*>(QStringLiteral("label_size_print"))->click();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QStringLiteral("70x80"));
}

TEST(LabelSizeDialogTest, EntriesAndChoices)
{
    LabelSizeDialog d;
    EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("A4"))->text(), QStringLiteral("A4"));
    EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("70x80"))->text(), QStringLiteral("70x80mm"));
    EXPECT_EQ(LabelSizeDialog::entrySubtitle(70, 80), QStringLiteral("70.0mm × 80.0mm"));
    EXPECT_EQ(LabelSizeDialog::entrySubtitle(210, 297), QStringLiteral("210.0mm × 297.0mm"));
    // The radio buttons are named by their key, which selectedKey() gives back, while the text
    // shown may differ: "70x80" is shown as "70x80mm".
    d.findChild<QRadioButton*>(QStringLiteral("A4"))->click();
    EXPECT_EQ(d.selectedKey(), QStringLiteral("A4"));
    // The next opening starts from "70x80" again.
    EXPECT_EQ(LabelSizeDialog().selectedKey(), QStringLiteral("70x80"));
}

}  // namespace
}  // namespace orvo
