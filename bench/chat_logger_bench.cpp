// What a chat log entry costs its caller on the UI thread: 10,000 Logger::info
// calls against bare qDebug, console and message handler sent to /dev/null;
// then the same calls while another holder keeps the chat log file locked.
#include "chat/utils/log_store.h"
#include "chat/utils/logger.h"

#include <QDebug>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCalls = 10000;

// Console output goes to /dev/null while it lives; the benchmark's own report does not.
class QuietConsole {
public:
    QuietConsole() {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(1);
        savedErr_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::close(null);
    }
    ~QuietConsole() {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut_, 1);
        ::dup2(savedErr_, 2);
        ::close(savedOut_);
        ::close(savedErr_);
    }

private:
    int savedOut_;
    int savedErr_;
};

template <typename Call>
void measure(benchmark::State& state, Call call) {
    std::vector<double> micros(kCalls);
    for (auto _ : state) {
        QuietConsole quiet;
        for (int i = 0; i < kCalls; ++i) {
            const auto start = std::chrono::steady_clock::now();
            call(i);
            micros[static_cast<size_t>(i)] =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[kCalls / 2];
    state.counters["p99_us"] = micros[kCalls * 99 / 100];
    state.counters["max_us"] = micros.back();
}

void BM_BareQDebug(benchmark::State& state) {
    measure(state, [](int i) { qDebug() << "Sent message batch" << i << "to the outbox"; });
}

void BM_ChatLoggerInfo(benchmark::State& state) {
    QTemporaryDir dir;
    orvo::chat::LogStore::setFolder(dir.path());
    measure(state, [](int i) { orvo::chat::Logger::info(QStringLiteral("Sent message batch %1 to the outbox").arg(i)); });
    orvo::chat::LogStore::flush();
    orvo::chat::LogStore::setFolder({});
}

void BM_ChatLoggerInfoFileLocked(benchmark::State& state) {
    QTemporaryDir dir;
    orvo::chat::LogStore::setFolder(dir.path());
    orvo::chat::Logger::warning(QStringLiteral("file made"));
    orvo::chat::LogStore::flush();
    // A lock taken through another open file stands for another process holding it.
    const int holder = ::open(QFile::encodeName(orvo::chat::LogStore::filePath()).constData(), O_RDWR);
    ::flock(holder, LOCK_EX);
    measure(state, [](int i) { orvo::chat::Logger::info(QStringLiteral("Sent message batch %1 to the outbox").arg(i)); });
    orvo::chat::LogStore::flush();
    ::flock(holder, LOCK_UN);
    ::close(holder);
    orvo::chat::LogStore::setFolder({});
}

}  // namespace

BENCHMARK(BM_BareQDebug)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLoggerInfo)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChatLoggerInfoFileLocked)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
