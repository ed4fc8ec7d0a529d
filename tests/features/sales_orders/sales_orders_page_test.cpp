// The sales documents list built offscreen over a real business file:
// paging, tabs and filters, selection, the actions through its questions,
// and grabs of what it shows.
#include "app/utils/document_number_text.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/accessibility_check.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"
#include "app/features/documents/documents_registration.h"
#include "app/services/printing/file_opener.h"

#include "app/features/documents/pages/invoice_details_page.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/widgets/print_dialogs/label_size_dialog.h"
#include "app/features/sales_orders/widgets/cancellation_reason_dialog.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_filter_popup.h"
#include "app/widgets/document_list/orders_list_view.h"
#include "app/widgets/document_list/orders_table_view.h"
#include "app/features/sales_orders/widgets/returns_dropdown_card.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "tests/support/try_wait.h"
#include "tests/support/drawn_order.h"
#include "tests/support/line_breaks.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QFontMetricsF>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <cstring>

namespace orvo {
namespace {

// Whether a row shows the check mark (an unchosen row keeps a clear one).
bool showsMark(const QAbstractButton* b)
{
    const QImage mark = b->icon().pixmap(16, 16).toImage();
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            if (mark.pixelColor(x, y).alpha() > 0) return true;
    return false;
}


// Where the widest clear gap (the blank between two words) falls across the
// ink of `box`, from 0 at its left edge to 1 at its right; -1 without a gap.
// It tells "1,500,000 LBP" (gap near the right) from "LBP 1,500,000".
double blankAt(const QImage& image, const QRect& box)
{
    const QColor ground = image.pixelColor(box.left(), box.top());
    const auto inked = [&](int x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) > 120)
                return true;
        }
        return false;
    };
    int first = -1, last = -1;
    for (int x = box.left(); x <= box.right(); ++x) {
        if (!inked(x)) continue;
        if (first < 0) first = x;
        last = x;
    }
    int bestStart = -1, bestWidth = 0, runStart = -1;
    for (int x = first; first >= 0 && x <= last; ++x) {
        if (!inked(x)) {
            if (runStart < 0) runStart = x;
            if (x - runStart + 1 > bestWidth) bestWidth = x - runStart + 1, bestStart = runStart;
        } else {
            runStart = -1;
        }
    }
    if (bestStart < 0 || last <= first) return -1;
    return (bestStart + bestWidth / 2.0 - first) / double(last - first);
}

Invoice plain(qint64 id, const QString& raw, const QString& name = QStringLiteral("Rana"))
{
    Invoice invoice;
    invoice.id = id;
    invoice.rawOrderType = raw;
    invoice.orderType = parseStoredOrderType(raw);
    invoice.customer.name = name;
    invoice.date = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(id * 60);
    invoice.total = double(id);
    return invoice;
}

std::vector<Invoice> manyOrders(int count)
{
    std::vector<Invoice> out;
    for (int i = 1; i <= count; ++i) out.push_back(plain(i, QStringLiteral("salesOrder")));
    return out;
}

class SalesOrdersPageTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        MaterialIcons::ensureLoaded();
        soap = addProductRow(QStringLiteral("Soap"), 3.0, QStringLiteral("444"), 50);
        buyer = customer();
    }
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        DataServiceFixture::TearDown();
    }
    std::unique_ptr<SalesOrdersPage> makePage(std::vector<Invoice> invoices, bool ecommerce = true)
    {
        SalesOrdersPageOptions options{
            .onEditQuotation = [this](const Invoice& invoice) { edited.push_back(invoice.id.value_or(-1)); },
            .makeDocumentDetails = &makeDocumentDetailsPage};
        options.invoices = std::move(invoices);
        options.isEcommerceEnabled = [ecommerce] { return ecommerce; };
        options.onRefresh = [this] {
            ++refreshes;
            if (page) page->setInvoices(load());
        };
        auto made = std::make_unique<SalesOrdersPage>(*db, std::move(options));
        made->setConfirmer([this](const ConfirmRequest& request) {
            asked << request.message;
            return answer;
        });
        return made;
    }
    [[nodiscard]] std::vector<Invoice> load() const
    {
        return ds().documentReader().loadInvoices(ds().products().loadProducts());
    }
    [[nodiscard]] Invoice stored(qint64 id) const { return *ds().documentReader().loadInvoiceWithPayments(id); }
    qint64 salesOrder()
    {
        return ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 1, 3.0)},
                                           OrderType::salesOrder, PaymentStatus::unpaid);
    }
    qint64 quotation()
    {
        return ds().documents().addInvoice(QDateTime::currentDateTime(), buyer, {line(soap, 2, 3.0)},
                                           OrderType::quotation, PaymentStatus::unpaid);
    }
    [[nodiscard]] QString lastMessage() const
    {
        return page && !page->messages().empty() ? page->messages().back().text : QString();
    }

    QString soap;
    Contact buyer;
    // The program-wide light style, as the running program has it.
    static void underProgramStyle()
    {
        QApplication::setPalette(AppTheme::lightTheme().palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::lightTheme()));
    }
    // A page of one sales order, shown, its filter popup open.
    void openFilterPopup(OrdersFilterPopup*& popup)
    {
        page = makePage({plain(1, QStringLiteral("salesOrder"))});
        page->resize(1100, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->showFilterPopup();
        popup = page->filterPopup();
        ASSERT_NE(popup, nullptr);
    }
    std::unique_ptr<SalesOrdersPage> page;
    QStringList asked;
    bool answer = true;
    int refreshes = 0;
    std::vector<qint64> edited;
};

TEST_F(SalesOrdersPageTest, PagingShowsAHundredThenFiftyMoreAndResetsOnEveryChange)
{
    page = makePage(manyOrders(230));
    page->resize(900, 700);
    page->show();
    OrdersProxyModel* proxy = page->proxy();
    EXPECT_EQ(proxy->rowCount(), 100);
    EXPECT_TRUE(page->showsLoadMoreRow());
    // Scrolling to the end of the list asks for more rows until all are shown.
    // The view may take two steps while new rows lay out, so only the end is
    // checked here; the steps themselves below.
    QScrollBar* bar = page->listView()->verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bar->setValue(bar->maximum());
            return proxy->rowCount() == 230 && !page->showsLoadMoreRow();
        },
        10000));
    page->selectTab(OrderType::salesOrder);
    std::vector<int> seen{proxy->rowCount()};
    while (proxy->canFetchMore({}) && seen.size() < 6) {
        proxy->fetchMore({});
        seen.push_back(proxy->rowCount());
    }
    EXPECT_EQ(seen, (std::vector<int>{100, 150, 200, 230}));
    EXPECT_FALSE(proxy->canFetchMore({}));

    // A refill of the same length keeps the count; each change goes back to 100.
    page->setInvoices(manyOrders(230));
    EXPECT_EQ(proxy->rowCount(), 230);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"tab", [&] { page->selectTab(OrderType::salesOrder); }},
        {"search", [&] { page->setSearchText(QStringLiteral("1")); }},
        {"payment filter", [&] { page->setPaymentStatus(PaymentStatus::unpaid); }},
        {"sort", [&] { page->setSortBy(QStringLiteral("total")); }},
        {"direction", [&] { page->setSortAscending(true); }},
        {"longer list", [&] { page->setInvoices(manyOrders(240)); }},
    };
    for (const auto& [name, change] : changes) {
        proxy->fetchMore({});
        ASSERT_GT(proxy->rowCount(), 100) << name;
        change();
        EXPECT_EQ(proxy->rowCount(), 100) << name;
    }
}

TEST_F(SalesOrdersPageTest, SelectionCoversTheShownRowsAndTabsLeaveIt)
{
    page = makePage(manyOrders(230));
    page->enterMultiSelectMode(7);
    EXPECT_EQ(page->selectionChipText(), QStringLiteral("1 / 230"));
    page->selectAllVisible();
    // The hundred shown (the newest) join #7, which stays selected.
    EXPECT_EQ(page->selectedIds().size(), 101);
    EXPECT_TRUE(page->selectedIds().contains(230));
    EXPECT_FALSE(page->selectedIds().contains(130));
    page->deselectAll();
    EXPECT_TRUE(page->isMultiSelectMode());
    EXPECT_TRUE(page->bulkButtonNames().isEmpty());
    page->toggleOrderSelection(3);
    page->toggleOrderSelection(3);
    EXPECT_FALSE(page->isMultiSelectMode());
    page->enterMultiSelectMode(3);
    page->selectTab(OrderType::posOrder);
    EXPECT_FALSE(page->isMultiSelectMode());
}

TEST_F(SalesOrdersPageTest, BulkPaymentAsksAboutThePayableOnesAndReportsFailures)
{
    const qint64 a = salesOrder();
    const qint64 b = salesOrder();
    const qint64 cancelled = ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), buyer,
                                                                  {line(soap, 1, 3.0)}, OrderType::salesOrder);
    const qint64 quote = quotation();
    page = makePage(load());
    page->enterMultiSelectMode(a);
    for (qint64 id : {b, cancelled, quote}) page->toggleOrderSelection(id);
    EXPECT_EQ(page->bulkButtonNames(), QStringList{QStringLiteral("bulkMarkAsPaid+")});
    // b goes away on another device before the tap.
    db->connection().execute("UPDATE invoices SET deleted_at = ? WHERE id = ?", {sql::DateTime::currentDateTime(), b});
    page->bulkMarkAsPaid();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Mark 2 order(s) as paid?")});
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("1 order(s) marked as paid; 1 failed: #%1: ").arg(b)))
        << lastMessage().toStdString();
    EXPECT_EQ(page->messages().back().color, QColor::fromRgba(0xFFD32F2F));
    EXPECT_EQ(stored(a).paymentStatus, PaymentStatus::paid);
    EXPECT_EQ(stored(quote).paymentStatus, PaymentStatus::unpaid);
    EXPECT_FALSE(page->isMultiSelectMode());
}

// The real question dialog, answered "no" once it shows: its filled button
// keeps the action's hue but its white text reads at 4.5:1, in both languages.
TEST_F(SalesOrdersPageTest, TheQuestionReadsInEveryActionsColourWithItsWordsClearOfItsEdges)
{
    Invoice delivery = plain(9, QStringLiteral("deliveryOrder"));
    const Invoice quote = plain(8, QStringLiteral("quotation"));
    page = makePage({delivery, quote});
    page->setConfirmer({});
    page->show();
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"mark as paid", [&] { page->markDeliveryOrderAsPaid(delivery); }},
        {"mark as packed", [&] { page->markDeliveryOrderAsPacked(delivery); }},
        {"mark as delivered", [&] { page->markDeliveryOrderAsDelivered(delivery); }},
        {"confirm quotation", [&] { page->confirmQuotation(quote); }},
    };
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.name);
            double contrast = 0;
            QColor fill;
            int tightest = 1000;  // the least room between a text and the dialog's edge
            QTimer::singleShot(0, page.get(), [&] {
                for (QDialog* d : page->findChildren<QDialog*>()) {
                    if (!d->isVisible()) continue;
                    for (const QLabel* label : d->findChildren<QLabel*>()) {
                        const QRect r = label->geometry();
                        tightest = std::min({tightest, r.left(), r.top(), d->width() - 1 - r.right()});
                    }
                    if (auto* yes = d->findChild<QPushButton*>(QStringLiteral("questionYes"))) {
                        const QImage shot = yes->grab().toImage();
                        fill = shot.pixelColor(4, shot.height() / 2);
                        contrast = toneContrast(fill, Qt::white);
                    }
                    d->reject();
                }
            });
            c.run();
            EXPECT_GE(contrast, 4.5) << fill.name().toStdString();
            EXPECT_GE(tightest, 16) << "the question's words keep a margin from its edges";
        }
    }
    EXPECT_TRUE(page->messages().empty()) << "every question was answered no";
    EXPECT_EQ(refreshes, 0);
}

using test::endsALineAfter;

TEST_F(SalesOrdersPageTest, QuotationsConfirmAndCancelWithTheirMessages)
{
    const qint64 q1 = quotation();
    const qint64 q2 = quotation();
    db->connection().execute("UPDATE invoices SET order_number = 'Q-0002' WHERE id = ?", {q2});
    page = makePage(load());
    page->selectTab(OrderType::quotation);
    answer = false;
    page->confirmQuotation(stored(q1));
    EXPECT_TRUE(page->confirmingIds().isEmpty());
    EXPECT_EQ(stored(q1).rawOrderType, QStringLiteral("quotation"));
    answer = true;
    page->confirmQuotation(stored(q1));
    const qint64 made = *stored(q1).confirmedSalesOrderId;
    ASSERT_TRUE(stored(made).orderNumber.has_value()) << "the sales order is numbered when it is made";
    // The words shown (a word joiner keeps a number's hyphen from ending a line).
    EXPECT_EQ(QString(lastMessage()).remove(QChar(0x2060)),
              QStringLiteral("Quotation #%1 confirmed! Sales Order #%2 created.")
                  .arg(stored(q1).number(), *stored(made).orderNumber));
    EXPECT_EQ(refreshes, 1);

    // The reason dialog, answered in Arabic, stores the English reason.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QString titled;
    page->setReasonAsker([&titled](const QString& number) {
        CancellationReasonDialog dialog(number, false);
        titled = dialog.windowTitle();
        EXPECT_FALSE(dialog.canConfirm());
        dialog.chooseReason(QStringLiteral("High Price"));
        dialog.confirm();
        return dialog.reason();
    });
    page->cancelQuotation(stored(q2));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE id = ? AND cancellation_reason = 'High Price'", {q2}), 1);
    // The dialog and the message name the quotation as its card does.
    // "#" and the number kept together, left to right, inside the Arabic sentence.
    const QString tagged = QChar(0x200E) + QStringLiteral("#Q-") + QChar(0x2060) + QStringLiteral("0002") + QChar(0x200E);
    EXPECT_EQ(titled, QStringLiteral("إلغاء عرض الأسعار ") + tagged);
    EXPECT_EQ(lastMessage(), QStringLiteral("تم إلغاء عرض الأسعار ") + tagged);
    // Laid out right to left as the notice is: the "#" stands at the number's left, the number whole after it.
    for (const QString& sentence : {titled, lastMessage()}) {
        const std::vector<qreal> left = test::leftEdgesRightToLeft(sentence, QApplication::font());
        const auto hash = size_t(sentence.indexOf(QLatin1Char('#')));
        const auto q = size_t(sentence.indexOf(QLatin1Char('Q')));
        EXPECT_LT(left[hash], left[q]) << "the # went to the number's far side";
        EXPECT_LT(left[q], left[q + 3]) << "the number reads left to right";
    }
    // In a notice too narrow for the sentence a number such as "FF34-D001" is
    // not broken at its hyphen (a break the line breaker allows before a letter).
    {
        const QString sentence = QStringLiteral("تم تحديد طلب التوصيل ") + arabicDocumentNumber(QStringLiteral("FF34-D001")) +
                                 QStringLiteral(" كمعبأ");
        const double width =
            QFontMetricsF(QApplication::font()).horizontalAdvance(QStringLiteral("تم تحديد طلب التوصيل #FF34-")) + 2;
        EXPECT_FALSE(endsALineAfter(sentence, int(sentence.indexOf(QLatin1Char('-'))) + 1, width, Qt::RightToLeft))
            << "a line ends at the number's hyphen";
    }
}

// An English question or notice too narrow for its sentence keeps a number
// such as "FB0B-Q001" whole, as the Arabic ones do, and shows the number's
// own characters.
TEST_F(SalesOrdersPageTest, EnglishSentencesKeepADocumentNumberWholeAtItsHyphen)
{
    const qint64 q = quotation();
    db->connection().execute("UPDATE invoices SET order_number = 'FB0B-Q001' WHERE id = ?", {q});
    page = makePage(load());
    page->selectTab(OrderType::quotation);
    answer = false;
    page->confirmQuotation(stored(q));
    answer = true;
    page->confirmQuotation(stored(q));
    ASSERT_EQ(asked.size(), 2);
    for (const QString& sentence : {asked.value(0), lastMessage()}) {
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_TRUE(QString(sentence).remove(QChar(0x2060)).contains(QStringLiteral("quotation #FB0B-Q001"),
                                                                     Qt::CaseInsensitive));
        const int afterDash = int(sentence.indexOf(QStringLiteral("FB0B-"))) + 5;
        // Room for the sentence up to and with the hyphen, not a letter more.
        const double width = QFontMetricsF(QApplication::font()).horizontalAdvance(sentence.left(afterDash)) + 2;
        EXPECT_FALSE(endsALineAfter(sentence, afterDash, width, Qt::LeftToRight)) << "a line ends at the number's hyphen";
    }
}

TEST_F(SalesOrdersPageTest, EditingAQuotationReachesTheEditorFromTheListAndFromItsDetails)
{
    const qint64 q = quotation();
    page = makePage(load());
    page->editQuotation(stored(q));
    EXPECT_EQ(edited, (std::vector<qint64>{q}));
    // The details opened from the list hand the same editor on, then close.
    page->navigateToSalesOrder(q);
    auto* details = qobject_cast<InvoiceDetailsPage*>(page->detailsPage());
    ASSERT_NE(details, nullptr);
    ASSERT_NE(details->editQuotationButton(), nullptr);
    details->editQuotationButton()->click();
    EXPECT_EQ(edited, (std::vector<qint64>{q, q}));
}

TEST_F(SalesOrdersPageTest, ReasonDialogKeepsOtherWithBlanksOpen)
{
    CancellationReasonDialog dialog(QStringLiteral("4"), true);
    dialog.chooseReason(QStringLiteral("Other"));
    dialog.setOtherText(QStringLiteral("   \n "));
    dialog.confirm();
    EXPECT_EQ(dialog.reason(), std::nullopt);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.chooseReason(QStringLiteral("Competitor"));
    EXPECT_TRUE(dialog.otherText().isEmpty());
    dialog.chooseReason(QStringLiteral("Other"));
    dialog.setOtherText(QStringLiteral("  Went elsewhere "));
    dialog.confirm();
    EXPECT_EQ(dialog.reason(), QStringLiteral("Went elsewhere"));
}

// Under the program's style only the answer is filled: "Cancel" is a text
// button on the dialog's ground, "Confirm Cancellation" error red once a reason is chosen.
TEST_F(SalesOrdersPageTest, TheReasonDialogFillsOnlyItsAnswer)
{
    const test::KeptTheme kept;
    underProgramStyle();
    CancellationReasonDialog dialog(QStringLiteral("4"), true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.chooseReason(QStringLiteral("Competitor"));
    QPushButton* cancel = nullptr;
    QPushButton* confirm = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Cancel")) cancel = b;
        if (b->text() == QStringLiteral("Confirm Cancellation")) confirm = b;
    }
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(confirm, nullptr);
    const QImage drawn = dialog.grab().toImage();
    const auto inside = [&](const QPushButton* b) {
        const QPoint at = b->mapTo(&dialog, QPoint(6, b->height() / 2));
        return drawn.pixelColor(at * drawn.devicePixelRatio());
    };
    const QColor ground = drawn.pixelColor(4, 4);
    EXPECT_EQ(inside(cancel).name().toStdString(), ground.name().toStdString()) << "Cancel is not filled";
    EXPECT_EQ(inside(confirm).name().toStdString(), "#d32f2f");

    // "Other" opens a field two lines high: both lines show, with no scroll bar.
    dialog.chooseReason(QStringLiteral("Other"));
    auto* other = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(other, nullptr);
    other->setPlainText(QStringLiteral("Went with\nanother supplier"));
    ORVO_TRY_VERIFY(other->isVisible());
    QApplication::processEvents();
    const int twoLines = 2 * other->fontMetrics().lineSpacing() + int(2 * other->document()->documentMargin());
    EXPECT_GE(other->viewport()->height(), twoLines) << "the field is " << other->height() << " px high";
    EXPECT_FALSE(other->verticalScrollBar()->isVisible());
}

// By keys alone: the list takes the keys on a marked card and Return opens
// that document's details as a tap does; Escape goes back to the list.
TEST_F(SalesOrdersPageTest, ReturnOpensTheMarkedCardAndEscapeGoesBack)
{
    quotation();
    page = makePage(load());
    page->resize(900, 600);
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    OrdersListView* list = page->listView();
    // Named as the page: reached while its rows still load, the list itself
    // is the stop a screen reader tells.
    EXPECT_EQ(list->accessibleName(), page->titleText());
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->currentIndex().isValid());
    for (int step = 0; step < 5 && !page->proxy()->invoiceAt(list->currentIndex().row()); ++step)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(page->proxy()->invoiceAt(list->currentIndex().row())) << "no card reached by Down";
    const QRect card = list->visualRect(list->currentIndex());
    const QRect item(list->viewport()->mapTo(page.get(), card.topLeft()), card.size());
    const QRect area = item.adjusted(-8, -8, 8, 8) & page->rect();
    const QImage marked = orvo::test::onScreen(page.get(), area);
    list->clearFocus();
    const QImage plain = orvo::test::onScreen(page.get(), area);
    EXPECT_GE(orvo::test::focusContrast(marked, plain, item.translated(-area.topLeft())), 3.0) << "no visible mark";
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(page->detailsPage(), nullptr);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_NE(page->detailsPage(), nullptr) << "Return opened nothing";
    // Escape goes back to the list, and the keys go on from it.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(page->detailsPage()->isAncestorOf(QApplication::focusWidget())) << "the focus stayed on the hidden list";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ORVO_TRY_VERIFY(page->detailsPage() == nullptr);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(SalesOrdersPageTest, ConfirmButtonOnACardIsHitTested)
{
    const qint64 q = quotation();
    page = makePage(load());
    page->resize(900, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    OrdersListView* list = page->listView();
    const QModelIndex index = page->proxy()->index(0, 0);
    const QRect rect = list->visualRect(index);
    const Invoice invoice = *page->proxy()->invoiceAt(0);
    const OrderCardLayout layout =
        page->cardDelegate()->layoutOf(rect, invoice, page->cardState(invoice), page->layoutDirection());
    QRect confirm;
    for (const auto& [button, r] : layout.buttons) {
        if (button == OrderCardButton::confirm) confirm = r;
    }
    ASSERT_FALSE(confirm.isNull());
    answer = false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, confirm.center());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.value(0).startsWith(QStringLiteral("Are you sure you want to confirm quotation #%1?").arg(q)));
    EXPECT_EQ(page->detailsPage(), nullptr);
    // A tap elsewhere on the card opens its details.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.title.center());
    EXPECT_NE(page->detailsPage(), nullptr);
}

TEST_F(SalesOrdersPageTest, LabelsOnlyForDeliveryOrdersAndACancelledSizeDialogPrintsNothing)
{
    Invoice deliveryOrder = plain(8, QStringLiteral("deliveryOrder"));
    deliveryOrder.deliveryOrder = DeliveryOrder{};
    page = makePage({deliveryOrder, plain(9, QStringLiteral("salesOrder"))});
    page->show();
    page->printEntry(plain(9, QStringLiteral("salesOrder")), PrintAction::saveDeliveryLabelPdf);
    EXPECT_EQ(lastMessage(), QStringLiteral("Delivery label is only available for delivery orders"));
    const std::size_t before = page->messages().size();
    for (const PrintAction action : {PrintAction::printDeliveryLabel, PrintAction::saveDeliveryLabelPdf}) {
        page->printEntry(deliveryOrder, action);
        QDialog* sizes = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            sizes = page->findChild<LabelSizeDialog*>();
            return sizes && sizes->isVisible();
        }, 5000));
        ASSERT_NE(sizes, nullptr);
        QPointer<QDialog> guard(sizes);
        sizes->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(page->messages().size(), before);
}

// Under the program-wide style sheet an inactive tab's label is in the muted
// text colour, as its icon is, not in the buttons' own colour.
TEST_F(SalesOrdersPageTest, InactiveTabLabelsAreMutedUnderTheProgramStyle)
{
    const test::KeptTheme kept;
    underProgramStyle();
    page = makePage({plain(1, QStringLiteral("salesOrder"))});
    page->resize(1100, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // The label is drawn in whatever the style resolves, so look at the pixels:
    // nothing in an inactive tab is darker than the muted text colour's readable
    // shade (a label in the buttons' colour or in black is).
    const QColor muted = readableTone(page->palette().color(QPalette::PlaceholderText),
                                      page->palette().color(QPalette::AlternateBase));
    const auto darkest = [](QToolButton* tab) {
        const QImage image = tab->grab().toImage();
        int lightness = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) lightness = std::min(lightness, image.pixelColor(x, y).lightness());
        }
        return lightness;
    };
    for (const char* name : {"POS", "Sales", "Quotes"}) {
        auto* tab = page->findChild<QToolButton*>(QStringLiteral("tab:") + QString::fromLatin1(name));
        ASSERT_NE(tab, nullptr) << name;
        EXPECT_GE(darkest(tab), muted.lightness() - 12) << name;
    }
}

// The chosen tab carries a 3 by 16 bar in its colour before its icon, or
// before its label in the short form, on the reading side; it was a 3 px
// border down the whole start edge.
TEST_F(SalesOrdersPageTest, TheChosenTabsBarStandsBeforeItsIconOnTheReadingSide)
{
    const QColor green(0x4C, 0xAF, 0x50);
    const auto isGreen = [&](const QColor& c) {
        return std::abs(c.red() - green.red()) <= 10 && std::abs(c.green() - green.green()) <= 10 &&
               std::abs(c.blue() - green.blue()) <= 10;
    };
    for (const char* locale : {"en", "ar"})
        for (const int width : {900, 600}) {
            const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
            SCOPED_TRACE(testing::Message() << locale << " " << width);
            AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
            QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            page = makePage({plain(1, QStringLiteral("salesOrder"))});
            page->resize(width + 24, 600);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
            page->selectTab(OrderType::salesOrder);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();  // the new tabs laid out
            auto* tab = page->findChild<QToolButton*>(QStringLiteral("tab:Sales"));
            ASSERT_TRUE(tab);
            // Seen over the page: the half-transparent border is no bar.
            QImage image(tab->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            {
                QPainter over(&image);
                over.drawPixmap(0, 0, tab->grab());
            }
            // The first run of green columns from the reading start, and how
            // far down it reaches.
            int first = -1, last = -1, top = image.height(), bottom = -1;
            for (int i = 0; i < image.width(); ++i) {
                const int x = rtl ? image.width() - 1 - i : i;
                bool any = false;
                for (int y = 0; y < image.height(); ++y)
                    if (isGreen(image.pixelColor(x, y))) {
                        any = true;
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                if (any && first < 0) first = i;
                if (!any && first >= 0) break;
                if (any) last = i;
            }
            ASSERT_GE(first, 0) << "no bar";
            EXPECT_GE(first, 4) << "inside the tab, not its border";
            EXPECT_LE(last - first + 1, 4) << "3 px wide";
            EXPECT_GE(bottom - top + 1, 14);
            EXPECT_LE(bottom - top + 1, 17) << "16 px high";
            page.reset();
        }
}

// Under the program-wide style sheet the filter popup's options are plain rows
// on the popup's surface (the program's filled buttons made every option look
// chosen), with the check mark only on the chosen one.
TEST_F(SalesOrdersPageTest, FilterOptionsAreRowsOnThePopupUnderTheProgramStyle)
{
    const test::KeptTheme kept;
    underProgramStyle();
    OrdersFilterPopup* popup = nullptr;
    ASSERT_NO_FATAL_FAILURE(openFilterPopup(popup));
    const QColor surface = popup->palette().color(QPalette::Base);
    const QStringList options{QStringLiteral("All Payments"), QStringLiteral("Paid Only"), QStringLiteral("Date"),
                              QStringLiteral("Total")};
    for (const QString& name : options) {
        auto* option = popup->findChild<QPushButton*>(name);
        ASSERT_NE(option, nullptr) << name.toStdString();
        const QImage drawn =
            popup->grab(QRect(option->mapTo(popup, QPoint(0, 0)), option->size())).toImage();
        // A corner away from the label and the mark shows what lies under the row.
        const QColor corner = drawn.pixelColor(drawn.width() - 3, drawn.height() / 2);
        EXPECT_LT(std::abs(corner.lightness() - surface.lightness()), 12) << name.toStdString();
        const bool chosen = name == QLatin1String("All Payments") || name == QLatin1String("Date");
        EXPECT_EQ(showsMark(option), chosen) << name.toStdString();
    }
    // The sort heading is not cut by the arrows beside it, in either language.
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        page->closeFilterPopup();
        page->showFilterPopup();
        auto* title = page->filterPopup()->findChild<QLabel*>(QStringLiteral("sortByTitle"));
        ASSERT_NE(title, nullptr) << locale;
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << locale;
    }
    page->closeFilterPopup();
}

// A tap on an option rebuilds the open popup: every row still shows its label
// (after "by customer" the left column's rows were drawn without their text).
TEST_F(SalesOrdersPageTest, AnOpenPopupKeepsItsLabelsAfterAnOptionIsTapped)
{
    const test::KeptTheme kept;
    underProgramStyle();
    OrdersFilterPopup* popup = nullptr;
    ASSERT_NO_FATAL_FAILURE(openFilterPopup(popup));
    auto* group = popup->findChild<QPushButton*>(QStringLiteral("by customer"));
    ASSERT_NE(group, nullptr);
    group->click();
    QCoreApplication::processEvents();
    popup = page->filterPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    for (const char* name : {"Paid Only", "Unpaid Only", "by customer", "Total"}) {
        auto* option = popup->findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_NE(option, nullptr) << name;
        EXPECT_TRUE(option->isVisible()) << name;
        EXPECT_GT(option->width(), 40) << name;
        const QImage drawn = popup->grab(QRect(option->mapTo(popup, QPoint(0, 0)), option->size())).toImage();
        int ink = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 24; x < drawn.width(); ++x)
                if (drawn.pixelColor(x, y).lightness() < 110) ++ink;
        EXPECT_GT(ink, 20) << name << " drew no label";
    }
    // The column rule and the divider: 1 px in the theme's divider colour.
    const QList<QFrame*> rules = popup->findChildren<QFrame*>(QStringLiteral("filterRule"));
    ASSERT_EQ(rules.size(), 2);
    for (QFrame* r : rules) {
        EXPECT_EQ(std::min(r->width(), r->height()), 1);
        const QImage line = r->grab().toImage();
        EXPECT_EQ(line.pixelColor(0, line.height() / 2).rgb(), AppTheme::current().colors.divider.rgb());
    }
    page->closeFilterPopup();
}

// A filter row's label stands where it stood when the row is chosen, the
// mark taking room kept for it, in both directions under the program style.
TEST_F(SalesOrdersPageTest, AFilterLabelStaysInPlaceWhenItsRowIsChosen)
{
    const test::KeptTheme kept;
    underProgramStyle();
    // Where the label ends, seen from the row's leading edge, in popup pixels.
    const auto labelEnd = [](QWidget* popup, QPushButton* option, bool rtl) {
        const QImage drawn = popup->grab(QRect(option->mapTo(popup, QPoint(0, 0)), option->size())).toImage();
        int first = -1;
        int last = -1;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (drawn.pixelColor(x, y).lightness() < 110) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return option->mapTo(popup, QPoint(rtl ? first : last, 0)).x();
    };
    const struct {
        const char* locale;
        const char* label;
    } cases[] = {{"en", "Paid Only"}, {"ar", "المدفوعة فقط"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        const bool rtl = std::string(c.locale) == "ar";
        page = makePage({plain(1, QStringLiteral("salesOrder"))});
        page->resize(1100, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        const QString label = QString::fromUtf8(c.label);
        const auto labelEndWhenPaid = [&](std::optional<PaymentStatus> chosen) {
            page->closeFilterPopup();
            page->setPaymentStatus(chosen);
            page->showFilterPopup();
            OrdersFilterPopup* popup = page->filterPopup();
            auto* option = popup ? popup->findChild<QPushButton*>(label) : nullptr;
            EXPECT_NE(option, nullptr);
            return option ? labelEnd(popup, option, rtl) : -1;
        };
        const int unchosen = labelEndWhenPaid(std::nullopt);
        EXPECT_LE(std::abs(labelEndWhenPaid(PaymentStatus::paid) - unchosen), 4) << "the label moved when its row was chosen";
        test::grabToPng(page->filterPopup(), QStringLiteral("sales_popup_styled_%1").arg(QLatin1String(c.locale)));
        page->closeFilterPopup();
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The sheet shows its heading (a popup menu draws no title of its own), an
// icon on every entry and one divider between the printing and the saving.
TEST_F(SalesOrdersPageTest, PrintSheetShowsItsHeadingIconsAndOneDivider)
{
    Invoice deliveryOrder = plain(8, QStringLiteral("deliveryOrder"));
    deliveryOrder.deliveryOrder = DeliveryOrder{};
    const struct {
        const char* locale;
        Invoice invoice;
        const char* heading;
        int entries;
    } cases[] = {{"en", deliveryOrder, "Print Options", 6},
                 {"en", plain(9, QStringLiteral("salesOrder")), "Print Options", 4},
                 {"ar", plain(9, QStringLiteral("salesOrder")), "خيارات الطباعة", 4}};
    page = makePage({deliveryOrder, plain(9, QStringLiteral("salesOrder"))});
    for (const auto& c : cases) {
        SCOPED_TRACE((c.invoice.rawOrderType + QStringLiteral(" ") + QString::fromLatin1(c.locale)).toStdString());
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        std::unique_ptr<QMenu> menu(page->buildPrintMenu(c.invoice));
        const QList<QAction*> actions = menu->actions();
        ASSERT_FALSE(actions.isEmpty());
        auto* heading = qobject_cast<QWidgetAction*>(actions.front());
        ASSERT_NE(heading, nullptr);
        auto* label = qobject_cast<QLabel*>(heading->defaultWidget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.heading));
        EXPECT_TRUE(label->font().bold());
        EXPECT_FALSE(heading->isEnabled());
        // Drawn in the text colour, not greyed out as a disabled entry would be.
        label->ensurePolished();
        label->resize(label->sizeHint());
        const QImage drawn = label->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) darkest = std::min(darkest, drawn.pixelColor(x, y).lightness());
        }
        EXPECT_LT(darkest, 90);
        int entries = 0;
        int dividers = 0;
        QStringList order;
        for (QAction* action : actions.mid(1)) {
            if (action->isSeparator()) {
                ++dividers;
                order << QStringLiteral("|");
                continue;
            }
            ++entries;
            order << action->text();
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        }
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(dividers, 1);
        // The divider sits right before the first save entry.
        const qsizetype divider = order.indexOf(QStringLiteral("|"));
        EXPECT_EQ(divider, c.entries / 2) << order.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(SalesOrdersPageTest, SalesOrderOfAConfirmedQuotationMissingFromTheList)
{
    page = makePage({plain(3, QStringLiteral("quotation_CONFIRMED"))});
    page->navigateToSalesOrder(99);
    EXPECT_EQ(lastMessage(), QStringLiteral("Sales Order #99 not found"));
    EXPECT_EQ(page->detailsPage(), nullptr);
}

TEST_F(SalesOrdersPageTest, GroupsTabsAndEmptyState)
{
    std::vector<Invoice> invoices{plain(1, QStringLiteral("posOrder"), QStringLiteral("adam")),
                                  plain(2, QStringLiteral("posOrder"), QStringLiteral("Zed")),
                                  plain(3, QStringLiteral("salesOrder"), QStringLiteral("adam"))};
    invoices[0].posSessionId = QStringLiteral("s1");
    page = makePage(invoices, false);
    page->setGroupByCustomer(true);
    EXPECT_EQ(page->proxy()->grouping(), OrderGrouping::customer);
    EXPECT_EQ(page->proxy()->rowCount(), 5);  // two headers, three cards
    page->proxy()->toggleGroup(QStringLiteral("adam"));
    EXPECT_EQ(page->proxy()->rowCount(), 3);
    page->setTableView(true);
    EXPECT_EQ(page->proxy()->grouping(), OrderGrouping::none);
    page->setTableView(false);
    page->setGroupBySession(true);
    EXPECT_EQ(page->proxy()->grouping(), OrderGrouping::none) << "sessions group the POS tab only";
    page->selectTab(OrderType::posOrder);
    EXPECT_EQ(page->proxy()->grouping(), OrderGrouping::session);
    page->selectTab(OrderType::creditNote);
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->emptyStateTitle(), QStringLiteral("No Credits Orders"));
    // The empty state's icon sits on a round tinted badge: tint inside the circle, none at its corner.
    auto* badge = page->findChild<QLabel*>(QStringLiteral("emptyBadge"));
    ASSERT_NE(badge, nullptr);
    const QImage drawn = page->grab().toImage();
    const auto at = [&](int x, int y) { return drawn.pixelColor(badge->mapTo(page.get(), QPoint(x, y))); };
    const QColor outside = at(-4, badge->height() / 2);
    EXPECT_NE(at(badge->width() / 2, 6), outside) << "no badge behind the icon";
    EXPECT_EQ(at(3, 3), outside) << "the badge is not round";
    EXPECT_TRUE(page->returnsCard()->isActive());
    EXPECT_EQ(page->returnsCard()->selectedItemName(), QStringLiteral("Credit Notes"));
}

// A group header names its orders in the page's language: the list kept the
// system's locale, so an Arabic page wrote "(Orders 1)" and "No Session".
TEST_F(SalesOrdersPageTest, AGroupHeaderNamesItsOrdersInThePagesLanguage)
{
    const struct {
        const char* locale;
        const char* count;
        const char* noSession;
    } cases[] = {{"en", "(Orders 2)", "No Session"}, {"ar", "(الطلبات 2)", "بدون جلسة"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        std::vector<Invoice> invoices{plain(1, QStringLiteral("posOrder")), plain(2, QStringLiteral("posOrder"))};
        page = makePage(invoices, false);
        page->selectTab(OrderType::posOrder);
        page->setGroupBySession(true);
        ASSERT_EQ(page->proxy()->grouping(), OrderGrouping::session);
        const QWidget* view = page->listView();
        ASSERT_NE(view, nullptr);
        EXPECT_NE(view->locale().language(), QLocale::Arabic) << "the list's own locale is not the page's language";
        EXPECT_EQ(OrderCardDelegate::groupCountLabel(view, 2), QString::fromUtf8(c.count));
        EXPECT_EQ(OrderCardDelegate::noSessionTitle(view), QString::fromUtf8(c.noSession));
        page.reset();
    }
}

// A return type picked on the returns card leaves the POS tab, and its session groups with it.
TEST_F(SalesOrdersPageTest, AReturnTypePickedOnTheCardDropsTheSessionGroups)
{
    std::vector<Invoice> invoices{plain(1, QStringLiteral("posOrder")), plain(2, QStringLiteral("salesReturn")),
                                  plain(3, QStringLiteral("creditNote"))};
    invoices[0].posSessionId = QStringLiteral("s1");
    page = makePage(invoices);
    page->selectTab(OrderType::posOrder);
    page->setGroupBySession(true);
    ASSERT_EQ(page->proxy()->grouping(), OrderGrouping::session);
    for (const OrderType type : {OrderType::salesReturn, OrderType::creditNote}) {
        emit page->returnsCard()->selected(type);
        EXPECT_EQ(page->selectedTab(), type);
        EXPECT_EQ(page->proxy()->grouping(), OrderGrouping::none) << orderTypeName(type).toStdString();
        EXPECT_EQ(page->proxy()->rowCount(), 1) << "one card and no session header";
    }
    page->selectTab(OrderType::posOrder);
    EXPECT_EQ(page->proxy()->grouping(), OrderGrouping::session) << "the groups come back on the POS tab";
}

// In the Arabic program a figure with its currency code or its time keeps its
// own order: "1,500,000 LBP" on the card and in the table, "06/25/2025 09:07".
TEST_F(SalesOrdersPageTest, FiguresKeepTheirOrderInTheArabicProgram)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    Invoice order = plain(7, QStringLiteral("salesOrder"));
    order.total = 1500000;
    order.historicalMainCurrency = QStringLiteral("LBP");
    order.date = QDateTime(QDate(2025, 6, 25), QTime(9, 7));
    page = makePage({order});
    page->resize(1000, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));

    OrdersListView* list = page->listView();
    const Invoice shown = *page->proxy()->invoiceAt(0);
    const OrderCardLayout layout = page->cardDelegate()->layoutOf(list->visualRect(page->proxy()->index(0, 0)), shown,
                                                                 page->cardState(shown), Qt::RightToLeft);
    QFont amountFont = list->font();
    amountFont.setPixelSize(16);
    amountFont.setWeight(QFont::Bold);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(QStringLiteral("1,500,000 LBP"));
    const QRect amount(layout.amount.left() + 10, layout.amount.top() + 8, amountWidth + 4, layout.amount.height() - 16);
    const double onCard = blankAt(list->viewport()->grab().toImage(), amount);
    EXPECT_GT(onCard, 0.5) << "the card reads the code before the figure: " << onCard;

    page->setTableView(true);
    OrdersTableView* table = page->tableView();
    ORVO_TRY_VERIFY(table->isVisible());
    const QImage rows = table->viewport()->grab().toImage();
    for (const int column : {int(OrdersProxyModel::TotalColumn), int(OrdersProxyModel::DateColumn)}) {
        const QRect cell = table->visualRect(table->model()->index(0, column)).adjusted(2, 8, -2, -8);
        const double inTable = blankAt(rows, cell);
        EXPECT_GT(inTable, 0.5) << "column " << column << " reads back to front: " << inTable;
    }
}

TEST_F(SalesOrdersPageTest, NarrowCardsKeepTheirNumberAndNameWholeInBothDirections)
{
    std::vector<Invoice> invoices{plain(1112, QStringLiteral("quotation"), QStringLiteral("Maya Khoury")),
                                  plain(1111, QStringLiteral("salesOrder"), QStringLiteral("Adam Haddad")),
                                  plain(1110, QStringLiteral("deliveryOrder"), QStringLiteral("Rana Saleh")),
                                  plain(1109, QStringLiteral("salesOrder_CANCELLED"), QStringLiteral("Zed Co")),
                                  plain(1108, QStringLiteral("quotation_CONFIRMED"), QStringLiteral("Adam Haddad")),
                                  plain(1107, QStringLiteral("posOrder"), QStringLiteral("Walk-in Customer"))};
    invoices[1].total = 1500000;
    invoices[2].deliveryOrder = DeliveryOrder{};
    invoices[4].confirmedSalesOrderId = 1111;
    invoices[5].paymentStatus = PaymentStatus::paid;  // printable: one button
    page = makePage(invoices);
    QWidget window;
    window.resize(1000, 700);
    page->setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OrdersListView* list = page->listView();
    const QFontMetrics idMetrics([] {
        QFont font = QApplication::font();
        font.setPixelSize(15);
        font.setWeight(QFont::Bold);
        return font;
    }());
    // Asked without a view, the delegate answers a one-row card's height.
    const int oneRow = page->cardDelegate()->sizeHint(QStyleOptionViewItem(), page->proxy()->index(0, 0)).height();
    int wrapped = 0;
    for (const int width : {449, 450, 700, 1000}) {
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            page->setLayoutDirection(direction);
            page->resize(width + 24, 700);
            // The list lays out again after a change of width alone.
            QStyleOptionViewItem asked;
            asked.widget = list;
            const QModelIndex first = page->proxy()->index(0, 0);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return list->visualRect(first).height() == page->cardDelegate()->sizeHint(asked, first).height();
            }, 2000)) << width;
            for (int row = 0; row < page->proxy()->rowCount(); ++row) {
                const QRect rect = list->visualRect(page->proxy()->index(row, 0));
                const Invoice invoice = *page->proxy()->invoiceAt(row);
                const OrderCardLayout l =
                    page->cardDelegate()->layoutOf(rect, invoice, page->cardState(invoice), direction);
                const auto where = [&] { return QStringLiteral("#%1 at %2, %3").arg(*invoice.id).arg(width).arg(int(direction)); };
                EXPECT_GE(l.title.width(), idMetrics.horizontalAdvance(QStringLiteral("#%1").arg(*invoice.id)))
                    << where().toStdString();
                EXPECT_TRUE(l.card.contains(l.title) && l.card.contains(l.amount)) << where().toStdString();
                // What does not fit beside the buttons, the name with the whole date or the
                // CONFIRMED badge with its order's chip, sends the buttons to a row of their own.
                const bool ownRow = rect.height() > oneRow;
                const QFontMetrics small([] {
                    QFont font = QApplication::font();
                    font.setPixelSize(11);
                    return font;
                }());
                const int dateNeed = 16 + small.horizontalAdvance(invoice.customer.name) + 3 + 10 + 16 +
                                     small.horizontalAdvance(OrderCardRules::dateText(invoice)) + 3;
                if (!l.buttons.empty())
                    EXPECT_TRUE(ownRow || l.details.width() >= dateNeed) << where().toStdString();
                if (const auto chip = page->cardDelegate()->chipRect(rect, invoice, page->cardState(invoice), direction))
                    EXPECT_TRUE(ownRow || l.title.contains(*chip)) << where().toStdString();
                if (rect.height() > oneRow) ++wrapped;
                // Wide enough, every card keeps one row.
                if (width >= 700) {
                    EXPECT_EQ(rect.height(), oneRow) << where().toStdString();
                }
            }
        }
    }
    EXPECT_GT(wrapped, 0);  // the narrow widths did need the second row
    page->setParent(nullptr);
}

// The table's row under the pointer is shaded whole and shows the click cursor.
TEST_F(SalesOrdersPageTest, TheTableShadesTheWholeRowUnderThePointer)
{
    QApplication::setPalette(AppTheme::lightTheme().palette());
    page = makePage(manyOrders(3));
    page->resize(1000, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->setTableView(true);
    OrdersTableView* table = page->tableView();
    ORVO_TRY_VERIFY(table->isVisible());
    EXPECT_EQ(table->viewport()->cursor().shape(), Qt::PointingHandCursor);
    const auto cell = [&](int row, int column) { return table->visualRect(table->model()->index(row, column)); };
    QTest::mouseMove(table->viewport(), cell(0, OrdersProxyModel::DateColumn).center());
    const auto groundAt = [&](int row, int column) {
        const QRect r = cell(row, column);
        return table->viewport()->grab().toImage().pixelColor(r.right() - 3, r.top() + 4);
    };
    ORVO_TRY_VERIFY(groundAt(0, OrdersProxyModel::DateColumn) != groundAt(1, OrdersProxyModel::DateColumn));
    for (const int column : {int(OrdersProxyModel::RefColumn), int(OrdersProxyModel::CustomerColumn),
                             int(OrdersProxyModel::TotalColumn)}) {
        EXPECT_EQ(groundAt(0, column), groundAt(0, OrdersProxyModel::DateColumn)) << "column " << column;
        EXPECT_NE(groundAt(0, column), groundAt(1, column)) << "column " << column;
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(table->viewport(), &leave);
    EXPECT_EQ(table->hoveredRow(), -1);
    ORVO_TRY_COMPARE(groundAt(0, OrdersProxyModel::DateColumn), groundAt(1, OrdersProxyModel::DateColumn));
}

// The table's captions are small and muted above the rows in every theme:
// the program's table style drew them in the text colour, white on the dark
// theme, as loud as the rows under them.
TEST_F(SalesOrdersPageTest, TheTablesCaptionsAreInTheMutedGrey)
{
    const QString before = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(appThemeOptionName(theme.option).toStdString());
        AppTheme::setCurrent(theme);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(theme));
        page = makePage(manyOrders(3));
        page->resize(1000, 500);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->setTableView(true);
        OrdersTableView* table = page->tableView();
        ORVO_TRY_VERIFY(table->isVisible());
        QHeaderView* header = table->horizontalHeader();
        const QImage image = header->grab().toImage();
        const int width = header->sectionSize(OrdersProxyModel::RefColumn);
        const QColor ground = image.pixelColor(2, 2);
        // The caption's strongest ink is the muted grey, not the text colour.
        QColor ink = ground;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < width; ++x)
                if (toneContrast(image.pixelColor(x, y), ground) > toneContrast(ink, ground)) ink = image.pixelColor(x, y);
        const QColor grey = theme.colors.textSecondary;
        EXPECT_LE(std::abs(ink.red() - grey.red()) + std::abs(ink.green() - grey.green()) + std::abs(ink.blue() - grey.blue()), 40)
            << ink.name().toStdString() << " for " << grey.name().toStdString();
        page.reset();
    }
    qApp->setStyleSheet(before);
    QApplication::setPalette(palette);
    AppTheme::setCurrent(AppTheme::oceanBlueTheme());
}

// The Delivery tab follows the shop switch at the next reload; a Delivery tab
// chosen before stays chosen, under its title, until another tab is tapped.
TEST_F(SalesOrdersPageTest, TheDeliveryTabFollowsTheShopSwitch)
{
    bool ecommerce = false;
    SalesOrdersPageOptions options{.onEditQuotation = [](const Invoice&) {}, .makeDocumentDetails = &makeDocumentDetailsPage};
    options.invoices = manyOrders(2);
    options.isEcommerceEnabled = [&ecommerce] { return ecommerce; };
    page = std::make_unique<SalesOrdersPage>(*db, std::move(options));
    const auto deliveryTab = [&] { return page->findChild<QToolButton*>(QStringLiteral("tab:Delivery")); };
    const struct {
        bool on;
        bool tabShown;
    } steps[] = {{false, false}, {true, true}, {false, false}};
    for (const auto& step : steps) {
        ecommerce = step.on;
        page->setInvoices(manyOrders(2));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(deliveryTab() != nullptr, step.tabShown) << "switch " << step.on;
        if (step.on) page->selectTab(OrderType::deliveryOrder);
    }
    EXPECT_EQ(page->selectedTab(), OrderType::deliveryOrder);
    EXPECT_EQ(page->titleText(), QStringLiteral("Delivery"));
}

TEST_F(SalesOrdersPageTest, TabFormFollowsTheWidthAndThePopupLinesUpWithItsButton)
{
    page = makePage(manyOrders(3));
    // Inside a window, so that a resize reaches the page at once.
    QWidget window;
    window.resize(1000, 700);
    page->setParent(&window);
    window.show();
    const std::pair<int, const char*> widths[] = {{449, "compact"}, {450, "short"}, {699, "short"}, {700, "long"}};
    for (const auto& [width, form] : widths) {
        page->resize(width + 24, 600);  // the tab row sits inside 12-pixel margins
        EXPECT_EQ(page->tabForm(), QLatin1String(form)) << width;
    }
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        page->setLayoutDirection(direction);
        page->showFilterPopup();
        page->showFilterPopup();  // a second open leaves one popup
        OrdersFilterPopup* popup = page->filterPopup();
        ASSERT_NE(popup, nullptr);
        int open = 0;
        for (auto* shown : page->findChildren<OrdersFilterPopup*>()) open += shown->isVisible() ? 1 : 0;
        EXPECT_EQ(open, 1);
        const QRect button(page->filterButton()->mapToGlobal(QPoint(0, 0)), page->filterButton()->size());
        if (direction == Qt::LeftToRight) EXPECT_EQ(popup->geometry().right(), button.right());
        else EXPECT_EQ(popup->geometry().left(), button.left());
        EXPECT_EQ(popup->geometry().top(), button.bottom() + 1 + 4);
        page->closeFilterPopup();
    }
    page->setParent(nullptr);
}

// The returns card opens its list under itself; a second click on the card closes it (the click that
// closes a popup reaches the card too, and must not open it again); a choice closes it and filters.
// Under the program style its entries are rows on the list's surface, not filled buttons.
TEST_F(SalesOrdersPageTest, TheReturnsCardTogglesItsListAndAChoiceFilters)
{
    const test::KeptTheme kept;
    underProgramStyle();
    page = makePage(manyOrders(3));
    page->resize(1000, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ReturnsDropdownCard* card = page->returnsCard();
    const auto shown = [&] { return card->dropdown() && card->dropdown()->isVisible(); };
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    ORVO_TRY_VERIFY(shown());
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    ORVO_TRY_VERIFY(!card->dropdown());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown()) << "the closing click opened the list again";
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    ORVO_TRY_VERIFY(shown());
    auto rows = card->dropdown()->findChildren<QPushButton*>();
    ASSERT_EQ(rows.size(), 2);
    const QColor surface = card->dropdown()->palette().color(QPalette::Base);
    for (QPushButton* row : rows) {
        QFrame* list = card->dropdown();
        const QImage drawn = list->grab(QRect(row->mapTo(list, QPoint(0, 0)), row->size())).toImage();
        const QColor corner = drawn.pixelColor(drawn.width() - 3, drawn.height() / 2);
        EXPECT_LT(std::abs(corner.lightness() - surface.lightness()), 12) << row->text().toStdString();
    }
    rows[1]->click();
    ORVO_TRY_VERIFY(!shown());
    EXPECT_TRUE(card->isActive());
    EXPECT_EQ(card->selectedItemName(), QStringLiteral("Credit Notes"));
    page.reset();
}

// The returns list's rows start where the page's text starts: the marker,
// the icon and the label at the right edge of an Arabic list, not split
// across the row.
TEST_F(SalesOrdersPageTest, TheReturnsListRowsStartAtTheReadingEdge)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::lightTheme()));
    for (const bool arabic : {false, true}) {
        AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        page = makePage(manyOrders(3));
        page->resize(1000, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->selectTab(OrderType::creditNote);
        page->returnsCard()->openDropdown();
        QFrame* list = page->returnsCard()->dropdown();
        ASSERT_NE(list, nullptr);
        ORVO_TRY_VERIFY(list->isVisible());
        for (QPushButton* row : list->findChildren<QPushButton*>()) {
            const QImage drawn = list->grab(QRect(row->mapTo(list, QPoint(0, 0)), row->size())).toImage();
            const QColor ground = drawn.pixelColor(drawn.width() / 2, 1);
            int first = -1, last = -1;
            for (int x = 0; x < drawn.width(); ++x) {
                for (int y = 2; y < drawn.height() - 2; ++y) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (std::abs(c.lightness() - ground.lightness()) > 60) {
                        if (first < 0) first = x;
                        last = x;
                        break;
                    }
                }
            }
            ASSERT_GE(first, 0) << row->text().toStdString();
            const int margin = arabic ? drawn.width() - 1 - last : first;
            const int across = arabic ? first : drawn.width() - 1 - last;
            EXPECT_LT(margin, 20) << row->text().toStdString() << (arabic ? " (ar)" : " (en)");
            EXPECT_GT(across, 20) << row->text().toStdString() << (arabic ? " (ar)" : " (en)");
        }
        page->returnsCard()->closeDropdown();
        page.reset();
    }
    qApp->setStyleSheet(before);
}

// A row of the returns list: the chosen one's marker in its colour at the
// reading edge, each icon on its own tile (lit in the entry's colour when
// chosen, a quiet grey one otherwise), and the label 10 pixels after the tile.
TEST_F(SalesOrdersPageTest, TheReturnsListRowsHaveTheirMarkerTileAndGap)
{
    const test::KeptTheme kept;
    underProgramStyle();
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        page = makePage(manyOrders(3));
        page->resize(1000, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->selectTab(OrderType::creditNote);
        page->returnsCard()->openDropdown();
        QFrame* list = page->returnsCard()->dropdown();
        ASSERT_NE(list, nullptr);
        ORVO_TRY_VERIFY(list->isVisible());
        const auto rows = list->findChildren<QPushButton*>();
        ASSERT_EQ(rows.size(), 2);
        const QColor surface = list->palette().color(QPalette::Base);
        for (QPushButton* row : rows) {
            const bool chosen = row->isChecked();
            SCOPED_TRACE(row->text().toStdString());
            EXPECT_EQ(chosen, row == rows[1]) << "only Credit Notes is chosen";
            const QImage drawn = list->grab(QRect(row->mapTo(list, QPoint(0, 0)), row->size())).toImage();
            const int w = drawn.width(), mid = drawn.height() / 2;
            // x counted from the reading edge.
            const auto px = [&](int x, int y) { return drawn.pixelColor(arabic ? w - 1 - x : x, y); };
            const QColor entry = chosen ? QColor(0x00, 0x96, 0x88) : QColor(0xE5, 0x73, 0x73);
            const auto near = [](const QColor& a, const QColor& b, int by) {
                return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
                       std::abs(a.blue() - b.blue()) <= by;
            };
            if (chosen) EXPECT_TRUE(near(px(1, mid), entry, 8)) << px(1, mid).name().toStdString() << ": the marker";
            else EXPECT_TRUE(near(px(1, mid), surface, 8)) << px(1, mid).name().toStdString() << ": no marker";
            // The tile's corner area, clear of the 14 px icon in its middle.
            const QColor tile = px(12 + 4, mid - 9);
            QColor wanted = chosen ? entry : page->returnsCard()->palette().color(QPalette::Mid);
            const qreal alpha = chosen ? 0.1 : 0.5;
            wanted = QColor::fromRgbF(wanted.redF() * alpha + surface.redF() * (1 - alpha),
                                      wanted.greenF() * alpha + surface.greenF() * (1 - alpha),
                                      wanted.blueF() * alpha + surface.blueF() * (1 - alpha));
            EXPECT_TRUE(near(tile, wanted, 6)) << tile.name().toStdString() << " for " << wanted.name().toStdString();
            EXPECT_FALSE(near(tile, surface, 2)) << "the icon stands on a tile";
            // The icon's ink in the entry's colour when chosen, grey otherwise.
            int entryInk = 0;
            for (int x = 12; x < 12 + 24; ++x)
                for (int y = mid - 7; y <= mid + 7; ++y) entryInk += near(px(x, y), entry, 40) ? 1 : 0;
            if (chosen) EXPECT_GT(entryInk, 5);
            else EXPECT_EQ(entryInk, 0);
            // Nothing between the tile and the label's first ink, 10 px after the tile.
            int label = -1;
            for (int x = 12 + 24; x < w && label < 0; ++x)
                for (int y = 4; y < drawn.height() - 4; ++y)
                    if (std::abs(px(x, y).lightness() - surface.lightness()) > 60) {
                        label = x;
                        break;
                    }
            EXPECT_GE(label, 12 + 24 + 10);
            EXPECT_LE(label, 12 + 24 + 10 + 3);
        }
        page->returnsCard()->closeDropdown();
        page.reset();
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// At rest the returns card's caption and the list's labels are in the
// theme's secondary ink, readable on the dark theme's surface as on the light.
TEST_F(SalesOrdersPageTest, TheReturnsCardAndListReadInEitherTheme)
{
    const test::KeptTheme kept;
    for (const test::NamedLook& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        page = makePage(manyOrders(3));
        page->resize(1000, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        ReturnsDropdownCard* card = page->returnsCard();
        const QImage quiet = page->grab(QRect(card->mapTo(page.get(), QPoint(0, 0)), card->size())).toImage();
        EXPECT_GE(test::textContrast(quiet, quiet.rect()), 4.5) << "the card's caption";
        card->openDropdown();
        QFrame* list = card->dropdown();
        ASSERT_NE(list, nullptr);
        ORVO_TRY_VERIFY(list->isVisible());
        for (QPushButton* row : list->findChildren<QPushButton*>()) {
            const QImage drawn = list->grab(QRect(row->mapTo(list, QPoint(0, 0)), row->size())).toImage();
            // The label's part of the row, past the marker and the tile.
            const QRect words(46, 0, drawn.width() - 46, drawn.height());
            EXPECT_GE(test::textContrast(drawn, words), 4.5) << row->text().toStdString();
        }
        card->closeDropdown();
        page.reset();
    }
}

TEST_F(SalesOrdersPageTest, SavingAReceiptAsPdfWritesItOnAWorkerAndOpensIt)
{
    QTemporaryDir home;
    QFile dirs(home.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + home.filePath(QStringLiteral("Documents")).toUtf8() + "\"\n");
    dirs.close();
    test::ScopedEnv config("XDG_CONFIG_HOME", home.path().toUtf8());
    QStringList opened;
    FileOpener::setHandlerForTesting([&](FileOpener::Action action, const QString& path) {
        if (action == FileOpener::Action::open) opened << path;
        return true;
    });
    Invoice sale = plain(5, QStringLiteral("posOrder"));
    InvoiceLine line;
    line.product.id = QStringLiteral("p1");
    line.product.name = QStringLiteral("Tea");
    line.quantity = 2;
    line.price = 2.5;
    sale.lines = {line};
    page = makePage({sale});
    page->show();
    page->printEntry(sale, PrintAction::saveReceiptPdf);
    EXPECT_TRUE(opened.isEmpty()) << "written on a worker, not before printEntry returns";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 30000));
    FileOpener::setHandlerForTesting({});
    EXPECT_TRUE(QFileInfo(opened.first()).fileName().startsWith(QStringLiteral("receipt_order_5_")));
    EXPECT_TRUE(opened.first().startsWith(home.filePath(QStringLiteral("Documents"))));
    EXPECT_TRUE(QFile::exists(opened.first()));
}

// The A4 document and the delivery label say where they went, offer the
// folder, and open the file, as the receipt does.
TEST_F(SalesOrdersPageTest, SavedA4AndLabelPdfsSayWhereTheyAreAndOpen)
{
    QTemporaryDir home;
    QFile dirs(home.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + home.filePath(QStringLiteral("Documents")).toUtf8() + "\"\n");
    dirs.close();
    test::ScopedEnv config("XDG_CONFIG_HOME", home.path().toUtf8());
    std::vector<std::pair<FileOpener::Action, QString>> requests;
    FileOpener::setHandlerForTesting([&](FileOpener::Action action, const QString& path) {
        requests.emplace_back(action, path);
        return true;
    });
    Invoice order = plain(8, QStringLiteral("deliveryOrder"));
    order.deliveryOrder = DeliveryOrder{};
    InvoiceLine line;
    line.product.id = soap;
    line.product.name = QStringLiteral("Soap");
    line.quantity = 1;
    line.price = 3;
    order.lines = {line};
    page = makePage({order});
    page->show();
    const struct {
        PrintAction action;
        const char* said;
    } cases[] = {{PrintAction::saveA4Pdf, "Sales Order saved as PDF: "},
                 {PrintAction::saveDeliveryLabelPdf, "Delivery label saved to: "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        requests.clear();
        page->printEntry(order, c.action);
        QDialog* asked = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QDialog* d : page->findChildren<QDialog*>()) if (d->isVisible()) asked = d;
            return asked != nullptr;
        }, 5000));
        asked->accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !requests.empty(); }, 60000));
        ASSERT_EQ(requests.front().first, FileOpener::Action::open);
        const QString path = requests.front().second;
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_TRUE(path.startsWith(home.filePath(QStringLiteral("Documents")))) << path.toStdString();
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->message(), QString::fromUtf8(c.said) + path);
        QPushButton* openFolder = nullptr;
        for (QPushButton* b : card->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Open Folder")) openFolder = b;
        ASSERT_NE(openFolder, nullptr);
        openFolder->click();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1], std::make_pair(FileOpener::Action::showInFolder, path));
        card->close();
    }
    FileOpener::setHandlerForTesting({});
}

// A documents folder that cannot take the file: the save says so in red,
// with its own words, and opens nothing.
TEST_F(SalesOrdersPageTest, SavedA4AndLabelPdfsThatCannotBeWrittenSaySo)
{
    QTemporaryDir home;
    QFile blocker(home.filePath(QStringLiteral("Documents")));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile dirs(home.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + blocker.fileName().toUtf8() + "\"\n");
    dirs.close();
    test::ScopedEnv config("XDG_CONFIG_HOME", home.path().toUtf8());
    int opened = 0;
    FileOpener::setHandlerForTesting([&](FileOpener::Action, const QString&) {
        ++opened;
        return true;
    });
    Invoice order = plain(9, QStringLiteral("deliveryOrder"));
    order.deliveryOrder = DeliveryOrder{};
    InvoiceLine line;
    line.product.id = soap;
    line.product.name = QStringLiteral("Soap");
    line.quantity = 1;
    line.price = 3;
    order.lines = {line};
    page = makePage({order});
    page->show();
    const struct {
        PrintAction action;
        const char* said;
        int shownMs;
    } cases[] = {{PrintAction::saveA4Pdf, "Error saving PDF: ", 5000},
                 {PrintAction::saveDeliveryLabelPdf, "Error saving delivery label: ", 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const std::size_t before = page->messages().size();
        page->printEntry(order, c.action);
        QDialog* asked = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QDialog* d : page->findChildren<QDialog*>()) if (d->isVisible()) asked = d;
            return asked != nullptr;
        }, 5000));
        asked->accept();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->messages().size() > before; }, 60000));
        EXPECT_TRUE(lastMessage().startsWith(QString::fromUtf8(c.said))) << lastMessage().toStdString();
        EXPECT_GT(lastMessage().size(), int(std::strlen(c.said))) << "the reason follows";
        EXPECT_EQ(page->messages().back().color, QColor::fromRgba(0xFFD32F2F));
        ASSERT_NE(EnhancedSnackBar::current(), nullptr);
        EXPECT_EQ(EnhancedSnackBar::current()->durationMs(), c.shownMs);
    }
    EXPECT_EQ(opened, 0);
    FileOpener::setHandlerForTesting({});
}

}  // namespace
}  // namespace orvo
