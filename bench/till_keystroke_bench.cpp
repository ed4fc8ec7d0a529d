// Keys typed at the real till window while the sign-in's first sync of a
// grown account runs, against the same window idle. The program composed
// with its sync worker and its look at the server, an account signed in on
// the test cluster whose server holds 20,000 products, 5,000 customers and
// 10,000 invoices of 5 lines; the till page (its product grid and cart) in a
// window of the main window's size on the X server, its search field focused.
// A typist on a connection of its own to the X server sends each key through
// it (XTest), one every 50 ms, words of the products' names; each key's echo
// runs from its send to the end of the search field's paint that first shows
// its character. BM_TillKeystrokeDuringSignInSync types from the sign-in's
// start (AutoSyncService::startAfterSignIn) until the run ended with every
// product and invoice line local (`busy_ms`, the slowest; `busy_keys`), then
// as many keys again in the same window with nothing running (`idle_ms`).
// Runs under an X server: `xvfb-run -a -s "-screen 0 1920x1080x24" bench/till_keystroke_bench`.
#include "app/data/app_database.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/services/money/currency_service.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_change_check.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/startup/composition.h"
#include "bench/grown_account.h"
#include "bench/wait_until.h"
#include "tests/pages/page_test_theme.h"
#include "tests/services/sync/sync_test_env.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace orvo;

namespace {

using Clock = std::chrono::steady_clock;

// Sends keys through the X server to whatever has its focus, from a thread
// of its own, and times each key's echo in `field`.
class XTypist : public QObject {
public:
    static constexpr auto kKeyEvery = std::chrono::milliseconds(50);

    explicit XTypist(QLineEdit* field) : field_(field) { field_->installEventFilter(this); }
    ~XTypist() override { stop(); }
    XTypist(const XTypist&) = delete;
    XTypist& operator=(const XTypist&) = delete;

    // Empty when typing, else why not.
    QString start()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return QStringLiteral("no X server");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return QStringLiteral("no XTest");
        {
            const std::lock_guard lock(mutex_);
            stop_ = false;
        }
        thread_ = std::thread([this] { type(); });
        return {};
    }
    void stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
    }
    void reset()
    {
        const std::lock_guard lock(mutex_);
        echoes_.clear();
        echoed_ = 0;
        missed_ = 0;
    }
    [[nodiscard]] double longestMs()
    {
        const std::lock_guard lock(mutex_);
        return echoes_.empty() ? 0 : *std::max_element(echoes_.begin(), echoes_.end());
    }
    [[nodiscard]] double medianMs()
    {
        const std::lock_guard lock(mutex_);
        if (echoes_.empty()) return 0;
        std::vector<double> sorted = echoes_;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
    [[nodiscard]] int echoed()
    {
        const std::lock_guard lock(mutex_);
        return echoed_;
    }
    [[nodiscard]] int missed()
    {
        const std::lock_guard lock(mutex_);
        return missed_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_ || event->type() != QEvent::Paint) return false;
        // The field paints first; the time is taken once its pixels are drawn.
        watched->removeEventFilter(this);
        static_cast<QObject*>(field_)->event(event);
        watched->installEventFilter(this);
        const auto painted = Clock::now();
        const int shown = int(field_->text().size());
        const std::lock_guard lock(mutex_);
        for (; wordEchoed_ < shown && wordEchoed_ < int(sent_.size()); ++wordEchoed_, ++echoed_)
            echoes_.push_back(std::chrono::duration<double, std::milli>(painted - sent_[wordEchoed_]).count());
        if (wordEchoed_ == int(sent_.size())) wake_.notify_all();
        return true;
    }

private:
    // Words of the products' names, lower case: each narrows the grid as a
    // cashier's search does.
    void type()
    {
        static const char* const words[] = {"product 12", "product 7", "product 199", "product 3"};
        auto next = Clock::now();
        std::unique_lock lock(mutex_);
        for (int w = 0; !stop_; ++w) {
            const std::string word = words[w % 4];
            sent_.clear();
            wordEchoed_ = 0;
            for (const char c : word) {
                const KeySym sym = XStringToKeysym(c == ' ' ? "space" : std::string(1, c).c_str());
                const KeyCode code = XKeysymToKeycode(display_, sym);
                sent_.push_back(Clock::now());
                XTestFakeKeyEvent(display_, code, True, CurrentTime);
                XTestFakeKeyEvent(display_, code, False, CurrentTime);
                XFlush(display_);
                next += kKeyEvery;
                if (wake_.wait_until(lock, next, [this] { return stop_; })) return;
            }
            // Every key of the word shown before the field is emptied for the next.
            if (!wake_.wait_for(lock, std::chrono::seconds(5), [&] { return stop_ || wordEchoed_ == int(sent_.size()); }))
                missed_ += int(sent_.size()) - wordEchoed_;
            if (stop_) return;
            lock.unlock();
            QMetaObject::invokeMethod(field_, [field = field_] { field->clear(); }, Qt::BlockingQueuedConnection);
            lock.lock();
            next = Clock::now();
        }
    }

    QLineEdit* field_;
    Display* display_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<Clock::time_point> sent_;
    int wordEchoed_ = 0;
    int echoed_ = 0;
    int missed_ = 0;
    std::vector<double> echoes_;
};

// An account signed in on the test cluster with the grown rows on its
// server, the program composed with its sync worker; the first sync not yet
// started.
struct GrownSignIn {
    QTemporaryDir dir;
    test::ScopedEnv localData{"LOCALAPPDATA", dir.path().toUtf8()};
    test::TempPreferences preferences;
    test::SyncAccount account;
    std::unique_ptr<ServerChangeCheck> changes;

    // Empty when ready, else why not.
    QString open()
    {
        if (!account.env().ready()) return QStringLiteral("no test cluster");
        bench::grown::fill(*account.connect());
        AppDatabase::reinitializeForUser(QStringLiteral("syncer"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
        test::composeOnce();
        AutoSyncService& sync = AutoSyncService::instance();
        sync.resetForTesting(10, 10 * 60 * 1000);
        sync.initialize();
        changes = std::make_unique<ServerChangeCheck>();
        sync.setChangeCheck([check = changes.get()](AutoSyncService::ChangeMarkAnswer answer) { check->ask(answer); });
        Composition::bindServicePorts();
        reinitializeDatabaseForUser(QStringLiteral("syncer"));
        return {};
    }
    ~GrownSignIn()
    {
        AutoSyncService::instance().resetForTesting();
        changes.reset();
        test::settleCompositionLoads();
    }
};

long long localCount(const char* table)
{
    return AppDatabase::getInstance().connection().queryValue(std::string("SELECT count(*) FROM ") + table)->integer();
}

void BM_TillKeystrokeDuringSignInSync(benchmark::State& state)
{
    GrownSignIn signIn;
    if (const QString why = signIn.open(); !why.isEmpty()) return state.SkipWithError(why.toStdString().c_str());
    AutoSyncService& sync = AutoSyncService::instance();
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 720);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new TillPage(AppDatabase::getInstance(), {}, &window);
        layout->addWidget(page);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window)) return state.SkipWithError("the till window is not active");
        page->setSearchVisible(true);
        QLineEdit* field = page->searchField();
        field->setFocus();
        QTest::qWait(300);  // the window's first frames, as before a cashier's first key

        XTypist typist(field);
        if (const QString why = typist.start(); !why.isEmpty()) return state.SkipWithError(why.toStdString().c_str());
        QElapsedTimer run;
        run.start();
        sync.startAfterSignIn(true);
        // No reads of the file meanwhile: the UI thread does only what the window asks.
        bool ran = false;
        const bool synced = bench::waitUntil(
            [&] {
                ran = ran || sync.isProcessingQueue();
                return ran && !sync.isProcessingQueue() && !sync.isWriteSyncPending();
            },
            300000, 20);
        const double syncSeconds = double(run.elapsed()) / 1e3;
        typist.stop();
        const double busy = typist.longestMs();
        const double busyMedian = typist.medianMs();
        const int busyKeys = typist.echoed();
        const int busyMissed = typist.missed();
        if (!synced) return state.SkipWithError("the first sync never ended");
        if (localCount("products") != bench::grown::kProducts ||
            localCount("invoice_lines") != bench::grown::kInvoices * bench::grown::kLinesPerInvoice)
            return state.SkipWithError("rows missing locally");

        field->clear();
        QTest::qWait(300);
        typist.reset();
        if (const QString why = typist.start(); !why.isEmpty()) return state.SkipWithError(why.toStdString().c_str());
        const int keys = std::max(busyKeys, 40);
        bench::waitUntil([&] { return typist.echoed() >= keys; }, 120000, 20);
        typist.stop();
        if (busyKeys == 0 || typist.echoed() == 0) return state.SkipWithError("no key was echoed");
        if (busyMissed + typist.missed() > 0) return state.SkipWithError("a key never reached the field");
        state.SetIterationTime(syncSeconds);
        state.counters["busy_ms"] = busy;
        state.counters["busy_keys"] = busyKeys;
        state.counters["busy_median_ms"] = busyMedian;
        state.counters["idle_ms"] = typist.longestMs();
        state.counters["idle_median_ms"] = typist.medianMs();
        state.counters["idle_keys"] = typist.echoed();
        state.counters["sync_s"] = syncSeconds;
    }
}

}  // namespace

BENCHMARK(BM_TillKeystrokeDuringSignInSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    test::applyTheme();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
