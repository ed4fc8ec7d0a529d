// The purchase documents list offscreen over 50,000 loaded documents of
// which 10,000 are purchase orders (and 2,500 purchase returns): first paint
// (page built until its card list painted) against a bare QListView of
// 50,000 text rows, and a filter change (search keystroke, payment filter,
// vendor sort, tab) until the list painted, against std::stable_sort plus a
// copy of the same vector. The sales list's aims: first paint under 100 ms,
// a filter change under 30 ms median.
#include "app/data/app_database.h"
#include "app/features/documents/documents_registration.h"
#include "app/features/purchases/pages/purchase_page.h"
#include "app/widgets/document_list/orders_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace orvo;

namespace {

// One generated set of documents, built on first use and never changed afterwards, feeds the page,
// the bare list and the sort. The first-paint benchmarks build a new widget in each iteration,
// while the change benchmarks keep one page and cycle through a short list of actions in
// runChanges. Page measurements end with paint(), which forces layout and drawing to happen at
// once, so the deferred work falls inside the timing. runChanges also records each change on its
// own, and reportFrames turns those times into a median and a slowest value.
constexpr int kDocuments = 50'000;
constexpr int kVendors = 400;

struct PurchaseBenchData {
    QTemporaryDir dir;
    std::vector<Invoice> invoices;

    PurchaseBenchData()
    {
        // The variable has to be set before the database is opened on the next line, so that code
        // reading it during the opening sees the temporary directory.
        qputenv("LOCALAPPDATA", dir.path().toUtf8());
        AppDatabase::reinitializeForUser(QStringLiteral("bench"));
        // One in five is a purchase order (one in 25 of them cancelled), one in 20 a purchase return.
        const char* kinds[] = {"purchaseOrder", "posOrder", "salesOrder", "purchaseReturn", "quotation",
                               "purchaseOrder", "posOrder", "deliveryOrder", "salesReturn", "posOrder",
                               "purchaseOrder", "salesOrder", "posOrder", "creditNote", "posOrder",
                               "purchaseOrder", "posOrder", "salesOrder", "subscriptionOrder", "posOrder"};
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        invoices.reserve(kDocuments);
        for (int i = 0; i < kDocuments; ++i) {
            Invoice invoice;
            invoice.id = i + 1;
            invoice.rawOrderType = QString::fromLatin1(kinds[i % 20]);
            // Multiples of 125 are also multiples of 5, and those positions in the table all hold
            // purchaseOrder. The suffix therefore lands on 50,000 / 125 = 400 documents. It is
            // added before the type is parsed, so the parser sees the stored form.
            if (invoice.rawOrderType == QLatin1String("purchaseOrder") && i % 125 == 0)
                invoice.rawOrderType += QLatin1String("_CANCELLED");
            invoice.orderType = parseStoredOrderType(invoice.rawOrderType);
            // 7919 shares no factor with 400, so any 400 documents in a row cover each vendor
            // once, in scattered order: 0, 319, 238 and so on. The largest product, about 396
            // million, fits in an int.
            const int c = (i * 7919) % kVendors;
            // Capitalised and lower-case names are mixed, two suppliers to about one vendor, which
            // gives sorting by name and the typed "suppl" something to work on.
            invoice.customer.name = (c % 3 == 0 ? QStringLiteral("Vendor %1") : QStringLiteral("supplier %1")).arg(c);
            invoice.customer.phoneNumber = QStringLiteral("+961 70 %1").arg(100000 + c);
            // Ten minutes apart, the documents come to 144 a day and span about 347 days, oldest
            // first.
            invoice.date = start.addSecs(qint64(i) * 600);
            invoice.total = 5.0 + (i % 997);
            invoice.paymentStatus = PaymentStatus(i % 3);
            invoice.lines.resize(std::size_t(1 + i % 3));
            for (auto& line : invoice.lines) {
                line.quantity = 1 + i % 4;
                // Documents with an even index are fully received and the others not at all.
                line.receivedQuantity = i % 2 == 0 ? line.quantity : 0;
            }
            invoices.push_back(std::move(invoice));
        }
    }
};

PurchaseBenchData& data()
{
    static PurchaseBenchData d;
    return d;
}

void paint(PurchasePage& page)
{
    // doItemsLayout runs the layout now instead of leaving it to a later event, and repaint()
    // draws before it returns, where update() would only post a request.
    page.listView()->doItemsLayout();
    page.listView()->viewport()->repaint();
}

void reportFrames(benchmark::State& state, std::vector<double>& frames)
{
    // Sorts the caller's vector in place and needs at least one frame. With an even count the
    // median is the upper of the middle two: index 20 of 40.
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["slowest_ms"] = frames.back();
}

void BM_PurchaseFirstPaint(benchmark::State& state)
{
    // Generates the documents ahead of the loop, so that their cost stays out of the first
    // iteration.
    data();
    for (auto _ : state) {
        PurchasePageOptions options{.makeDocumentDetails = &makeDocumentDetailsPage};
        state.PauseTiming();
        // Copying 50,000 documents would swamp the paint time, so it happens with the clock
        // paused; the page then receives the list by move.
        options.invoices = data().invoices;  // the owner's list, handed over
        state.ResumeTiming();
        PurchasePage page(AppDatabase::getInstance(), std::move(options));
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
    for (const Invoice& invoice : data().invoices) rows << QStringLiteral("#%1 %2").arg(*invoice.id).arg(invoice.customer.name);
    for (auto _ : state) {
        // Declared before the view, so the view is destroyed first and never points at a dead
        // model.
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
void runChanges(benchmark::State& state, const std::vector<std::function<void(PurchasePage&)>>& steps)
{
    PurchasePageOptions options{.makeDocumentDetails = &makeDocumentDetailsPage};
    options.invoices = data().invoices;
    auto page = std::make_unique<PurchasePage>(AppDatabase::getInstance(), std::move(options));
    page->resize(1200, 800);
    page->show();
    // Handles the events that showing the page has queued, which would otherwise be left for
    // later.
    QCoreApplication::processEvents();
    page->setSearchVisible(true);
    std::vector<double> frames;
    std::size_t i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Steps are taken in turn and start over after the last one, so the list must not be
        // empty. Each step starts from the state the previous one left.
        steps[i++ % steps.size()](*page);
        paint(*page);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reportFrames(state, frames);
}

void BM_PurchaseSearchKeystroke(benchmark::State& state)
{
    std::vector<std::function<void(PurchasePage&)>> steps;
    // Five growing prefixes, then digits, then an empty text that clears the search, so the next
    // round starts from the unfiltered list again.
    for (const char* q : {"s", "su", "sup", "supp", "suppl", "12", "123", ""})
        steps.push_back([text = QString::fromLatin1(q)](PurchasePage& p) { p.setSearchText(text); });
    runChanges(state, steps);
}

void BM_PurchasePaymentFilter(benchmark::State& state)
{
    // The last step lifts the filter, so each step in the cycle really changes the status left by
    // the one before.
    runChanges(state, {[](PurchasePage& p) { p.setPaymentStatus(PaymentStatus::unpaid); },
                       [](PurchasePage& p) { p.setPaymentStatus(PaymentStatus::partiallyPaid); },
                       [](PurchasePage& p) { p.setPaymentStatus(std::nullopt); }});
}

void BM_PurchaseVendorSort(benchmark::State& state)
{
    runChanges(state, {[](PurchasePage& p) { p.setSortBy(QStringLiteral("customer")); },
                       [](PurchasePage& p) { p.setSortBy(QStringLiteral("date")); }});
}

void BM_PurchaseTabChange(benchmark::State& state)
{
    runChanges(state, {[](PurchasePage& p) { p.selectTab(OrderType::purchaseReturn); },
                       [](PurchasePage& p) { p.selectTab(OrderType::purchaseOrder); }});
}

// The floor of any filter change: copying the documents and sorting them.
void BM_StableSortCopy(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Invoice> copy = data().invoices;
        // Newest first, while the documents were generated oldest first, so the sort has to
        // reverse the whole vector.
        std::stable_sort(copy.begin(), copy.end(), [](const Invoice& a, const Invoice& b) { return b.date < a.date; });
        benchmark::DoNotOptimize(copy.data());
    }
}

}  // namespace

BENCHMARK(BM_PurchaseFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BareListFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
// The iteration counts of the change benchmarks are multiples of their step counts, so every step
// weighs the same in the median: 40 is 5 rounds of 8 texts, 30 is 10 rounds of 3 filters, and 20
// is 10 rounds of 2.
BENCHMARK(BM_PurchaseSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_PurchasePaymentFilter)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_PurchaseVendorSort)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PurchaseTabChange)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StableSortCopy)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
