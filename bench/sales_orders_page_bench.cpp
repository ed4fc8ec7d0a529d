// The sales documents list offscreen over 50,000 loaded documents of mixed
// kinds: first paint (page built until its list painted) against a bare
// QListView of 50,000 text rows; a filter change (tab, search keystroke,
// customer sort, customer grouping) until the list painted, against
// std::stable_sort plus a copy of the same vector; and scroll frames.
// Aims: first paint under 100 ms, a filter change under 30 ms median, no
// scroll frame over 16 ms.
#include "app/data/app_database.h"
#include "app/features/documents/documents_registration.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/widgets/document_list/orders_list_view.h"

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

// Builds one set of documents in memory, hands copies of it to sales orders pages and times what
// the pages do with them. data() makes the set and opens the database on its first call, so it has
// to run before AppDatabase::getInstance(). runChanges applies its steps in turn to one page that
// stays open, so each step starts from the state the last one left. paint() forces layout and
// drawing to finish inside the timed stretch, and reportFrames turns the single times into a
// median and a slowest.
constexpr int kDocuments = 50'000;
constexpr int kCustomers = 2'000;

struct SalesBenchData {
    QTemporaryDir dir;
    std::vector<Invoice> invoices;

    SalesBenchData()
    {
        // Set before the database is opened, so that a path taken from this variable leads into
        // the temporary folder.
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        const char* kinds[] = {"posOrder", "posOrder", "salesOrder", "quotation", "quotation_CONFIRMED",
                               "deliveryOrder", "subscriptionOrder", "salesReturn", "creditNote",
                               "purchaseOrder", "salesOrder_CANCELLED", "posOrder"};
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        invoices.reserve(kDocuments);
        for (int i = 0; i < kDocuments; ++i) {
            Invoice invoice;
            invoice.id = i + 1;
            // The 12 must equal the length of kinds. posOrder stands there three times, so a
            // quarter of the documents are of that kind.
            invoice.rawOrderType = QString::fromLatin1(kinds[i % 12]);
            invoice.orderType = parseStoredOrderType(invoice.rawOrderType);
            // 7919 and 2000 share no factor, so each run of 2,000 documents meets every customer
            // once, in scattered order: 0, 1919, 1838. That makes 25 documents a customer. The
            // largest product, 49,999 * 7919, is about 396 million and fits an int.
            const int c = (i * 7919) % kCustomers;
            // Every third customer number gets a capital, so sorting and searching by name meet
            // both cases.
            invoice.customer.name = (c % 3 == 0 ? QStringLiteral("Customer %1") : QStringLiteral("client %1")).arg(c);
            invoice.customer.phoneNumber = QStringLiteral("+961 70 %1").arg(100000 + c);
            invoice.date = start.addSecs(qint64(i) * 600);
            invoice.total = 5.0 + (i % 997);
            invoice.paymentStatus = PaymentStatus(i % 3);
            // Only posOrder documents get a session, and its number goes up every 300 documents:
            // document index 660 is in s2.
            invoice.posSessionId = invoice.orderType == OrderType::posOrder ? std::optional(QStringLiteral("s%1").arg(i / 300))
                                                                            : std::nullopt;
            if (invoice.orderType == OrderType::deliveryOrder) invoice.deliveryOrder = DeliveryOrder{};
            invoice.lines.resize(std::size_t(1 + i % 3));
            for (auto& line : invoice.lines) line.quantity = 1 + i % 4;
            invoices.push_back(std::move(invoice));
        }
    }
};

SalesBenchData& data()
{
    static SalesBenchData d;
    return d;
}

std::unique_ptr<SalesOrdersPage> shownPage()
{
    SalesOrdersPageOptions options{.onEditQuotation = [](const Invoice&) {}, .makeDocumentDetails = &makeDocumentDetailsPage};
    options.invoices = data().invoices;
    options.isEcommerceEnabled = [] { return true; };
    auto page = std::make_unique<SalesOrdersPage>(AppDatabase::getInstance(), std::move(options));
    page->resize(1200, 800);
    page->show();
    // Lets the events of showing the page run now, so that they do not fall into the first timed
    // step.
    QCoreApplication::processEvents();
    return page;
}

// doItemsLayout lays the list out at once, and repaint draws before it returns, where update()
// would only queue a paint event. Without them the timer could stop before the work was done.
void paint(SalesOrdersPage& page)
{
    page.listView()->doItemsLayout();
    page.listView()->viewport()->repaint();
}

// frames must not be empty, and it is left sorted. For an even count the median is the upper of
// the middle two: with 40 frames, index 20, the 21st fastest.
void reportFrames(benchmark::State& state, std::vector<double>& frames)
{
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
}

void BM_SalesFirstPaint(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        SalesOrdersPageOptions options{.onEditQuotation = [](const Invoice&) {}, .makeDocumentDetails = &makeDocumentDetailsPage};
        // Copying 50,000 documents is kept out of the time; the page then gets them by move.
        state.PauseTiming();
        options.invoices = data().invoices;  // the owner's list, handed over
        options.isEcommerceEnabled = [] { return true; };
        state.ResumeTiming();
        SalesOrdersPage page(AppDatabase::getInstance(), std::move(options));
        page.resize(1200, 800);
        page.show();
        paint(page);
        state.PauseTiming();
        page.hide();
        state.ResumeTiming();
    }
}

void BM_BareListFirstPaint(benchmark::State& state)
{
    QStringList rows;
    // The rows are made before the loop, so the bare time leaves out formatting them.
    for (const Invoice& invoice : data().invoices) rows << QStringLiteral("#%1 %2").arg(*invoice.id).arg(invoice.customer.name);
    for (auto _ : state) {
        QStringListModel model(rows);
        QListView view;
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        view.doItemsLayout();
        view.viewport()->repaint();
    }
}

// Each step is one change the user makes, timed until the list painted.
void runChanges(benchmark::State& state, const std::vector<std::function<void(SalesOrdersPage&)>>& steps)
{
    auto page = shownPage();
    std::vector<double> frames;
    std::size_t i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // steps must not be empty, since i is taken modulo its size.
        steps[i++ % steps.size()](*page);
        paint(*page);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportFrames(state, frames);
}

void BM_SalesTabChange(benchmark::State& state)
{
    runChanges(state, {[](SalesOrdersPage& p) { p.selectTab(OrderType::posOrder); },
                       [](SalesOrdersPage& p) { p.selectTab(OrderType::quotation); },
                       [](SalesOrdersPage& p) { p.selectTab(std::nullopt); }});
}

void BM_SalesSearchKeystroke(benchmark::State& state)
{
    std::vector<std::function<void(SalesOrdersPage&)>> steps;
    // Each text becomes a QString here, not in the timed step. The empty text comes last and
    // clears the search, so the next round starts from an unfiltered list.
    for (const char* q : {"c", "cu", "cus", "cust", "custo", "12", "123", ""})
        steps.push_back([text = QString::fromLatin1(q)](SalesOrdersPage& p) { p.setSearchText(text); });
    runChanges(state, steps);
}

void BM_SalesCustomerSort(benchmark::State& state)
{
    runChanges(state, {[](SalesOrdersPage& p) { p.setSortBy(QStringLiteral("customer")); },
                       [](SalesOrdersPage& p) { p.setSortBy(QStringLiteral("date")); }});
}

void BM_SalesCustomerGrouping(benchmark::State& state)
{
    // Switching on and off in turn means that no step repeats the one before it.
    runChanges(state, {[](SalesOrdersPage& p) { p.setGroupByCustomer(true); },
                       [](SalesOrdersPage& p) { p.setGroupByCustomer(false); }});
}

// The floor of any filter change: copying the documents and sorting them.
void BM_StableSortCopy(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration sorts a copy of its own. The shared set runs from oldest to newest and
        // stays so, which makes every sort reverse the whole list.
        std::vector<Invoice> copy = data().invoices;
        std::stable_sort(copy.begin(), copy.end(), [](const Invoice& a, const Invoice& b) { return b.date < a.date; });
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_SalesScrollFrames(benchmark::State& state)
{
    auto page = shownPage();
    page->setGroupByCustomer(true);
    QScrollBar* bar = page->listView()->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // setValue stops at the maximum, so the last step down lands on it exactly and the next
        // one goes back to 0.
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 120);
        page->listView()->viewport()->repaint();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportFrames(state, frames);
}

}  // namespace

BENCHMARK(BM_SalesFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
// The counts here and in the next three lines are whole rounds of the steps: 30 for three tabs, 40
// for eight texts, 20 for two sorts or groupings. So each step weighs the same in the median.
BENCHMARK(BM_SalesTabChange)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SalesSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_SalesCustomerSort)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SalesCustomerGrouping)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StableSortCopy)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SalesScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(300);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
