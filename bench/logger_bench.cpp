// Cost of formatting a log line, paid on every entry of every service.
#include "app/core/app_logger.h"

#include <benchmark/benchmark.h>

static void BM_FormatLine(benchmark::State& state)
{
    const QString message = QStringLiteral("Sync completed for products: 120 rows pulled, 4 pushed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(orvo::AppLogger::formatLine(orvo::LogLevel::info, message, {}, {}));
    }
}
BENCHMARK(BM_FormatLine);

BENCHMARK_MAIN();
