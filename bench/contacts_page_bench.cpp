// The contacts page offscreen on a business file of 20,000 contacts and
// 50,000 documents of 200,000 lines: first paint (page built with the list
// until the list painted), the frame of one scroll step (median and slowest
// over many frames, the aim being none over 16 ms), one search keystroke
// (filter, model, repaint), a name typed key by key, and a selection until
// the side panel painted its figures, read from the file as the program reads
// them. Baselines: a bare list view of the names, the filter alone, and the
// three figure queries alone.
#include "tests/support/unavailable_chat_road.h"
#include "app/core/service_locator.h"
#include "app/core/sync_triggers.h"
#include "bench/quiet_sync_triggers.h"
#include "app/core/user_session.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/data_service/contact_data_service.h"
#include "base/sqlite/transaction.h"
#include "app/features/contacts/pages/contact_list_filter.h"
#include "app/features/contacts/pages/contact_list_model.h"
#include "app/features/contacts/pages/contact_side_panel.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/services/money/money_settings_loader.h"
#include "tests/pages/page_test_theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

constexpr int kPageContacts = 20'000;
constexpr int kPageDocuments = 50'000;
constexpr int kPageLinesPerDocument = 4;
constexpr int kPageFrames = 300;

struct ContactsBenchFile {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    bench::QuietSyncTriggers sync;
    std::vector<Contact> contacts;

    ContactsBenchFile()
    {
        db = AppDatabase::open(dir.filePath(QStringLiteral("contacts_bench.db")));
        sl().resetForTesting();
        (void)SyncTriggers::bind(&sync);
        UserSession::begin(QStringLiteral("bench"));
        MoneySettingsLoader::load(*db);
        auto& c = db->connection();
        sql::Transaction write(c);
        const char* types[] = {"individual", "business", "student", "vendor"};
        for (int i = 0; i < kPageContacts; ++i)
            c.execute("INSERT INTO contacts (id, name, username, phone_number, email, type)"
                      " VALUES (?, ?, ?, ?, ?, ?)",
                      {QStringLiteral("c%1").arg(i), QStringLiteral("Contact %1 Haddad").arg(i),
                       QStringLiteral("user%1").arg(i), QStringLiteral("+9617%1").arg(i, 6, 10, QLatin1Char('0')),
                       QStringLiteral("c%1@example.com").arg(i), QString::fromLatin1(types[i % 4])});
        for (int p = 0; p < 500; ++p)
            c.execute("INSERT INTO products (id, name, price, cost) VALUES (?, ?, 5, 2)",
                      {QStringLiteral("p%1").arg(p), QStringLiteral("Product %1").arg(p)});
        const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
        for (int d = 1; d <= kPageDocuments; ++d) {
            // Documents gather on the first thousand contacts, as regular customers' do.
            const int customer = d % 3 == 0 ? d % kPageContacts : d % 1000;
            const bool lbp = d % 2 == 0;
            c.execute("INSERT INTO invoices (id, date, customer_id, subtotal, tax, total, order_type, payment_status,"
                      " amount_paid, historical_main_currency, historical_exchange_rate)"
                      " VALUES (?, ?, ?, 40, 0, ?, ?, 'partiallyPaid', ?, ?, 89500)",
                      {qint64(d), start + qint64(d) * 300, QStringLiteral("c%1").arg(customer), lbp ? 3580000.0 : 40.0,
                       d % 5 == 0 ? QStringLiteral("purchaseOrder") : QStringLiteral("salesOrder"),
                       lbp ? 1790000.0 : 20.0, lbp ? QStringLiteral("LBP") : QStringLiteral("USD")});
            for (int l = 0; l < kPageLinesPerDocument; ++l)
                c.execute("INSERT INTO invoice_lines (invoice_id, product_id, product_name, quantity, price, taxes,"
                          " line_total) VALUES (?, ?, 'Product', 2, 5, 0, 10)",
                          {qint64(d), QStringLiteral("p%1").arg((d + l) % 500)});
        }
        for (int t = 0; t < 5000; ++t) {
            c.execute("INSERT INTO tasks (title, description, task_date_time, color)"
                      " VALUES ('Call', '', ?, 0)",
                      {start + qint64(t) * 60});
            c.execute("INSERT INTO task_contacts (task_id, contact_id) VALUES (?, ?)",
                      {c.lastInsertRowId(), QStringLiteral("c%1").arg(t % 1000)});
        }
        write.commit();
        contacts = ContactDataService(*db).loadContacts();
    }

    // The figures as the program reads them for the side panel.
    [[nodiscard]] ContactFigures figures(const QString& id) const
    {
        const ContactDataService service(*db);
        ContactFigures f;
        f.orderCount = service.getContactOrderCount(id);
        f.openTaskCount = service.getContactUnclosedTaskCount(id);
        f.balanceUsd = service.getContactBalance(id);
        return f;
    }
};

ContactsBenchFile& contactsFile()
{
    static ContactsBenchFile file;
    return file;
}

std::unique_ptr<ContactsPage> shownPage(ContactsBenchFile& file, bool readFigures = true)
{
    ContactsPageOptions o{.chatRoad = test::UnavailableChatRoad::make(), .users = SupabaseUserService(nullptr)};
    o.contacts = file.contacts;
    o.figures = [&file, readFigures](const QString& id, std::function<void(ContactFigures)> done) {
        done(readFigures ? file.figures(id) : ContactFigures{});
    };
    auto page = std::make_unique<ContactsPage>(std::move(o));
    page->resize(1200, 800);
    page->show();
    return page;
}

void BM_ContactsFirstPaint(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    for (auto _ : state) {
        auto page = shownPage(file);
        page->listView()->viewport()->repaint();
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Each step scrolls by one card row and repaints; a step at the end of the
// loaded rows fetches the next twenty, as the user's scrolling does.
void BM_ContactsScrollFrames(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    auto page = shownPage(file);
    QCoreApplication::processEvents();
    QScrollBar* bar = page->listView()->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (bar->value() >= bar->maximum() && page->model().canFetchMore({})) page->model().fetchMore({});
        bar->setValue(bar->value() + std::max(bar->singleStep(), 40));
        page->listView()->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
    state.counters["rows_loaded"] = double(page->model().rowCount());
}

const QString kSearchQueries[] = {QStringLiteral("haddad"), QStringLiteral("contact 12"), QStringLiteral("96170"),
                                  QStringLiteral("user19999"), QString()};

// A keystroke filters, resets the list, selects the first match (reading its
// figures) and repaints.
void BM_ContactsSearchKeystroke(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    auto page = shownPage(file, state.range(0) != 0);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        page->setSearchText(kSearchQueries[i++ % 5]);
        page->listView()->viewport()->repaint();
    }
}

// A name typed key by key, then cleared: most keys keep the first match, a
// few move it to another contact. Each frame timed, the slowest reported.
void BM_ContactsTypingAName(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    auto page = shownPage(file);
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("contact 1234");
    std::vector<double> frames;
    int i = 0;
    for (auto _ : state) {
        const int length = i++ % (int(name.size()) + 1);
        QElapsedTimer timer;
        timer.start();
        page->setSearchText(name.left(length));
        page->listView()->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
}

// Baseline: the filter alone over the 20,000 contacts.
void BM_ContactFilterAlone(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    int i = 0;
    for (auto _ : state) {
        auto found = ContactListFilter::apply(file.contacts, kSearchQueries[i++ % 5], QStringLiteral("all"));
        benchmark::DoNotOptimize(found.data());
    }
}

// A tap on another card until the panel painted that contact's figures.
void BM_ContactsSelectionToFigures(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    auto page = shownPage(file);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        const Contact& next = file.contacts[std::size_t(i++ * 37 % 1000)];
        page->showContactDetails(next, false);
        page->sidePanel()->repaint();
    }
}

// The same without reading the figures: what the page and panel cost alone.
void BM_ContactsSelectionWithoutFigureReads(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    auto page = shownPage(file, false);
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        page->showContactDetails(file.contacts[std::size_t(i++ * 37 % 1000)], false);
        page->sidePanel()->repaint();
    }
}

// Baseline: the 20,000 names in a bare list view, built and painted.
void BM_BareListOfNames(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    QStringList names;
    names.reserve(qsizetype(file.contacts.size()));
    for (const Contact& c : file.contacts) names << c.name;
    for (auto _ : state) {
        QStringListModel model(names);
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        view.viewport()->repaint();
    }
}

// Baseline: the three figure queries of one contact.
void BM_FigureQueriesAlone(benchmark::State& state)
{
    ContactsBenchFile& file = contactsFile();
    int i = 0;
    for (auto _ : state) {
        const ContactFigures f = file.figures(QStringLiteral("c%1").arg(i++ * 37 % 1000));
        benchmark::DoNotOptimize(f.balanceUsd);
    }
}

}  // namespace

BENCHMARK(BM_ContactsFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ContactsScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(kPageFrames);
// Argument 1 reads the selected contact's figures, 0 leaves them out.
BENCHMARK(BM_ContactsSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(25)->Arg(1)->Arg(0);
BENCHMARK(BM_ContactsTypingAName)->Unit(benchmark::kMillisecond)->Iterations(52);
BENCHMARK(BM_ContactFilterAlone)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_ContactsSelectionToFigures)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ContactsSelectionWithoutFigureReads)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_BareListOfNames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FigureQueriesAlone)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvo::test::applyTheme();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
