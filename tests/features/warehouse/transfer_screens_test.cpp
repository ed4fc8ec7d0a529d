// The transfers page, the details, create, quick transfer and partial receive
// dialogs, offscreen on a real file.
#include "base/workers/worker_pool.h"
#include "tests/pages/page_test_theme.h"
#include "tests/features/warehouse/warehouse_ui_fixture.h"
#include "tests/support/screenshot.h"

#include "app/features/warehouse/pages/create_warehouse_dialog.h"
#include "app/features/warehouse/pages/transfer_order_card_delegate.h"
#include "app/features/warehouse/pages/transfer_order_list_model.h"
#include "app/features/warehouse/pages/transfer_orders_page.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/widgets/create_transfer_order_dialog.h"
#include "app/features/warehouse/widgets/partial_receive_dialog.h"
#include "app/features/warehouse/widgets/quick_transfer_dialog.h"
#include "app/features/warehouse/widgets/stock_adjustment_dialog.h"
#include "app/features/warehouse/widgets/transfer_input.h"
#include "app/features/warehouse/widgets/transfer_order_details_dialog.h"
#include "app/features/warehouse/widgets/transfer_product_picker.h"
#include "app/features/warehouse/widgets/transfer_status_style.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/warehouse_selector.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "app/theme/readable_tone.h"
#include "tests/support/readability.h"

#include <QComboBox>
#include <QLabel>
#include <functional>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QFrame>
#include <QToolButton>

#include <algorithm>

namespace orvo {
namespace {

// Gives an empty text when no card is shown, so a test that expects a message fails on the
// comparison instead of following a null pointer. It reads the card current at the moment of the
// call, so it is called right after the action it checks.
QString snack()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

// Every test starts from two warehouses and two products: Bolt with 50 in main and Nut with no
// stock set. Orders come from order(), which can put one in any status, and the pages and dialogs
// under test read the same database through db.
class TransferScreensTest : public test::WarehouseUiFixture {
protected:
    void SetUp() override
    {
        WarehouseUiFixture::SetUp();
        addWarehouse(QStringLiteral("main"), QStringLiteral("Main Store"), true, true);
        addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop Floor"));
        bolt = addProduct(QStringLiteral("Bolt")).id;
        nut = addProduct(QStringLiteral("Nut")).id;
        // Nut is left without a figure; the quick transfer test relies on that when it reads 0 for
        // main and later -5.
        setStock(bolt, QStringLiteral("main"), 50);
    }

    TransferService service() { return TransferService(*db); }
    // Makes an order out of main and then overwrites its status, so no stock moves and no
    // transition is checked, even for "received". A test that needs the shipped stock taken out
    // asks for "approved" and goes on to "in_transit" through updateTransferOrderStatus.
    QString order(const QString& status, std::vector<std::pair<QString, qint64>> lines = {},
                  const QString& to = QStringLiteral("shop"))
    {
        auto o = db::TransferOrdersCompanion::insert(QString(), QString(), QStringLiteral("main"), to);
        std::vector<db::TransferOrderLinesCompanion> rows;
        for (const auto& [product, quantity] : lines) {
            rows.push_back(db::TransferOrderLinesCompanion::insert(QString(), product, quantity));
        }
        const QString id = service().createTransferOrderWithLines(o, rows);
        // Status written directly: the page only shows it.
        db->connection().execute("UPDATE transfer_orders SET status = ? WHERE id = ?", {status, id});
        return id;
    }
    // Returns once the page is visible and its first load has ended, so callers can read rows,
    // badge and geometry straight away.
    std::unique_ptr<TransferOrdersPage> openPage()
    {
        auto page = std::make_unique<TransferOrdersPage>(*db);
        page->resize(1100, 700);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 5000));
        return page;
    }
    // Finds a dialog by type and object name among the owner's children, waiting up to five
    // seconds for it to be visible. Each poll assigns found, so the result is what the last poll
    // saw and is null if no such child exists; callers assert on that before using it.
    template <typename Dialog>
    Dialog* topDialog(QWidget* owner, const char* name)
    {
        Dialog* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = owner->findChild<Dialog*>(QString::fromLatin1(name))) &&
                                                 found->isVisible(); },
                                    5000))
            << name;
        return found;
    }
    qint64 stockAt(const QString& product, const QString& warehouse) { return stock().getWarehouseStock(product, warehouse); }
    QString statusOf(const QString& id) { return db->transferOrders().findByKey(id)->status; }

    QString bolt;
    QString nut;
};

TEST_F(TransferScreensTest, AnEmptyListSaysSo)
{
    auto page = openPage();
    EXPECT_EQ(page->badgeText(), QStringLiteral("0"));
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("emptyText"))->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("emptyText"))->text(), QStringLiteral("No transfer orders found"));
    test::grabToPng(page.get(), QStringLiteral("transfer_orders_empty_en"));
}

// An order made or moved elsewhere (the stock page's quick transfer, a pull
// from another device) joins the open list without a reload by hand, and the
// list stays shown while it is read again.
TEST_F(TransferScreensTest, OrdersChangedElsewhereShowAtOnce)
{
    auto page = openPage();
    ASSERT_TRUE(page->showsEmptyState());
    // The order is made through a separate service object, not through the page, and nothing here
    // asks the page to reload; the wait below only runs the event loop.
    const QString quick = service().quickTransfer(QStringLiteral("main"), QStringLiteral("shop"), bolt, 5, QString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(page->badgeText(), QStringLiteral("1"));
    EXPECT_EQ(page->model()->orderAt(0).status, QStringLiteral("completed"));

    const QString other = order(QStringLiteral("draft"), {{bolt, 2}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() == 2; }, 5000));
    service().updateTransferOrderStatus(other, QStringLiteral("requested"));
    // Looks the order up by id on every poll, since its row may change when the list is read
    // again, and keeps waiting until that row shows the new status.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (int row = 0; row < page->model()->rowCount(); ++row)
            if (page->model()->orderAt(row).id == other) return page->model()->orderAt(row).status == QLatin1String("requested");
        return false;
    }, 5000));
    EXPECT_NE(quick, other);
}

// "New Transfer" is a rounded pill over the header: its corners show the
// header, its middle the primary fill (a radius above half its height drew it
// square).
TEST_F(TransferScreensTest, TheNewTransferButtonIsRounded)
{
    auto page = openPage();
    auto* create = page->findChild<QPushButton*>(QStringLiteral("newTransferButton"));
    ASSERT_TRUE(create);
    // The parent is grabbed, not the button alone, so the pixels behind the rounded corners are
    // the header's own.
    const QImage header = create->parentWidget()->grab().toImage();
    const QRect r = create->geometry();
    const QColor primary = page->palette().color(QPalette::Highlight);
    EXPECT_EQ(header.pixelColor(r.center().x(), r.top() + 2).rgb(), primary.rgb());
    // The right and bottom of a QRect are the last pixels inside it, so all four samples lie in
    // the button's own square corners.
    for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        EXPECT_NE(header.pixelColor(corner).rgb(), primary.rgb()) << corner.x() << "," << corner.y();
}

TEST_F(TransferScreensTest, EveryStatusShowsItsChipColourAndButtons)
{
    // One row per status: the stored value, the card's chip text, its colour, and the step labels
    // in the order they are indexed by taps and hit tests.
    struct Case {
        const char* status;
        const char* chip;
        QColor colour;
        QStringList buttons;
    };
    // Shared by draft, partial_received and "shipped". The last is not a status the program knows,
    // and shows the fallback: upper-cased text, grey, and no steps.
    const QColor grey(0x9E, 0x9E, 0x9E);
    const Case cases[] = {
        {"draft", "DRAFT", grey, {"Request", "Cancel"}},
        {"requested", "REQUESTED", QColor(0xFF, 0xC1, 0x07), {"Approve", "Cancel"}},
        {"approved", "APPROVED", QColor(0x00, 0x96, 0x88), {"Ship", "Cancel"}},
        {"in_transit", "IN TRANSIT", QColor(0xFF, 0x98, 0x00), {"Partial", "Received", "Cancel"}},
        {"partial_received", "PARTIAL RECEIVED", grey, {"Receive All"}},
        {"received", "RECEIVED", QColor(0x21, 0x96, 0xF3), {"Complete"}},
        {"completed", "COMPLETED", QColor(0x4C, 0xAF, 0x50), {}},
        {"cancelled", "CANCELLED", QColor(0xF4, 0x43, 0x36), {}},
        {"shipped", "SHIPPED", grey, {}},
    };
    for (const Case& c : cases) {
        const QString status = QString::fromLatin1(c.status);
        EXPECT_EQ(TransferStatusStyle::cardChipText(status), QString::fromLatin1(c.chip));
        EXPECT_EQ(TransferStatusStyle::color(status), c.colour) << c.status;
        QStringList labels;
        for (const auto& a : TransferStatusStyle::actions(status)) labels << a.label;
        EXPECT_EQ(labels, c.buttons) << c.status;
        // Leaves one order per row in the database for the page below: nine here and one more for
        // the deleted warehouse, which gives the badge its 10.
        order(status, {{bolt, 2}});
    }
    // The details chip keeps the underscore where the card chip puts a space.
    EXPECT_EQ(TransferStatusStyle::detailsChipText(QStringLiteral("partial_received")), QStringLiteral("PARTIAL_RECEIVED"));

    // A deleted destination reads "..." on the page.
    addWarehouse(QStringLiteral("gone"), QStringLiteral("Gone"));
    const QString lost = order(QStringLiteral("draft"), {}, QStringLiteral("gone"));
    db->connection().exec("UPDATE warehouses SET deleted_at = 1 WHERE id = 'gone'");
    auto page = openPage();
    EXPECT_EQ(page->badgeText(), QStringLiteral("10"));
    EXPECT_EQ(page->model()->warehouseLabel(QStringLiteral("gone")), QStringLiteral("..."));
    EXPECT_EQ(page->model()->warehouseLabel(QStringLiteral("shop")), QStringLiteral("Shop Floor"));
    test::grabToPng(page.get(), QStringLiteral("transfer_orders_en"));

    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    // An Arabic page names the known statuses and every step in Arabic; a
    // status the program does not know keeps its stored form.
    const auto latin = [](const QString& text) {
        // True when the text holds a letter below U+0250, the range of the Latin blocks. Arabic
        // letters start at U+0600, and digits, spaces and underscores are not letters, so they do
        // not count.
        return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetter() && ch.unicode() < 0x250; });
    };
    for (const Case& c : cases) {
        const QString status = QString::fromLatin1(c.status);
        const bool known = status != QLatin1String("shipped");
        EXPECT_EQ(latin(TransferStatusStyle::cardChipText(status)), !known) << c.status;
        EXPECT_EQ(latin(TransferStatusStyle::detailsChipText(status)), !known) << c.status;
        const auto steps = TransferStatusStyle::actions(status);
        EXPECT_EQ(steps.size(), static_cast<size_t>(c.buttons.size())) << c.status;
        for (const auto& a : steps) EXPECT_FALSE(latin(a.label)) << c.status << ": " << a.label.toStdString();
    }
    auto arabic = std::make_unique<TransferOrdersPage>(*db);
    arabic->setLayoutDirection(Qt::RightToLeft);
    arabic->resize(1100, 700);
    arabic->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !arabic->isLoading(); }, 5000));
    test::grabToPng(arabic.get(), QStringLiteral("transfer_orders_ar"));
}

TEST_F(TransferScreensTest, ReceivedTappedTwiceMovesStockOnce)
{
    // The step to in_transit goes through the service because that is what takes the 10 out of
    // main, 50 - 10 = 40; writing the status directly would leave main at 50.
    const QString id = order(QStringLiteral("approved"), {{bolt, 10}});
    service().updateTransferOrderStatus(id, QStringLiteral("in_transit"));
    auto page = openPage();
    ASSERT_EQ(page->model()->rowCount(), 1);
    // Find the "Received" button on the card and click it twice.
    auto* list = page->list();
    const QRect rect = list->visualRect(page->model()->index(0));
    auto* delegate = qobject_cast<TransferOrderCardDelegate*>(list->itemDelegate());
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = rect;
    QPoint received;
    // Walks the card's middle line from the left until action 1 answers; for in_transit the steps
    // are Partial, Received, Cancel, so 1 is Received. The point is then moved 4 px inward, off
    // the button's edge.
    for (int x = rect.left(); x < rect.right() && received.isNull(); ++x) {
        if (delegate->hitTest(option, page->model()->index(0), QPoint(x, rect.center().y())) == 1) {
            received = QPoint(x + 4, rect.center().y());
        }
    }
    ASSERT_FALSE(received.isNull());
    // The second click lands on the same spot after the first step is done. Receiving again would
    // bring the shop to 20, and taking the next step would leave the order completed; both are
    // ruled out below.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, received);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, received);
    EXPECT_EQ(statusOf(id), QStringLiteral("received"));
    EXPECT_EQ(stockAt(bolt, QStringLiteral("shop")), 10);
    EXPECT_EQ(stockAt(bolt, QStringLiteral("main")), 40);

    // A step the service refuses says why and changes nothing.
    page->updateStatus(id, QStringLiteral("in_transit"));
    // The refusal carries the service's own reason after the page's prefix, and the status read
    // from the database shows that the order kept its old one.
    EXPECT_EQ(snack(), QStringLiteral("Failed to update status: Invalid status transition from received to in_transit"));
    EXPECT_EQ(statusOf(id), QStringLiteral("received"));
}

TEST_F(TransferScreensTest, CancellingNeedsAReason)
{
    const QString id = order(QStringLiteral("draft"), {{bolt, 1}});
    auto page = openPage();
    // Row 0, action 1: a draft offers Request and Cancel, in that order.
    page->tapAction(0, 1);
    auto* dialog = topDialog<QDialog>(page.get(), "cancelTransferDialog");
    ASSERT_NE(dialog, nullptr);
    // Blanks count as no reason: the dialog stays open for another try.
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("cancelReason"))->setPlainText(QStringLiteral("   "));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmCancel"))->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(snack(), QStringLiteral("Please provide a cancellation reason"));
    test::grabToPng(dialog, QStringLiteral("transfer_cancel_dialog_en"));
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("cancelReason"))->setPlainText(QStringLiteral("  wrong item "));
    dialog->findChild<QPushButton*>(QStringLiteral("confirmCancel"))->click();
    EXPECT_EQ(statusOf(id), QStringLiteral("cancelled"));
    // The reason is trimmed and appended to the notes behind a line break. This order had no
    // notes, so the stored text begins with the break.
    EXPECT_EQ(db->transferOrders().findByKey(id)->notes, QStringLiteral("\nCancelled: wrong item"));
    EXPECT_EQ(snack(), QStringLiteral("Transfer order cancelled"));
}

TEST_F(TransferScreensTest, DetailsShowTheOrderAsStored)
{
    const QString id = order(QStringLiteral("partial_received"), {});
    // A fixed local time keeps the expected text the same in any time zone, and the single digits
    // show that month, day, hour and minute are padded to two places.
    db->connection().execute("UPDATE transfer_orders SET created_at = ?, reason = 'Restock' WHERE id = ?",
                             {sql::DateTime::fromLocal(2025, 3, 5, 9, 7), id});
    TransferOrderDetailsDialog details(*db, id);
    details.show();
    EXPECT_EQ(details.findChild<QLabel*>(QStringLiteral("Created"))->text(), QStringLiteral("2025-03-05 09:07"));
    auto* chip = details.findChild<QLabel*>(QStringLiteral("statusChip"));
    EXPECT_EQ(chip->text(), QStringLiteral("PARTIAL_RECEIVED"));
    // Tinted with the status grey; its words a deeper grey that reads on it.
    EXPECT_TRUE(chip->styleSheet().contains(QStringLiteral("#339e9e9e"))) << chip->styleSheet().toStdString();
    EXPECT_EQ(details.findChild<QLabel*>(QStringLiteral("noProducts"))->text(),
              QStringLiteral("No products in this transfer order"));
    EXPECT_EQ(details.findChild<QLabel*>(QStringLiteral("Destination Warehouse"))->text(), QStringLiteral("Shop Floor"));
    test::grabToPng(&details, QStringLiteral("transfer_details_empty_en"));

    addWarehouse(QStringLiteral("gone"), QStringLiteral("Gone"));
    // Both the destination and one of the two products are marked deleted before the dialog opens;
    // the order must still load, with "Unknown" for the warehouse where the page's cards say
    // "...".
    const QString lost = order(QStringLiteral("in_transit"), {{bolt, 4}, {nut, 2}}, QStringLiteral("gone"));
    db->connection().exec("UPDATE warehouses SET deleted_at = 1 WHERE id = 'gone'");
    db->connection().execute("UPDATE products SET deleted_at = 1 WHERE id = ?", {nut});
    TransferOrderDetailsDialog withLines(*db, lost);
    withLines.show();
    EXPECT_EQ(withLines.findChild<QLabel*>(QStringLiteral("Destination Warehouse"))->text(), QStringLiteral("Unknown"));
    test::grabToPng(&withLines, QStringLiteral("transfer_details_en"));

    // An id with no order leaves a dialog that can be built and that carries its error text before
    // it is shown.
    TransferOrderDetailsDialog missing(*db, QStringLiteral("nope"));
    EXPECT_EQ(missing.findChild<QLabel*>(QStringLiteral("errorText"))->text(),
              QStringLiteral("Failed to load transfer order: Transfer order not found"));
}

TEST_F(TransferScreensTest, CreatingChecksTheInputAndStoresOneOrder)
{
    CreateTransferOrderDialog dialog(*db);
    dialog.show();
    // handleCreate depends on both selectors, which have their default choice only once loaded, so
    // the checks below start after both are done and the products are in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.sourceSelector()->isLoading() &&
                                             !dialog.destinationSelector()->isLoading() && !dialog.products().empty(); },
                                5000));
    // The first field takes the typing once it has loaded (it was left in the reason, third).
    EXPECT_EQ(dialog.focusWidget(), dialog.sourceSelector()->findChild<QComboBox*>());
    // Both selectors start on the default warehouse.
    dialog.handleCreate();
    // handleCreate stops at the first failing check, in this order: same warehouse, no lines, then
    // the line's quantity. Each step of the test repairs one of them to reach the next.
    EXPECT_EQ(snack(), QStringLiteral("Source and destination warehouses must be different"));
    dialog.setDestinationWarehouse(QStringLiteral("shop"));
    dialog.handleCreate();
    EXPECT_EQ(snack(), QStringLiteral("Please add at least one product to transfer"));

    db::Product boltRow = *db->products().findByKey(bolt);
    dialog.addProduct(boltRow);
    // A product can have one line; the second add shows a message and adds nothing.
    dialog.addProduct(boltRow);
    EXPECT_EQ(snack(), QStringLiteral("Product already added to transfer"));
    ASSERT_EQ(dialog.lineCount(), 1);
    EXPECT_EQ(dialog.stockText(0), QStringLiteral("Available Stock: 50"));
    // The line's card: the name at its left edge, the delete button at its right.
    {
        QApplication::processEvents();
        auto* card = dialog.findChild<QFrame*>(QStringLiteral("productLineCard"));
        ASSERT_TRUE(card);
        auto* remove = card->findChild<QToolButton*>(QStringLiteral("removeLine"));
        ASSERT_TRUE(remove);
        EXPECT_GE(remove->geometry().right(), card->width() - 16);
        EXPECT_LE(dialog.quantityField(0)->geometry().left(), 16);
    }

    // 2147483648 is past the server's 32-bit line figures: the order could never be sent.
    for (const char* bad : {"0", "-1", "2.5", "abc", "", "2147483648", "١٫٥"}) {
        // 2147483647 is accepted further down and 2147483648 is one past it. "2.5" and "١٫٥", the
        // same kind of value with an Arabic decimal sign, are refused, not rounded.
        dialog.quantityField(0)->setText(QString::fromUtf8(bad));
        dialog.handleCreate();
        EXPECT_EQ(snack(), QStringLiteral("Please enter a valid quantity for Bolt")) << bad;
    }
    // Accepted forms: a leading plus, blanks around the number, leading zeros, and either set of
    // Arabic digits.
    EXPECT_EQ(TransferInput::parseQuantity(QStringLiteral("+3")), 3);
    EXPECT_EQ(TransferInput::parseQuantity(QStringLiteral(" 007 ")), 7);
    EXPECT_EQ(TransferInput::parseQuantity(QStringLiteral("١٢")), 12) << "Arabic-Indic digits";
    EXPECT_EQ(TransferInput::parseQuantity(QStringLiteral("۷")), 7) << "Eastern Arabic-Indic digits";
    EXPECT_EQ(TransferInput::parseQuantity(QStringLiteral("2147483647")), 2147483647);
    // None of the refused attempts has written an order, not even a header without lines.
    EXPECT_EQ(db->connection().queryValue("SELECT COUNT(*) FROM transfer_orders")->integer(), 0);

    // A new source shows 0 at once, then its own figures.
    setStock(bolt, QStringLiteral("shop"), 8);
    // Attached after the first load, so each wait below returns for the source change just made.
    QSignalSpy figures(&dialog, &CreateTransferOrderDialog::stockLoaded);
    dialog.handleSourceWarehouseChanged(QStringLiteral("shop"));
    // Read before the event loop runs again, so this is the value set at the change itself.
    // Keeping 50 until the shop's 8 arrives would show main's figure under the shop's name.
    EXPECT_EQ(dialog.availableStock(0), 0);
    ASSERT_TRUE(figures.wait(5000));
    EXPECT_EQ(dialog.availableStock(0), 8);
    dialog.handleSourceWarehouseChanged(QStringLiteral("main"));
    ASSERT_TRUE(figures.wait(5000));
    EXPECT_EQ(dialog.availableStock(0), 50);

    dialog.quantityField(0)->setText(QStringLiteral(" +12 "));
    // The reason is stored as typed, two blanks here, unlike a cancellation reason, which is
    // trimmed. The quantity is parsed, so " +12 " is stored as 12.
    dialog.reasonField()->setPlainText(QStringLiteral("  "));
    test::grabToPng(&dialog, QStringLiteral("transfer_create_en"));
    dialog.handleCreate();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto orders = service().getTransferHistory();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].status, QStringLiteral("draft"));
    EXPECT_EQ(orders[0].reason, QStringLiteral("  "));
    const auto lines = service().getTransferOrderLines(orders[0].id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].quantity, 12);
}

TEST_F(TransferScreensTest, ThePickerFiltersByNameAndBarcode)
{
    db->connection().execute("UPDATE products SET barcode = 'AB-77' WHERE id = ?", {nut});
    auto rows = db->products().select(QStringLiteral("WHERE deleted_at IS NULL"));
    // The second argument lists the products to leave out, such as those already on an order;
    // without Bolt, Nut is the one entry that can be found.
    TransferProductPicker picker(rows, {bolt});
    picker.show();
    // "ab-7" matches the barcode AB-77 and "NU" the name, both ignoring case. "bolt" finds nothing
    // because it is excluded, and " nut" nothing because the query is not trimmed.
    for (const auto& [query, count] : {std::pair{"", 1}, std::pair{"ab-7", 1}, std::pair{"NU", 1},
                                       std::pair{"bolt", 0}, std::pair{" nut", 0}}) {
        picker.searchField()->setText(QString::fromLatin1(query));
        EXPECT_EQ(int(picker.filteredProducts().size()), count) << query;
    }
    EXPECT_EQ(picker.emptyText(), QStringLiteral("No products found"));
    TransferProductPicker none(rows, {bolt, nut});
    none.show();
    EXPECT_EQ(none.emptyText(), QStringLiteral("No products available"));

    // From the keyboard: Enter in the search takes the first entry shown (it
    // pressed Cancel, closing with nothing), Enter on an entry takes that one.
    {
        TransferProductPicker typed(rows, {});
        typed.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&typed));
        QTest::keyClicks(typed.searchField(), "nu");
        QTest::keyClick(typed.searchField(), Qt::Key_Return);
        EXPECT_EQ(typed.result(), QDialog::Accepted);
        ASSERT_TRUE(typed.chosen());
        EXPECT_EQ(typed.chosen()->id, nut);
        TransferProductPicker listed(rows, {});
        listed.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&listed));
        listed.list()->setFocus();
        // The rows of the list follow filteredProducts(), so row 1 must give the entry at index 1.
        listed.list()->setCurrentRow(1);
        QTest::keyClick(listed.list(), Qt::Key_Return);
        EXPECT_EQ(listed.result(), QDialog::Accepted);
        ASSERT_TRUE(listed.chosen());
        EXPECT_EQ(listed.chosen()->id, listed.filteredProducts()[1].id);
        TransferProductPicker nothing(rows, {bolt, nut});
        nothing.show();
        QTest::keyClick(nothing.searchField(), Qt::Key_Return);
        EXPECT_FALSE(nothing.chosen()) << "nothing to take";
    }

    // Entries a pointer can hit, a barcode's under its name; Cancel a text button.
    TransferProductPicker all(rows, {});
    all.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&all));
    QListWidget* list = all.list();
    ASSERT_EQ(list->count(), 2);
    for (int row = 0; row < list->count(); ++row) {
        // Nut alone has a barcode, so its entry needs the height of two lines, at least 60 px;
        // Bolt's needs 44.
        const bool barcode = list->item(row)->text() == QLatin1String("Nut");
        EXPECT_GE(list->visualItemRect(list->item(row)).height(), barcode ? 60 : 44) << row;
    }
    QPushButton* cancel = all.findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    const QImage shot = all.grab().toImage();
    EXPECT_EQ(shot.pixelColor(cancel->mapTo(&all, QPoint(4, cancel->height() / 2))).rgb(),
              all.palette().color(QPalette::Window).rgb())
        << "Cancel has no fill";
}

TEST_F(TransferScreensTest, QuickTransferShowsTheSourceFigureAndCompletes)
{
    // The figures used here: shop at -3, main without a row, and a transfer of 5, which ends with
    // shop at -3 + 5 = 2 and main at 0 - 5 = -5. The transfer may take its source below zero.
    setStock(nut, QStringLiteral("shop"), -3);
    QuickTransferDialog dialog(*db, nut, QStringLiteral("Nut"));
    dialog.show();
    QSignalSpy figures(&dialog, &QuickTransferDialog::stockLoaded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.sourceSelector()->isLoading(); }, 5000));
    // The first figure may have arrived during the wait above or may still be on its way; both are
    // accepted.
    ASSERT_TRUE(figures.count() > 0 || figures.wait(5000));
    EXPECT_EQ(dialog.stockText(), QStringLiteral("Available Stock: 0")) << "no stock row in the default warehouse";
    EXPECT_EQ(dialog.stockColor(), QColor(0xFF, 0x98, 0x00));
    // Three changes in a row can start overlapping loads. The figure for main, 0, may come after
    // the shop's -3, and the dialog must keep the one for the source chosen last.
    dialog.handleSourceWarehouseChanged(QStringLiteral("shop"));
    dialog.handleSourceWarehouseChanged(QStringLiteral("main"));
    dialog.handleSourceWarehouseChanged(QStringLiteral("shop"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.availableStock() == -3; }, 5000));
    EXPECT_EQ(dialog.stockColor(), QColor(0xF4, 0x43, 0x36));
    // Drains the pool and then delivers what it posted, so a late figure has had its chance to
    // overwrite the shown one.
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.availableStock(), -3) << "a late figure of another source is dropped";

    dialog.setDestinationWarehouse(QStringLiteral("shop"));
    dialog.quantityField()->setText(QStringLiteral("5"));
    dialog.handleTransfer();
    EXPECT_EQ(snack(), QStringLiteral("Source and destination warehouses must be different"));
    dialog.handleSourceWarehouseChanged(QStringLiteral("main"));
    dialog.quantityField()->setText(QStringLiteral("x"));
    dialog.handleTransfer();
    EXPECT_EQ(snack(), QStringLiteral("Please enter a valid quantity"));
    dialog.quantityField()->setText(QStringLiteral("5"));
    test::grabToPng(&dialog, QStringLiteral("transfer_quick_en"));
    dialog.handleTransfer();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stockAt(nut, QStringLiteral("shop")), 2);
    EXPECT_EQ(stockAt(nut, QStringLiteral("main")), -5);

    auto page = openPage();
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->orderAt(0).status, QStringLiteral("completed"));
    EXPECT_EQ(page->model()->orderAt(0).reason, QStringLiteral("Quick transfer"));
}

// Each dialog's Cancel is a text button beside the filled one that acts: no
// fill of its own (it was drawn as a second filled button, Cancel looking as
// weighty as the action).
TEST_F(TransferScreensTest, TheDialogsCancelIsATextButtonBesideTheFilledAction)
{
    const QString id = order(QStringLiteral("approved"), {{bolt, 10}});
    service().updateTransferOrderStatus(id, QStringLiteral("in_transit"));
    // Factories, not dialogs, so each dialog is built inside the loop and gone before the next one
    // opens. The raw pointer goes straight into the unique_ptr there.
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"quick transfer", [&] { return new QuickTransferDialog(*db, bolt, QStringLiteral("Bolt")); }},
        {"create transfer", [&] { return new CreateTransferOrderDialog(*db); }},
        {"partial receive", [&] { return new PartialReceiveDialog(*db, id); }},
        {"stock adjustment", [&] { return new StockAdjustmentDialog(*db, bolt, QStringLiteral("Bolt"), QStringLiteral("main")); }},
        {"create warehouse", [&] { return new CreateWarehouseDialog; }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
        QPushButton* cancel = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == QLatin1String("Cancel")) cancel = b;
        ASSERT_TRUE(cancel);
        // The action stands beside Cancel, in the same row.
        QPushButton* action = nullptr;
        // The search stays among the direct children of Cancel's parent and takes a button whose
        // centre is within 4 px of Cancel's height, so buttons elsewhere in the dialog are not
        // mistaken for the action.
        for (QPushButton* b : cancel->parentWidget()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (b != cancel && b->isVisible() && std::abs(b->geometry().center().y() - cancel->geometry().center().y()) <= 4)
                action = b;
        ASSERT_TRUE(action);
        const QImage shot = dialog->grab().toImage();
        // Reads one pixel 4 px in from the button's left edge at half height, which is fill or
        // bare dialog but not text.
        const auto inside = [&](QPushButton* b) {
            const QPoint at = b->mapTo(dialog.get(), QPoint(4, b->height() / 2));
            return shot.pixelColor(at).rgb();
        };
        const QRgb ground = dialog->palette().color(QPalette::Window).rgb();
        EXPECT_EQ(inside(cancel), ground) << "Cancel has no fill";
        EXPECT_NE(inside(action), ground) << "the action is filled";
    }
}

// A stored name typed as markup shows as the characters typed: a label left
// to guess took "<b>Bolt</b>" for formatting (and an <img> for a file to load).
TEST_F(TransferScreensTest, NamesTypedAsMarkupShowAsTyped)
{
    const QString product = QStringLiteral("<b>Bolt</b>");
    const QString store = QStringLiteral("<img src=\"x.png\">Shop");
    db->connection().execute("UPDATE products SET name = ? WHERE id = ?", {product, bolt});
    db->connection().execute("UPDATE warehouses SET name = ? WHERE id = 'shop'", {store});
    const QString id = order(QStringLiteral("approved"), {{bolt, 10}});
    service().updateTransferOrderStatus(id, QStringLiteral("in_transit"));
    db->connection().execute("UPDATE transfer_orders SET reason = '<i>Restock</i>' WHERE id = ?", {id});
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"quick transfer", [&] { return new QuickTransferDialog(*db, bolt, product); }},
        {"create transfer", [&] {
             auto* d = new CreateTransferOrderDialog(*db);
             d->addProduct(*db->products().findByKey(bolt));
             return d;
         }},
        {"partial receive", [&] { return new PartialReceiveDialog(*db, id); }},
        {"details", [&] { return new TransferOrderDetailsDialog(*db, id); }},
        {"stock adjustment", [&] { return new StockAdjustmentDialog(*db, bolt, product, QStringLiteral("main")); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
        int named = 0;
        for (const QLabel* l : dialog->findChildren<QLabel*>()) {
            // The markup in the stored names is what brings a "<" into a label, so labels without
            // one are passed over.
            if (!l->text().contains(QLatin1Char('<'))) continue;
            // Counted so that a dialog that shows none of the names fails instead of passing with
            // nothing checked.
            ++named;
            // Plain text draws the characters as they are. AutoText is accepted when Qt would not
            // take the text for markup; "<b>Bolt</b>" under AutoText fails, as does a label set to
            // rich text.
            EXPECT_TRUE(l->textFormat() == Qt::PlainText ||
                        (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text())))
                << l->text().toStdString() << " is drawn as formatting";
        }
        EXPECT_GE(named, 1) << "a stored name is shown";
    }
}

// On an Arabic page every dialog's own words are Arabic: titles, labels,
// buttons and hints; only the stored names (products, warehouses, the
// order's number) keep their letters, read from the right like the rest.
TEST_F(TransferScreensTest, AnArabicPagesDialogsKeepNoEnglish)
{
    const QString id = order(QStringLiteral("approved"), {{bolt, 10}});
    service().updateTransferOrderStatus(id, QStringLiteral("in_transit"));
    db->connection().execute("UPDATE transfer_orders SET reason = 'Restock' WHERE id = ?", {id});
    const QString number = db->transferOrders().findByKey(id)->transferNumber;
    // Both the locale and the direction are set before the factories run, so each dialog is built
    // in an Arabic, right-to-left application.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"quick transfer", [&] { return new QuickTransferDialog(*db, bolt, QStringLiteral("Bolt")); }},
        {"create transfer", [&] { return new CreateTransferOrderDialog(*db); }},
        {"product picker", [&] { return new TransferProductPicker({}, {}); }},
        {"partial receive", [&] { return new PartialReceiveDialog(*db, id); }},
        {"details", [&] { return new TransferOrderDetailsDialog(*db, id); }},
        {"details of a lost order", [&] { return new TransferOrderDetailsDialog(*db, QStringLiteral("nope")); }},
        {"stock adjustment", [&] { return new StockAdjustmentDialog(*db, bolt, QStringLiteral("Bolt"), QStringLiteral("main")); }},
    };
    const QString stored[] = {QStringLiteral("Bolt"), QStringLiteral("Main Store"), QStringLiteral("Shop Floor"),
                              QStringLiteral("Restock"), number};
    // Takes a copy, strips the stored names from it and looks for a Latin letter in what is left:
    // "Bolt" alone passes, while "Bolt" next to an English word fails.
    const auto english = [&](QString text) {
        for (const QString& name : stored) text.remove(name);
        return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetter() && ch.unicode() < 0x250; });
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog(make());
        dialog->setLayoutDirection(Qt::RightToLeft);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        for (const WarehouseSelector* picker : dialog->findChildren<WarehouseSelector*>())
            EXPECT_TRUE(QTest::qWaitFor([&] { return !picker->isLoading(); }, 5000));
        // Gathers the window title, the labels, button texts and tooltips, and the placeholders of
        // both kinds of input, leaving out what is hidden within the dialog.
        QStringList shown{dialog->windowTitle()};
        for (const QLabel* l : dialog->findChildren<QLabel*>())
            if (l->isVisibleTo(dialog.get())) shown << l->text();
        for (const QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisibleTo(dialog.get())) shown << b->text() << b->toolTip();
        for (const QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (e->isVisibleTo(dialog.get())) shown << e->placeholderText();
        for (const QPlainTextEdit* e : dialog->findChildren<QPlainTextEdit*>())
            if (e->isVisibleTo(dialog.get())) shown << e->placeholderText();
        int words = 0;
        for (const QString& text : shown) {
            if (text.trimmed().isEmpty()) continue;
            ++words;
            EXPECT_FALSE(english(text)) << text.toStdString();
        }
        // Keeps a dialog with hardly any text from passing because there was nothing to check.
        EXPECT_GE(words, 2);
        // Stored names and the order's number stand at the reading start,
        // beside their Arabic labels, not at the line's far end.
        for (QLabel* l : dialog->findChildren<QLabel*>()) {
            // Labels whose whole text is a stored name; a name inside a longer sentence is not
            // measured.
            if (!l->isVisibleTo(dialog.get()) || !std::count(std::begin(stored), std::end(stored), l->text())) continue;
            bool inPicker = false;
            // Walks up through the parents to see whether the label sits in a warehouse selector,
            // whose labels are left out of the position check.
            for (QWidget* w = l->parentWidget(); w; w = w->parentWidget()) inPicker |= qobject_cast<WarehouseSelector*>(w) != nullptr;
            if (inPicker) continue;
            // Measures the painted text and not the widget: a label may fill its row while its
            // text stands at the wrong end. The last inked column must be within 6 px of the
            // label's right edge.
            const QRect ink = test::inkBounds(dialog.get(), l);
            EXPECT_GE(ink.right(), l->width() - 6) << l->text().toStdString() << " inked " << ink.left() << "-" << ink.right();
        }
    }
    // The direction belongs to the whole application, so it would carry over into the tests that
    // follow.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Its checks answer in Arabic too.
    QuickTransferDialog quick(*db, bolt, QStringLiteral("Bolt"));
    quick.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !quick.sourceSelector()->isLoading(); }, 5000));
    quick.handleTransfer();
    EXPECT_FALSE(english(snack())) << snack().toStdString();
    EXPECT_FALSE(snack().isEmpty());
}

// The create dialog's "Add Product" plus reads on the raised button in
// either theme (it was drawn in the grey of secondary text, 1.3:1 on the
// dark theme's light fill).
TEST_F(TransferScreensTest, TheAddProductPlusReadsOnItsButton)
{
    const auto& looks = orvo::test::kLightAndDark;
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        CreateTransferOrderDialog dialog(*db);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* add = dialog.findChild<QPushButton*>(QStringLiteral("addProductButton"));
        ASSERT_TRUE(add);
        const QImage shot = add->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The glyph sits before the words: the button's first 18 px square past its padding.
        const int text = add->fontMetrics().horizontalAdvance(add->text());
        // Icon, gap and text are centred as one block of 18 + 4 + text. In a button 140 px wide
        // with 78 px of text, the block is 100 px and starts at 20.
        const int start = (add->width() - text - 18 - 4) / 2;
        const QRect glyph(start - 2, (add->height() - 18) / 2 - 2, 22, 22);
        EXPECT_GE(test::inkContrast(shot, glyph), 3.0);
    }
    // Puts the default look back after the loop for the tests that follow.
    test::applyTheme();
}

// The create dialog opens with nothing of its own scrolled away, grows with
// its products until the screen is full, and only then do they scroll;
// removing them brings it back to its first height.
TEST_F(TransferScreensTest, TheCreateDialogGrowsWithItsProductsUpToTheScreen)
{
    CreateTransferOrderDialog dialog(*db);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.sourceSelector()->isLoading() &&
                                             !dialog.destinationSelector()->isLoading() && !dialog.products().empty(); },
                                5000));
    QCoreApplication::processEvents();
    // The height to come back to at the end, taken after loading so that late content does not
    // change it.
    const int start = dialog.height();
    const int room = DialogScreenFit::roomFor(&dialog).height();
    QScrollBar* bar = dialog.findChild<QScrollArea*>()->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0) << "nothing to scroll before a product is added";
    db::Product row = *db->products().findByKey(bolt);
    int grew = 0;
    for (int i = 0; i < 12; ++i) {
        // Each line needs its own id, as a repeated product is refused; the rest of the row is
        // Bolt's. These ids have no product row in the database.
        row.id = QStringLiteral("line-%1").arg(i);
        row.name = QStringLiteral("Line %1").arg(i);
        const int before = dialog.height();
        dialog.addProduct(row);
        QCoreApplication::processEvents();
        if (dialog.height() > before) ++grew;
        EXPECT_LE(dialog.height(), room) << i;
        // Scrolling is allowed once the dialog has reached the room it has; below that it must
        // grow instead.
        if (dialog.height() < room) EXPECT_EQ(bar->maximum(), 0) << "scrolls with room to spare, line " << i;
    }
    // With 12 lines it must have grown at least once and then stopped exactly at the room
    // available, with the rest scrolling.
    EXPECT_GT(grew, 0);
    EXPECT_EQ(dialog.height(), room);
    EXPECT_GT(bar->maximum(), 0);
    const QRect free = dialog.screen()->availableGeometry();
    EXPECT_GE(dialog.geometry().top(), free.top());
    EXPECT_LE(dialog.geometry().bottom(), free.bottom());
    while (dialog.lineCount() > 0) dialog.removeProductLine(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.height(), start);
}

TEST_F(TransferScreensTest, PartialReceiveChecksEachLineAndAsksWhenAllArrived)
{
    const QString id = order(QStringLiteral("approved"), {{bolt, 10}, {nut, 4}});
    service().updateTransferOrderStatus(id, QStringLiteral("in_transit"));
    // Written to the line alone, so the shop's stock stays 0 although 3 of 10 count as received.
    db->connection().execute("UPDATE transfer_order_lines SET quantity_received = 3 WHERE product_id = ?", {bolt});
    auto dialog = std::make_unique<PartialReceiveDialog>(*db, id);
    dialog->show();
    ASSERT_EQ(dialog->lineCount(), 2);
    EXPECT_EQ(dialog->receivedField(0)->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog->receivedField(1)->text(), QStringLiteral("0"));
    // 3 of 10 is Partial and 0 of 4 is Pending; with 4 of 4 the second chip turns to Full below.
    EXPECT_EQ(dialog->chipText(0), QStringLiteral("Partial"));
    EXPECT_EQ(dialog->chipText(1), QStringLiteral("Pending"));
    // The note on what stays pending carries its information icon, inked in blue on the note's light blue.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* noteIcon = dialog->findChild<QLabel*>(QStringLiteral("pendingNoteIcon"));
    ASSERT_TRUE(noteIcon);
    const QImage note = dialog->grab(QRect(noteIcon->mapTo(dialog.get(), QPoint(0, 0)), noteIcon->size())).toImage();
    EXPECT_GE(test::inkContrast(note, note.rect()), 3.0);
    dialog->receiveAllOf(1);
    EXPECT_EQ(dialog->receivedField(1)->text(), QStringLiteral("4"));
    // The steppers hold the field between 0 and the shipped quantity, 4 on this line; typed text
    // is not held back and is checked on saving.
    dialog->stepLine(1, 1);
    EXPECT_EQ(dialog->receivedField(1)->text(), QStringLiteral("4")) << "plus stops at shipped";
    EXPECT_EQ(dialog->chipText(1), QStringLiteral("Full"));
    dialog->receivedField(1)->setText(QStringLiteral("0"));
    dialog->stepLine(1, -1);
    EXPECT_EQ(dialog->receivedField(1)->text(), QStringLiteral("0")) << "minus stops at 0";
    test::grabToPng(dialog.get(), QStringLiteral("transfer_partial_receive_en"));

    // Too many digits to read is more than was shipped too (it was taken for 0).
    for (const char* typed : {"12", "99999999999999999999"}) {
        // 12 is over the 10 shipped, and the 20 digits are past what a 64-bit number holds. Both
        // must give the same message and leave the order in transit.
        dialog->receivedField(0)->setText(QString::fromLatin1(typed));
        dialog->saveAndMarkPartialReceived();
        EXPECT_EQ(snack(), QStringLiteral("Received quantity cannot exceed shipped quantity for Bolt")) << typed;
        EXPECT_EQ(statusOf(id), QStringLiteral("in_transit")) << typed;
    }
    // Typed on an Arabic keyboard: the field takes the digits and reads them.
    dialog->receivedField(0)->clear();
    for (const QChar c : QStringLiteral("١٢")) {  // key presses with their text: QTest's clicks know only ASCII
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dialog->receivedField(0), &press);
    }
    // The field keeps the digits as typed, and saving reads them as 12, so the refusal for more
    // than 10 comes again.
    EXPECT_EQ(dialog->receivedField(0)->text(), QStringLiteral("١٢"));
    dialog->saveAndMarkPartialReceived();
    EXPECT_EQ(snack(), QStringLiteral("Received quantity cannot exceed shipped quantity for Bolt"));
    dialog->receivedField(0)->setText(QStringLiteral("0"));
    dialog->saveAndMarkPartialReceived();
    EXPECT_EQ(snack(), QStringLiteral("Please enter at least one received quantity"));
    EXPECT_EQ(stockAt(bolt, QStringLiteral("shop")), 0);
    // Still the 3 written at the start: a refused save changes neither line.
    EXPECT_EQ(db->connection().queryValue("SELECT SUM(quantity_received) FROM transfer_order_lines")->integer(), 3);

    // Every line in full: the question; "Keep as Partial" keeps the status partial.
    dialog->receiveAllOf(0);
    dialog->receiveAllOf(1);
    dialog->saveAndMarkPartialReceived();
    // Saving returns while the question is still open, so the test can find it and press a button.
    auto* ask = topDialog<QDialog>(dialog.get(), "fullyReceivedDialog");
    ASSERT_NE(ask, nullptr);
    test::grabToPng(ask, QStringLiteral("transfer_fully_received_en"));
    ask->findChild<QPushButton*>(QStringLiteral("keepAsPartial"))->click();
    EXPECT_EQ(statusOf(id), QStringLiteral("partial_received"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(stockAt(bolt, QStringLiteral("shop")), 10);
    EXPECT_EQ(stockAt(nut, QStringLiteral("shop")), 4);

    // "Mark as Received" on another order.
    const QString second = order(QStringLiteral("approved"), {{bolt, 2}});
    service().updateTransferOrderStatus(second, QStringLiteral("in_transit"));
    PartialReceiveDialog full(*db, second);
    full.show();
    full.receiveAllOf(0);
    full.saveAndMarkPartialReceived();
    auto* mark = topDialog<QDialog>(&full, "fullyReceivedDialog");
    ASSERT_NE(mark, nullptr);
    mark->findChild<QPushButton*>(QStringLiteral("markAsReceived"))->click();
    EXPECT_EQ(statusOf(second), QStringLiteral("received"));
    EXPECT_EQ(stockAt(bolt, QStringLiteral("shop")), 12);

    // One line full, one at 0: partial without asking.
    const QString third = order(QStringLiteral("approved"), {{bolt, 1}, {nut, 1}});
    service().updateTransferOrderStatus(third, QStringLiteral("in_transit"));
    PartialReceiveDialog mixed(*db, third);
    mixed.show();
    mixed.receiveAllOf(0);
    mixed.saveAndMarkPartialReceived();
    // The question comes up when every line is in full; with one line at 0 the order goes straight
    // to partial.
    EXPECT_EQ(mixed.findChild<QDialog*>(QStringLiteral("fullyReceivedDialog")), nullptr);
    EXPECT_EQ(statusOf(third), QStringLiteral("partial_received"));

    PartialReceiveDialog empty(*db, order(QStringLiteral("in_transit")));
    empty.show();
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("emptyText"))->text(),
              QStringLiteral("No items found in this transfer"));
}

// A card too narrow for its route and its buttons side by side puts the
// buttons on a row of their own (they were painted over the route chip);
// a wide card keeps one row, and the buttons answer taps where they are drawn.
TEST_F(TransferScreensTest, NarrowCardsPutTheirButtonsOnASecondRow)
{
    // A completed order has no steps and one in transit has three, so the page holds one card
    // without buttons and one with.
    order(QStringLiteral("completed"), {{bolt, 1}});
    order(QStringLiteral("in_transit"), {{bolt, 2}});
    auto page = openPage();
    ASSERT_EQ(page->model()->rowCount(), 2);
    QListView* list = page->list();
    auto* delegate = qobject_cast<TransferOrderCardDelegate*>(list->itemDelegate());
    // The order of the rows is not assumed: 1 - transit is the other card.
    const int transit = page->model()->orderAt(0).status == QLatin1String("in_transit") ? 0 : 1;
    // The actions hit along one line of the row, in order of their index.
    const auto actionsAlong = [&](int y) {
        const QRect rect = list->visualRect(page->model()->index(transit));
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = rect;
        QList<int> hits;
        for (int x = rect.left(); x < rect.right(); ++x) {
            const int hit = delegate->hitTest(option, page->model()->index(transit), QPoint(x, rect.top() + y));
            // Negative means no button. Repeats of the last hit are dropped, so a sweep over 0, 0,
            // gap, 1, 1, 2 gives 0, 1, 2.
            if (hit >= 0 && (hits.isEmpty() || hits.last() != hit)) hits << hit;
        }
        return hits;
    };
    const auto height = [&](int row) { return list->visualRect(page->model()->index(row)).height(); };
    // The height of the card without buttons, read while the page is wide, serves as the measure
    // of one row for the rest of the test.
    const int oneRow = height(1 - transit);
    EXPECT_EQ(height(transit), oneRow);
    EXPECT_EQ(actionsAlong(oneRow / 2), (QList<int>{0, 1, 2}));

    page->resize(560, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return height(transit) > oneRow; }, 5000));
    EXPECT_EQ(height(1 - transit), oneRow) << "a card without buttons stays one row";
    // The middle of the first row, where the buttons were on the wide page, must now answer to no
    // tap.
    EXPECT_TRUE(actionsAlong(oneRow / 2).isEmpty()) << "nothing covers the route";
    // 24 px above the card's lower edge lies in the second row.
    EXPECT_EQ(actionsAlong(height(transit) - 24), (QList<int>{0, 1, 2}));
    // The rows below move down with it.
    const QRect first = list->visualRect(page->model()->index(0));
    // bottom() is the last pixel row inside the card, so the next card starts one below it.
    EXPECT_EQ(list->visualRect(page->model()->index(1)).top(), first.bottom() + 1);
    test::grabToPng(page.get(), QStringLiteral("transfer_orders_narrow_en"));
}

// The status chip and the step buttons of every card are painted by the
// list: each one's text reads on its own tint, light and dark.
TEST_F(TransferScreensTest, CardChipsAndStepButtonsReadOnTheirTints)
{
    const char* statuses[] = {"draft", "requested", "approved", "in_transit", "partial_received",
                              "received", "completed", "cancelled"};
    for (const char* status : statuses) order(QString::fromLatin1(status), {{bolt, 2}});
    const auto& looks = orvo::test::kLightAndDark;
    // Failures are gathered and reported together at the end, so one run names each text that does
    // not read.
    QStringList unread;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        auto page = openPage();
        QListView* list = page->list();
        QApplication::processEvents();
        // One picture of the visible rows serves all the checks of a look; its coordinates are the
        // viewport's, the same as visualRect gives.
        const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor base = QGuiApplication::palette().color(QPalette::Base);
        // Where a fill of `tint` over the card is painted in `row`, the text on it.
        const auto readOn = [&](const QRect& row, const QColor& tint, const QString& what) {
            // The chip's tint is partly transparent, so what appears on screen is its blend with
            // the card's base colour.
            const QColor fill = toneOver(tint, base);
            QRect found;
            // Joins all pixels of the row that match the fill into one rectangle. A difference of
            // up to 4, summed over red, green and blue, leaves room for rounding in the blend.
            for (int y = row.top(); y <= row.bottom() && y < rows.height(); ++y)
                for (int x = row.left(); x <= row.right() && x < rows.width(); ++x) {
                    const QColor c = rows.pixelColor(x, y);
                    if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                            std::abs(c.blue() - fill.blue()) <= 4)
                        found |= QRect(x, y, 1, 1);
                }
            // A fill that is not found is a failure of its own, since there would be no text to
            // measure. The comma with void() lets the line record it and leave the void lambda at
            // once.
            if (found.isEmpty()) return unread << QStringLiteral("%1 %2: not painted").arg(look.name, what), void();
            const double contrast = test::textContrast(rows, found);
            if (contrast < 4.5) unread << QStringLiteral("%1 %2: contrast %3").arg(look.name, what).arg(contrast, 0, 'f', 2);
        };
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            const QRect row = list->visualRect(page->model()->index(r, 0));
            // A row cut off by the viewport is missing from the picture in part, so rows not
            // wholly in view are skipped.
            if (!list->viewport()->rect().contains(row)) continue;
            const QString status = page->model()->orderAt(r).status;
            QColor chip = TransferStatusStyle::color(status);
            // The chip's fill is the status colour at 15 percent, so the search has to look for
            // that blend.
            chip.setAlphaF(0.15f);
            readOn(row, chip, status + QStringLiteral(" chip"));
            for (const auto& a : TransferStatusStyle::actions(status))
                readOn(row, a.fill, status + QStringLiteral(" ") + a.label);
        }
        test::grabToPng(page.get(), QStringLiteral("transfer_orders_%1").arg(QLatin1String(look.name)));
    }
    test::applyTheme();
    EXPECT_TRUE(unread.isEmpty()) << unread.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
