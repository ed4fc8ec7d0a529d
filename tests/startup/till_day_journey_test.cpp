// A day at the till of the real program, driven as a cashier drives it on a
// real (virtual) X display: signed in by typing; the drawer opened with a
// float from the cart's session chip; Contacts visited and the till shown
// again through Ctrl+K; a cash sale scanned by a keyboard wedge and paid
// with change; a sale to a customer picked by typing, part paid through the
// payment step's partial payment; one tea of the cash sale given back and one
// more without its receipt (a credit note made by keys alone), both refunded
// in cash; a quotation made, edited from Sales and completed, Sales shown
// again; the session closed with its summary printed through the print
// dialog; the customer's statement printed from Contacts.
// The receipts and the summary reach the default queue of a private CUPS
// server; read back with pdftotext they carry the numbers and amounts the
// program stored in the user's file, read with sqlite after it quit, and the
// day's report computed on that file nets the refunds.
#include "app/data/app_database.h"
#include "app/features/reports/services/report_document_reader.h"
#include "app/features/reports/services/sales_figures.h"
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_print_server.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using orvo::test::kAnswered;
using orvo::test::kCompleted;
using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kOverlayActive;
using orvo::test::kProgress;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::pdfText;
using orvo::test::PrintServer;
using orvo::test::XDisplay;

const QString kBarcode = QStringLiteral("4006381333931");
const QString kPassword = QStringLiteral("till-day-2");

class TillDayJourney : public ::testing::Test {
protected:
    bool type(const QString& text, int delayMs = 40) { return orvo::test::typeKeys(x_, text, delayMs); }
    bool key(const QString& k) { return orvo::test::pressKey(x_, k); }
    bool focus(const QString& title) { return orvo::test::focusWindow(x_, title); }
    // The first visible window whose title starts with `prefix`, focused; its title.
    std::optional<QString> focusStartingWith(const QString& prefix)
    {
        const auto found = x_.findWindowNamed(QLatin1Char('^') + orvo::test::XDisplay::literalPattern(prefix));
        if (!found) return std::nullopt;
        const QString window = *found;
        if (!x_.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})) return std::nullopt;
        const auto name = x_.xdotool({QStringLiteral("getwindowname"), window});
        return name ? std::optional<QString>(name->trimmed()) : std::nullopt;
    }
    QImage window() { return orvo::test::grabbedFrame(x_, shots_.filePath(QStringLiteral("screen.png")), frame_); }
    // The main window once two looks in a row see the same picture.
    // Until no notice covers the window's corner (the last sale's, a
    // customer's): a picture taken with one, compared with one without,
    // finds the notice's place for the order button's.
    static bool noNotice(OrvoRun& run)
    {
        return orvo::test::waitOnProgram(run, [&] {
            const QString out = run.output();
            return out.count(QStringLiteral("Notice shown")) == out.count(QStringLiteral("Notice closed"));
        });
    }
    QImage settled(OrvoRun& run)
    {
        QImage last = window();
        QImage now;
        const bool same = orvo::test::waitOnProgram(run, [&] {
            now = window();
            const bool still = !now.isNull() && now == last;
            last = now;
            return still;
        });
        return same ? now : QImage();
    }
    // Clicks `inWindow` on the settled window and waits until what it opens
    // (a menu) is drawn: the picture changed and settled again, so the keys
    // typed next reach the menu, not the window under it.
    bool clickAndSeeChange(OrvoRun& run, const QPoint& inWindow)
    {
        const QImage before = settled(run);
        if (before.isNull() || !click(inWindow)) return false;
        if (!orvo::test::waitOnProgram(run, [&] { const QImage now = window(); return !now.isNull() && now != before; }))
            return false;
        return !settled(run).isNull();
    }
    bool click(const QPoint& inWindow)
    {
        const QPoint at = frame_.topLeft() + inWindow;
        return x_.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                           QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }
    // Clicks until the window titled `title` shows (a click that lands while a
    // loaded machine is still laying the till out is lost); then focuses it.
    bool clickOpening(const QPoint& inWindow, const QString& title)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!click(inWindow)) return false;
            if (x_.findWindow(title, 10000)) return focus(title);
        }
        return false;
    }
    // Clicks until the program logs `line` once more: a click that lands while
    // a sync's refresh lays the till out again is lost, as with the dialogs.
    bool clickLogging(OrvoRun& run, const QPoint& inWindow, const QString& line)
    {
        const qsizetype before = run.output().count(line);
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (settled(run).isNull() || !click(inWindow)) return false;
            if (run.waitForLineCount(line, before + 1, 10000)) return !settled(run).isNull();
        }
        return false;
    }
    // The cart's session chip: the first button of the cart's header row,
    // left of the customer field; its place is fixed for a window of this size.
    static QPoint sessionChip() { return {87, 120}; }
    // The order type chip at the end of that row.
    static QPoint orderTypeChip() { return {343, 120}; }
    // The last entries of the menus the two chips open below themselves.
    static QPoint closeSessionEntry() { return {136, 231}; }
    static QPoint returnEntry() { return {385, 297}; }
    static QPoint quotationEntry() { return {365, 262}; }
    // Where the cart ends and the grid begins (the cart takes 30 % of the till beside the rail).
    static int cartEdge() { return 420; }
    // The customer field of that row, and the order button under the cart.
    static QPoint customerField() { return {217, 120}; }
    static QPoint orderButton() { return {300, 683}; }
    // The Edit button of the newest document's card on Sales.
    static QPoint newestCardEdit() { return {972, 191}; }
    // The balance tile of the contact panel Contacts opens on its first contact.
    static QPoint balanceTile() { return {1206, 455}; }
    // The statement's "All" filter and its print button.
    static QPoint statementAll() { return {920, 318}; }
    static QPoint statementPrint() { return {1255, 174}; }
    static QPoint printStatementEntry() { return {1200, 213}; }
    // Ctrl+K, `text` typed, its answer awaited, Return; empty when done.
    QString ask(OrvoRun& run, const QString& text)
    {
        const qsizetype active = run.output().count(kOverlayActive);
        if (!key(QStringLiteral("ctrl+k"))) return QStringLiteral("no key");
        if (!run.waitForLineCount(kOverlayActive, active + 1)) return QStringLiteral("Ctrl+K opened no overlay");
        const qsizetype answers = run.output().count(kAnswered);
        if (!type(text, 5)) return QStringLiteral("typing failed");
        if (!run.waitForLineCount(kAnswered, answers + 1)) return QStringLiteral("no answer shown");
        return key(QStringLiteral("Return")) ? QString() : QStringLiteral("no key");
    }
    // Scans `count` teas into the empty cart and opens its checkout from the
    // order button, which lights up once the cart holds something.
    QString scanAndCheckOut(OrvoRun& run, int count)
    {
        if (!noNotice(run)) return QStringLiteral("a notice never went");
        const QImage empty = settled(run);
        if (empty.isNull()) return QStringLiteral("the till never settled");
        const qsizetype asked = run.output().count(QStringLiteral("Checkout asked for"));
        for (int i = 0; i < count; ++i)
            if (!orvo::test::scanCode(x_, kBarcode)) return QStringLiteral("scan failed");
        std::optional<QPoint> button;
        if (!orvo::test::waitOnProgram(run, [&] { return (button = orvo::test::cartOrderButton(empty, window(), cartEdge())).has_value(); }))
            return QStringLiteral("no order button lit up");
        // The scans are in once the cart's figures stop changing.
        if (settled(run).isNull()) return QStringLiteral("the cart never settled");
        if (!click(*button)) return QStringLiteral("click failed");
        if (!run.waitForLineCount(QStringLiteral("Checkout asked for"), asked + 1)) {
            orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_no_checkout"));
            return QStringLiteral("no checkout asked at %1,%2").arg(button->x()).arg(button->y());
        }
        return focus(QStringLiteral("Order Checkout")) ? QString() : QStringLiteral("no checkout dialog");
    }

    // One tea scanned into the cart, then its order button at `button` clicked.
    QString checkOutAt(OrvoRun& run, const QPoint& button)
    {
        if (!noNotice(run)) return QStringLiteral("a notice never went");
        const QImage before = settled(run);
        if (before.isNull()) return QStringLiteral("the till never settled");
        const qsizetype asked = run.output().count(QStringLiteral("Checkout asked for"));
        if (!orvo::test::scanCode(x_, kBarcode)) return QStringLiteral("scan failed");
        if (!orvo::test::waitOnProgram(run, [&] { const QImage now = window(); return !now.isNull() && now != before; }))
            return QStringLiteral("the scan changed nothing");
        if (settled(run).isNull()) return QStringLiteral("the cart never settled");
        if (!click(button)) return QStringLiteral("click failed");
        if (!run.waitForLineCount(QStringLiteral("Checkout asked for"), asked + 1)) {
            orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_no_checkout"));
            return QStringLiteral("no checkout asked");
        }
        return focus(QStringLiteral("Order Checkout")) ? QString() : QStringLiteral("no checkout dialog");
    }

    XDisplay x_;
    QTemporaryDir shots_;
    QRect frame_;
};

TEST_F(TillDayJourney, ADrawerKeptAcrossContactsTwoSalesAndTheCloseArePrintedUnderTheirStoredNumbers)
{
    const QDate firstDay = QDate::currentDate();  // the day's report starts here, should the run pass midnight
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    PrintServer printing;
    ASSERT_TRUE(printing.ready()) << "the private print server did not start";
    ASSERT_FALSE(x_.name().isEmpty()) << x_.error().toStdString();
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("tillday"));
    (void)cluster.provisionAccount(accountDb);
    cluster.addUser(QStringLiteral("real_cashier"), orvo::PasswordHasher::hash(kPassword), accountDb);

    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(cluster.newLoginRole()).toUtf8());
    QTemporaryDir temp;
    QProcessEnvironment env = x_.environmentFor(installation.environment());
    printing.addTo(env);
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), temp.path());

    // First start: signing in makes the business file.
    {
        OrvoRun first(installation, {}, env);
        ASSERT_TRUE(first.waitForLine(kLoginShown, kProgress)) << first.output().toStdString();
        ASSERT_TRUE(focus(QStringLiteral("orvo")));
        ASSERT_TRUE(orvo::test::typeSignIn(x_, QStringLiteral("cashier"), kPassword));
        ASSERT_TRUE(first.waitForLine(kHomeShown, kLoginShown, 120000)) << first.output().toStdString();
        // The first sync over: the settings edited below are newer than the server's.
        ASSERT_TRUE(first.waitForLineCount(QStringLiteral("Broadcasting sync completion: settings"), 1, 120000))
            << first.output().right(4000).toStdString();
        first.kill();
    }
    const QString file = orvo::test::signedInBusinessFile(installation);
    ASSERT_FALSE(file.isEmpty()) << "no business file under " << installation.localAppData().toStdString();
    // One tea at 4.00, 10 % tax added; cash and card taken.
    const QString seeded = orvo::test::sqliteAnswer(file, QStringLiteral(
        "INSERT INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty) "
        "VALUES ('5b0c2f3e-7a41-4c8e-9d8a-2f6b1c0e4a11', '%1', 'Day Tea', 4.0, 1.5, 50, 50);"
        "DELETE FROM schema_features WHERE feature_name = 'pos';"
        "INSERT INTO schema_features (feature_name, is_enabled) VALUES ('pos', 1);"
        "INSERT INTO contacts (id, name, is_customer, updated_at) "
        "VALUES ('8e2d4b1a-3c5f-4d7e-9a0b-1c2d3e4f5a6b', 'Day Customer', 1, CAST(strftime('%s', 'now') AS INTEGER));"
        "INSERT OR IGNORE INTO settings (id) VALUES (1);"
        "UPDATE settings SET company_name = 'Day Shop', tax_percentage = 10, show_taxes = 1, tax_included = 0, "
        "require_pos_session_before_selling = 0, enable_pos_returns = 1, allow_unreferenced_returns = 1, "
        "payment_methods = '[\"Cash\",\"Card\"]', "
        // An edit of this device's, newer than the server's copy: the start's sync keeps it.
        "updated_at = CAST(strftime('%s', 'now') AS INTEGER), is_pushed = 0;"
        "SELECT COUNT(*) FROM products;").arg(kBarcode));
    ASSERT_EQ(seeded, QStringLiteral("1")) << seeded.toStdString();

    // Second start: signed in again, the home opens on the till.
    auto run = std::make_unique<OrvoRun>(installation, QStringList{}, env);
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] {
        const QString out = run->output();
        const qsizetype progress = out.lastIndexOf(kProgress);
        return out.contains(kHomeShown) || (progress >= 0 && out.indexOf(kLoginShown, progress) >= 0);
    }, 120000)) << run->output().toStdString();
    if (!run->output().contains(kHomeShown)) {
        ASSERT_TRUE(focus(QStringLiteral("orvo")));
        ASSERT_TRUE(orvo::test::typeSignIn(x_, QStringLiteral("cashier"), kPassword));
        ASSERT_TRUE(run->waitForLine(kHomeShown, kLoginShown, 120000)) << run->output().toStdString();
    }
    ASSERT_TRUE(run->waitForLine(QStringLiteral("[DraftCart] Successfully restored"), kHomeShown)) << run->output().toStdString();
    const auto main = x_.findWindow(QStringLiteral("orvo"));
    ASSERT_TRUE(main.has_value());
    const auto geometry = x_.windowGeometry(*main);
    ASSERT_TRUE(geometry.has_value());
    frame_ = *geometry;
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    ASSERT_FALSE(settled(*run).isNull()) << "the till never settled";
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_till"));
    const auto answer = [&](const char* sql) { return orvo::test::sqliteAnswer(file, QString::fromLatin1(sql)); };

    // The drawer, opened with a float of 50 from the session chip.
    ASSERT_TRUE(clickOpening(sessionChip(), QStringLiteral("Start Session"))) << "no start dialog";
    ASSERT_TRUE(type(QStringLiteral("50")) && key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] {
        return answer("SELECT COUNT(*) FROM pos_sessions WHERE closed_at IS NULL") == QStringLiteral("1");
    })) << "no session opened";
    const QString session = answer("SELECT id FROM pos_sessions WHERE closed_at IS NULL");

    // Contacts and back, by the assistant's keys.
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    QString failed = ask(*run, QStringLiteral("Go to Contacts"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    ASSERT_TRUE(run->waitForLine(QStringLiteral("Assistant opened page contacts"), kOverlayActive)) << run->output().right(4000).toStdString();
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_contacts"));
    failed = ask(*run, QStringLiteral("Go to POS"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    ASSERT_TRUE(run->waitForLine(QStringLiteral("Assistant opened page pos"), QStringLiteral("Assistant opened page contacts")))
        << run->output().right(4000).toStdString();
    ASSERT_TRUE(focus(QStringLiteral("orvo")));

    // A cash sale with change: two teas, 8.80, paid with 10.
    failed = scanAndCheckOut(*run, 2);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_checkout"));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Return")));
    ASSERT_TRUE(focus(QStringLiteral("Payment"))) << "no payment step";
    ASSERT_TRUE(type(QStringLiteral("10")));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_change"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(run->waitForLineCount(kCompleted, 1)) << run->output().right(4000).toStdString();

    // A part-paid sale to the day's customer, picked by typing: three teas, 13.20, 5.00 paid now in cash.
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    ASSERT_TRUE(clickOpening(customerField(), QStringLiteral("Select Customer"))) << "no customer picker";
    ASSERT_TRUE(type(QStringLiteral("Day Cu")) && key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return !x_.findWindow(QStringLiteral("Select Customer"), 100); }));
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    failed = scanAndCheckOut(*run, 3);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    ASSERT_TRUE(key(QStringLiteral("ctrl+Return")));
    ASSERT_TRUE(focus(QStringLiteral("Payment"))) << "no payment step";
    // From the amount received, the next control is the partial payment.
    ASSERT_TRUE(key(QStringLiteral("Tab")) && key(QStringLiteral("space")));
    const auto partTitle = focusStartingWith(QStringLiteral("Add Payment - Order #"));
    ASSERT_TRUE(partTitle.has_value()) << "no partial payment dialog";
    ASSERT_TRUE(key(QStringLiteral("ctrl+a")) && type(QStringLiteral("5")));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_part_paid"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(run->waitForLineCount(kCompleted, 2)) << run->output().right(4000).toStdString();

    // The cash sale back: the order type's menu, its last entry; the search
    // finds the sale by its receipt's number; one tea refunded in cash.
    const QString cashNumber = answer("SELECT order_number FROM invoices ORDER BY id LIMIT 1");
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    ASSERT_TRUE(clickLogging(*run, orderTypeChip(), QStringLiteral("Order type menu shown")))
        << run->output().right(4000).toStdString();
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_type_menu"));
    ASSERT_TRUE(click(returnEntry()));
    ASSERT_TRUE(focus(QStringLiteral("Search Original Invoice")))
        << "no return search; returns on: " << answer("SELECT enable_pos_returns FROM settings").toStdString() << "\n"
        << run->output().right(4000).toStdString();
    ASSERT_TRUE(run->waitForLineCount(QStringLiteral("Return search loaded"), 1)) << run->output().right(4000).toStdString();
    ASSERT_TRUE(type(cashNumber, 5));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_return_search"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(focus(QStringLiteral("Return / Refund"))) << "the receipt's number found no sale";
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_refund"));
    // The dialog opens on its first stop as it reads, the return type's
    // other choice; Tab on to the line's + (its - is off at none, the
    // lines' scroll area is no stop); one tea.
    ASSERT_TRUE(key(QStringLiteral("Tab")));
    ASSERT_TRUE(key(QStringLiteral("space")));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_refund_one"));
    // Refunded in cash, the method offered first: Return creates it.
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] {
        return answer("SELECT COUNT(*) FROM invoices WHERE order_type = 'salesReturn'") == QStringLiteral("1");
    })) << "no return stored";
    // Its receipt, printed as the return is made.
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return printing.receiptJobs().size() >= 3; }, 120000))
        << "no refund receipt printed";

    // A tea back without its receipt, by keys alone: the return search's
    // way on without a document; the customer picked by typing, the reason
    // typed, the tea scanned; Enter on the empty search makes the credit note.
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_refunded"));
    ASSERT_TRUE(clickAndSeeChange(*run, orderTypeChip()));
    ASSERT_TRUE(run->waitForLineCount(QStringLiteral("Order type menu shown"), 2)) << run->output().right(4000).toStdString();
    ASSERT_TRUE(click(returnEntry()));
    ASSERT_TRUE(focus(QStringLiteral("Search Original Invoice"))) << run->output().right(4000).toStdString();
    ASSERT_TRUE(run->waitForLineCount(QStringLiteral("Return search loaded"), 2)) << run->output().right(4000).toStdString();
    // From the search, past the documents found, to the way on without one.
    ASSERT_TRUE(key(QStringLiteral("Tab")) && key(QStringLiteral("Tab")) && key(QStringLiteral("space")));
    ASSERT_TRUE(focus(QStringLiteral("Unreferenced Return"))) << "no unreferenced return";
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(focus(QStringLiteral("Select Customer"))) << "no customer picker";
    ASSERT_TRUE(type(QStringLiteral("Day Cu")));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_unreferenced_customer"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return !x_.findWindow(QStringLiteral("Select Customer"), 100); }))
        << "the typed name took no customer";
    ASSERT_TRUE(focus(QStringLiteral("Unreferenced Return")));
    ASSERT_TRUE(type(QStringLiteral("Lost receipt")) && key(QStringLiteral("Tab")));
    ASSERT_TRUE(orvo::test::scanCode(x_, kBarcode));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_unreferenced"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] {
        return answer("SELECT COUNT(*) FROM invoices WHERE order_type = 'creditNote'") == QStringLiteral("1");
    })) << "no credit note stored";
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return printing.receiptJobs().size() >= 4; }, 120000))
        << "no receipt printed for the credit note";

    // A quotation of one tea: the order type's menu, its fourth entry; Ctrl+Return stores and prints it.
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    ASSERT_TRUE(clickAndSeeChange(*run, orderTypeChip()));
    ASSERT_TRUE(run->waitForLineCount(QStringLiteral("Order type menu shown"), 3)) << run->output().right(4000).toStdString();
    ASSERT_TRUE(click(quotationEntry()));
    // A quotation is made out to a customer: picked by typing.
    ASSERT_TRUE(clickOpening(customerField(), QStringLiteral("Select Customer"))) << "no customer picker";
    ASSERT_TRUE(type(QStringLiteral("Day Cu")) && key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return !x_.findWindow(QStringLiteral("Select Customer"), 100); }));
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    failed = checkOutAt(*run, orderButton());
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_quotation"));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Return")));
    ASSERT_TRUE(run->waitForLineCount(kCompleted, 3)) << run->output().right(4000).toStdString();
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return printing.receiptJobs().size() >= 5; }, 120000))
        << "no receipt printed for the quotation";
    ASSERT_EQ(answer("SELECT COUNT(*) FROM invoices WHERE order_type = 'quotation'"), QStringLiteral("1"));
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    failed = ask(*run, QStringLiteral("Go to Orders"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    ASSERT_TRUE(run->waitForLine(QStringLiteral("Assistant opened page sales"), QStringLiteral("Assistant opened page pos")))
        << run->output().right(4000).toStdString();
    ASSERT_FALSE(settled(*run).isNull());
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_sales"));
    // Its Edit, on the newest card: the till takes it; one more tea, and
    // completing rewrites it and shows Sales again.
    const QString quotationNumber = answer("SELECT order_number FROM invoices WHERE order_type = 'quotation'");
    ASSERT_TRUE(clickAndSeeChange(*run, newestCardEdit()));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_editing"));
    failed = checkOutAt(*run, orderButton());
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    ASSERT_TRUE(key(QStringLiteral("ctrl+Return")));
    const bool shown = run->waitForLineCount(QStringLiteral("Edited document "), 1);
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_edit_completed"));
    ASSERT_TRUE(shown) << run->output().right(4000).toStdString();
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return printing.receiptJobs().size() >= 6; }, 120000))
        << "no receipt printed for the edited quotation";
    ASSERT_FALSE(settled(*run).isNull());
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_edited"));
    EXPECT_EQ(answer("SELECT printf('%s %s %.2f', order_type, order_number, total) FROM invoices WHERE order_type = 'quotation'"),
              QStringLiteral("quotation ") + quotationNumber + QStringLiteral(" 8.80"))
        << "rewritten under its own number, not added";
    failed = ask(*run, QStringLiteral("Go to POS"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    ASSERT_TRUE(run->waitForLineCount(QStringLiteral("Assistant opened page pos"), 2)) << run->output().right(4000).toStdString();

    // The close: the chip's menu, its last entry; counted as expected, the summary printed.
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    const bool menuShown = clickLogging(*run, sessionChip(), QStringLiteral("Session menu shown"));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_menu"));
    ASSERT_TRUE(menuShown) << run->output().right(4000).toStdString();
    ASSERT_TRUE(click(closeSessionEntry()));
    ASSERT_TRUE(focus(QStringLiteral("Close Session"))) << "no close dialog";
    ASSERT_TRUE(key(QStringLiteral("ctrl+a")) && type(QStringLiteral("55.00")));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_close"));
    // Back from the count: the close button, then the print button.
    ASSERT_TRUE(key(QStringLiteral("shift+Tab")) && key(QStringLiteral("shift+Tab")) && key(QStringLiteral("space")));
    // The print dialog, on the server's default queue: Return prints.
    ASSERT_TRUE(focusStartingWith(QStringLiteral("session-summary-"))) << "no print dialog";
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_print"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return printing.receiptJobs().size() >= 7; }, 120000))
        << "the summary never printed: " << printing.receiptJobs().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(focus(QStringLiteral("Close Session")));
    ASSERT_TRUE(key(QStringLiteral("Tab")) && key(QStringLiteral("space")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] {
        return answer("SELECT COUNT(*) FROM pos_sessions WHERE closed_at IS NOT NULL") == QStringLiteral("1");
    })) << "the session never closed";
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_closed"));
    // The closed session's details, shown after the close, put away.
    ASSERT_TRUE(focus(QStringLiteral("Session Details"))) << "no summary after the close: " << run->output().right(4000).toStdString();
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_closed_details"));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return !x_.findWindow(QStringLiteral("Session Details"), 100); }));

    // The day's customer's statement, from Contacts.
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    failed = ask(*run, QStringLiteral("Go to Contacts"));
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << run->output().right(4000).toStdString();
    ASSERT_TRUE(run->waitForLineCount(QStringLiteral("Assistant opened page contacts"), 2)) << run->output().right(4000).toStdString();
    ASSERT_FALSE(settled(*run).isNull());
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_statement_contacts"));
    ASSERT_TRUE(clickAndSeeChange(*run, balanceTile()));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_statement"));
    ASSERT_TRUE(clickAndSeeChange(*run, statementAll()));
    ASSERT_TRUE(clickAndSeeChange(*run, statementPrint()));
    orvo::test::keepScreen(x_, QStringLiteral("till_day_journey_statement_print"));
    ASSERT_TRUE(click(printStatementEntry()));
    ASSERT_TRUE(focusStartingWith(QStringLiteral("Statement of Account"))) << "no print dialog for the statement";
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return printing.receiptJobs().size() >= 8; }, 120000))
        << "the statement never printed";
    ASSERT_TRUE(orvo::test::waitOnProgram(*run, [&] { return printing.idle(); }, 120000)) << "jobs still queued";
    run.reset();

    // What the program stored, read after it quit: the two sales, the two refunds and the quotation.
    const QStringList numbers = answer("SELECT order_number FROM invoices ORDER BY id").split(QLatin1Char('\n'));
    ASSERT_EQ(numbers.size(), 5) << numbers.join(QLatin1Char(' ')).toStdString();
    // Each kind of document counts its own numbers.
    const QStringList kinds = answer("SELECT order_type || ' ' || order_number FROM invoices ORDER BY id").split(QLatin1Char('\n'));
    EXPECT_EQ(QSet<QString>(kinds.begin(), kinds.end()).size(), 5) << "one number for one document: "
                                                                   << kinds.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(numbers.at(0), cashNumber);
    EXPECT_EQ(answer("SELECT COUNT(*) FROM invoices WHERE pos_session_id = (SELECT id FROM pos_sessions) "
                     "AND order_type != 'quotation'"),
              QStringLiteral("4"))
        << "the sales and the refunds belong to the drawer opened before Contacts";
    EXPECT_EQ(answer("SELECT printf('%s %.2f %.2f %s %s', order_type, total, amount_paid, payment_method, payment_status) "
                     "FROM invoices WHERE order_type != 'quotation' ORDER BY id"),
              QStringLiteral("posOrder 8.80 8.80 Cash paid\nposOrder 13.20 5.00 Cash partiallyPaid\n"
                             "salesReturn 4.40 4.40 Cash paid\ncreditNote 4.40 4.40 Cash paid"));
    EXPECT_EQ(answer("SELECT printf('%s %s', c.name, i.cancellation_reason) FROM invoices i "
                     "JOIN contacts c ON c.id = i.customer_id WHERE i.order_type = 'creditNote'"),
              QStringLiteral("Day Customer Lost receipt"));
    EXPECT_EQ(answer("SELECT original_invoice_id = (SELECT MIN(id) FROM invoices) FROM invoices WHERE order_type = 'salesReturn'"),
              QStringLiteral("1"))
        << "the refund is against the sale its number found";
    EXPECT_EQ(session, answer("SELECT id FROM pos_sessions"));
    // The day's report as it opens (unpaid documents left out) nets the
    // refunds: 8.00 + 12.00 - 4.00 - 4.00 before tax; the quotation is no sale.
    {
        const auto db = orvo::AppDatabase::open(file);
        orvo::SalesReportFilters today;
        today.startDate = QDateTime(firstDay, QTime(0, 0));
        today.endDate = QDateTime::currentDateTime();
        const auto documents = orvo::ReportDocumentReader(*db).salesDocuments(today);
        const orvo::BasicMetrics metrics = orvo::SalesFigures::basicMetrics(documents);
        EXPECT_NEAR(metrics.totalRevenue, 12.00, 0.005);
        EXPECT_EQ(metrics.totalOrders, 4.0);
    }
    EXPECT_EQ(answer("SELECT printf('%.2f %.2f', expected_closing_balance, actual_closing_balance) FROM pos_sessions"),
              QStringLiteral("55.00 55.00"))
        << "float 50 + cash taken 8.80 + 5.00 - cash refunded 4.40 + 4.40";
    EXPECT_TRUE(partTitle->endsWith(numbers.at(1))) << "the part payment is titled " << partTitle->toStdString();

    // Printed: each sale's receipt under its own number, the refunds', then the summary.
    const QStringList jobs = printing.receiptJobs();
    ASSERT_EQ(jobs.size(), 8) << jobs.join(QLatin1Char(' ')).toStdString();
    const QString cash = pdfText(jobs.at(0));
    EXPECT_TRUE(cash.contains(numbers.at(0)) && cash.contains(QStringLiteral("$8.80"))) << cash.toStdString();
    EXPECT_FALSE(cash.contains(numbers.at(1))) << cash.toStdString();
    const QString part = pdfText(jobs.at(1));
    EXPECT_TRUE(part.contains(numbers.at(1)) && part.contains(QStringLiteral("$13.20"))) << part.toStdString();
    const QString refund = pdfText(jobs.at(2));
    EXPECT_TRUE(refund.contains(numbers.at(2)) && refund.contains(QStringLiteral("4.40"))) << refund.toStdString();
    const QString credit = pdfText(jobs.at(3));
    EXPECT_TRUE(credit.contains(numbers.at(3)) && credit.contains(QStringLiteral("4.40"))) << credit.toStdString();
    // Each slip says what it is and what went back, never a sale's TOTAL and Amount Paid.
    for (const auto& [slip, kind] : {std::pair{&refund, "RETURN"}, std::pair{&credit, "CREDIT NOTE"}}) {
        EXPECT_TRUE(slip->contains(QLatin1String(kind)) && slip->contains(QStringLiteral("REFUNDED")) &&
                    slip->contains(QStringLiteral("Paid back")))
            << slip->toStdString();
        EXPECT_FALSE(slip->contains(QStringLiteral("TOTAL")) || slip->contains(QStringLiteral("Amount Paid")))
            << slip->toStdString();
    }
    // Taken from the drawer: a minus, as the close dialog shows it.
    // The quotation's receipts, before and after the edit, under its own number.
    for (const auto& [job, total] : {std::pair{4, "$4.40"}, std::pair{5, "$8.80"}}) {
        const QString quoted = pdfText(jobs.at(job));
        EXPECT_TRUE(quoted.contains(quotationNumber) && quoted.contains(QString::fromLatin1(total))) << quoted.toStdString();
    }
    const QString summary = pdfText(jobs.at(6));
    for (const char* figure : {"Opening balance: $50.00", "Cash sales: +$13.80", "Cash refunds: -$8.80",
                               "Expected closing balance: $55.00", "Actual closing balance: $55.00"})
        EXPECT_TRUE(summary.contains(QString::fromLatin1(figure))) << figure << " in\n" << summary.toStdString();
    // The customer's statement lists the day's documents by their own numbers.
    const QString statement = pdfText(jobs.at(7));
    for (const QString& number : {numbers.at(1), numbers.at(3)})
        EXPECT_TRUE(statement.contains(number)) << number.toStdString() << " in\n" << statement.toStdString();
    EXPECT_TRUE(statement.contains(QStringLiteral("8.20"))) << statement.toStdString();
    for (const QString& id : answer("SELECT id FROM invoices").split(QLatin1Char('\n')))
        EXPECT_FALSE(statement.contains(QStringLiteral("#") + id + QLatin1Char(' '))) << "a row id in\n" << statement.toStdString();
}

}  // namespace
