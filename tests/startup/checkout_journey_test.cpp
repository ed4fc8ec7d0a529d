// A sale at the till of the real program, as a cashier makes it: signed in
// on a real (virtual) X display, a product scanned by a keyboard wedge, the
// checkout opened from the cart's order button, its PDF preview read for the
// tax row, then Print & Complete and the payment step confirmed. One
// document is stored, and exactly one job reaches the receipt queue of a private
// CUPS server (tests/support/cups_queue.sh) holding the product, the total
// and the number the document got. With the kitchen display switched on,
// the kitchen display process (started as the till starts it, for the
// signed-in user) has the sale on its board within a second, read from the
// two processes' log timestamps.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_print_server.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

namespace {

using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;
using orvo::test::PrintServer;
using orvo::test::pdfText;

// The start check has ended: a login page shown after it is the one to sign in on.
const QString kBarcode = QStringLiteral("4006381333931");

using orvo::test::keepScreen;
using orvo::test::pressKey;
using orvo::test::typeKeys;
using orvo::test::typeSignIn;

// The time stamp of the first console line holding `text`, or none.
std::optional<QDateTime> loggedAt(const QStringList& lines, const QString& text)
{
    // A colour escape may come before the stamp.
    static const QRegularExpression stamped(QStringLiteral("\\[(\\d{4}-\\d\\d-\\d\\dT[\\d:.]+)\\]"));
    for (const QString& line : lines) {
        if (!line.contains(text)) continue;
        const QRegularExpressionMatch match = stamped.match(line);
        if (!match.hasMatch()) continue;
        const QString stamp = match.captured(1);
        const qsizetype dot = stamp.indexOf(QLatin1Char('.'));
        QDateTime at = QDateTime::fromString(stamp.left(dot), Qt::ISODate);
        if (!at.isValid()) return std::nullopt;
        // Milliseconds, then microseconds when the logger wrote them.
        const QString fraction = dot < 0 ? QString() : (stamp.mid(dot + 1) + QStringLiteral("000000")).left(6);
        return at.addMSecs(fraction.left(3).toInt()).addMSecs(fraction.mid(3).toInt() >= 500 ? 1 : 0);
    }
    return std::nullopt;
}

class CheckoutJourney : public ::testing::Test {
protected:
    bool type(const QString& text, int delayMs = 40) { return typeKeys(x_, text, delayMs); }
    bool key(const QString& k) { return pressKey(x_, k); }
    bool focus(const QString& title) { return orvo::test::focusWindow(x_, title); }
    QImage window(const QRect& frame)
    {
        return orvo::test::grabbedFrame(x_, shots_.filePath(QStringLiteral("screen.png")), frame);
    }

    XDisplay x_;
    QTemporaryDir shots_;
};

TEST_F(CheckoutJourney, AScannedSaleIsPrintedCompletedUnderItsStoredNumberAndReachesTheKitchen)
{
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    PrintServer printing;
    ASSERT_TRUE(printing.ready()) << "the private print server did not start";
    ASSERT_FALSE(x_.name().isEmpty()) << x_.error().toStdString();
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("till"));
    (void)cluster.provisionAccount(accountDb);
    cluster.addUser(QStringLiteral("real_cashier"), orvo::PasswordHasher::hash(QStringLiteral("till-day-1")), accountDb);

    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(cluster.newLoginRole()).toUtf8());
    QTemporaryDir temp;
    QProcessEnvironment env = x_.environmentFor(installation.environment());
    printing.addTo(env);
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    // Previews go to the program's private cache, here inside `temp`.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), temp.path());

    // First start: signing in makes the business file.
    {
        OrvoRun first(installation, {}, env);
        ASSERT_TRUE(first.waitForLine(kLoginShown, kProgress)) << first.output().toStdString();
        ASSERT_TRUE(focus(QStringLiteral("orvo")));
        ASSERT_TRUE(typeSignIn(x_, QStringLiteral("cashier"), QStringLiteral("till-day-1")));
        ASSERT_TRUE(first.waitForLine(kHomeShown, kLoginShown, 120000)) << first.output().toStdString();
        first.kill();
    }
    const QString file = orvo::test::signedInBusinessFile(installation);
    ASSERT_FALSE(file.isEmpty()) << "no business file under " << installation.localAppData().toStdString();
    // The shop: the till and the kitchen display switched on, one product, prices with 10 % tax added.
    const QString seeded = orvo::test::sqliteAnswer(file, QStringLiteral(
        "INSERT INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty) "
        "VALUES ('p-tea', '%1', 'Journey Tea', 4.5, 2.0, 50, 50);"
        "DELETE FROM schema_features WHERE feature_name = 'pos';"
        "INSERT INTO schema_features (feature_name, is_enabled) VALUES ('pos', 1);"
        "DELETE FROM schema_features WHERE feature_name = 'kitchen_display';"
        "INSERT INTO schema_features (feature_name, is_enabled) VALUES ('kitchen_display', 1);"
        "INSERT OR IGNORE INTO settings (id) VALUES (1);"
        "UPDATE settings SET company_name = 'Journey Shop', tax_percentage = 10, show_taxes = 1, tax_included = 0, "
        "require_pos_session_before_selling = 0;"
        "SELECT COUNT(*) FROM products;").arg(kBarcode));
    ASSERT_EQ(seeded, QStringLiteral("1")) << seeded.toStdString();

    // Second start: signed in again, the home opens on the till.
    OrvoRun run(installation, {}, env);
    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] {
        const QString out = run.output();
        const qsizetype progress = out.lastIndexOf(kProgress);
        return out.contains(kHomeShown) || (progress >= 0 && out.indexOf(kLoginShown, progress) >= 0);
    }, 120000)) << run.output().toStdString();
    if (!run.output().contains(kHomeShown)) {
        ASSERT_TRUE(focus(QStringLiteral("orvo")));
        ASSERT_TRUE(typeSignIn(x_, QStringLiteral("cashier"), QStringLiteral("till-day-1")));
        ASSERT_TRUE(run.waitForLine(kHomeShown, kLoginShown, 120000)) << run.output().toStdString();
    }
    ASSERT_TRUE(run.waitForLine(QStringLiteral("[DraftCart] Successfully restored"), kHomeShown)) << run.output().toStdString();

    // The kitchen display of the signed-in user ("app_<user>.db"), offscreen
    // so it takes no focus from the till; its board is up and empty first.
    const QString user = QFileInfo(file).completeBaseName().mid(4);
    OrvoRun kitchen(installation, {QStringLiteral("0"), QStringLiteral("kitchen_display"), user},
                    installation.environment());
    ASSERT_TRUE(kitchen.waitForLine(QStringLiteral("Kitchen display installed 0 orders"), {}, 120000))
        << kitchen.output().toStdString();
    const auto main = x_.findWindow(QStringLiteral("orvo"));
    ASSERT_TRUE(main.has_value());
    const auto frame = x_.windowGeometry(*main);
    ASSERT_TRUE(frame.has_value());
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    // The till painted and settled: two looks in a row see the same picture.
    QImage empty = window(*frame);
    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] {
        const QImage again = window(*frame);
        const bool same = !again.isNull() && again == empty;
        empty = again;
        return same;
    })) << "the till never settled";
    keepScreen(x_, QStringLiteral("checkout_journey_till"));

    // A scanner types fast and ends with Enter.
    ASSERT_TRUE(type(kBarcode, 5) && key(QStringLiteral("Return")));
    ASSERT_TRUE(run.waitForLine(QStringLiteral("[DraftCart] After filtering: 1 sessions"), kHomeShown))
        << "the scan put nothing in the cart\n" << run.output().right(4000).toStdString();
    std::optional<QPoint> button;
    const bool lit = orvo::test::waitOnProgram(run, [&] { return (button = orvo::test::cartOrderButton(empty, window(*frame))).has_value(); });
    keepScreen(x_, QStringLiteral("checkout_journey_scanned"));
    ASSERT_TRUE(lit) << "no order button lit up";
    const QPoint at = frame->topLeft() + *button;
    ASSERT_TRUE(x_.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                            QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Checkout asked for"), kHomeShown)) << run.output().right(4000).toStdString();
    ASSERT_TRUE(focus(QStringLiteral("Order Checkout"))) << "no checkout dialog";
    keepScreen(x_, QStringLiteral("checkout_journey_dialog"));

    // The preview is shown inside the program; from it, the same receipt as
    // a PDF in the private cache, with its tax row.
    ASSERT_TRUE(key(QStringLiteral("ctrl+shift+p")));
    ASSERT_TRUE(focus(QStringLiteral("Receipt Preview"))) << "no preview window";
    keepScreen(x_, QStringLiteral("checkout_journey_preview"));
    ASSERT_TRUE(key(QStringLiteral("ctrl+o")));
    QString previewFile;
    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] {
        const QDir previews(QDir(temp.path()).filePath(QStringLiteral("Orvo/previews")));
        const QStringList found = previews.entryList({QStringLiteral("receipt_*.pdf")}, QDir::Files);
        if (!found.isEmpty()) previewFile = previews.filePath(found.first());
        return !previewFile.isEmpty() && pdfText(previewFile).contains(QStringLiteral("Journey Tea"));
    })) << "no preview written in " << temp.path().toStdString();
    const QString preview = pdfText(previewFile);
    EXPECT_TRUE(preview.contains(QStringLiteral("Tax (10.0%)"))) << preview.toStdString();
    ASSERT_TRUE(focus(QStringLiteral("Receipt Preview")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));

    // Print & Complete, then the payment step takes cash, the exact amount.
    ASSERT_TRUE(focus(QStringLiteral("Order Checkout")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+Return")));
    ASSERT_TRUE(focus(QStringLiteral("Payment"))) << "no payment step";
    keepScreen(x_, QStringLiteral("checkout_journey_payment"));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(run.waitForLine(QStringLiteral("Order completed: POS Order #"), kHomeShown)) << run.output().right(4000).toStdString();
    const QString id = orvo::test::sqliteAnswer(file, QStringLiteral("SELECT id FROM invoices"));
    EXPECT_TRUE(run.output().contains(QStringLiteral("Order %1 marked for preparation").arg(id)))
        << run.output().right(4000).toStdString();
    const QString onBoard = QStringLiteral("Kitchen display installed 1 orders: %1:new").arg(id);
    ASSERT_TRUE(kitchen.waitForLine(onBoard, {}, 60000)) << kitchen.output().right(4000).toStdString();
    const auto completedAt = loggedAt(run.output().split(QLatin1Char('\n')), QStringLiteral("Order completed: POS Order #"));
    const auto shownAt = loggedAt(kitchen.output().split(QLatin1Char('\n')), onBoard);
    ASSERT_TRUE(completedAt && shownAt) << run.output().right(2000).toStdString();
    const qint64 lagMs = completedAt->msecsTo(*shownAt);
    std::printf("kitchen board shows the order %lld ms after the till completed it\n", static_cast<long long>(lagMs));
    EXPECT_LE(lagMs, 1000) << "the order reached the kitchen board " << lagMs << " ms after completion";

    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] { return !printing.receiptJobs().isEmpty(); }, 120000))
        << "no print job";
    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] { return printing.idle(); }, 120000)) << "jobs still queued";
    EXPECT_EQ(printing.receiptJobs().size(), 1)
        << "one print job for one sale: " << printing.receiptJobs().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(orvo::test::sqliteAnswer(file, QStringLiteral("SELECT COUNT(*) FROM invoices")), QStringLiteral("1"));
    const QString number = orvo::test::sqliteAnswer(file, QStringLiteral("SELECT order_number FROM invoices"));
    const QString method = orvo::test::sqliteAnswer(file, QStringLiteral("SELECT payment_method FROM invoices"));
    EXPECT_EQ(method, QStringLiteral("Cash"));
    ASSERT_FALSE(number.isEmpty());
    const QString printed = pdfText(printing.receiptJobs().value(0));
    EXPECT_TRUE(printed.contains(QStringLiteral("Journey Tea"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("$4.95"))) << "4.50 with 10 % tax\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(number)) << number.toStdString() << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Tax (10.0%)"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("LBP"))) << "no second currency without a rate\n" << printed.toStdString();
    EXPECT_FALSE(run.output().contains(QStringLiteral("ERROR: AddressSanitizer")));
    EXPECT_FALSE(kitchen.output().contains(QStringLiteral("ERROR: AddressSanitizer")));
}

}  // namespace
