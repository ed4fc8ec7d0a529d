// The receive dialog over a real business file: the figures it opens with,
// typing and steps, the checks on saving, where the goods go and that a
// save runs once; grabs in both languages.
#include "tests/features/purchases/purchase_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/readability.h"

#include "app/features/purchases/widgets/receive_products_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <cstdlib>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace orvo {
namespace {

// Drives the receive dialog with mouse and key events and compares its texts with what ends up in
// the business file. open() loads an order, hands it to a new dialog and gives it a callback that
// counts finished saves; received() and stock() then read back what a save wrote. Most figures
// rest on one order: flour with 10 ordered and 3 received, salt with 5 ordered and all 5 received,
// so 7 are outstanding and only the flour line has an entry field. Language and theme belong to
// the whole program, so tests set them before opening a dialog, or switch them on purpose while it
// is open.
class ReceiveProductsDialogTest : public test::PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        MaterialIcons::ensureLoaded();
    }
    void TearDown() override
    {
        // The active locale outlives the test, so a test that ended in Arabic would break the
        // English texts the next one expects.
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        PurchaseFixture::TearDown();
    }
    std::unique_ptr<ReceiveProductsDialog> open(qint64 id)
    {
        // The order is read from the file at each call, so a dialog opened after a save starts
        // from the new received quantities. The callback captures the fixture, whose counter runs
        // on across all dialogs of one test.
        auto dialog = std::make_unique<ReceiveProductsDialog>(*db, load(id), [this] { ++saves; });
        dialog->show();
        return dialog;
    }
    // Real key events go through the field's own input handling one character at a time, which
    // setText() would not show. An empty text just clears the field, since the Backspace has
    // already removed the selection.
    static void type(QLineEdit* field, const char* text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    int saves = 0;
};

// Covers the plain path: the proposal is the outstanding 10 - 3 = 7, and a smaller entry is booked
// on top of what was received before.
TEST_F(ReceiveProductsDialogTest, OpensWithWhatIsOutstandingAndSavesAPartialReceiptOnce)
{
    const qint64 id = purchaseOrder(store);
    auto dialog = open(id);
    ASSERT_NE(dialog->field(0), nullptr);
    EXPECT_EQ(dialog->field(0)->text(), QStringLiteral("7"));
    // A line received in full has no entry field, so the accessor gives null; its right caption
    // reads "Received" instead.
    EXPECT_EQ(dialog->field(1), nullptr);
    EXPECT_EQ(dialog->rightCaption(0), QStringLiteral("To Receive"));
    EXPECT_EQ(dialog->rightCaption(1), QStringLiteral("Received"));
    // Ordered 10 + 5 = 15, received 3 + 5 = 8, to receive now 7.
    EXPECT_EQ(dialog->summaryTexts(), (QStringList{"15", "8", "7"}));
    // The badge shows the state the line would have after saving: 3 received plus the proposed 7
    // makes the full 10.
    EXPECT_EQ(dialog->badgeText(0), QStringLiteral("Complete"));

    type(dialog->field(0), "4");
    EXPECT_EQ(dialog->badgeText(0), QStringLiteral("PARTIAL"));
    // The bar counts the entry too: (3 + 4) / 10.
    EXPECT_DOUBLE_EQ(dialog->barValue(0), 0.7);
    EXPECT_EQ(dialog->summaryTexts().last(), QStringLiteral("4"));

    // Pressed twice: the second press finds the save done.
    QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    // Calls the slot directly, so the repeat reaches the save code whatever state the button is
    // in. A second booking would give 3 + 4 + 4 = 11 received and a stock of 8.
    dialog->save();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(received(id), (std::vector<qint64>{7, 5}));
    // Only the 4 received now enter the stock; the 3 that the order already had as received are
    // not added again.
    EXPECT_EQ(stock(flour, store), 4);
    EXPECT_EQ(stock(salt, store), 0);
}

TEST_F(ReceiveProductsDialogTest, TypingAndStepsStayBetweenNothingAndTheMaximum)
{
    auto dialog = open(purchaseOrder(store));
    QLineEdit* field = dialog->field(0);
    // "1" is within the maximum, but "12" is above the 7 outstanding and is cut to 7. The cursor
    // then has to stand after that single digit, so typing can go on at the end.
    type(field, "12");
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_FALSE(dialog->plusButton(0)->isEnabled());
    EXPECT_TRUE(dialog->minusButton(0)->isEnabled());
    // Seven clicks lead from 7 to 0; the two spare rounds find the button disabled and skip the
    // click.
    for (int i = 0; i < 9; ++i) {
        if (dialog->minusButton(0)->isEnabled()) QTest::mouseClick(dialog->minusButton(0), Qt::LeftButton);
    }
    EXPECT_EQ(field->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog->minusButton(0)->isEnabled());
    EXPECT_TRUE(dialog->plusButton(0)->isEnabled());
    QTest::mouseClick(dialog->plusButton(0), Qt::LeftButton);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    // Neither character is a digit, so both are refused. The field stays empty and does not turn
    // into "0".
    type(field, "a-");
    EXPECT_EQ(field->text(), QString());
}

TEST_F(ReceiveProductsDialogTest, ASaveThatCannotGoOnSaysWhyAndKeepsTheEntries)
{
    // Without a warehouse of its own the order goes to the default one, which is what lets
    // breakDefaultWarehouse() make this save fail.
    const qint64 id = purchaseOrder(std::nullopt);
    auto dialog = open(id);
    // An empty field counts as nothing to receive, and the salt line has no field, so no line is
    // left with a quantity.
    type(dialog->field(0), "");
    dialog->save();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Enter at least one line with quantity to receive"));
    type(dialog->field(0), "2");
    EXPECT_EQ(dialog->errorText(), QString()) << "an edit clears the message";

    // Broken only after the dialog has opened and passed its own check, so the failure comes from
    // the save itself. The dialog must then stay open and usable with the entry kept, and the
    // received quantities must still be 3 and 5.
    breakDefaultWarehouse();
    QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->errorText().contains(QStringLiteral("disk full"))) << dialog->errorText().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->updateButton()->isEnabled());
    EXPECT_EQ(dialog->field(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(received(id), (std::vector<qint64>{3, 5}));
}

TEST_F(ReceiveProductsDialogTest, AnOrderWithoutWarehouseIsReceivedIntoTheDefaultOne)
{
    const qint64 id = purchaseOrder(std::nullopt);
    // The test needs this warehouse to be another one than store, since it expects stock in the
    // one and none in the other.
    const QString fallback = WarehouseQueries(*db).getDefaultWarehouse().id;
    auto dialog = open(id);
    // Saved without an edit, so the whole proposal of 7 is received.
    dialog->save();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stock(flour, fallback), 7);
    EXPECT_EQ(stock(flour, store), 0);
}

TEST_F(ReceiveProductsDialogTest, ACancelledOrderIsRefusedInTheErrorBox)
{
    const qint64 id = cancelledOrder();
    Invoice stale = load(id);
    // The copy in memory claims to be a purchase order while the file holds it cancelled, as when
    // it is cancelled elsewhere with the dialog open. The refusal therefore has to come from the
    // stored order. open() would load the true type, so the dialog is built by hand here.
    stale.rawOrderType = QStringLiteral("purchaseOrder");
    ReceiveProductsDialog dialog(*db, stale, [this] { ++saves; });
    dialog.show();
    dialog.save();
    EXPECT_TRUE(dialog.errorText().contains(QStringLiteral("is cancelled")));
    EXPECT_EQ(saves, 0);
}

TEST_F(ReceiveProductsDialogTest, GrabsWithCompletePartialAndReceivedLines)
{
    const QString sugar = addProductRow(QStringLiteral("Brown sugar, organic, 25 kg sack from the mill"), 30.0);
    InvoiceOptions options;
    options.requireReceivingBeforeStocking = true;
    options.warehouseId = store;
    // The lines take the indexes 0, 1 and 2 in this order, which field() and badgeText() use
    // below.
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), vendor,
                                                  {line(flour, 10, 2.0), line(salt, 5, 1.0), line(sugar, 4, 30.0)},
                                                  OrderType::purchaseOrder, PaymentStatus::unpaid, options);
    // Flour gets 3 of 10, salt 5 of 5 and sugar 0 of 4, so one picture holds a partly received, a
    // finished and an untouched line.
    db->connection().execute("UPDATE invoice_lines SET received_quantity = CASE WHEN product_id = ? THEN 3 "
                             "WHEN product_id = ? THEN 5 ELSE 0 END WHERE invoice_id = ?",
                             {flour, salt, id});
    for (const char* language : {"en", "ar"}) {
        // Set before the dialog is built, so that its texts are made in this language.
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        auto dialog = open(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        type(dialog->field(0), "4");
        // Sugar's proposal is its full 4, so its badge reads complete before anything is saved.
        // The std::string makes this a comparison of characters, not of pointers.
        EXPECT_EQ(dialog->badgeText(2), language == std::string("en") ? QStringLiteral("Complete")
                                                                      : QStringLiteral("إتمام"));
        test::grabToPng(dialog.get(), QStringLiteral("purchase_receive_%1").arg(QLatin1String(language)));
        // With both open lines emptied the save is refused, which brings up the error box for the
        // second picture. Nothing is written, so the Arabic round starts from the same quantities.
        type(dialog->field(0), "");
        type(dialog->field(2), "");
        dialog->save();
        test::grabToPng(dialog.get(), QStringLiteral("purchase_receive_error_%1").arg(QLatin1String(language)));
    }
}

// The steppers' signs stand whole in the middle of their 28 px boxes under
// the program's own style, and the Arabic subtitle keeps "#<number>" whole.
// Before, the program's tool-button padding pushed each 16 px sign down
// past the box, so a sliver of it showed at the bottom edge, and the "#"
// went to the Arabic word's side ("طلب 0002#").
TEST_F(ReceiveProductsDialogTest, TheSteppersSignsStandWholeInTheirBoxesAndTheNumberReadsWhole)
{
    const test::KeptTheme kept;
    const qint64 id = purchaseOrder(store);
    for (const auto theme : {&AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        SCOPED_TRACE(int(AppTheme::current().option));
        auto dialog = open(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // A value strictly between 0 and 7 keeps both steppers enabled; at either limit one of
        // them would be disabled.
        type(dialog->field(0), "4");
        for (QToolButton* button : {dialog->minusButton(0), dialog->plusButton(0)}) {
            ASSERT_TRUE(button->isEnabled());
            const QImage image = button->grab().toImage();
            // The sign's pixels, inside the 1 px border ring: those far from the box's own fill.
            const QRgb fill = image.pixel(4, image.height() / 2) | 0xFF000000u;
            // Starts as a null rectangle; uniting that with a pixel gives the pixel, so it grows
            // into the bounding box of the sign.
            QRect ink;
            // Two pixels are left out on every side so the border does not count as part of the
            // sign. Setting the alpha bits makes both colours opaque for the contrast check.
            for (int y = 2; y < image.height() - 2; ++y)
                for (int x = 2; x < image.width() - 2; ++x)
                    if (test::contrastRatio(image.pixel(x, y) | 0xFF000000u, fill) >= 2.0) ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_LE(std::abs(ink.center().y() - image.height() / 2), 2) << "sign at rows " << ink.top() << ".." << ink.bottom();
            EXPECT_LE(std::abs(ink.center().x() - image.width() / 2), 2) << "sign at columns " << ink.left() << ".." << ink.right();
            // Only the width is measured, because a minus is a thin bar with little height.
            EXPECT_GE(ink.width(), 8) << "a whole sign is about 10 px wide";
        }
    }
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    auto arabic = open(id);
    QStringList numbers;
    // Gathers every label with a "#", so the comparison also fails if the number shows up in a
    // second one.
    for (const QLabel* label : arabic->findChildren<QLabel*>())
        if (label->text().contains(QLatin1Char('#'))) numbers << label->text();
    // U+2066 opens a left-to-right isolate and U+2069 closes it, so the "#" stays in front of the
    // digits within right-to-left text.
    EXPECT_EQ(numbers, QStringList{QString::fromUtf8("طلب ") + QChar(0x2066) + QLatin1Char('#') + load(id).number() +
                                   QChar(0x2069)});
}

// The order's number and each line's captions are muted: a style sheet's
// palette(placeholder-text) is dropped by the toolkit, which left them in the
// ordinary text colour. Opened in one theme and switched while open.
TEST_F(ReceiveProductsDialogTest, ItsCaptionsAreMutedInEveryTheme)
{
    const test::KeptTheme kept;
    test::applyTheme(AppTheme::lightTheme());
    auto dialog = open(purchaseOrder(store));
    // Reads the colour from the palette of the first label whose text starts with the prefix.
    // Polishing first applies any pending style, so the palette is up to date. A missing label
    // gives a text that matches no colour name, which shows the prefix in the failure.
    const auto ink = [&](const QString& prefix) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->text().startsWith(prefix)) continue;
            label->ensurePolished();
            return label->palette().color(label->foregroundRole()).name().toStdString();
        }
        return "no label " + prefix.toStdString();
    };
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme, &AppTheme::oceanBlueTheme}) {
        // Switches the theme under the open dialog; the events are then processed so that queued
        // updates reach the labels before their colours are read.
        ThemeChange::apply(theme());
        QCoreApplication::processEvents();
        // Read after the switch, since the muted colour belongs to the current theme.
        const std::string muted = AppTheme::current().colors.textSecondary.name().toStdString();
        SCOPED_TRACE(int(AppTheme::current().option));
        EXPECT_EQ(ink(QStringLiteral("Order #")), muted);
        EXPECT_EQ(ink(QStringLiteral("Ordered")), muted);
        EXPECT_NE(ink(QStringLiteral("Receive Products")), muted) << "the title stays in the text colour";
    }
}

}  // namespace
}  // namespace orvo
namespace orvo {
namespace {

// By keyboard alone: Escape after a quantity was typed asks first and
// "Discard" receives nothing; Enter in a quantity receives it.
TEST_F(ReceiveProductsDialogTest, EscapeAsksBeforeDroppingTypedQuantitiesAndEnterReceives)
{
    const qint64 id = purchaseOrder(store);
    auto dialog = open(id);
    type(dialog->field(0), "4");
    // The question must not block: this call has to return with the box still open, so that it can
    // be found among the dialog's children and answered.
    QTest::keyClick(dialog->field(0), Qt::Key_Escape);
    ASSERT_TRUE(dialog->isVisible()) << "Escape dropped the typed quantity without asking";
    auto* box = dialog->findChild<QMessageBox*>(QStringLiteral("discardEditsQuestion"));
    ASSERT_NE(box, nullptr);
    box->findChild<QAbstractButton*>(QStringLiteral("discard"))->click();
    // The dialog may close only after the click has returned, so this waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(stock(flour, store), 0);

    // The new dialog is built before the assignment destroys the old one. It proposes 7 again, as
    // the discarded 4 was never stored.
    dialog = open(id);
    QTest::keyClick(dialog->field(0), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << "untouched, Escape closes at once";

    dialog = open(id);
    type(dialog->field(0), "4");
    QTest::keyClick(dialog->field(0), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Exactly 4: neither the discarded nor the untouched dialog has added to the stock.
    EXPECT_EQ(stock(flour, store), 4);
}

// The dialog opens in the first line that still takes goods with its figure
// selected: digits typed at once replace the proposal (they went to the
// line's minus button before, and were lost).
TEST_F(ReceiveProductsDialogTest, OpensInTheFirstOpenLineSoTypedDigitsReplaceTheProposal)
{
    const qint64 id = purchaseOrder(store);
    auto dialog = open(id);
    ASSERT_EQ(dialog->focusWidget(), dialog->field(0));
    // Sent to whatever has the focus, without selecting first. Were the 7 not selected, the 4
    // would land beside it as 47 or 74 and be cut back to 7.
    QTest::keyClicks(dialog->focusWidget(), QStringLiteral("4"));
    EXPECT_EQ(dialog->field(0)->text(), QStringLiteral("4"));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(received(id), (std::vector<qint64>{7, 5}));

    // Flour now in full, salt short by 3: the salt's figure is where it opens.
    db->connection().execute("UPDATE invoice_lines SET received_quantity = CASE WHEN product_id = ? THEN 10 "
                             "ELSE 2 END WHERE invoice_id = ?",
                             {flour, id});
    // Flour is at 10 of 10 and loses its field; salt at 2 of 5 gets one proposing 3.
    dialog = open(id);
    ASSERT_EQ(dialog->field(0), nullptr);
    EXPECT_EQ(dialog->focusWidget(), dialog->field(1));
    EXPECT_EQ(dialog->field(1)->selectedText(), QStringLiteral("3"));
}

}  // namespace
}  // namespace orvo
