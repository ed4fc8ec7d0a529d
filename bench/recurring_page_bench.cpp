// The Services page on a business file of 2,000 subscriptions, 20,000
// contacts and 100,000 documents: its load (what the worker runs) against the
// bare SQLite C API reading the same rows (the aim: at most twice that), and
// one search keystroke on each tab with the list repainted (the aim: under
// 16 ms), offscreen.
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "bench/quiet_sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/features/core/feature_manager.h"
#include "app/features/recurring/services/subscription_service.h"
#include "base/sqlite/transaction.h"
#include "app/features/recurring/pages/recurring_products_page.h"
#include "app/features/recurring/services/recurring_page_data.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/features/recurring/services/subscription_rows.h"
#include "app/features/recurring/widgets/recurring_product_grid.h"
#include "app/features/recurring/widgets/subscription_list_view.h"
#include "app/services/money/money_settings_loader.h"
#include "bench/bare_sqlite.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

// Measures the Services page in two stages: reading its data, and filtering and painting it once
// loaded. The load is timed whole, as plain SQLite statements and split into parts, so a slow
// total can be traced to one read. The keystroke benchmarks build a real page, wait for its
// background load and then change the search text in the timed loop. All of them share one
// database file, filled by whichever benchmark runs first and fetched before timing starts.
constexpr int kSubscriptions = 2'000;
// Subscription i belongs to contact i * 7, so this must exceed 1,999 * 7 = 13,993 for every
// subscription to have its customer.
constexpr int kContacts = 20'000;
constexpr int kDocuments = 100'000;
constexpr int kServices = 300;

// Keep dir first: the destructor body closes bare, then the members go in reverse order, so the
// database is closed before its folder is removed.
struct PageBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;
    sqlite3* bare = nullptr;

    PageBenchFile()
    {
        const QString path = dir.filePath(QStringLiteral("recurring_page_bench.db"));
        db = AppDatabase::open(path);
        sl().resetForTesting();
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        fill();
        // This second connection is read-only and opened after fill has committed, so it sees the
        // full file and cannot change what the page reads.
        if (sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the file bare");
    }
    ~PageBenchFile() { sqlite3_close(bare); }

    void fill()
    {
        auto& c = db->connection();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const qint64 day = 24 * 3600;
        // A single transaction spares SQLite a commit for each of the more than 200,000 inserts.
        sql::Transaction tx(c);
        for (int i = 0; i < kContacts; ++i)
            c.execute("INSERT INTO contacts (id, name, phone_number) VALUES (?, ?, ?)",
                      {QStringLiteral("c%1").arg(i), QStringLiteral("Customer %1").arg(i),
                       QStringLiteral("+961%1").arg(i)});
        // Ordinary products, which the sales below refer to; with the 300 services they bring the
        // catalogue to 2,300 rows.
        for (int i = 0; i < 2'000; ++i)
            c.execute("INSERT INTO products (id, name, price, cost) VALUES (?, ?, 5, 1)",
                      {QStringLiteral("g%1").arg(i), QStringLiteral("Goods %1").arg(i)});
        QStringList plans;
        for (int i = 0; i < kServices; ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            // The barcode differs from the name, so the search text sv2 can match a service only
            // through its barcode.
            c.execute("INSERT INTO products (id, name, price, cost, type, is_recurring, barcode) VALUES (?, ?, 20, 0, "
                      "'service', 1, ?)",
                      {id, QStringLiteral("Service %1").arg(i), QStringLiteral("SV%1").arg(i)});
            plans << RecurringPriceService(*db).addRecurringPrice(id, 1 + i % 3, QStringLiteral("months"),
                                                                  QStringLiteral("Standard"), 30);
        }
        for (int i = 0; i < kSubscriptions; ++i) {
            // Every eleventh subscription is inactive and every third has an invoice date one day
            // in the past. created_at differs for each row, which gives the newest-first order no
            // ties.
            c.execute("INSERT INTO subscriptions (customer_id, product_id, recurring_price_id, start_date, "
                      "is_active, last_invoice_date, next_invoice_date, created_at, updated_at) VALUES (?, ?, ?, ?, "
                      "?, ?, ?, ?, ?)",
                      {QStringLiteral("c%1").arg(i * 7), QStringLiteral("s%1").arg(i % kServices),
                       plans.at(i % kServices), now - 40 * day, i % 11 != 0, now - 10 * day,
                       now + (i % 3 == 0 ? -day : 20 * day), now - i, now});
        }
        // Every subscription's first document, then ordinary sales.
        for (int i = 0; i < kDocuments; ++i) {
            // The first documents must agree with the subscriptions above in customer and product.
            // Subscription ids are taken to start at 1 in insertion order, hence i + 1: document
            // 301 belongs to customer c2107, service s1 and subscription 302. Changing either
            // formula in one loop means changing it in the other.
            const bool subscription = i < kSubscriptions;
            const QString customer = QStringLiteral("c%1").arg(subscription ? i * 7 : i % kContacts);
            c.execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, payment_method, "
                      "subscription_id) VALUES (?, ?, 10, 1, 11, ?, ?, ?)",
                      {now - (i % 400) * day, customer,
                       subscription ? QStringLiteral("subscriptionOrder") : QStringLiteral("posOrder"),
                       subscription ? sql::SqlValue(QStringLiteral("Subscription")) : sql::SqlValue(QStringLiteral("Cash")),
                       subscription ? sql::SqlValue(qint64(i + 1)) : sql::SqlValue()});
            // last_insert_rowid() names the invoice written just before, so these two inserts must
            // stay together.
            c.execute("INSERT INTO invoice_lines (invoice_id, product_id, quantity, price, taxes, line_total) "
                      "VALUES (last_insert_rowid(), ?, 1, 10, 0, 10)",
                      {subscription ? QStringLiteral("s%1").arg(i % kServices) : QStringLiteral("g%1").arg(i % 2000)});
        }
        tx.commit();
    }
};

PageBenchFile& pageFile()
{
    static PageBenchFile file;
    return file;
}

void BM_PageLoad(benchmark::State& state)
{
    auto& file = pageFile();
    std::size_t rows = 0;
    for (auto _ : state) {
        // data is local to the iteration, so the time includes freeing the loaded rows as well as
        // reading them.
        const RecurringPageData data = RecurringPageLoader::load(*file.db);
        rows = data.subscriptions.size() + data.products.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PageLoad)->Unit(benchmark::kMillisecond);

// The same rows through the bare C API: products, the joined subscriptions,
// the plans and the sold-price lines, every column read.
void BM_PageLoadBareSql(benchmark::State& state)
{
    auto& file = pageFile();
    const std::string joined = subscription_rows::joinedSelect() + " ORDER BY s.created_at DESC, s.id DESC";
    // The array holds a pointer into joined, so that string must stay alive and unchanged until
    // the statements are prepared; SQLite then keeps its own copy.
    const char* statements[] = {
        "SELECT * FROM products WHERE deleted_at IS NULL",
        joined.c_str(), "SELECT * FROM recurring_prices",
        "SELECT i.id, i.subscription_id, i.customer_id, l.product_id, l.price FROM invoices i JOIN contacts c ON "
        "c.id = i.customer_id JOIN invoice_lines l ON l.invoice_id = i.id AND l.deleted_at IS NULL WHERE "
        "i.payment_method = 'Subscription' ORDER BY i.id, l.id"};
    std::vector<sqlite3_stmt*> prepared;
    for (const char* sql : statements) prepared.push_back(bench::prepare(file.bare, sql));
    qint64 sink = 0;
    for (auto _ : state) {
        for (sqlite3_stmt* st : prepared) {
            // Each statement is stepped to its end and then reset, which lets the next iteration
            // run it from the first row.
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int col = 0, n = sqlite3_column_count(st); col < n; ++col) {
                    switch (sqlite3_column_type(st, col)) {
                    case SQLITE_INTEGER: sink += sqlite3_column_int64(st, col); break;
                    case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(st, col)); break;
                    case SQLITE_TEXT:
                        sink += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                                  sqlite3_column_bytes(st, col))
                                    .size();
                        break;
                    case SQLITE_BLOB: sink += sqlite3_column_bytes(st, col); break;
                    default: break;
                    }
                }
            }
            sqlite3_reset(st);
        }
    }
    // Finalizing comes before the fixture's destructor, because sqlite3_close refuses a connection
    // with open statements.
    for (sqlite3_stmt* st : prepared) sqlite3_finalize(st);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PageLoadBareSql)->Unit(benchmark::kMillisecond);

// Where the load's time goes: 0 catalogue, 1 the whole contact list (which
// the load no longer reads), 2 subscriptions with details, 3 sold-price lines.
void BM_PageLoadPart(benchmark::State& state)
{
    auto& file = pageFile();
    const DataService data(*file.db);
    // Loaded once outside the loop and passed to part 2, so that part does not include the
    // catalogue read, which part 0 measures.
    const auto products = data.products().loadProducts();
    std::size_t rows = 0;
    for (auto _ : state) {
        // DenseRange(0, 3) registers one run for each value, so the argument in a result's name
        // tells which part it timed; default serves 3.
        switch (state.range(0)) {
        case 0: rows = data.products().loadProducts().size(); break;
        case 1: rows = data.contacts().loadContacts().size(); break;
        case 2: rows = SubscriptionService(*file.db).getSubscriptionsWithDetails(std::nullopt, products).size(); break;
        default: rows = RecurringPageLoader::readSoldPriceLines(*file.db).size(); break;
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PageLoadPart)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One typed character: the filter runs and the visible list is repainted.
void keystrokes(benchmark::State& state, RecurringProductsPage::Tab tab, const QStringList& texts)
{
    auto& file = pageFile();
    RecurringProductsPage page(
        *file.db, [](const QString& id) { return FeatureManager::instance().isFeatureEnabled(id); }, StockAdjust(), [] {});
    page.resize(1280, 800);
    page.show();
    // The load finishes through the event loop, which qWaitFor keeps running for up to 60 seconds.
    // Without this wait the loop would time filtering an empty or half-loaded page.
    if (!QTest::qWaitFor([&page] { return !page.isLoading(); }, 60'000)) {
        state.SkipWithError("the page did not load");
        return;
    }
    page.setTab(tab);
    page.toggleSearch();
    // The casts give both branches one type. The later cast to QAbstractScrollArea is unchecked,
    // so a widget chosen here must derive from that class.
    QWidget* list = tab == RecurringProductsPage::kSubscriptionsTab ? static_cast<QWidget*>(page.subscriptionList())
                                                                     : static_cast<QWidget*>(page.productGrid());
    int i = 0;
    for (auto _ : state) {
        // Consecutive texts must differ, because QLineEdit signals a change only when its text
        // really changes; repeating one would leave nothing to filter. With three texts the index
        // runs 0, 1, 2, 0, and an empty list would divide by zero.
        page.searchField()->setText(texts.at(i++ % texts.size()));
        // repaint() paints before it returns. update() would only queue the paint for the event
        // loop, which does not run here, and the painting would go unmeasured.
        static_cast<QAbstractScrollArea*>(list)->viewport()->repaint();
    }
}

void BM_SubscriptionSearchKeystroke(benchmark::State& state)
{
    // The texts narrow the search and then widen it again: the last is a word that begins every
    // customer name in the file, so it brings long lists back.
    keystrokes(state, RecurringProductsPage::kSubscriptionsTab,
               {QStringLiteral("customer 1"), QStringLiteral("customer 14"), QStringLiteral("customer")});
}
BENCHMARK(BM_SubscriptionSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_ProductSearchKeystroke(benchmark::State& state)
{
    // Mixes name searches with a barcode search, so both kinds of match are timed.
    keystrokes(state, RecurringProductsPage::kProductsTab,
               {QStringLiteral("service 1"), QStringLiteral("sv2"), QStringLiteral("service")});
}
BENCHMARK(BM_ProductSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is created, which is when the platform is chosen; this replaces any
    // value from the environment, so no window appears on a desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
