// The statement page over a real business file: what each filter lists and
// adds up, the summary card, the chips, the empty list, the card taps and a
// failed reload.
#include "tests/features/statements/statement_page_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/readability.h"

#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/widgets/document_list/orders_list_view.h"
#include "app/features/statements/pages/date_range_selector_dialog.h"
#include "app/theme/app_theme.h"

#include <algorithm>
#include <map>

#include <QLabel>
#include <QRegularExpression>
#include <QPromise>
#include <QStackedWidget>
#include <QToolButton>

namespace orvo {
namespace {

// Checks the statement page from the outside: a test stores documents with addDoc, opens the page
// over that file, then reads its labels, list and chips back by object name. Totals are compared
// as the formatted text a person reads, so rounding, currency lines and signs are tested along
// with the sums. Documents have to be stored before the page loads; one added later needs
// loadInvoices() and a wait until isLoading() is false. Two tests build the page themselves
// instead of calling open(), one to see it before loading ends and one to swap its loader.
class ContactStatementPageTest : public test::StatementPageFixture {
protected:
    [[nodiscard]] QString label(const char* name) const
    {
        const auto* l = page->findChild<QLabel*>(QString::fromLatin1(name));
        // A label that does not exist reads as "<missing>", so the comparison fails with a clear
        // text instead of crashing on null.
        return l ? l->text() : QStringLiteral("<missing>");
    }
    [[nodiscard]] bool shown(const char* name) const
    {
        const auto* w = page->findChild<QWidget*>(QString::fromLatin1(name));
        // Asks whether the widget would show whenever the page does, so the answer depends on what
        // the page hid and not on the window's own state.
        return w && w->isVisibleTo(page.get());
    }
    [[nodiscard]] std::vector<qint64> ids() const
    {
        std::vector<qint64> out;
        // Keeps the page's order, so comparing with a list of ids checks sorting as well as
        // filtering. Dereferencing the id relies on the documents coming from the file, where they
        // have one.
        for (const auto& i : page->filteredInvoices()) out.push_back(*i.id);
        return out;
    }
    [[nodiscard]] QString balanceColour() const
    {
        return page->findChild<QLabel*>(QStringLiteral("summaryBalance"))->styleSheet();
    }
    // The balance is drawn in a shade of `tone` (deepened until it reads on its card).
    [[nodiscard]] bool balanceInShadeOf(const QColor& tone) const
    {
        // The colour is read out of the label's style sheet, red, green and blue alone. A style
        // sheet written in another form, such as a hex colour, does not match and counts as the
        // wrong shade.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("rgba\\((\\d+),(\\d+),(\\d+),")).match(balanceColour());
        if (!m.hasMatch()) return false;
        const QColor shown(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const int apart = std::abs(shown.hsvHue() - tone.hsvHue());
        // Hue is a circle of 360 degrees, so the shorter way round counts: hues 356 and 2 are 354
        // apart one way and 6 the other, which passes. Comparing hue alone lets the shade be
        // darker than the tone.
        return std::min(apart, 360 - apart) <= 8;
    }
    static QString colourOf(const QColor& c)
    {
        return QStringLiteral("rgba(%1,%2,%3,255)").arg(c.red()).arg(c.green()).arg(c.blue());
    }
};

TEST_F(ContactStatementPageTest, OpensLoadingOnUnpaidWithNoRangeAndZeroTotals)
{
    addDoc({.total = 100, .paid = 40});
    // Built here and not through open(), so that the checks below run before the event loop has
    // had a chance to deliver the loaded documents.
    page = std::make_unique<ContactStatementPage>(contact, [](const Invoice&, const std::vector<Invoice>&, int) {},
                                                  ContactStatementPage::BackCallback{},
                                                  ContactStatementSources::forContact(*contact.id, path));
    EXPECT_TRUE(page->isLoading());
    EXPECT_TRUE(page->showUnpaidOnly());
    // Fails if either end of the range is set.
    EXPECT_FALSE(page->startDate() || page->endDate());
    EXPECT_TRUE(page->totals().currencies.empty());
    // There is no currency in the totals yet, and the card still shows a dollar zero in place of
    // an empty label.
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$0.00"));
    EXPECT_EQ(page->findChild<QStackedWidget*>()->currentWidget()->objectName(), QStringLiteral("statementLoading"));
    // Without a back callback the button does nothing.
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("statementBack"))->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 10000));
    EXPECT_EQ(ids().size(), 1u);
}

TEST_F(ContactStatementPageTest, UnpaidAndAllListAndCountAsTheyShould)
{
    Invoice unused;
    // The three documents are dated a day apart, 1 to 3 March, so that the newest-first order
    // expected below is unambiguous.
    const qint64 paid = addDoc({.total = 50, .paid = 50, .date = QDateTime(QDate(2026, 3, 1), QTime(9, 0)),
                                .status = QStringLiteral("paid")});
    const qint64 open = addDoc({.total = 100, .paid = 40, .date = QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                                .status = QStringLiteral("partiallyPaid")});
    const qint64 cancelled = addDoc({.type = QStringLiteral("salesOrder_CANCELLED"), .total = 70,
                                     .date = QDateTime(QDate(2026, 3, 3), QTime(9, 0))});
    ContactStatementPage& p = this->open();
    // The cancelled order has nothing paid on it, yet it does not count as unpaid.
    EXPECT_EQ(ids(), (std::vector<qint64>{open}));
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$100.00"));
    EXPECT_EQ(label("summaryPaid"), QStringLiteral("$40.00"));
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$60.00"));
    // Here the contact owes the business, which is drawn in the success tone; a debt to the vendor
    // takes the error tone.
    EXPECT_TRUE(balanceInShadeOf(AppTheme::current().colors.success)) << balanceColour().toStdString();
    EXPECT_FALSE(shown("owesNote"));
    EXPECT_EQ(label("statementCount"), QStringLiteral("1"));

    p.findChild<QToolButton*>(QStringLiteral("allChip"))->click();
    EXPECT_FALSE(p.showUnpaidOnly());
    EXPECT_EQ(ids(), (std::vector<qint64>{cancelled, open, paid}));
    // The cancelled 70 is listed but not added up: 100 + 50 = 150 in total, 40 + 50 = 90 paid, and
    // 60 still open as before.
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$150.00"));
    EXPECT_EQ(label("summaryPaid"), QStringLiteral("$90.00"));
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$60.00"));
    EXPECT_EQ(label("statementCount"), QStringLiteral("3"));
    EXPECT_EQ(p.listModel()->rowCount(), 3);

    // A tap hands over the document, the shown list and its place in it.
    const QRect second = p.listView()->visualRect(p.listModel()->index(1, 0));
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // view itself.
    QTest::mouseClick(p.listView()->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(tapped.has_value());
    EXPECT_EQ(tapped->id, open);
    // The index counts within the list as filtered at the time of the tap: cancelled, open, paid
    // puts the open sale at 1.
    EXPECT_EQ(tappedIndex, 1);
    EXPECT_EQ(tappedList.size(), 3u);

    p.findChild<QToolButton*>(QStringLiteral("unpaidChip"))->click();
    EXPECT_EQ(ids(), (std::vector<qint64>{open}));
}

TEST_F(ContactStatementPageTest, AnOpenPurchaseShowsWhatIsOwedToTheVendor)
{
    addDoc({.type = QStringLiteral("purchaseOrder"), .total = 300, .paid = 100, .status = QStringLiteral("partiallyPaid")});
    open();
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$300.00"));
    EXPECT_EQ(label("summaryPaid"), QStringLiteral("$100.00"));
    // With purchases alone the 300 - 100 = 200 carries no minus; the colour and the note tell that
    // the business is the one who owes.
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$200.00"));
    EXPECT_EQ(page->listModel()->rowCount(), 1);
    EXPECT_TRUE(balanceInShadeOf(AppTheme::current().scheme.error)) << balanceColour().toStdString();
    EXPECT_TRUE(shown("owesNote"));
}

TEST_F(ContactStatementPageTest, SettledWithinACentAndQuotationsAreNotCounted)
{
    // Half a cent is missing: 100 - 99.995 = 0.005. The status still says partly paid, so leaving
    // it out of the unpaid list has to come from the amounts.
    const qint64 nearly = addDoc({.total = 100, .paid = 99.995, .status = QStringLiteral("partiallyPaid")});
    addDoc({.type = QStringLiteral("quotation"), .total = 80});
    addDoc({.type = QStringLiteral("quotation_CONFIRMED"), .total = 90});
    ContactStatementPage& p = open();
    EXPECT_TRUE(ids().empty());
    p.setShowUnpaidOnly(false);
    EXPECT_EQ(ids().size(), 3u);
    // The quotations of 80 and 90 are listed under all documents but add nothing, as a quotation
    // is not yet a debt, confirmed or not.
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$100.00"));
    EXPECT_EQ(label("summaryPaid"), QStringLiteral("$100.00"));
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$0.00"));
    const auto* delegate = qobject_cast<OrderCardDelegate*>(p.listView()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (const Invoice& invoice : p.filteredInvoices()) {
        // The card is told to show exactly zero, not the leftover 0.005.
        if (invoice.id == nearly) { EXPECT_EQ(delegate->stateOf(invoice).amountOverride, 0.0); }
    }
}

// A paid sale returned unit by unit, each return rounded on its own: the
// parts come to 15.02, the last one giving back the 4.98 left. The statement
// reads that as the contact's balance does: nothing is owed either way.
TEST_F(ContactStatementPageTest, ReturnsTakenUnitByUnitCreditNoMoreThanTheSale)
{
    const qint64 sale = addDoc({.type = QStringLiteral("posOrder"), .total = 15, .paid = 15,
                                .status = QStringLiteral("paid")});
    // Pairs of a return's total and the amount given back. The totals make 5.01 + 5.01 + 5.00 =
    // 15.02, the money 5.01 + 5.01 + 4.98 = 15.00, so the last return looks 0.02 short although
    // the sale is fully refunded.
    for (const auto& [total, back] : {std::pair{5.01, 5.01}, std::pair{5.01, 5.01}, std::pair{5.00, 4.98}}) {
        addDoc({.type = QStringLiteral("salesReturn"), .total = total, .paid = back, .status = QStringLiteral("paid"),
                .original = sale});
    }
    ContactStatementPage& p = open();
    EXPECT_TRUE(ids().empty()) << "a return was listed as still to settle";
    p.setShowUnpaidOnly(false);
    EXPECT_EQ(ids().size(), 4u);
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$0.00"));
    // The contact's balance is worked out apart from the page, so this ties the two figures
    // together; the tolerance absorbs floating-point noise from the cents.
    EXPECT_NEAR(ds().contacts().getContactBalance(*contact.id), 0, 1e-9);
}

// A confirmed quotation's badge names its sales order by the number the
// order is listed under, not by the file's row id.
TEST_F(ContactStatementPageTest, AConfirmedQuotationNamesItsOrderByItsNumber)
{
    const qint64 order = addDoc({.total = 66, .paid = 66, .status = QStringLiteral("paid"),
                                 .number = QStringLiteral("2C9A-O001")});
    const qint64 quotation = addDoc({.type = QStringLiteral("quotation_CONFIRMED"), .total = 66,
                                     .number = QStringLiteral("2C9A-Q001"), .confirmedSalesOrder = order});
    ContactStatementPage& p = open();
    p.setShowUnpaidOnly(false);
    const auto* delegate = qobject_cast<OrderCardDelegate*>(p.listView()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Begin and end come from two separate calls, which works because filteredInvoices() hands out
    // the same list both times; returning a fresh copy would break the search.
    const auto found = std::find_if(p.filteredInvoices().begin(), p.filteredInvoices().end(),
                                    [&](const Invoice& i) { return i.id == quotation; });
    ASSERT_NE(found, p.filteredInvoices().end());
    EXPECT_EQ(delegate->stateOf(*found).linkedNumber, QStringLiteral("2C9A-O001"));
}

// On the statement's narrow cards the word "CONFIRMED" with its order's chip
// does not fit: the chip gives way and the word stays (it was dropped whole).
TEST_F(ContactStatementPageTest, ANarrowCardKeepsAConfirmedQuotationsWord)
{
    // The order gets a fixed date while the quotation keeps the default one, which puts the
    // quotation in the first row. The check on front() below stops the test if that order ever
    // changes.
    const qint64 order = addDoc({.total = 66, .paid = 66, .date = QDateTime(QDate(2026, 3, 9), QTime(12, 0)),
                                 .status = QStringLiteral("paid"), .number = QStringLiteral("2C9A-O001")});
    const qint64 quotation = addDoc({.type = QStringLiteral("quotation_CONFIRMED"), .total = 66,
                                     .number = QStringLiteral("2C9A-Q001"), .confirmedSalesOrder = order});
    ContactStatementPage& p = open(400);
    p.setShowUnpaidOnly(false);
    ASSERT_FALSE(p.filteredInvoices().empty());
    ASSERT_EQ(p.filteredInvoices().front().id, quotation);  // the newest, first row
    QAbstractItemView* list = p.listView();
    const QRect card = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(card.isValid());
    // Grabs the quotation's card alone, so that green on the order's card cannot be counted for
    // it.
    const QImage shot = list->viewport()->grab(card).toImage();
    const QColor green = QColor::fromRgba(order_colors::successGreen);
    int greenPixels = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            // In green's hue: the word takes the shade of it that reads on its badge.
            const QColor c = shot.pixelColor(x, y);
            const int apart = std::abs(c.hsvHue() - green.hsvHue());
            // Greys and near-black pixels have no meaningful hue, so weak saturation or brightness
            // rules them out first. The hue may then be 12 degrees off either way round the
            // circle.
            if (c.hsvSaturation() > 120 && c.value() > 60 && std::min(apart, 360 - apart) <= 12) ++greenPixels;
        }
    }
    // Asking for more than 20 pixels keeps a few stray ones at the edges of other drawing from
    // passing as a word.
    EXPECT_GT(greenPixels, 20) << "no \"CONFIRMED\" badge drawn on the quotation's card";
}

TEST_F(ContactStatementPageTest, DateRangeKeepsTheWholeEndDay)
{
    // The three dates sit right at the limits of March: its last second belongs to the range,
    // while the midnight that follows and the last second of February do not.
    const qint64 lastSecond = addDoc({.total = 10, .date = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59))});
    addDoc({.total = 10, .date = QDateTime(QDate(2026, 4, 1), QTime(0, 0))});
    addDoc({.total = 10, .date = QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59))});
    ContactStatementPage& p = open();
    p.setDateRange(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(ids(), (std::vector<qint64>{lastSecond}));
    // The chip with the dates takes the place of the one that offers a range; closing it swaps
    // them back.
    EXPECT_TRUE(shown("rangeChip"));
    EXPECT_FALSE(shown("dateRangeChip"));
    const auto* rangeText = p.findChild<QToolButton*>(QStringLiteral("rangeChipText"));
    EXPECT_EQ(rangeText->text(), QStringLiteral("Mar 1, 2026 - Mar 31, 2026"));
    QApplication::processEvents();
    // The dates fit whole on a wide bar.
    EXPECT_GE(rangeText->width(), rangeText->sizeHint().width());
    p.findChild<QToolButton*>(QStringLiteral("rangeChipClose"))->click();
    EXPECT_FALSE(p.startDate().has_value());
    // Clearing the range brings back the documents on both sides of March.
    EXPECT_EQ(ids().size(), 3u);
    EXPECT_TRUE(shown("dateRangeChip"));
}

TEST_F(ContactStatementPageTest, NothingLeftHidesThePrintMenu)
{
    addDoc({.total = 50, .paid = 50, .status = QStringLiteral("paid")});
    ContactStatementPage& p = open();
    // The file does hold a document, but the unpaid filter hides it. The print menu follows what
    // is listed, so it returns as soon as the filter is lifted.
    EXPECT_FALSE(shown("statementPrintMenu"));
    EXPECT_TRUE(shown("statementEmpty"));
    p.setShowUnpaidOnly(false);
    EXPECT_TRUE(shown("statementPrintMenu"));
    EXPECT_TRUE(shown("statementList"));
}

// The print menu's button shows its whole printer: its 22 px icon was drawn
// in the default 16 px box, which cut the printer's right side.
TEST_F(ContactStatementPageTest, ThePrintMenuShowsItsWholePrinter)
{
    addDoc({.total = 50, .paid = 0, .status = QStringLiteral("unpaid")});
    ContactStatementPage& p = open();
    auto* print = p.findChild<QToolButton*>(QStringLiteral("statementPrintMenu"));
    ASSERT_TRUE(print && print->isVisible());
    const QRect ink = test::inkBounds(&p, print);
    // An icon squeezed into a 16 px box can draw at most 16 px wide, so 17 tells the two cases
    // apart and still leaves room for blank margins inside the 22 px icon.
    EXPECT_GE(ink.width(), 17) << "printer drawn " << ink.width() << " px wide";
    // Pixel columns count from 0, so width() - 1 is the last one, and it has to stay free of ink.
    EXPECT_LT(ink.right(), print->width() - 1) << "the printer reaches the button's edge";
}

// A vendor's credit note on a purchase lowers what is owed to the vendor, as
// a purchase return does, also when its purchase is paid and so not listed
// under UNPAID; on the printed row its open part is owed by the vendor. Before,
// it counted against the vendor like a customer's credit note and raised the debt.
TEST_F(ContactStatementPageTest, AVendorsCreditNoteLowersWhatIsOwedToTheVendor)
{
    // Stores a credit note and then links it to its purchase directly in the database. The link is
    // what marks it as a vendor's note, so it has to be written before the page loads.
    const auto noteOn = [this](qint64 original, double total) {
        const qint64 id = addDoc({.type = QStringLiteral("creditNote"), .total = total});
        db->connection().execute("UPDATE invoices SET original_invoice_id = ? WHERE id = ?", {original, id});
        return id;
    };
    const qint64 owed = addDoc({.type = QStringLiteral("purchaseOrder"), .total = 400});
    const qint64 paid = addDoc({.type = QStringLiteral("purchaseOrder"), .total = 100, .paid = 100,
                                .status = QStringLiteral("paid")});
    const qint64 onOpen = noteOn(owed, 40);
    noteOn(paid, 10);
    ContactStatementPage& p = open();
    // The open purchase and both notes are listed; the paid purchase is not, although one note
    // belongs to it.
    EXPECT_EQ(ids().size(), 3u);
    // Both notes are taken off the open purchase: 400 - 40 - 10 = 350.
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$350.00"));
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$350.00"));
    EXPECT_TRUE(shown("owesNote"));
    // Looks through all loaded documents and not the filtered ones, because the paid purchase
    // behind the second note is missing from the unpaid list and the note could not be matched to
    // it there.
    const auto notes = StatementFigures::purchaseCreditNotes(p.invoices());
    EXPECT_EQ(notes.size(), 2);
    for (const Invoice& invoice : p.filteredInvoices()) {
        if (invoice.id != onOpen) continue;
        // The printed row cannot tell a vendor's note by its type alone, so the caller passes that
        // in. Nothing of this note is used up, so its open part is the full 40.
        EXPECT_EQ(StatementDocument::rowCells(invoice, notes.contains(*invoice.id))[5].text, QStringLiteral("$40.00"));
    }
}

// A contact who owes dollars and is owed pounds: the pounds owed the other
// way carry a minus on the page and the printed summary; before, both read
// as due from the contact.
TEST_F(ContactStatementPageTest, ACurrencyOwedTheOtherWayIsShownAsSuch)
{
    addDoc({.total = 100});
    addDoc({.type = QStringLiteral("purchaseOrder"), .total = 4'475'000, .currency = QStringLiteral("LBP"),
            .rate = 89'500});  // $50
    ContactStatementPage& p = open();
    // Currencies are not netted against each other: the pounds are worth 4,475,000 / 89,500 = $50,
    // yet the dollar line stays at 100 and the pounds get a line of their own.
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$100.00\n-4,475,000 LBP"));
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$100.00\n4,475,000 LBP"));
    // The note stays hidden although pounds are owed to the contact; in this mix the minus carries
    // that.
    EXPECT_FALSE(shown("owesNote"));
    // The card takes its two-line height (a layout pass) before the grab.
    auto* balance = p.findChild<QLabel*>(QStringLiteral("summaryBalance"));
    EXPECT_TRUE(QTest::qWaitFor([balance] { return balance->height() >= balance->sizeHint().height(); }, 5000));
    test::grabToPng(&p, QStringLiteral("statement_currency_owed_the_other_way"));
    const auto items = StatementDocument::summaryItems(p.totals());
    EXPECT_EQ(items[2].label, QStringLiteral("Balance Due"));
    // The third item is the balance, and the printed summary has to agree with the card line by
    // line.
    EXPECT_EQ(items[2].amounts, (QStringList{QStringLiteral("$100.00"), QStringLiteral("-4,475,000 LBP")}));
}

// Dollars owed the other way carry their minus before the sign, as every
// other amount of the program does ("-$50.00", never "$-50.00").
TEST_F(ContactStatementPageTest, DollarsOwedTheOtherWayReadMinusFirst)
{
    addDoc({.total = 10'000'000, .currency = QStringLiteral("LBP"), .rate = 100'000});  // $100
    addDoc({.type = QStringLiteral("purchaseOrder"), .total = 50});
    ContactStatementPage& p = open();
    const QString balance = label("summaryBalance");
    // Splitting into lines looks for the dollar amount by itself, wherever it stands among the
    // currencies.
    EXPECT_TRUE(balance.split(QLatin1Char('\n')).contains(QStringLiteral("-$50.00"))) << balance.toStdString();
    const auto items = StatementDocument::summaryItems(p.totals());
    EXPECT_TRUE(items[2].amounts.contains(QStringLiteral("-$50.00"))) << items[2].amounts.join(QLatin1Char('|')).toStdString();
}

TEST_F(ContactStatementPageTest, ReturnsCurrenciesAndDeletedDocuments)
{
    addDoc({.total = 100, .paid = 40, .status = QStringLiteral("partiallyPaid")});
    // The unpaid return works against the sale: 100 - 40 leaves 60, less 20 gives the 40 expected
    // below.
    addDoc({.type = QStringLiteral("salesReturn"), .total = 20});
    // A deleted document must reach neither the list nor the sums; its 999 would stand out at
    // once.
    addDoc({.total = 999, .deleted = true});
    ContactStatementPage& p = open();
    EXPECT_EQ(ids().size(), 2u);
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$40.00"));

    addDoc({.total = 2'000'000, .paid = 500'000, .status = QStringLiteral("partiallyPaid"),
            .currency = QStringLiteral("LBP"), .rate = 100'000});
    // The page is already open, so the new document is picked up by reading the file again.
    p.loadInvoices();
    EXPECT_TRUE(QTest::qWaitFor([&p] { return !p.isLoading(); }, 10000));
    // The dollar total is the sale less the return, 100 - 20 = 80; the pounds follow unconverted,
    // with 2,000,000 - 500,000 = 1,500,000 open.
    EXPECT_EQ(label("summaryTotal"), QStringLiteral("$80.00\n2,000,000 LBP"));
    EXPECT_EQ(label("summaryBalance"), QStringLiteral("$40.00\n1,500,000 LBP"));
}

TEST_F(ContactStatementPageTest, AFailedReloadKeepsTheDocuments)
{
    addDoc({.total = 100, .paid = 40});
    int calls = 0;
    ContactStatementSources sources = ContactStatementSources::forContact(*contact.id, path);
    // The real loader is copied before its place is taken, so the replacement can call it without
    // calling itself.
    const auto real = sources.loadInvoices;
    sources.loadInvoices = [&calls, real]() -> QFuture<std::vector<Invoice>> {
        // The first load goes through to the file and gives the page something to lose; later ones
        // return a future that already holds an exception.
        if (++calls == 1) return real();
        return QtFuture::makeExceptionalFuture<std::vector<Invoice>>(
            std::make_exception_ptr(std::runtime_error("the file is locked")));
    };
    page = std::make_unique<ContactStatementPage>(contact, [](const Invoice&, const std::vector<Invoice>&, int) {},
                                                  [] {}, sources);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 10000));
    ASSERT_EQ(ids().size(), 1u);
    page->loadInvoices();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isLoading(); }, 10000));
    // The failed load ends the loading state but leaves the earlier list in place instead of
    // emptying it.
    EXPECT_EQ(ids().size(), 1u);
    // Proves that the second load did reach the failing source, without which the kept list would
    // mean nothing.
    EXPECT_EQ(calls, 2);
}

TEST_F(ContactStatementPageTest, NarrowBarShowsIconOnlyChipsAndKeepsTheRange)
{
    addDoc({.total = 100, .paid = 40});
    ContactStatementPage& p = open(340);
    p.setDateRange(QDate(2026, 3, 1), QDate(2026, 3, 31));
    QApplication::processEvents();
    EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("allChip"))->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The button keeps the full text of the range at this width, unlike the filter chips, which
    // drop to their icons.
    EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("rangeChipText"))->text(),
              QStringLiteral("Mar 1, 2026 - Mar 31, 2026"));
    p.resize(600, 640);
    QApplication::processEvents();
    // The style follows the width in both directions, so widening the page brings the words back.
    EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("allChip"))->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    p.findChild<QToolButton*>(QStringLiteral("statementBack"))->click();
    EXPECT_EQ(backs, 1);
}

}  // namespace
}  // namespace orvo
