#include "app/features/zibbo/zibbo_feature.h"

#include "app/core/app_logger.h"

namespace orvo {

void ZibboFeature::startAssistant()
{
    if (!startAssistant_) {
        AppLogger::i(QStringLiteral("The assistant switch has no assistant service to start"));
        return;
    }
    startAssistant_();
}

void ZibboFeature::initialize()
{
    try {
        startAssistant();
        setEnabled(true);
        AppLogger::i(QStringLiteral("ZibboFeature initialized successfully"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error initializing ZibboFeature"), error);
        setEnabled(false);
    }
}

QFuture<void> ZibboFeature::enable(const std::optional<QString>&)
{
    AppLogger::i(QStringLiteral("Enabling Zibbo feature..."));
    try {
        startAssistant();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error enabling Zibbo feature"), error);
        setEnabled(false);
        return finished(std::current_exception());
    }
    setEnabled(true);
    AppLogger::i(QStringLiteral("Zibbo feature enabled successfully"));
    return finished();
}

void ZibboFeature::disable()
{
    AppLogger::i(QStringLiteral("Disabling Zibbo feature..."));
    setEnabled(false);
    AppLogger::i(QStringLiteral("Zibbo feature disabled successfully"));
}

}  // namespace orvo
