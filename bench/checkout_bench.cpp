// The till's checkout with a 30-line cart: from asking for the checkout to
// the painted receipt preview, and Print & Complete to the committed
// document (the sale stored, then its receipt made and handed to the
// printing worker) against completing the same cart without printing.
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/services/checkout_receipt.h"
#include "app/features/pos/services/draft_cart_service.h"
#include "app/features/pos/services/order_completion_service.h"
#include "app/features/pos/services/receipt_service.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/till_checkout.h"
#include "bench/till_bench_fixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvo;

namespace {

using bench::awaitFuture;
using bench::kTillLines;

struct CheckoutFixture {
    bench::SeededTill till{QStringLiteral("checkout_bench.db")};
    std::unique_ptr<DraftCartService> drafts;
    std::unique_ptr<CartTabs> tabs;
    std::unique_ptr<OrderCompletionService> completion;
    QWidget host;

    CheckoutFixture()
    {
        drafts = std::make_unique<DraftCartService>(till.db->connection().path());
        tabs = std::make_unique<CartTabs>(*drafts);
        awaitFuture(tabs->restoreDrafts({}, {}));
        completion = std::make_unique<OrderCompletionService>(*till.db, *tabs, nullptr);
        host.resize(1200, 800);
        host.show();
    }
    ~CheckoutFixture()
    {
        awaitFuture(drafts->whenIdle());
        completion.reset();
        tabs.reset();
        drafts.reset();
    }
    CartTab fill()
    {
        if (!tabs->active()) tabs->createNewSession();
        const CartTab tab = tabs->active();
        for (int i = 0; i < kTillLines; ++i) tab->cart.push_back(CartItem::make(till.products[i], 1 + i % 3));
        return tab;
    }
    TillCheckout::Context context()
    {
        TillCheckout::Context c;
        c.db = till.db.get();
        c.tabs = tabs.get();
        c.completion = completion.get();
        return c;
    }
};

void BM_CheckoutOpenToPaintedPreview(benchmark::State& state)
{
    CheckoutFixture f;
    f.fill();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        CheckoutDialog* dialog = TillCheckout::run(&f.host, f.context());
        // The dialog and its receipt preview painted once, as the screen gets them.
        (void)dialog->grab();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        dialog->reject();
        QCoreApplication::processEvents();
    }
}

// Completion alone, as the checkout's Complete stores the sale.
void BM_CompleteWithoutPrinting(benchmark::State& state)
{
    CheckoutFixture f;
    CompletionRequest request;
    for (auto _ : state) {
        state.PauseTiming();
        const CartTab tab = f.fill();
        request.orderTime = QDateTime::currentDateTime();
        state.ResumeTiming();
        const CompletionResult result = f.completion->completeOrder(tab, request, {});
        if (result.status != CompletionResult::Status::completed) {
            state.SkipWithError(result.message.toStdString().c_str());
            break;
        }
    }
}

// Print & Complete: the receipt of the tab as previewed, the sale stored,
// the stored number put on the receipt and the receipt rendered as the roll
// PDF the printer gets (on a worker in the program; here inline, so the
// figure is an upper bound of what the cashier waits for).
void BM_PrintAndCompleteToCommittedDocument(benchmark::State& state)
{
    CheckoutFixture f;
    CompletionRequest request;
    ReceiptIdentity identity;
    identity.companyName = QStringLiteral("Bench Shop");
    for (auto _ : state) {
        state.PauseTiming();
        const CartTab tab = f.fill();
        request.orderTime = QDateTime::currentDateTime();
        state.ResumeTiming();
        Receipt receipt = CheckoutReceipt::of(*tab, identity, QString(), request.orderTime, ReceiptSize::medium);
        const CompletionResult result = f.completion->completeOrder(tab, request, {});
        if (result.status != CompletionResult::Status::completed) {
            state.SkipWithError(result.message.toStdString().c_str());
            break;
        }
        receipt.receiptNumber = result.orderNumber;
        benchmark::DoNotOptimize(ReceiptService::renderRollPdf(receipt, request.orderTime));
    }
}

}  // namespace

BENCHMARK(BM_CheckoutOpenToPaintedPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_CompleteWithoutPrinting)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_PrintAndCompleteToCommittedDocument)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(7);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
