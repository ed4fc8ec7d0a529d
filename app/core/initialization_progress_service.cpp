/*
 * Checks each reported start-up step and emits the accepted ones as records through a signal on
 * one shared object.
 */
#include "app/core/initialization_progress_service.h"

#include <algorithm>
#include <cmath>

namespace orvo {

double InitializationProgress::percentage() const
{
    // The step is a double, so fractions survive the division: 9.4 of 11 gives about 85.5.
    return std::clamp(currentStep / kTotalSteps * 100.0, 0.0, 100.0);
}

QString InitializationProgress::toString() const
{
    // The message is filled in last, so a "%1" inside it is not taken for a marker by a later
    // arg().
    return QStringLiteral("InitializationProgress(%1/%2 - %3% - %4)")
        .arg(QString::number(currentStep, 'f', 1))
        .arg(totalSteps)
        .arg(QString::number(percentage(), 'f', 0))
        .arg(message);
}

InitializationProgressService& InitializationProgressService::instance()
{
    static InitializationProgressService service;
    return service;
}

void InitializationProgressService::reset()
{
    updateProgress(QStringLiteral("Starting initialization..."), 0);
}

void InitializationProgressService::updateProgress(const QString& message, double step)
{
    // A step that is not a number would pass both range tests and draw nothing sensible.
    if (!std::isfinite(step) || step < 0 || step > InitializationProgress::kTotalSteps) return;
    emit progress(InitializationProgress{step, InitializationProgress::kTotalSteps, message});
}

}  // namespace orvo

#include "moc_initialization_progress_service.cpp"
