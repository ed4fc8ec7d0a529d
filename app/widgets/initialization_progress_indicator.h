// The full-page view the root view shows while the stored-session check runs:
// the program icon, "Checking authentication" with animated dots, a pulsing
// progress bar with its percentage, and a chip saying whether the account
// server is reachable. Its timers and animation live and die with it. UI thread.
#pragma once

#include "app/core/initialization_progress_service.h"

#include <QWidget>

class QLabel;
class QTimer;
class QAbstractAnimation;

namespace orvo {

class InitializationProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit InitializationProgressIndicator(QWidget* parent = nullptr);

    [[nodiscard]] const InitializationProgress& progress() const { return progress_; }
    [[nodiscard]] int dots() const { return dots_; }
    [[nodiscard]] bool isConnected() const { return connected_; }
    // The headline's words in the view's language, without the dots.
    [[nodiscard]] QString headlineText() const;
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString percentageText() const;
    [[nodiscard]] QString chipText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class ProgressBar;
    class ConnectionChip;

    void buildCentre();
    void onProgress(const InitializationProgress& record);
    void onDotsTick();
    void onConnectivityTick();
    void refresh();
    void startPulse();
    void placeChip();

    InitializationProgress progress_{0, InitializationProgress::kTotalSteps, QStringLiteral("Starting...")};
    int dots_ = 0;
    bool connected_ = true;
    double pulse_ = 0.6;

    QLabel* headline_ = nullptr;
    QLabel* percentage_ = nullptr;
    ProgressBar* bar_ = nullptr;
    ConnectionChip* chip_ = nullptr;
};

}  // namespace orvo
