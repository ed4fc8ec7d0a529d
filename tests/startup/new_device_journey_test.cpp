// A new device of a grown business sells while its first sync runs: the
// account's database on the test cluster holds tens of thousands of
// products, customers and sales; a fresh installation (no business file)
// starts the real `orvo` on a virtual X display and signs in by keyboard.
// While the program's progress line (read through the accessibility bus)
// and its log say the first sync is still pulling, a product of the
// catalogue's first page is scanned as a keyboard wedge types it, then one
// made on the server after the sync began, which this device does not hold
// yet (the till asks the server for it); the business sells without a cash
// session, and its settings, brought before the catalogue, are already the
// till's: the sale is paid without a drawer asked for, all by keyboard, and
// its end read on the bus.
// Once the sync is over, the sale is in the local file once and on the
// server once, and both products' stock is one lower in both.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/accessibility_bus.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using orvo::test::kCompleted;
using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::AccessibilityBus;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;
using orvo::test::waitForObject;

const QString kSyncStarted = QStringLiteral("Starting sync with progress tracking...");
// What the till's cover says while it asks for a cash session.
const QString kSessionCover = QStringLiteral("Open a session to begin processing sales");
const QString kSyncStepsEnded = QStringLiteral("Full sync steps finished");
const QString kPassword = QStringLiteral("new-till-1");
const QString kBarcode = QStringLiteral("4006381333931");
// The lowest id of the catalogue: its rows carry no change mark yet, so the
// first pull takes them in id order and this product comes in its first page.
const std::string kProductId = "00000000-0000-4000-8000-000000000001";
const std::string kWarehouseId = "00000000-0000-4000-8000-0000000000aa";
// Made on the server once the first sync is under way: the run's pull reaches
// it last, so the till scans it before this device holds it.
const std::string kLateId = "ffffffff-ffff-4fff-bfff-ffffffffffff";
const QString kLateBarcode = QStringLiteral("4006381333948");
constexpr int kLateStock = 25;
constexpr int kOpeningStock = 40;

constexpr int kProducts = 20'000;
constexpr int kCustomers = 5'000;
constexpr int kSales = 10'000;
constexpr int kLinesPerSale = 5;

// The grown business, made set by set. The history is written as an import
// writes it, with the triggers off: its stock is stated per warehouse and
// summed into the products here, and its sales moved no stock.
void growAccount(pqxx::connection& server)
{
    const std::string n = std::to_string(kProducts);
    pqxx::work tx(server);
    tx.exec0("SET LOCAL session_replication_role = replica");
    tx.exec0("INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES ('pos', true, now())");
    tx.exec0("INSERT INTO public.warehouses (id, name, code, is_default) VALUES ('" + kWarehouseId + "', 'Main', 'MAIN', true)");
    tx.exec0("INSERT INTO public.settings (company_name, default_warehouse_id, require_pos_session_before_selling) "
             "VALUES ('Grown Shop', '" + kWarehouseId + "', false)");
    tx.exec0("INSERT INTO public.contacts (id, name, phone_number, email, is_customer) "
             "SELECT gen_random_uuid(), 'Customer ' || g, '+961 3 ' || g, 'c' || g || '@x.lb', true "
             "FROM generate_series(1, " + std::to_string(kCustomers) + ") g");
    tx.exec0("INSERT INTO public.products (id, name, barcode, price, cost, category) "
             "VALUES ('" + kProductId + "', 'Journey Tea', '" + kBarcode.toStdString() + "', 4.5, 2.0, 'Tea') ");
    tx.exec0("INSERT INTO public.products (id, name, barcode, price, cost, category) "
             "SELECT gen_random_uuid(), 'Product ' || g, 'B' || g, 1 + g % 50, g % 30, 'Shelf' "
             "FROM generate_series(1, " + n + ") g");
    tx.exec0("INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) "
             "SELECT '" + kWarehouseId + "', id, CASE WHEN id = '" + kProductId + "' THEN " +
             std::to_string(kOpeningStock) + " ELSE 100 END FROM public.products");
    tx.exec0("UPDATE public.products p SET stock_qty = s.stock_quantity FROM public.warehouse_stock s WHERE s.product_id = p.id");
    tx.exec0("CREATE TEMP TABLE c ON COMMIT DROP AS SELECT row_number() OVER () AS n, id FROM public.contacts");
    tx.exec0("CREATE TEMP TABLE p ON COMMIT DROP AS SELECT row_number() OVER () AS n, id, name, price "
             "FROM public.products WHERE id <> '" + kProductId + "'");
    tx.exec0("INSERT INTO public.invoices (order_type, order_number, warehouse_id, customer_id, subtotal, total, "
             "amount_paid, payment_status, payment_method) "
             "SELECT 'posOrder', 'H-' || g, '" + kWarehouseId + "', c.id, 10, 10, 10, 'paid', 'Cash' "
             "FROM generate_series(1, " + std::to_string(kSales) + ") g JOIN c ON c.n = 1 + g % " +
             std::to_string(kCustomers));
    tx.exec0("INSERT INTO public.invoice_lines (invoice_id, product_id, product_name, quantity, price, line_total) "
             "SELECT i.id, p.id, p.name, 1, p.price, p.price FROM public.invoices i "
             "CROSS JOIN generate_series(1, " + std::to_string(kLinesPerSale) + ") k "
             "JOIN p ON p.n = 1 + (i.id * 7 + k) % " + n);
    tx.commit();
    orvo::test::execute(server, "ANALYZE");
}

// What a shelf left wrong needs: the product's stored stock rows, its moves
// not booked on the server yet, and the program's lines about the stock steps
// and the sale.
std::string stockTrace(OrvoRun& run, const QString& file)
{
    const QString product = QString::fromStdString(kProductId);
    const auto rows = [&](const QString& sql) { return orvo::test::sqliteAnswer(file, sql.arg(product)); };
    const QStringList lines = run.output().split(QLatin1Char('\n')).filter(QRegularExpression(
        QStringLiteral("WAREHOUSE_STOCK|PRODUCTS PULL|[Ss]tock|ompleted|Order ")));
    return ("\nstored warehouse_stock (id|stock|display|pushed|updated): " +
            rows(QStringLiteral("SELECT id || '|' || stock_quantity || '|' || display_stock_quantity || '|' || is_pushed || "
                                "'|' || updated_at FROM warehouse_stock WHERE product_id = '%1'")) +
            "\nstored product (stock|display|pushed): " +
            rows(QStringLiteral("SELECT stock_qty || '|' || display_stock_qty || '|' || is_pushed FROM products WHERE id = '%1'")) +
            "\nunbooked moves: " +
            rows(QStringLiteral("SELECT group_concat(document || ' ' || quantity, ', ') FROM sync_unbooked_stock "
                                "WHERE product_id = '%1'")) +
            "\nthe program's stock lines:\n" + lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join(QLatin1Char('\n')))
        .toStdString();
}

class NewDeviceJourney : public ::testing::Test {
protected:
    bool key(const QString& k) { return orvo::test::pressKey(x_, k); }
    bool focus(const QString& title) { return orvo::test::focusWindow(x_, title); }

    XDisplay x_;
};

TEST_F(NewDeviceJourney, ANewDeviceSellsAScannedProductWhileItsFirstSyncRuns)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        GTEST_SKIP() << "at-spi2-core is not installed";
    orvo::test::RemoteTestEnv cluster;
    ASSERT_TRUE(cluster.ready());
    ASSERT_FALSE(x_.name().isEmpty()) << x_.error().toStdString();
    AccessibilityBus bus;
    ASSERT_TRUE(bus.ready()) << bus.error().toStdString();
    const QString accountDb = cluster.newDatabaseName(QStringLiteral("grown"));
    const auto account = cluster.provisionAccount(accountDb);
    cluster.maintainAsOwner(accountDb, account);
    cluster.addUser(QStringLiteral("real_newtill"), orvo::PasswordHasher::hash(kPassword), accountDb);
    auto server = cluster.connect(accountDb);
    {
        QElapsedTimer seeding;
        seeding.start();
        growAccount(*server);
        std::printf("grown account seeded in %lld ms\n", static_cast<long long>(seeding.elapsed()));
    }

    OrvoInstallation installation;
    installation.writeDataFile(QStringLiteral(".env"), cluster.envTextAs(cluster.newLoginRole()).toUtf8());
    OrvoRun run(installation, {}, bus.environmentFor(x_.environmentFor(installation.environment())));
    ASSERT_TRUE(run.waitForLine(kLoginShown, kProgress)) << run.output().toStdString();
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    ASSERT_TRUE(orvo::test::typeSignIn(x_, QStringLiteral("newtill"), kPassword));
    ASSERT_TRUE(run.waitForLine(kHomeShown, kLoginShown, 120000)) << run.output().toStdString();
    // The till is the home of a business with the till switched on; the
    // product comes with the first page of the catalogue.
    const QString tea = waitForObject(run, bus, {QStringLiteral("list item\tJourney Tea\t"), QStringLiteral("Stock: 40")}, 120000);
    ASSERT_FALSE(tea.isEmpty()) << bus.states().toStdString() << run.output().right(6000).toStdString();
    // Still pulling: the program's own progress line, and its log.
    const QString pulling = waitForObject(run, bus, {QStringLiteral("label\t"), QStringLiteral(" from the server: ")}, 10000);
    ASSERT_FALSE(pulling.isEmpty()) << "no sync progress shown before the sale\n" << bus.states().toStdString();
    ASSERT_FALSE(run.output().contains(kSyncStepsEnded)) << "the first sync ended before the sale began";
    std::printf("before the sale: %s\n", qPrintable(pulling.simplified()));
    const QString file = orvo::test::signedInBusinessFile(installation);
    ASSERT_FALSE(file.isEmpty());
    const auto answer = [&](const QString& sql) { return orvo::test::sqliteAnswer(file, sql); };
    orvo::test::execute(*server, "INSERT INTO public.products (id, name, barcode, price, cost, category) VALUES ('" +
                                     kLateId + "', 'Journey Honey', '" + kLateBarcode.toStdString() + "', 7, 3, 'Tea')");
    orvo::test::execute(*server, "INSERT INTO public.warehouse_stock (warehouse_id, product_id, stock_quantity) VALUES ('" +
                                     kWarehouseId + "', '" + kLateId + "', " + std::to_string(kLateStock) + ")");
    const QString lateHere = QStringLiteral("SELECT COUNT(*) FROM products WHERE id = '%1'").arg(QString::fromStdString(kLateId));
    ASSERT_EQ(answer(lateHere), QStringLiteral("0"));

    // A scanner types fast and ends with Enter; the cart's order button
    // comes alive. How long the bus took to show it is printed, not judged.
    ASSERT_TRUE(focus(QStringLiteral("orvo")));
    ASSERT_TRUE(orvo::test::scanCode(x_, kBarcode));
    QElapsedTimer answered;
    answered.start();
    ASSERT_FALSE(waitForObject(run, bus, {QStringLiteral("push button\tPlace order\t")}).isEmpty())
        << "the scan put nothing in the cart\n" << bus.states().toStdString() << run.output().right(4000).toStdString();
    std::printf("the scan reached the cart as seen on the bus within %lld ms\n", static_cast<long long>(answered.elapsed()));
    // The product this device does not hold yet is asked of the server and sold too.
    ASSERT_TRUE(orvo::test::scanCode(x_, kLateBarcode));
    // On two loaded cores the fetch (the server asked twice, a write to the
    // file the sync is filling) may take long; a lost one never comes.
    answered.restart();
    const bool fetched = run.waitForLine(QStringLiteral("Scanned product fetched from the server"), kHomeShown, 180000);
    std::printf("the scan's fetch from the server %s within %lld ms\n", fetched ? "was logged" : "was not logged",
                static_cast<long long>(answered.elapsed()));
    ASSERT_TRUE(fetched) << "the program's lines on the scan, the connection and its errors:\n"
                         << run.output()
                                .split(QLatin1Char('\n'))
                                .filter(QRegularExpression(QStringLiteral(
                                    "[Ss]can|[Bb]arcode|PostgreSQL|[Cc]onnect|Error|ERROR|WARN|pullSingle|Notice")))
                                .join(QLatin1Char('\n'))
                                .right(6000)
                                .toStdString()
                         << "\n" << bus.states().toStdString();
    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] {
        return answer(QStringLiteral("SELECT COUNT(*) FROM draft_cart_sessions WHERE session_data LIKE '%%1%'")
                          .arg(QString::fromStdString(kLateId))) == QStringLiteral("1");
    })) << "the fetched product never reached the cart";
    // The business's settings came before the catalogue: while the products
    // still come in, the till keeps to its rule (no cash session required)
    // and covers nothing, where a new file's own rule would ask for a drawer.
    EXPECT_EQ(answer(QStringLiteral("SELECT require_pos_session_before_selling FROM settings WHERE id = 1")),
              QStringLiteral("0"));
    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] { return !bus.states().contains(kSessionCover); }))
        << "the till still asks for a drawer\n" << bus.states().toStdString();
    // F12 checks out; Enter completes, Enter takes the exact amount in cash.
    ASSERT_TRUE(key(QStringLiteral("F12")));
    ASSERT_TRUE(focus(QStringLiteral("Order Checkout"))) << "no checkout\n" << run.output().right(4000).toStdString();
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(focus(QStringLiteral("Payment"))) << "no payment step\n" << run.output().right(4000).toStdString();
    // What the cashier sees: the sale told done (a notice of a few seconds,
    // so watched for from before the key), the cart ready for the next, the
    // shelf one lower. The first sync is still running (the log's order
    // below), though its bar may rest between tables with nothing to bring.
    const std::unique_ptr<QProcess> notice = bus.watch(QStringLiteral("completed successfully"), 4);
    ASSERT_TRUE(key(QStringLiteral("Return")));
    QString unseen;
    const QString told = orvo::test::AccessibilityBus::seen(*notice, [&run] { run.pump(0); }, 60000, &unseen);
    std::printf("the sale's notice as the bus read it: %s\n", qPrintable(told));
    ASSERT_TRUE(run.waitForLine(kCompleted, kHomeShown)) << run.output().right(4000).toStdString();
    const QString number = answer(QStringLiteral("SELECT order_number FROM invoices WHERE order_number NOT LIKE 'H-%'"));
    ASSERT_FALSE(number.isEmpty() || number.startsWith(QLatin1Char('<'))) << number.toStdString();
    // The number is kept whole at its hyphen by an invisible word joiner.
    EXPECT_TRUE(QString(told).remove(QChar(0x2060)).contains(number))
        << "told: " << told.toStdString() << unseen.toStdString() << "\nthe program's notices and completions:\n"
        << run.output().split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("Notice|ompleted|Receipt|print")))
               .join(QLatin1Char('\n')).toStdString()
        << "\n" << bus.states().toStdString();
    // The sale puts the shelf one lower itself; a reload of the catalogue
    // after a page of the sync may come between, on two busy cores.
    const QString sold = waitForObject(run, bus, {QStringLiteral("list item\tJourney Tea\t"), QStringLiteral("Stock: 39")}, 60000);
    const QString after = bus.states();
    orvo::test::keepScreen(x_, QStringLiteral("new_device_journey_sold"));
    EXPECT_FALSE(sold.isEmpty()) << after.toStdString() << stockTrace(run, file);
    EXPECT_TRUE(after.contains(QStringLiteral("label\tCart is empty"))) << after.toStdString();
    ASSERT_TRUE(run.waitForLine(kSyncStepsEnded, kSyncStarted, 240000)) << run.output().right(6000).toStdString();
    const QString log = run.output();
    EXPECT_LT(log.indexOf(kCompleted), log.indexOf(kSyncStepsEnded, log.indexOf(kSyncStarted)))
        << "the sale was completed after the first sync had ended";

    // Once the sync is over: the sale once here and once on the server, and
    // the product one lower in both, in its warehouse and in all.
    const std::string product = "'" + kProductId + "'";
    const auto onServer = [&](const std::string& sql) { return orvo::test::queryText(*server, sql); };
    ASSERT_TRUE(orvo::test::waitOnProgram(run, [&] {
        return onServer("SELECT count(*) FROM public.invoice_lines WHERE product_id = " + product) == QStringLiteral("1");
    }, 120000)) << "the sale never reached the server";
    const QString expected = QStringLiteral("%1 %2").arg(kOpeningStock - 1).arg(kOpeningStock - 1);
    const QString localStock = QStringLiteral(
        "SELECT (SELECT SUM(stock_quantity) FROM warehouse_stock WHERE product_id = '%1' AND deleted_at IS NULL) "
        "|| ' ' || (SELECT stock_qty FROM products WHERE id = '%1')").arg(QString::fromStdString(kProductId));
    const bool settled = orvo::test::waitOnProgram(run, [&] { return answer(localStock) == expected; }, 120000);
    EXPECT_TRUE(settled) << "local stock: " << answer(localStock).toStdString() << stockTrace(run, file);
    EXPECT_EQ(onServer("SELECT string_agg(w.code || ' ' || s.stock_quantity, ',') FROM public.warehouse_stock s "
                       "JOIN public.warehouses w ON w.id = s.warehouse_id WHERE s.product_id = " + product +
                       " AND s.deleted_at IS NULL"),
              QStringLiteral("MAIN %1").arg(kOpeningStock - 1));
    EXPECT_EQ(onServer("SELECT stock_qty FROM public.products WHERE id = " + product), QString::number(kOpeningStock - 1));
    EXPECT_EQ(onServer("SELECT stock_quantity FROM public.warehouse_stock WHERE product_id = '" + kLateId + "'"),
              QString::number(kLateStock - 1));
    EXPECT_EQ(answer(QStringLiteral("SELECT COUNT(*) FROM invoice_lines WHERE product_id = '%1'").arg(QString::fromStdString(kLateId))),
              QStringLiteral("1"));
    EXPECT_EQ(answer(QStringLiteral("SELECT warehouse_id FROM warehouse_stock WHERE product_id = '%1' AND deleted_at IS NULL")
                         .arg(QString::fromStdString(kProductId))),
              QString::fromStdString(kWarehouseId));
    const std::string quoted = "'" + number.toStdString() + "'";
    EXPECT_EQ(onServer("SELECT count(*) FROM public.invoices WHERE order_number = " + quoted), QStringLiteral("1"));
    EXPECT_EQ(onServer("SELECT count(*) FROM public.invoices"), QString::number(kSales + 1));
    EXPECT_EQ(answer(QStringLiteral("SELECT COUNT(*) FROM invoices WHERE order_number = '%1'").arg(number)), QStringLiteral("1"));
    EXPECT_EQ(answer(QStringLiteral("SELECT COUNT(*) FROM invoices")), QString::number(kSales + 1));
    EXPECT_EQ(answer(QStringLiteral("SELECT COUNT(*) FROM invoice_lines WHERE product_id = '%1'")
                         .arg(QString::fromStdString(kProductId))),
              QStringLiteral("1"));
    EXPECT_FALSE(log.contains(QStringLiteral("ERROR: AddressSanitizer")));
}

}  // namespace
