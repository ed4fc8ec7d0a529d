// Publishes the eleven numbered start-up steps as InitializationProgress
// records. One process-wide instance on the UI thread; listeners receive only
// records published after they connected (nothing is kept).
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace orvo {

struct InitializationProgress {
    static constexpr int kTotalSteps = 11;

    double currentStep = 0;
    int totalSteps = kTotalSteps;
    QString message;

    // currentStep / 11 x 100, clamped to 0..100.
    [[nodiscard]] double percentage() const;
    // "InitializationProgress(9.4/11 - 85% - Validating session...)"
    [[nodiscard]] QString toString() const;

    friend bool operator==(const InitializationProgress&, const InitializationProgress&) = default;
};

class InitializationProgressService : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] static InitializationProgressService& instance();

    // Publishes step 0 "Starting initialization...".
    void reset();
    // Publishes (step, 11, message); nothing for a step outside 0..11 or not a number.
    void updateProgress(const QString& message, double step);

signals:
    void progress(const orvo::InitializationProgress& record);

private:
    InitializationProgressService() = default;
};

}  // namespace orvo

Q_DECLARE_METATYPE(orvo::InitializationProgress)
