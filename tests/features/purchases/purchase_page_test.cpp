// The purchase documents list built offscreen: tabs, search, sort and
// paging over plain documents; the filter popup; and the actions and the
// selection over a real business file. Grabs of both tabs, both views, the
// popup and selection, in both languages.
#include "tests/features/purchases/purchase_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/readability.h"
#include "tests/support/drawn_order.h"
#include "tests/support/line_breaks.h"
#include "tests/support/order_card_contrast.h"
#include "tests/pages/page_test_theme.h"

#include "app/features/documents/documents_registration.h"
#include "app/features/purchases/pages/purchase_page.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/purchases/widgets/receive_products_dialog.h"
#include "app/features/purchases/widgets/vendor_picker_dialog.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/widgets/document_list/orders_list_view.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/material_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>
#include <QToolButton>

namespace orvo {
namespace {

// Whether a row shows the check mark (an unchosen row keeps a clear one).
bool showsMark(const QAbstractButton* b)
{
    // Testing for a null icon would not do, as the clear mark is an icon too; one pixel with some
    // opacity decides. A button without an icon gives an empty image, the loops do not run, and
    // the answer is false.
    const QImage mark = b->icon().pixmap(16, 16).toImage();
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            if (mark.pixelColor(x, y).alpha() > 0) return true;
    return false;
}


// Builds a document in memory, not in the file. Date and total both grow with the id, so the order
// of a sorted list can be told from the ids: id 45 is dated 08:45 with a total of 45, id 7 is
// dated 08:07 with a total of 7. Its one line has a quantity of 2.
Invoice plain(qint64 id, const QString& raw, const QString& name = QStringLiteral("Acme"))
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = raw;
    invoice.orderType = parseStoredOrderType(raw);
    invoice.customer.name = name;
    invoice.date = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(id * 60);
    invoice.total = double(id);
    InvoiceLine line;
    line.quantity = 2;
    invoice.lines = {line};
    return invoice;
}

// Purchase orders with ids 1 to count, so the last one is the newest. They share the vendor name
// Acme, which makes a search for that name match the whole list.
std::vector<Invoice> manyOrders(int count)
{
    std::vector<Invoice> out;
    for (int i = 1; i <= count; ++i) out.push_back(plain(i, QStringLiteral("purchaseOrder")));
    return out;
}

// Keeps the order of the list, so a comparison checks the sorting as well as the content. A
// document without an id shows as 0 rather than being skipped.
std::vector<qint64> idsOf(const std::vector<Invoice>& invoices)
{
    std::vector<qint64> ids;
    for (const Invoice& invoice : invoices) ids.push_back(invoice.id.value_or(0));
    return ids;
}

// One character of the basic Arabic block is enough, so text that mixes in digits or Latin names
// still counts as Arabic. Empty text does not.
bool hasArabic(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) return true;
    }
    return false;
}

// Runs a PurchasePage offscreen with its outside contacts replaced: questions are answered from
// `answer` and noted in `asked`, refreshes are counted, and notices are read from the page's own
// message list. Tests either hand over plain documents, for what is listed and how, or documents
// stored in the file, for what an action writes.
class PurchasePageTest : public test::PurchaseFixture {
protected:
    void SetUp() override
    {
        PurchaseFixture::SetUp();
        // Done before a page is built, because several tests look at drawn glyphs and check marks.
        MaterialIcons::ensureLoaded();
    }
    void TearDown() override
    {
        // The page was built on *db, so it goes before the base fixture is taken down. Locale and
        // layout direction belong to the whole process; put back here, they do not carry an Arabic
        // test over into the next one.
        page.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        PurchaseFixture::TearDown();
    }
    // A page over `invoices`; a refresh reloads the file when `fromFile`.
    std::unique_ptr<PurchasePage> makePage(std::vector<Invoice> invoices, bool fromFile = true)
    {
        // A refresh acts on the member `page` and not on the object being built, so the caller has
        // to store the result there for reloading to work. Pass false for plain documents: a
        // reload from the file would replace them with what the file holds.
        PurchasePageOptions options{.makeDocumentDetails = &makeDocumentDetailsPage};
        options.invoices = std::move(invoices);
        // The count goes up even when nothing is reloaded. `page` is still empty while the first
        // page is being built, hence the check.
        options.onRefresh = [this, fromFile] {
            ++refreshes;
            if (page && fromFile) page->setInvoices(loadAll());
        };
        auto made = std::make_unique<PurchasePage>(*db, std::move(options));
        // Reads `answer` when the question comes, so a test can change its reply after the page
        // has been made.
        made->setConfirmer([this](const PurchaseQuestion& question) {
            asked << question.message;
            return answer;
        });
        // A fixed size gives the scrolling test a list that overflows and the grabs a steady
        // layout.
        made->resize(1000, 700);
        return made;
    }
    [[nodiscard]] double paid(qint64 id) const
    {
        // Takes the amount from the table, not from the page's copy, which may be stale on
        // purpose. The id has to exist, as the result is dereferenced.
        return db->connection().queryValue("SELECT amount_paid FROM invoices WHERE id = ?", {id})->real();
    }
    // Empty without a page or before its first notice, so a comparison then fails with a readable
    // text instead of reading past the list.
    [[nodiscard]] QString lastMessage() const
    {
        return page && !page->messages().empty() ? page->messages().back().text : QString();
    }
    // Searches the cards' model, so what comes back is the page's copy of the order and not the
    // stored one. It points into the model's list; a test that needs the order as it was before a
    // refresh copies it first. Null when no row has the id.
    [[nodiscard]] const Invoice* listed(qint64 id) const
    {
        for (const Invoice& invoice : page->proxy()->invoices()) {
            if (invoice.id == id) return &invoice;
        }
        return nullptr;
    }
    // Puts the page's own callbacks for the card through the card rules, which gives the buttons
    // the card would offer without drawing it. An unlisted id gives the same empty result as a
    // card without buttons, so a test that expects no buttons has to know that the order is
    // listed.
    std::vector<OrderCardButton> buttonsOf(qint64 id) const
    {
        const Invoice* invoice = listed(id);
        return invoice ? OrderCardRules::buttons(*invoice, page->cardState(*invoice).callbacks)
                       : std::vector<OrderCardButton>{};
    }

    std::unique_ptr<PurchasePage> page;
    // Question texts in the order they were asked; tests clear it before an action whose questions
    // they count.
    QStringList asked;
    bool answer = true;
    // How often the page asked for its documents again, whether or not they were reloaded.
    int refreshes = 0;
};

TEST_F(PurchasePageTest, TabsListTheirOwnKindAndKeepCancelledOrders)
{
    // One document of each kind: the two purchase orders, one of them cancelled, belong to the
    // first tab and the purchase return to the second, while sales documents and the stock
    // adjustment show on neither.
    page = makePage({plain(1, QStringLiteral("purchaseOrder")), plain(2, QStringLiteral("purchaseOrder_CANCELLED")),
                     plain(3, QStringLiteral("purchaseReturn")), plain(4, QStringLiteral("salesOrder")),
                     plain(5, QStringLiteral("salesReturn")), plain(6, QStringLiteral("stockAdjustment"))},
                    false);
    // Newest first without a sort being chosen: id 2 is dated a minute after id 1.
    EXPECT_EQ(idsOf(page->filteredInvoices()), (std::vector<qint64>{2, 1}));
    // Outside multi-select the chip carries the bare count, without the "selected / count" form.
    EXPECT_EQ(page->selectionChipText(), QStringLiteral("2"));
    EXPECT_TRUE(buttonsOf(2).empty()) << "a cancelled order is offered no payment or receipt";
    page->selectTab(OrderType::purchaseReturn);
    EXPECT_EQ(idsOf(page->filteredInvoices()), (std::vector<qint64>{3}));
    EXPECT_EQ(buttonsOf(3), (std::vector<OrderCardButton>{OrderCardButton::addPayment, OrderCardButton::markAsPaid}));
    page->setSearchVisible(true);
    // Matches nothing on either tab. The search stays in force across the tab change, so the empty
    // text can be checked for both kinds.
    page->setSearchText(QStringLiteral("nobody"));
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->emptyStateText(), QStringLiteral("No Purchase Returns"));
    page->selectTab(OrderType::purchaseOrder);
    EXPECT_EQ(page->emptyStateText(), QStringLiteral("No Purchase Orders"));
    // Hiding the search field also ends its filter, or the list would stay empty with no field in
    // sight to explain it.
    page->setSearchVisible(false);
    EXPECT_FALSE(page->showsEmptyState());
}

TEST_F(PurchasePageTest, CardsComeFortyThenTheRestOnScrollAndTheTableGetsEveryRow)
{
    // Five more than one step of 40, so exactly one further step is left to load.
    page = makePage(manyOrders(45), false);
    page->show();
    OrdersProxyModel* cards = page->proxy();
    EXPECT_EQ(cards->rowCount(), 40);
    EXPECT_TRUE(page->showsLoadMoreRow());
    QScrollBar* bar = page->listView()->verticalScrollBar();
    // The scroll range exists only after the cards have been laid out, which happens in posted
    // events; moving the bar sooner would do nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    // Stops 150 px short of the end: coming near the bottom is enough to start loading.
    bar->setValue(bar->maximum() - 150);
    EXPECT_TRUE(page->listView()->isLoadingMore());
    // No events run between the scroll and this check, so the delayed step cannot have happened
    // yet.
    EXPECT_EQ(cards->rowCount(), 40) << "the step waits its 50 ms";
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->rowCount() == 45; }, 5000));
    EXPECT_FALSE(page->showsLoadMoreRow());

    // The table takes every match, and back on the cards the count reached stays.
    page->setTableView(true);
    EXPECT_EQ(page->tableProxy()->rowCount(), 45);
    page->setTableView(false);
    EXPECT_EQ(cards->rowCount(), 45);
    page->setSearchVisible(true);
    page->setSearchText(QStringLiteral("Acme"));
    // A new search starts again from the first step, though the same 45 documents match and 45
    // were showing before.
    EXPECT_EQ(cards->rowCount(), 40);
    page->setSearchText(QStringLiteral("7"));
    // The matches among 1 to 45 are the four numbers with a 7 in them, newest first. They fit in
    // one step, so cards and table agree.
    EXPECT_EQ(idsOf(page->filteredInvoices()), (std::vector<qint64>{37, 27, 17, 7}));
    page->setTableView(true);
    EXPECT_EQ(page->tableProxy()->rowCount(), 4);
}

TEST_F(PurchasePageTest, OpenDetailsStayWhenARefreshFiltersTheDocumentOut)
{
    // Two orders, so that one is left in the list when the other drops out of the filter.
    const qint64 first = purchaseOrder(store);
    const qint64 second = purchaseOrder(store);
    page = makePage(loadAll());
    page->setPaymentStatus(PaymentStatus::unpaid);
    page->openDetails(*listed(first));
    ASSERT_NE(page->detailsPage(), nullptr);
    const auto shown = idsOf(page->filteredInvoices());
    // The expected place is worked out from the list, since both orders take their date from the
    // clock within moments of each other and their sequence should not be assumed.
    EXPECT_EQ(page->detailsIndex(), int(std::find(shown.begin(), shown.end(), first) - shown.begin()));
    // The order is for 10 flour at 2.0 and 5 salt at 1.0, so a payment of 1.0 leaves it partly
    // paid and takes it out of the unpaid filter.
    ds().documents().addPaymentToInvoice(first, QStringLiteral("Cash"), 1.0);
    page->setInvoices(loadAll());
    ASSERT_NE(page->detailsPage(), nullptr);
    // -1 says that the open document has no place in the list. The details themselves stay, so a
    // payment does not close the page the user is reading.
    EXPECT_EQ(page->detailsIndex(), -1);
    EXPECT_EQ(idsOf(page->filteredInvoices()), (std::vector<qint64>{second}));
}

TEST_F(PurchasePageTest, FilterPopupShowsTheChoicesAndOpensUnderItsButton)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        // Built after the locale is set, and dropped at the end of the round, so that its texts
        // are made afresh in each language.
        page = makePage(manyOrders(3), false);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        const bool english = language == std::string("en");
        page->setSortBy(QStringLiteral("customer"));
        page->setSortAscending(false);
        // None of the three documents is partly paid, which empties the list. The popup has to
        // open over an empty list too, as it is the way back out of the filter.
        page->setPaymentStatus(PaymentStatus::partiallyPaid);
        EXPECT_TRUE(page->showsEmptyState());
        page->showFilterPopup();
        page->showFilterPopup();
        int open = 0;
        // Counts the visible ones, because a popup that was replaced may still be a child of the
        // page until its deletion runs.
        for (auto* shown : page->findChildren<OrdersFilterPopup*>()) open += shown->isVisible() ? 1 : 0;
        EXPECT_EQ(open, 1) << "a second open replaces the first";
        OrdersFilterPopup* popup = page->filterPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->width(), 380);
        const QRect button(page->filterButton()->mapToGlobal(QPoint(0, 0)), page->filterButton()->size());
        // QRect::bottom() is the last row inside the rectangle, so 1 leads to the edge and 4 is
        // the gap. A button with top 20 and height 36 has bottom 55, and the popup starts at 60.
        EXPECT_EQ(popup->geometry().top(), button.bottom() + 1 + 4);
        // The popup lines up with the button's right edge in English and with its left edge in
        // Arabic, where the page is mirrored.
        if (english) EXPECT_EQ(popup->geometry().right(), button.right());
        else EXPECT_EQ(popup->geometry().left(), button.left());

        // The chosen rows carry the check icon; the chosen direction its tint.
        QStringList chosen;
        // Choice rows have a text and show their state by the mark and the weight. The direction
        // buttons have no text, so they are told by their "active" property and named by their
        // tooltip.
        for (auto* b : popup->findChildren<QAbstractButton*>()) {
            if (showsMark(b) && !b->text().isEmpty()) {
                chosen << b->text();
                EXPECT_EQ(b->font().weight(), QFont::DemiBold) << b->text().toStdString();
            } else if (!b->text().isEmpty()) {
                EXPECT_EQ(b->font().weight(), QFont::Normal) << b->text().toStdString();
            }
            if (b->text().isEmpty() && b->property("active").toBool()) chosen << b->toolTip();
        }
        chosen.sort();
        // The sort key "customer" appears as Vendor here, since the other party of a purchase is
        // the one who sells.
        QStringList expected = english ? QStringList{"Descending", "Partially Paid", "Vendor"}
                                       : QStringList{"المورد", "تنازلي", "مدفوعة جزئياً"};
        // Both lists are sorted before comparing, so the test does not depend on the order in
        // which the popup creates its children.
        expected.sort();
        EXPECT_EQ(chosen, expected);
        // Works both ways: an untranslated label fails in Arabic and a stray Arabic one fails in
        // English. The buttons below get the same check, by tooltip where they have no text.
        for (auto* label : popup->findChildren<QLabel*>()) EXPECT_EQ(hasArabic(label->text()), !english) << label->text().toStdString();
        for (auto* b : popup->findChildren<QAbstractButton*>()) {
            EXPECT_EQ(hasArabic(b->text().isEmpty() ? b->toolTip() : b->text()), !english)
                << b->text().toStdString() << b->toolTip().toStdString();
        }
        EXPECT_TRUE(popup->choose(english ? QStringLiteral("All Payments") : QStringLiteral("جميع المدفوعات")));
        EXPECT_EQ(page->filteredInvoices().size(), 3u) << "null lists every payment status";
        EXPECT_NE(page->filterPopup(), nullptr) << "a choice leaves the popup open";
        page->closeFilterPopup();
        page.reset();
    }
}

TEST_F(PurchasePageTest, SelectionRules)
{
    page = makePage(manyOrders(45), false);
    // Entering with an id selects that card at once, so the toggle that follows takes the last one
    // away.
    page->enterMultiSelectMode(5);
    page->toggleOrderSelection(5);
    EXPECT_FALSE(page->isMultiSelectMode()) << "deselecting the only card leaves multi-select";
    // Entered without an id, the mode starts with nothing selected and stays on; what ends it is
    // toggling off the last card, not an empty selection as such.
    page->enterMultiSelectMode();
    EXPECT_EQ(page->selectAllText(), QStringLiteral("Select All"));
    page->selectAllVisible();
    EXPECT_EQ(page->selectedIds().size(), 40) << "the loaded cards only";
    // The count is that of the matching documents, loaded or not, so selecting the 40 loaded cards
    // reads 40 of 45.
    EXPECT_EQ(page->selectionChipText(), QStringLiteral("40 / 45"));
    EXPECT_EQ(page->selectAllText(), QStringLiteral("Deselect All"));
    page->deselectAll();
    // Deselecting all keeps the mode on, unlike toggling off the last card, so the user can go on
    // choosing.
    EXPECT_TRUE(page->isMultiSelectMode());
    EXPECT_TRUE(page->selectedIds().isEmpty());
    page->toggleOrderSelection(3);
    page->selectTab(OrderType::purchaseReturn);
    EXPECT_FALSE(page->isMultiSelectMode()) << "a tab change leaves multi-select";
}

// On the Arabic page the selection chip reads "1 / 3" as written (after the
// right-to-left title it showed "3 / 1", the count before the selection).
TEST_F(PurchasePageTest, ArabicSelectionChipKeepsTheSelectionBeforeTheCount)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Also runs when an ASSERT leaves the test early, so the Arabic settings do not outlast it.
    const auto restore = qScopeGuard([] {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    page = makePage(manyOrders(3), false);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->enterMultiSelectMode(2);
    QToolButton* chip = nullptr;
    // The chip is found by its tooltip, which says in Arabic that it ends the selection. Nothing
    // matches if multi-select did not start or the text is untranslated, and the assertion after
    // the loop stops the test before the null is used.
    for (auto* button : page->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("إنهاء التحديد")) chip = button;
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(page->selectionChipText(), QStringLiteral("1 / 3"));
    // U+2066 and U+2069 open and close a left-to-right isolate. Without them the digits around the
    // slash take their order from the right-to-left text; selectionChipText() gives the words
    // without the marks.
    EXPECT_EQ(chip->text(), QChar(0x2066) + QStringLiteral("1 / 3") + QChar(0x2069));
}

TEST_F(PurchasePageTest, BulkPaymentTakesOnlyVisibleUnpaidDocumentsAndNamesFailures)
{
    const qint64 a = purchaseOrder(store);
    const qint64 b = purchaseOrder(store);
    const qint64 paid = purchaseOrder(store);
    const qint64 hidden = purchaseOrder(store);
    // Pays the full stored total, so this order is selected and visible but has nothing left to
    // pay.
    ds().documents().addPaymentToInvoice(paid, QStringLiteral("Cash"), load(paid).total);
    page = makePage(loadAll());
    page->enterMultiSelectMode(a);
    for (qint64 id : {b, paid, hidden}) page->toggleOrderSelection(id);
    // The search hides one selected document: it is left alone.
    std::vector<Invoice> invoices = loadAll();
    // Renames the vendor in the list's copy alone. The stored order keeps its name, so the search
    // is what holds it back from payment and not a difference in the file.
    for (Invoice& invoice : invoices) {
        if (invoice.id == hidden) invoice.customer.name = QStringLiteral("Hidden Vendor");
    }
    page->setInvoices(invoices);
    page->setSearchVisible(true);
    page->setSearchText(QStringLiteral("acme"));
    ASSERT_EQ(page->filteredInvoices().size(), 3u);
    // A "+" after the name marks a button that can be pressed; a name without it is a dimmed
    // button.
    EXPECT_EQ(page->bulkButtonNames(), (QStringList{"bulkMarkAsPaid+", "bulkReceive+"}));
    asked.clear();
    page->bulkMarkAsPaid();
    // Four are selected; the one hidden by the search and the one already paid drop out, which
    // leaves 2. The question has to give the number that will be paid, not the number selected.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Mark as Paid 2 Orders?")});
    EXPECT_EQ(column("payment_status", a), QStringLiteral("paid"));
    EXPECT_EQ(column("payment_status", b), QStringLiteral("paid"));
    EXPECT_EQ(column("payment_status", hidden), QStringLiteral("unpaid"));
    EXPECT_FALSE(page->isMultiSelectMode());
    EXPECT_EQ(lastMessage(), QStringLiteral("2 Orders marked as paid"));

    // A document the list still shows open but was cancelled meanwhile.
    const qint64 gone = purchaseOrder(store);
    // The order is cancelled in the file after this read, and the page is not told, so it still
    // offers the payment and the refusal has to come from the stored order.
    page->setInvoices(loadAll());
    db->connection().execute("UPDATE invoices SET order_type = 'purchaseOrder_CANCELLED' WHERE id = ?", {gone});
    page->setSearchText(QString());
    page->enterMultiSelectMode(gone);
    // Remembered so that the next check can tell one new notice from two.
    const std::size_t before = page->messages().size();
    page->bulkMarkAsPaid();
    // Only the failure is told: no green "0 Orders marked as paid".
    ASSERT_EQ(page->messages().size(), before + 1);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("1 failed: #%1: ").arg(gone))) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("is cancelled")));
    // The colour is given as alpha, red, green, blue: an opaque red, so the failure does not look
    // like a success.
    EXPECT_EQ(page->messages().back().color, QColor::fromRgba(0xFFD32F2F));
    // A failed run ends multi-select as a successful one does.
    EXPECT_FALSE(page->isMultiSelectMode());
}

// Every question and notice about one order names it as its card does: by
// its own number, and, given just the room up to the number's hyphen, a
// line does not end there ("FB0B-" on one line, "P042" on the next).
TEST_F(PurchasePageTest, MessagesNameTheOrdersOwnNumberAndKeepItWhole)
{
    const qint64 id = purchaseOrder(store);
    // The total is set to 100 so that a payment of 10 leaves a balance for the next step to
    // settle.
    db->connection().execute("UPDATE invoices SET total = 100, order_number = 'FB0B-P042' WHERE id = ?", {id});
    page = makePage(loadAll());
    // Stands in for showing a dialog and waiting for the user: the receipt is saved as proposed,
    // and another kind of dialog counts as cancelled.
    page->setDialogRunner([](QDialog& dialog) {
        auto* receive = qobject_cast<ReceiveProductsDialog*>(&dialog);
        if (!receive) return int(QDialog::Rejected);
        receive->save();
        return dialog.result();
    });
    // A copy, because the payments below make the page reload its list.
    const Invoice order = *listed(id);
    ASSERT_EQ(order.number(), QStringLiteral("FB0B-P042"));
    // The cases build on each other and have to run in this order: a part payment, the question
    // before paying the rest, the notice that same payment left behind, and then a receipt. The
    // last one looks the order up again, since the reloads have replaced the rows.
    const std::vector<std::pair<std::function<QString()>, QString>> cases = {
        {[&] { page->addPartialPaymentToOrder(order, QStringLiteral("Cash"), 10); return lastMessage(); },
         QStringLiteral("Payment of $10.00 added to Purchase Order #FB0B-P042")},
        {[&] { page->markPurchaseOrderAsPaid(order); return asked.last(); },
         QStringLiteral("Are you sure you want to mark purchase order #FB0B-P042 as paid?")},
        {[&] { return lastMessage(); }, QStringLiteral("Purchase order #FB0B-P042 marked as paid")},
        {[&] { page->showReceiveProductsDialog(*listed(id)); return lastMessage(); },
         QStringLiteral("Received quantities updated for PO #FB0B-P042")},
    };
    for (const auto& [say, expected] : cases) {
        const QString sentence = say();
        SCOPED_TRACE(expected.toStdString());
        // U+2060 is the invisible word joiner that keeps a line from breaking at the hyphen. It is
        // taken out to compare the wording, while the check below needs the sentence as shown.
        EXPECT_EQ(QString(sentence).remove(QChar(0x2060)), expected);
        EXPECT_FALSE(test::breaksEnglishNumberAtHyphen(sentence, QStringLiteral("FB0B-"))) << "a line ends at the hyphen";
    }
}

// The Arabic notice of a receipt keeps "#" before the order's number, the
// number whole and left to right: "#PO-0042" stood as "PO-0042#".
TEST_F(PurchasePageTest, TheArabicReceiptNoticeKeepsTheNumberWhole)
{
    const qint64 id = purchaseOrder(store);
    db->connection().execute("UPDATE invoices SET order_number = 'PO-0042' WHERE id = ?", {id});
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    page = makePage(loadAll());
    // Saves the receipt as the dialog proposes it; the notice that follows is what this test is
    // about.
    page->setDialogRunner([](QDialog& dialog) {
        auto* receive = qobject_cast<ReceiveProductsDialog*>(&dialog);
        if (!receive) return int(QDialog::Rejected);
        receive->save();
        return dialog.result();
    });
    page->showReceiveProductsDialog(*listed(id));
    const QString notice = lastMessage();
    // Without the number in the notice the searches below would give -1, which turns into a huge
    // index once cast to size_t.
    ASSERT_TRUE(notice.contains(QStringLiteral("PO-"))) << notice.toStdString();
    // One left edge per character of the notice as laid out right to left, so comparing two
    // entries tells which character stands further left on screen.
    const std::vector<qreal> left = test::leftEdgesRightToLeft(notice, QApplication::font());
    const auto hash = size_t(notice.indexOf(QLatin1Char('#')));
    const auto p = size_t(notice.indexOf(QStringLiteral("PO-")));
    EXPECT_LT(left[hash], left[p]) << "the # went to the number's far side";
    // p + 3 is the place just after the hyphen, so P has to stand to the left of what follows it.
    EXPECT_LT(left[p], left[p + 3]) << "the number reads left to right";
}

TEST_F(PurchasePageTest, ReceivingOneOrManyOrdersGoesThroughTheStoredFigures)
{
    // Three cases for one page: an order with its own warehouse, one that falls back to the
    // default, and one that cannot receive.
    const qint64 single = purchaseOrder(store);
    const qint64 bulk = purchaseOrder(std::nullopt);
    const qint64 cancelled = cancelledOrder();
    page = makePage(loadAll());
    EXPECT_TRUE(buttonsOf(cancelled).empty());
    // Last among the buttons, after those for payment, while flour is still due: 3 of 10 have
    // arrived.
    EXPECT_EQ(buttonsOf(single).back(), OrderCardButton::receiveProducts);

    // The card's receive: the dialog saves what it proposes (7 of flour).
    int dialogs = 0;
    page->setDialogRunner([&](QDialog& dialog) {
        ++dialogs;
        auto* receive = qobject_cast<ReceiveProductsDialog*>(&dialog);
        if (!receive) return int(QDialog::Rejected);
        // Saved without typing: the proposal is what is still due, 10 - 3 = 7 flour and 5 - 5 = 0
        // salt, which completes both lines.
        receive->save();
        return dialog.result();
    });
    page->showReceiveProductsDialog(*listed(single));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(received(single), (std::vector<qint64>{10, 5}));
    EXPECT_EQ(stock(flour, store), 7);
    // One saved receipt asks for one reload. Without it the page would still hold the order as
    // open and offer to receive it again.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(QString(lastMessage()).remove(QChar(0x2060)), QStringLiteral("Received quantities updated for PO #%1").arg(single));
    page->showReceiveProductsDialog(*listed(cancelled));
    // The page turns the order down before it makes a dialog, so the runner's count does not move.
    EXPECT_EQ(dialogs, 1) << "no receiving a cancelled order";

    // Three orders are selected but one is receivable: the first is complete by now and the last
    // is cancelled, so the question speaks of 1.
    page->enterMultiSelectMode(bulk);
    page->toggleOrderSelection(single);  // received in full: not receivable
    page->toggleOrderSelection(cancelled);
    asked.clear();
    page->bulkReceiveProducts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Receive Products 1 Orders? Enter the quantity")));
    const QString fallback = WarehouseQueries(*db).getDefaultWarehouse().id;
    EXPECT_EQ(received(bulk), (std::vector<qint64>{10, 5}));
    // The order names no warehouse, so its 7 flour go to the default one. The store stays at the 7
    // it got from the single receipt.
    EXPECT_EQ(stock(flour, fallback), 7);
    EXPECT_EQ(stock(flour, store), 7);
    EXPECT_EQ(lastMessage(), QStringLiteral("1 Orders Received"));

    // Nothing receivable selected: the button is dimmed; none on the returns tab.
    page->enterMultiSelectMode(single);
    // The order is complete but unpaid, so payment can be pressed while receiving is dimmed.
    EXPECT_EQ(page->bulkButtonNames(), (QStringList{"bulkMarkAsPaid+", "bulkReceive"}));
    page->selectTab(OrderType::purchaseReturn);
    // The id belongs to an order that is not on the returns tab, so nothing payable is selected
    // and the payment button is dimmed as well.
    page->enterMultiSelectMode(single);
    EXPECT_EQ(page->bulkButtonNames(), (QStringList{"bulkMarkAsPaid"}));
}

TEST_F(PurchasePageTest, MarkAsPaidAsksFirstAndPaysTheRestOnce)
{
    const qint64 id = purchaseOrder(store);
    // A round total makes the amounts easy to follow: 100 ordered, 30 paid, 70 open.
    db->connection().execute("UPDATE invoices SET total = 100 WHERE id = ?", {id});
    ds().documents().addPaymentToInvoice(id, std::nullopt, 30);
    page = makePage(loadAll());
    // Kept as it was with 70 open and passed again and again below, like a card drawn before the
    // payment.
    const Invoice stale = *listed(id);
    // Declining the question must write nothing: the order stays partly paid.
    answer = false;
    page->markPurchaseOrderAsPaid(stale);
    EXPECT_EQ(column("payment_status", id), QStringLiteral("partiallyPaid"));
    answer = true;
    page->markPurchaseOrderAsPaid(stale);
    EXPECT_EQ(QString(asked.last()).remove(QChar(0x2060)), QStringLiteral("Are you sure you want to mark purchase order #%1 as paid?").arg(id));
    EXPECT_EQ(column("payment_status", id), QStringLiteral("paid"));
    EXPECT_DOUBLE_EQ(paid(id), 100.0);
    // The earlier payment named no method and neither does the order, so the stored method becomes
    // Manual.
    EXPECT_EQ(column("payment_method", id), QStringLiteral("Manual"));
    EXPECT_EQ(QString(lastMessage()).remove(QChar(0x2060)), QStringLiteral("Purchase order #%1 marked as paid").arg(id));
    // The same stale card again pays nothing more.
    page->markPurchaseOrderAsPaid(stale);
    // The amount comes from the stored balance, which is 0 by now. Going by the stale card would
    // add its 70 again and store 170.
    EXPECT_DOUBLE_EQ(paid(id), 100.0);
    // The stale card still shows 70 open, so 10 looks fine there; the stored order is paid up and
    // the payment is refused with a notice.
    page->addPartialPaymentToOrder(stale, QStringLiteral("Cash"), 10);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("Error adding payment: "))) << lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(paid(id), 100.0);
}

// A plain document dressed up for the grabs. The second line is complete at 5 of 5, so `received`
// alone sets how far the order has come: 0 leaves the first line open, 3 is a partial receipt, 10
// completes the order.
Invoice sample(qint64 id, const char* raw, const char* name, double total, PaymentStatus status, qint64 received)
{
    Invoice invoice = plain(id, QString::fromLatin1(raw), QString::fromUtf8(name));
    // The id moves the date by days, so a higher id is newer: 212 falls on 3 October 2025, 206 six
    // days before.
    invoice.date = QDateTime(QDate(2025, 3, 5), QTime(9, 7)).addDays(id);
    invoice.total = total;
    invoice.paymentStatus = status;
    InvoiceLine a;
    a.quantity = 10;
    a.receivedQuantity = received;
    InvoiceLine b;
    b.quantity = 5;
    b.receivedQuantity = 5;
    invoice.lines = {a, b};
    return invoice;
}

// Covers paid, partly paid and unpaid documents, a cancelled order, returns, Arabic names and a
// very large total, to show how each looks. Tests select 212 and 210 by id, so those two have to
// stay purchase orders.
std::vector<Invoice> samples()
{
    std::vector<Invoice> out{
        sample(212, "purchaseOrder", "Acme Supplies", 940.5, PaymentStatus::unpaid, 0),
        sample(211, "purchaseOrder", "Beta Wholesale", 250, PaymentStatus::partiallyPaid, 3),
        sample(210, "purchaseOrder", "Cedar Farms", 1200, PaymentStatus::paid, 10),
        sample(209, "purchaseOrder_CANCELLED", "Delta Co", 80, PaymentStatus::unpaid, 0),
        sample(208, "purchaseReturn", "Acme Supplies", 65.5, PaymentStatus::unpaid, 0),
        sample(207, "purchaseReturn", "شركة الأمل", 120, PaymentStatus::paid, 0),
        sample(206, "purchaseOrder", "شركة الأمل", 1500000, PaymentStatus::unpaid, 10),
    };
    // These positions follow the list above: 1 is order 211 and 6 is order 206, the one with the
    // large total. Adding a sample ahead of them shifts both.
    out[1].paymentMethod = QStringLiteral("Bank Transfer");
    out[6].historicalMainCurrency = QStringLiteral("LBP");
    return out;
}

// Lets posted layouts, deferred deletes and delayed item layouts run.
void settle()
{
    // Several rounds, because handling one event can post another. Deferred deletes are sent by
    // name, since processEvents() alone does not carry them out here.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The page with its popup drawn where it stands on screen.
void grabPage(QWidget* page, const QString& name, QWidget* popup = nullptr)
{
    settle();
    QPixmap shot = page->grab();
    // The popup is a window of its own and so is missing from the page's grab; it is painted on at
    // its screen position, converted to the page's coordinates.
    if (popup) {
        QPainter painter(&shot);
        painter.drawPixmap(page->mapFromGlobal(popup->geometry().topLeft()), popup->grab());
    }
    // The combined picture goes into a label because grabToPng takes a widget.
    QLabel label;
    label.setPixmap(shot);
    label.resize(shot.size());
    test::grabToPng(&label, name);
}

// "New Purchase Order" asks for the vendor among the live contacts, vendors
// first and never the walk-in customer, and hands the chosen one on; a
// cancelled choice starts nothing. A list that cannot start orders offers none.
TEST_F(PurchasePageTest, ANewPurchaseOrderStartsFromTheVendorChosen)
{
    // Adds a contact to the file and returns it with the id it was given, which the soft delete
    // below needs.
    const auto stored = [&](const char* name, bool vendor, const char* phone = nullptr) {
        Contact c;
        c.name = QString::fromUtf8(name);
        c.isVendor = vendor;
        if (phone) c.phoneNumber = QString::fromLatin1(phone);
        c.id = ContactDataService(*db).addContact(c);
        return c;
    };
    (void)stored("Zahle Dairy", true);
    (void)stored("Amal Customer", false, "+961 3111222");
    (void)stored("Beirut Flour Mill", true);
    (void)stored(" Walk-in Customer ", false);
    const Contact gone = stored("Closed Vendor", true);
    ContactDataService(*db).softDeleteContact(*gone.id);

    // The fixture adds contacts of its own, so the expected order is checked among these names
    // alone.
    const QStringList mine{"Zahle Dairy", "Amal Customer", "Beirut Flour Mill", " Walk-in Customer ", "Closed Vendor"};
    page = makePage({});
    // isVisibleTo() asks whether the button would show if the page did. The page is not shown
    // here, and isVisible() would be false in either case.
    EXPECT_FALSE(page->newOrderButton()->isVisibleTo(page.get()));

    std::vector<Contact> started;
    PurchasePageOptions options{.makeDocumentDetails = &makeDocumentDetailsPage};
    options.onStartPurchaseOrder = [&](const Contact& vendor) { started.push_back(vendor); };
    page = std::make_unique<PurchasePage>(*db, std::move(options));
    EXPECT_TRUE(page->newOrderButton()->isVisibleTo(page.get()));

    struct Case {
        const char* what;
        QString search;
        QStringList offered;  // in the list's order
        int pick;             // -1 cancels
    };
    // `pick` is a row of the full list, fixture contacts included, and not a position in
    // `offered`. The first case shows the deleted contact and the walk-in customer left out.
    const std::vector<Case> cases{
        {"everyone, vendors first", {}, {"Beirut Flour Mill", "Zahle Dairy", "Amal Customer"}, 1},
        {"by name, any case", QStringLiteral("FLOUR"), {"Beirut Flour Mill"}, 0},
        {"by phone", QStringLiteral("3111"), {"Amal Customer"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList listed;  // every row, the fixture's own contacts too
        QStringList offered;  // the rows of this test's contacts
        page->setDialogRunner([&](QDialog& dialog) {
            auto* picker = qobject_cast<VendorPickerDialog*>(&dialog);
            if (!picker) return int(QDialog::Rejected);
            // Typing in the field filters the picker's list, and the call below works out the same
            // rows from the same rule, so the row count shows that the field is wired to it.
            picker->searchField()->setText(c.search);
            for (const Contact& v : VendorPickerDialog::candidates(ContactDataService(*db).loadContacts(), c.search)) {
                listed << v.name;
                if (mine.contains(v.name)) offered << v.name;
            }
            EXPECT_EQ(picker->list()->count(), listed.size());
            if (c.pick < 0) return int(QDialog::Rejected);
            picker->choose(c.pick);
            return dialog.result();
        });
        const std::size_t before = started.size();
        page->startPurchaseOrder();
        EXPECT_EQ(offered, c.offered);
        if (c.pick < 0) {
            EXPECT_EQ(started.size(), before);
        } else {
            ASSERT_EQ(started.size(), before + 1);
            // Compared with the full list's row, so the contact handed on is the one at the chosen
            // place even when fixture contacts stand before it.
            EXPECT_EQ(started.back().name, listed[c.pick]);
            // The order has to be tied to a stored contact, so the id must come along with the
            // name.
            EXPECT_TRUE(started.back().id.has_value());
        }
    }
}

// The vendor search reads Arabic as the contacts list does (a name typed
// without its hamza, a phone in Arabic-Indic digits), and a row keeps its
// phone number whole after an Arabic name: "+961 71111111" read
// "71111111 961+" in either language.
TEST_F(PurchasePageTest, TheVendorPickerReadsArabicNamesAndPhones)
{
    // These contacts are not stored; the picker and its search rule work on the list they are
    // given.
    const auto contact = [](const char* id, const char* name, const char* phone) {
        Contact c;
        c.id = QString::fromUtf8(id);
        c.name = QString::fromUtf8(name);
        c.phoneNumber = QString::fromUtf8(phone);
        return c;
    };
    const Contact arabic = contact("v-ahmad", "أحمد سعيد", "+961 71111111");
    const Contact latin = contact("v-plain", "Plain Buyer", "+961 74444444");
    const std::vector<Contact> contacts{arabic, latin};
    struct Case {
        const char* search;
        std::vector<QString> found;
    };
    // The second search is 7111 in Arabic-Indic digits, found inside 71111111. A lone "%" finds
    // nobody, so it is taken as a character and not as a wildcard.
    for (const Case& c : {Case{"احمد", {arabic.name}}, Case{"٧١١١", {arabic.name}}, Case{"74444", {latin.name}},
                          Case{"%", {}}}) {
        std::vector<QString> names;
        for (const Contact& v : VendorPickerDialog::candidates(contacts, QString::fromUtf8(c.search))) names.push_back(v.name);
        EXPECT_EQ(names, c.found) << c.search;
    }
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        VendorPickerDialog picker(contacts);
        QString row;
        // The row is looked for by name, so the test does not depend on how the list is sorted.
        for (int i = 0; i < picker.list()->count(); ++i)
            if (picker.list()->item(i)->text().contains(arabic.name)) row = picker.list()->item(i)->text();
        const int plus = int(row.indexOf(QLatin1Char('+')));
        ASSERT_GE(plus, 0);
        // Lays the row's text out again with the list's font and the picker's direction, to learn
        // where each character lands on screen.
        QTextLayout layout(row, picker.list()->font());
        QTextOption option;
        option.setTextDirection(picker.layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough to keep the row on a single line, where left edges can be compared.
        line.setLineWidth(10000);
        layout.endLayout();
        // The left edge of the glyph drawn for the character at that index.
        const auto left = [&](qsizetype at) { return layout.glyphRuns(int(at), 1).front().boundingRect().left(); };
        // The sign, then the country code, then the number, left to right.
        EXPECT_LT(left(plus), left(plus + 1));
        // plus + 1 is the first digit of the country code and "7111" begins the number after it,
        // so the whole phone number is checked for reading left to right.
        EXPECT_LT(left(plus + 1), left(row.indexOf(QStringLiteral("7111"))));
    }
}

// "New Purchase Order" and both tabs keep a gap between their glyph and
// their label in both reading directions. Qt set the label 2 px from the
// icon's box, which the glyph fills: the header read "+New Purchase Order".
TEST_F(PurchasePageTest, TheHeaderAndTabLabelsStandApartFromTheirGlyphs)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool english = language == std::string_view("en");
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        QGuiApplication::setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
        PurchasePageOptions options{.makeDocumentDetails = &makeDocumentDetailsPage};
        // Has nothing to do here, but it has to be set, as the page hides the button without it.
        options.onStartPurchaseOrder = [](const Contact&) {};
        page = std::make_unique<PurchasePage>(*db, std::move(options));
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        QList<QToolButton*> buttons{page->newOrderButton()};
        // The tabs are known by the "tab:" prefix of their object names, which does not change
        // with the language. With the new order button they make three.
        for (QToolButton* tab : page->findChildren<QToolButton*>())
            if (tab->objectName().startsWith(QStringLiteral("tab:"))) buttons << tab;
        ASSERT_EQ(buttons.size(), 3);
        for (QToolButton* button : buttons) {
            SCOPED_TRACE(button->objectName().toStdString());
            ASSERT_TRUE(button->isVisible());
            // As the page shows it: the button's own fill is see-through.
            const QImage shot = page->grab(QRect(button->mapTo(page.get(), QPoint(0, 0)), button->size())).toImage();
            // The most frequent colour is taken as the ground, which works in both a plain and a
            // highlighted button because glyph and letters cover less than the fill. Opacity is
            // forced so that equal colours count as one.
            std::map<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000u];
            const QRgb fill = std::max_element(counts.begin(), counts.end(), [](const auto& l, const auto& r) {
                                  return l.second < r.second;
                              })->first;
            // Columns with ink across the middle rows (away from a border), then its runs.
            std::vector<std::pair<int, int>> runs;
            // A column has ink when a pixel in its middle third stands out from the ground by a
            // ratio of 2 or more. Neighbouring columns join into a run: ink in columns 10 to 12
            // and in 15 gives (10, 12) and (15, 15), with a gap of 15 - 12 - 1 = 2.
            for (int x = 3; x < shot.width() - 3; ++x) {
                bool ink = false;
                for (int y = shot.height() / 3; y < shot.height() * 2 / 3 && !ink; ++y)
                    ink = test::contrastRatio(shot.pixel(x, y) | 0xFF000000u, fill) >= 2.0;
                if (ink && (runs.empty() || runs.back().second != x - 1)) runs.emplace_back(x, x);
                else if (ink) runs.back().second = x;
            }
            ASSERT_GE(runs.size(), 3u) << "the glyph and the label's letters";
            // The glyph is the first run in English and the last in Arabic, so the gap is measured
            // on the side where its label begins. This counts on the glyph's middle rows forming
            // one unbroken run.
            const int gap = english ? runs[1].first - runs[0].second - 1 : runs.back().first - runs[runs.size() - 2].second - 1;
            EXPECT_GE(gap, 5) << "the label against its glyph";
            EXPECT_LE(gap, 14) << "the label far from its glyph";
        }
        page.reset();
    }
}

TEST_F(PurchasePageTest, GrabsOfBothTabsBothViewsThePopupAndTheSelection)
{
    for (const char* language : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        // As the program runs in Arabic: right to left as a whole, not only the page.
        QGuiApplication::setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                           : Qt::LeftToRight);
        const QString suffix = QString::fromLatin1(language);
        // The samples are not in the file, so a refresh must not reload from it.
        page = makePage(samples(), false);
        page->resize(1100, 720);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        grabPage(page.get(), QStringLiteral("purchase_orders_cards_") + suffix);
        page->setTableView(true);
        grabPage(page.get(), QStringLiteral("purchase_orders_table_") + suffix);
        page->selectTab(OrderType::purchaseReturn);
        grabPage(page.get(), QStringLiteral("purchase_returns_table_") + suffix);
        page->setTableView(false);
        grabPage(page.get(), QStringLiteral("purchase_returns_cards_") + suffix);
        page->selectTab(OrderType::purchaseOrder);
        page->setSortBy(QStringLiteral("customer"));
        page->setPaymentStatus(PaymentStatus::unpaid);
        page->showFilterPopup();
        grabPage(page.get(), QStringLiteral("purchase_popup_") + suffix, page->filterPopup());
        page->closeFilterPopup();
        // Order 210 is paid, so the unpaid filter has to go before it can be selected in the list.
        page->setPaymentStatus(std::nullopt);
        page->enterMultiSelectMode(212);
        page->toggleOrderSelection(210);
        grabPage(page.get(), QStringLiteral("purchase_multiselect_") + suffix);
        // The next round needs a page built under its own language and direction.
        page.reset();
    }
}

// A selected card's status words read on its tinted ground in both themes:
// their shade was worked out against the tint's colour at full strength, and
// stood washed out (about 1.5:1) on the light theme.
TEST_F(PurchasePageTest, ASelectedCardsStatusWordsRead)
{
    const test::KeptTheme kept;
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        SCOPED_TRACE(int(AppTheme::current().option));
        page = makePage(samples(), false);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->enterMultiSelectMode(212);
        // Lets the selected card be laid out and drawn with its tint before it is measured.
        settle();
        QAbstractItemView* list = page->listView();
        // Finds the card's row in the model. The bound ends the search if the order is not listed,
        // and the assertion below reports that.
        int row = 0;
        while (row < page->proxy()->rowCount() && page->proxy()->invoiceAt(row)->id != 212) ++row;
        ASSERT_LT(row, page->proxy()->rowCount());
        const Invoice order = *page->proxy()->invoiceAt(row);
        // Without the selection the contrast would be measured on the plain card, which says
        // nothing about the tint.
        ASSERT_TRUE(page->cardState(order).isSelected);
        EXPECT_GE(test::cardBadgeContrast(list, row, order), 4.5);
        page.reset();
    }
}

// Under the program style, in both themes and in the sales and the purchase
// forms: the filter popups' direction and refresh buttons show their whole
// glyph (its tool button padding left a sliver of each in the small box), the
// chosen one on a tint of the primary colour; only the chosen rows are heavier.
TEST_F(PurchasePageTest, TheFilterPopupsButtonsAndRowsUnderTheProgramStyle)
{
    const test::KeptTheme kept;
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        for (const bool purchaseForm : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(AppTheme::current().option) << (purchaseForm ? " purchase" : " sales"));
            // Left at their defaults apart from the form, so the checks below expect Descending,
            // All Payments and Date to be the chosen ones.
            OrdersFilterChoices choices;
            choices.purchaseForm = purchaseForm;
            OrdersFilterPopup popup(choices, {}, true);
            popup.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
            const QColor primary = popup.palette().color(QPalette::Highlight);
            int buttons = 0;
            for (auto* button : popup.findChildren<QToolButton*>()) {
                SCOPED_TRACE(button->toolTip().toStdString());
                ++buttons;
                const QRect ink = test::inkBounds(&popup, button);
                EXPECT_GE(ink.width(), 9) << "glyph drawn " << ink.width() << " px wide";
                EXPECT_GE(ink.height(), 9) << "glyph drawn " << ink.height() << " px high";
                // Ink that touches the top or bottom row would mean a glyph cut off by its box.
                EXPECT_GT(ink.top(), 0);
                EXPECT_LT(ink.bottom(), button->height() - 1);
                const QImage shot =
                    popup.grab(QRect(button->mapTo(&popup, QPoint(0, 0)), button->size())).toImage();
                // A point 3 px below the top edge, above the glyph, so it shows the button's
                // ground and not its ink.
                const QColor corner = shot.pixelColor(button->width() / 2, 3);
                const QColor surface = popup.palette().color(QPalette::Base);
                const bool active = button->property("active").toBool();
                EXPECT_EQ(active, button->toolTip() == QLatin1String("Descending"));
                if (active) {
                    // Two checks, as a different colour alone could be a grey: the hue also has to
                    // lie within 20 degrees of the primary colour's.
                    EXPECT_NE(corner.rgb(), surface.rgb()) << "the chosen direction stands on a tint";
                    // The tint leans to the primary colour from the surface.
                    EXPECT_LT(std::abs(corner.hue() - primary.hue()), 20);
                } else {
                    EXPECT_EQ(corner.rgb(), surface.rgb()) << "no fill behind an unchosen button";
                }
            }
            // The two directions and refresh; a button that went missing would otherwise skip its
            // checks unnoticed.
            EXPECT_EQ(buttons, 3);
            // Only the chosen rows are heavier (the program's button weight made every row look chosen).
            for (auto* option : popup.findChildren<QPushButton*>()) {
                SCOPED_TRACE(option->text().toStdString());
                const bool chosen = option->text() == QLatin1String("All Payments") || option->text() == QLatin1String("Date");
                // The forms differ in how heavy a chosen row is, DemiBold for purchases and Medium
                // for sales, while the other rows are normal in both.
                const int weight = chosen ? (purchaseForm ? QFont::DemiBold : QFont::Medium) : QFont::Normal;
                EXPECT_EQ(option->font().weight(), weight);
            }
            popup.hide();
        }
    }
}

}  // namespace
}  // namespace orvo
