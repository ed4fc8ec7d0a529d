// The till page's cash sessions and restaurant tables on a real business
// file: the cover while a session is required (and as the rule changes while
// the till is shown), opening, cash in and out,
// closing with its figures and printed summary; tables chosen for cart tabs,
// the change confirmation, and a table kept occupied while another tab holds it.
#include "app/services/printing/pdf_print_dialog.h"
#include "app/data/queries/settings_queries.h"
#include "app/data/tables/restaurant_tables.h"
#include "app/data/tables/settings_tables.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/invoice_editing.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/widgets/cash_session_dialogs.h"
#include "app/features/pos/widgets/cash_session_overlay.h"
#include "app/features/pos/widgets/pos_sessions_view.h"
#include "app/features/pos/services/pos_session_summary_pdf.h"
#include "app/features/documents/services/return_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/features/pos/widgets/table_dialogs.h"
#include "app/features/pos/widgets/table_selector.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/language_change.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using orvo::CashSessionController;
using orvo::CashSessionOverlay;
using orvo::PdfPrintDialog;

// Drives the real till page, its dialogs and the cash-session history over the fixture's business
// file, then checks both what the widgets show and what the rows hold. Tests put the rule,
// documents, tables or orders into the file, act through the page's controllers or by clicks, and
// read the outcome back from the same file. The table tests build on this fixture, so they too
// start with one product on file. Most tests store the session rule before the page is built,
// because the page decides from it whether the cover stands. Two plain tests at the end and in the
// middle need no file and check a card's text and the cover's painting alone.
class TillSessionsTest : public orvo::test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the product row is written through what it sets up.
        // That one product is what the tests later take as the catalogue's first.
        DataServiceFixture::SetUp();
        orvo::test::applyTheme();
        addProductRow(QStringLiteral("Tea"), 2.5);
    }
    // Upserts the settings row with key 1, so it works whether or not the row exists yet. It
    // writes through the fixture's own connection, which is why a till already on screen notices
    // the change without a separate announcement.
    void requireSessions(bool on)
    {
        orvo::db::SettingsCompanion row;
        row.id = 1;
        row.requirePosSessionBeforeSelling = on;
        orvo::SettingsQueries(*db).upsertSettings(row);
    }
    // Puts a document of the session straight into the invoices table, past the till's checkout.
    // Tax is a fixed 0, so one amount serves as both subtotal and total, and neither a payment
    // method nor a paid amount is given. The type is stored as the order type, and anything other
    // than "posOrder" is stored unpaid.
    void addDocument(const QString& session, const char* type, double total)
    {
        // Get-or-create lets the helper run several times in one test: the first call may make the
        // customer, the later ones find it.
        const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
        // A sale of those days was stored paid; a return unpaid, its refund not kept.
        const bool sale = QLatin1String(type) == QLatin1String("posOrder");
        db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, "
                                 "pos_session_id, payment_status) VALUES (?, ?, ?, 0, ?, ?, ?, ?)",
                                 {orvo::sql::DateTime::currentDateTime(), walkIn, total, total, type, session,
                                  sale ? QStringLiteral("paid") : QStringLiteral("unpaid")});
    }
    // The wait is an EXPECT because an ASSERT cannot be used in a function that returns a value. A
    // page that is not loaded after 30 seconds is therefore reported as a failure but still handed
    // to the caller, who owns it.
    std::unique_ptr<orvo::TillPage> shownPage()
    {
        auto page = std::make_unique<orvo::TillPage>(*db);
        page->resize(1100, 720);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 30000));
        return page;
    }
    // Looks the sidebar up by type and object name, so renaming the object breaks the tests that
    // read its inputs or its session button. findChild gives null when nothing matches.
    static orvo::CartSidebar* sidebarOf(orvo::TillPage& page)
    {
        return page.findChild<orvo::CartSidebar*>(QStringLiteral("cartSidebar"));
    }
};

// While the cover shows, Tab and Shift+Tab from its button never land on the
// till beneath it (the button is the one stop left there); once a session
// opens, Tab reaches the till again.
TEST_F(TillSessionsTest, TabPassesTheCoveredTillBy)
{
    // The rule has to be on file before the page is built, since the test starts from a till that
    // is covered as soon as it has loaded.
    requireSessions(true);
    auto page = shownPage();
    CashSessionController& cash = page->cashSessions();
    ASSERT_TRUE(cash.overlay()->isVisible());
    // Qt reports a focus widget only while one of the application's windows is active. Without the
    // activation and the wait, the key presses below would have no widget to go to.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QPushButton* start = cash.overlay()->startButton();
    start->setFocus(Qt::TabFocusReason);
    // True for a widget that belongs to the till's content but not to the cover. The second test
    // is needed because the cover lies within the content, so its own button would otherwise count
    // as covered. No focus at all counts as not covered.
    const auto covered = [&](const QWidget* w) {
        return w && page->content()->isAncestorOf(w) && !cash.overlay()->isAncestorOf(w);
    };
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // Each press goes to whichever widget has the focus at that moment, so the twelve presses
        // form one walk through the tab order. The backward walk goes on from where the forward
        // one ended.
        for (int press = 0; press < 12; ++press) {
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_FALSE(covered(QApplication::focusWidget()))
                << "Tab reached " << QApplication::focusWidget()->objectName().toStdString() << " under the cover";
        }
    }
    // Hiding the cover stands for a session being opened; no session is stored here. The test is
    // only about the keys finding the till again once the cover is gone.
    cash.overlay()->hide();
    bool reached = false;
    // Stops at the first widget of the till that takes the focus, or gives up after 40 presses.
    // Hiding the cover can leave no widget focused, and then the page itself receives the key so
    // that the walk can start.
    for (int press = 0; press < 40 && !reached; ++press) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.get(), Qt::Key_Tab);
        reached = covered(QApplication::focusWidget());
    }
    EXPECT_TRUE(reached) << "the till is out of the keys' reach with no cover";
}

// One session from cover to close, in which each step feeds the figures of the next: the opening
// 12.50, the two stored movements and the four documents add up to the expected balance checked at
// the end. Changing an amount early on changes the closing expectations too.
TEST_F(TillSessionsTest, ACoveredTillOpensCountsAndClosesItsCashSession)
{
    requireSessions(true);
    auto page = shownPage();
    CashSessionController& cash = page->cashSessions();
    ASSERT_TRUE(cash.isLoaded());
    EXPECT_TRUE(cash.overlay()->isVisible());
    // The content's rect starts at 0,0 and has the content's size, so equality means the cover
    // leaves no strip of the till open to the mouse.
    EXPECT_EQ(cash.overlay()->geometry(), page->content()->rect());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cash.overlay()->isSettled(); }, 30000));
    orvo::test::grabToPng(page.get(), QStringLiteral("till_session_cover"));
    // The language chosen while the cover shows re-labels it.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    orvo::LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    orvo::announceLanguageChange();
    EXPECT_EQ(cash.overlay()->startButton()->text(), QString::fromUtf8("بدء الجلسة"));
    // English has to be restored before going on, because every later check compares English
    // labels and the active locale is shared by the whole process. The announcement then makes the
    // cover take its labels again.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    orvo::LocaleService::instance().setLocale(QStringLiteral("en"), false);
    orvo::announceLanguageChange();
    EXPECT_EQ(cash.overlay()->startButton()->text(), QStringLiteral("Start Session"));

    // Cancelling the start dialog stores nothing.
    QTest::mouseClick(cash.overlay()->startButton(), Qt::LeftButton);
    // The click returns while the dialog is still up, so the dialog does not block in a loop of
    // its own. It is found as a child of the page and can be driven directly.
    auto* start = page->findChild<orvo::CashSessionStartDialog*>();
    ASSERT_TRUE(start);
    EXPECT_EQ(start->balanceField()->text(), QStringLiteral("0"));
    start->reject();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pos_sessions"), 0);

    // The controller returns the dialog it has just opened. Searching the page's children again
    // could find the rejected one, if that is still waiting to be deleted.
    start = cash.showOpenSessionDialog();
    start->balanceField()->setText(QStringLiteral("twelve"));
    start->accept();
    EXPECT_TRUE(start->isVisible()) << "a balance that is not a number opens nothing";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pos_sessions"), 0);
    // A single comma is read as the decimal mark, so "12,5" opens the drawer with 12.5. The
    // closing count further down shows the other side: "1,500,000" is refused.
    start->balanceField()->setText(QStringLiteral("12,5"));
    start->accept();
    ASSERT_TRUE(cash.openSession());
    EXPECT_DOUBLE_EQ(cash.openSession()->openingBalance, 12.5);
    EXPECT_FALSE(cash.overlay()->isVisible());
    EXPECT_TRUE(sidebarOf(*page)->inputs().session.has_value()) << "the sidebar offers the session menu";

    // Enters one movement and checks whether the dialog accepts it. With closes false the dialog
    // must still be visible after accept, and it is then rejected by hand so that it does not stay
    // open over the next one. The ASSERT leaves only this lambda, not the test.
    const auto move = [&](bool in, const char* amount, const char* reason, bool closes = true) {
        auto* dialog = in ? cash.showCashInDialog() : cash.showCashOutDialog();
        ASSERT_TRUE(dialog);
        dialog->amountField()->setText(QString::fromLatin1(amount));
        dialog->reasonField()->setText(QString::fromLatin1(reason));
        dialog->accept();
        // Nothing is stored for these: the dialog stays open and says so.
        EXPECT_EQ(dialog->isVisible(), !closes) << amount;
        if (!closes) dialog->reject();
    };
    move(true, "20", "float");
    // A movement without a reason is accepted. The three after it show the rule for amounts: zero,
    // a negative number and a word are each refused, so an amount must be a number above zero.
    move(false, "5", "");
    move(true, "0", "nothing", false);
    move(false, "-2", "nothing", false);
    move(false, "five", "nothing", false);
    // A movement the file refuses is told, not dropped in silence.
    db->connection().exec("CREATE TRIGGER refuse_movement BEFORE INSERT ON pos_session_movements "
                          "BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    // The amount itself is valid, so the dialog closes as usual (closes keeps its default of true)
    // although the trigger aborts the insert. The failure is reported by the notification instead.
    move(true, "3", "refused");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // There may be no notification yet, so null counts as not there and the wait polls again
        // for up to 10 seconds. Only the start of the message is compared, which leaves the error
        // text after it open.
        const orvo::NotificationCard* card = orvo::EnhancedSnackBar::current();
        return card && card->message().startsWith(QStringLiteral("The cash movement was not stored: "));
    }, 10000));
    // The count covers all six attempts: only the 20 in and the 5 out are stored. The three bad
    // amounts never became rows, and the trigger stopped the last one.
    db->connection().exec("DROP TRIGGER refuse_movement");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pos_session_movements"), 2);
    const QString id = cash.openSession()->id;
    // The sales come to 30 + 12.5 + 7.5 = 50 and the return to 4. They carry the open session's
    // id, which is how the closing dialog finds them.
    addDocument(id, "posOrder", 30);
    addDocument(id, "posOrder", 12.5);
    addDocument(id, "posOrder", 7.5);
    addDocument(id, "salesReturn", 4);

    // By default the summary goes to the print dialog and is printed where the cashier sends it.
    {
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("summary.pdf"));
        // The handler answers in place of the user. Its choice leaves the first field empty and
        // names a file as the second, so the summary is written to that path.
        PdfPrintDialog::setHandler([&](const QString&, const QSizeF&) {
            return std::optional<PdfPrintDialog::Choice>(PdfPrintDialog::Choice{{}, target});
        });
        auto* first = cash.closeSession();
        ASSERT_TRUE(first);
        QTest::mouseClick(first->printButton(), Qt::LeftButton);
        // The file may appear only after the click has returned, so the test waits for it while
        // events are processed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 30000)) << "the dialog's choice got the summary";
        first->reject();
        // The handler is static and refers to a path that lives only in this block. It has to be
        // cleared before the block ends, or a later print would use a dead reference.
        PdfPrintDialog::setHandler({});
        ASSERT_TRUE(cash.openSession()) << "cancelling the closing dialog keeps the session open";
    }

    QByteArray printed;
    // From here on printing goes to this function and no print dialog is involved. It keeps the
    // bytes and returns a finished future, so the result can be checked right after the click
    // without waiting.
    cash.setPrinter([&](const QByteArray& pdf, const QString&) {
        printed = pdf;
        return QtFuture::makeReadyFuture(true);
    });
    // The call only puts up the closing dialog. The session stays open until that dialog is
    // accepted with a readable count, which the rejected dialog above and the refused count below
    // both rely on.
    auto* closing = cash.closeSession();
    ASSERT_TRUE(closing);
    // 12.5 + 20 - 5 + 50 - 4
    EXPECT_EQ(closing->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$73.50"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Returns (1)")), QStringLiteral("$4.00"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash refunds")), QStringLiteral("-$4.00")) << "stored before refunds were kept";
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash In")), QStringLiteral("+$20.00"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Orders")), QStringLiteral("3"));
    // The count is prefilled with the expected balance, as a plain number without the currency
    // sign, so a cashier whose drawer agrees has nothing to type.
    EXPECT_EQ(closing->actualField()->text(), QStringLiteral("73.50"));
    EXPECT_EQ(closing->movementRowCount(), 2);
    orvo::test::grabToPng(closing, QStringLiteral("till_session_close"));
    QTest::mouseClick(closing->printButton(), Qt::LeftButton);
    EXPECT_TRUE(printed.startsWith("%PDF"));
    EXPECT_TRUE(closing->isVisible()) << "printing leaves the dialog open";
    // With two commas the text is not a number the field can read. Closing must then do three
    // things: keep the dialog open, leave the session without a closing time, and show a dash
    // where the discrepancy would be.
    closing->actualField()->setText(QStringLiteral("1,500,000"));
    // The blanks around the notes are there to be trimmed: the row checked below holds "short by
    // two" without them.
    closing->notesField()->setPlainText(QStringLiteral("  short by two  "));
    QTest::mouseClick(closing->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(closing->isVisible()) << "a count that cannot be read is never stored as the expected balance";
    EXPECT_FALSE(db->posSessions().findByKey(id)->closedAt);
    auto* refusal = closing->findChild<QLabel*>(QStringLiteral("cashAmountRefusal"));
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->text(), QStringLiteral("Enter the counted cash as a number"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Discrepancy")), QStringLiteral("\u2014")) << "no gap told from it";
    orvo::test::grabToPng(closing, QStringLiteral("till_session_close_refused"));
    // The same dialog accepts a corrected count, so the refusal has left it usable. The drawer is
    // 2 short: 71.50 counted against 73.50 expected.
    closing->actualField()->setText(QStringLiteral("71.50"));
    QTest::mouseClick(closing->closeButton(), Qt::LeftButton);

    // The row is read back from the file, since the dialog's figures alone would not show that
    // expected balance, count and notes were all stored.
    const auto stored = db->posSessions().findByKey(id);
    ASSERT_TRUE(stored->closedAt);
    EXPECT_EQ(stored->expectedClosingBalance, 73.5);
    EXPECT_EQ(stored->actualClosingBalance, 71.5);
    EXPECT_EQ(stored->notes, QStringLiteral("short by two"));
    EXPECT_FALSE(cash.openSession());
    EXPECT_TRUE(cash.overlay()->isVisible()) << "the next sale needs a new session";
}

// With the rule off (the default) the till still offers a drawer, and the
// drawer opened owns every sale and refund the till makes until it is
// closed: after a visit to another page and across a restart. Its close
// shows and prints float + cash sales + cash in - cash out - cash refunds,
// the count, its discrepancy and the notes, and the summary stays shown
// after closing.
// A new device's first sync stores the business's settings while the till
// is already shown: the cover follows the rule at once, whether the row was
// written here or on the sync's own connection and relayed to this one.
TEST_F(TillSessionsTest, TheCoverFollowsTheRuleStoredWhileTheTillIsShown)
{
    requireSessions(true);
    auto page = shownPage();
    CashSessionController& cash = page->cashSessions();
    ASSERT_TRUE(cash.overlay()->isVisible());

    // As the sync stores it: another connection, its tables then announced on this one.
    {
        // The block closes the second connection before the change is announced, so only the
        // stored row and the announcement are left to move the cover.
        auto worker = orvo::AppDatabase::open(path);
        worker->connection().execute("UPDATE settings SET require_pos_session_before_selling = 0 WHERE id = 1");
    }
    EXPECT_TRUE(cash.overlay()->isVisible()) << "nothing told the till yet";
    // The update ran on another connection, so this one has to be told which table changed. The
    // cover still standing just above shows that the write alone does not reach the till.
    db->connection().markChanged(QStringLiteral("settings"));
    ORVO_TRY_VERIFY(!cash.overlay()->isVisible());
    // The cover went because the rule is off, not because a session was opened: no session exists
    // at this point.
    EXPECT_FALSE(cash.requireSession());
    EXPECT_FALSE(cash.openSession().has_value());

    // Saved here (the settings page's own write), the rule comes back.
    requireSessions(true);
    ORVO_TRY_VERIFY(cash.overlay()->isVisible());
    EXPECT_TRUE(cash.requireSession());
}

// Follows one drawer through a sale, a refund, a restart, its close and a reprint from the
// history. The amounts build on each other: 100 float, 5.50 sale, 2.75 refund, 10 in and 4 out
// give 108.75.
TEST_F(TillSessionsTest, ADrawerOpenedWithTheRuleOffOwnsTheSalesAndRefundsUntilClosed)
{
    requireSessions(false);
    std::optional<QString> refundSession;
    orvo::TillPagePorts ports;
    // Returns are switched on through the port, so the settings row only has to hold the session
    // rule.
    ports.readSettings = [] {
        orvo::TillSettings settings;
        settings.enablePosReturns = true;
        return settings;
    };
    // The return dialog's part: one tea of the first sale back, paid back in cash.
    ports.openReturn = [&](QWidget*, bool, const std::optional<QString>& session, std::function<void(bool)> done) {
        // Keeps the session id the till passed in, so the test can check that the refund is
        // charged to the open drawer.
        refundSession = session;
        // The first invoice is certain to be the sale, because the return is opened only after the
        // wait has seen exactly one invoice on file.
        const auto sale = orvo::DataService(*db).documentReader().loadInvoiceWithPayments(db->invoices().select().front().id);
        const QHash<QString, qint64> one{{sale->lines.front().product.id, 1}};
        (void)orvo::ReturnService::createReturn(*db, *sale, session, orvo::ReturnService::buildReturnLines(*sale, one),
                                                orvo::OrderType::salesReturn, orvo::ReturnRefund{});
        done(true);
    };
    // Used before and after the restart. It reads db at the moment of the call, so the second page
    // is built on the reopened file.
    const auto open = [&] {
        auto page = std::make_unique<orvo::TillPage>(*db, ports);
        page->resize(1100, 720);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->isLoaded(); }, 30000));
        return page;
    };
    auto page = open();
    EXPECT_FALSE(page->cashSessions().overlay()->isVisible()) << "nothing covers the till";
    ASSERT_TRUE(sidebarOf(*page)->inputs().onStartSession) << "a drawer is offered";
    auto* chip = sidebarOf(*page)->findChild<QToolButton*>(QStringLiteral("cartSessionChip"));
    ASSERT_TRUE(chip && chip->isVisible());
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Start Session"));
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Start Session"));
    EXPECT_EQ(chip->text(), QStringLiteral("Start")) << "the button says what it does, not a bare arrow";
    orvo::test::grabToPng(page.get(), QStringLiteral("till_session_start_offered"));
    chip->click();
    auto* start = page->findChild<orvo::CashSessionStartDialog*>();
    ASSERT_TRUE(start);
    start->balanceField()->setText(QStringLiteral("100"));
    start->accept();
    ASSERT_TRUE(page->cashSessions().openSession());
    const QString id = page->cashSessions().openSession()->id;

    // Another page shown in between: the till comes back to the same drawer.
    page->hide();
    page->show();
    // The session is checked straight after showing the page again, without a wait: coming back
    // must not pass through a state in which the drawer looks closed.
    ASSERT_TRUE(page->cashSessions().isLoaded());
    ASSERT_TRUE(page->cashSessions().openSession());
    EXPECT_EQ(page->cashSessions().openSession()->id, id);

    // Two teas at 2.50 with 10 % tax, paid in cash.
    const orvo::Product tea = page->catalogue().products().front();
    // The product was copied out of the catalogue, because it is added once more after the
    // restart, when the page it came from no longer exists.
    page->addToCart(tea);
    page->addToCart(tea);
    page->quickCheckout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scalar("SELECT COUNT(*) FROM invoices") == 1; }, 30000));
    const auto sale = db->invoices().select().front();
    EXPECT_EQ(sale.posSessionId, std::optional<QString>(id));
    EXPECT_EQ(sale.paymentMethod, QStringLiteral("Cash"));
    // Two teas at 2.50 make 5.00, and 10 % tax brings that to 5.50. One tea returned is 2.50 plus
    // 0.25, the 2.75 looked for after the refund.
    EXPECT_DOUBLE_EQ(sale.amountPaid, 5.50);

    page->openReturn();
    EXPECT_EQ(refundSession, std::optional<QString>(id)) << "the refund comes out of the open drawer";
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesReturn' AND pos_session_id = ? "
                     "AND payment_method = 'Cash' AND amount_paid = 2.75",
                     {id}),
              1);

    // A restart: a new till over the same file finds the drawer still open.
    page.reset();
    // The page was built on this database, so it has to be destroyed first. Only then is the file
    // closed and opened again.
    db.reset();
    db = orvo::AppDatabase::open(path);
    page = open();
    ASSERT_TRUE(page->cashSessions().openSession());
    EXPECT_EQ(page->cashSessions().openSession()->id, id);
    CashSessionController& cash = page->cashSessions();
    // The movements are stored through the service rather than the till's dialogs. The closing
    // dialog opened afterwards must still count them, so it has to read them from the file.
    ASSERT_TRUE(orvo::CashSessionService(*db).addMovement(id, true, 10, QStringLiteral("change")));
    ASSERT_TRUE(orvo::CashSessionService(*db).addMovement(id, false, 4, QStringLiteral("milk")));

    // Every print is kept, because later steps compare them by position: 0 comes from the closing
    // dialog, 1 from the summary shown after closing, 2 from the history.
    std::vector<QByteArray> printed;
    cash.setPrinter([&](const QByteArray& pdf, const QString&) {
        printed.push_back(pdf);
        return QtFuture::makeReadyFuture(true);
    });
    auto* closing = cash.closeSession();
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->rowValue(QStringLiteral("Opening balance")), QStringLiteral("$100.00"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash sales")), QStringLiteral("+$5.50"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash In")), QStringLiteral("+$10.00"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash Out")), QStringLiteral("-$4.00"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Cash refunds")), QStringLiteral("-$2.75"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Orders")), QStringLiteral("1"));
    // 100 + 5.50 + 10 - 4 - 2.75
    EXPECT_EQ(closing->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$108.75"));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Discrepancy")), QStringLiteral("$0.00")) << "the prefilled count agrees";
    // The discrepancy is the count minus the expected balance: 108 - 108.75 = -0.75. It follows
    // the typing, before anything is accepted.
    closing->actualField()->setText(QStringLiteral("108"));
    closing->notesField()->setPlainText(QStringLiteral(" coins short "));
    EXPECT_EQ(closing->rowValue(QStringLiteral("Discrepancy")), QStringLiteral("-$0.75")) << "as the count is typed";
    QApplication::processEvents();
    orvo::test::grabToPng(closing, QStringLiteral("till_session_close_counted"));
    QTest::mouseClick(closing->printButton(), Qt::LeftButton);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed.back().startsWith("%PDF"));
    QStringList lines;
    // Checks the wording of the printed page through the lines it is made of, given the dialog's
    // own summary and count. The PDF bytes were only checked for their header. The notes already
    // come without their outer blanks.
    for (const auto& l : orvo::PosSessionSummaryPdf::lines(closing->summary(), false, closing->count())) lines << l.text;
    for (const char* expected : {"Cash sales: +$5.50", "Cash refunds: -$2.75", "Expected closing balance: $108.75",
                                 "Actual closing balance: $108.00", "Discrepancy: -$0.75", "Notes: coins short"}) {
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << " in " << lines.join('|').toStdString();
    }
    // Accepting the dialog is what closes the session, so the stored row can be read directly
    // afterwards.
    closing->accept();

    const auto stored = db->posSessions().findByKey(id);
    ASSERT_TRUE(stored->closedAt);
    EXPECT_EQ(stored->expectedClosingBalance, 108.75);
    EXPECT_EQ(stored->actualClosingBalance, 108.0);
    EXPECT_EQ(stored->notes, QStringLiteral("coins short"));
    EXPECT_FALSE(cash.openSession());
    EXPECT_FALSE(cash.overlay()->isVisible()) << "the rule is off: the till sells on";
    EXPECT_TRUE(sidebarOf(*page)->inputs().onStartSession) << "and offers the next drawer";

    // The summary shown after closing: the same figures with the count.
    auto* summary = cash.closedSummary();
    // Closing puts up a second dialog with the final figures, and the controller hands it out
    // here. Unlike the closing dialog it has a row for the actual balance.
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$108.75"));
    EXPECT_EQ(summary->rowValue(QStringLiteral("Actual closing balance")), QStringLiteral("$108.00"));
    EXPECT_EQ(summary->rowValue(QStringLiteral("Discrepancy")), QStringLiteral("-$0.75"));
    EXPECT_EQ(summary->rowValue(QStringLiteral("Cash refunds")), QStringLiteral("-$2.75"));
    ASSERT_TRUE(summary->findChild<QLabel*>(QStringLiteral("posSessionNotes")));
    EXPECT_EQ(summary->findChild<QLabel*>(QStringLiteral("posSessionNotes"))->text(), QStringLiteral("coins short"));
    orvo::test::grabToPng(summary, QStringLiteral("till_session_closed_summary"));
    ASSERT_TRUE(summary->printButton()->isVisible());
    QTest::mouseClick(summary->printButton(), Qt::LeftButton);
    // The summary prints through the function set on the controller earlier, so it becomes the
    // second entry of the list.
    EXPECT_EQ(printed.size(), 2u);
    summary->accept();

    // Days later, from the history: the closed session prints the same page again.
    {
        // The history is built from the database alone and shares nothing with the till, so it
        // needs a printer function of its own. What it prints can come only from the stored
        // session.
        orvo::PosSessionsView history(*db);
        history.setPrinter([&](const QByteArray& pdf, const QString&) {
            printed.push_back(pdf);
            return QtFuture::makeReadyFuture(true);
        });
        history.show();
        orvo::PosSessionsViewCard* card = nullptr;
        // The card is chosen by session id and not by position, so the order in which the history
        // lists sessions does not matter.
        for (auto* c : history.cards()) {
            if (c->session().id == id) card = c;
        }
        ASSERT_TRUE(card);
        QTest::mouseClick(card, Qt::LeftButton);
        auto* again = history.findChild<orvo::PosSessionsViewDetails*>();
        ASSERT_TRUE(again) << "a tap opens the session's details";
        ASSERT_TRUE(again->printButton()->isVisible()) << "a closed session offers its summary";
        QTest::mouseClick(again->printButton(), Qt::LeftButton);
        ASSERT_EQ(printed.size(), 3u);
        // Entry 1 is the comparison because it was printed after closing and so holds the stored
        // count and notes. The text is compared rather than the bytes, since two PDF files with
        // the same page can differ in data such as their creation time.
        const QString atClose = orvo::test::pdfText(printed[1]);
        for (const char* counted : {"Actual closing balance: $108.00", "Notes: coins short"})
            EXPECT_TRUE(atClose.contains(QString::fromLatin1(counted))) << counted << "\n" << atClose.toStdString();
        EXPECT_EQ(orvo::test::pdfText(printed[2]), atClose) << "the history prints what the close printed";
        again->accept();
    }

    // A sale after the close belongs to no drawer.
    page->addToCart(tea);
    page->quickCheckout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scalar("SELECT COUNT(*) FROM invoices WHERE order_type = 'posOrder'") == 2; }, 30000));
    // Exactly one of the two sales has no session. That also shows that closing the drawer did not
    // detach the first sale from it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE order_type = 'posOrder' AND pos_session_id IS NULL"), 1);
}

// Adds a floor with one section and two tables, T1 (id a, four seats) and T2 (id b, two seats).
// The session rule is stored as off, so no cover stands over the till in these tests.
class TillTablesTest : public TillSessionsTest {
protected:
    void SetUp() override
    {
        TillSessionsTest::SetUp();
        requireSessions(false);
        // The tables are inserted without a status and so take the column's default, which the
        // tests expect to be "available".
        db->connection().exec(
            "INSERT INTO floors (id, name, display_order, updated_at) VALUES ('f1', 'Ground', 0, 0);"
            "INSERT INTO sections (id, floor_id, name, display_order, updated_at) VALUES ('s1', 'f1', 'Hall', 0, 0);"
            "INSERT INTO restaurant_tables (id, section_id, name, capacity, updated_at) VALUES "
            "('a', 's1', 'T1', 4, 0), ('b', 's1', 'T2', 2, 0)");
    }
    // Reads the status from the file and not from a widget, so it shows what was really stored.
    // The table must exist, because the row is used without a check.
    QString status(const char* table) { return db->restaurantTables().findByKey(QString::fromLatin1(table))->status; }
    // Opens the picker for the active tab and taps `value` (a table id or "__walk_in__").
    void pick(orvo::TillPage& page, const char* value)
    {
        // Choosing does not always finish the move: a tab with lines in its cart first asks in a
        // TableChangeDialog, which the calling test has to answer. The ASSERT ends only this
        // helper.
        auto* picker = page.tables().showPicker();
        ASSERT_TRUE(picker);
        picker->choose(QString::fromLatin1(value));
    }
};

TEST_F(TillTablesTest, TwoTabsOnOneTableKeepItOccupiedUntilTheLastLeaves)
{
    auto page = shownPage();
    page->tables().setEnabled(true);
    orvo::CartTabs& tabs = page->tabs();
    EXPECT_TRUE(page->tables().chip()->isVisible());
    EXPECT_EQ(page->tables().chip()->text(), QStringLiteral("Table: —"));
    // The chip without a table reads in the chosen language.
    for (const auto& [locale, expected] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ar", "الطاولة: —"}, {"en", "Table: —"}}) {
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        orvo::LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        orvo::announceLanguageChange();
        EXPECT_EQ(page->tables().chip()->text(), QString::fromUtf8(expected)) << locale;
    }

    pick(*page, "a");
    EXPECT_EQ(tabs.active()->selectedTableId, QStringLiteral("a"));
    EXPECT_EQ(status("a"), QStringLiteral("occupied"));
    EXPECT_EQ(page->tables().chip()->text(), QStringLiteral("T1"));
    // The new tab becomes the active one, so the next pick gives the same table to a second tab.
    // The badge then counts both.
    tabs.createNewSession();
    pick(*page, "a");
    EXPECT_EQ(page->tables().chip()->badgeText(), QStringLiteral("2"));
    EXPECT_TRUE(page->tables().groupColors().contains(QStringLiteral("a")));
    // New tab chips show, and the replaced ones go, on the next turn of the loop.
    QApplication::processEvents();
    // processEvents does not carry out pending deleteLater calls, so they are delivered by hand.
    // Otherwise the replaced tab chips could still be in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    orvo::test::grabToPng(page.get(), QStringLiteral("till_tables_shared"));

    // The second tab is active and is closed here. The table may be freed only when no other tab
    // holds it, and the first one still does.
    tabs.closeSession(tabs.activeIndex());
    EXPECT_EQ(status("a"), QStringLiteral("occupied")) << "the other tab still sits at the table";
    EXPECT_EQ(tabs.sessions().front()->selectedTableId, QStringLiteral("a"));
    pick(*page, "__walk_in__");
    EXPECT_EQ(status("a"), QStringLiteral("available"));
    EXPECT_FALSE(tabs.active()->selectedTableId);
}

// The first pick is made on an empty cart and goes through without a question. Only after a
// product is added does choosing T2 bring up the confirmation, once refused and once accepted.
TEST_F(TillTablesTest, ATabWithLinesAsksBeforeChangingTables)
{
    auto page = shownPage();
    page->tables().setEnabled(true);
    orvo::CartTabs& tabs = page->tabs();
    pick(*page, "a");
    page->addToCart(page->catalogue().products().front());

    pick(*page, "b");
    auto* confirm = page->findChild<orvo::TableChangeDialog*>();
    ASSERT_TRUE(confirm);
    orvo::test::grabToPng(confirm, QStringLiteral("till_table_change"));
    confirm->reject();
    EXPECT_EQ(tabs.active()->selectedTableId, QStringLiteral("a"));
    EXPECT_EQ(status("b"), QStringLiteral("available"));

    pick(*page, "b");
    confirm = nullptr;
    // The rejected dialog may still be a child of the page, so a plain findChild could return it.
    // The one that is visible is the new question.
    for (auto* d : page->findChildren<orvo::TableChangeDialog*>()) {
        if (d->isVisible()) confirm = d;
    }
    ASSERT_TRUE(confirm);
    confirm->accept();
    EXPECT_EQ(tabs.active()->selectedTableId, QStringLiteral("b"));
    EXPECT_EQ(status("a"), QStringLiteral("available"));
    EXPECT_EQ(status("b"), QStringLiteral("occupied"));
    // Both tables changed, T1 to free and T2 to occupied, and each row must be marked as not yet
    // pushed.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables WHERE is_pushed = 0"), 2);
}

// "Add items" on table T1's order, the tab moved on, then the edit discarded:
// the order is still an open bill and must stay on a table (the one it was
// moved to, or its own when moved to no table), not drop off the plan with
// the tables shown free.
TEST_F(TillTablesTest, AnEditMovedAndDiscardedKeepsItsOrderOnATable)
{
    // One path the tab takes before the edit is discarded, with the table the order must end on
    // and the status both tables must then show.
    struct Case {
        const char* name;
        std::vector<const char*> picks;  // table ids or "__walk_in__", in order
        const char* boundTo;
        const char* statusA;
        const char* statusB;
    };
    // In the last case the tab leaves T1 for no table and then takes T2. The order must follow to
    // T2 and T1 must be free, although the tab held no table in between.
    const Case cases[] = {
        {"to another table", {"b"}, "b", "available", "occupied"},
        {"to Walk-in Customer", {"__walk_in__"}, "a", "occupied", "available"},
        {"to Walk-in Customer, then another table", {"__walk_in__", "b"}, "b", "available", "occupied"},
    };
    auto page = shownPage();
    page->tables().setEnabled(true);
    orvo::CartTabs& tabs = page->tabs();
    const orvo::Product& product = page->catalogue().products().front();
    const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one page and one file, so each round first frees both tables and then
        // builds its own order.
        db->connection().execute("UPDATE restaurant_tables SET status = 'available'");
        db->connection().execute(
            "INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, payment_status) "
            "VALUES (?, ?, 5, 0, 5, 'posOrder', 'unpaid')",
            {orvo::sql::DateTime::currentDateTime(), walkIn});
        // The id has to be read before the next insert, because the invoice line would replace it
        // as the last inserted row.
        const qint64 invoice = db->connection().lastInsertRowId();
        db->connection().execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, "
                                 "taxes, line_total) VALUES (?, ?, ?, 1, 5, 0, 5)",
                                 {invoice, product.id, product.name});
        // Ties the open order to T1. The row's id is made from the invoice number, since rows of
        // earlier rounds stay in the table, merely marked as deleted, and a fixed id would clash
        // with them.
        db->connection().execute(
            "INSERT INTO table_orders (id, table_id, invoice_id, updated_at) VALUES (?, 'a', ?, 0)",
            {QStringLiteral("o%1").arg(invoice), invoice});
        db->connection().execute("UPDATE restaurant_tables SET status = 'occupied' WHERE id = 'a'");
        const auto loaded = ds().documentReader().loadInvoiceWithPayments(invoice);
        ASSERT_TRUE(loaded);
        orvo::InvoiceEditing::loadIntoActiveTab(tabs, *loaded, page->catalogue().products());
        // The tab's table is set by hand to match the row just stored, so that the picks below
        // count as moves away from T1.
        tabs.editActive([](orvo::CartSession& s) { s.selectedTableId = QStringLiteral("a"); });
        ASSERT_TRUE(tabs.active()->editingInvoiceId);

        for (const char* value : c.picks) {
            pick(*page, value);
            // The loaded order has lines, so a move may ask first. Each visible question is
            // accepted before the next pick, or the following move would start from the wrong
            // table.
            for (auto* d : page->findChildren<orvo::TableChangeDialog*>()) {
                if (d->isVisible()) d->accept();
            }
        }
        // Closing the tab without a checkout is what discards the edit.
        tabs.closeSession(tabs.activeIndex());

        const auto bound = db->connection().query(
            "SELECT table_id FROM table_orders WHERE invoice_id = ? AND deleted_at IS NULL", {invoice});
        ASSERT_EQ(bound.size(), 1u) << "the open bill is on a table";
        EXPECT_EQ(bound.front().value(QStringLiteral("table_id")).text(), QString::fromLatin1(c.boundTo));
        EXPECT_EQ(status("a"), QString::fromLatin1(c.statusA));
        EXPECT_EQ(status("b"), QString::fromLatin1(c.statusB));
        // The next case's edit opens on a clean plan.
        db->connection().execute("UPDATE table_orders SET deleted_at = 1 WHERE invoice_id = ?", {invoice});
    }
}

// The tab of T1's order moved on to T2, which holds another open order: the
// tables screen shows one order a table, so one of the two was hidden with
// nothing leading to it. The move is refused with a warning; both stay.
TEST_F(TillTablesTest, AnEditedOrderIsNotMovedOntoATableHoldingAnotherOpenOrder)
{
    auto page = shownPage();
    page->tables().setEnabled(true);
    orvo::CartTabs& tabs = page->tabs();
    const orvo::Product& product = page->catalogue().products().front();
    const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
    // Two open orders, one for each table. The loop runs by reference so that the ids are kept for
    // the bindings and for the expected warning.
    qint64 invoices[2] = {};
    for (qint64& invoice : invoices) {
        db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, "
                                 "payment_status) VALUES (?, ?, 5, 0, 5, 'posOrder', 'unpaid')",
                                 {orvo::sql::DateTime::currentDateTime(), walkIn});
        invoice = db->connection().lastInsertRowId();
        db->connection().execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, "
                                 "taxes, line_total) VALUES (?, ?, ?, 1, 5, 0, 5)",
                                 {invoice, product.id, product.name});
    }
    db->connection().execute("INSERT INTO table_orders (id, table_id, invoice_id, updated_at) VALUES ('o1', 'a', ?, 0), "
                             "('o2', 'b', ?, 0)",
                             {invoices[0], invoices[1]});
    db->connection().execute("UPDATE restaurant_tables SET status = 'occupied' WHERE id IN ('a', 'b')");
    const auto loaded = ds().documentReader().loadInvoiceWithPayments(invoices[0]);
    ASSERT_TRUE(loaded);
    orvo::InvoiceEditing::loadIntoActiveTab(tabs, *loaded, page->catalogue().products());
    tabs.editActive([](orvo::CartSession& s) { s.selectedTableId = QStringLiteral("a"); });

    pick(*page, "b");
    // Accepts the question if one appears, so the move is refused even when the user has confirmed
    // it.
    for (auto* d : page->findChildren<orvo::TableChangeDialog*>()) {
        if (d->isVisible()) d->accept();
    }
    EXPECT_EQ(tabs.active()->selectedTableId, QStringLiteral("a"));
    const orvo::NotificationCard* card = orvo::EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    // The warning names the table and the number of the order already on it, here the second
    // invoice, so the cashier knows which bill to settle.
    EXPECT_EQ(card->message(), QStringLiteral("Table %1 already has an open order (#%2): bill or clear it first, or "
                                              "choose another table.")
                                   .arg(page->tables().tableName(QStringLiteral("b")))
                                   .arg(invoices[1]));
    // Joins table and invoice into one text per row, such as "a:1", and sorts by table. Two rows
    // with their first pairing show that neither order was moved or dropped.
    const auto bound = db->connection().query(
        "SELECT table_id || ':' || invoice_id AS b FROM table_orders WHERE deleted_at IS NULL ORDER BY table_id");
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].value(QStringLiteral("b")).text(), QStringLiteral("a:%1").arg(invoices[0]));
    EXPECT_EQ(bound[1].value(QStringLiteral("b")).text(), QStringLiteral("b:%1").arg(invoices[1]));
    EXPECT_EQ(status("a"), QStringLiteral("occupied"));
}

// The change question's cards show names as written, percent signs and
// markup included, and the guests after the capacity.
TEST(TableChangeCard, NamesStandAsWritten)
{
    struct Case {
        orvo::RestaurantTableDetails details;
        const char* expected;
    };
    // The details are given by position: seats, floor, table name, section. In the second case
    // "%1" and "%2" would be swallowed if the names were filled in one after another, and "<i>"
    // would turn into markup if it were not escaped.
    const Case cases[] = {
        {{4, QStringLiteral("Main"), QStringLiteral("T1"), QStringLiteral("Terrace")},
         "<b>From: T1</b><br>Main › Terrace • 4 guests"},
        {{2, QStringLiteral("Floor %2"), QStringLiteral("Bar %1"), QStringLiteral("<i>")},
         "<b>From: Bar %1</b><br>Floor %2 › &lt;i&gt; • 2 guests"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvo::TableChangeDialog::cardText(c.details, QStringLiteral("From")), QString::fromUtf8(c.expected));
    }
    // Without a table the card is a bare dash, and even the "From" label is left out.
    EXPECT_EQ(orvo::TableChangeDialog::cardText(std::nullopt, QStringLiteral("From")), QStringLiteral("—"));
}

// The picker's cards list the tables by name (plain text order) with their
// seats; a name holding "%1" stands as written.
TEST_F(TillTablesTest, ThePickersCardsNameTablesAsWritten)
{
    // The name serves two checks. Plain text order puts "T10 %1" before "T2", where an order by
    // number would put it last, and the percent sign must come through unchanged.
    db->connection().exec(
        "INSERT INTO restaurant_tables (id, section_id, name, capacity, updated_at) VALUES ('c', 's1', 'T10 %1', 6, 0)");
    auto page = shownPage();
    page->tables().setEnabled(true);
    auto* picker = page->tables().showPicker();
    ASSERT_TRUE(picker);
    QStringList cards;
    // findChildren returns the cards in the order they were added to their parent, so the list
    // also pins the order in which the picker builds them.
    for (const auto* card : picker->findChildren<QPushButton*>(QStringLiteral("tablePickerCard"))) cards << card->text();
    EXPECT_EQ(cards, (QStringList{"T1\n4p", "T10 %1\n6p", "T2\n2p"}));
    picker->reject();
}

TEST_F(TillTablesTest, WithTheModuleOffNothingIsWritten)
{
    auto page = shownPage();
    page->tables().setEnabled(false);
    EXPECT_FALSE(page->tables().chip()->isVisible());
    // Puts a table on the tab directly, since the hidden chip offers no way to choose one. Closing
    // that tab and restoring a table are both steps that would write a status with the module on,
    // and here they must leave the rows and the refresh counter untouched.
    page->tabs().editActive([](orvo::CartSession& s) { s.selectedTableId = QStringLiteral("a"); });
    page->tabs().closeSession(0);
    page->tables().occupyRestored({QStringLiteral("b")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM restaurant_tables WHERE status <> 'available'"), 0);
    EXPECT_EQ(page->tables().refreshCounter(), 0);
}

// The cover is filled in bands of lines: whatever its height, every line of
// it dims what it covers alike, none left out and none filled twice.
TEST(CashSessionOverlayLookTest, EveryLineDimsAlikeWhateverTheHeight)
{
    // One line is the smallest cover, 63 to 65 grow it a line at a time, and 300 is clearly
    // taller. A fresh cover and image are used for each height.
    for (const int height : {1, 63, 64, 65, 300}) {
        SCOPED_TRACE(height);
        CashSessionOverlay overlay([] {});
        overlay.resize(90, height);
        QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // The empty render flags leave out the window background and the child widgets. Only the
        // cover's own painting reaches the white image, so its dimming can be measured without the
        // button or its texts.
        overlay.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const QColor first = image.pixelColor(0, 0);
        EXPECT_NEAR(first.red(), 77, 2);  // 70 % black over white
        // Compares every line at the left edge, the middle and the right edge of the 90 pixel
        // width with the first pixel. A line left out would stay at 255, and one filled twice
        // would drop to about 23 (255 × 0.3 × 0.3) instead of 77.
        for (int y = 0; y < height; ++y)
            for (const int x : {0, 45, 89}) ASSERT_EQ(image.pixelColor(x, y), first) << "at " << x << "," << y;
    }
}

}  // namespace
