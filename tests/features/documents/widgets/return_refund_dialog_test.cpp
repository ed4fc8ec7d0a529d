// The return and refund dialog on a real business file: the refund figures,
// the line cards' badges and buttons, one product on two lines, a refused
// creation that keeps the choices, and a stock adjustment.
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/widgets/return_refund_dialog.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/line_breaks.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace orvo {
namespace {

// Drives the dialog through its own accessors and buttons against a real test database, then reads
// the outcome back through the query and service classes. The fixture prepares the tax setting,
// one stocked product and a buyer. A test sells or orders that product through document(), builds
// a dialog on the reloaded invoice, picks units by product, by line or by clicking a card, and in
// many cases calls submit(). returnUnits() stores a return without the dialog, either before one
// opens, to give the document a history, or while one is open, to make its choices outdated.
class ReturnRefundDialogTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // The expected amounts below rest on these two values: prices exclude tax and 11% is added
        // on top, so one unit at 10.00 refunds 11.10. The base SetUp has to run first, since the
        // later steps use its database.
        MoneySettings::update([](MoneySettings& m) {
            m.taxIncluded = false;
            m.taxPercentage = 11.0;
        });
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        product = addProductRow(QStringLiteral("tea"), 10.0);
        // Enough for the largest use in one test: the window size test sells 3 and then 40 single
        // units, 43 in all.
        StockQueries(*db).setDisplayStock(product, warehouse, 50);
        buyer = customer();
    }

    // Saves through the data service and loads the result again, so the dialog gets an invoice
    // with its stored id and tax fields. That id is what later lookups of returned quantities are
    // made by. The order counts as paid in full; a test that needs part payment builds its own
    // options.
    Invoice document(std::vector<InvoiceLine> lines, std::optional<double> orderDiscount = std::nullopt,
                     OrderType type = OrderType::salesOrder)
    {
        InvoiceOptions options;
        options.warehouseId = warehouse;
        options.orderDiscountPercent = orderDiscount;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, lines, type,
                                                      PaymentStatus::paid, options);
        return *DocumentReader(*db).loadInvoiceWithPayments(id);
    }
    // All tea lines share one product, so two of them in a document give two lines of the same
    // product, which several tests rely on. The tax rate repeats the one from SetUp.
    InvoiceLine teaLine(qint64 quantity, double price = 10.0, double discount = 0.0)
    {
        InvoiceLine l = line(product, quantity, price, discount);
        l.product.name = QStringLiteral("Tea");
        l.historicalTaxPercentage = 11.0;
        return l;
    }
    // Works on the database alone and tells no open dialog. Called while a dialog is open, it
    // leaves that dialog with the quantities it had read before, as a second till would.
    void returnUnits(const Invoice& original, qint64 units)
    {
        ReturnService::createReturn(*db, original, std::nullopt,
                                    ReturnService::buildReturnLines(original, {{product, units}}),
                                    OrderType::salesReturn);
    }
    static QString text(QLabel* label) { return label ? label->text() : QStringLiteral("<none>"); }

    QString warehouse;
    QString product;
    Contact buyer;
};

TEST_F(ReturnRefundDialogTest, RefundFiguresFollowLineAndOrderDiscountsAndExcludedTax)
{
    const Invoice original = document({teaLine(5, 10.0, 10.0)}, 5.0);
    // The figures below hold only for tax added on top at 11%, so the test stops here if the
    // stored document says otherwise.
    ASSERT_FALSE(original.historicalTaxIncluded);
    ASSERT_DOUBLE_EQ(original.historicalTaxPercentage, 11.0);
    ReturnRefundDialog dialog(*db, original, std::nullopt);
    // With no units chosen there is nothing to create; the same button is checked as enabled once
    // two units are set.
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    dialog.setReturnQuantity(product, 2);

    // Two units at 10.00 less the 10% line discount are 2 x 9.00 = 18.00. The 5% order discount
    // takes 0.90 off, leaving 17.10; 11% tax on that is 1.881, shown as 1.88, and the total 18.981
    // is shown as 18.98.
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("subtotal"))), QStringLiteral("18.00"));
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("discount"))), QStringLiteral("-0.90"));
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("discountCaption"))), QStringLiteral("Order Discount (5.0%)"));
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("tax"))), QStringLiteral("1.88"));
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("taxCaption"))), QStringLiteral("Tax (11.0%)"));
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("total"))), QStringLiteral("18.98"));
    // The card gives the price before the line discount, 10.00 and not 9.00, with the discount
    // beside it. Max is the 5 units sold, not the 2 chosen.
    EXPECT_EQ(dialog.lineCards().front().details->text(), QStringLiteral("Price: 10.00  (-10.0%)  \u2022  Max: 5"));
    EXPECT_TRUE(dialog.createButton()->isEnabled());
    EXPECT_EQ(dialog.createButton()->text(), QStringLiteral("Create Sales Return"));
    dialog.resize(600, 640);
    test::grabToPng(&dialog, QStringLiteral("return_refund_dialog"));

    EXPECT_TRUE(dialog.submit());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReturnService::getPreviouslyReturnedQuantity(*db, *original.id, product), 2);
}

// An original paid in part gives back no more than was paid: the dialog says
// so beside the refund total, and the stored return pays back that much.
// The heading wraps on a narrow dialog; a device-coded number ("FB0B-P042")
// must not end a line at its hyphen, a break the line breaker allows before
// a letter.
TEST_F(ReturnRefundDialogTest, TheHeadingKeepsTheDocumentNumberWholeAtItsHyphen)
{
    Invoice original = document({teaLine(2)});
    // Changed only in memory after loading; the heading takes the number from the invoice passed
    // in, not from the database.
    original.orderNumber = QStringLiteral("FB0B-P042");
    ReturnRefundDialog dialog(*db, original, std::nullopt);
    auto* heading = dialog.findChild<QLabel*>(QStringLiteral("returnDialogHeading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->wordWrap());
    QString shown = heading->text();
    // U+2060 is the word joiner, an invisible character that forbids a line break. It is removed
    // from this copy to compare the visible number; the break check below needs the heading's
    // untouched text, where the joiners do their work.
    EXPECT_TRUE(shown.remove(QChar(0x2060)).endsWith(QStringLiteral("#FB0B-P042"))) << shown.toStdString();
    EXPECT_FALSE(test::breaksEnglishNumberAtHyphen(heading->text(), QStringLiteral("FB0B-")));
}

TEST_F(ReturnRefundDialogTest, APartlyPaidOriginalShowsWhatIsPaidBack)
{
    InvoiceOptions options;
    options.warehouseId = warehouse;
    // Five units come to 55.50 with tax, of which only 20.00 is paid. That 20.00 is the ceiling
    // for what a return pays back.
    options.amountPaid = 20.0;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {teaLine(5)},
                                                  OrderType::salesOrder, PaymentStatus::partiallyPaid, options);
    const Invoice original = *DocumentReader(*db).loadInvoiceWithPayments(id);
    ReturnRefundDialog dialog(*db, original, std::nullopt);
    QLabel* back = dialog.totalsLabel(QStringLiteral("givenBack"));
    ASSERT_NE(back, nullptr);
    dialog.setReturnQuantity(product, 1);
    // isHidden() tells whether the label itself was hidden. isVisible() would be false here in any
    // case, because the dialog is never shown.
    EXPECT_TRUE(back->isHidden()) << "11.10 is within what was paid";
    dialog.setReturnQuantity(product, 3);
    // Three units are 30.00 plus 3.30 tax. That is above the 20.00 paid, so the extra figure
    // appears while the total stays at the full value of the goods.
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("total"))), QStringLiteral("33.30"));
    EXPECT_FALSE(back->isHidden());
    EXPECT_EQ(back->text(), QStringLiteral("20.00"));
    ASSERT_TRUE(dialog.submit());
    const auto stored = *db->invoices().findByKey(*dialog.createdReturnId());
    // The stored return keeps both amounts apart: the total is the value of the goods returned,
    // and the limit applies only to the amount paid.
    EXPECT_DOUBLE_EQ(stored.total, 33.3);
    EXPECT_DOUBLE_EQ(stored.amountPaid, 20.0);
}

TEST_F(ReturnRefundDialogTest, CardsShowWhatWasReturnedAndOfferAllOnlyAboveOne)
{
    const QString other = addProductRow(QStringLiteral("cup"), 4.0);
    StockQueries(*db).setDisplayStock(other, warehouse, 50);
    InvoiceLine single = line(other, 1, 4.0);
    single.product.name = QStringLiteral("Cup");
    const Invoice original = document({teaLine(3), single});
    returnUnits(original, 1);

    ReturnRefundDialog dialog(*db, original, std::nullopt);
    // These references are used across the clicks below, so the dialog has to update its cards in
    // place; rebuilding the list on a change would leave them dangling.
    const auto& tea = dialog.lineCards().at(0);
    const auto& cup = dialog.lineCards().at(1);
    EXPECT_EQ(tea.badge->text(), QStringLiteral("1/3 returned"));
    EXPECT_TRUE(tea.details->text().endsWith(QStringLiteral("Max: 2")));
    EXPECT_FALSE(tea.all->isHidden());
    EXPECT_TRUE(cup.all->isHidden());  // returnable 1: no "All"
    EXPECT_TRUE(cup.badge->isHidden());

    tea.all->click();
    EXPECT_EQ(dialog.returnQuantity(product), 2);
    // Two units are all that is left of three after the earlier return, so at that limit both ways
    // of adding more are switched off.
    EXPECT_FALSE(tea.all->isEnabled());
    EXPECT_FALSE(tea.plus->isEnabled());
    tea.minus->click();
    EXPECT_EQ(dialog.returnQuantity(product), 1);
    // Back to both remaining units, so that with the one returned earlier all three are gone and
    // the card can reach its final state.
    dialog.setReturnQuantity(product, 2);
    ASSERT_TRUE(dialog.submit());

    // The invoice object was loaded before either return, so the new badge can only come from the
    // returns stored in the database. The cup is still returnable, which is why the finished tea
    // line keeps a card.
    ReturnRefundDialog after(*db, original, std::nullopt);
    const auto& done = after.lineCards().at(0);
    EXPECT_EQ(done.badge->text(), QStringLiteral("Returned"));
    EXPECT_FALSE(done.details->text().contains(QStringLiteral("Max")));
    EXPECT_TRUE(done.plus->isHidden());
    EXPECT_TRUE(done.all->isHidden());
}

TEST_F(ReturnRefundDialogTest, OneProductOnTwoLinesIsRefundedOnce)
{
    const Invoice original = document({teaLine(3), teaLine(2)});
    ReturnRefundDialog dialog(*db, original, std::nullopt);
    dialog.setReturnQuantity(product, 4);
    // Four units do not fit on either line alone (3 and 2), so the choice is spread over both.
    // Only the sum is checked, not which line gives how many.
    const auto lines = dialog.buildReturnLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].quantity + lines[1].quantity, 4);
    // Four units at 10.00. Counting the product's choice once per line would give 80.00.
    EXPECT_NEAR(dialog.subtotalAfterItemDiscounts(), 40.0, 1e-9);
    ASSERT_TRUE(dialog.submit());
    EXPECT_EQ(ReturnService::getPreviouslyReturnedQuantity(*db, *original.id, product), 4);
}

// A product sold plain and with a priced option: the unit chosen on the
// option's card is refunded at its price, and that card alone is spent.
TEST_F(ReturnRefundDialogTest, AUnitChosenOnALineIsRefundedAtThatLinesPrice)
{
    InvoiceLine large = teaLine(1, 12.0);
    // The line price of 12.00 already contains the adjustment of 2, so the refund is 12.00 and not
    // 14.00.
    large.attributeOptions = QStringLiteral(R"([{"id":"o1","name":"Large","priceAdjustment":2}])");
    const Invoice original = document({teaLine(1), large});
    ReturnRefundDialog dialog(*db, original, std::nullopt);
    ASSERT_EQ(dialog.lineCards().size(), 2u);
    // The choice is made on the card, since setReturnQuantity() takes only the product and could
    // not say which of its two lines is meant.
    dialog.lineCards().at(1).plus->click();
    EXPECT_EQ(dialog.lineCards().at(1).quantity->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.lineCards().at(0).quantity->text(), QStringLiteral("0"));
    EXPECT_EQ(text(dialog.totalsLabel(QStringLiteral("subtotal"))), QStringLiteral("12.00"));
    ASSERT_TRUE(dialog.submit());
    const auto stored = *DocumentReader(*db).loadInvoiceWithPayments(*dialog.createdReturnId());
    // The untouched plain line must not be stored with the return; a single line at 12.00 shows
    // that the unit kept its own price.
    ASSERT_EQ(stored.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(stored.lines[0].price, 12.0);

    ReturnRefundDialog after(*db, original, std::nullopt);
    ASSERT_EQ(after.lineCards().size(), 2u);
    // Both lines are the same product, so a count kept by product alone could mark the wrong one.
    // The plain line still has its one unit to give back.
    EXPECT_TRUE(after.lineCards().at(0).badge->isHidden());
    EXPECT_TRUE(after.lineCards().at(0).details->text().endsWith(QStringLiteral("Max: 1")));
    EXPECT_EQ(after.lineCards().at(1).badge->text(), QStringLiteral("Returned"));
    EXPECT_TRUE(after.lineCards().at(1).plus->isHidden());
}

TEST_F(ReturnRefundDialogTest, RefusedCreationKeepsTheChoicesAndCanBeRetried)
{
    const Invoice original = document({teaLine(3)});
    ReturnRefundDialog dialog(*db, original, std::nullopt);
    dialog.setReturnQuantity(product, 3);
    // Only one of the three units is left now, while the dialog still holds a choice of three.
    returnUnits(original, 2);  // another till returned units meanwhile

    EXPECT_FALSE(dialog.submit());
    ASSERT_TRUE(dialog.error().has_value());
    // The message is meant for the user, so it must have content and must not open with the raw
    // exception prefix.
    EXPECT_FALSE(dialog.error()->startsWith(QStringLiteral("Exception")));
    EXPECT_FALSE(dialog.error()->isEmpty());
    EXPECT_EQ(dialog.returnQuantity(product), 3);
    EXPECT_TRUE(dialog.createButton()->isEnabled());
    // The dialog was never shown and so counts as hidden throughout; what this checks in effect is
    // that the refusal did not accept it.
    EXPECT_FALSE(dialog.isHidden() && dialog.result() == QDialog::Accepted);

    // One unit is what the other return left, so the second attempt passes, and it must also clear
    // the earlier error.
    dialog.setReturnQuantity(product, 1);
    EXPECT_TRUE(dialog.submit());
    EXPECT_FALSE(dialog.error().has_value());
}

// Escape with units chosen asks first ("Continue Editing" the default) and
// "Discard" closes without a return; untouched, Escape closes at once.
TEST_F(ReturnRefundDialogTest, EscapeAsksBeforeThrowingAwayChosenUnits)
{
    const Invoice original = document({teaLine(3)});
    {
        ReturnRefundDialog dialog(*db, original, std::nullopt);
        dialog.show();
        dialog.setReturnQuantity(product, 2);
        // The key press has to return while the question is still open, as the lines below look
        // the box up and click it. A question that blocked in its own event loop would hold the
        // test here.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        ASSERT_TRUE(dialog.isVisible()) << "Escape dropped the chosen units without asking";
        auto* box = dialog.findChild<QMessageBox*>(QStringLiteral("discardEditsQuestion"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->defaultButton(), box->findChild<QAbstractButton*>(QStringLiteral("continueEditing")));
        box->findChild<QAbstractButton*>(QStringLiteral("discard"))->click();
        // Closing may need a turn of the event loop after the click, so the test waits instead of
        // checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    ReturnRefundDialog untouched(*db, original, std::nullopt);
    untouched.show();
    QTest::keyClick(&untouched, Qt::Key_Escape);
    EXPECT_FALSE(untouched.isVisible()) << "untouched, Escape closes at once";
    EXPECT_TRUE(ReturnService::getReturnsForInvoice(*db, *original.id).empty());
}

TEST_F(ReturnRefundDialogTest, FullyReturnedOriginalAndStockAdjustmentOfferNothing)
{
    const Invoice original = document({teaLine(2)});
    returnUnits(original, 2);
    ReturnRefundDialog returned(*db, original, std::nullopt);
    EXPECT_TRUE(returned.returnableQuantities().isEmpty());
    // With nothing left on the whole document there are no cards at all, unlike a finished line
    // beside one that can still be returned, which stays with its "Returned" badge.
    EXPECT_TRUE(returned.lineCards().empty());
    EXPECT_FALSE(returned.createButton()->isEnabled());

    const Invoice adjustment = document({teaLine(1)}, std::nullopt, OrderType::stockAdjustment);
    ReturnRefundDialog none(*db, adjustment, std::nullopt);
    // A stock adjustment has no matching return type. Without one, asking for a unit must neither
    // enable the button nor let submit() through.
    EXPECT_FALSE(none.selectedReturnType().has_value());
    none.setReturnQuantity(product, 1);
    EXPECT_FALSE(none.createButton()->isEnabled());
    EXPECT_FALSE(none.submit());
}

// A purchase order of 5 of which 2 arrived, on two lines of one product (3 and
// 2, the first line's goods in): the purchase return offers only what came in,
// across both lines; a credit note, money only, the ordered units. Switching
// back to the purchase return keeps the choice within what arrived.
TEST_F(ReturnRefundDialogTest, APurchaseReturnOffersOnlyWhatArrived)
{
    InvoiceLine first = teaLine(3, 4.0);
    first.receivedQuantity = 2;
    const Invoice order = document({first, teaLine(2, 4.0)}, std::nullopt, OrderType::purchaseOrder);
    ReturnRefundDialog dialog(*db, order, std::nullopt);
    ASSERT_EQ(dialog.selectedReturnType(), OrderType::purchaseReturn);
    const auto& cards = dialog.lineCards();
    ASSERT_EQ(cards.size(), 2u);
    // The limit belongs to the product, not to the line: both cards offer the same 2 units,
    // although the goods were booked on the first line only.
    EXPECT_TRUE(cards[0].details->text().endsWith(QStringLiteral("Max: 2")));
    EXPECT_TRUE(cards[1].details->text().endsWith(QStringLiteral("Max: 2"))) << "the product's arrivals, either line";

    cards[0].all->click();
    EXPECT_EQ(dialog.lineReturnQuantity(0), 2);
    EXPECT_FALSE(cards[0].plus->isEnabled());
    // The first card has used up the shared 2 units, so the second drops to 0. That is a limit
    // reached by the current choice, not a finished return, so its plus button is disabled but
    // stays in place.
    EXPECT_TRUE(cards[1].details->text().endsWith(QStringLiteral("Max: 0")));
    EXPECT_FALSE(cards[1].plus->isEnabled());
    EXPECT_FALSE(cards[1].plus->isHidden()) << "not returned: kept with its controls";
    // A request above the limit is cut down to it, not refused: 5 becomes 2 here, and stays 5 for
    // the credit note, where the ordered 3 + 2 count.
    dialog.setReturnQuantity(product, 5);
    EXPECT_EQ(dialog.returnQuantity(product), 2);

    dialog.selectReturnType(OrderType::creditNote);
    dialog.setReturnQuantity(product, 5);
    EXPECT_EQ(dialog.returnQuantity(product), 5);
    dialog.selectReturnType(OrderType::purchaseReturn);
    EXPECT_EQ(dialog.returnQuantity(product), 2);

    // Read just before submitting, so the difference is the return's alone: goods sent back to the
    // supplier leave the stock, 2 units and not the 5 asked for.
    const qint64 before = StockQueries(*db).getWarehouseStock(product, warehouse);
    ASSERT_TRUE(dialog.submit()) << dialog.error().value_or(QString()).toStdString();
    EXPECT_EQ(StockQueries(*db).getWarehouseStock(product, warehouse), before - 2);
}

// A refusal's message sits above the lines; it is in sight when it shows,
// however far the lines were scrolled.
TEST_F(ReturnRefundDialogTest, ARefusalIsShownInSightAboveTheLines)
{
    std::vector<InvoiceLine> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(teaLine(1, 10.0 + i));
    const Invoice original = document(lines);
    ReturnRefundDialog dialog(*db, original, std::nullopt);
    dialog.resize(600, 420);
    dialog.show();
    // The choice is on the last line, the one a user would have scrolled down to reach.
    dialog.setLineReturnQuantity(11, 1);
    QScrollBar* bar = dialog.scrollArea()->verticalScrollBar();
    // The scroll range is known only after the layout has run, so the test waits for it. Without a
    // range the bar would already be at the top and the check below would prove nothing.
    ORVO_TRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    returnUnits(original, 12);  // another till returned everything meanwhile

    EXPECT_FALSE(dialog.submit());
    // Checked straight after submit() with no waiting, so the jump to the top has to happen within
    // that call.
    EXPECT_EQ(bar->value(), bar->minimum());
    auto* box = dialog.findChild<QFrame*>(QStringLiteral("returnErrorBox"));
    ASSERT_NE(box, nullptr);
    // The box is mapped into the viewport's coordinates, where scrolling shows as an offset.
    // contains() needs the whole rectangle inside, so a partly cut message fails.
    const QRect shown = box->rect().translated(box->mapTo(dialog.scrollArea()->viewport(), QPoint(0, 0)));
    EXPECT_TRUE(dialog.scrollArea()->viewport()->rect().contains(shown)) << "the whole message, not its lower half";
}

// Opened on its own size, the dialog shows every line of a short document
// within the screen, not a strip with the second line out of sight; a long
// one stays within the screen and scrolls.
TEST_F(ReturnRefundDialogTest, ItOpensTallEnoughForItsLinesWithinTheScreen)
{
    for (const int count : {3, 40}) {
        SCOPED_TRACE(count);
        std::vector<InvoiceLine> lines;
        for (int i = 0; i < count; ++i) lines.push_back(teaLine(1, 10.0 + i));
        ReturnRefundDialog dialog(*db, document(lines), std::nullopt);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_NE(dialog.screen(), nullptr);
        // frameGeometry() includes the title bar and borders, which are known only once the window
        // is on screen, hence the wait above. The available area leaves out space such as a
        // taskbar.
        EXPECT_LE(dialog.frameGeometry().height(), dialog.screen()->availableGeometry().height());
        // Forty lines are expected to scroll, so only the three-line document has to show all its
        // cards at once.
        if (count > 3) continue;
        QWidget* viewport = dialog.scrollArea()->viewport();
        for (const auto& card : dialog.lineCards()) {
            const QRect shown = card.frame->rect().translated(card.frame->mapTo(viewport, QPoint(0, 0)));
            EXPECT_TRUE(viewport->rect().contains(shown)) << "line " << card.lineIndex << " out of sight";
        }
    }
}

}  // namespace
}  // namespace orvo
